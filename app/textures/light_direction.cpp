/*
 * Splits the preview refresh between two slider events: with Auto Preview on each value change
 * refreshes, with it off the release does, so neither duplicates the other.
 */
#include "textures/light_direction.h"
#include "services/translated_text.h"
#include "textures/format_slider_caption.h"
#include "textures/slider_captions.h"

namespace qtx {

std::string TLightDirectionModel::AngleCaption(int angle) {
  return FormatSliderCaption(TranslatedText("SLabelR3", kLabelR3Text), angle);
}

std::string TLightDirectionModel::SliderR3Change(int angle) {
  if (Auto()) Refresh();
  return AngleCaption(angle);
}

void TLightDirectionModel::SliderChanged() {
  if (!Auto()) Refresh();
}

}  // namespace qtx
