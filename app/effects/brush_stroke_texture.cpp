#include "effects/brush_stroke_texture.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <vector>

#include "codecs/picture_loader.h"
#include "engine/scrambled_picture.h"
#include "engine/effect_conventions.h"
#include "effects/effect_services.h"
#include "engine/cal.h"
#include "engine/resize.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "text/text_codec.h"

namespace qtx {

namespace {

// The brush-set folder below the program or texture-pack folder.
constexpr std::string_view kBrushFolder = "Data\\Textures\\BS\\";
constexpr int kMaxStampSide = 1024;
// A pixel the grid left with less alpha than this gets a stamp of its own.
constexpr int kGapAlpha = 100;

bool IsSingleFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// The texts of "SMsg_File1" (with the path) and "SMsg_File2".
std::string MissingFileText(const std::string& path) { return "This Texture use a file '" + path + "'."; }
constexpr const char* kFileNotFound = "This file is not found.";

// A brush or mask picture by its name; a name that is no single file name
// counts as a missing file.
bool LoadNamedBrush(const std::string& name, TBitmap32& bitmap) {
  const std::filesystem::path path = BrushFilePath(name);
  if (path.empty()) {
    EffectHost().ShowErrorMessage(MissingFileText(name) + "\n\r" + kFileNotFound);
    return false;
  }
  return LoadBrushPicture(path, bitmap);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int StampSide(int side, float scale) {
  return static_cast<int>(Clamp<int64_t>(Round(static_cast<double>(side) * scale), 1, kMaxStampSide));
}

// A stamp on its way to the canvas: a brush of the set as it is stamped and
// where it lies.
struct TBrushLayer {
  const TBitmap32* Bitmap = nullptr;
  int Left = 0, Top = 0;
};

// One axis of a wrapped stamp's strip: its length, where the brush starts in
// it, the roll, and where the strip lies on the canvas.
struct TStripRun {
  int From, Count, To;  // brush offset, length, canvas position
};
struct TStripAxis {
  int Length, Place, Roll, Origin;

  // The brush's runs along this axis: the part inside the strip, cut where
  // the roll wraps it round (at most two runs).
  std::vector<TStripRun> Runs(int brushLength) const {
    std::vector<TStripRun> runs;
    const int first = std::max(Place, 0), last = std::min(Place + brushLength, Length);  // strip span [first, last)
    if (first >= last) return runs;
    const int roll = (Roll % Length + Length) % Length;
    const int seam = Length - roll;  // strip positions from here on wrap to the start
    auto add = [&](int a, int b, int to) {
      if (a < b) runs.push_back({a - Place, b - a, Origin + to});
    };
    add(first, std::min(last, seam), first + roll);
    add(std::max(first, seam), last, std::max(first, seam) + roll - Length);
    return runs;
  }
};

// The stamping of one run: the brush set, the canvas and the stamp being made.
class TBrushStamper {
 public:
  TBrushStamper(TBitmap32& canvas, const std::vector<TBitmap32>& brushes, float scale)
      : FCanvas(canvas), FBrushes(brushes), FScale(scale), FStamps(brushes.size()), W(canvas.Width()),
        H(canvas.Height()) {}

  // A random brush of the set at (X, Y), scaled, straight onto the canvas.
  void StampBrush(int X, int Y) {
    MakeBrushLayer(X, Y, PickBrush());
    FlattenPrimaLayers();
  }

  // The same, wrapped round the right and bottom edges: as if the brush went
  // into a transparent strip as wide (or high) as the canvas, at its right
  // (bottom) end, and the strip were rolled right (down) by W - X (H - Y) and
  // merged. A brush pixel merged onto transparent black comes out as itself
  // (or transparent black when its alpha is 0), and the rest of the strip
  // leaves the canvas alone, so the brush is merged straight onto the canvas
  // in the (up to four) pieces the roll cuts it into.
  void StampBrushWrapped(int X, int Y) {
    MakeBrushLayer(std::max(X, 0), std::max(Y, 0), PickBrush());
    const TBrushLayer& layer = *CurrentBrushLayer;
    const TBitmap32& S = *layer.Bitmap;
    const int bw = S.Width(), bh = S.Height();
    const int shift = static_cast<int>(Clamp<int64_t>(Round(static_cast<double>(FScale) * 125), -4 * kMaxStampSide,
                                                      4 * kMaxStampSide));
    const int dx = bw > W ? shift : 0, dy = bh > H ? shift : 0;
    const bool right = int64_t(X) + bw > W, bottom = int64_t(Y) + bh > H;
    if (right || bottom) {
      const TStripAxis across = right ? TStripAxis{W, W - bw + dx, W - X, 0} : TStripAxis{bw, 0, 0, layer.Left};
      const TStripAxis down = bottom ? TStripAxis{H, H - bh + dy, H - Y, 0} : TStripAxis{bh, 0, 0, layer.Top};
      for (const TStripRun& u : across.Runs(bw))
        for (const TStripRun& v : down.Runs(bh))
          FCanvas.Draw(u.To, v.To, TRect{u.From, v.From, u.From + u.Count, v.From + v.Count}, S);
      CurrentBrushLayer.reset();
      return;
    }
    FlattenPrimaLayers();
  }

 private:
  int PickBrush() { return static_cast<int>(RandomInt(static_cast<uint32_t>(FBrushes.size()))); }

  // The brush as a layer at (X, Y), drawn in blend mode, scaled by the run's
  // factor; each brush is made ready (rescaled) once and kept.
  void MakeBrushLayer(int X, int Y, int index) {
    std::optional<TBitmap32>& stamp = FStamps[static_cast<size_t>(index)];
    if (!stamp) {
      const TBitmap32& brush = FBrushes[static_cast<size_t>(index)];
      stamp = FScale != 1.0f ? ScaleLayerBitmap(brush) : brush;
      stamp->DrawMode = dmBlend;
    }
    CurrentBrushLayer.emplace();
    CurrentBrushLayer->Bitmap = &*stamp;
    CurrentBrushLayer->Left = X;
    CurrentBrushLayer->Top = Y;
  }

  // The brush stretched by the factor with the Lanczos kernel.
  TBitmap32 ScaleLayerBitmap(const TBitmap32& brush) const {
    TBitmap32 work = brush;
    work.DrawMode = dmOpaque;
    work.Resampler = TKernelResampler(TKernelKind::Lanczos);
    TBitmap32 out(StampSide(brush.Width(), FScale), StampSide(brush.Height(), FScale));
    out.Draw(out.BoundsRect(), work.BoundsRect(), work);
    return out;
  }

  // The stamp merged over the canvas where it lies; no stamp is left over.
  void FlattenPrimaLayers() {
    if (CurrentBrushLayer) FCanvas.Draw(CurrentBrushLayer->Left, CurrentBrushLayer->Top, *CurrentBrushLayer->Bitmap);
    CurrentBrushLayer.reset();
  }

  TBitmap32& FCanvas;
  const std::vector<TBitmap32>& FBrushes;
  const float FScale;
  std::vector<std::optional<TBitmap32>> FStamps;
  std::optional<TBrushLayer> CurrentBrushLayer;
  const int W, H;
};

}  // namespace

std::filesystem::path BrushFilePath(const std::string& Name) {
  if (!IsSingleFileName(Name)) return {};
  const std::filesystem::path folder = Name.find(".jpg") != std::string::npos ? GetExeFolder() : GetTexturePackFolder();
  return folder / NativePath(std::string(kBrushFolder) + Name);
}

bool LoadBrushPicture(const std::filesystem::path& Path, TBitmap32& Bitmap) {
  const std::string where = MissingFileText(Path.string());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(Path, ec)) {
    EffectHost().ShowErrorMessage(where + "\n\r" + kFileNotFound);
    return false;
  }
  try {
    if (Upper(Path.extension().string()) == ".CVX")
      LoadCvxToBitmap32(Path, Bitmap, FilterGenerator);
    else
      LoadPictureFile(Path, Bitmap);
  } catch (const std::exception& e) {
    EffectHost().ShowErrorMessage(where + "\n\r" + e.what());
    return false;
  }
  Bitmap.DrawMode = dmOpaque;
  return true;
}

void BrushStrokeTextureFilter(TBitmap32& Bitmap, float Scale, const std::string& FrameFile,
                              const std::string& BrushFiles) {
  if (Bitmap.Empty()) return;
  const int W = Bitmap.Width(), H = Bitmap.Height(), M = std::max(W, H);
  const bool forDocument = EffectHost().FilterRunForDocument();
  const float c = forDocument ? 1400.0f / static_cast<float>(M) * 0.15f + 0.6f : 0.75f;

  TBitmap32 mask;
  if (!LoadNamedBrush(FrameFile, mask)) return;
  const std::vector<std::string> names = SplitAt(BrushFiles, ',');
  std::vector<TBitmap32> brushes;
  brushes.reserve(names.size());  // bitmaps copy their pixels when moved
  int sw = 1, sh = 1;
  for (const std::string& name : names) {
    TBitmap32& brush = brushes.emplace_back();
    if (!LoadNamedBrush(name, brush)) return;
    if (mask.Width() != brush.Width() || mask.Height() != brush.Height())
      SmoothResize(mask, brush.Width(), brush.Height());
    if (forDocument) {
      for (int y = 0; y < brush.Height(); ++y) {
        TColor32* b = brush.ScanLine(y);
        const TColor32* m = mask.ScanLine(y);
        for (int x = 0; x < brush.Width(); ++x) b[x] = SetAlpha(b[x], static_cast<uint8_t>(Intensity(m[x])));
      }
    }
    brush.DrawMode = dmOpaque;
    sw = StampSide(brush.Width(), Scale);
    sh = StampSide(brush.Height(), Scale);
  }

  TCal* engine = EffectEngine();
  TBitmap32 own;
  TBitmap32& canvas = engine ? engine->Prima : own;
  canvas.SetSize(W, H);
  canvas.Clear(0x00FFFFFFu);
  TBrushStamper stamper(canvas, brushes, Scale);

  // The grid, wrapping round the edges (cells of at least 0.6 pixels: fewer
  // than 2 W columns and 2 H rows).
  const float cellW = static_cast<float>(sw) * c, cellH = static_cast<float>(sh) * c;
  const int cols = static_cast<int>(Clamp<int64_t>(Round(static_cast<float>(W) / cellW), 0, 2 * int64_t(W)));
  const int rows = static_cast<int>(Clamp<int64_t>(Round(static_cast<float>(H) / cellH), 0, 2 * int64_t(H)));
  // After an abort each remaining row still steps the bar and polls once.
  for (int i = 0; i <= rows; ++i) {
    Progress().StepIt();
    for (int j = 0; j <= cols; ++j) {
      if (PollAbort()) break;
      const int X = static_cast<int>(std::min<int64_t>(W, Round(cellW * static_cast<float>(j))));
      const int Y = static_cast<int>(std::min<int64_t>(H, Round(cellH * static_cast<float>(i))));
      stamper.StampBrushWrapped(X, Y);
    }
  }
  // The gaps, in reading order; each stamp also covers pixels further on.
  // The filling polls after each stamp (so after an abort in the grid it
  // still makes one).
  const int offsetX = static_cast<int>(Round(static_cast<float>(sw) * 0.05f)) + sw / 2;
  const int offsetY = static_cast<int>(Round(static_cast<float>(sh) * 0.1f)) + sh / 2;
  bool stop = false;
  for (int y = 0; y < H && !stop; ++y) {
    for (int x = 0; x < W; ++x) {
      if (AlphaComponent(canvas.Pixel(x, y)) >= kGapAlpha) continue;
      canvas.BeginUpdate();
      stamper.StampBrush(x - offsetX, y - offsetY);
      canvas.EndUpdate();
      if (PollAbort()) {
        stop = true;
        break;
      }
    }
  }

  canvas.ResetAlpha(255);
  std::copy(canvas.Bits(), canvas.Bits() + static_cast<size_t>(W) * H, Bitmap.Bits());
  Bitmap.Changed();
}

}  // namespace qtx
