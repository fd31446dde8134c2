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
#include "gallery/gallery_fakes.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_macro.h"
#include "textures/stage_list.h"
#include "os/folders.h"
#include "test_support.h"
#include "palette/palette_catalogue.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "engine/gradient_map.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {
namespace {

std::vector<TUserTool> ShippedTools() { return ScanUserTools({GetExeFolder() / "Data" / "Tools"}).Tools; }

// The preset store (a per-user copy in a scratch folder) and the parameters
// records that installing a tool reads and writes, for the life of the object.
struct TToolStore {
  TToolStore() {
    Store.SetStore(GetExeFolder() / kPresetStoreFile, Dir.Path / "presets.cfg");
    SetPropertiesForm(&Store);
    SetParametersForm(&Parameters);
  }
  ~TToolStore() {
    SetParametersForm(nullptr);
    SetPropertiesForm(nullptr);
  }
  test::TTempDir Dir;
  TPropertiesForm Store;
  TParametersFormState Parameters;
};

// Installs tools[i] as the palette installs a user tool: its code, its
// records and its stage list.
bool InstallTool(const std::vector<TUserTool>& tools, size_t i) {
  ResetTextureState();
  TTextureState& s = TextureState();
  for (const TUserTool& t : tools) s.UserToolFiles.push_back(t.File);
  StageList().clear();
  s.CurrentTextureCode = -(kUserTextureBase + int32_t(i));
  return ValidateTextureCode();
}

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
  TToolStore records;
  const std::vector<TUserTool> tools = ShippedTools();
  ASSERT_FALSE(tools.empty());
  std::set<std::string> families;
  for (size_t i = 0; i < tools.size(); ++i) {
    SCOPED_TRACE(tools[i].File);
    ASSERT_TRUE(InstallTool(tools, i));
    const TTextureState& s = TextureState();
    families.insert(s.FamilyText);
    EXPECT_TRUE(s.FamilyText == "043" || s.FamilyText == "044") << s.FamilyText;
    EXPECT_FALSE(s.ToolInfoText.empty()) << "a tool says what it does";
    // The seed factor of the family: the stages run with their own seeds.
    records.Store.ReadParams(s.PresetText);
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
}

// A filter tool applied to a layer that covers part of the picture: where
// the layer is transparent it stays transparent (no cell borders drawn into
// the empty part).
class ShippedStageToolRun : public test::GalleryCoreTest {};

TEST_F(ShippedStageToolRun, CrystalJadeKeepsTheTransparentPartOfALayer) {
  TStageLines stages;
  {
    TToolStore records;
    const std::vector<TUserTool> tools = ShippedTools();
    size_t i = 0;
    while (i < tools.size() && tools[i].BaseName != "Crystal Jade") ++i;
    ASSERT_LT(i, tools.size());
    ASSERT_TRUE(InstallTool(tools, i));
    stages = StageList();
  }

  // The left half painted, the right half empty.
  TBitmap32 layer(240, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 240; ++x)
      layer.SetPixel(x, y, x < 120 ? Color32(uint8_t(x * 2), uint8_t(y * 2), 160) : clTransparent32);
  TColorFormState colorForm;
  SetColorForm(&colorForm);
  EnterStageMode(stages, layer);
  dispatcher.btnGenerateClick();
  SetColorForm(nullptr);
  const TBitmap32& result = run.ResultBitmap;
  ASSERT_EQ(result.Width(), 240);
  int drawn = 0, visible = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 240; ++x) {
      const bool empty = x >= 140;  // beyond the reach of the cells of the painted half
      if (empty) visible += AlphaComponent(result.Pixel(x, y)) != 0;
      if (x < 100) drawn += result.Pixel(x, y) != layer.Pixel(x, y);
    }
  EXPECT_EQ(visible, 0);
  EXPECT_GT(drawn, 100 * 120 / 2) << "the tool changed the painted half";
}

}  // namespace
}  // namespace qtx
