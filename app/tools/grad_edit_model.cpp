/*
 * Makes random gradients and keeps the gradient the dialog was opened with as a colour source.
 * FormShow has to run before btnGenerateClick when Hue is set, because the colours are then read
 * from the ramp it draws.
 */
#include "tools/grad_edit_model.h"

#include <algorithm>

#include "effects/effect_services.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "engine/gradient_string.h"

namespace qtx {

int MainRandomRange(int AFrom, int ATo) {
  return AFrom > ATo ? MainRandom(AFrom - ATo) + ATo : MainRandom(ATo - AFrom) + AFrom;
}

TGradEditModel::TGradEditModel() : SnapshotRamp(256, 5) {}

void TGradEditModel::SetGradientText(std::string_view gradient) { StringToGradient(gradient, GradientEditor); }

std::string TGradEditModel::GradientText() const { return GradientToString(GradientEditor); }

void TGradEditModel::FormShow() {
  // The snapshot is a separate copy, so repeated clicks keep sampling the colours of the opening
  // gradient and not those of the last random result.
  StringToGradient(GradientToString(GradientEditor), Snapshot);
  SnapshotRamp.SetSize(256, 5);
  Snapshot.DrawToBitmap(SnapshotRamp, false);
}

void TGradEditModel::btnGenerateClick() {
  // The upper bound is exclusive, hence the + 1: 2 and 10 give 2 to 10 nodes.
  const int count = MainRandomRange(Mini, Maxi + 1);
  if (count <= 0) return;
  // A level 0..255 of a percentage range: Round(RandomRange(low, high + 1) / 100 x 255).
  auto level = [](int low, int high) {
    // A drawn 20 percent becomes 20 / 100 x 255 = 51.
    return static_cast<int>(Round(MainRandomRange(low, high + 1) / 100.0 * 255));
  };
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  for (int i = 0; i < count; ++i) {
    const auto p = static_cast<float>(MainRandomFloat());
    int H = 0, S = 0, L = 0;
    if (Hue) {
      const float c = std::clamp(p, 0.1f, 0.9f);
      // The clamp keeps to columns 26 to 230: a position of 0.95 is held to 0.9, and 230.4 rounds
      // to 230. The stop itself keeps the unclamped position.
      const int x = static_cast<int>(Round(c * 256.0));
      RGBToHSLInt(SnapshotRamp.Pixel(std::min(x, SnapshotRamp.Width() - 1), 2), H, S, L);
    } else {
      H = level(HM, HP);
      S = level(SM, SP);
      L = level(LM, LP);
    }
    colors.push_back(HSLToRGBInt(H, S, L) | 0xFF000000u);
    stops.push_back(p);
  }
  GradientEditor.SetGradient(colors, stops);
  GradientEditor.SetSelectedIndex(count - 1);
  TColor32 color = 0;
  float stop = 0;
  GradientEditor.GetSelected(color, stop);
  GradientEditor.SetStop(stop, GradientEditor.SelectedIndex());
}

}  // namespace qtx
