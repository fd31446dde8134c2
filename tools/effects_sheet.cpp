// Contact sheets of the effect routines: every routine of the effects
// subsystem run on one test picture, the results laid out as PNG pages for a
// look by eye.
//
//   qtx_effects_sheet <output folder>
//
// The test picture is a small landscape painted here (sky, sun, hills, a
// house, a tree, a lake, grass with grain), so the effects find edges,
// gradients, flat areas and many colours. Each page holds a 4 x 3 grid of
// 256 x 192 results, the routine's name and its parameters under each. Every
// routine starts from the same generator state and noise tables, so the
// pages come out the same on every run (hence no Gaussian grain). The
// brush-stroke texture reads the brush sets beside the executable.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "effects/brush_stroke_texture.h"
#include "hosts/test_hosts.h"
#include "effects/cellular_textures.h"
#include "effects/colour_filters.h"
#include "engine/convolution.h"
#include "engine/effect_conventions.h"
#include "effects/coordinate_transforms.h"
#include "engine/gaussian_blur.h"
#include "effects/motion_blur.h"
#include "effects/noise.h"
#include "effects/painterly.h"
#include "effects/plasma_effect.h"
#include "effects/procedural_textures.h"
#include "effects/sketch.h"
#include "effects/smoothing.h"
#include "effects/stroke_filters.h"
#include "effects/tone.h"
#include "gr32/bitmap32.h"
#include "gr32/qimage_view.h"
#include "numerics/random.h"
#include "landscape_picture.h"

using namespace qtx;

namespace {

// The tile size also sizes the bump map built in Entries, and the columns and rows set how many
// results main puts on a page: 4 x 3 gives 12.
constexpr int kTileW = 256, kTileH = 192, kCols = 4, kRows = 3;
// The gap separates neighbouring tiles and also forms the page's outer margin. The label strip has
// to hold both text lines that main draws under a tile, which end 31 pixels below the picture.
constexpr int kGap = 8, kLabelH = 34;
// Turns degrees into radians for the routines that are passed an angle multiplied by it, so 90
// becomes about 1.571. MotionBlurFilter is passed its 30 without this factor.
constexpr float kDegree = static_cast<float>(std::numbers::pi / 180);
// Both gradient strings have static storage, so the lambdas in Entries can use them without a
// capture after that function has returned.
const char* const kWoodGradient = "$FF1E0F05$FF8C5A2D$FFE6BE8C,$0000$1388$2710";
const char* const kFireGradient = "$FF000020$FF8020A0$FFFF8000$FFFFFF80,$0000$0D05$1A0A$2710";

TBitmap32 TestPicture() { return tools::LandscapePicture(); }

// A grey map of smooth bumps, for the glass, refraction and watercolour effects.
TBitmap32 BumpMap(int w, int h) {
  // Each pixel depends on its position alone, so the map is the same on each run.
  TBitmap32 map(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The two waves swing by 0.25 each around 0.5, so v stays within 0 to 1 and the clamp below
      // only catches rounding. At (0, 0) the sine is 0 and the cosine 1, which gives 0.75 and a
      // grey of 191. The x term inside the cosine slants the horizontal bands, so the bumps do not
      // line up in a plain grid.
      const double v = 0.5 + 0.25 * std::sin(x * 0.11) + 0.25 * std::cos(y * 0.13 + x * 0.03);
      map.SetPixel(x, y, Gray32(static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255)));
    }
  return map;
}

// An 8 x 8 halftone dot: bright in the centre, dark at the corners.
TBitmap32 DotPattern() {
  TBitmap32 dot(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The centre lies between pixels at 3.5, and dividing by the corner distance makes r exactly
      // 1 at the corners. The grey therefore runs from 0 there up to 218 on the four middle
      // pixels, where r is 1/7; 255 is not reached. Because r does not exceed 1, the cast gets no
      // negative value.
      const double r = std::hypot(x - 3.5, y - 3.5) / std::hypot(3.5, 3.5);
      dot.SetPixel(x, y, Gray32(static_cast<uint8_t>(255 * (1 - r))));
    }
  return dot;
}

// One tile of the sheet: the routine's name, its parameters, and the run
// (Dst is a copy of Src on entry).
struct TSheetEntry {
  // Text for the two label lines only. The values in Params are typed by hand beside the call in
  // Run, so a change to one needs the same change to the other.
  std::string Name, Params;
  // Src is the one picture shared by all tiles and must stay unchanged. Routines that work in
  // place ignore it and change Dst, which already holds the picture; the others read Src and write
  // Dst.
  std::function<void(const TBitmap32& Src, TBitmap32& Dst)> Run;
};

// The gallery as it runs an effect for the texture generator.
class TTextureRunHost : public test::TTestEffectHost {
 public:
  // The answer that sets this host apart from its base class. It is installed just for the last
  // entry of the sheet, around a single call.
  bool FilterRunForDocument() const override { return true; }
};

// Builds the settings for one of the three cellular tiles; mode is the same number that the caller
// passes to CellularFilter as its kind. Mode 0 gets its own grid, turbulence and four colours,
// while modes 1 and 2 share grid type 1 and a randomness of 0.4. Fields not assigned here keep
// what the default constructor gives them.
TCellularParameters CellParams(int mode) {
  TCellularParameters c;
  c.GridType = mode == 0 ? 0 : 1;
  c.Randomness = mode == 0 ? 0.5f : 0.4f;
  c.EdgeColor = clBlack32;
  if (mode == 0) {
    c.Turbulence = 2.5f;
    c.Amount = 0.6f;
    c.UseColor = true;
    c.Color1 = clBlack32;
    c.Color2 = 0xFF804020u;
    c.Color3 = 0xFFC08040u;
    c.Color4 = clWhite32;
  }
  // Modes 1 and 2 differ in this field alone.
  if (mode == 2) c.Fuzziness = 0.35f;
  return c;
}

// Builds the tiles in sheet order without running a routine: each call to add stores a label and a
// closure, and main runs the closures later. The order of the calls decides the page and cell of
// each result, so an entry put in the middle shifts those after it.
std::vector<TSheetEntry> Entries() {
  // These locals are gone by the time main runs the closures, so the lambdas that need them
  // capture them by value. A capture by reference would dangle.
  const TBitmap32 bumps = BumpMap(kTileW, kTileH), dot = DotPattern();
  // Shared by the six BrownianMotionFilter entries, each of which holds its own copy.
  const std::vector<float> coefficients{1, 0, 0, 0};
  std::vector<TSheetEntry> e;
  // Takes its arguments by value and moves them into the list, so temporaries such as the joined
  // label strings are not copied again. The reference to e is sound because add is used only
  // inside this function.
  auto add = [&e](std::string name, std::string params, std::function<void(const TBitmap32&, TBitmap32&)> run) {
    e.push_back({std::move(name), std::move(params), std::move(run)});
  };
  // The empty routine leaves Dst as the copy it came in as, so the first tile shows the unfiltered
  // picture to compare the others with.
  add("Original", "test picture", [](const TBitmap32&, TBitmap32&) {});
  // Blurs and convolution.
  add("TgmGaussianFilter", "radius 3", [](const TBitmap32& s, TBitmap32& d) { TgmGaussianFilter(3).Execute(&s, &d); });
  add("GaussianBlurBitmap", "radius 4", [](const TBitmap32&, TBitmap32& d) { GaussianBlurBitmap(d, 4); });
  add("SeparableGaussianBlur", "radius 3", [](const TBitmap32&, TBitmap32& d) { SeparableGaussianBlur(d, 3); });
  add("Convolve5x5", "sharpen: centre 32, ring -1, divisor 8", [](const TBitmap32&, TBitmap32& d) {
    std::array<int32_t, 25> w;
    // Fill all 25 weights first, then overwrite the middle one: index 12 is row 2, column 2 of the
    // 5 x 5 grid. The weights add up to 32 - 24 = 8, the same as the divisor, so a flat area keeps
    // its brightness and only differences between neighbours grow.
    w.fill(-1);
    w[12] = 32;
    Convolve5x5(w, 8, d);
  });
  add("MotionBlurFilter", "distance 10, angle 30", [](const TBitmap32& s, TBitmap32& d) { MotionBlurFilter(s, d, 10, 30); });
  // Sketch and unsharp mask.
  add("DesaturateBitmap", "", [](const TBitmap32&, TBitmap32& d) { DesaturateBitmap(d); });
  add("InvertBitmapColors", "", [](const TBitmap32&, TBitmap32& d) { InvertBitmapColors(d); });
  add("PencilSketchFilter", "radius 6, amount -70", [](const TBitmap32& s, TBitmap32& d) { PencilSketchFilter(s, d, 6, -70); });
  add("UnsharpMaskFilter", "amount 3, radius 5, threshold 0", [](const TBitmap32&, TBitmap32& d) { UnsharpMaskFilter(d, 3, 5, 0); });
  // Smoothing and painting.
  add("MedianFilter", "3 x 3 vector median", [](const TBitmap32& s, TBitmap32& d) { MedianFilter(s, d); });
  add("KuwaharaFilter", "size 4", [](const TBitmap32& s, TBitmap32& d) { KuwaharaFilter(s, d, 4); });
  add("SNNFilter", "radius 6", [](const TBitmap32& s, TBitmap32& d) {
    // The routine gets a copy of its own as the source, so the picture shared by the later tiles
    // is not handed to it.
    TBitmap32 src(s);
    SNNFilter(src, d, 6);
  });
  add("QuantizeColorsFilter", "exponent 5", [](const TBitmap32& s, TBitmap32& d) { QuantizeColorsFilter(s, d, 5); });
  // The same bitmap is passed as source and destination here and in the next entry. That works as
  // input because Dst starts out holding the picture.
  add("MeanShiftFilter", "spatial 4, colour 75, 100 iterations", [](const TBitmap32&, TBitmap32& d) { MeanShiftFilter(d, d, 4, 75, 100); });
  add("MeanShiftYIQFilter", "spatial 4, colour 25", [](const TBitmap32&, TBitmap32& d) { MeanShiftYIQFilter(d, d, 4, 25); });
  add("OilPainting2Filter", "radius 5, intensity 26", [](const TBitmap32& s, TBitmap32& d) { OilPainting2Filter(s, d, 5, 26); });
  // Tone and detail.
  add("HalftoneFilter", "8 x 8 dot, smoothness 0.1", [dot](const TBitmap32& s, TBitmap32& d) { HalftoneFilter(s, d, dot, 0.1f, false, false); });
  // Differs from the entry before it only in the last flag, so the two tiles can be compared
  // directly.
  add("HalftoneFilter", "8 x 8 dot, grey", [dot](const TBitmap32& s, TBitmap32& d) { HalftoneFilter(s, d, dot, 0.1f, false, true); });
  add("ContourFilter", "5 levels, scale 1, red", [](const TBitmap32& s, TBitmap32& d) { ContourFilter(s, d, 5, 1, 0, clRed32); });
  add("GlintFilter", "threshold 0.95, length 51, amount 0.1", [](const TBitmap32& s, TBitmap32& d) {
    GlintFilter(s, d, 0.95f, 51, 0, 0.1f, clWhite32, clRed32, clBlue32, clWhite32);
  });
  add("EqualizeBrightnessFilter", "correction 0.4, variance 0.8", [](const TBitmap32& s, TBitmap32& d) { EqualizeBrightnessFilter(s, d, 0.4f, 0.8f); });
  add("LinearAutoLevelFilter", "clip 5% / 5%", [](const TBitmap32&, TBitmap32& d) { LinearAutoLevelFilter(d, 5, 5); });
  // Colour filters.
  add("NoiseFilter", "amount 50, uniform, colour, density 10", [](const TBitmap32&, TBitmap32& d) { NoiseFilter(d, 50, Uniform, 0, 10); });
  // (The Gaussian grain draws from a source of its own, seeded anew each run,
  // so it would make the pages differ from run to run.)
  add("NoiseFilter", "amount 40, uniform, mono, density 10", [](const TBitmap32&, TBitmap32& d) { NoiseFilter(d, 40, Uniform, 1, 10); });
  add("GainFilter", "gain 0.75, bias 0.25", [](const TBitmap32&, TBitmap32& d) { GainFilter(d, 0.75f, 0.25f); });
  add("ChannelMixFilter", "10, 20, 30, into 200, 100, 50", [](const TBitmap32&, TBitmap32& d) { ChannelMixFilter(d, 10, 20, 30, 200, 100, 50); });
  add("PosterizeFilter", "4 levels", [](const TBitmap32&, TBitmap32& d) { PosterizeFilter(d, 4); });
  add("ToneFilter", "6 levels", [](const TBitmap32&, TBitmap32& d) { ToneFilter(d, 6); });
  add("ThresholdFilter", "128 .. 128, black / white", [](const TBitmap32&, TBitmap32& d) { ThresholdFilter(d, 128, 128, clBlack32, clWhite32); });
  add("GrayedFilter", "", [](const TBitmap32&, TBitmap32& d) { GrayedFilter(d); });
  add("SolarizeFilter", "", [](const TBitmap32&, TBitmap32& d) { SolarizeFilter(d); });
  add("StampFilter", "radius 0.4, threshold 0.5, soft 0.2", [](const TBitmap32&, TBitmap32& d) { StampFilter(d, 0.4f, 0.5f, 0.2f, clBlack32, clWhite32); });
  add("MaximumFilter", "2 x 2", [](const TBitmap32& s, TBitmap32& d) { MaximumFilter(s, d); });
  add("MinimumFilter", "2 x 2", [](const TBitmap32& s, TBitmap32& d) { MinimumFilter(s, d); });
  add("DespeckleFilter", "", [](const TBitmap32& s, TBitmap32& d) { DespeckleFilter(s, d); });
  add("EdgeFilter", "brightness 1", [](const TBitmap32& s, TBitmap32& d) { EdgeFilter(s, d, 1); });
  // Coordinate transforms.
  add("KaleidoscopeFilter", "6 sides, angle 30, centre", [](const TBitmap32& s, TBitmap32& d) { KaleidoscopeFilter(s, d, EdgeWrap, 30 * kDegree, 0, 0.5f, 0.5f, 6, 0); });
  add("MarbleFilter", "scale 20, 20, turbulence 1", [](const TBitmap32& s, TBitmap32& d) { MarbleFilter(s, d, EdgeClamp, 20, 20, 0, 1); });
  // This and the next two entries are the same call with the last argument at 0, 1 and 2, which
  // picks the conversion named in the label.
  add("PolarFilter", "rectangular to polar", [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeWrap, 0); });
  add("PolarFilter", "polar to rectangular", [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeWrap, 1); });
  add("PolarFilter", "inversion in a circle", [](const TBitmap32& s, TBitmap32& d) { PolarFilter(s, d, EdgeWrap, 2); });
  add("RippleFilter", "amplitude 6, wavelength 24, sine", [](const TBitmap32& s, TBitmap32& d) { RippleFilter(s, d, EdgeClamp, 6, 6, 24, 24, 0); });
  // Same amplitudes and wavelengths as the sine tile; only the last argument, the wave shape,
  // changes from 0 to 3.
  add("RippleFilter", "amplitude 6, wavelength 24, noise", [](const TBitmap32& s, TBitmap32& d) { RippleFilter(s, d, EdgeClamp, 6, 6, 24, 24, 3); });
  add("RotateFilter", "20 degrees, wrap", [](const TBitmap32& s, TBitmap32& d) { RotateFilter(s, d, EdgeWrap, 20 * kDegree); });
  add("ShearFilter", "17 / 11 degrees, wrap", [](const TBitmap32& s, TBitmap32& d) { ShearFilter(s, d, EdgeWrap, 17 * kDegree, 11 * kDegree, 0, 0); });
  add("DisplaceFilter", "glass, bump map, amount 0.1", [bumps](const TBitmap32& s, TBitmap32& d) { DisplaceFilter(s, d, bumps, EdgeClamp, 0.1f); });
  add("RefractionFilter", "bump map, amount 0.05", [bumps](const TBitmap32& s, TBitmap32& d) { RefractionFilter(s, d, bumps, EdgeClamp, 0.05f); });
  // Procedural textures.
  for (uint8_t kind = 1; kind <= 5; ++kind)
    add("BrownianMotionFilter", "kind " + std::to_string(kind) + ", scale 30, 8 octaves, distortion 1",
        [kind, coefficients](const TBitmap32&, TBitmap32& d) {
          // The loop variable is captured by value, so each of the five closures keeps its own
          // kind. A reference would refer to a variable that no longer exists when main runs them.
          BrownianMotionFilter(d, kind, 30, 1, 0, 1, 0.5f, 0.5f, 1, 8, 2, 1, coefficients, false, false, kFireGradient);
        });
  // Repeats the kind 5 call of the loop with 1 octave in place of 8 and all else equal, which
  // shows what the added octaves contribute.
  add("BrownianMotionFilter", "kind 5, scale 30, 1 octave", [coefficients](const TBitmap32&, TBitmap32& d) {
    BrownianMotionFilter(d, 5, 30, 1, 0, 1, 0.5f, 0.5f, 1, 1, 2, 1, coefficients, false, false, kFireGradient);
  });
  add("TexturedFilter", "scale 20, turbulence 100", [](const TBitmap32&, TBitmap32& d) { TexturedFilter(d, 20, 1, 0, 1, 100, 0.5f, 0.5f); });
  add("WoodFilter", "scale 210, stretch 0.1, angle 90", [](const TBitmap32&, TBitmap32& d) {
    WoodFilter(d, 210, 0.1f, 90 * kDegree, 0.5f, 0.5f, 0.2f, 0.8f, false, false, kWoodGradient);
  });
  add("CausticsFilter", "scale 30, brightness 20, 10 samples", [](const TBitmap32&, TBitmap32& d) { CausticsFilter(d, 30, 20, 1, 1, 0, 0, 10, 0xFF000040u, false); });
  add("BrushedMetalFilter", "radius 30, amount 0.8, shine 0.5", [](const TBitmap32& s, TBitmap32& d) { BrushedMetalFilter(s, d, 30, 0.8f, 0xFFA0A0A8u, 0.5f, true); });
  add("PerlinNoiseFilter", "grainess 128, all levels", [](const TBitmap32&, TBitmap32& d) { PerlinNoiseFilter(d, 128, 0, false, false); });
  add("PlasmaFilter", "", [](const TBitmap32&, TBitmap32& d) { PlasmaFilter(d); });
  // Cellular textures.
  add("CellularFilter", "cell texture, size 20", [](const TBitmap32& s, TBitmap32& d) { CellularFilter(s, d, 0, 20, CellParams(0)); });
  add("CellularFilter", "crystallize, size 12", [](const TBitmap32& s, TBitmap32& d) { CellularFilter(s, d, 1, 12, CellParams(1)); });
  add("CellularFilter", "pointillize, size 8", [](const TBitmap32& s, TBitmap32& d) { CellularFilter(s, d, 2, 8, CellParams(2)); });
  // Strokes and painting.
  add("SmearFilter", "crosses, density 0.5, distance 9", [](const TBitmap32& s, TBitmap32& d) { SmearFilter(s, d, 0, 0.5f, 9, SmearCrosses, 0.5f, false); });
  add("SmearFilter", "lines 45 deg, density 0.5, distance 9", [](const TBitmap32& s, TBitmap32& d) { SmearFilter(s, d, 45 * kDegree, 0.5f, 9, SmearLines, 0.5f, false); });
  add("SmearFilter", "circles, density 0.5, distance 5, white", [](const TBitmap32& s, TBitmap32& d) { SmearFilter(s, d, 0, 0.5f, 5, SmearCircles, 0.5f, true); });
  add("SmearFilter", "squares, density 0.5, distance 5", [](const TBitmap32& s, TBitmap32& d) { SmearFilter(s, d, 0, 0.5f, 5, SmearSquares, 0.5f, false); });
  add("OilFilter", "range 3, 20 levels", [](const TBitmap32& s, TBitmap32& d) { OilFilter(s, d, 3, 20); });
  add("WatercolorCombine", "bump map, lightness 0.7, opacity 0.65", [bumps](const TBitmap32&, TBitmap32& d) { WatercolorCombine(d, bumps, 0.7f, 0.65f); });
  add("PainterlyFilter", "defaults (brush 5)", [](const TBitmap32& s, TBitmap32& d) { PainterlyFilter(s, d, TPainterlyParams{}); });
  add("PainterlyFilter", "brush 5, colour jitter 0.1 / 20", [](const TBitmap32& s, TBitmap32& d) {
    // Starts from the default parameters, as the tile before does, and changes only the jitter
    // fields, so the difference between the two comes from the jitter.
    TPainterlyParams p;
    p.HueJitter = p.SaturationJitter = p.ValueJitter = 0.1f;
    p.RedJitter = p.GreenJitter = p.BlueJitter = 20;
    PainterlyFilter(s, d, p);
  });
  add("PainterlyFilter", "brush 16, edges at 30%", [](const TBitmap32& s, TBitmap32& d) {
    TPainterlyParams p;
    p.BrushSize = 16;
    p.DrawEdges = true;
    p.EdgeThreshold = 30;
    PainterlyFilter(s, d, p);
  });
  // The numbers are indexes into BrushSetCodes, so that table needs at least 31 codes. The same
  // code goes into the label and into the list of brush files, which keeps the two in step.
  for (int set : {0, 10, 30})
    add("BrushStrokeTextureFilter", "set " + std::string(BrushSetCodes()[set]) + ", scale 0.5", [set](const TBitmap32&, TBitmap32& d) {
      BrushStrokeTextureFilter(d, 0.5f, std::string(kBrushMaskFile), BrushFileList(BrushSetCodes()[set], kBrushesPerSet));
    });
  // The brush call is the same as for set 0 in the loop above; only the installed host differs, so
  // any change in the picture comes from the host's answers.
  add("BrushStrokeTextureFilter", "set " + std::string(BrushSetCodes()[0]) + ", scale 0.5, texture generator run",
      [](const TBitmap32&, TBitmap32& d) {
        // The host lives on the closure's stack and SetEffectHost is given its address. It must
        // therefore be set before the filter runs and cleared before the closure returns, or later
        // tiles could reach a destroyed object.
        TTextureRunHost host;
        SetEffectHost(&host);
        BrushStrokeTextureFilter(d, 0.5f, std::string(kBrushMaskFile), BrushFileList(BrushSetCodes()[0], kBrushesPerSet));
        SetEffectHost(nullptr);
      });
  return e;
}

}  // namespace

// Paints the test picture once, then for each tile resets the random state, runs the routine on a
// fresh copy and draws the result with its labels. Each page is saved before the next one begins.
// The exit code is 2 for a missing argument, 1 when an exception is caught and 0 on success.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_effects_sheet <output folder>\n");
    return 2;
  }
  // Has to come before the application object, which picks its platform plugin when constructed.
  // The offscreen plugin lets the tool run without a display, and this call replaces a value
  // already set in the environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Must exist before the fonts and the text drawing below, which rely on it.
  QGuiApplication app(argc, argv);
  const std::filesystem::path out = argv[1];
  try {
    // A folder that already exists is no error; a failure throws and ends in the handler below.
    std::filesystem::create_directories(out);
    const TBitmap32 photo = TestPicture();
    const std::vector<TSheetEntry> entries = Entries();
    const int perPage = kCols * kRows;
    // Each cell brings one gap with it and the last term adds the closing margin. The width is 4 *
    // 264 + 8 = 1064 and the height 3 * 234 + 8 = 710.
    const int pageW = kCols * (kTileW + kGap) + kGap, pageH = kRows * (kTileH + kLabelH + kGap) + kGap;
    QFont nameFont("Sans", 9, QFont::Bold), paramFont("Sans", 8);
    // Pixel sizes replace the point sizes given above, so the text fits its fixed lines of 15 and
    // 14 pixels whatever the screen resolution.
    nameFont.setPixelSize(12);
    paramFont.setPixelSize(11);
    int pages = 0;
    // Steps through the list one page at a time. With 76 entries it makes 7 pages: six full ones
    // and a last one with 4 tiles.
    for (size_t first = 0; first < entries.size(); first += perPage, ++pages) {
      QImage page(pageW, pageH, QImage::Format_ARGB32);
      page.fill(QColor(48, 48, 48));
      QPainter p(&page);
      // The smaller bound stops the last page at the end of the list; its unused cells keep the
      // dark page colour.
      for (size_t i = first; i < std::min(entries.size(), first + perPage); ++i) {
        const TSheetEntry& entry = entries[i];
        FilterSeed() = 20261213;  // the gallery's reseed: cell offset, then the noise tables
        NoiseOffset() = static_cast<int32_t>(RandomInt(50));
        ReseedPerlinNoise();
        // Seeds again after the noise tables are built, so each routine starts from this value
        // however many numbers the reseeding drew. Without it, a change to that step would alter
        // the random choices of the effects too.
        FilterSeed() = 1234;
        // A new copy for each tile, so no routine sees the result of the one before.
        TBitmap32 dst(photo);
        entry.Run(photo, dst);
        const int k = static_cast<int>(i - first);
        // Cells fill from left to right, then downwards. For k = 5 the column is 1 and the row is
        // 1, so x = 8 + 264 = 272 and y = 8 + 234 = 242.
        const int x = kGap + (k % kCols) * (kTileW + kGap), y = kGap + (k / kCols) * (kTileH + kLabelH + kGap);
        // Checkers show through where a result is transparent.
        for (int cy = 0; cy < kTileH; cy += 8)
          for (int cx = 0; cx < kTileW; cx += 8)
            p.fillRect(x + cx, y + cy, 8, 8, ((cx + cy) / 8) % 2 ? QColor(200, 200, 200) : QColor(255, 255, 255));
        // Drawn over the checkers, so that alpha in the result lets them through. The target
        // rectangle scales a result of another size to fit the tile.
        p.drawImage(QRect(x, y, kTileW, kTileH), AsQImage(dst));
        p.setPen(QColor(240, 240, 240));
        p.setFont(nameFont);
        p.drawText(QRect(x, y + kTileH + 2, kTileW, 15), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(entry.Name));
        p.setPen(QColor(190, 190, 190));
        p.setFont(paramFont);
        p.drawText(QRect(x, y + kTileH + 17, kTileW, 14), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(entry.Params));
      }
      // The painter has to let go of the page before it is saved.
      p.end();
      char name[32];
      // The counter starts at 0 and is raised only after the loop body, so the first file is
      // effects-01.png.
      std::snprintf(name, sizeof name, "effects-%02d.png", pages + 1);
      // QImage reports a failed save through its return value, so it is turned into an exception
      // here. Pages saved earlier stay in the folder.
      if (!page.save(QString::fromStdString((out / name).string()), "PNG"))
        throw std::runtime_error("cannot write " + (out / name).string());
    }
    std::printf("%zu results on %d pages written to %s\n", entries.size(), pages, out.c_str());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "qtx_effects_sheet: %s\n", ex.what());
    return 1;
  }
  return 0;
}
