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
// Every operation holds the whole picture, as the program holds an open one.
// With QTX_BANDS=1 the point operations (io, levels, curves, color-balance)
// run band by band between two PPM files instead, the whole picture never
// held: the loop alone, as a streaming tool runs it.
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
// QTX_TIMES=1 writes the seconds of reading, of the operation and of
// writing to standard error, for the operation's passes of the memory limit.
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
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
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

// An environment switch: set to anything but "" or "0".
bool EnvFlag(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

bool IsPpm(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0;
}

// A binary PPM (P6, maxval 255) read band by band with pread, through a
// small buffer of the calling thread's that stays in the cache. Mapping the
// file instead costs a page fault on the first touch of each 4 KiB page of
// it (on a virtual machine an exit to the host too): 48 MB took 0.08 to
// 0.11 s to read mapped on the 8-core build machine, 0.02 s read in 256 KiB
// pieces. Bands of rows may be read from several threads at once.
class TPpmReader {
 public:
  explicit TPpmReader(const std::string& name) : name_(name) {
    fd_ = ::open(name.c_str(), O_RDONLY);
    if (fd_ < 0) throw std::runtime_error("cannot open " + name);
    try {
      struct stat st {};
      const size_t size = ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
      // The header: the magic number, three numbers, comments between.
      char head[4096];
      const ssize_t got = ::pread(fd_, head, sizeof head, 0);
      const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
      size_t at = 0;
      auto number = [&]() {
        while (at < n && (head[at] == '#' || std::isspace(static_cast<unsigned char>(head[at])))) {
          if (head[at] == '#')
            while (at < n && head[at] != '\n') ++at;
          ++at;
        }
        long v = 0;
        if (at >= n || !std::isdigit(static_cast<unsigned char>(head[at])))
          throw std::runtime_error(name + ": not a binary PPM");
        for (; at < n && std::isdigit(static_cast<unsigned char>(head[at])) && v < (1L << 24); ++at)
          v = v * 10 + (head[at] - '0');
        ++at;  // the one white-space character after the number
        return v;
      };
      if (n < 2 || head[0] != 'P' || head[1] != '6') throw std::runtime_error(name + ": not a binary PPM");
      at = 2;
      const long w = number(), h = number(), maxval = number();
      if (maxval != 255 || w <= 0 || h <= 0 || w > qtx::TBitmap32::kMaxSide || h > qtx::TBitmap32::kMaxSide)
        throw std::runtime_error(name + ": only 8-bit PPM pictures of a usable size");
      if (at > n || size < at || size - at < static_cast<size_t>(w) * static_cast<size_t>(h) * 3)
        throw std::runtime_error(name + ": cut short");
      width_ = static_cast<int>(w);
      height_ = static_cast<int>(h);
      pixels_ = at;
    } catch (...) {
      ::close(fd_);
      throw;
    }
  }
  TPpmReader(const TPpmReader&) = delete;
  TPpmReader& operator=(const TPpmReader&) = delete;
  ~TPpmReader() { ::close(fd_); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Rows y0..y1 - 1 as opaque pixels at dst, read through `buffer` (the
  // calling thread's own) in pieces of about 256 KiB.
  void Unpack(int y0, int y1, qtx::TColor32* dst, std::vector<uint8_t>& buffer) const {
    const size_t w = static_cast<size_t>(width_), row = 3 * w;
    const int rows = std::max(1, static_cast<int>((size_t(256) << 10) / row));
    buffer.resize(static_cast<size_t>(std::min(rows, y1 - y0)) * row);
    for (int y = y0; y < y1; y += rows) {
      const int m = std::min(rows, y1 - y);
      Read(buffer.data(), static_cast<size_t>(m) * row, pixels_ + static_cast<size_t>(y) * row);
      qtx::UnpackPixels24(buffer.data(), dst + static_cast<size_t>(y - y0) * w, static_cast<size_t>(m) * w, true);
    }
  }

 private:
  void Read(uint8_t* to, size_t n, size_t at) const {
    while (n > 0) {
      const ssize_t done = ::pread(fd_, to, n, static_cast<off_t>(at));
      if (done <= 0) throw std::runtime_error("cannot read " + name_);
      to += done, n -= static_cast<size_t>(done), at += static_cast<size_t>(done);
    }
  }

  std::string name_;
  int fd_ = -1;
  size_t pixels_ = 0;
  int width_ = 0, height_ = 0;
};

// A binary PPM written band by band, bands from several threads at once,
// each with a pwrite of its own. (Packing into a shared mapping of the file
// instead costs a page fault on the first touch of each 4 KiB page: at 4 and
// 8 threads on the 8-core build machine 45 to 72 ms for 48 MB, against 25 to
// 37 ms of writes, which wait on each other for the file but not for the
// packing.)
class TPpmWriter {
 public:
  TPpmWriter(const std::string& name, int width, int height) : name_(name), width_(width) {
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    header_ = header.size();
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot write " + name);
    Put(header.data(), header.size(), 0);
  }
  TPpmWriter(const TPpmWriter&) = delete;
  TPpmWriter& operator=(const TPpmWriter&) = delete;
  ~TPpmWriter() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Rows y0..y1 - 1 from the pixels at src (alpha left out); `buffer` is
  // the calling thread's own.
  void Pack(int y0, int y1, const qtx::TColor32* src, std::vector<uint8_t>& buffer) {
    const size_t w = static_cast<size_t>(width_), n = static_cast<size_t>(y1 - y0) * w;
    buffer.resize(n * 3);
    qtx::PackPixels24(src, buffer.data(), n, true);
    Put(buffer.data(), buffer.size(), header_ + static_cast<size_t>(y0) * w * 3);
  }
  void Close() {
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed) Fail();
  }

 private:
  [[noreturn]] void Fail() const { throw std::runtime_error("cannot write " + name_); }
  void Put(const void* data, size_t n, size_t at) {
    for (const auto* p = static_cast<const uint8_t*>(data); n > 0;) {
      const ssize_t done = ::pwrite(fd_, p, n, static_cast<off_t>(at));
      if (done <= 0) Fail();
      p += done, n -= static_cast<size_t>(done), at += static_cast<size_t>(done);
    }
  }

  std::string name_;
  int width_ = 0;
  size_t header_ = 0;
  int fd_ = -1;
};

// Rows of a band of 256 KiB of 32-bit pixels, which stays in the cache.
int BandRows(int width) {
  return std::max(1, static_cast<int>((size_t(256) << 10) / (sizeof(qtx::TColor32) * size_t(std::max(width, 1)))));
}

void LoadPpm(const std::string& name, qtx::TBitmap32& image) {
  const TPpmReader in(name);
  image.SetSize(in.Width(), in.Height());
  qtx::ParallelFor(in.Height(), 64, [&](int y0, int y1) {
    std::vector<uint8_t> buffer;
    in.Unpack(y0, y1, image.ScanLine(y0), buffer);
  });
}

void SavePpm(const std::string& name, const qtx::TBitmap32& image) {
  TPpmWriter out(name, image.Width(), image.Height());
  const int rows = BandRows(image.Width());
  qtx::ParallelFor(image.Height(), rows, [&](int y0, int y1) {
    std::vector<uint8_t> buffer;
    for (int y = y0; y < y1; y += rows) out.Pack(y, std::min(y + rows, y1), image.ScanLine(y), buffer);
  });
  out.Close();
}

// A point operation (each pixel's result its own alone) run band by band, as
// a streaming tool runs it: each band of rows unpacked into a small picture
// that stays in the cache, `map` applied to it, and packed into the output,
// so that the whole picture is never held.
void StreamPpm(const std::string& from, const std::string& to,
               const std::function<void(qtx::TBitmap32& band)>& map) {
  const TPpmReader in(from);
  TPpmWriter out(to, in.Width(), in.Height());
  const int rows = BandRows(in.Width());
  qtx::ParallelFor(in.Height(), rows, [&](int y0, int y1) {
    qtx::TBitmap32 band;
    std::vector<uint8_t> buffer;
    for (int y = y0; y < y1; y += rows) {
      const int n = std::min(rows, y1 - y);
      band.SetSize(in.Width(), n);
      in.Unpack(y, y + n, band.Bits(), buffer);
      map(band);
      out.Pack(y, y + n, band.Bits(), buffer);
    }
  });
  out.Close();
}

void Load(const std::string& name, qtx::TBitmap32& image) {
  if (IsPpm(name)) return LoadPpm(name, image);
  qtx::LoadBmpToBitmap32(name, image);
}

void Save(const std::string& name, const qtx::TBitmap32& image) {
  if (IsPpm(name)) return SavePpm(name, image);
  qtx::SaveBitmap32ToBmp(name, image);
}

// With QTX_TIMES=1, the seconds of reading, the operation and writing are
// written to standard error ("read 0.0123 operation 0.0456 write 0.0078"),
// so that a script can set the operation alone against the memory limit.
class TLaps {
 public:
  void Lap() {
    const auto now = std::chrono::steady_clock::now();
    FLaps.push_back(std::chrono::duration<double>(now - FLast).count());
    FLast = now;
  }
  void Report() const {
    if (!std::getenv("QTX_TIMES") || FLaps.size() < 3) return;
    std::fprintf(stderr, "read %.6f operation %.6f write %.6f\n", FLaps[0], FLaps[1], FLaps[2]);
  }

 private:
  std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
  std::vector<double> FLaps;
};

double Arg(int argc, char** argv, int i, double fallback) { return i < argc ? std::atof(argv[i]) : fallback; }

// The curves of the benchmark, an S on the value channel, with its tables.
qtx::TQTXCurvesTool32 SCurve() {
  qtx::TQTXCurvesTool32 tool{qtx::TBitmap32(1, 1)};
  auto& points = tool.f_curves.points[0];
  points[4] = {64, 44};
  points[12] = {192, 212};
  qtx::CalculateCurve(tool.f_curves, 0);
  tool.CurvesLutSetup(3);
  return tool;
}

// The levels tool set from the parameters from index `first` on (low, high,
// gamma), with its tables.
qtx::TQTXLevelsTool32 Levels(int argc, char** argv, int first) {
  qtx::TQTXLevelsTool32 tool{qtx::TBitmap32(1, 1)};
  tool.set_prty_Levels_Low_Input(static_cast<int32_t>(Arg(argc, argv, first, 0)));
  tool.set_prty_Levels_High_Input(static_cast<int32_t>(Arg(argc, argv, first + 1, 255)));
  tool.set_prty_Levels_Gamma(Arg(argc, argv, first + 2, 1));
  tool.QTX_Levels_Tool_LUT_Setup(3);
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
  TLaps clock;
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
        const TQTXLevelsTool32 tool = Levels(argc, argv, 4);
        for (int c = 0; c < 3; ++c) t[size_t(c)] = tool.f_lut.luts[size_t(c)];
      } else if (which == "curves") {
        const TQTXCurvesTool32 tool = SCurve();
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
    // Point operations (each pixel's result depends on that pixel alone).
    // Held whole, as the program holds an open picture; between two PPM
    // files QTX_BANDS=1 runs them band by band.
    std::function<void(TBitmap32&)> point;
    if (op == "io") {
      point = [](TBitmap32&) {};
    } else if (op == "levels") {
      auto tool = std::make_shared<TQTXLevelsTool32>(Levels(argc, argv, 4));
      // The tool's tables applied in place (the tool itself maps a copy it
      // holds for its preview: the same pixels).
      point = [tool](TBitmap32& pixels) { ApplyLut(tool->f_lut, pixels, pixels); };
    } else if (op == "curves") {
      // The histogram the tool counts when it opens (the value channel, the
      // one it shows), each part's counts added up, then its tables.
      auto tool = std::make_shared<TQTXCurvesTool32>(SCurve());
      struct TCounts {
        std::mutex lock;
        std::array<double, 256> value{};
      };
      auto counts = std::make_shared<TCounts>();
      point = [tool, counts](TBitmap32& pixels) {
        thread_local TQTXHistogram32 histogram;
        histogram.CountChannel(pixels, 0);
        {
          std::lock_guard<std::mutex> hold(counts->lock);
          for (size_t v = 0; v < 256; ++v) counts->value[v] += histogram.f_values[0][v];
        }
        ApplyLut(tool->f_lut, pixels, pixels);
      };
    } else if (op == "color-balance") {
      auto balance = std::make_shared<TColorBalance>(Balance(argc, argv, 4));
      point = [balance](TBitmap32& pixels) { balance->Apply(pixels, pixels); };
    }
    if (point && IsPpm(argv[2]) && IsPpm(argv[3]) && EnvFlag("QTX_BANDS")) {
      StreamPpm(argv[2], argv[3], point);
      return 0;
    }
    TBitmap32 image;
    Load(argv[2], image);
    clock.Lap();
    if (point) {
      point(image);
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
    } else {
      std::fprintf(stderr, "qtx_op: unknown operation \"%s\"\n", op.c_str());
      return 2;
    }
    clock.Lap();
    Save(argv[3], image);
    clock.Lap();
    clock.Report();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_op: %s\n", e.what());
    return 1;
  }
  return 0;
}
