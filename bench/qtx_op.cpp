// One image operation as a whole process, for side-by-side timing against
// other image tools: reads a picture, runs the named operation, writes one.
//
//   qtx_op <operation> <in> <out> [parameters...]
//
// Pictures are BMP, or binary PPM (P6, 8-bit, opaque) when the name ends in
// ".ppm": a plain format every peer reads and writes natively, so that a
// comparison times the work and not one tool's slow codec. PPM is a
// benchmark format only; the program itself does not read it.
//
//   io                          read and write only
//   gaussian <sigma>            the effects' Gaussian blur (GaussianBlurBitmap)
//   gallery-gaussian <radius>   the gallery's Gaussian filter (TgmGaussianFilter)
//   unsharp <amount> <radius> <threshold>
//   rotate <degrees>            rotation about the top-left corner, wrapping
//   lanczos <scale>             Lanczos resize of both sides by scale
//   median                      the 3 x 3 vector median
//   motion-blur <distance> <angle>
//   levels <low> <high> <gamma> the levels tool on the value channel
//   curves                      an S-curve on the value channel
//   color-balance <cr> <mg> <yb> [preserve]
//                               midtones balance, preserving luminosity when
//                               the fourth parameter is 1 (default 0)
//
//   qtx_op lut <levels|curves|color-balance> <lut.bmp|lut.ppm> [parameters...]
//     writes the operation's three lookup tables as a 256 x 1 picture (red,
//     green and blue entry i in column i), for a peer's lookup-table step.
//
//   qtx_op bandwidth <side>
//     prints the seconds of one pass that reads a side x side picture of
//     32-bit pixels and writes another (the best of 9, the pages touched
//     before): the machine's memory limit for a one-pass operation.
//
// QTX_THREADS=n holds the pixel loops to n threads (default: every core).
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codecs/bmp_codec.h"
#include "document/layer_commands.h"
#include "effects/coordinate_transforms.h"
#include "engine/gaussian_blur.h"
#include "effects/motion_blur.h"
#include "effects/sketch.h"
#include "effects/smoothing.h"
#include "ini/ini_file.h"
#include "parallel/parallel_for.h"
#include "tools/color_balance.h"
#include "tools/curves_tool.h"
#include "effects/levels_tool.h"

namespace {

bool IsPpm(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0;
}

// Reads a binary PPM (P6, maxval 255) into opaque pixels: the file mapped
// into memory and unpacked by bands of rows on several threads, with no
// copy of it on the heap.
void LoadPpm(const std::string& name, qtx::TBitmap32& image) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + name);
  struct stat st {};
  const size_t size = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (map == MAP_FAILED) throw std::runtime_error("cannot read " + name);
  std::unique_ptr<void, std::function<void(void*)>> hold(map, [size](void* m) { ::munmap(m, size); });
  const auto* bytes = static_cast<const uint8_t*>(map);
  size_t at = 0;
  auto number = [&]() {
    while (at < size && (bytes[at] == '#' || std::isspace(bytes[at]))) {
      if (bytes[at] == '#')
        while (at < size && bytes[at] != '\n') ++at;
      ++at;
    }
    long v = 0;
    if (at >= size || !std::isdigit(bytes[at])) throw std::runtime_error(name + ": not a binary PPM");
    for (; at < size && std::isdigit(bytes[at]) && v < (1L << 24); ++at) v = v * 10 + (bytes[at] - '0');
    ++at;  // the one white-space character after the number
    return v;
  };
  if (size < 2 || bytes[0] != 'P' || bytes[1] != '6') throw std::runtime_error(name + ": not a binary PPM");
  at = 2;
  const long w = number(), h = number(), maxval = number();
  if (maxval != 255 || w <= 0 || h <= 0 || w > qtx::TBitmap32::kMaxSide || h > qtx::TBitmap32::kMaxSide)
    throw std::runtime_error(name + ": only 8-bit PPM pictures of a usable size");
  if (size < at || size - at < static_cast<size_t>(w) * static_cast<size_t>(h) * 3)
    throw std::runtime_error(name + ": cut short");
  image.SetSize(static_cast<int>(w), static_cast<int>(h));
  qtx::ParallelFor(static_cast<int>(h), 64, [&](int y0, int y1) {
    const size_t first = static_cast<size_t>(y0) * static_cast<size_t>(w);
    qtx::UnpackPixels24(bytes + at + first * 3, image.Bits() + first,
                        static_cast<size_t>(y1 - y0) * static_cast<size_t>(w), true);
  });
}

// Writes a binary PPM: bands of rows on several threads, each packed into a
// small buffer and written at its place in the file.
void SavePpm(const std::string& name, const qtx::TBitmap32& image) {
  const int w = image.Width(), h = image.Height();
  struct TFile {
    int fd;
    ~TFile() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
  const int fd = file.fd;
  if (fd < 0) throw std::runtime_error("cannot write " + name);
  auto put = [&](const void* data, size_t n, off_t at) {
    for (const auto* p = static_cast<const uint8_t*>(data); n > 0;) {
      const ssize_t done = ::pwrite(fd, p, n, at);
      if (done <= 0) throw std::runtime_error("cannot write " + name);
      p += done, n -= static_cast<size_t>(done), at += done;
    }
  };
  const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  put(header.data(), header.size(), 0);
  const size_t row = static_cast<size_t>(w) * 3;
  const int band = std::max(1, static_cast<int>((size_t(256) << 10) / std::max<size_t>(row, 1)));
  qtx::ParallelFor(h, 16, [&](int y0, int y1) {
    std::vector<uint8_t> rgb(row * static_cast<size_t>(std::min(band, y1 - y0)));
    for (int y = y0; y < y1; y += band) {
      const int rows = std::min(band, y1 - y);
      const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(w);
      qtx::PackPixels24(image.ScanLine(y), rgb.data(), n, true);
      put(rgb.data(), n * 3, static_cast<off_t>(header.size() + static_cast<size_t>(y) * row));
    }
  });
  file.fd = -1;
  if (::close(fd) != 0) throw std::runtime_error("cannot write " + name);
}

void Load(const std::string& name, qtx::TBitmap32& image) {
  if (IsPpm(name)) return LoadPpm(name, image);
  qtx::LoadBmpToBitmap32(name, image);
}

void Save(const std::string& name, const qtx::TBitmap32& image) {
  if (IsPpm(name)) return SavePpm(name, image);
  qtx::SaveBitmap32ToBmp(name, image);
}

double Arg(int argc, char** argv, int i, double fallback) { return i < argc ? std::atof(argv[i]) : fallback; }

// The curves of the benchmark: an S on the value channel.
qtx::TQTXCurvesTool32 SCurve(const qtx::TBitmap32& image) {
  qtx::TQTXCurvesTool32 tool(image);
  auto& points = tool.f_curves.points[0];
  points[4] = {64, 44};
  points[12] = {192, 212};
  qtx::CalculateCurve(tool.f_curves, 0);
  return tool;
}

// Midtones balance from the parameters from index `first` on.
qtx::TColorBalance Balance(int argc, char** argv, int first) {
  qtx::TColorBalance b;
  b.CyanRed[qtx::tmMidtones] = static_cast<int>(Arg(argc, argv, first, 30));
  b.MagentaGreen[qtx::tmMidtones] = static_cast<int>(Arg(argc, argv, first + 1, -10));
  b.YellowBlue[qtx::tmMidtones] = static_cast<int>(Arg(argc, argv, first + 2, 20));
  b.PreserveLuminosity = Arg(argc, argv, first + 3, 0) != 0;
  b.BuildLut();
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qtx;
  if (argc < 4 && !(argc >= 2 && std::string(argv[1]) == "bandwidth")) {
    std::fprintf(stderr, "usage: qtx_op <operation> <in> <out> [parameters...]\n");
    return 2;
  }
  if (const char* t = std::getenv("QTX_THREADS")) SetParallelThreads(static_cast<unsigned>(std::atoi(t)));
  const std::string op = argv[1];
  try {
    if (op == "bandwidth") {
      const int side = static_cast<int>(Arg(argc, argv, 2, 4096));
      TBitmap32 from(side, side), to(side, side);
      for (size_t i = 0; i < size_t(side) * size_t(side); ++i) from.Bits()[i] = static_cast<TColor32>(i * 2654435761u);
      double best = 1e9;
      for (int run = 0; run < 9; ++run) {
        const auto start = std::chrono::steady_clock::now();
        ParallelFor(side, 16, [&](int y0, int y1) {
          std::memcpy(to.ScanLine(y0), from.ScanLine(y0), sizeof(TColor32) * size_t(side) * size_t(y1 - y0));
        });
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      std::printf("%.6f\n", best);
      return 0;
    }
    if (op == "lut") {
      const std::string which = argv[2];
      qtx::TBitmap32 lut(256, 1);
      std::array<std::array<uint8_t, 256>, 3> t{};
      if (which == "levels") {
        TQTXLevelsTool32 tool{TBitmap32(1, 1)};
        tool.set_prty_Levels_Low_Input(static_cast<int32_t>(Arg(argc, argv, 4, 0)));
        tool.set_prty_Levels_High_Input(static_cast<int32_t>(Arg(argc, argv, 5, 255)));
        tool.set_prty_Levels_Gamma(Arg(argc, argv, 6, 1));
        tool.QTX_Levels_Tool_LUT_Setup(3);
        for (int c = 0; c < 3; ++c) t[size_t(c)] = tool.f_lut.luts[size_t(c)];
      } else if (which == "curves") {
        qtx::TQTXCurvesTool32 tool = SCurve(TBitmap32(1, 1));
        tool.CurvesLutSetup(3);
        for (int c = 0; c < 3; ++c) t[size_t(c)] = tool.f_lut.luts[size_t(c)];
      } else if (which == "color-balance") {
        const qtx::TColorBalance b = Balance(argc, argv, 4);
        t = {b.RedLookup, b.GreenLookup, b.BlueLookup};
      } else {
        std::fprintf(stderr, "qtx_op: no lookup tables for \"%s\"\n", which.c_str());
        return 2;
      }
      for (int i = 0; i < 256; ++i) lut.SetPixel(i, 0, Color32(t[0][size_t(i)], t[1][size_t(i)], t[2][size_t(i)]));
      Save(argv[3], lut);
      return 0;
    }
    TBitmap32 image;
    Load(argv[2], image);
    if (op == "io") {
    } else if (op == "gaussian") {
      GaussianBlurBitmap(image, Arg(argc, argv, 4, 10));
    } else if (op == "gallery-gaussian") {
      TgmGaussianFilter(static_cast<float>(Arg(argc, argv, 4, 10))).Execute(&image, &image);
    } else if (op == "unsharp") {
      UnsharpMaskFilter(image, Arg(argc, argv, 4, 1), Arg(argc, argv, 5, 2),
                        static_cast<uint8_t>(Arg(argc, argv, 6, 0)));
    } else if (op == "rotate") {
      TBitmap32 out;
      out.Assign(image);
      RotateFilter(image, out, 1, static_cast<float>(Arg(argc, argv, 4, 30) * 3.14159265358979323846 / 180.0));
      image.SwapPixels(out);
    } else if (op == "lanczos") {
      const double s = Arg(argc, argv, 4, 0.5);
      ResizeLayerLanczos(image, s, s);
    } else if (op == "median") {
      TBitmap32 out;
      out.Assign(image);
      MedianFilter(image, out);
      image.SwapPixels(out);
    } else if (op == "motion-blur") {
      TBitmap32 out;
      out.Assign(image);
      MotionBlurFilter(image, out, static_cast<int>(Arg(argc, argv, 4, 10)), static_cast<int>(Arg(argc, argv, 5, 0)));
      image.SwapPixels(out);
    } else if (op == "levels") {
      // The tool's tables applied in place (the tool itself maps a copy it
      // holds for its preview: the same pixels).
      TQTXLevelsTool32 tool{TBitmap32(1, 1)};
      tool.set_prty_Levels_Low_Input(static_cast<int32_t>(Arg(argc, argv, 4, 0)));
      tool.set_prty_Levels_High_Input(static_cast<int32_t>(Arg(argc, argv, 5, 255)));
      tool.set_prty_Levels_Gamma(Arg(argc, argv, 6, 1));
      tool.QTX_Levels_Tool_LUT_Setup(3);
      ApplyLut(tool.f_lut, image, image);
    } else if (op == "curves") {
      // The histogram the tool counts when it opens (the value channel, the
      // one it shows), then its tables applied in place.
      TQTXHistogram32 histogram;
      histogram.CountChannel(image, 0);
      TQTXCurvesTool32 tool = SCurve(TBitmap32(1, 1));
      tool.CurvesLutSetup(3);
      ApplyLut(tool.f_lut, image, image);
    } else if (op == "color-balance") {
      Balance(argc, argv, 4).Apply(image, image);
    } else {
      std::fprintf(stderr, "qtx_op: unknown operation \"%s\"\n", op.c_str());
      return 2;
    }
    Save(argv[3], image);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_op: %s\n", e.what());
    return 1;
  }
  return 0;
}
