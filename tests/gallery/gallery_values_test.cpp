/*
 * Checks the store of the gallery's control values: what it starts with, how it limits what is
 * set, and how it travels to and from ini text. StoreLastValues and RestoreLastValues work on a
 * settings file given by path, while SaveEffectDefaults and RestoreEffectDefaults choose between
 * the user's copy of the defaults and the shipped one. A TGalleryValues made without arguments
 * serves as the designed state to compare with. The tests of the user's copy redirect the global
 * user data folder to a temporary one.
 */
#include "gallery/gallery_values.h"

#include <gtest/gtest.h>

#include "ini/ini_file.h"
#include "os/folders.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::TTempDir;

// A value other than the designed one that the control can take.
int OtherValue(const TGalleryControl& c) {
  switch (c.Kind) {
    // One step up, or one down when the design is already at the maximum.
    case TControlKind::Slider: return c.Default < c.MaxValue ? c.Default + 1 : c.Default - 1;
    case TControlKind::CheckBox:
    case TControlKind::RadioButton: return 1 - c.Default;
    case TControlKind::ColorButton: return c.Default ^ 0x123456;
    // The next item, or no selection (-1) when the designed item is the last.
    default: return c.Default + 1 < static_cast<int>(c.Items.size()) ? c.Default + 1 : -1;
  }
}

TEST(GalleryValues, StartAtTheDesignedValues) {
  const TGalleryValues values;
  EXPECT_EQ(values.Value("Slider6"), 50);
  EXPECT_EQ(values.Value("CheckBox12"), 1);
  EXPECT_EQ(values.Value("cb2"), 0xFFFFFF);
  EXPECT_EQ(values.ComboText("cbg"), "Image Source");
  EXPECT_EQ(values.ComboText("cbBlendMode1"), "Normal");
  EXPECT_EQ(values.Gradient("GradientEditor4"), kGradientDefault4);
  // A control that holds no value reads as 0 and is no error.
  EXPECT_EQ(values.Value("Label69"), 0);
}

TEST(GalleryValues, ValuesAreHeldToWhatTheControlTakes) {
  TGalleryValues values;
  values.SetValue("Slider6", 500);
  EXPECT_EQ(values.Value("Slider6"), 100);
  values.SetValue("Slider45", -1000);
  EXPECT_EQ(values.Value("Slider45"), -360);
  values.SetValue("CheckBox1", 7);
  EXPECT_EQ(values.Value("CheckBox1"), 1);
  // An index past the list is not pulled back to the last item as a slider would be; it becomes
  // -1, whose text is empty.
  values.SetValue("cbr", 9);
  EXPECT_EQ(values.Value("cbr"), -1);
  EXPECT_EQ(values.ComboText("cbr"), "");
  values.SetValue("cb1", -16777201);  // a system colour stays as it is
  EXPECT_EQ(values.Value("cb1"), -16777201);
  EXPECT_EQ(values.ComboIndexOf("cbr", "from buffer#3"), 3);
  // The whole item text has to match; a part of it finds nothing.
  EXPECT_EQ(values.ComboIndexOf("cbr", "Buffer"), -1);
}

TEST(GalleryValues, CheckingARadioButtonClearsItsNeighbours) {
  TGalleryValues values;
  std::vector<std::string> changed;
  values.OnChange = [&](const TGalleryControl& c) { changed.push_back(c.Name); };
  values.SetValue("RadioButton3", 1);
  EXPECT_EQ(values.Value("RadioButton1"), 0);
  EXPECT_EQ(values.Value("RadioButton3"), 1);
  // The neighbour is cleared and reported before the button that was checked. RadioButton2 was
  // already off, so it is not reported.
  EXPECT_EQ(changed, (std::vector<std::string>{"RadioButton1", "RadioButton3"}));
  values.SetValue("RadioButton3", 0);  // unchecking touches no other
  EXPECT_EQ(values.Value("RadioButton1") + values.Value("RadioButton2") + values.Value("RadioButton3"), 0);
}

TEST(GalleryValues, EveryStoredPropertyRoundTripsThroughTheSettingsFile) {
  TTempDir dir;
  TGalleryValues changed;
  for (const TGalleryControl* c : StoredControls()) {
    // Setting these one by one would leave only the last of a group checked, so one is chosen
    // after the loop.
    if (c->Kind == TControlKind::RadioButton) continue;
    changed.SetValue(c->Name, OtherValue(*c));
  }
  changed.SetValue("RadioButton2", 1);
  const auto file = dir / "qtx.ini";
  // A section of another owner is there beforehand, to show that storing merges into the file
  // instead of replacing it.
  WriteFileAtomic(file, "[Other]\r\nKey=1\r\n");
  ASSERT_TRUE(StoreLastValues(changed, file));
  TGalleryValues read;
  RestoreLastValues(read, file);
  EXPECT_TRUE(read == changed);
  // The comparison above already covers these; the loop names the stored key that went wrong.
  for (const TGalleryControl* c : StoredControls())
    EXPECT_EQ(read.Value(c->Name), changed.Value(c->Name)) << StoredKey(*c);
  const TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Other", "Key", ""), "1");  // the rest of the file is kept
  // The shipped defaults are expected to hold the same 274 entries, so adding or dropping a stored
  // control affects both tests.
  EXPECT_EQ(ini.ReadSection(kGalleryStorageSection).size(), 274u);
  EXPECT_EQ(ini.ReadString(kGalleryStorageSection, "CheckBox1_Checked", ""), "True");
  EXPECT_EQ(ini.ReadString(kGalleryStorageSection, "cbBlendMode1_ItemIndex", ""), "1");
}

TEST(GalleryValues, UnusableStoredValuesLeaveTheirControls) {
  TMemIniFile ini;
  // Text that is no number or no truth value leaves the design, and so does index 4 for cbr, where
  // SetValue would have given -1. A slider is held to its range instead, 999 becoming 100. "1"
  // counts as checked, $FF is read as hex 255, and an unknown key is ignored.
  ini.SetText(
      "[TFilterGalleryForm]\r\nSlider6_Value=abc\r\nSlider1_Value=999\r\nCheckBox1_Checked=maybe\r\n"
      "CheckBox3_Checked=1\r\ncbr_ItemIndex=4\r\ncbaf_ItemIndex=2\r\ncb1_Color=$FF\r\nNoSuch_Value=3\r\n");
  TGalleryValues values;
  values.Restore(ini);
  EXPECT_EQ(values.Value("Slider6"), 50);
  EXPECT_EQ(values.Value("Slider1"), 100);  // held to the range
  EXPECT_EQ(values.Value("CheckBox1"), 0);
  EXPECT_EQ(values.Value("CheckBox3"), 1);
  EXPECT_EQ(values.Value("cbr"), 0);
  EXPECT_EQ(values.Value("cbaf"), 2);
  EXPECT_EQ(values.Value("cb1"), 255);
}

TEST(GalleryValues, AnUnreadableSettingsFileChangesNothing) {
  TTempDir dir;
  TGalleryValues values;
  values.SetValue("Slider6", 3);
  RestoreLastValues(values, dir / "missing.ini");
  // A path that exists but is not a regular file has to be treated like a missing one.
  test::MakeSocketFile(dir / "socket.ini");
  RestoreLastValues(values, dir / "socket.ini");
  EXPECT_EQ(values.Value("Slider6"), 3);
  // Storing does not create the missing folder; it reports failure through its result.
  EXPECT_FALSE(StoreLastValues(values, dir / "no folder" / "qtx.ini"));
}

TEST(EffectDefaults, TheShippedFileIsTheOneTheRowsMake) {
  const std::string shipped = ReadFileBytes(GetExeFolder() / kEffectDefaultsFile);
  // Compared byte for byte, so a change to the control rows needs the shipped file made again with
  // the command in the message.
  EXPECT_EQ(shipped, EffectDefaultsBytes()) << "run qtx_effect_defaults resources";
  TMemIniFile ini;
  ini.LoadFromBytes(shipped);
  EXPECT_EQ(ini.ReadSection(kGalleryStorageSection).size(), 274u);
  EXPECT_EQ(ini.ReadString(kGalleryStorageSection, "Slider6_Value", ""), "50");
  EXPECT_EQ(ini.ReadString(kGalleryStorageSection, "CheckBox25_Checked", ""), "True");
  // Colours are stored as decimals: 16752249 is 0xFF9E79.
  EXPECT_EQ(ini.ReadString(kGalleryStorageSection, "cb38_Color", ""), "16752249");
}

class UserDefaults : public ::testing::Test {
 protected:
  // The override holds for the whole process, so TearDown clears it before `dir` goes away.
  void SetUp() override { SetUserDataFolderOverride(dir.Path); }
  void TearDown() override { SetUserDataFolderOverride({}); }
  TTempDir dir;
};

TEST_F(UserDefaults, RestoreReadsTheShippedDefaultsAndResetsTheGradients) {
  TGalleryValues values;
  values.SetValue("Slider6", 3);
  values.SetValue("cbbs", 5);
  values.SetGradient("GradientEditor1", "$FF000000,$0000");
  std::string error;
  ASSERT_TRUE(RestoreEffectDefaults(values, &error)) << error;
  // Comparing the whole object also covers the slider, the combo and the gradient changed above.
  EXPECT_TRUE(values == TGalleryValues());
}

TEST_F(UserDefaults, SavedDefaultsGoToTheUsersCopyAndAreReadFromIt) {
  // Read before saving, so the check below can show that the shipped file was left alone.
  const std::string shipped = ReadFileBytes(GetExeFolder() / kEffectDefaultsFile);
  TGalleryValues mine;
  mine.SetValue("Slider6", 77);
  SaveEffectDefaults(mine);
  EXPECT_EQ(EffectDefaultsPath(), dir / kEffectDefaultsFile);
  EXPECT_EQ(ReadFileBytes(GetExeFolder() / kEffectDefaultsFile), shipped);
  TGalleryValues values;
  ASSERT_TRUE(RestoreEffectDefaults(values, nullptr));
  EXPECT_EQ(values.Value("Slider6"), 77);
}

TEST_F(UserDefaults, AUserCopyThatIsNoFileIsPassedOver) {
  test::MakeSocketFile(dir / kEffectDefaultsFile);
  // With no usable user copy the path falls back to the shipped file, which is why Slider6 returns
  // to 50 below.
  EXPECT_EQ(EffectDefaultsPath(), GetExeFolder() / kEffectDefaultsFile);
  TGalleryValues values;
  values.SetValue("Slider6", 3);
  ASSERT_TRUE(RestoreEffectDefaults(values, nullptr));
  EXPECT_EQ(values.Value("Slider6"), 50);
}

}  // namespace
}  // namespace qtx
