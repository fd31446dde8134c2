// The shipped preset store: a fallback section, a starter preset for every
// MAP recipe and every P recipe, and none of the working sections the program
// writes itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/texture_recipes.h"

namespace qtx {
namespace {

TMemIniFile ShippedStore() {
  TMemIniFile ini;
  ini.LoadFromBytes(ReadFileBytes(GetExeFolder() / kPresetStoreFile));
  return ini;
}

// The MAP number of a section "MAP" + digits, or -1.
int MapNumber(const std::string& section) {
  if (section.size() < 4 || section.compare(0, 3, "MAP") != 0) return -1;
  for (size_t i = 3; i < section.size(); ++i)
    if (section[i] < '0' || section[i] > '9') return -1;
  return StrToIntDef(section.substr(3), -1);
}

TEST(ShippedPresets, HoldDefaultAndNoWorkingSection) {
  const TMemIniFile ini = ShippedStore();
  const std::vector<std::string> sections = ini.ReadSections();
  ASSERT_FALSE(sections.empty());
  EXPECT_FALSE(ini.ReadSection(kDefaultPresetSection).empty());
  for (const std::string& name : sections) EXPECT_FALSE(TPropertiesForm::IsWorkingSection(name)) << name;
}

TEST(ShippedPresets, EveryMapRecipeHasAPresetAndEveryMapPresetARecipe) {
  const TMemIniFile ini = ShippedStore();
  std::set<int> covered;
  for (const std::string& name : ini.ReadSections()) {
    const int number = MapNumber(name);
    if (number < 0) continue;
    EXPECT_NE(MapRecipeFor(number / 10), nullptr) << name << " names a MAP family without a recipe";
    covered.insert(number / 10);
    const int gs = ini.ReadInteger(name, "GS", -1);
    EXPECT_TRUE(gs >= 0 && gs <= 53) << name << " GS " << gs;
  }
  for (int family = 1; family < 100; ++family) {
    if (MapRecipeFor(family)) {
      EXPECT_TRUE(covered.count(family)) << "no preset for MAP family " << family;
    }
  }
}

// A family's starter P preset is the section family x 10 ("190").
TEST(ShippedPresets, EveryPRecipeHasAPreset) {
  const TMemIniFile ini = ShippedStore();
  int covered = 0;
  for (int family = 1; family < 100; ++family) {
    if (!PRecipeFor(family)) continue;
    const std::string name = std::to_string(family * 10);
    EXPECT_FALSE(ini.ReadSection(name).empty()) << "no preset for P family " << family;
    const int gs = ini.ReadInteger(name, "GS", -1);
    EXPECT_TRUE(gs >= 0 && gs <= 53) << name << " GS " << gs;
    ++covered;
  }
  EXPECT_EQ(covered, 38);
}

}  // namespace
}  // namespace qtx
