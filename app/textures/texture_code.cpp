#include "textures/texture_code.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "textures/stage_list.h"
#include "ini/ini_file.h"
#include "services/translated_text.h"
#include "numerics/number_text.h"
#include "engine/gradient_string.h"
#include "textures/preset_store.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {

namespace {

constexpr const char* kOtherProductMessage =
    "This filter is not compatible with Corvalin Pattern Loom.\n\rWork only with Corvalin Motif Bench.\n\r";
// The texts "SMsg_Error3" (formatted with a line break) and "SMsg_Web2".
constexpr const char* kNewerVersionText = "This version of Corvalin Pattern Loom %s is not compatible with this filter.";
constexpr const char* kUpdateQuestion = "Do you want to update your software ?";

enum class TInstall {
  Installed,
  NoToolList,      // no user tools at all: the code became 0
  VersionRefused,  // made for the sister product or a newer version
  Refused,         // not in the list, unreadable or malformed
};

struct TInstallResult {
  TInstall Kind;
  std::string Error;  // for Refused
};

int64_t Magnitude(int32_t code) { return std::llabs(int64_t(code)); }

TInstallResult Refuse(std::string text) { return {TInstall::Refused, std::move(text)}; }

// The settings text of the user tool `code` names, and its file; an error
// text when the palette has no such tool or its file cannot be read.
std::optional<std::string> ReadUserTool(int32_t code, TMemIniFile& ini, std::string& file) {
  const TTextureState& s = TextureState();
  const int64_t index = Magnitude(code) - kUserTextureBase;
  if (index < 0 || index >= int64_t(s.UserToolFiles.size()))
    return "There is no user tool " + IntToStr(code) + " in the tool palette.";
  file = s.UserToolFiles[size_t(index)];
  std::vector<std::string> lines;
  try {
    ReadToolFileText(file, lines);
  } catch (const EFileError& e) {
    return std::string(e.what());
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  ini.SetText(text);
  return std::nullopt;
}

// The tool named by CurrentTextureCode is read and checked whole before
// anything of it is installed.
TInstallResult InstallCustomTexture() {
  TTextureState& s = TextureState();
  if (s.UserToolFiles.empty()) {
    s.CurrentTextureCode = 0;
    return {TInstall::NoToolList, {}};
  }
  TMemIniFile ini;
  std::string file;
  if (std::optional<std::string> error = ReadUserTool(s.CurrentTextureCode, ini, file)) return Refuse(*error);
  const std::string damaged = "The tool file \"" + file + "\" is damaged: ";

  const std::string versionText = ini.ReadString("Info", "QTX", "100");
  const std::optional<int32_t> version = TryStrToInt(versionText);
  if (!version) return Refuse(damaged + "its version \"" + versionText + "\" is not a number.");
  const std::string tagText = ini.ReadString("Info", "Tag", "0");
  const std::optional<int32_t> tag = TryStrToInt(tagText);
  if (!tag) return Refuse(damaged + "its texture code \"" + tagText + "\" is not a number.");
  const std::string pack = ini.ReadString("Info", "TPack", "");

  if (*version >= 100000) {
    s.ToolForOtherProduct = true;
    s.RequiredTexturePack = pack;
    return {TInstall::VersionRefused, {}};
  }
  s.ToolForOtherProduct = false;
  if (*version > kProgramVersion) {
    s.RequiredTexturePack = pack;
    return {TInstall::VersionRefused, {}};
  }
  if (!IsBuiltInTextureCode(*tag))
    return Refuse(damaged + "its texture code " + tagText + " names no texture of this program.");

  const bool withGradient = ini.SectionExists("Grad") && !ini.ReadString("Grad", "G0", "").empty();
  const std::string gradient = ini.ReadString("Grad", "G0", "");
  if (withGradient) {
    TArrayOfColor32 colors;
    TArrayOfSingle stops;
    try {
      DecodeGradient(gradient, colors, stops);
    } catch (const EGradientStringError&) {
      return Refuse(damaged + "its gradient cannot be read.");
    }
  }

  // The stages: keys "0", "1", ... up to the number of keys of [Data], a
  // missing key giving an empty stage; of a key given twice the first counts.
  const bool withStages = ini.SectionExists("Data");
  std::vector<std::string> stages;
  if (withStages) {
    std::unordered_map<std::string, std::string> values;
    const std::vector<std::string> pairs = ini.ReadSectionValues("Data");
    for (const std::string& pair : pairs) {
      const size_t eq = pair.find('=');
      values.emplace(pair.substr(0, eq), pair.substr(eq + 1));
    }
    stages.resize(pairs.size());
    for (size_t i = 0; i < stages.size(); ++i) {
      const auto it = values.find(IntToStr(int64_t(i)));
      if (it != values.end()) stages[i] = it->second;
    }
  }

  // The parameter records go to the working sections as the parameters
  // dialog's mix mode allows.
  TPropertiesForm::ReadParameters(ini, "0");
  const TSetting p = CurrentSetting();
  TPropertiesForm::ReadParameters(ini, "MAP0");
  const TSetting m = CurrentSetting();
  const TParametersFormState& dialog = ParametersForm();
  const bool installP = !dialog.FlagMix || dialog.MixMode == 1;
  const bool installMap = !dialog.FlagMix || dialog.MixMode == 5;
  try {
    if (installP) {
      CurrentSetting() = p;
      PropertiesForm().WriteParams("0");
    }
    if (installMap) {
      CurrentSetting() = m;
      PropertiesForm().WriteParams("MAP0");
      PropertiesForm().WriteParams("MAP999");
    }
  } catch (const EFileError& e) {
    return Refuse(e.what());
  }

  s.RequiredTexturePack = pack;
  if (installMap) s.FromImageSource = m.Map == "FromImageSource";
  if (withGradient) {
    std::vector<std::string>& presets = ParametersForm().GradientPresetList.Lines;
    const std::string line = "G0=" + gradient;
    if (presets.empty())
      presets.push_back(line);
    else
      presets[0] = line;
  }
  if (withStages) StageList() = std::move(stages);
  s.ToolInfoText = ini.SectionExists("Filter") ? ini.ReadString("Filter", "Infos", "") : std::string();
  s.CurrentTextureCode = *tag;
  return {TInstall::Installed, {}};
}

void ShowVersionMessage() {
  if (TextureState().ToolForOtherProduct) {
    TextureShowError(kOtherProductMessage);
    return;
  }
  const std::string question =
      TranslatedText("SMsg_Error3", kNewerVersionText, "\n\r") + "\n\r" + TranslatedText("SMsg_Web2", kUpdateQuestion);
  if (TextureAskYesNo(question)) TextureOpenUrl(kUpdatePageUrl);
}

// Splits the code into its digit groups.
void SplitTextureCode() {
  TTextureState& s = TextureState();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%10.10d", s.CurrentTextureCode);
  s.TextureCodeText = std::string(digits).substr(0, 10);
  const std::string& t = s.TextureCodeText;
  s.GroupText = t.substr(1, 3);
  if (s.GroupText[0] == ' ') s.GroupText[0] = '0';
  s.FamilyText = t.substr(4, 3);
  s.PresetText = IntToStr(StrToIntDef(t.substr(7, 3), 0));
  s.MapFamily = StrToIntDef(s.GroupText, 0) / 10;
}

}  // namespace

int32_t GeneratedTextureCode(int32_t code) {
  if (IsBuiltInTextureCode(code)) return code;
  if (Magnitude(code) < kUserTextureBase) return 0;
  TMemIniFile ini;
  std::string file;
  if (ReadUserTool(code, ini, file)) return 0;
  const std::optional<int32_t> tag = TryStrToInt(ini.ReadString("Info", "Tag", "0"));
  return tag && IsBuiltInTextureCode(*tag) ? *tag : 0;
}

bool ReadCustomTexture() {
  const TInstall kind = InstallCustomTexture().Kind;
  return kind == TInstall::Installed || kind == TInstall::NoToolList;
}

bool ValidateTextureCode() {
  TTextureState& s = TextureState();
  bool result = Magnitude(s.CurrentTextureCode) > 899;
  if (Magnitude(s.CurrentTextureCode) >= kUserTextureBase) {
    s.UserTextureActive = true;
    const TInstallResult read = InstallCustomTexture();
    if (read.Kind == TInstall::Installed || read.Kind == TInstall::NoToolList) {
      // Without a tool list the code became 0, which names no texture.
      result = Magnitude(s.CurrentTextureCode) > 899;
    } else {
      // Refused also while a box of an earlier call is still on screen (the
      // code then stays as it was): a user code never reaches the recipes.
      result = false;
      if (!s.VersionMessageOpen) {
        s.VersionMessageOpen = true;
        struct TClose {
          ~TClose() { TextureState().VersionMessageOpen = false; }
        } close;
        if (read.Kind == TInstall::Refused)
          TextureShowError(read.Error);
        else
          ShowVersionMessage();
        s.CurrentTextureCode = 0;
      }
    }
  }
  SplitTextureCode();
  return result;
}

void ComposeTextureCode(int Variation) {
  TTextureState& s = TextureState();
  const std::string v = std::to_string(Variation);
  const char digit = (v[0] >= '0' && v[0] <= '9') ? v[0] : '0';
  std::string group = s.GroupText;
  group.resize(3, '0');
  std::string family = s.FamilyText;
  family.resize(3, '0');
  std::string text = "0";
  text += group.substr(0, 2);
  text += digit;
  text += family;
  text += "00";
  text += digit;
  s.CurrentTextureCode = StrToIntDef(text, 0);
}

}  // namespace qtx
