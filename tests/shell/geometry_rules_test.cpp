// The main window's zoom steps and typed zooms, the short-cut hook's rules,
// the hidden key sequence and the Image menu's enabling rules, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "os/folders.h"
#include "shell/image_menu_rules.h"
#include "shell/shortcut_rules.h"
#include "shell/sister_program.h"
#include "document/zoom.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(GeometryZoom, StepsInAndOutFromListedAndTypedZooms) {
  struct Case {
    int scale, in, inIndex, out, outIndex;
  } cases[] = {
      {100, 200, 10, 75, 8},      // a listed zoom: its neighbours
      {150, 200, 10, 100, 9},     // a typed zoom: the entries around it
      {1, 5, 2, 1, 1},            // the first entry is the floor
      {1600, 1600, 17, 1200, 16}, // the last entry is the ceiling
      {2, 5, 2, 1, 1},
      {33, 50, 6, 25, 4},
      {2000, 2000, 17, 1600, 17}, // above the table: in keeps it, out gives the last entry
      {1601, 1601, 17, 1600, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const TZoomStep in = ZoomInStep(c.scale), out = ZoomOutStep(c.scale);
    EXPECT_EQ(in.Scale, c.in);
    EXPECT_EQ(in.Index, c.inIndex);
    EXPECT_EQ(out.Scale, c.out);
    EXPECT_EQ(out.Index, c.outIndex);
    EXPECT_GE(in.Index, 1);
    EXPECT_LE(in.Index, 17);
  }
}

TEST(GeometryZoom, TypedTextKeepsDigitsAndSeparatorRoundsAndClamps) {
  struct Case {
    const char* text;
    std::optional<int> scale;
  } cases[] = {
      {"2.5", 2},        // halves to even
      {"3.5 %", 4},
      {"0", 1},          // 0 becomes 1
      {"5000", 2000},    // held at 2000
      {"99999999999999999999", 2000},
      {"33 %", 33},
      {"1a2b0 %", 120},  // only digits and '.' count, in order
      {"abc", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},  // no number: nothing changes
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomFromText(c.text), c.scale) << c.text;
  for (char32_t ch : {U'0', U'9', U'.', U'\r', U'\b'}) EXPECT_TRUE(ZoomBoxAcceptsChar(ch));
  for (char32_t ch : {U'a', U'%', U' ', U',', U'-', U'\u00E9'}) EXPECT_FALSE(ZoomBoxAcceptsChar(ch));
}

TEST(GeometryShortCuts, TextureWindowLettersActOnceAndAltIsTakenInTiledModes) {
  struct Step {
    uint16_t key;
    const char* window;
    bool edit, viewOnly;
    bool drop, handled, help;
    uint16_t last;  // LastShortCutKey afterwards
  } steps[] = {
      {'G', "Variations", false, false, false, false, false, 'G'},
      {'G', "Variations", false, false, true, false, false, 'G'},   // held: dropped
      {'H', "ParametersForm", false, false, false, false, false, 'H'},
      {kShortCutEnter, "ParametersForm", false, false, false, false, false, kShortCutEnter},
      {kShortCutEnter, "ParametersForm", false, false, true, false, false, kShortCutEnter},
      {'G', "MainFormQTX", false, false, false, false, false, kShortCutEnter},  // other windows: untouched
      {'5', "MainFormQTX", false, false, false, false, false, 0},   // not a letter: cleared anywhere
      {'G', "Variations", false, false, false, false, false, 'G'},
      {kShortCutAlt, "FullForm", false, false, false, false, false, 0},
      {kShortCutAlt, "FullForm", true, false, false, true, false, 0},
      {kShortCutAlt, "FullForm", false, true, false, true, false, 0},
      {kShortCutF1, "MainFormQTX", true, true, false, false, true, 0},
  };
  uint16_t last = 0;
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    const TShortCutOutcome out = AppShortCutRule({s.key, s.window, s.edit, s.viewOnly}, last);
    EXPECT_EQ(out.DropKey, s.drop);
    EXPECT_EQ(out.Handled, s.handled);
    EXPECT_EQ(out.OpenHelp, s.help);
    EXPECT_EQ(last, s.last);
  }
}

TEST(GeometryShortCuts, HiddenSequenceFollowsItsMarks) {
  const auto& k = THiddenKeySequence::Letters;
  THiddenKeySequence seq;
  // Without Ctrl nothing counts.
  for (uint16_t key : k) seq.KeyDown(key, false);
  EXPECT_FALSE(seq.Mark(0));
  // Out of order: a later letter needs the mark before it.
  seq.KeyDown(k[1], true);
  EXPECT_FALSE(seq.Mark(1));
  for (uint16_t key : k) seq.KeyDown(key, true);
  EXPECT_TRUE(seq.Complete());
  seq.Reset();
  // Another key after three marks clears them; before that it changes nothing.
  seq.KeyDown(k[0], true);
  seq.KeyDown('Z', true);
  EXPECT_TRUE(seq.Mark(0));
  seq.KeyDown(k[1], true);
  seq.KeyDown(k[2], true);
  seq.KeyDown('Z', true);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(seq.Mark(i));
  // The first letter restarts whatever the state.
  seq.KeyDown(k[0], true);
  seq.KeyDown(k[1], true);
  seq.KeyDown(k[0], true);
  seq.KeyDown(k[2], true);
  seq.KeyDown(k[3], true);
  EXPECT_TRUE(seq.Complete());
  EXPECT_FALSE(HiddenSequenceMessage().empty());
}

TEST(GeometryImageMenu, CropRule) {
  EXPECT_TRUE(CropToSelectionEnabled(0));
  EXPECT_FALSE(CropToSelectionEnabled(-1));
}

TEST(GeometrySisterProgram, PathComesFromTheSharedSettingsFile) {
  test::TTempDir dir;
  SetDocumentsFolderOverride(dir.Path);
  EXPECT_EQ(ReadSisterProgramPath(), "");  // no file
  std::filesystem::create_directories(dir.Path / "Corvalin MS");
  test::WriteBytes(dir.Path / "Corvalin MS" / "Corvalin MS.ini", "[Install]\r\nVKD=/opt/bench/bench\r\n");
  EXPECT_EQ(GetSharedIniPath(), dir.Path / "Corvalin MS" / "Corvalin MS.ini");
  EXPECT_EQ(ReadSisterProgramPath(), "/opt/bench/bench");
  SetDocumentsFolderOverride({});
}

}  // namespace
}  // namespace qtx
