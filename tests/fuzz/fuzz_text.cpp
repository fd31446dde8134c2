// Settings and table files: text of any encoding parsed as an ini file, every
// value read in every way (the parsed text reads back as itself); number text
// and comma text (a list joined as comma text splits into the same items).
#include "fuzz_targets.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"

namespace qtx::fuzz {

void FuzzIni(std::string_view input) {
  TMemIniFile ini;
  ini.LoadFromBytes(input);
  for (const std::string& section : ini.ReadSections()) {
    for (const std::string& key : ini.ReadSection(section)) {
      ini.ReadString(section, key, "");
      ini.ReadInteger(section, key, 0);
      ini.ReadFloat(section, key, 0);
      ini.ReadBool(section, key, false);
    }
    ini.ReadSectionValues(section);
  }
  const std::string text = ini.GetText();
  TMemIniFile again;
  again.SetText(text);
  Expect(again.GetText() == text);
  TMemIniFile fromBytes;
  fromBytes.LoadFromBytes(ini.ToBytes());
}

void FuzzNumberText(std::string_view input) {
  if (const auto v = TryStrToFloat(input)) FloatToStr(*v);
  if (const auto v = TryStrToInt(input)) Expect(TryStrToInt(IntToStr(*v)) == v);
  const std::vector<std::string> items = SplitCommaText(input);
  Expect(CommaTextCount(input) == items.size());
  Expect(SplitCommaText(JoinCommaText(items)) == items);
}

}  // namespace qtx::fuzz
