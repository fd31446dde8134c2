/*
 * Checks a case-blind list of name=value gradient presets, and how a state object loads such a
 * list from a folder and looks presets up by name. Text travels from the preset file through
 * LoadGradientPresets into GradientPresetList, and LookupNamedGradient then decodes one entry into
 * GradientEditor, which GradientToString turns back into text for the comparisons. The list must
 * be loaded before a lookup can find anything. The last test reads the preset file beside the
 * executables, while the others build their own data.
 */
#include "engine/texture_parameters_state.h"

#include <gtest/gtest.h>

#include <set>

#include "ini/ini_file.h"
#include "os/folders.h"
#include "engine/gradient_string.h"

namespace qtx {
namespace {

// Deletes the folder first, so that a preset file left by an earlier run cannot reach the test.
// Two tests must not pass the same name, as the second call would wipe the files of the first.
std::filesystem::path TempFolder(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / ("qtx_textures_" + std::string(name));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(GradientPresetList, NamesAreCaseBlindAndTheFirstMatchWins) {
  TGradientPresetList l;
  l.Lines = {"G0=$FF000000,$0000", "Old photo=A", "old PHOTO=B", "NoValue"};
  EXPECT_EQ(l.Values("Old Photo"), "A");
  EXPECT_EQ(l.Values("Missing"), "");
  EXPECT_EQ(l.Values("NoValue"), "");
  l.SetValue("Custom", "C");
  EXPECT_EQ(l.Lines.back(), "Custom=C");
  l.SetValue("custom", "D");
  // Four starting lines plus one appended: the second SetValue matches Custom despite its case and
  // rewrites that line, spelling of the name included.
  EXPECT_EQ(l.Count(), 5);
  EXPECT_EQ(l.Lines.back(), "custom=D");
}

TEST(ParametersFormState, WithoutThePresetFileTheListIsEmptyAndLookupsChangeNothing) {
  TParametersFormState state;
  state.LoadGradientPresets(TempFolder("none"));
  EXPECT_EQ(state.GradientPresetList.Count(), 0);
  // A known gradient is set first so that a lookup that changes it shows. Position 1.0 is written
  // in hex ten-thousandths as $2710, which is 10000.
  state.GradientEditor.SetGradient({clRed32, clBlue32}, {0.0f, 1.0f});
  state.LookupNamedGradient("Fire1");
  EXPECT_EQ(GradientToString(state.GradientEditor), "$FFFF0000$FF0000FF,$0000$2710");
}

TEST(ParametersFormState, LookupDecodesTheNamedPresetIntoTheWorkingGradient) {
  const auto dir = TempFolder("lookup");
  WriteFileAtomic(dir / kGradientPresetFile,
                  "G0=$FF000000$FFFFFFFF,$0000$2710\r\nFire=$FFFF0000$FFFFFF00,$0000$2710\r\n\r\nBad=$FF00,$0\r\n");
  TParametersFormState state;
  state.LoadGradientPresets(dir);
  // G0, Fire and Bad are kept; the blank line between them is not counted.
  ASSERT_EQ(state.GradientPresetList.Count(), 3);
  EXPECT_EQ(state.GradientPresetList.Name(0), "G0");
  state.LookupNamedGradient("fire");
  EXPECT_EQ(GradientToString(state.GradientEditor), "$FFFF0000$FFFFFF00,$0000$2710");
  state.LookupNamedGradient("Unknown");  // an empty text: the gradient stays
  EXPECT_EQ(GradientToString(state.GradientEditor), "$FFFF0000$FFFFFF00,$0000$2710");
  EXPECT_THROW(state.LookupNamedGradient("Bad"), EGradientStringError);
  // A text that fails to decode must leave the previous gradient whole, not half replaced.
  EXPECT_EQ(GradientToString(state.GradientEditor), "$FFFF0000$FFFFFF00,$0000$2710");
}

TEST(ShippedGradientPresets, EveryNamedPresetIsThereAndReads) {
  // The names the colour dialog lists, in its order, then the dialog's fallback.
  const std::vector<std::string> names = {
      "Gray", "Old photo", "Fire1", "Fire2", "Orange", "Water1", "Water2", "Water3", "Water4", "Ice1", "Iron",
      "Gold1", "Cream1", "Forest1", "Forest2", "Forest3", "Forest4", "Wood1", "Wood2", "Wood3", "Wood4", "Wood5",
      "WoodRegular", "Wood dark", "Wood red", "Wood erratic", "Phosphore1", "Violet1", "Metal1", "Heat1",
      "Marble 1", "MarbleOrange", "MarbleNoble", "MarbleSand", "MarbleBeach", "FireLine", "RedLine", "TealLine",
      "Space", "Skin 1", "Blue", "Red Streaks", "Kashmir", "Marble 2", "Stone", "Sky 2", "Sky Line", "Sky Line 2",
      "Corvalin", "Alien1", "Corroded Bronce", "Orient", "Icy", "Florid", "Navy", "Pastels1", "Pastels2",
      "Blue / Gold", "Peru", "Plum", "Radioactive", "Rainbow1", "Slime", "Blue / Green", "Snow", "Space1",
      "Space2", "Space3", "Space4", "Space5", "Steel", "Red / Blue", "Lemon", "Orange / Gray", "Pink",
      "Red Stone", "Sand", "Warm Colors", "Beige", "Church", "Black / Green", "Black / Red", "Lightning", "Map1",
      "Reptile", "Lava", "Petrification", "Custom", "Default"};
  ASSERT_EQ(names.size(), 89u);
  TParametersFormState state;
  state.LoadGradientPresets(GetExeFolder());
  ASSERT_GT(state.GradientPresetList.Count(), 0) << "presetsgr.cfg is not beside the executables";
  EXPECT_EQ(state.GradientPresetList.Name(0), "G0");
  std::set<std::string> gradients;
  for (const std::string& n : names) {
    const std::string value = state.GradientPresetList.Values(n);
    ASSERT_FALSE(value.empty()) << n;
    TArrayOfColor32 c;
    TArrayOfSingle s;
    EXPECT_NO_THROW(DecodeGradient(value, c, s)) << n;
    // These three names may share their text with another preset; insert reports false for a
    // repeat among the rest.
    if (n != "Gray" && n != "Custom" && n != "Default") {
      EXPECT_TRUE(gradients.insert(value).second) << n;
    }
  }
}

}  // namespace
}  // namespace qtx
