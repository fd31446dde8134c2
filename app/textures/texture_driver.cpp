#include "textures/texture_driver.h"

#include "document/text_tool.h"

#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "codecs/picture_error.h"
#include "document/blend_modes.h"
#include "document/document.h"
#include "document/layer_commands.h"
#include "document/layers.h"
#include "document/picture_helpers.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "text/text_codec.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/recipe_steps.h"
#include "textures/texture_code.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "engine/gradient_map.h"
#include "tools/image_info.h"

namespace qtx {

namespace {

// No main window: no document to draw into.
class TNoGenerationHost final : public ITextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return nullptr; }
  TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) override { return doc.NewBitmapLayer(-1, -1); }
  int OpacityPercent() override { return 100; }
  int BlendModeIndex() override { return 0; }
  void ReapplyLayerTransform(TDocument&) override {}
  void DocumentChanged(TDocument&, bool) override {}
  void SetPreviewTimer(int) override {}
  bool ToolDialogActive() override { return false; }
  TBitmapLayerPlus* NewBitmapLayerFromFile(TDocument& doc, const std::string& FileName) override {
    return AddPictureLayerFromFile(doc, FileName);
  }
  void FlattenSelectedLayer(TDocument& doc) override { FlattenLayer(doc, false); }
};

TNoGenerationHost gNoHost;
ITextureGenerationHost* gHost = &gNoHost;

std::map<int, TTextureRecipe>& Recipes() {
  static std::map<int, TTextureRecipe> recipes;
  return recipes;
}

std::string gInstallFolder;

// The opaque grey of a picture that could not be had.
constexpr TColor32 kMissingPictureGrey = 0xFF979797u;

// A new seed, or the kept one while the dialogs hold the pattern still.
void SeedStep() {
  TTextureState& s = TextureState();
  if (!s.KeepSeed) {
    MainRandomize();
    s.SavedSeed = MainSeed();
  } else {
    MainSeed() = s.SavedSeed;
  }
}

bool WritesItsOwnResult(int f) { return f == 994 || f == 996 || f == 998; }

// Copies `from` into `to` keeping the drawing properties of `to`.
void CopyPixels(const TBitmap32& from, TBitmap32& to) { to.AssignPixels(from); }

// `src` stretched over the whole of `dst` through the spline kernel, opaque.
void StretchOpaque(const TBitmap32& src, TBitmap32& dst) {
  TBitmap32 s;
  s.Assign(src);
  s.DrawMode = dmOpaque;
  s.Resampler = TKernelResampler(TKernelKind::Spline);
  dst.Draw(dst.BoundsRect(), s.BoundsRect(), s);
}

// The layer's alpha through the gamma -80 of the image adjustment: the soft
// edges of cliparts and framed pictures become firmer. The adjustment maps
// each grey level on its own, so the curve is taken once, over the 256 alpha
// levels, and the layer's pixels go through it: a stop asked for meanwhile
// is answered between bands of rows.
void FirmAlpha(TBitmap32& bitmap) {
  ResetImageInfo();
  SharedImageInfo().Gamma = -80;
  TBitmap32 ramp;
  ramp.SetSize(256, 1);
  for (TColor32 a = 0; a < 256; ++a) ramp.Bits()[a] = 0xFF000000u | (a << 16) | (a << 8) | a;
  AdjustBitmapByImageInfo(ramp, ramp, SharedImageInfo());
  uint32_t curve[256];
  for (int a = 0; a < 256; ++a) {
    const TColor32 c = ramp.Bits()[a];
    curve[a] = ((((c >> 16) & 0xFF) * 61u + ((c >> 8) & 0xFF) * 174u + (c & 0xFF) * 21u) >> 8) << 24;
  }
  constexpr int kBandPixels = 1 << 21;
  const int w = bitmap.Width(), h = bitmap.Height();
  const int rows = std::max(1, kBandPixels / std::max(1, w));
  for (int top = 0; top < h; top += rows) {
    if (top > 0) PumpOrStop();
    TColor32* p = bitmap.ScanLine(top);
    const size_t n = size_t(w) * size_t(std::min(rows, h - top));
    for (size_t i = 0; i < n; ++i) p[i] = (p[i] & 0x00FFFFFFu) | curve[p[i] >> 24];
  }
}

}  // namespace

TBitmapLayerPlus* AddPictureLayerFromFile(TDocument& doc, const std::string& FileName) {
  bool noSave = false;
  TBitmap32 picture = LoadPictureByExtension(FileName, true, noSave);
  return AddPictureLayer(doc, std::move(picture), doc.Background.Width() / 2.0, doc.Background.Height() / 2.0,
                         noSave);
}

void SetTextureGenerationHost(ITextureGenerationHost* host) { gHost = host ? host : &gNoHost; }
ITextureGenerationHost& TextureGenerationHost() { return *gHost; }

void RegisterTextureRecipe(int family, TTextureRecipe recipe) {
  if (recipe)
    Recipes()[family] = std::move(recipe);
  else
    Recipes().erase(family);
}

TTextureRecipe TextureRecipeFor(int family) {
  auto it = Recipes().find(family);
  return it == Recipes().end() ? TTextureRecipe() : it->second;
}

// ---------------------------------------------------------------- paths and pictures

void SetInstallPath() { gInstallFolder = GetTexturePackFolder().string(); }

const std::string& InstallFolder() { return gInstallFolder; }

namespace {
std::string ResolveUnder(const std::string& Name, const char* folder) {
  SetInstallPath();
  if (Name.rfind("TP/", 0) == 0)
    return (std::filesystem::path(gInstallFolder) / NativePath(folder) / NativePath(Name.substr(3))).string();
  if (Name.find('\\') != std::string::npos) return NativePath(Name).string();
  if (std::filesystem::path(Name).is_absolute()) return Name;
  return (GetExeFolder() / NativePath(folder) / NativePath(Name)).string();
}
}  // namespace

std::string ResolveTexturePath(const std::string& Name) { return ResolveUnder(Name, "Data\\Textures"); }
std::string ResolveClipartPath(const std::string& Name) { return ResolveUnder(Name, "Data\\Cliparts"); }

void ShowMissingPicture(const std::string& Lead, const std::string& FileName) {
  std::string text = Lead;
  const std::string name = "'" + FileName + "'.";
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  TextureShowError(text + "\n\r" + "This file is not found.");
}

bool LoadImageByExtension(const std::string& FileName, TBitmap32& Bitmap) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) {
    ShowMissingPicture("This Texture use a file %s", FileName);
    return false;
  }
  bool noSave = false;
  TBitmap32 picture = LoadPictureByExtension(FileName, true, noSave);
  if (noSave) TextureState().NoSaveValue = true;
  CopyPixels(picture, Bitmap);
  Bitmap.DrawMode = dmOpaque;
  return true;
}

// ---------------------------------------------------------------- the MAP

void DrawTextureMap(const std::string& Map) {
  TTextureState& s = TextureState();
  const int g = StrToIntDef(s.GroupText, 0);
  const int k = g / 10;
  if (k == 0) {
    MapRecipe00(Map);
    return;
  }
  const std::string section =
      "MAP" + std::to_string((s.VariationsActive || s.UserTextureActive) ? g % 10 : g);
  if (TMapRecipe recipe = MapRecipeFor(k)) recipe(section);
}

void MapRecipe00(const std::string& Section) {
  TCal& cal = Cal();
  TTextureState& s = TextureState();
  recipe::traced::ReadParams(Section.empty() ? std::string("0") : Section);
  recipe::traced::BeginDraw();
  recipe::traced::DisableGradientControls();
  const int w = std::max(1, TextureWidth()), h = std::max(1, TextureHeight());
  cal.bmap.SetSize(w, h);
  TBitmap32 picture;
  bool loaded = false;
  TSetting& setting = CurrentSetting();
  if (!setting.Map.empty()) {
    setting.Map = ResolveTexturePath(setting.Map);
    try {
      loaded = LoadImageByExtension(setting.Map, picture) && !picture.Empty();
    } catch (const std::exception&) {
      loaded = false;
    }
  }
  if (!loaded) {
    picture.SetSize(w, h);
    picture.Clear(kMissingPictureGrey);
    s.ApplyMapTexture999 = false;
  }
  StretchOpaque(picture, cal.bmap);
  cal.bmap.ResetAlpha();
  cal.bmap.MasterAlpha = 255;
  recipe::traced::CopyToBuffer();
  cal.GradBmp.Assign(cal.bmap);
}

// ---------------------------------------------------------------- the result

void ApplyTextureToLayer() {
  TDocument* doc = gHost->ActiveDocument();
  if (!doc) return;
  const TBitmap32& result = Cal().Prima;
  if (TBitmapLayerPlus* l = doc->SelectedBitmapLayer()) {
    if (l->IsTextLayer() && l->Texture) {
      l->Texture->Assign(result);
      TextTool().RefreshTextLayer();
      gHost->DocumentChanged(*doc, false);
    } else if (!l->DataTransform.empty() && l->SrcBitmap) {
      StretchOpaque(result, *l->SrcBitmap);
      gHost->ReapplyLayerTransform(*doc);
      TextureState().NewLayerCreated = true;
    } else {
      CopyPixels(result, l->Bitmap);
    }
    l->Bitmap.DrawMode = dmCustom;
    l->Bitmap.Changed();
  } else if (TextureState().FromImageSource) {
    StretchOpaque(result, doc->Background);
    doc->Background.Changed();
  }
}

// ---------------------------------------------------------------- the driver

namespace {

// The layer a run into the document makes for its texture, and whether the
// run wrote anything else of the document's.
struct TOwnLayerRun {
  TBitmapLayerPlus* Layer = nullptr;
  bool WroteDocument = false;
  std::vector<TBitmapLayer*> LayersBefore;
  TBitmapLayer* SelectionBefore = nullptr;
  bool FrameBefore = false;

  // Before the layer is made: what its going must give back.
  void Begin(const TDocument& doc) {
    LayersBefore.clear();
    for (int i = 0; i < doc.LayerCount(); ++i) LayersBefore.push_back(doc.Layer(i));
    SelectionBefore = doc.Selection();
    FrameBefore = doc.HasSelectionFrame();
  }
  // The run stopped: its layer goes and the document is as before it, or
  // false when the run wrote more than its layer (the document goes back
  // to its undo point then).
  bool TakeBack(TDocument& doc) {
    if (WroteDocument) return false;
    if (Layer) {
      const int index = doc.IndexOf(Layer);
      if (index < 0 || doc.LayerCount() != int(LayersBefore.size()) + 1) return false;
      doc.DeleteLayer(index);
      Layer = nullptr;
      for (int i = 0; i < doc.LayerCount(); ++i)
        if (doc.Layer(i) != LayersBefore[size_t(i)]) return false;
      doc.RestoreSelection(SelectionBefore, FrameBefore);
    }
    return true;
  }
};

}  // namespace

void GenerateTexture() {
  TTextureState& s = TextureState();
  TCal& cal = Cal();
  s.NewLayerCreated = false;
  s.NoSaveValue = false;
  SeedStep();

  TDocument* doc = gHost->ActiveDocument();
  if (!doc || doc->Mode == tmMakeSelect) return;
  if (!ValidateTextureCode()) return;
  const int f = StrToIntDef(s.FamilyText, 0);
  // A family without a recipe names no texture: nothing is drawn, and no
  // undo point or layer is left behind.
  const TTextureRecipe recipe = TextureRecipeFor(f);
  if (!recipe) return;

  // Long work from here on, drawing into `doc`: a close of the document
  // meanwhile waits until the work has stopped, so `doc` stays valid.
  TBusyScope busy;
  TDocumentHold hold(*doc);
  s.GenerationRunning = true;
  s.GenerationStopped = false;
  ProgramState().GeneratingTexture = true;
  // Where the result goes is decided now: a window that changes the flag
  // while the run lets events through never turns a preview into a write
  // into the document.
  const bool intoDocument = s.GenerateIntoDocument;
  Progress().Pump();
  Progress().Pump();

  // The document's undo point, taken back whole when the generation does
  // not reach its end (the user stopped it, or it failed).
  std::optional<TWithdrawablePoint> undoPoint;
  // What the run wrote into the document so far. While it wrote no more than
  // into a layer of its own, a stop takes that layer away and leaves the
  // rest as it is, which the undo point holds already: no load of the whole
  // document, which on a large picture costs more than the user may wait.
  TOwnLayerRun ownLayer;
  struct TFinish {
    TTextureState& s;
    TCal& cal;
    int f;
    // The progress bar has run to its end already.
    bool Completed = false;
    bool DialogRun() const { return (f == 996 || f == 999) && gHost->ToolDialogActive(); }
    void CompleteBar() {
      if (!DialogRun()) Progress().Complete();
      Progress().Complete();
      Completed = true;
    }
    ~TFinish() {
      gHost->SetPreviewTimer(0);
      // A recipe that failed may have left the engine in batch mode, and
      // layers over its image.
      if (cal.FastMode()) cal.EndDrawLayers();
      ClearBlendLayers();
      const bool bar = !Completed;
      if (bar && !DialogRun()) Progress().Complete();
      s.GenerationRunning = false;
      ProgramState().GeneratingTexture = false;
      if (!ParametersForm().FlagFocused) cal.ResetTmpBitmap();
      if (bar) Progress().Complete();
    }
  } finish{s, cal, f};
  std::optional<TFrameScope> work;

  try {
    // The recipe's long operations let the program answer the user as they
    // go, and stop half-way when asked to.
    TStoppableWork stoppable;
    // Stopped before it began (the user acted as it started): nothing is done.
    if (Progress().Aborted()) throw EAbort();
    if (!WritesItsOwnResult(f) && intoDocument) {
      ConvertToLayer(*doc);
      undoPoint.emplace(doc->UndoRedo());
      // The program's work lasts to the end of the run (the recipe's own
      // ends with its drawing): what the user does until the bar has run to
      // its end waits for it and stops it.
      work.emplace(cal, true);
      PumpOrStop();
      SeedStep();
      if (s.GenerateIntoLayer && !doc->Selection() && f != 44 && !s.FromImageSource) {
        ownLayer.Begin(*doc);
        ownLayer.Layer = gHost->NewBitmapLayer(*doc);
        s.NewLayerCreated = true;
      }
      if (f == 995) {
        int w = 0, h = 0;
        if (TBitmapLayerPlus* l = doc->SelectedBitmapLayer()) {
          const TBitmap32& b = (!l->DataTransform.empty() && l->SrcBitmap) ? *l->SrcBitmap : l->Bitmap;
          w = b.Width();
          h = b.Height();
        }
        if (w == 0 || h == 0) {
          w = doc->Background.Width();
          h = doc->Background.Height();
        }
        s.TextureWidth = w;
        s.TextureHeight = h;
      } else {
        s.TextureWidth = s.TextureHeight = std::max(doc->Background.Width(), doc->Background.Height());
      }
    }
    if (!intoDocument) {
      s.TextureWidth = cal.Prima.Width();
      s.TextureHeight = cal.Prima.Height();
    } else if (f == 43 || f == 44) {
      gHost->SetPreviewTimer(s.TextureWidth > 4000 || s.TextureHeight > 4000 ? 10000 : 1000);
    }
    if (!(f == 996 && gHost->ToolDialogActive())) {
      Progress().StepIt();
      Progress().StepIt();
    }

    // The engine's working images are plain pictures here. A command that
    // took a layer's bitmap into the engine brought the layer's blending
    // along, and every later texture would be drawn through it.
    for (TBitmap32* b : {&cal.bmap, &cal.Prima}) {
      b->DrawMode = dmOpaque;
      b->MasterAlpha = 255;
      b->OnPixelCombine = nullptr;
    }
    if (intoDocument && f == 44) ownLayer.WroteDocument = true;
    recipe(s.PresetText);
    gHost->SetPreviewTimer(0);
    // A run that can be taken back lets the user stop it at every step from
    // here on too, up to the end of the progress bar.
    auto poll = [&undoPoint] {
      if (undoPoint) PumpOrStop();
    };
    poll();

    if (intoDocument && !WritesItsOwnResult(f) && f != 44) {
      if (s.GenerateIntoLayer) {
        if (TBitmapLayerPlus* l = doc->SelectedBitmapLayer()) {
          if (l != ownLayer.Layer) ownLayer.WroteDocument = true;
          l->NoSave = s.NoSaveValue;
          ApplyTextureToLayer();
          poll();
          cal.Prima.DrawMode = dmOpaque;
          l->Bitmap.MasterAlpha =
              static_cast<uint8_t>(Clamp(static_cast<int>(Round(gHost->OpacityPercent() / 100.0 * 255)), 0, 255));
          l->Bitmap.DrawMode = dmCustom;
          if (TPixelCombineEvent c = GetViewBlendCombiner(gHost->BlendModeIndex())) l->Bitmap.OnPixelCombine = c;
          if ((f == 995 || f == 550) && !l->IsTextLayer()) FirmAlpha(l->Bitmap);
          l->Bitmap.Changed();
        }
        if (s.FromImageSource) {
          ownLayer.WroteDocument = true;
          ApplyTextureToLayer();
        }
      } else {
        ownLayer.WroteDocument = true;
        if (cal.Prima.Width() == doc->Background.Width() && cal.Prima.Height() == doc->Background.Height())
          CopyPixels(cal.Prima, doc->Background);
        else
          StretchOpaque(cal.Prima, doc->Background);
        doc->Background.Changed();
      }
      if (TBitmapLayerPlus* l = doc->SelectedBitmapLayer()) l->Bitmap.Resampler = TLinearResampler();
      doc->UndoRedo().SetModified(true);
      poll();
      gHost->DocumentChanged(*doc, s.NewLayerCreated);
    }
    Progress().Pump();
    if (intoDocument && (WritesItsOwnResult(f) || f == 44)) gHost->DocumentChanged(*doc, s.NewLayerCreated);
    if (undoPoint) {
      // The run is over for the user once the progress bar has run to its
      // end: what they do until then (read at the poll after it) still
      // stops it and takes the texture back.
      finish.CompleteBar();
      poll();
    }
  } catch (...) {
    // Nothing half-made stays: the document goes back to its undo point, and
    // its history to what it was (no point, no redo of the half-made state).
    if (undoPoint) {
      try {
        if (ownLayer.TakeBack(*doc))
          undoPoint->WithdrawUnchanged();
        else
          undoPoint->Withdraw();
      } catch (...) {
      }
      gHost->DocumentChanged(*doc, true);
    }
    // A stop asked for by the user is no error.
    try {
      throw;
    } catch (const EAbort&) {
      s.GenerationStopped = true;
    }
  }
}

}  // namespace qtx
