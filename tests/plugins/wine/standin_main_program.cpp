// A stand-in for the main program in the plug-in round trip test (a
// Windows console program run under wine): it reads the exchange file it is
// started with, inverts red, green and blue, and writes the file back as an
// uncompressed 32-bit BMP, the form the main program writes (or, when told
// so, deletes it). It leaves a note beside itself so the test can tell
// that it ran.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange_bmp.h"

namespace {

void StandinPut32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// Bottom-up rows of B, G, R, A.
std::string StandinBmp32(const qtx::plugin::TExchangeImage& image) {
  const uint32_t pixels = uint32_t(image.Width) * uint32_t(image.Height) * 4;
  std::string s = "BM";
  StandinPut32(s, 54 + pixels);
  StandinPut32(s, 0);
  StandinPut32(s, 54);
  StandinPut32(s, 40);
  StandinPut32(s, uint32_t(image.Width));
  StandinPut32(s, uint32_t(image.Height));
  StandinPut32(s, 1 | (32 << 16));
  for (int i = 0; i < 6; ++i) StandinPut32(s, 0);
  for (int32_t y = image.Height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < image.Width; ++x) {
      s.push_back(char(image.At(x, y, 2)));
      s.push_back(char(image.At(x, y, 1)));
      s.push_back(char(image.At(x, y, 0)));
      s.push_back(char(255));
    }
  }
  return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The launcher passes the path unquoted: a path with blanks arrives split.
  std::wstring joined;
  for (int i = 1; i < argc; ++i) joined += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
  const std::filesystem::path file(joined);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path folder = std::filesystem::path(self).parent_path();
  std::ofstream note(folder / "standin.log", std::ios::app);
  // "standin.mode" beside the stand-in saying "delete": the file is taken
  // away instead of written back, as if it vanished.
  std::string mode;
  std::ifstream(folder / "standin.mode") >> mode;
  if (mode == "delete") {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    note << (ec ? "could not delete the file" : "deleted the file") << "\n";
    return ec ? 1 : 0;
  }
  try {
    qtx::plugin::TExchangeImage image = qtx::plugin::LoadExchangeBmp(file);
    for (uint8_t& v : image.Data) v = uint8_t(255 - v);
    Sleep(50);  // a later write time than the plug-in's
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << StandinBmp32(image);
    out.close();
    if (!out) throw qtx::plugin::EExchangeFileError("cannot write the file back");
    note << "inverted " << image.Width << " x " << image.Height << "\n";
  } catch (const std::exception& e) {
    note << "failed: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
