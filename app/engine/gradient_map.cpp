/*
 * Recolours bitmaps by grey level through a 256-entry table made from the editor's gradient, and
 * moves that gradient as text to the preset file and a clipboard. The editor has to hold the
 * wanted gradient first: ApplyGradientMap rebuilds the stored table from it on each call and then
 * maps the bitmap in place. The colour form and the clipboard are shared function-local statics,
 * and another form can be put in front of the built-in one by pointer.
 */
#include "engine/gradient_map.h"

#include "engine/gradient_fill_model.h"
#include "engine/effect_conventions.h"
#include "engine/cal.h"
#include "numerics/numerics.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "gr32/bytemap.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "ini/ini_file.h"
#include "services/translated_text.h"
#include "engine/pixel_walk.h"

namespace qtx {

TGradientMapTable BuildGradientMapTable(const TGradientEditorModel& editor) {
  TBitmap32 strip(256, 5);
  editor.DrawToBitmap(strip, false);
  TGradientMapTable table{};
  for (int i = 1; i <= 254; ++i) table[static_cast<size_t>(i)] = strip.Pixel(i, 2);
  table[0] = strip.Pixel(1, 2);
  table[255] = strip.Pixel(254, 2);
  return table;
}

void CopyAlphaChannel(const TBitmap32& Source, TBitmap32& Dest) {
  if (Source.Empty() || Dest.Empty()) return;
  const size_t n = static_cast<size_t>(Dest.Width()) * static_cast<size_t>(Dest.Height());
  // Pixel counts are compared, not sides: a 4 x 6 source passes for a 6 x 4 Dest, and its alpha is
  // then taken in storage order.
  if (static_cast<size_t>(Source.Width()) * static_cast<size_t>(Source.Height()) != n) return;
  const TColor32* s = Source.Bits();
  TColor32* d = Dest.Bits();
  ForEachIndexStoppable(n, [&](size_t i) { d[i] = (s[i] & 0xFF000000u) | (d[i] & 0x00FFFFFFu); });
  Dest.Changed();
}

void WriteGradientMap(const TByteMap& Grey, const TGradientMapTable& Table, const TBitmap32& AlphaSource,
                      TBitmap32& Target) {
  if (Target.Width() != Grey.Width() || Target.Height() != Grey.Height()) return;
  // Mapping writes whole table entries, alpha included, so the picture's own alpha can only be put
  // back afterwards.
  Grey.WriteTo(Target, Table);
  CopyAlphaChannel(AlphaSource, Target);
}

TRect GradientMapPreviewRect(int W, int H, int PW, int PH) {
  if (W <= 0 || H <= 0) return TRect{};
  if (W > H) {
    // For 150 x 100 the ratio is 1.5, so the margin is (96 - 64) / 2 = 16 at top and bottom. The
    // cast matters: integer division would give a ratio of 1 and no margin.
    const int t = static_cast<int>(Round((96.0 - 96.0 / (static_cast<double>(W) / H)) / 2));
    return TRect{0, t, PW, PH - t};
  }
  // Square pictures come here too; their margin is 0 and they fill the whole rectangle.
  const int l = static_cast<int>(Round((96.0 - 96.0 / (static_cast<double>(H) / W)) / 2));
  return TRect{l, 0, PW - l, PH};
}

namespace {

// No program around the colour form: no document, no engine, results go
// where the generator's defaults send them.
class TNoColorFormHost final : public IColorFormHost {
 public:
  TDocument* ActiveDocument() override { return nullptr; }
  TCal* Engine() override { return nullptr; }
  bool RenderToDocument() const override { return true; }
  bool SourceFromDocument() const override { return true; }
  bool PicClipMode() const override { return false; }
  bool TiledViewShown() const override { return false; }
  void ShowTiledView() override {}
};

}  // namespace

IColorFormHost& TColorFormState::Host() const {
  static TNoColorFormHost none;
  // The result is a valid reference even with no host set, but ActiveDocument and Engine can still
  // return null through it.
  return FHost ? *FHost : none;
}

void TColorFormState::ApplyGradientMap(TBitmap32& Bitmap) {
  TByteMap grey;
  // The grey levels go into a separate map first because the same bitmap is overwritten below.
  grey.ReadFrom(Bitmap, ctWeightedRGB);
  GradientMapTable = BuildGradientMapTable(GradientEditor);
  grey.WriteTo(Bitmap, GradientMapTable);
  Bitmap.Changed();
}

std::string TColorFormState::SaveCustomGradient() {
  TParametersFormState& params = ParametersForm();
  params.GradientPresetList.SetValue("Custom", GradientToString(GradientEditor));
  const std::filesystem::path file = GetUserDataFolder() / kGradientPresetFile;
  std::string note;
  // The user's own copy that could not be read is moved aside, never
  // written over: the list in use is the program's.
  if (!params.RefusedUserCopy.empty() && params.RefusedUserCopy == file && FileKindOf(file) == TFileKind::Regular) {
    std::filesystem::path aside = file.string() + ".unreadable";
    // Tries ".unreadable", then ".unreadable-2", "-3" and so on until a name is free, so copies
    // set aside earlier are kept.
    for (int i = 2; FileKindOf(aside) != TFileKind::Missing; ++i)
      aside = file.string() + ".unreadable-" + std::to_string(i);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    // Throwing here keeps SaveToFile from running while the unreadable file is still in place.
    if (ec)
      throw EFileError("Cannot replace \"" + file.string() + "\": " + ec.message());
    note = TranslatedText("SMsg_GradientPresets3", "The gradient presets %s could not be read; they are kept as %s.",
                          std::vector<std::string>{file.string(), aside.string()});
  }
  params.GradientPresetList.SaveToFile(file);
  // Forgotten only after the save went through; if SaveToFile throws, the mark stays for the next
  // attempt.
  params.RefusedUserCopy.clear();
  return note;
}

void TColorFormState::CopyGradient() const { GradientClipboard().Copy(GradientEditor); }

void TGradientClipboard::Copy(const TGradientEditorModel& editor) { FText = GradientToString(editor); }

bool TGradientClipboard::PasteInto(TGradientEditorModel& editor) const {
  if (FText.empty()) return false;
  StringToGradient(FText, editor);
  return true;
}

TGradientClipboard& GradientClipboard() {
  static TGradientClipboard clipboard;
  return clipboard;
}

namespace {
TColorFormState* gInstalled = nullptr;
}  // namespace

TColorFormState& ColorForm() {
  static TColorFormState own;
  return gInstalled ? *gInstalled : own;
}

// Only the address is kept, so the state must outlive its installation.
void SetColorForm(TColorFormState* state) { gInstalled = state; }

}  // namespace qtx
