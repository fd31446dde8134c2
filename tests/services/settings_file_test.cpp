/*
 * Checks the helpers that keep window placement, quoted and encoded strings, the MDI child list
 * and folder paths in ini settings. Most tests write through a helper into an in-memory ini
 * object, then look at the raw keys or read them back through the matching helper, so both
 * directions must agree. The path test works on disk instead and relies on folder overrides that
 * outlive a single call.
 */
#include <gtest/gtest.h>

#include "os/folders.h"
#include "services/settings_file.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(SettingsFile, PlacementKeysAreWrittenTwiceAndTheScreenSuffixWins) {
  TMemIniFile ini;
  TWindowPlacement p;
  p.Flags = 2;
  p.ShowCmd = 3;
  p.NormalRect = TRect{10, 10, 810, 610};
  WritePlacementKeys(ini, "TLevelsForm", p, 96, 1920, 1080);
  EXPECT_EQ(ini.ReadSection("TLevelsForm"),
            (std::vector<std::string>{"Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos(1920x1080)", "MinMaxPos",
                                      "NormPos(1920x1080)", "NormPos"}));
  EXPECT_EQ(ini.ReadString("TLevelsForm", "NormPos(1920x1080)", ""), "10,10,810,610");
  // Only the plain key changes, so the two copies now differ and show which one a read used:
  // 1920x1080 still finds its own 10,10,810,610, while 1280x1024 has no key of its own and falls
  // back to 0,0,800,600.
  ini.WriteString("TLevelsForm", "NormPos", "0,0,800,600");

  const TWindowPlacement current{0, 1, {}, {}, TRect{5, 5, 105, 105}};
  TReadPlacement same = ReadPlacementKeys(ini, "TLevelsForm", current, 96, 1920, 1080);
  EXPECT_TRUE(same.PositionStored);
  EXPECT_EQ(same.Placement.NormalRect, (TRect{10, 10, 810, 610}));
  TReadPlacement other = ReadPlacementKeys(ini, "TLevelsForm", current, 96, 1280, 1024);
  EXPECT_EQ(other.Placement.NormalRect, (TRect{0, 0, 800, 600}));
  // Another pixel density keeps the window where it is.
  TReadPlacement dense = ReadPlacementKeys(ini, "TLevelsForm", current, 120, 1920, 1080);
  EXPECT_FALSE(dense.PositionStored);
  EXPECT_EQ(dense.Placement.NormalRect, current.NormalRect);
  // The show command is still taken from the section when the position is refused: the stored 3
  // gives Maximized, where the 1 in current would give Normal.
  EXPECT_EQ(StateFromShowCmd(dense.Placement.ShowCmd, TWindowState::Normal), TWindowState::Maximized);
  // No section: nothing stored, show command 0 keeps the default state.
  TReadPlacement none = ReadPlacementKeys(ini, "TOther", current, 96, 1920, 1080);
  EXPECT_FALSE(none.PositionStored);
  EXPECT_EQ(StateFromShowCmd(none.Placement.ShowCmd, TWindowState::Maximized), TWindowState::Maximized);
}

TEST(SettingsFile, ShowCommandsMapToStates) {
  struct Case {
    int cmd;
    TWindowState state;
  } cases[] = {{1, TWindowState::Normal},    {5, TWindowState::Normal},    {9, TWindowState::Normal},
               {2, TWindowState::Minimized}, {6, TWindowState::Minimized}, {7, TWindowState::Minimized},
               {3, TWindowState::Maximized}, {4, TWindowState::Normal},    {0, TWindowState::Normal}};
  for (const Case& c : cases) EXPECT_EQ(StateFromShowCmd(c.cmd, TWindowState::Normal), c.state) << c.cmd;
}

TEST(SettingsFile, QuotedValuesComeBackWithTheirQuotes) {
  TMemIniFile ini;
  for (const char* v : {"\"quoted\"", "'single'", "plain", "\"", "\"half"}) {
    WriteQuotedString(ini, "S", "K", v);
    // A second ini object parses the saved text, so the quotes must survive the file format and
    // not just the in-memory store. A lone or unbalanced quote counts too.
    TMemIniFile back;
    back.SetText(ini.GetText());
    EXPECT_EQ(ReadQuotedString(back, "S", "K", ""), v);
  }
}

TEST(SettingsFile, StoredValuesRoundTripAndAreNotPlain) {
  for (const char* key : {"RoofKit", "HarborMistPeak"}) {
    const std::string value = "Gallery=12, Filter \"Glass\" \xC3\xA9";
    const std::string enc = EncodeStoredValue(value, key);
    EXPECT_EQ(enc.find("Glass"), std::string::npos);
    EXPECT_EQ(DecodeStoredValue(enc, key).value_or(""), value);
  }
  // Undecodable text gives no value at all, which a caller can tell apart from a stored empty
  // string.
  EXPECT_FALSE(DecodeStoredValue("ABC", "RoofKit").has_value());
  EXPECT_FALSE(DecodeStoredValue("ZZ", "RoofKit").has_value());
}

TEST(SettingsFile, MdiChildListIsWrittenAndReadBackwards) {
  TMemIniFile ini;
  SaveMdiChildList(ini, {"TView", "TLevelsForm"});
  EXPECT_EQ(ini.ReadInteger("MDI Children", "Count", 0), 2);
  EXPECT_EQ(ini.ReadString("MDI Children", "Item0", ""), "TView");
  EXPECT_EQ(RestoreMdiChildList(ini), (std::vector<std::string>{"TLevelsForm", "TView"}));
  // Saving an empty list removes the whole section, so no old items are left to restore.
  SaveMdiChildList(ini, {});
  EXPECT_FALSE(ini.SectionExists("MDI Children"));
}

TEST(SettingsFile, SettingsPathIsCreatedUnderTheDocumentsFolder) {
  test::TTempDir dir;
  SetDocumentsFolderOverride(dir.Path / "Docs");
  const auto path = DefaultSettingsIniPath();
  EXPECT_EQ(path, dir.Path / "Docs" / "Corvalin" / "qtx.ini");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path / "Docs" / "Corvalin"));
  // The override would otherwise still point into the temporary folder in later tests. A failed
  // EXPECT does not leave the test, so this reset runs even then.
  SetDocumentsFolderOverride({});
  SetWorkFolderOverride(dir.Path / "work");
  EXPECT_TRUE(std::filesystem::is_directory(GetWorkFolder()));
  SetWorkFolderOverride({});
}

}  // namespace
}  // namespace qtx
