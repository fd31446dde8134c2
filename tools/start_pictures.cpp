// The pictures of the texture folder that the engine and the texture
// generator read by default:
//
//   Data/Textures/Gradient.jpg   the picture of the picture gradient style
//                                when no other picture is chosen (also the
//                                picture of its style button);
//   Data/Textures/Frame001.jpg   the default mask of the clipart scatter: its
//                                brightness becomes the mask's alpha, so
//                                cliparts fall on the dark border and spare
//                                the bright centre; as a frame it keeps the
//                                centre of a layer and fades its edges out.
//
//   qtx_start_pictures <resources folder> [look folder]
//
// Both are drawn from formulas alone (no random numbers), so every run
// writes the same pixels. With a look folder, PNG copies of the pictures as
// read back from the written files go there, for a look by eye.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "gr32/bitmap32.h"
#include "ini/ini_file.h"
#include "procedural.h"

using namespace qtx;
using namespace qtx::assets;

namespace {

constexpr int kJpegQuality = 95;

struct TRgb {
  double r, g, b;
};

// sRGB <-> linear light, so that blends do not go muddy in the middle.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToSrgb(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
TRgb Linear(int hex) {
  return {ToLinear(((hex >> 16) & 255) / 255.0), ToLinear(((hex >> 8) & 255) / 255.0), ToLinear((hex & 255) / 255.0)};
}

// A fixed 4 x 4 ordered dither (a quarter of a level either way) keeps long
// smooth ramps free of bands without any random numbers.
uint8_t ToByte(double linear, int x, int y) {
  static constexpr std::array<int, 16> kBayer = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  const double d = (kBayer[(y & 3) * 4 + (x & 3)] + 0.5) / 16.0 - 0.5;
  return static_cast<uint8_t>(std::clamp(std::floor(ToSrgb(linear) * 255.0 + 0.5 + d * 0.5), 0.0, 255.0));
}

TColor32 Pixel(const TRgb& c, int x, int y) { return Color32(ToByte(c.r, x, y), ToByte(c.g, x, y), ToByte(c.b, x, y)); }

// Oklab: blends in it keep their colour and lightness even between
// opposite hues (no grey middle).
struct TLab {
  double L, a, b;
};
TLab ToLab(const TRgb& c) {
  const double l = std::cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
  const double m = std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
  const double s = std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}
TRgb FromLab(const TLab& c) {
  const double l = std::pow(c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
  const double m = std::pow(c.L - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
  const double s = std::pow(c.L - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s, -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

// A sunset: four corner colours (indigo, rose, violet, gold) whose hues lie
// within half a turn, blended smoothly in Oklab; the blend keeps the
// corners' mean chroma, so the middle glows instead of going grey.
TBitmap32 MakeGradient(int size) {
  const std::array<TLab, 4> corner = {ToLab(Linear(0x1B1B6E)), ToLab(Linear(0xF0467A)), ToLab(Linear(0x7B2FA8)),
                                      ToLab(Linear(0xFFC247))};
  TBitmap32 b(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double u = SmoothStep(0, 1, (x + 0.5) / size), v = SmoothStep(0, 1, (y + 0.5) / size);
      const std::array<double, 4> w = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
      TLab c{0, 0, 0};
      double chroma = 0;
      for (size_t k = 0; k < 4; ++k) {
        c.L += w[k] * corner[k].L;
        c.a += w[k] * corner[k].a;
        c.b += w[k] * corner[k].b;
        chroma += w[k] * std::hypot(corner[k].a, corner[k].b);
      }
      const double blended = std::hypot(c.a, c.b);
      if (blended > 1e-6) {
        const double gain = std::min(chroma / blended, 3.0);
        c.a *= gain;
        c.b *= gain;
      }
      b.SetPixel(x, y, Pixel(FromLab(c), x, y));
    }
  }
  return b;
}

// White inside a rounded square, falling off softly to black at the edges.
TBitmap32 MakeFrame(int size) {
  TBitmap32 b(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double u = std::abs((x + 0.5) / size * 2 - 1), v = std::abs((y + 0.5) / size * 2 - 1);
      const double d = std::pow(std::pow(u, 5) + std::pow(v, 5), 1 / 5.0);  // a squircle's radius
      const double light = 1 - SmoothStep(0.62, 0.97, d);
      const double linear = light * light;
      b.SetPixel(x, y, Pixel({linear, linear, linear}, x, y));
    }
  }
  return b;
}

void Write(const std::filesystem::path& root, const std::filesystem::path& look, const char* name,
           const TBitmap32& picture) {
  const auto file = root / "Data" / "Textures" / name;
  std::filesystem::create_directories(file.parent_path());
  const std::string jpeg = EncodeJpeg(picture, kJpegQuality);
  WriteFileAtomic(file, jpeg);
  if (!look.empty()) {
    // What the program will see: the picture as read back from the JPEG.
    TBitmap32 shipped;
    DecodeJpeg(jpeg, shipped);
    std::filesystem::create_directories(look);
    SaveBitmap32ToPng(look / std::filesystem::path(name).replace_extension(".png"), shipped);
  }
  std::printf("%s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_start_pictures <resources folder> [look folder]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1], look = argc > 2 ? argv[2] : "";
  try {
    Write(root, look, "Gradient.jpg", MakeGradient(512));
    Write(root, look, "Frame001.jpg", MakeFrame(512));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_start_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
