/*
 * Converts TParameters to and from the 6-byte record and the descriptors' codes, and merges
 * replayed keys into it.
 */
#include "plugin_parameters.h"

#include <cmath>
#include <limits>

namespace qtx::plugin {

std::array<uint8_t, kParametersHandleSize> StoreParameters(const TParameters& p) {
  // 300 is 0x012C and is stored as the bytes 2C 01; a negative number passes through uint16_t and
  // comes back unchanged in LoadParameters.
  const uint16_t percent = uint16_t(p.percent), disposition = uint16_t(p.disposition);
  return {uint8_t(percent & 0xFF), uint8_t(percent >> 8), uint8_t(disposition & 0xFF), uint8_t(disposition >> 8),
          uint8_t(p.ignoreSelection ? 1 : 0), 0};
}

TParameters LoadParameters(const std::array<uint8_t, kParametersHandleSize>& b) {
  TParameters p;
  p.percent = int16_t(uint16_t(b[0] | (b[1] << 8)));
  p.disposition = int16_t(uint16_t(b[2] | (b[3] << 8)));
  p.ignoreSelection = b[4] != 0;
  return p;
}

uint32_t DispositionToEnum(int16_t disposition) {
  switch (disposition) {
    case 0:
      return enumMood[0];
    case 2:
      return enumMood[2];
    case 3:
      return enumMood[3];
    default:
      return enumMood[1];
  }
}

int16_t EnumToDisposition(uint32_t value) {
  if (value == enumMood[0]) return 0;
  if (value == enumMood[2]) return 2;
  if (value == enumMood[3]) return 3;
  return 1;
}

int16_t AmountToPercent(double value) {
  // NaN would fail both range tests below and reach the int16_t cast, which is undefined for it.
  // Otherwise 72.9 gives 72 and 1e6 gives 32767.
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (t >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return int16_t(t);
}

void ApplyReplayed(TParameters& p, const TReplayedParameters& r) {
  // Has to come before the keys are applied; percent and disposition have no such reset and keep
  // their values when their key is absent.
  p.ignoreSelection = false;
  if (r.amount) p.percent = AmountToPercent(*r.amount);
  if (r.disposition) p.disposition = EnumToDisposition(*r.disposition);
  if (r.ignoreSelection) p.ignoreSelection = *r.ignoreSelection;
}

}  // namespace qtx::plugin
