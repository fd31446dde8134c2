// The writer behind the Add to ToolPalette dialog's OK.
#include "textures/tool_file.h"

#include <system_error>

#include "codecs/jpeg_codec.h"
#include "textures/stage_list.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "engine/gradient_string.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

constexpr int kIconWidth = 60;
constexpr int kIconHeight = 64;
constexpr int kIconQuality = 90;
// The dialog's picture control: 100 x 100 on white.
constexpr int kPictureSide = 100;

// Digits 5 to 7 of a built-in code: its family.
int FamilyOf(int32_t code) { return (code / 1000) % 1000; }

bool HoldsInvalidNameCharacter(std::string_view s) {
  return s.find_first_of("<>\"[]|") != std::string_view::npos;
}

// The names the tool is filed under: each one path component that the
// dialog's check lets through.
bool IsToolNamePart(std::string_view s) { return IsSinglePathComponent(s) && !HoldsInvalidNameCharacter(s); }

// The library mode's path: a file name of its own in some folder.
bool IsLibraryBase(const std::string& base) {
  if (base.empty() || HoldsInvalidNameCharacter(base)) return false;
  const fs::path p(base);
  for (const fs::path& part : p) {
    const std::string s = part.string();
    if (s == "..") return false;
    for (const char c : s) {
      if (static_cast<unsigned char>(c) < 0x20) return false;
    }
  }
  return IsSinglePathComponent(p.filename().string());
}

// True for a path inside the folder `root` (compared as written, after "." and
// ".." are resolved).
bool IsUnder(const fs::path& file, const fs::path& root) {
  const fs::path relative = file.lexically_normal().lexically_relative(root.lexically_normal());
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// The INI text of the tool: see the file's layout at the top of tool_file.h.
std::string ToolIniText(int32_t code, bool withStages, const TAddToolRequest& request) {
  TParametersFormState& dialog = ParametersForm();
  TMemIniFile ini;
  ini.WriteInteger("Info", "Tag", code);
  ini.WriteInteger("Info", "QTX", kProgramVersion);
  ini.WriteString("Info", "TPack", CurrentTexturePack());
  const TSetting kept = CurrentSetting();
  CurrentSetting() = dialog.SettingP;
  TPropertiesForm::WriteParameters(ini, "0");
  CurrentSetting() = dialog.SettingMAP;
  TPropertiesForm::WriteParameters(ini, "MAP0");
  CurrentSetting() = kept;
  if (!dialog.FlagAdjust) ini.WriteString("Grad", "G0", GradientToString(dialog.GradientEditor));
  if (withStages) {
    const std::vector<std::string>& stages = StageList();
    for (size_t i = 0; i < stages.size(); ++i) {
      const std::string& line = stages[i];
      ini.WriteString("Data", IntToStr(int64_t(i)),
                      line.find('"') == std::string::npos ? "\"" + line + "\"" : line);
    }
  }
  if (request.FlagSaveFilter) {
    ini.WriteString("Filter", "Infos", request.Description);
    ini.WriteString("Filter", "Author", request.Author);
  }
  return ini.GetText();
}

}  // namespace

std::string ToolIconJpeg(const TBitmap32& picture, const TRect& srcRect) {
  TBitmap32 icon(kIconWidth, kIconHeight);
  icon.Clear(clWhite32);
  StretchBltNearest(icon, icon.BoundsRect(), picture, srcRect);
  return EncodeJpeg(icon, kIconQuality);
}

std::string& LastToolName() {
  static std::string name;
  return name;
}

TAddToolOutcome WriteToolFile(const TAddToolRequest& request) {
  TTextureState& state = TextureState();
  TAddToolOutcome out;
  out.Category = request.EditCategory.empty() ? kToolDefaultCategory : request.EditCategory;
  out.Group = request.EditGroup.empty() ? kToolDefaultGroup : request.EditGroup;
  out.Name = request.EditName.empty() ? kToolDefaultName : request.EditName;

  // Every check before anything is made on disk.
  fs::path folder, base;
  bool valid;
  if (request.FlagSaveFilter) {
    valid = IsLibraryBase(request.FilterFileName);
    base = request.FilterFileName;
    folder = base.parent_path();
  } else {
    const fs::path root = PersonalDataFolder() / "My Tools" / "";
    valid = IsToolNamePart(out.Category) && IsToolNamePart(out.Group) && IsToolNamePart(out.Name);
    folder = root / out.Category / out.Group;
    base = folder / out.Name;
    valid = valid && IsUnder(base, root);
  }
  if (!valid) {
    TextureShowError(kInvalidFileNameMessage);
    return out;
  }
  out.FileName = base;
  out.FileName += ".qvx";
  // The built-in code the tool generates: a user tool that is the current
  // one (the tool just added, which the palette selected) stands for the
  // code it was made from.
  const int32_t code = GeneratedTextureCode(state.CurrentTextureCode);
  if (!IsBuiltInTextureCode(code)) {
    out.Result = TAddToolResult::InvalidCode;
    TextureShowError("The current texture cannot be added to the tool palette.");
    return out;
  }

  std::error_code ec;
  out.Existed = fs::exists(out.FileName, ec);
  if (out.Existed && request.Interactive) {
    const std::string question = "File \"" + out.Name + "\"  exists, Overwrite?";
    const bool yes = request.AskOverwrite ? request.AskOverwrite(question) : TextureAskYesNo(question);
    if (!yes) {
      out.Result = TAddToolResult::Declined;
      return out;
    }
  }

  const int family = FamilyOf(code);
  const bool withStages = family == 43 || family == 44 || state.FromImageSource;
  const TRect source = request.Interactive
                           ? TRect{2, 2, kPictureSide - 2, kPictureSide - 2}
                           : TRect{2, 2, request.Image.Width() - 2, request.Image.Height() - 2};
  const std::string bytes =
      ComposeToolFile(ToolIconJpeg(request.Image, source), ToolIniText(code, withStages, request));

  if (!folder.empty()) fs::create_directories(folder, ec);
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    TextureShowError(kInvalidFileNameMessage);
    return out;
  }
  try {
    WriteFileAtomic(out.FileName, bytes);
  } catch (const EFileError& e) {
    out.Result = TAddToolResult::WriteFailed;
    TextureShowError(e.what());
    return out;
  }

  CurrentSetting() = ParametersForm().SettingMAP;
  if (withStages) state.FromImageSource = false;
  if (request.Interactive) LastToolName() = out.Name;
  out.Result = TAddToolResult::Written;
  return out;
}

}  // namespace qtx
