// The outputs of the hot loops, held by hash on a fixed input at one thread
// and at several, and with each vector form the machine runs: a faster loop
// must give the very same pixels, and neither the split of rows over threads
// nor the instructions used may show.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "codecs/bmp_codec.h"
#include "document/layer_commands.h"
#include "effects/coordinate_transforms.h"
#include "engine/gaussian_blur.h"
#include "effects/motion_blur.h"
#include "effects/sketch.h"
#include "effects/levels_tool.h"
#include "effects/smoothing.h"
#include "parallel/parallel_for.h"
#include "test_support.h"
#include "tools/color_balance.h"
#include "tools/curves_tool.h"

namespace qtx {
namespace {

// Odd sizes so that no row count divides evenly among threads.
TBitmap32 FixedInput() {
  TBitmap32 b(257, 193);
  uint32_t s = 12345;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      s = s * 1664525u + 1013904223u;
      // Smooth structure plus noise, varied alpha.
      const uint32_t r = (x * 255 / 256 + (s >> 28)) & 0xFF, g = (y * 255 / 192 + (s >> 24 & 15)) & 0xFF;
      const uint32_t bl = ((x + y) & 0xFF) ^ (s >> 20 & 31), a = 128 + (s >> 25);
      *b.PixelPtr(x, y) = a << 24 | r << 16 | g << 8 | bl;
    }
  return b;
}

// The same picture fully opaque: loops may take a shorter way for it.
TBitmap32 Opaque(TBitmap32 b) {
  for (int i = 0; i < b.Width() * b.Height(); ++i) b.Bits()[i] |= 0xFF000000u;
  return b;
}

uint64_t Hash(const TBitmap32& b) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) h = (h ^ ((v >> (8 * k)) & 0xFF)) * 1099511628211ull;
  };
  mix(static_cast<uint32_t>(b.Width()));
  mix(static_cast<uint32_t>(b.Height()));
  for (int i = 0; i < b.Width() * b.Height(); ++i) mix(b.Bits()[i]);
  return h;
}

// The colour balance of the hashes: the midtones moved (30, -10, 20).
TColorBalance MidtonesBalance(bool preserveLuminosity) {
  TColorBalance balance;
  balance.CyanRed[tmMidtones] = 30;
  balance.MagentaGreen[tmMidtones] = -10;
  balance.YellowBlue[tmMidtones] = 20;
  balance.PreserveLuminosity = preserveLuminosity;
  balance.BuildLut();
  return balance;
}

// A histogram's counts laid out as a picture of 256 x 4 counts.
TBitmap32 CountsPicture(const TQTXHistogram32& hist) {
  TBitmap32 counts(256, 4);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) counts.Bits()[c * 256 + i] = static_cast<TColor32>(hist.QTX_histogram_get_value(c, i));
  return counts;
}

struct THashCase {
  const char* Name;
  std::function<void(TBitmap32&)> Op;
  uint64_t Expected;
};

TBitmap32 TwoBitmap(const TBitmap32& in, const std::function<void(const TBitmap32&, TBitmap32&)>& op) {
  TBitmap32 out;
  out.Assign(in);
  op(in, out);
  return out;
}

TEST(PixelHashTest, HotLoopsKeepTheirPixelsAtOneAndManyThreads) {
  const THashCase cases[] = {
      {"GaussianBlurBitmap 10", [](TBitmap32& b) { GaussianBlurBitmap(b, 10); }, 0x40208bcbd72a4046ull},
      // Short and long kernels, and an opaque picture (no alpha to blur).
      {"GaussianBlurBitmap 0.3", [](TBitmap32& b) { GaussianBlurBitmap(b, 0.3); }, 0x061e6cc566045f6cull},
      {"GaussianBlurBitmap 0.8", [](TBitmap32& b) { GaussianBlurBitmap(b, 0.8); }, 0x3e22d6383c1807beull},
      {"GaussianBlurBitmap 2", [](TBitmap32& b) { GaussianBlurBitmap(b, 2); }, 0x273a8582311d8fc6ull},
      {"GaussianBlurBitmap 50", [](TBitmap32& b) { GaussianBlurBitmap(b, 50); }, 0xda7ba3449112ebe4ull},
      {"GaussianBlurBitmap 7 opaque",
       [](TBitmap32& b) {
         b = Opaque(b);
         GaussianBlurBitmap(b, 7);
       },
       0xa58e57d5d66d09c9ull},
      {"TgmGaussianFilter 10", [](TBitmap32& b) { TgmGaussianFilter(10).Execute(&b, &b); }, 0x19dfe3e076f9d3a2ull},
      {"TgmGaussianFilter 2.5", [](TBitmap32& b) { TgmGaussianFilter(2.5f).Execute(&b, &b); }, 0xd76301e74d7faa24ull},
      // Opaque lines may leave their alpha out: wholly opaque, and opaque
      // in a band of rows only (no column is).
      {"TgmGaussianFilter 10 opaque",
       [](TBitmap32& b) {
         b = Opaque(b);
         TgmGaussianFilter(10).Execute(&b, &b);
       },
       0x4bb4aa4e7d923066ull},
      {"TgmGaussianFilter 6 opaque rows",
       [](TBitmap32& b) {
         for (int y = 60; y < 150; ++y)
           for (int x = 0; x < b.Width(); ++x) *b.PixelPtr(x, y) |= 0xFF000000u;
         TgmGaussianFilter(6).Execute(&b, &b);
       },
       0xa515c0e252a7cf23ull},
      {"TgmGaussianFilter 140 no alpha",
       [](TBitmap32& b) {
         TgmGaussianFilter f(140);
         f.IsAlpha = false;
         f.Execute(&b, &b);
       },
       0xc82db0fe40d47b50ull},
      {"UnsharpMaskFilter", [](TBitmap32& b) { UnsharpMaskFilter(b, 1.5, 3, 4); }, 0xe8db054426cd7a93ull},
      {"UnsharpMaskFilter 0.37 8 0", [](TBitmap32& b) { UnsharpMaskFilter(b, 0.37, 8, 0); }, 0x1ef09af23a7f9972ull},
      {"UnsharpMaskFilter 5 1 40", [](TBitmap32& b) { UnsharpMaskFilter(b, 5, 1, 40); }, 0x66d620f2a0daf399ull},
      {"MedianFilter", [](TBitmap32& b) { b = TwoBitmap(b, MedianFilter); }, 0x910f3bc913007642ull},
      {"MotionBlurFilter 12 30",
       [](TBitmap32& b) { b = TwoBitmap(b, [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 12, 30); }); },
       0x280faf1312c87fdeull},
      // Horizontal, steep, diagonal, vertical and edge-dominated walks.
      {"MotionBlurFilter 9 0",
       [](TBitmap32& b) { b = TwoBitmap(b, [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 9, 0); }); },
       0x3dd511b024aaefaeull},
      {"MotionBlurFilter 15 -70",
       [](TBitmap32& b) { b = TwoBitmap(b, [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 15, -70); }); },
       0x6370977779355bbaull},
      {"MotionBlurFilter 7 45",
       [](TBitmap32& b) { b = TwoBitmap(b, [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 7, 45); }); },
       0xabb552eeab42c5adull},
      {"MotionBlurFilter 5 90",
       [](TBitmap32& b) { b = TwoBitmap(b, [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 5, 90); }); },
       0x683ed9f43acc154full},
      {"MotionBlurFilter 400 -20",
       [](TBitmap32& b) { b = TwoBitmap(b, [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 400, -20); }); },
       0xf6e276b078b37061ull},
      {"RotateFilter 30 wrap",
       [](TBitmap32& b) {
         b = TwoBitmap(b, [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, 1, 0.5235987756f); });
       },
       0x32d1ca583080157eull},
      {"ResizeLayerLanczos 0.5", [](TBitmap32& b) { ResizeLayerLanczos(b, 0.5, 0.5); }, 0xabf7d40ce50adb60ull},
      {"ResizeLayerLanczos 1.7", [](TBitmap32& b) { ResizeLayerLanczos(b, 1.7, 1.3); }, 0x987f18d2344c09d6ull},
      {"ResizeLayerLanczos 0.37 0.83", [](TBitmap32& b) { ResizeLayerLanczos(b, 0.37, 0.83); }, 0xe95222cd287e5b15ull},
      {"MedianFilter opaque", [](TBitmap32& b) { b = TwoBitmap(Opaque(b), MedianFilter); }, 0xf72a112f4f8d78f0ull},
      {"Curves S-curve",
       [](TBitmap32& b) {
         TQTXCurvesTool32 tool(b);
         tool.f_curves.points[0][4] = {64, 44};
         tool.f_curves.points[0][12] = {192, 212};
         CalculateCurve(tool.f_curves, 0);
         tool.QTX_curves_tool_map(b);
       },
       0x0a6b8b741d17a4d3ull},
      // The histogram's counts.
      {"Histogram",
       [](TBitmap32& b) {
         TQTXHistogram32 hist;
         hist.QTX_histogram_calculate(b);
         b = CountsPicture(hist);
       },
       0x97ef238d3446d652ull},
      // The same counts taken one channel at a time, as the curves tool
      // takes them: the same picture.
      {"Histogram one channel at a time",
       [](TBitmap32& b) {
         TQTXHistogram32 hist;
         for (int c = 3; c >= 0; --c) hist.CountChannel(b, c);
         b = CountsPicture(hist);
       },
       0x97ef238d3446d652ull},
      {"Levels 25 230 1.3 in place",
       [](TBitmap32& b) {
         TQTXLevelsTool32 tool{TBitmap32(1, 1)};
         tool.set_prty_Levels_Low_Input(25);
         tool.set_prty_Levels_High_Input(230);
         tool.set_prty_Levels_Gamma(1.3);
         tool.QTX_Levels_Tool_LUT_Setup(3);
         ApplyLut(tool.f_lut, b, b);
       },
       0xf5f077e16e9f5908ull},
      {"ColorBalance midtones",
       [](TBitmap32& b) {
         const TColorBalance balance = MidtonesBalance(false);
         TBitmap32 out(b.Width(), b.Height());
         out.Clear(0x80000000u);  // the target's alpha stays
         balance.Apply(b, out);
         b = out;
       },
       0x6a1b1256da743732ull},
      {"ColorBalance midtones, luminosity kept, in place",
       [](TBitmap32& b) { MidtonesBalance(true).Apply(b, b); },
       0x281b7e33bec65df5ull},
      {"BMP round trip",
       [](TBitmap32& b) {
         TBitmap32 back;
         DecodeBmp(EncodeBmp32(b), back);
         b.Assign(back);
       },
       0x4b8f8799152dae0aull},
  };
  const TBitmap32 input = FixedInput();
  // Every vector form the machine runs, down to the plain loops.
  test::ForEachVectorLevel([&] {
    for (const THashCase& c : cases) {
      uint64_t hashes[2];
      const unsigned threads[2] = {1, 4};
      for (int t = 0; t < 2; ++t) {
        SetParallelThreads(threads[t]);
        TBitmap32 b;
        b.Assign(input);
        c.Op(b);
        hashes[t] = Hash(b);
      }
      SetParallelThreads(0);
      EXPECT_EQ(hashes[0], hashes[1]) << c.Name << ": the thread split shows";
      EXPECT_EQ(hashes[0], c.Expected) << c.Name << " = 0x" << std::hex << hashes[0];
    }
  });
}

}  // namespace
}  // namespace qtx
