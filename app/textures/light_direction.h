// The light direction window's model: one angle slider whose moves ask the
// texture parameters dialog to refresh its preview.
//
// With the dialog's Auto Preview on, the preview follows every value the
// slider passes (OnChange); with it off, it is refreshed once when the slider
// is released (OnChanged). The angle itself is not handed to the parameter
// record: the relief's light direction stays the dialog's own slider.
#pragma once

#include <functional>
#include <string>

namespace qtx {

// The slider: 0 to 360 degrees in steps of 45.
constexpr int kLightAngleMin = 0;
constexpr int kLightAngleMax = 360;
constexpr int kLightAngleStep = 45;

class TLightDirectionModel {
 public:
  // The label's text for an angle: "&Angle : <angle>°".
  static std::string AngleCaption(int angle);

  // The dialog's Auto Preview button is down (false when unset).
  std::function<bool()> AutoPreview;
  // The dialog's preview refresh (its SetVariations).
  std::function<void()> RefreshPreview;

  // The slider's value changed: the caption for the label; the preview is
  // refreshed when Auto Preview is on.
  std::string SliderR3Change(int angle);
  // The slider was released: the preview is refreshed when Auto Preview is off.
  void SliderChanged();

 private:
  bool Auto() const { return AutoPreview && AutoPreview(); }
  void Refresh() const {
    if (RefreshPreview) RefreshPreview();
  }
};

}  // namespace qtx
