// The values of the gallery's controls without their widgets: what a macro
// loads into, what the effect defaults and the settings file fill, what the
// effect wrappers read and what the page widgets mirror.
//
// Values follow the control rows (gallery_controls.h): a slider is held to its
// range; a check box or radio button is 0 or 1, and checking a radio button
// clears the other radio buttons beside it; a colour button holds any Windows
// colour value; a radio group or combo box holds an index of its items or -1;
// a gradient editor holds a gradient string.
//
// Stored properties (the 274 rows marked Stored) go into an INI section
// "TFilterGalleryForm" under "<Component>_<Property>" keys: "Slider1_Value",
// "CheckBox1_Checked" (True/False), "cb1_Color" (the decimal colour value),
// "RadioGroup1_ItemIndex". presetseffect.cfg (the factory defaults) and the
// settings file (the user's last values) both use them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/gallery_controls.h"

namespace qtx {

class TMemIniFile;

inline constexpr const char* kGalleryStorageSection = "TFilterGalleryForm";
inline constexpr const char* kEffectDefaultsFile = "presetseffect.cfg";

class TGalleryValues {
 public:
  // Every control at its designed default.
  TGalleryValues();

  // The value of a control by name (any letter case); 0 for a name that
  // holds no value.
  int Value(std::string_view name) const;
  bool Checked(std::string_view name) const { return Value(name) != 0; }
  // Sets a value (held to what the control can take) and tells OnChange when
  // it changed. A name that holds no value changes nothing.
  void SetValue(std::string_view name, int value);
  // A combo box's shown text ("" without a selection) and the index of the
  // first item equal to `text` without regard to case (-1 when none).
  std::string ComboText(std::string_view name) const;
  int ComboIndexOf(std::string_view name, std::string_view text) const;
  // A gradient editor's gradient string.
  const std::string& Gradient(std::string_view name) const;
  void SetGradient(std::string_view name, std::string_view gradient);

  // The same by row number of GalleryControls().
  int ValueAt(int row) const { return FValues[row]; }
  void SetValueAt(int row, int value);
  const std::string& GradientAt(int row) const { return FTexts[row]; }
  void SetGradientAt(int row, std::string_view gradient);

  // Every value back to its designed default (gradients included).
  void ResetToDesign();
  // The gradient editors back to their starting gradients.
  void GradientInit();

  // The stored properties into an INI (existing keys updated in place).
  void Store(TMemIniFile& ini) const;
  // The stored properties that an INI holds with a usable value; missing keys
  // and values the control cannot take leave the control as it is.
  void Restore(const TMemIniFile& ini);

  // Told of every change with the control's row.
  std::function<void(const TGalleryControl&)> OnChange;

  friend bool operator==(const TGalleryValues& a, const TGalleryValues& b) {
    return a.FValues == b.FValues && a.FTexts == b.FTexts;
  }

 private:
  int Hold(const TGalleryControl& c, int value) const;
  std::vector<int> FValues;         // per row of GalleryControls()
  std::vector<std::string> FTexts;  // gradient strings per row
};

// "<Component>_<Property>" of a stored control.
std::string StoredKey(const TGalleryControl& control);

// The factory defaults file's bytes: the designed values of every stored
// property (what tools/effect_defaults writes to resources/).
std::string EffectDefaultsBytes();

// The effect defaults the program reads: the user's own copy in the user data
// folder when it exists, else the shipped file beside the program.
std::filesystem::path EffectDefaultsPath();

// "Restore all parameters of all effects to default value": the stored
// properties from the effect defaults file, then the gradient editors to their
// starting gradients. False, with `error` set and every value unchanged, when
// the file is missing or cannot be read.
bool RestoreEffectDefaults(TGalleryValues& values, std::string* error);
// The same from the given effect defaults file.
bool RestoreEffectDefaults(TGalleryValues& values, const std::filesystem::path& file, std::string* error);

// Writes the stored properties as effect defaults into the user's own copy
// (never the shipped file). Throws EFileError; the old copy stays on failure.
void SaveEffectDefaults(const TGalleryValues& values);

// The user's last values in the settings file: read at start, written when
// the gallery is destroyed. An unreadable settings file changes nothing; a
// failed write keeps the file's last good content (false).
void RestoreLastValues(TGalleryValues& values, const std::filesystem::path& settingsFile);
bool StoreLastValues(const TGalleryValues& values, const std::filesystem::path& settingsFile);

}  // namespace qtx
