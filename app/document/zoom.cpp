/*
 * Steps a zoom percentage along a fixed table and reads typed zooms. Both step functions find
 * their place with ZoomIndexOf, and ZoomLevel turns the step back into a percentage.
 */
#include "document/zoom.h"

#include <algorithm>
#include <string>

#include "numerics/number_text.h"
#include "numerics/numerics.h"

namespace qtx {

int ZoomLevel(int index) { return ZoomLevels[size_t(std::clamp(index, 1, int(ZoomLevels.size())) - 1)]; }

uint8_t ZoomIndexOf(int value, int offset) {
  for (int i = 1; i <= int(ZoomLevels.size()); ++i) {
    const int level = ZoomLevels[size_t(i - 1)];
    // For 120 the first larger entry is 200, step 10: offset 1 gives 9, which zoom in raises to
    // 10; offset 0 gives 10, which zoom out lowers to 9.
    if (level > value) return static_cast<uint8_t>(i - offset);
    if (level == value) return static_cast<uint8_t>(i);
  }
  return static_cast<uint8_t>(ZoomLevels.size());
}

TZoomStep ZoomInStep(int scale) {
  const int last = int(ZoomLevels.size());
  if (scale > ZoomLevels.back()) return {last, scale};
  int index = ZoomIndexOf(scale, 1);
  if (index < last) ++index;
  index = std::clamp(index, 1, last);
  return {index, ZoomLevel(index)};
}

TZoomStep ZoomOutStep(int scale) {
  const int last = int(ZoomLevels.size());
  // Without this, 1800 would look up as step 17 and drop to 1200, skipping 1600.
  if (scale > ZoomLevels.back()) return {last, ZoomLevels.back()};
  int index = ZoomIndexOf(scale, 0);
  if (index > 1) --index;
  index = std::clamp(index, 1, last);
  return {index, ZoomLevel(index)};
}

bool ZoomBoxAcceptsChar(char32_t c) { return c < 32 || (c >= '0' && c <= '9') || c == '.'; }

std::optional<int> ZoomFromText(std::string_view text) {
  std::string kept;
  // A minus sign is dropped too, so "-50%" reads as 50.
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  if (kept.empty()) return std::nullopt;
  const std::optional<double> value = TryStrToFloat(kept);
  if (!value) return std::nullopt;
  // Capped before rounding so that a long run of digits still fits the integer.
  int64_t scale = Round(std::min(*value, 1e9));
  if (scale == 0) scale = 1;
  if (scale > 2000) scale = 2000;
  return static_cast<int>(scale);
}

}  // namespace qtx
