/*
 * Keeps the gradient presets as raw "name=value" lines and supplies the parameters state shared
 * across the program. Lookups scan the lines in order, and a found value is decoded into the
 * working gradient. Loading prefers the user's copy, falls back to the shipped file, and remembers
 * the last message so the same trouble is not reported twice in a row.
 */
#include "engine/texture_parameters_state.h"

#include "ini/ini_file.h"
#include "text/text_codec.h"
#include "engine/gradient_string.h"
#include "services/translated_text.h"

namespace qtx {

std::string TGradientPresetList::Name(int i) const {
  const std::string& line = Lines[static_cast<size_t>(i)];
  const size_t eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(0, eq);
}

// Only the first '=' separates, so "A=b=c" has the value "b=c". The index is not checked and must
// lie within the list.
std::string TGradientPresetList::ValueFromIndex(int i) const {
  const std::string& line = Lines[static_cast<size_t>(i)];
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// Unlike Name, this passes over lines without '='; SetValue then appends a new line rather than
// replacing such a one.
int TGradientPresetList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = Lines[static_cast<size_t>(i)];
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name)) return i;
  }
  return -1;
}

std::string TGradientPresetList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TGradientPresetList::SetValue(std::string_view name, std::string_view value) {
  std::string line = std::string(name) + "=" + std::string(value);
  const int i = IndexOfName(name);
  if (i < 0)
    Lines.push_back(std::move(line));
  else
    Lines[static_cast<size_t>(i)] = std::move(line);
}

void TGradientPresetList::LoadFromFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The lines are replaced only once the read has succeeded, so a throw leaves the old list in
  // place; LoadGradientPresets clears it itself when no file can be read.
  Lines = std::filesystem::exists(file, ec) ? NonEmptyLines(ReadTextFileBytes(file)) : std::vector<std::string>();
}

void TGradientPresetList::SaveToFile(const std::filesystem::path& file) const {
  std::string bytes;
  for (const std::string& line : Lines) bytes += line + "\r\n";
  WriteFileAtomic(file, bytes);
}

std::string TParametersFormState::LoadGradientPresets(const std::filesystem::path& programFolder,
                                                      const std::filesystem::path& userFolder) {
  std::string message;
  auto load = [this, &message](const std::filesystem::path& file) {
    try {
      GradientPresetList.LoadFromFile(file);
      return true;
    } catch (const std::exception& e) {
      if (!message.empty()) message += "\n";
      message += TranslatedText("SMsg_GradientPresets1", "The gradient presets %s cannot be read.", file.string()) +
                 "\n" + e.what();
      return false;
    }
  };
  RefusedUserCopy.clear();
  const std::filesystem::path userCopy = userFolder / kGradientPresetFile;
  // Anything present under that name counts as a user copy, even if it is no regular file, so it
  // is tried and then recorded as refused.
  if (!userFolder.empty() && FileKindOf(userCopy) != TFileKind::Missing) {
    if (!load(userCopy)) {
      RefusedUserCopy = userCopy;
      if (load(programFolder / kGradientPresetFile))
        message += "\n" + TranslatedText("SMsg_GradientPresets2", "The program's own gradient presets are used.");
      else
        GradientPresetList.Lines.clear();
    }
  } else if (!load(programFolder / kGradientPresetFile)) {
    GradientPresetList.Lines.clear();
  }
  // A load without trouble stores an empty message, so the same trouble is reported again if it
  // returns later.
  if (message == FToldPresetsMessage) return {};
  FToldPresetsMessage = message;
  return message;
}

void TParametersFormState::LookupNamedGradient(std::string_view name) {
  StringToGradient(GradientPresetList.Values(name), GradientEditor);
}

namespace {
TParametersFormState* gInstalled = nullptr;
}  // namespace

TParametersFormState& ParametersForm() {
  static TParametersFormState own;
  // An installed state is only pointed to, not owned; it must outlive its use here or be
  // uninstalled first.
  return gInstalled ? *gInstalled : own;
}

void SetParametersForm(TParametersFormState* state) { gInstalled = state; }

}  // namespace qtx
