// The filter tools of the program's own tool folder (Data/Tools beside the
// executables): stage lists of the gallery kept as tools of the families
// 043 and 044. Each installs as the palette installs a user tool, and each
// of its stages names an effect the gallery runs, with values it can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gallery/effect_wrappers.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_macro.h"
#include "textures/stage_list.h"
#include "os/folders.h"
#include "test_support.h"
#include "palette/palette_catalogue.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {
namespace {

std::vector<TUserTool> ShippedTools() { return ScanUserTools({GetExeFolder() / "Data" / "Tools"}).Tools; }

TEST(ShippedStageTools, ThePaletteFindsFilterToolsOfBothGalleryFamilies) {
  std::set<std::string> names;
  for (const TUserTool& t : ShippedTools()) {
    EXPECT_EQ(t.Gallery, "Effects");
    EXPECT_EQ(t.Toolbox, "Stages");
    names.insert(t.BaseName);
  }
  for (const char* name : {"Cell Stone", "Caustic Pool", "Lava Flow", "Painted Relief", "Rippled Glass",
                           "Crystal Jade", "Marbled Sepia"})
    EXPECT_TRUE(names.count(name)) << name;
}

TEST(ShippedStageTools, EveryToolInstallsItsStagesAndEveryStageRuns) {
  test::TTempDir dir;
  TPropertiesForm store;
  store.SetStore(GetExeFolder() / kPresetStoreFile, dir.Path / "presets.cfg");
  SetPropertiesForm(&store);
  TParametersFormState parameters;
  SetParametersForm(&parameters);
  const std::vector<TUserTool> tools = ShippedTools();
  ASSERT_FALSE(tools.empty());
  std::set<std::string> families;
  for (size_t i = 0; i < tools.size(); ++i) {
    SCOPED_TRACE(tools[i].File);
    ResetTextureState();
    TTextureState& s = TextureState();
    for (const TUserTool& t : tools) s.UserToolFiles.push_back(t.File);
    StageList().clear();
    s.CurrentTextureCode = -(kUserTextureBase + int32_t(i));
    ASSERT_TRUE(ValidateTextureCode());
    families.insert(s.FamilyText);
    EXPECT_TRUE(s.FamilyText == "043" || s.FamilyText == "044") << s.FamilyText;
    EXPECT_FALSE(s.ToolInfoText.empty()) << "a tool says what it does";
    // The seed factor of the family: the stages run with their own seeds.
    store.ReadParams(s.PresetText);
    EXPECT_EQ(s.FamilyText == "044" ? CurrentSetting().P1 : CurrentSetting().P2, 1000);
    // Three stages or more, chained, and the make-seamless line last.
    const TStageLines& lines = StageList();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(StageName(lines.back()), std::string(kMakeSeamlessName));
    std::set<std::string> effects;
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
      SCOPED_TRACE(lines[k]);
      TParsedMacro m;
      ASSERT_NO_THROW(m = ParseMacro(lines[k]));
      EXPECT_FALSE(m.SwitchedOff);
      const TGalleryEntry* entry = TGalleryList::BuiltIn().Find(m.Effect);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->Name, m.Effect);
      EXPECT_GE(entry->Page, 0);
      EXPECT_TRUE(EffectWrapperFor(m.Effect)) << "the dispatcher runs " << m.Effect;
      effects.insert(m.Effect);
    }
    EXPECT_EQ(effects.size(), lines.size() - 1) << "every stage is another effect";
  }
  EXPECT_EQ(families, (std::set<std::string>{"043", "044"}));
  ResetTextureState();
  SetParametersForm(nullptr);
  SetPropertiesForm(nullptr);
}

}  // namespace
}  // namespace qtx
