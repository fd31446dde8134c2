/*
 * Moves the alphas of a row of pictures and holds two fixed layout tables. MouseMove changes no
 * alpha, it just sets flags; Step, called repeatedly, does the moving and returns Active(), so its
 * caller knows when to stop. Several pictures can brighten in the same step, while FadeOutLayer
 * darkens one per step.
 */
#include "shell/welcome_fader.h"

#include <algorithm>

namespace qtx {

void TWelcomeFader::MouseMove(int spot) {
  if (FFading) return;
  if (spot >= 0 && spot < Count()) {
    // A picture already at 255 gets no flag, so Active() stays false and no steps run for nothing.
    if (FAlpha[spot] < 255) FFadingIn[spot] = true;
    return;
  }
  // Half-lit pictures stop rising here and fade out from the alpha they have reached.
  std::fill(FFadingIn.begin(), FFadingIn.end(), false);
  FFading = std::any_of(FAlpha.begin(), FAlpha.end(), [](int a) { return a != 0; });
}

bool TWelcomeFader::Step() {
  for (int i = 0; i < Count(); ++i) {
    if (!FFadingIn[i]) continue;
    FAlpha[i] += kStep;
    if (FAlpha[i] >= 255) {
      FAlpha[i] = 255;
      FFadingIn[i] = false;
    }
  }
  if (FFading) FadeOutLayer();
  return Active();
}

void TWelcomeFader::FadeOutLayer() {
  auto lit = std::find_if(FAlpha.begin(), FAlpha.end(), [](int a) { return a != 0; });
  // From 255, 21 steps of 12 leave 3, and the 22nd is held at 0 instead of going to -9.
  if (lit != FAlpha.end()) *lit = std::max(0, *lit - kStep);
  FFading = std::any_of(FAlpha.begin(), FAlpha.end(), [](int a) { return a != 0; });
}

void TWelcomeFader::Stop() {
  std::fill(FFadingIn.begin(), FFadingIn.end(), false);
  FFading = false;
}

bool TWelcomeFader::Active() const {
  return FFading || std::any_of(FFadingIn.begin(), FFadingIn.end(), [](bool b) { return b; });
}

}  // namespace qtx

namespace qtx {

const std::vector<TWelcomeSpotInfo>& WelcomeSpotTable() {
  // Built on the first call and kept, so the returned reference stays valid between calls.
  static const std::vector<TWelcomeSpotInfo> table = {
      {1, "Image1a", "Image1b", 317, 19, 477, 119, "SWelcomeHelp", "Help"},
      {2, "Image2a", "Image2b", 510, 164, 670, 264, "SWelcomeDownloads", "Download Center"},
      {3, "Image3a", "Image3b", 434, 393, 594, 493, "SWelcomeTutorials", "Tutorials"},
      {4, "Image4a", "Image4b", 197, 393, 357, 493, "SWelcomeLibrary", "Filter Library"},
      {5, "Image5a", "Image5b", 122, 164, 282, 264, "SWelcomeNew", "New Image"},
      {6, "Image6", "", 281, 206, 514, 352, "SWelcomeSite", "Visit the Corvalin Web Site"},
      {7, "ImageFacebook", "", 741, 3, 789, 51, "", ""},
  };
  return table;
}

const std::vector<TWelcomeLine>& WelcomeLines() {
  static const std::vector<TWelcomeLine> lines = {
      {"SWelcomeTagline", "Textures, effects and layers", 22, 98, 290, 22, 13},
      {"SWelcomeChoose", "Choose where to start", 0, 498, kWelcomeWidth, 20, 12},
  };
  return lines;
}

}  // namespace qtx
