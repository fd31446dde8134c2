// One image operation as a whole process, for side-by-side timing against
// other image tools: reads a BMP, runs the named operation, writes a BMP.
//
//   qtx_op <operation> <in.bmp> <out.bmp> [parameters...]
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
//   qtx_op lut <curves|color-balance> <lut.bmp> [parameters...]
//     writes the operation's three lookup tables as a 256 x 1 picture (red,
//     green and blue entry i in column i), for a peer's lookup-table step.
//
// QTX_THREADS=n holds the pixel loops to n threads (default: every core).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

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
  if (argc < 4) {
    std::fprintf(stderr, "usage: qtx_op <operation> <in.bmp> <out.bmp> [parameters...]\n");
    return 2;
  }
  if (const char* t = std::getenv("QTX_THREADS")) SetParallelThreads(static_cast<unsigned>(std::atoi(t)));
  const std::string op = argv[1];
  try {
    if (op == "lut") {
      const std::string which = argv[2];
      qtx::TBitmap32 lut(256, 1);
      std::array<std::array<uint8_t, 256>, 3> t{};
      if (which == "curves") {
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
      SaveBitmap32ToBmp(argv[3], lut);
      return 0;
    }
    TBitmap32 image;
    LoadBmpToBitmap32(argv[2], image);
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
      TQTXLevelsTool32 tool(image);
      tool.set_prty_Levels_Low_Input(static_cast<int32_t>(Arg(argc, argv, 4, 0)));
      tool.set_prty_Levels_High_Input(static_cast<int32_t>(Arg(argc, argv, 5, 255)));
      tool.set_prty_Levels_Gamma(Arg(argc, argv, 6, 1));
      tool.QTX_levels_tool_map(image);
    } else if (op == "curves") {
      SCurve(image).QTX_curves_tool_map(image);
    } else if (op == "color-balance") {
      TBitmap32 out;
      out.Assign(image);
      Balance(argc, argv, 4).Apply(image, out);
      image.SwapPixels(out);
    } else {
      std::fprintf(stderr, "qtx_op: unknown operation \"%s\"\n", op.c_str());
      return 2;
    }
    SaveBitmap32ToBmp(argv[3], image);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_op: %s\n", e.what());
    return 1;
  }
  return 0;
}
