#include "texture_library.h"
#include "hosts/test_hosts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

#include "codecs/jpeg_codec.h"
#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "textures/tool_palette_list.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace fs = std::filesystem;

std::vector<TLibraryCode> LibraryCodes(const std::vector<std::string>& lines) {
  std::vector<TLibraryCode> codes;
  for (const TPaletteToolbox& box : PaletteToolboxes(lines))
    for (int i = box.Debut; i <= box.Fin; ++i)
      if (const std::optional<TPaletteButton> b = PaletteButtonAt(lines, i))
        codes.push_back({b->Code, b->Name, box.Gallery, box.Name, i});
  std::sort(codes.begin(), codes.end(), [](const TLibraryCode& a, const TLibraryCode& b) { return a.Line < b.Line; });
  return codes;
}

std::string TakeOption(int& argc, char** argv, const std::string& name, const std::string& def) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) {
      const std::string value = argv[i + 1];
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      return value;
    }
  return def;
}

namespace {

int ChannelDistance(TColor32 a, TColor32 b) {
  return std::abs(int(RedComponent(a)) - int(RedComponent(b))) +
         std::abs(int(GreenComponent(a)) - int(GreenComponent(b))) +
         std::abs(int(BlueComponent(a)) - int(BlueComponent(b)));
}

}  // namespace

double SeamRatio(const TBitmap32& p) {
  const int w = p.Width(), h = p.Height();
  if (w < 4 || h < 4) return 0;
  // The mean step from each column to the next (the last one to the first),
  // and from each row to the next.
  std::vector<double> columns(size_t(w), 0), rows(size_t(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 c = p.Pixel(x, y);
      columns[size_t(x)] += ChannelDistance(c, p.Pixel((x + 1) % w, y));
      rows[size_t(y)] += ChannelDistance(c, p.Pixel(x, (y + 1) % h));
    }
  // The wrap-around step against the step that only a tenth of the lines
  // exceed: a seam is a line that stands out from nearly every other, while
  // a pattern's own grid lines recur (a flat picture has no seam; a floor
  // keeps near-flat ones from dividing by noise).
  auto outlier = [](std::vector<double> steps, double count) {
    const double seam = steps.back() / count;
    const auto high = steps.begin() + long(steps.size() * 9 / 10);
    std::nth_element(steps.begin(), high, steps.end());
    return seam / std::max(*high / count, 1.0);
  };
  return std::max(outlier(columns, h), outlier(rows, w));
}

bool LooksBlank(const TBitmap32& picture) {
  const size_t n = size_t(picture.Width()) * size_t(picture.Height());
  if (n == 0) return true;
  const TColor32* p = picture.Bits();
  const TColor32 first = p[0];
  size_t differing = 0;
  for (size_t i = 0; i < n; ++i)
    if (ChannelDistance(p[i], first) > 24 || std::abs(int(AlphaComponent(p[i])) - int(AlphaComponent(first))) > 8)
      ++differing;
  return differing * 100 < n;
}

TBitmap32 ThumbnailCell(const TBitmap32& picture) {
  TBitmap32 cell(kThumbnailWidth, kThumbnailHeight);
  cell.Clear(clWhite32);
  if (picture.Empty()) return cell;
  TBitmap32 source;
  source.Assign(picture);
  source.DrawMode = dmOpaque;
  source.Resampler = TKernelResampler(TKernelKind::Mitchell);
  cell.Draw(cell.BoundsRect(), source.BoundsRect(), source);
  cell.ResetAlpha();
  return cell;
}

double CellDifference(const TBitmap32& a, const TBitmap32& b) {
  const int w = std::min(a.Width(), b.Width()), h = std::min(a.Height(), b.Height());
  if (w < 4 || h < 4 || a.Width() != b.Width() || a.Height() != b.Height()) return 255;
  double total = 0;
  int blocks = 0;
  for (int y = 0; y + 4 <= h; y += 4)
    for (int x = 0; x + 4 <= w; x += 4) {
      int sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const TColor32 ca = a.Pixel(x + i, y + j), cb = b.Pixel(x + i, y + j);
          sa[0] += RedComponent(ca), sa[1] += GreenComponent(ca), sa[2] += BlueComponent(ca);
          sb[0] += RedComponent(cb), sb[1] += GreenComponent(cb), sb[2] += BlueComponent(cb);
        }
      for (int c = 0; c < 3; ++c) total += std::abs(sa[c] - sb[c]) / 16.0;
      blocks += 3;
    }
  return blocks ? total / blocks : 255;
}

TBitmap32 SheetCell(const TBitmap32& sheet, int cell) {
  TBitmap32 out(kThumbnailWidth, kThumbnailHeight);
  const int x0 = (cell % kThumbnailColumns) * kThumbnailWidth, y0 = (cell / kThumbnailColumns) * kThumbnailHeight;
  for (int y = 0; y < kThumbnailHeight; ++y)
    for (int x = 0; x < kThumbnailWidth; ++x) out.SetPixel(x, y, sheet.Pixel(x0 + x, y0 + y) | 0xFF000000u);
  return out;
}

// The generated cell as the sheet's JPEG gives it back: put into its place
// in the sheet, the 16-pixel-aligned blocks around it coded at the sheet's
// quality and read again, so that the comparison measures what the buttons
// show and not the JPEG's loss on saturated colours.
TBitmap32 AsInSheet(const TBitmap32& sheet, int cell, const TBitmap32& generated) {
  const int cx = (cell % kThumbnailColumns) * kThumbnailWidth, cy = (cell / kThumbnailColumns) * kThumbnailHeight;
  const int x0 = cx / 16 * 16, y0 = cy / 16 * 16;
  const int x1 = std::min(sheet.Width(), (cx + kThumbnailWidth + 15) / 16 * 16),
            y1 = std::min(sheet.Height(), (cy + kThumbnailHeight + 15) / 16 * 16);
  TBitmap32 region(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) region.SetPixel(x - x0, y - y0, sheet.Pixel(x, y) | 0xFF000000u);
  for (int y = 0; y < kThumbnailHeight; ++y)
    for (int x = 0; x < kThumbnailWidth; ++x) region.SetPixel(cx - x0 + x, cy - y0 + y, generated.Pixel(x, y));
  TBitmap32 coded;
  DecodeJpeg(EncodeJpeg(region, kThumbnailSheetQuality), coded);
  TBitmap32 out(kThumbnailWidth, kThumbnailHeight);
  for (int y = 0; y < kThumbnailHeight; ++y)
    for (int x = 0; x < kThumbnailWidth; ++x) out.SetPixel(x, y, coded.Pixel(cx - x0 + x, cy - y0 + y) | 0xFF000000u);
  return out;
}

// ---------------------------------------------------------------- the renderer

namespace {

// The size the document codes' cliparts and the scatter's previews are measured against.
constexpr int kReferenceSide = 512;

class TRendererHost : public test::TTestTextureAndColorFormHost {
 public:
  TDocument* ActiveDocument() override { return Doc.get(); }
  TCal* Engine() override { return &Cal(); }
  std::unique_ptr<TDocument> Doc;
};

}  // namespace

struct TLibraryRenderer::TState {
  fs::path WorkFolder;
  TPropertiesForm Store;
  TParametersFormState Parameters;
  TColorFormState ColorForm;
  TCal Engine;
  TSilentProgress Progress;
  TRendererHost Host;
  TBitmap32 Base;
  std::string Error;
};

TLibraryRenderer::TLibraryRenderer(const fs::path& store, const fs::path& programFolder)
    : F(std::make_unique<TState>()) {
  F->WorkFolder = fs::temp_directory_path() / ("qtx_texture_library_" + std::to_string(getpid()) + "_" +
                                               std::to_string(reinterpret_cast<uintptr_t>(this)));
  fs::create_directories(F->WorkFolder);
  // A user tool's records are installed as working sections: they go to a
  // user copy of the store in the work folder.
  F->Store.SetStore(store, F->WorkFolder / "presets.cfg");
  SetPropertiesForm(&F->Store);
  F->Parameters.LoadGradientPresets(programFolder);
  // The parameters dialog keeps the engine's pictures after a generation;
  // without it a preview larger than 200 pixels would be shrunk away.
  F->Parameters.FlagFocused = true;
  SetParametersForm(&F->Parameters);
  F->ColorForm.SetHost(&F->Host);
  SetColorForm(&F->ColorForm);
  SetCal(&F->Engine);
  SetProgress(&F->Progress);
  SetTextureGenerationHost(&F->Host);
  TTexturePrompts prompts;
  prompts.ShowError = [state = F.get()](const std::string& text) {
    if (state->Error.empty()) state->Error = text;
  };
  SetTexturePrompts(prompts);
  RegisterTextureRecipes();
  RegisterSpecialTextureRecipes();
  F->Base.SetSize(kReferenceSide, kReferenceSide);
  for (int y = 0; y < kReferenceSide; ++y)
    for (int x = 0; x < kReferenceSide; ++x)
      F->Base.SetPixel(x, y, Color32(uint8_t(x / 2), uint8_t(y / 2), uint8_t(255 - (x + y) / 4)));
}

TLibraryRenderer::~TLibraryRenderer() {
  F->Host.Doc.reset();
  SetTexturePrompts({});
  SetTextureGenerationHost(nullptr);
  SetProgress(nullptr);
  SetCal(nullptr);
  F->ColorForm.SetHost(nullptr);
  SetColorForm(nullptr);
  SetParametersForm(nullptr);
  SetPropertiesForm(nullptr);
  ResetTextureState();
  std::error_code ec;
  fs::remove_all(F->WorkFolder, ec);
}

void TLibraryRenderer::SetBasePicture(const TBitmap32& picture) { F->Base.Assign(picture); }

bool TLibraryRenderer::PromisesTiling(int32_t code) const {
  const int family = CodeFamily(code);
  if (family >= 1 && family <= 42) {
    // The mirrored pair of MAP family 12 is cropped and squeezed, and the
    // formula pattern of family 43 is drawn about the centre: neither wraps.
    const int mapFamily = CodeMapNumber(code) / 10;
    return mapFamily != 12 && mapFamily != 43 && MapRecipeFor(mapFamily);
  }
  if (family == 810 || family == 820 || family == 821) return true;
  if (family == 995) {
    F->Store.ReadParams(std::to_string(CodePreset(code)));
    return std::lround(CurrentSetting().P4) == 18;
  }
  return false;
}

void TLibraryRenderer::Prepare(int32_t code, uint32_t seed) {
  ResetTextureState();
  TTextureState& s = TextureState();
  s.KeepSeed = true;
  s.SavedSeed = seed;
  s.CurrentTextureCode = code;
  s.UserToolFiles = UserToolFiles;
  F->Error.clear();
  F->Host.Doc = std::make_unique<TDocument>(F->WorkFolder);
}

void TLibraryRenderer::Finish() {
  F->Host.Doc.reset();
  if (!F->Error.empty()) throw std::runtime_error(F->Error);
}

void TLibraryRenderer::Generate() {
  if (AroundGeneration)
    AroundGeneration([] { GenerateTexture(); });
  else
    GenerateTexture();
}

TBitmap32 TLibraryRenderer::RenderIntoDocument(int32_t code, int side, uint32_t seed, bool layerSelected) {
  return RenderIntoDocument(code, side, side, seed, layerSelected);
}

TBitmap32 TLibraryRenderer::RenderIntoDocument(int32_t code, int width, int height, uint32_t seed,
                                               bool layerSelected) {
  Prepare(code, seed);
  TDocument& doc = *F->Host.Doc;
  doc.Background.SetSize(width, height);
  TBitmap32 base(F->Base);
  base.DrawMode = dmOpaque;
  base.Resampler = TKernelResampler(TKernelKind::Spline);
  doc.Background.Draw(doc.Background.BoundsRect(), base.BoundsRect(), base);
  doc.Background.ResetAlpha();
  if (layerSelected) doc.NewBitmapLayer(-1, -1)->Bitmap.Assign(doc.Background);
  TBitmap32 result;
  Generate();
  doc.PaintTo(result, false);
  Finish();
  return result;
}

TBitmap32 TLibraryRenderer::RenderAsButton(int32_t code, int side, uint32_t seed) {
  return RenderAsButton(code, side, side, seed);
}

TBitmap32 TLibraryRenderer::RenderAsButton(int32_t code, int width, int height, uint32_t seed) {
  // A frame and a colour map work on the picture; a texture comes into a
  // new white document, and so does a clipart layer (shown alone).
  if (IsDocumentCode(code) && CodeFamily(code) != 996) return RenderIntoDocument(code, width, height, seed, false);
  Prepare(code, seed);
  TDocument& doc = *F->Host.Doc;
  doc.Background.SetSize(width, height);
  doc.Background.Clear(clWhite32);
  TBitmap32 result;
  Generate();
  const TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
  if (CodeFamily(code) == 996 && layer && !layer->Bitmap.Empty()) {
    // A clipart layer keeps the clipart's own size: the button makes that
    // layer, and its picture is the clipart over white.
    result.SetSize(layer->Bitmap.Width(), layer->Bitmap.Height());
    result.Clear(clWhite32);
    TBitmap32 clipart;
    clipart.Assign(layer->Bitmap);
    clipart.DrawMode = dmBlend;
    clipart.MasterAlpha = 255;
    result.Draw(0, 0, clipart);
  } else {
    doc.PaintTo(result, false);
  }
  Finish();
  return result;
}

TBitmap32 TLibraryRenderer::Render(int32_t code, int side, uint32_t seed) {
  // Over a picture: the frame cuts it over white, the colour map recolours it.
  if (IsDocumentCode(code) && CodeFamily(code) != 996) return RenderIntoDocument(code, side, seed, false);
  Prepare(code, seed);
  TDocument& doc = *F->Host.Doc;
  doc.Background.SetSize(kReferenceSide, kReferenceSide);
  doc.Background.Clear(clWhite32);
  TextureState().GenerateIntoDocument = false;
  Cal().Prima.SetSize(side, side);
  Cal().Prima.Clear(0);
  Generate();
  TBitmap32 result;
  result.Assign(Cal().Prima);
  Finish();
  return result;
}

}  // namespace qtx
