// The welcome window's hot spots as they light up and go dark: the master
// alpha of each hover picture, stepped by a timer (every 4 ms) instead of a
// loop that holds the program.
//
//  - The pointer over a hot spot: its hover picture fades in, 12 a step,
//    until 255 (a step that would pass 255 gives 255).
//  - The pointer over no hot spot: each hover picture that is not dark fades
//    out, one after the other, 12 a step down to 0; while one fades out
//    (WelcomeFading()), pointer moves are ignored.
#pragma once

#include <vector>

namespace qtx {

class TWelcomeFader {
 public:
  static constexpr int kStep = 12;
  static constexpr int kStepMs = 4;

  explicit TWelcomeFader(int spots) : FAlpha(spots, 0), FFadingIn(spots, false) {}

  // The pointer moved over hot spot `spot` (-1: over none). Ignored while a
  // fade-out runs.
  void MouseMove(int spot);
  // One timer step; false when nothing moves any more.
  bool Step();
  // Every fade ends at once (the window closes).
  void Stop();

  // A fade-out runs: pointer moves are ignored.
  bool WelcomeFading() const { return FFading; }
  bool Active() const;
  int Alpha(int spot) const { return FAlpha.at(spot); }
  int Count() const { return static_cast<int>(FAlpha.size()); }

 private:
  // One step of the fade-out: the first hover picture still lit goes down by
  // kStep (not below 0); the next one follows once it is dark.
  void FadeOutLayer();
  std::vector<int> FAlpha;
  std::vector<bool> FFadingIn;
  bool FFading = false;
};

// The welcome pictures' names and places: Tag, normal picture, hover picture
// (empty for none), place (left, top, right, bottom), and the caption the
// window writes on the picture in the language in use (its key in the
// language table and its English text; none for the social page's button).
struct TWelcomeSpotInfo {
  int Tag;
  const char* Normal;
  const char* Hover;
  int Left, Top, Right, Bottom;
  const char* CaptionKey;
  const char* Caption;
};
const std::vector<TWelcomeSpotInfo>& WelcomeSpotTable();
inline constexpr int kWelcomeWidth = 792;
inline constexpr int kWelcomeHeight = 522;

// The two lines the window writes on its background, under the product's
// name and at the bottom: key, English text, place (left, top, width,
// height) and letter height in pixels.
struct TWelcomeLine {
  const char* Key;
  const char* English;
  int Left, Top, Width, Height, PixelSize;
};
const std::vector<TWelcomeLine>& WelcomeLines();

}  // namespace qtx
