// Tool files (.qvx, .qvxl): the text part that the palette and the texture
// generator read. What reads gives lines without line breaks or zero
// characters, which written back as a tool file read the same again, from
// bytes and from a file alike (a file is refused only where it holds a line
// longer than a text file may hold).
#include "fuzz_targets.h"
#include "ini/ini_file.h"
#include "textures/tool_file.h"

namespace qtx::fuzz {

void FuzzToolFile(std::string_view input) {
  std::vector<std::string> lines;
  try {
    lines = ParseToolFileText(input);
  } catch (const EToolFileError&) {
    std::vector<std::string> untouched = {"kept"};
    try {
      ReadToolFileText(Scratch().Write("tool.qvx", input), untouched);
      Expect(false);
    } catch (const EToolFileError&) {
    }
    Expect(untouched.size() == 1 && untouched[0] == "kept");
    return;
  }
  std::string text;
  for (const std::string& line : lines) {
    Expect(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    text += line + "\r\n";
  }
  std::vector<std::string> fromFile;
  try {
    ReadToolFileText(Scratch().Write("tool.qvx", input), fromFile);
  } catch (const EToolFileError&) {
    Expect(input.size() > kMaxTextLineBytes);
    return;
  }
  Expect(fromFile == lines);
  Expect(ParseToolFileText(ComposeToolFile(SplitToolFile(input).Icon, text)) == lines);
  // The reads of the texture generator.
  TMemIniFile ini;
  ini.SetText(text);
  ini.ReadInteger("Info", "QTX", 100);
  ini.ReadInteger("Info", "Tag", 0);
  ini.ReadSectionValues("Data");
}

}  // namespace qtx::fuzz
