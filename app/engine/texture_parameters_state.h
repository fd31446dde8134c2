// What the texture parameters dialog holds for the rest of the program,
// whether or not it is shown: the four parameter records of the texture
// being edited, the gradient preset list, the working multi-stop gradient
// (the dialog's gradient editor) and its public flags.
//
// The engine's gradient routines decode named presets into the working
// gradient, so the dialog, when shown, sees the last gradient the engine drew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gradient_editor_model.h"
#include "engine/texture_setting.h"

namespace qtx {

// The gradient presets: "name=gradient string" lines, unsorted, duplicates
// allowed; names are looked up without regard to letter case, first match
// wins. Line 0 is the entry "G0", the gradient being edited.
class TGradientPresetList {
 public:
  std::vector<std::string> Lines;

  int Count() const { return static_cast<int>(Lines.size()); }
  // The name of line i (the text before the first '='; the whole line without one).
  std::string Name(int i) const;
  std::string ValueFromIndex(int i) const;
  int IndexOfName(std::string_view name) const;
  // The value of the first line named `name`; empty when there is none.
  std::string Values(std::string_view name) const;
  // Replaces the first line named `name`, or appends one.
  void SetValue(std::string_view name, std::string_view value);

  // Replaces the lines by those of a file (CR LF or LF ends; blank lines
  // dropped). A missing file empties the list. Throws EFileError when the
  // file exists but cannot be read.
  void LoadFromFile(const std::filesystem::path& file);
  // Writes every line with CR LF ends, replacing the file. Throws EFileError.
  void SaveToFile(const std::filesystem::path& file) const;
};

// The file of the gradient presets, in the program folder.
constexpr const char* kGradientPresetFile = "presetsgr.cfg";

class TParametersFormState {
 public:
  // Empty records and list; the working gradient is the editor's initial one.
  TParametersFormState() = default;

  // Fills GradientPresetList from presetsgr.cfg: the user's own copy in
  // `userFolder` when there is one (the program writes only that copy), else
  // the shipped file in `programFolder`; with neither the list stays empty.
  // A copy that cannot be read (a line too long, no permission, no regular
  // file) is passed over for the shipped file; a shipped file that cannot be
  // read leaves the list empty. Gives the message for the user then, in the
  // language in use: which file and why, and whether the program's own
  // presets took its place; empty when all went well.
  // A message is given once: a load that meets the same trouble as the one
  // before (the window's own load after the start's) gives none.
  std::string LoadGradientPresets(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& userFolder = {});
  // The user's copy that the last load passed over because it could not be
  // read; empty when none. A save of the list never writes over it.
  std::filesystem::path RefusedUserCopy;

  // The named gradient lookup of the engine's gradient routines: the value of
  // the line named `name` (empty when there is none) is decoded into
  // GradientEditor; an empty value leaves its gradient as it was. A malformed
  // value throws EGradientStringError and leaves it as it was.
  void LookupNamedGradient(std::string_view name);

  TGradientEditorModel GradientEditor;
  TGradientPresetList GradientPresetList;

  TSetting LoadedSettingP, LoadedSettingMAP, SettingP, SettingMAP;

  bool FlagFocused = false;
  bool ParametersFormFlagFocused = false;
  bool FlagMix = false;
  uint8_t MixMode = 0;
  // The dialog was last set up for an adjustment code (family below 500, or
  // 999): the tool-file writer then keeps no gradient.
  bool FlagAdjust = false;
  // Controls of the dialog (by component name) that a recipe greyed out
  // while it drew: they have no effect on its texture. The dialog's opening
  // enables them again.
  std::set<std::string> ControlsOffByRecipe;

 private:
  std::string FToldPresetsMessage;
};

// The program's one instance. Tests install a fresh one with
// SetParametersForm (nullptr puts the program's own back).
TParametersFormState& ParametersForm();
void SetParametersForm(TParametersFormState* state);

}  // namespace qtx
