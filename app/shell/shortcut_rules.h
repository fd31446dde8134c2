// The main window's application-wide key rules, as plain functions of the
// key and the program's state: the short-cut hook that lets a held-down
// letter of the two texture windows act once and keeps Alt from the menu bar
// while the tiled view is up, and the hidden four-letter Ctrl sequence whose
// message the idle handler shows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qtx {

// Key codes as the rules see them: letters 'A' to 'Z' (65 to 90) as
// themselves, and these few others; any other key is some other code.
inline constexpr uint16_t kShortCutEnter = 13;
inline constexpr uint16_t kShortCutAlt = 18;
inline constexpr uint16_t kShortCutF1 = 112;

struct TShortCutInput {
  uint16_t Key = 0;
  // The name of the active window ("Variations", "ParametersForm", ...).
  std::string_view ActiveFormName;
  // The tiled view was opened by "&Edit Texture Tiled" or "&View Texture Tiled".
  bool TiledEditMode = false;
  bool TiledViewOnlyMode = false;
};

struct TShortCutOutcome {
  bool DropKey = false;   // the key goes nowhere (its code becomes 0)
  bool Handled = false;   // the key is taken (the menu bar never sees it)
  bool OpenHelp = false;  // the main window's help topic is opened
};

// One short-cut key: a letter or Enter in the variations or the parameters
// window equal to LastShortCutKey is dropped, another becomes
// LastShortCutKey; any key that is neither a letter nor Enter clears it.
// Alt is taken while either tiled mode is set. F1 opens the help (not taken).
TShortCutOutcome AppShortCutRule(const TShortCutInput& in, uint16_t& LastShortCutKey);

// The hidden sequence: four letters typed with Ctrl held. The first letter
// sets the first mark whatever the state; each later letter sets its mark
// only while the mark before it is set; a key that is none of the four,
// pressed while the first three marks are set, clears all four; any other
// key changes nothing.
class THiddenKeySequence {
 public:
  static constexpr std::array<uint16_t, 4> Letters = {'P', 'L', 'U', 'M'};

  // A key pressed; keys without Ctrl are ignored.
  void KeyDown(uint16_t key, bool ctrl);
  bool Complete() const { return FMarks[0] && FMarks[1] && FMarks[2] && FMarks[3]; }
  void Reset() { FMarks = {}; }
  bool Mark(int i) const { return FMarks[size_t(i)]; }

 private:
  std::array<bool, 4> FMarks{};
};

// The message shown when the hidden sequence is complete.
std::string_view HiddenSequenceMessage();

}  // namespace qtx
