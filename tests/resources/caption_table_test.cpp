// The slider caption table shipped beside the executables: one row for every
// texture family whose sliders the parameters dialog shows, each naming
// caption-list entries, and no two sliders of a row captioned alike.
//
// How the rows are made: a slider's caption names the engine operation its
// field feeds in the family's recipe (a field of `SineWaveLR` is a horizontal
// wave, of `SineWaveUD` a vertical one, the pairs of `SineWaveBoth` the
// vertical and horizontal weave, `Swizzle` a vertical deformation, `Marble`
// graininess/scale/turbulence, the final `MapTexture` brightness, a
// `MapTexture` whose map is reused intensity, `MergeBuffer` the mix level,
// blur steps smoothing, and so on), in the direction the finished pattern
// shows it: each quarter turn between the step and the chain's last
// directed step swaps horizontal and vertical, a 45 degree turn makes a wave
// diagonal, and a field fed to steps of different directions gets the plain
// caption of its kind. Sliders that would still read alike are numbered
// with a suffix ("Wave peak 1", "Wave peak 2").
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "numerics/number_text.h"
#include "os/folders.h"
#include "textures/map_recipes.h"
#include "textures/slider_captions.h"
#include "textures/texture_driver.h"

namespace qtx {
namespace {

// The families with a P recipe whose sliders the dialog shows: the numbered
// families and the two adjustment codes among the special codes.
const std::vector<int>& PFamilies() {
  static const std::vector<int> families = [] {
    std::vector<int> f;
    for (int n = 1; n <= 44; ++n)
      if (n != 6 && n != 8 && n != 15 && n != 36 && n != 39 && n != 41) f.push_back(n);
    f.push_back(400);
    f.push_back(999);
    return f;
  }();
  return families;
}

// The MAP families with a recipe; 0 is the image MAP.
const std::vector<int>& MapFamilies() {
  static const std::vector<int> families = [] {
    std::vector<int> f = {0};
    for (int n = 1; n <= 43; ++n)
      if (n != 6 && n != 8 && n != 15 && n != 36 && n != 39 && n != 41) f.push_back(n);
    return f;
  }();
  return families;
}

std::string PKey(int family) {
  std::string key = std::to_string(family);
  return std::string(3 - key.size(), '0') + key;
}

TSliderCaptions ShippedCaptions() {
  TSliderCaptions captions;
  captions.LoadCaptionTable(GetExeFolder());
  return captions;
}

TEST(ShippedCaptionTable, EveryFamilyWithARecipeHasExactlyOneRow) {
  const TSliderCaptions captions = ShippedCaptions();
  std::set<std::string> expected;
  for (int f : PFamilies()) expected.insert(PKey(f));
  for (int m : MapFamilies()) expected.insert("MAP" + std::to_string(m));
  ASSERT_EQ(expected.size(), 40u + 38u);
  // The recipe tables know no family the lists above miss.
  for (int m = 1; m <= 999; ++m) {
    if (MapRecipeFor(m)) {
      EXPECT_TRUE(expected.count("MAP" + std::to_string(m))) << "MAP recipe " << m;
    }
  }
  for (int f = 1; f <= 999; ++f) {
    if ((f < 500 || f == 999) && TextureRecipeFor(f)) {
      EXPECT_TRUE(expected.count(PKey(f))) << "recipe " << f;
    }
  }

  std::multiset<std::string> keys;
  for (const std::string& line : captions.CaptionTable) {
    const size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    keys.insert(line.substr(0, eq));
  }
  for (const std::string& key : expected) EXPECT_EQ(keys.count(key), 1u) << key;
  for (const std::string& key : keys) EXPECT_TRUE(expected.count(key)) << "a row for no recipe: " << key;
}

TEST(ShippedCaptionTable, EveryItemNamesACaptionAndNoTwoSlidersReadAlike) {
  TSliderCaptions captions = ShippedCaptions();
  ASSERT_FALSE(captions.CaptionTable.empty());
  int captioned = 0;
  for (const std::string& line : captions.CaptionTable) {
    const std::string key = line.substr(0, line.find('='));
    const bool map = key.rfind("MAP", 0) == 0;
    const std::vector<std::string> items = SplitCommaText(captions.CaptionTableValue(key));
    EXPECT_LE(items.size(), 9u) << line;
    for (const std::string& item : items) {
      if (item.empty()) continue;  // a slider the recipe does not read, or one without a fitting caption
      const std::optional<TCaptionItem> parsed = ParseCaptionItem(item);
      ASSERT_TRUE(parsed) << line << ": " << item;
      ASSERT_GE(parsed->Number, 1) << line;
      ASSERT_LE(parsed->Number, 55) << line;
      EXPECT_FALSE(TrimBlanks(captions.ListString[size_t(parsed->Number - 1)]).empty()) << line << ": " << item;
    }
    // The dialog's view of the row: distinct captions on the captioned sliders.
    if (map)
      captions.SelectCaptions("", StrToIntDef(key.substr(3), -1));
    else
      captions.SelectCaptions(key, -1);
    std::set<std::string> seen;
    for (int k = 1; k <= int(items.size()); ++k) {
      if (items[size_t(k - 1)].empty()) continue;
      const std::string caption = captions.ParameterName(map ? k + 9 : k);
      EXPECT_EQ(caption.rfind("Modify parameter", 0), std::string::npos) << line << " slider " << k;
      EXPECT_TRUE(seen.insert(caption).second) << line << ": twice \"" << caption << "\"";
      ++captioned;
    }
  }
  EXPECT_GT(captioned, 200);
}

}  // namespace
}  // namespace qtx
