#include "textures/light_direction.h"

namespace qtx {

std::string TLightDirectionModel::AngleCaption(int angle) { return "&Angle : " + std::to_string(angle) + "\u00b0"; }

std::string TLightDirectionModel::SliderR3Change(int angle) {
  if (Auto()) Refresh();
  return AngleCaption(angle);
}

void TLightDirectionModel::SliderChanged() {
  if (!Auto()) Refresh();
}

}  // namespace qtx
