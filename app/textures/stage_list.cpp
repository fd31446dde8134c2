/*
 * Names, edits, saves and reloads the lines of a stage list. The list and the pack name live in
 * function-local statics handed out by reference, so one caller's change is what the next caller
 * sees. The other functions work only on what they are passed.
 */
#include "textures/stage_list.h"

#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "text/text_codec.h"

namespace qtx {

TStageLines& StageList() {
  static TStageLines list;
  return list;
}

std::string& CurrentTexturePack() {
  static std::string pack;
  return pack;
}

// Without "=", find gives npos and substr keeps the whole line. The view points into the caller's
// characters and must not outlive them.
std::string_view StageLineName(std::string_view line) { return line.substr(0, line.find('=')); }

std::string StageName(std::string_view line) {
  std::string name(StageLineName(line));
  if (const size_t q = name.find('"'); q != std::string::npos) name.erase(q, 1);
  return name;
}

bool IsMakeSeamlessLine(std::string_view line) {
  const std::string_view name = StageLineName(line);
  return name == kMakeSeamlessName || name == "\"MS";
}

// Two passes let an unquoted name win even when a quoted one stands earlier.
int FindMakeSeamlessLine(const TStageLines& lines) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (StageLineName(lines[i]) == kMakeSeamlessName) return static_cast<int>(i);
  for (size_t i = 0; i < lines.size(); ++i)
    if (StageLineName(lines[i]) == "\"MS") return static_cast<int>(i);
  return -1;
}

std::string MakeSeamlessLine(bool checked, int amount) {
  return std::string(kMakeSeamlessName) + "=CheckBox7=" + (checked ? "1" : "0") + ",Slider80=" + IntToStr(amount);
}

// A quoted line found here is replaced at its index by the unquoted form.
void SetMSValue(TStageLines& lines, bool checked, int amount) {
  const std::string line = MakeSeamlessLine(checked, amount);
  const int at = FindMakeSeamlessLine(lines);
  if (at >= 0)
    lines[at] = line;
  else
    lines.push_back(line);
}

std::string StageListText(const TStageLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void SaveStageListFile(const std::filesystem::path& file, const TStageLines& lines) {
  WriteFileAtomic(file, StageListText(lines));
}

// Blank lines inside the text stay as empty stages, so later indexes do not shift; a final line
// break adds none: "a\r\n\r\nb\r\n" gives "a", "", "b".
TStageLines LoadStageListFile(const std::filesystem::path& file) {
  const std::string text = DecodeText(ReadTextFileBytes(file)).Text;
  TStageLines lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(p, e - p);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxStageLineLength)
      throw EFileError("The stage list \"" + file.string() + "\" holds a line longer than the gallery reads.");
    // Tested before the push, so exactly kMaxStageLines lines still load.
    if (lines.size() == kMaxStageLines)
      throw EFileError("The stage list \"" + file.string() + "\" holds more stages than the gallery reads.");
    lines.push_back(std::move(line));
    p = e + 1;
  }
  return lines;
}

}  // namespace qtx
