/*
 * Keeps a number and a gradient string per row of the gallery control table and moves the stored
 * numbers to and from INI text. The setters by name look up the row and pass on to the row
 * setters, which store a change and then call OnChange. Restoring fills a silent copy first and
 * hands only the differences to the live object, so a file that cannot be read changes nothing.
 */
#include "gallery/gallery_values.h"

#include <algorithm>
#include <system_error>

#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "text/text_codec.h"

namespace qtx {

namespace {

// Gradient returns a reference, so an unknown name needs a string that outlives the call.
const std::string kNoText;

// `from`'s values into `to` through its setters, so that its OnChange hears
// of every control that changed.
void AssignChanged(TGalleryValues& to, const TGalleryValues& from) {
  // Setting a radio button also clears its neighbours in `to`; when their rows come up later they
  // already match and are not reported twice.
  const size_t rows = GalleryControls().size();
  for (size_t i = 0; i < rows; ++i) {
    const int row = static_cast<int>(i);
    if (to.ValueAt(row) != from.ValueAt(row)) to.SetValueAt(row, from.ValueAt(row));
    if (to.GradientAt(row) != from.GradientAt(row)) to.SetGradientAt(row, from.GradientAt(row));
  }
}

}  // namespace

TGalleryValues::TGalleryValues() {
  const size_t rows = GalleryControls().size();
  // Both vectors need their full length before ResetToDesign, which indexes them by row.
  FValues.assign(rows, 0);
  FTexts.assign(rows, std::string());
  ResetToDesign();
}

int TGalleryValues::Hold(const TGalleryControl& c, int value) const {
  // Sliders clamp, while lists fall back to no selection: in a range of 1 to 100, 250 becomes 100,
  // but index 7 of 5 items becomes -1.
  switch (c.Kind) {
    case TControlKind::Slider: return std::clamp(value, c.MinValue, c.MaxValue);
    case TControlKind::CheckBox:
    case TControlKind::RadioButton: return value != 0 ? 1 : 0;
    case TControlKind::RadioGroup:
    case TControlKind::ComboBox:
      return value >= 0 && value < static_cast<int>(c.Items.size()) ? value : -1;
    default: return value;
  }
}

int TGalleryValues::Value(std::string_view name) const {
  const int row = GalleryControlIndex(name);
  return row < 0 ? 0 : FValues[row];
}

void TGalleryValues::SetValue(std::string_view name, int value) {
  const int row = GalleryControlIndex(name);
  if (row >= 0) SetValueAt(row, value);
}

void TGalleryValues::SetValueAt(int row, int value) {
  const TGalleryControl& c = GalleryControls()[row];
  if (!c.HoldsValue() || c.Kind == TControlKind::GradientEditor) return;
  const int held = Hold(c, value);
  if (c.Kind == TControlKind::RadioButton && held == 1) {
    // A checked radio button clears the others beside it.
    const std::vector<TGalleryControl>& rows = GalleryControls();
    for (size_t i = 0; i < rows.size(); ++i) {
      const TGalleryControl& o = rows[i];
      if (static_cast<int>(i) != row && o.Kind == TControlKind::RadioButton && o.Page == c.Page &&
          o.Parent == c.Parent && FValues[i] != 0) {
        // Stored before the call, so a handler reads 0 here; the button being checked still has
        // its old value.
        FValues[i] = 0;
        if (OnChange) OnChange(o);
      }
    }
  }
  // The held value is compared, so a slider at its maximum of 100 that is sent 250 reports
  // nothing. The test follows the loop, so checking a button that is already checked still clears
  // its neighbours.
  if (FValues[row] == held) return;
  FValues[row] = held;
  if (OnChange) OnChange(c);
}

std::string TGalleryValues::ComboText(std::string_view name) const {
  const TGalleryControl* c = FindGalleryControl(name);
  if (!c || c->Items.empty()) return {};
  const int i = FValues[GalleryControlIndex(name)];
  return i >= 0 && i < static_cast<int>(c->Items.size()) ? c->Items[i] : std::string();
}

int TGalleryValues::ComboIndexOf(std::string_view name, std::string_view text) const {
  const TGalleryControl* c = FindGalleryControl(name);
  if (!c) return -1;
  for (size_t i = 0; i < c->Items.size(); ++i)
    if (SameText(c->Items[i], text)) return static_cast<int>(i);
  return -1;
}

const std::string& TGalleryValues::Gradient(std::string_view name) const {
  const int row = GalleryControlIndex(name);
  return row < 0 ? kNoText : FTexts[row];
}

void TGalleryValues::SetGradient(std::string_view name, std::string_view gradient) {
  const int row = GalleryControlIndex(name);
  if (row >= 0) SetGradientAt(row, gradient);
}

void TGalleryValues::SetGradientAt(int row, std::string_view gradient) {
  const TGalleryControl& c = GalleryControls()[row];
  if (c.Kind != TControlKind::GradientEditor || FTexts[row] == gradient) return;
  FTexts[row] = std::string(gradient);
  if (OnChange) OnChange(c);
}

void TGalleryValues::ResetToDesign() {
  const std::vector<TGalleryControl>& rows = GalleryControls();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].HoldsValue()) continue;
    if (rows[i].Kind == TControlKind::GradientEditor) continue;
    if (FValues[i] != rows[i].Default) {
      // Written directly instead of through SetValueAt, so a radio button takes its own default
      // without clearing its neighbours.
      FValues[i] = rows[i].Default;
      if (OnChange) OnChange(rows[i]);
    }
  }
  GradientInit();
}

void TGalleryValues::GradientInit() {
  const std::vector<TGalleryControl>& rows = GalleryControls();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Kind == TControlKind::GradientEditor) SetGradientAt(static_cast<int>(i), rows[i].DefaultText);
}

std::string StoredKey(const TGalleryControl& control) {
  return control.Name + "_" + std::string(control.StoredProperty());
}

void TGalleryValues::Store(TMemIniFile& ini) const {
  for (const TGalleryControl* c : StoredControls()) {
    const int v = FValues[GalleryControlIndex(c->Name)];
    const bool boolean = c->Kind == TControlKind::CheckBox || c->Kind == TControlKind::RadioButton;
    ini.WriteString(kGalleryStorageSection, StoredKey(*c), boolean ? (v ? "True" : "False") : IntToStr(v));
  }
}

void TGalleryValues::Restore(const TMemIniFile& ini) {
  // Values arrive one at a time and may pass through states such as a radio group with nothing
  // checked; the copy keeps these from listeners.
  TGalleryValues read = *this;
  read.OnChange = nullptr;
  for (const TGalleryControl* c : StoredControls()) {
    const std::string key = StoredKey(*c);
    if (!ini.ValueExists(kGalleryStorageSection, key)) continue;
    const std::string text(TrimBlanks(ini.ReadString(kGalleryStorageSection, key, "")));
    std::optional<int32_t> v;
    // Store writes True or False, but numbers are read too: "5" gives 1 and "0" gives 0. Other
    // text leaves v empty and the control is skipped.
    if (c->Kind == TControlKind::CheckBox || c->Kind == TControlKind::RadioButton) {
      if (SameText(text, "True")) v = 1;
      else if (SameText(text, "False")) v = 0;
      else if (auto n = TryStrToInt(text)) v = *n != 0 ? 1 : 0;
    } else {
      v = TryStrToInt(text);
    }
    if (!v) continue;
    const bool indexed = c->Kind == TControlKind::RadioGroup || c->Kind == TControlKind::ComboBox;
    // SetValue would turn a bad index into -1 and lose the selection. With 5 items, -1 to 4 pass
    // and 7 leaves the control alone. Sliders need no such test, since SetValue clamps them.
    if (indexed && (*v < -1 || *v >= static_cast<int>(c->Items.size()))) continue;
    read.SetValue(c->Name, *v);
  }
  AssignChanged(*this, read);
}

std::string EffectDefaultsBytes() {
  TMemIniFile ini;
  TGalleryValues().Store(ini);
  return ini.ToBytes();
}

std::filesystem::path EffectDefaultsPath() {
  std::error_code ec;
  try {
    const std::filesystem::path user = GetUserDataFolder() / kEffectDefaultsFile;
    if (std::filesystem::is_regular_file(user, ec)) return user;
  } catch (const EFileError&) {
    // No user data folder: the shipped file.
  }
  return GetExeFolder() / kEffectDefaultsFile;
}

bool RestoreEffectDefaults(TGalleryValues& values, std::string* error) {
  return RestoreEffectDefaults(values, EffectDefaultsPath(), error);
}

bool RestoreEffectDefaults(TGalleryValues& values, const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = "The effect defaults \"" + file.string() + "\" are missing.";
    return false;
  }
  TMemIniFile ini;
  try {
    ini.LoadFromBytes(ReadTextFileBytes(file));
  } catch (const EFileError& e) {
    if (error) *error = e.what();
    return false;
  }
  // Starting from the current values means that a control absent from the file keeps its present
  // value, not its designed one.
  TGalleryValues read = values;
  read.OnChange = nullptr;
  read.Restore(ini);
  // Restore cannot bring gradients, because SetValue ignores gradient editors; they come from the
  // control table.
  read.GradientInit();
  AssignChanged(values, read);
  return true;
}

void SaveEffectDefaults(const TGalleryValues& values) {
  TMemIniFile ini;
  values.Store(ini);
  WriteFileAtomic(GetUserDataFolder() / kEffectDefaultsFile, ini.ToBytes());
}

void RestoreLastValues(TGalleryValues& values, const std::filesystem::path& settingsFile) {
  try {
    const TMemIniFile ini(settingsFile);
    values.Restore(ini);
  } catch (const EFileError&) {
    // No settings: the controls keep their values.
  }
}

bool StoreLastValues(const TGalleryValues& values, const std::filesystem::path& settingsFile) {
  try {
    // The existing file is loaded first so that its other entries are written back along with
    // these values.
    TMemIniFile ini(settingsFile);
    values.Store(ini);
    ini.UpdateFile();
    return true;
  } catch (const EFileError&) {
    return false;
  }
}

}  // namespace qtx
