/*
 * Turns scrambled picture files into bitmaps, and overwrites files with noise before deleting
 * them. Loading reads the bytes, unscrambles them in memory, picks a decoder from the leading
 * bytes and finally advances the caller's random generator.
 */
#include "engine/scrambled_picture.h"

#include <fstream>

#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "ini/ini_file.h"
#include "numerics/random.h"

namespace qtx {

namespace {
// Sets both the length of the noise and the number of draws after a load; changing it shifts later
// random sequences.
constexpr int kWipeBytes = 500;
}

std::string DescrambleCvx(std::string_view scrambled, const TCvxKey& key) {
  std::string out(scrambled.size(), '\0');
  uint16_t k = key.Initial;
  for (size_t i = 0; i < scrambled.size(); ++i) {
    const auto b = static_cast<uint8_t>(scrambled[i]);
    out[i] = static_cast<char>(b ^ (k >> 8));
    k = static_cast<uint16_t>((k + b) * key.Multiplier + key.Addend);
  }
  return out;
}

// The key advances with the scrambled byte, not the plain one, because that is the byte
// DescrambleCvx sees; otherwise the two key sequences would drift apart.
std::string ScrambleCvx(std::string_view plain, const TCvxKey& key) {
  std::string out(plain.size(), '\0');
  uint16_t k = key.Initial;
  for (size_t i = 0; i < plain.size(); ++i) {
    const auto b = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ (k >> 8));
    out[i] = static_cast<char>(b);
    k = static_cast<uint16_t>((k + b) * key.Multiplier + key.Addend);
  }
  return out;
}

void LoadCvxToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap, TRandomLcg& wipeDraws,
                       int64_t memoryBudget) {
  WithinMemory("\"" + file.string() + "\"", [&] {
    const std::string picture = DescrambleCvx(ReadFileBytes(file, PictureFileLimit(memoryBudget)));
    // FF D8 opens a JPEG; anything else, including data under two bytes, goes to the PNG decoder.
    if (picture.size() >= 2 && static_cast<uint8_t>(picture[0]) == 0xFF && static_cast<uint8_t>(picture[1]) == 0xD8) {
      DecodeJpeg(picture, bitmap, memoryBudget);
    } else {
      DecodePng(picture, bitmap, memoryBudget);
    }
  });
  for (int i = 0; i < kWipeBytes; ++i) wipeDraws.Next(255);
}

void WipeAndDeleteFile(const std::filesystem::path& file) {
  std::string noise(kWipeBytes, '\0');
  for (char& c : noise) c = static_cast<char>(MainRandom(255));
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(noise.data(), static_cast<std::streamsize>(noise.size()));
  }
  // The inner scope has closed the stream by now. A failed removal is ignored.
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

}  // namespace qtx
