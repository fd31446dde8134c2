#include "textures/preset_store.h"

#include <gtest/gtest.h>

#include <string>

#include "ini/ini_file.h"
#include "test_support.h"
#include "text/text_codec.h"

namespace qtx {
namespace {

using test::TTempDir;

// A store of its own for each test: shipped file and user copy in a temporary folder.
class PresetStore : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPropertiesForm(&form);
    CurrentSetting() = TSetting();
  }
  void TearDown() override { SetPropertiesForm(nullptr); }

  void Ship(const std::string& text) { WriteFileAtomic(Shipped(), text); }
  std::filesystem::path Shipped() const { return dir / "presets.cfg"; }
  std::filesystem::path User() const { return dir / "user" / "presets.cfg"; }
  void Open() { form.SetStore(Shipped(), User()); }
  std::string UserText() const {
    TMemIniFile ini;
    ini.LoadFromBytes(ReadFileBytes(User()));
    return ini.GetText();
  }

  TTempDir dir;
  TPropertiesForm form;
};

TEST_F(PresetStore, AMissingSectionInAnIniGivesTheDefaults) {
  CurrentSetting().P1 = 7;
  CurrentSetting().Map = "x";
  TMemIniFile ini;
  ini.SetText("[Other]\nP1=3\n");
  TPropertiesForm::ReadParameters(ini, "0");
  const TSetting& s = CurrentSetting();
  for (double p : {s.P1, s.P2, s.P3, s.P4, s.P5, s.P6, s.P7, s.P8, s.P9}) EXPECT_EQ(p, 0);
  for (TColor c : {s.Cl1, s.Cl2, s.Cl3, s.Cl4}) EXPECT_EQ(c, 0);
  EXPECT_EQ(s.GradientStyle, gsHorizontal);
  EXPECT_EQ(s.Map, "");
  EXPECT_EQ(s.R1, 0);
  EXPECT_EQ(s.R2, 20);
  EXPECT_EQ(s.R3, 135);
}

TEST_F(PresetStore, ValuesReadAsTheirKeysSay) {
  struct Case {
    const char* line;
    double TSetting::*real;
    TColor TSetting::*colour;
    double expectReal;
    TColor expectColour;
  };
  const Case cases[] = {
      {"R2=abc", &TSetting::R2, nullptr, 20, 0},     {"R3=", &TSetting::R3, nullptr, 135, 0},
      {"P4=0.125", &TSetting::P4, nullptr, 0.125, 0}, {"P9=1E-5", &TSetting::P9, nullptr, 1e-5, 0},
      {"P1=1,5", &TSetting::P1, nullptr, 0, 0},       {"Cl1=$FF", nullptr, &TSetting::Cl1, 0, 255},
      {"Cl2=0xFF", nullptr, &TSetting::Cl2, 0, 255},  {"Cl3=-16777201", nullptr, &TSetting::Cl3, 0, -16777201},
      {"Cl4=red", nullptr, &TSetting::Cl4, 0, 0},
  };
  for (const Case& c : cases) {
    TMemIniFile ini;
    ini.SetText(std::string("[S]\n") + c.line + "\n");
    TPropertiesForm::ReadParameters(ini, "s");
    if (c.real) {
      EXPECT_EQ(CurrentSetting().*c.real, c.expectReal) << c.line;
    }
    if (c.colour) {
      EXPECT_EQ(CurrentSetting().*c.colour, c.expectColour) << c.line;
    }
  }
}

TEST_F(PresetStore, GradientStylesOutsideTheRangeReadAsVertical) {
  const std::pair<const char*, TGradientStyle> cases[] = {
      {"0", gsHorizontal}, {"5", gsHorizCenter}, {"54", gsLoad}, {"55", gsVertical}, {"99", gsVertical},
      {"-1", gsVertical},  {"x", gsHorizontal},
  };
  for (const auto& [gs, style] : cases) {
    TMemIniFile ini;
    ini.SetText(std::string("[S]\nGS=") + gs + "\n");
    TPropertiesForm::ReadParameters(ini, "S");
    EXPECT_EQ(CurrentSetting().GradientStyle, style) << gs;
  }
}

TEST_F(PresetStore, ASectionWithoutKeysFallsBackToDefaultAndTheViewSaysSo) {
  Ship("[11]\n\n[Default]\nP1=2\nMap=MAP\n[12]\nP1=5\n");
  Open();
  form.ReadParams("11");
  EXPECT_EQ(form.ShownSection(), "Default");
  EXPECT_EQ(CurrentSetting().P1, 2);
  form.ReadParams("missing");
  EXPECT_EQ(form.ShownSection(), "Default");
  form.ReadParams("12");
  EXPECT_EQ(form.ShownSection(), "12");
  EXPECT_EQ(CurrentSetting().P1, 5);
  EXPECT_EQ(CurrentSetting().Map, "");  // keys missing from the section read as defaults, not from Default
}

TEST_F(PresetStore, WithoutDefaultAMissingSectionGivesAllDefaults) {
  Ship("[12]\nP1=5\n");
  Open();
  CurrentSetting().P1 = 9;
  form.ReadParams("13");
  EXPECT_EQ(CurrentSetting().P1, 0);
  EXPECT_EQ(CurrentSetting().R2, 20);
}

TEST_F(PresetStore, OpeningReadsTheFirstSection) {
  Ship("; comment\n[77]\nP1=4\n[Default]\nP1=1\n");
  Open();
  EXPECT_EQ(form.ShownSection(), "77");
  EXPECT_EQ(CurrentSetting().P1, 4);
  EXPECT_EQ(form.SectionNames(), (std::vector<std::string>{"77", "Default"}));
  // An empty store: "Default" is gone too, so every field has its default.
  std::filesystem::remove(Shipped());
  CurrentSetting().P1 = 3;
  Open();
  EXPECT_EQ(form.ShownSection(), "Default");
  EXPECT_EQ(CurrentSetting().P1, 0);
}

TEST_F(PresetStore, ThePresetListIsTheShippedSectionsThenTheUsersOwnInFileOrder) {
  // A name repeated in a file is listed once, where it first comes and as it
  // is spelt there; a user's section of a shipped name (in any letter case)
  // is the shipped one's. Case is ASCII's: "Äb" and "äb" are two names.
  Ship("[11]\n[Mixed]\nP1=1\n[MAP20]\n[11]\nP2=2\n[Äb]\n");
  std::filesystem::create_directories(User().parent_path());
  WriteFileAtomic(User(), "[map20]\nP1=1\n[New]\n[b]\n[NEW]\n[mixed]\n[äb]\n[c]\n[B]\n[ c ]\n[11]\n[]\n");
  Open();
  EXPECT_EQ(form.SectionNames(),
            (std::vector<std::string>{"11", "Mixed", "MAP20", "Äb", "New", "b", "äb", "c", ""}));
  EXPECT_EQ(form.ShownSection(), "11");
}

// The list as it was made before it went through the reader's hash table:
// each user's section compared with every name already listed.
std::vector<std::string> SectionNamesByComparingAll(const std::string& shipped, const std::string& user) {
  TMemIniFile a, b;
  a.SetText(shipped);
  b.SetText(user);
  std::vector<std::string> names = a.ReadSections();
  for (const std::string& n : b.ReadSections()) {
    bool known = false;
    for (const std::string& m : names) known = known || SameText(m, n);
    if (!known) names.push_back(n);
  }
  return names;
}

TEST_F(PresetStore, ThePresetListIsTheSameAsByComparingEveryName) {
  // Names of one to three letters of "aAbB_": many repeats and case variants
  // within and across the two files.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  auto text = [&](int sections) {
    std::string t;
    for (int i = 0; i < sections; ++i) {
      std::string name;
      for (uint32_t n = 1 + next() % 3; n > 0; --n) name += "aAbB_"[next() % 5];
      t += "[" + name + "]\nP1=" + std::to_string(i) + "\n";
    }
    return t;
  };
  for (int round = 0; round < 20; ++round) {
    const std::string shipped = text(int(next() % 40)), user = text(int(next() % 80));
    Ship(shipped);
    std::filesystem::create_directories(User().parent_path());
    WriteFileAtomic(User(), user);
    Open();
    ASSERT_EQ(form.SectionNames(), SectionNamesByComparingAll(shipped, user)) << shipped << "\n--\n" << user;
  }
}

TEST_F(PresetStore, EveryReadSeesTheFilesAsTheyAreNow) {
  // The parsed files are kept between reads: a file rewritten at once with
  // the same size (the same time of change, to the file system's clock), a
  // user's copy that comes and goes and a store moved elsewhere are each
  // read as they are.
  Ship("[12]\nP1=5\n");
  Open();
  form.ReadParams("12");
  EXPECT_EQ(CurrentSetting().P1, 5);
  std::filesystem::create_directories(User().parent_path());
  for (int v = 1; v <= 9; ++v) {
    WriteFileAtomic(User(), "[12]\nP1=" + std::to_string(v) + "\n");
    form.ReadParams("12");
    EXPECT_EQ(CurrentSetting().P1, v);
  }
  std::filesystem::remove(User());
  form.ReadParams("12");
  EXPECT_EQ(CurrentSetting().P1, 5);
  Ship("[12]\nP1=6\n");
  form.ReadParams("12");
  EXPECT_EQ(CurrentSetting().P1, 6);
  WriteFileAtomic(dir / "other.cfg", "[12]\nP1=7\n");
  form.SetStore(dir / "other.cfg", User());
  EXPECT_EQ(CurrentSetting().P1, 7);
  form.SetStore(Shipped(), User());
  EXPECT_EQ(CurrentSetting().P1, 6);
}

TEST_F(PresetStore, AValueReadFromTheStoreIsCutTo2047Characters) {
  const std::string longMap(3000, 'a');
  Ship("[5]\nMap=" + longMap + "\n");
  Open();
  form.ReadParams("5");
  EXPECT_EQ(CurrentSetting().Map.size(), 2047u);
  // A tool file's INI is read whole.
  TMemIniFile ini;
  ini.SetText("[0]\nMap=" + longMap + "\n");
  TPropertiesForm::ReadParameters(ini, "0");
  EXPECT_EQ(CurrentSetting().Map.size(), 3000u);
}

TEST_F(PresetStore, WritingGoesToTheUserCopyWhichShadowsTheShippedStore) {
  const std::string shipped = "[11]\nP1=1\nP2=2\n\n[MAP20]\nP1=3\n";
  Ship(shipped);
  Open();
  form.ReadParams("11");
  CurrentSetting().P1 = 0.1 + 0.2;  // 15 significant digits survive
  CurrentSetting().P2 = 123456789012345.0;
  CurrentSetting().P3 = 1e-5;
  CurrentSetting().Cl1 = -16777201;
  CurrentSetting().GradientStyle = gsFunc24;
  CurrentSetting().Map = "TP/wood.jpg";
  form.WriteParams("11");
  EXPECT_EQ(ReadFileBytes(Shipped()), shipped);  // the shipped store is never written

  const TSetting written = CurrentSetting();
  CurrentSetting() = TSetting();
  form.ReadParams("11");
  EXPECT_NEAR(CurrentSetting().P1, written.P1, 1e-15);
  EXPECT_EQ(CurrentSetting().P2, written.P2);
  EXPECT_EQ(CurrentSetting().P3, written.P3);
  EXPECT_EQ(CurrentSetting().Cl1, written.Cl1);
  EXPECT_EQ(CurrentSetting().GradientStyle, gsFunc24);
  EXPECT_EQ(CurrentSetting().Map, "TP/wood.jpg");
  form.ReadParams("MAP20");  // not written: still the shipped one
  EXPECT_EQ(CurrentSetting().P1, 3);
  EXPECT_EQ(form.SectionNames(), (std::vector<std::string>{"11", "MAP20"}));
}

TEST_F(PresetStore, TheUserCopyIsUtf16AndUpdatedInPlace) {
  Ship("[Default]\nP1=1\n");
  Open();
  std::filesystem::create_directories(User().parent_path());
  // A hand-made 8-bit user copy with a comment, an odd key order and another section.
  WriteFileAtomic(User(), "; mine\n[MAP0]\nMap=first\n P2 = 7 \n\n[Keep]\nP1=9\n");
  CurrentSetting() = TSetting();
  CurrentSetting().P2 = 8;
  CurrentSetting().Map = "second";
  form.WriteParams("map0");
  form.WriteParams("MAP0");  // twice: still one copy of each key
  const std::string bytes = ReadFileBytes(User());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(UserText(),
            "[MAP0]\r\nMap=second\r\nP2=8\r\nP1=0\r\nP3=0\r\nP4=0\r\nP5=0\r\nP6=0\r\nP7=0\r\nP8=0\r\nP9=0\r\n"
            "Cl1=0\r\nCl2=0\r\nCl3=0\r\nCl4=0\r\nGS=0\r\nR1=0\r\nR2=0\r\nR3=0\r\n\r\n"
            "[Keep]\r\nP1=9\r\n\r\n");
}

TEST_F(PresetStore, AFailedWriteKeepsTheFileAndTheRecord) {
  Ship("[Default]\nP1=1\n");
  Open();
  // The user's copy cannot be replaced: a folder stands where the file goes.
  std::filesystem::create_directories(User() / "blocked");
  CurrentSetting().P1 = 42;
  EXPECT_THROW(form.WriteParams("5"), EFileError);
  EXPECT_TRUE(std::filesystem::is_directory(User() / "blocked"));
  EXPECT_EQ(CurrentSetting().P1, 42);
  // A folder that cannot be made at all.
  TPropertiesForm other;
  WriteFileAtomic(dir / "plain", "x");
  other.SetStore(Shipped(), dir / "plain" / "presets.cfg");
  CurrentSetting().P1 = 42;
  EXPECT_THROW(other.WriteParams("5"), EFileError);
  EXPECT_EQ(ReadFileBytes(dir / "plain"), "x");
}

TEST(PresetStoreNames, WorkingSections) {
  for (const char* s : {"0", "9", "MAP0", "map9", "MAP999"}) EXPECT_TRUE(TPropertiesForm::IsWorkingSection(s)) << s;
  for (const char* s : {"10", "999", "MAP10", "MAP99", "MAP", "Default", ""})
    EXPECT_FALSE(TPropertiesForm::IsWorkingSection(s)) << s;
}

}  // namespace
}  // namespace qtx
