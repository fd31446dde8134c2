#include "services/message_texts.h"

#include <optional>

#include "services/translated_text.h"

namespace qtx {

const std::vector<TMessageText>& MessageTexts() {
  static const std::vector<TMessageText> texts = {
      {"SMsg_LoadUnknownFormat", "Load Error : File \"%s\" is unknown format."},
      {"SMsg_LoadCorrupted", "Load Error : File \"%s\" is corrupted."},
      {"SMsg_LoadFileError", "Load Error : File %s"},
      {"SMsg_LoadError", "Load Error : %s"},
      {"SMsg_SaveError", "System Error : File \"%s\" is not saved."},
      {"SMsg_FileFormatError", "File format error"},
      {"SMsg_CannotReadFolder", "Cannot read \"%s\": it is a folder"},
      {"SMsg_CannotReadNotFile", "Cannot read \"%s\": it is not a file"},
      {"SMsg_CannotReadBecause", "Cannot read \"%s\": %s"},
      {"SMsg_CannotRead", "Cannot read \"%s\""},
      {"SMsg_CannotOpen", "Cannot open \"%s\": %s"},
      {"SMsg_CannotWriteDiskFull", "Cannot write \"%s\" (disk full?)"},
      {"SMsg_CannotWrite", "Cannot write \"%s\": %s"},
      {"SMsg_CannotReplace", "Cannot replace \"%s\": %s"},
      {"SMsg_CannotCreateFolder", "Cannot create the folder \"%s\": %s"},
      {"SMsg_PictureTooLargeMemory", "%s is too large to be held in memory"},
      {"SMsg_PictureTooLargeMemorySize", "%s is too large to be held in memory (%s)"},
      {"SMsg_ErrorReading", "Error in reading file '%s'."},
      {"SMsg_ErrorWriting", "Error in writing file '%s'."},
      {"SMsg_SelectionTooSmall", "The selection is too small, please enlarge it."},
      {"SMsg_SelectLayer", "Select a layer and try again."},
      {"SMsg_TransformData", "The layer's transform data are not valid."},
      {"SMsg_ImageSquare", "Image must be square.  Resize and try again."},
      {"SMsg_FontSize", "'%s' is not a valid font size (%s to %s)."},
      {"SMsg_Gamma", "'%s' is not a valid gamma (0.10 to 10.00)."},
      {"SMsg_GradientPresetCorrupted", "The gradient preset \"%s\" is corrupted."},
      {"SMsg_InputTooSmall", "The input texture is too small."},
      {"SMsg_OutputTooSmall", "The output image is too small."},
      {"SMsg_Wallpaper", "The desktop wallpaper cannot be set from here; the picture is saved as %s."},
      {"SMsg_HiddenSequence", "Woven pixel by pixel, one tile at a time."},
      {"SMsg_3dsVersion", "This file is from a later version of 3DS. It may not load correctly."},
      {"SMsg_3dsVersionCaption", "Incorrect Version"},
      {"SMsg_3dsLoadCaption", "3DS Loading Error"},
      {"SMsg_PixelFormat", "Error setting pixel format."},
      {"SMsg_LoadErrorShort", "Load Error."},
      {"SMsg_ErrorShort", "Error."},
      {"SMsg_MeshNotFound", "File not found!"},
      {"SMsg_MeshFormat", "Bad format - Photoshop .msh expected!"},
      {"SMsg_MeshShort", "The mesh file %s is damaged: it is shorter than the mesh its header announces."},
      {"SMsg_ToolFileUnreadable", "The tool file \"%s\" cannot be read: %s"},
      {"SMsg_ToolFileMissing", "it is missing or not a file."},
      {"SMsg_ToolFileTooLarge", "it is too large to be a tool file."},
      {"SMsg_ToolFileTooShort", "it is too short to be a tool file."},
      {"SMsg_ToolFileIcon", "its icon length points outside the file."},
      {"SMsg_ToolFileOddText", "its settings text ends in the middle of a character."},
      {"SMsg_ToolFileZero", "its settings text holds a zero character."},
      {"SMsg_ToolFileBroken", "its settings text holds a broken character."},
      {"SMsg_ToolFileUtf8", "its settings text is not valid UTF-8."},
      {"SMsg_ToolFileDamaged", "The tool file \"%s\" is damaged: %s"},
      {"SMsg_ToolFileVersion", "its version \"%s\" is not a number."},
      {"SMsg_ToolFileCode", "its texture code \"%s\" is not a number."},
      {"SMsg_NoUserTool", "There is no user tool %s in the tool palette."},
      {"SMsg_InvalidFileName", "Sorry, you indicated an invalid filename."},
      {"SMsg_CannotAddTexture", "The current texture cannot be added to the tool palette."},
      {"SMsg_OtherProduct", "This filter is not compatible with Corvalin Pattern Loom."},
      {"SMsg_OtherProductOnly", "Work only with Corvalin Motif Bench."},
      {"SMsg_ProcessAborted", "An error is occurred. The process is aborted."},
      {"SMsg_FilterFileCorrupted", "This filter file is probably corrupted."},
      {"SMsg_IncreaseMemory", "Please, increase your system memory capacity."},
      {"SMsg_AddFilterQuestion", "Do you want to add this filter into the ToolPalette ?"},
      {"SMsg_AddFilterExists", "This filter exists already. Overwrite?"},
      {"SMsg_FolderExists", "The folder \"%s\" exists already."},
      {"SMsg_FolderNotMade", "The folder \"%s\" cannot be made: %s"},
      {"SMsg_FolderNotRenamed", "The folder cannot be renamed: %s"},
      {"SMsg_FileExistsIn", "The file \"%s\" exists already in \"%s\"."},
      {"SMsg_FileExists", "The file \"%s\" exists already."},
      {"SMsg_FileNotRenamed", "The file cannot be renamed: %s"},
      {"SMsg_FolderMissing", "The folder \"%s\" does not exist."},
      {"SMsg_NotMoved", "\"%s\" cannot be moved: %s"},
      {"SMsg_TrashMissing", "\"%s\" does not exist."},
      {"SMsg_TrashNotMoved", "\"%s\" cannot be moved to the trash."},
      {"SMsg_TrashNotMovedBecause", "\"%s\" cannot be moved to the trash: %s."},
      {"SMsg_TrashFolder", "The trash folder \"%s\" cannot be made."},
      {"SMsg_TrashName", "The trash has no free name for \"%s\"."},
      {"SMsg_SisterMissing", "Corvalin Motif Bench is not installed: the image is left unchanged."},
      {"SMsg_SisterFailed", "Corvalin Motif Bench could not be started: the image is left unchanged."},
      {"SMsg_WebError1", "An error is occurred, verify your web connection and try again."},
      {"SMsg_HelpNotFound", "The help file is not found!"},
      {"SMsg_ThemeRestart", "Corvalin Pattern Loom must be restarted so that the theme change is applied."},
      {"SMsg_File1", "This Texture use a file %s"},
      {"SMsg_File2", "This file is not found."},
      {"SMsg_File3", "This Frame use a file %s"},
      {"SMsg_File4", "This Clipart use a file %s"},
  };
  return texts;
}

namespace {

// The parts `line` gives for the "%s" of `pattern` when it reads as the
// pattern (each part at the first place the text after it is found); none
// when it does not.
std::optional<std::vector<std::string>> MatchLine(std::string_view line, std::string_view pattern) {
  std::vector<std::string_view> literals;
  for (size_t from = 0;;) {
    const size_t at = pattern.find("%s", from);
    literals.push_back(pattern.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 2;
  }
  if (literals.size() == 1) {
    if (line != pattern) return std::nullopt;
    return std::vector<std::string>{};
  }
  const std::string_view first = literals.front(), last = literals.back();
  if (line.size() < first.size() + last.size() || line.substr(0, first.size()) != first ||
      line.substr(line.size() - last.size()) != last)
    return std::nullopt;
  const std::string_view middle = line.substr(first.size(), line.size() - first.size() - last.size());
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t i = 1; i + 1 < literals.size(); ++i) {
    const size_t found = middle.find(literals[i], at);
    if (found == std::string_view::npos) return std::nullopt;
    parts.emplace_back(middle.substr(at, found - at));
    at = found + literals[i].size();
  }
  parts.emplace_back(middle.substr(at));
  for (const std::string& part : parts)
    if (part.empty()) return std::nullopt;
  return parts;
}

std::string TranslatedLine(std::string_view line) {
  // The text that reads as the pattern with the most of its own words wins:
  // "Cannot read "%s": it is a folder" over "Cannot read "%s": %s".
  const TMessageText* best = nullptr;
  std::vector<std::string> bestParts;
  size_t bestLength = 0;
  for (const TMessageText& m : MessageTexts()) {
    const std::string_view english = m.English;
    size_t length = english.size();
    for (size_t at = english.find("%s"); at != std::string_view::npos; at = english.find("%s", at + 2)) length -= 2;
    if (best && length <= bestLength) continue;
    if (auto parts = MatchLine(line, english)) {
      best = &m;
      bestParts = std::move(*parts);
      bestLength = length;
    }
  }
  if (!best) return std::string(line);
  for (std::string& part : bestParts) part = TranslatedLine(part);
  return TranslatedText(best->Key, best->English, bestParts);
}

}  // namespace

std::string TranslatedMessage(std::string_view text) {
  if (TranslationTable().empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    out += TranslatedLine(text.substr(start, end - start));
    size_t next = end;
    while (next < text.size() && (text[next] == '\r' || text[next] == '\n')) ++next;
    out += text.substr(end, next - end);
    if (next == text.size()) break;
    start = next;
  }
  return out;
}

}  // namespace qtx
