// The sample documents of "Open Samples": layered .qtx documents whose layers
// are textures drawn by the program's own engine and effect routines, stacked
// with several blend modes and opacities.
//
//   qtx_sample_documents <resources folder> [look folder]
//
// The documents go to <resources folder>/Samples; the gradient presets are
// read from <resources folder>/presetsgr.cfg. Every random draw comes from
// seeds fixed here, so every run writes the same documents. With a look
// folder, each document is read back with the container reader and its
// flattened picture and every layer are written there as PNG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "document/blend_modes.h"
#include "document/document.h"
#include "engine/gaussian_blur.h"
#include "effects/noise.h"
#include "effects/plasma_effect.h"
#include "engine/cal.h"
#include "numerics/random.h"
#include "document/document_container.h"
#include "engine/texture_parameters_state.h"
#include "engine/gradient_map.h"

using namespace qtx;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 480, kHeight = 360;

// ---------------------------------------------------------------- blend modes by name

int BlendIndex(const std::string& name) {
  const auto names = ViewBlendModeNames();
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) throw std::runtime_error("no blend mode " + name);
  return static_cast<int>(it - names.begin());
}

// ---------------------------------------------------------------- small pixel helpers

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double SmoothStep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
uint8_t Byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Every pixel of b from f(x, y, old colour).
void ForEachPixel(TBitmap32& b, const std::function<TColor32(int, int, TColor32)>& f) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, f(x, y, b.Pixel(x, y)));
}

// The alpha of every pixel from a(x, y) in 0..1, the colour kept.
void ShapeAlpha(TBitmap32& b, const std::function<double(int, int)>& a) {
  ForEachPixel(b, [&](int x, int y, TColor32 c) { return SetAlpha(c, Byte(255 * Clamp01(a(x, y)))); });
}

TColor32 Lerp(TColor32 a, TColor32 b, double t) {
  t = Clamp01(t);
  auto ch = [&](int s) { return ((a >> s) & 255) + (int(((b >> s) & 255)) - int((a >> s) & 255)) * t; };
  return Color32(Byte(ch(16)), Byte(ch(8)), Byte(ch(0)), Byte(ch(24)));
}

// ---------------------------------------------------------------- engine textures

// The engine's tileable plasma, coloured through a gradient preset.
TBitmap32 PlasmaTexture(TCal& cal, int w, int h, int roughness, const char* preset, uint32_t seed) {
  MainSeed() = seed;
  cal.bmap.SetSize(w, h);
  cal.DoPlasmaColor(roughness, preset);
  return cal.bmap;
}

// A grey plasma as values 0..1.
std::vector<double> PlasmaField(TCal& cal, int w, int h, int roughness, uint32_t seed) {
  MainSeed() = seed;
  cal.bmap.SetSize(w, h);
  cal.DoPlasma(roughness);
  std::vector<double> v(size_t(w) * size_t(h));
  for (size_t i = 0; i < v.size(); ++i) v[i] = (cal.bmap.Bits()[i] & 255) / 255.0;
  return v;
}

// Fractal sum of the effect routines' gradient noise, about -1..1.
double Fbm(double x, double y, int octaves) {
  double sum = 0, amplitude = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Noise2(float(x), float(y));
    norm += amplitude;
    amplitude *= 0.5;
    x *= 2.03;
    y *= 2.03;
  }
  return 1.6 * sum / norm;
}

// The 256 colours of a gradient preset, as the colour map step reads them.
TGradientMapTable Ramp(const char* preset) {
  ParametersForm().LookupNamedGradient(preset);
  return BuildGradientMapTable(ParametersForm().GradientEditor);
}
TColor32 RampAt(const TGradientMapTable& ramp, double t) { return ramp[Byte(255 * Clamp01(t))]; }

// ---------------------------------------------------------------- documents

struct TSampleLayer {
  std::string Name;
  TBitmap32 Bitmap;
  std::string Blend = "Normal";
  int Opacity = 100;  // percent, as the opacity slider shows it
  int Left = 0, Top = 0;
};

struct TSample {
  std::string FileName;
  TBitmap32 Background;
  std::vector<TSampleLayer> Layers;
};

void WriteSample(const TSample& s, const fs::path& folder, const fs::path& work) {
  TDocument doc(work);
  doc.Background = s.Background;
  doc.Background.DrawMode = dmOpaque;
  doc.ImageWidth = s.Background.Width();
  doc.ImageHeight = s.Background.Height();
  for (const TSampleLayer& l : s.Layers) {
    TBitmapLayerPlus* layer = doc.NewBitmapLayer(l.Bitmap.Width(), l.Bitmap.Height());
    layer->Bitmap.Assign(l.Bitmap);
    layer->Bitmap.DrawMode = dmCustom;
    layer->Bitmap.OnPixelCombine = GetViewBlendCombiner(BlendIndex(l.Blend));
    layer->Bitmap.MasterAlpha = static_cast<uint8_t>(std::lround(l.Opacity * 255.0 / 100.0));
    layer->Location = TFloatRect{float(l.Left), float(l.Top), float(l.Left + l.Bitmap.Width()),
                                 float(l.Top + l.Bitmap.Height())};
    layer->LayerName = l.Name;
  }
  doc.SetSelection(nullptr);
  SaveTexture2(doc, folder / s.FileName, false);
}

// Reads a written document back and writes its flattened picture and layers.
void Look(const fs::path& file, const fs::path& look, const fs::path& work) {
  TDocument doc(work);
  LoadTexture2(doc, file, false);
  const std::string base = file.stem().string();
  TBitmap32 flat;
  doc.PaintTo(flat, false);
  SaveBitmap32ToPng(look / (base + ".png"), flat);
  for (int i = 0; i < doc.LayerCount(); ++i) {
    const auto* l = dynamic_cast<const TBitmapLayerPlus*>(doc.Layer(i));
    SaveBitmap32ToPng(look / (base + " - " + std::to_string(i + 1) + " " + (l ? l->LayerName : "") + ".png"),
                      doc.Layer(i)->Bitmap);
  }
  std::printf("%s: %d x %d, %d layers\n", file.filename().c_str(), doc.Background.Width(), doc.Background.Height(),
              doc.LayerCount());
}

// ---------------------------------------------------------------- the samples

// Sea over sand, seen from above: a wavy shore line with wet sand and foam.
TSample SandyBeach(TCal& cal) {
  TSample s;
  s.FileName = "Sandy Beach.qtx";
  FilterSeed() = 2024;
  ReseedPerlinNoise();
  auto shore = [](int x) {
    return kHeight * 0.42 + 16 * std::sin(x * 0.019 + 0.4) + 7 * std::sin(x * 0.061 + 2.1) + 9 * Fbm(x * 0.03, 7.5, 3);
  };

  // Sand: soft dunes of the engine's plasma, ripples and a fine grain.
  const std::vector<double> dunes = PlasmaField(cal, kWidth, kHeight, 64, 11);
  const TGradientMapTable sand = Ramp("Sand");
  TRandomLcg grain{77};
  s.Background.SetSize(kWidth, kHeight);
  ForEachPixel(s.Background, [&](int x, int y, TColor32) {
    const double ripple = std::sin(y * 0.16 + 5 * Fbm(x * 0.012, y * 0.02, 3)) * 0.5 + 0.5;
    const double v = 0.45 * dunes[size_t(y) * kWidth + x] + 0.25 * ripple + 0.3 * grain.NextFloat();
    return RampAt(sand, 0.15 + 0.8 * v);
  });

  // Sea: the engine's water plasma, deeper (darker) away from the shore.
  TSampleLayer sea{"Sea", PlasmaTexture(cal, kWidth, kHeight, 180, "Water1", 12)};
  const TGradientMapTable water = Ramp("Water1");
  ForEachPixel(sea.Bitmap, [&](int x, int y, TColor32 c) {
    const double depth = Clamp01((shore(x) - y) / shore(x));
    const double caustic = std::pow(1 - std::fabs(Fbm(x * 0.03, y * 0.05, 4)), 6);
    const TColor32 base = Lerp(c, RampAt(water, 0.08 + 0.75 * std::pow(1 - depth, 1.5)), 0.7);
    return Lerp(base, 0xFFE8FFFFu, 0.35 * caustic * (1 - depth));
  });
  ShapeAlpha(sea.Bitmap, [&](int x, int y) { return 1 - SmoothStep(shore(x) - 22, shore(x) + 4, y); });
  sea.Opacity = 92;
  s.Layers.push_back(sea);

  // Wet sand: a darker band just below the water line.
  constexpr int kBandTop = 100, kBandHeight = 120;
  TSampleLayer wet{"Wet Sand", TBitmap32(kWidth, kBandHeight), "Multiply", 70, 0, kBandTop};
  wet.Bitmap.Clear(Color32(150, 120, 90));
  ShapeAlpha(wet.Bitmap, [&](int x, int y) {
    const double d = (y + kBandTop) - shore(x);
    return SmoothStep(-10, 2, d) * (1 - SmoothStep(8, 34 + 10 * Fbm(x * 0.02, 0.5, 2), d));
  });
  s.Layers.push_back(wet);

  // Foam: broken white lace along the water's edge.
  TSampleLayer foam{"Foam", TBitmap32(kWidth, kBandHeight), "Screen", 90, 0, kBandTop};
  foam.Bitmap.Clear(clWhite32);
  ShapeAlpha(foam.Bitmap, [&](int x, int y) {
    const double d = (y + kBandTop) - shore(x);
    const double line = std::exp(-std::pow((d + 6) / 6.0, 2)) + 0.7 * std::exp(-std::pow((d + 24) / 5.0, 2)) +
                        0.4 * std::exp(-std::pow((d + 45) / 4.0, 2));
    const double lace = SmoothStep(-0.25, 0.45, Fbm(x * 0.05, y * 0.09, 4));
    return line * lace;
  });
  s.Layers.push_back(foam);
  return s;
}

// Polished marble tiles: white marble, black marble on every other tile,
// grout lines and a soft gloss.
TSample MarbleHall(TCal&) {
  TSample s;
  s.FileName = "Marble Hall.qtx";
  FilterSeed() = 1717;
  ReseedPerlinNoise();
  constexpr int kTile = 120;
  // Clouds through the first half of a preset's ramp, crossed by veins of
  // one colour that wander with the turbulence.
  auto marble = [](TBitmap32& b, const TGradientMapTable& ramp, TColor32 veinColour, double angle, double offset) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    ForEachPixel(b, [&](int x, int y, TColor32) {
      const double u = x * ca + y * sa;
      const double turbulence = Fbm(x * 0.006 + offset, y * 0.006, 6);
      const double vein = std::pow(1 - std::fabs(std::sin(u * 0.02 + 3.2 * turbulence)), 9);
      const double fine = std::pow(1 - std::fabs(std::sin(u * 0.05 + 5 * Fbm(x * 0.015, y * 0.015 + offset, 5))), 16);
      const double cloud = 0.5 + 0.5 * Fbm(x * 0.015 + offset, y * 0.015 + 3, 5);
      return Lerp(RampAt(ramp, 0.05 + 0.45 * cloud), veinColour, 0.85 * vein + 0.25 * fine);
    });
  };
  s.Background.SetSize(kWidth, kHeight);
  marble(s.Background, Ramp("Marble 1"), Color32(128, 118, 108), 0.7, 0);

  TSampleLayer dark{"Black Marble", TBitmap32(kWidth, kHeight)};
  marble(dark.Bitmap, Ramp("MarbleNoble"), Color32(226, 214, 190), -0.5, 40);
  ShapeAlpha(dark.Bitmap, [](int x, int y) { return ((x / kTile) + (y / kTile)) % 2 == 1 ? 1.0 : 0.0; });
  s.Layers.push_back(dark);

  // Grout: a dark line on each tile edge with a light bevel beside it.
  TSampleLayer grout{"Grout", TBitmap32(kWidth, kHeight), "Multiply", 85};
  ForEachPixel(grout.Bitmap, [](int x, int y, TColor32) {
    auto edge = [](int v) { return std::min(v % kTile, kTile - v % kTile); };
    const double d = std::min(edge(x), edge(y));
    const double line = 1 - SmoothStep(1.0, 3.0, d);
    return Lerp(clWhite32, Color32(70, 64, 58), line);
  });
  s.Layers.push_back(grout);

  // Gloss: a broad diagonal sheen from the upper left.
  TSampleLayer gloss{"Gloss", TBitmap32(kWidth, kHeight), "Screen", 45};
  gloss.Bitmap.Clear(Color32(255, 250, 240));
  ShapeAlpha(gloss.Bitmap, [](int x, int y) {
    const double d = (x * 0.8 + y) / (kWidth * 0.8 + kHeight);
    return 0.55 * std::exp(-std::pow((d - 0.3) / 0.12, 2)) + 0.25 * std::exp(-std::pow((d - 0.52) / 0.04, 2));
  });
  s.Layers.push_back(gloss);
  return s;
}

// Curtains of light over a starry sky and a dark mountain ridge.
TSample NorthernLights(TCal& cal) {
  TSample s;
  s.FileName = "Northern Lights.qtx";
  FilterSeed() = 5150;
  ReseedPerlinNoise();

  // Sky: the engine's two-colour gradient from deep night to dusk blue, with stars.
  cal.Gradrawn = false;
  cal.DrawGradient(kWidth, kHeight, 0x200804, 0x5A3014, 0, gsVertical);
  s.Background = cal.GradBmp;
  TRandomLcg stars{99};
  for (int i = 0; i < 420; ++i) {
    const int x = int(stars.Next(kWidth)), y = int(stars.Next(kHeight));
    const double b = std::pow(stars.NextFloat(), 3);
    s.Background.SetPixel(x, y, Lerp(s.Background.Pixel(x, y), 0xFFF4F8FFu, 0.35 + 0.65 * b));
  }

  // Aurora: bright curtains along a wandering line, with vertical rays.
  const TGradientMapTable light = Ramp("Phosphore1");
  auto centre = [](int x) { return kHeight * 0.38 + 38 * std::sin(x * 0.011 + 0.8) + 22 * Fbm(x * 0.006, 1.5, 3); };
  TSampleLayer aurora{"Aurora", TBitmap32(kWidth, kHeight), "Screen"};
  std::vector<double> glow(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double d = y - centre(x);
      // Sharp lower hem, long soft fade upwards.
      const double band = (d > 0 ? std::exp(-std::pow(d / 10.0, 2)) : std::exp(d / 70.0)) * SmoothStep(0, 90, y);
      const double rays = 0.55 + 0.45 * Fbm(x * 0.09, y * 0.004, 3);
      glow[size_t(y) * kWidth + x] = Clamp01(band * rays * 1.2);
    }
  }
  ForEachPixel(aurora.Bitmap, [&](int x, int y, TColor32) {
    const double g = glow[size_t(y) * kWidth + x];
    const double d = y - centre(x);
    // Green in the curtain, shading to violet at its upper reaches.
    const TColor32 c = Lerp(RampAt(light, 0.35 + 0.55 * g), Color32(170, 60, 200), SmoothStep(-40, -140, d));
    return SetAlpha(c, Byte(255 * g));
  });
  s.Layers.push_back(aurora);

  // A soft halo of the same light.
  TSampleLayer halo{"Halo", aurora.Bitmap, "Additive", 45};
  GaussianBlurBitmap(halo.Bitmap, 12);
  s.Layers.push_back(halo);

  // Mountains: a ragged ridge, nearly black, a little lighter at the top.
  TSampleLayer hills{"Mountains", TBitmap32(kWidth, 150), "Normal", 100, 0, kHeight - 150};
  ForEachPixel(hills.Bitmap, [](int x, int y, TColor32) {
    const double ridge = 62 + 60 * Fbm(x * 0.005, 9.1, 7) + 14 * std::sin(x * 0.011 + 2);
    const double a = SmoothStep(ridge - 0.8, ridge + 0.8, y);
    const TColor32 c = Lerp(Color32(22, 28, 48), Color32(4, 6, 12), SmoothStep(ridge, ridge + 50, y));
    return SetAlpha(c, Byte(255 * a));
  });
  s.Layers.push_back(hills);
  return s;
}

// Glowing lava under a cracked, cooling crust.
TSample LavaFlow(TCal& cal) {
  TSample s;
  s.FileName = "Lava Flow.qtx";
  FilterSeed() = 8086;
  ReseedPerlinNoise();

  // Molten rock: the engine's plasma through the bright middle of the lava ramp.
  const std::vector<double> melt = PlasmaField(cal, kWidth, kHeight, 160, 31);
  const TGradientMapTable lava = Ramp("Lava");
  s.Background.SetSize(kWidth, kHeight);
  ForEachPixel(s.Background, [&](int x, int y, TColor32) {
    return RampAt(lava, 0.4 + 0.4 * melt[size_t(y) * kWidth + x]);
  });

  // The crack network: where the ridged noise comes close to zero.
  auto ridge = [](int x, int y) {
    return std::fabs(Fbm(x * 0.011, y * 0.011, 5)) + 0.04 * Fbm(x * 0.06, y * 0.06, 2);
  };

  // Crust: plates of dark rock, lighter and grainier on their tops.
  TSampleLayer crust{"Crust", TBitmap32(kWidth, kHeight)};
  const TGradientMapTable rock = Ramp("Stone");
  ForEachPixel(crust.Bitmap, [&](int x, int y, TColor32) {
    const double r = ridge(x, y);
    const double plate = SmoothStep(0.05, 0.1, r);
    const double grain = 0.5 + 0.5 * Fbm(x * 0.09, y * 0.09, 3);
    const TColor32 c = Lerp(Color32(22, 18, 16), RampAt(rock, 0.35), 0.55 * grain * SmoothStep(0.05, 0.45, r));
    return SetAlpha(c, Byte(255 * plate));
  });
  // The engine's relief gives the plates their bumps, lit from the upper left.
  cal.bmap.Assign(crust.Bitmap);
  cal.Relief(128, 36, 135);
  for (int i = 0; i < kWidth * kHeight; ++i)
    cal.bmap.Bits()[i] = SetAlpha(cal.bmap.Bits()[i], AlphaComponent(crust.Bitmap.Bits()[i]));
  crust.Bitmap.Assign(cal.bmap);
  s.Layers.push_back(crust);

  // Glow: the heat of the cracks shining onto the plates' edges.
  TSampleLayer glow{"Glow", TBitmap32(kWidth, kHeight), "Screen", 75};
  ForEachPixel(glow.Bitmap, [&](int x, int y, TColor32) {
    const double heat = 1 - SmoothStep(0.03, 0.2, ridge(x, y));
    return SetAlpha(Lerp(Color32(120, 16, 0), Color32(255, 110, 20), heat), Byte(255 * std::pow(heat, 1.5)));
  });
  s.Layers.push_back(glow);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_sample_documents <resources folder> [look folder]\n");
    return 2;
  }
  const fs::path root = argv[1], look = argc > 2 ? argv[2] : "";
  try {
    const fs::path folder = root / "Samples";
    const fs::path work = fs::temp_directory_path() / "qtx_sample_documents";
    fs::create_directories(folder);
    fs::create_directories(work);
    TParametersFormState params;
    params.LoadGradientPresets(root);
    if (params.GradientPresetList.Count() == 0) throw std::runtime_error("no gradient presets in " + root.string());
    SetParametersForm(&params);
    TCal cal;
    for (const auto& make : {SandyBeach, MarbleHall, NorthernLights, LavaFlow}) {
      const TSample s = make(cal);
      WriteSample(s, folder, work);
      if (!look.empty()) {
        fs::create_directories(look);
        Look(folder / s.FileName, look, work);
      }
    }
    SetParametersForm(nullptr);
    fs::remove_all(work);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qtx_sample_documents: %s\n", e.what());
    return 1;
  }
  return 0;
}
