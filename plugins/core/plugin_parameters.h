// The 64-bit plug-in's scripting parameters: the record the host keeps in
// its parameters handle, the keys under which they are recorded and
// replayed, and the sizes of the two handles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qtx::plugin {

// Four-character codes as the host's descriptors carry them.
constexpr uint32_t FourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

inline constexpr uint32_t keyAmount = FourCC("Amnt");
inline constexpr uint32_t keyDisposition = FourCC("disP");
inline constexpr uint32_t keyIgnoreSelection = FourCC("ignS");
inline constexpr uint32_t typeMood = FourCC("mooD");
inline constexpr uint32_t unitPercent = FourCC("#Prc");
inline constexpr uint32_t enumMood[4] = {FourCC("moD0"), FourCC("moD1"), FourCC("moD2"), FourCC("moD3")};

// The key the registry descriptor is stored under.
inline constexpr const char* kPluginUniqueString = "d9543b0c-3c91-11d4-97bc-00b0d0204936";

inline constexpr int kParametersHandleSize = 6;
inline constexpr int kDataHandleSize = 96;

struct TParameters {
  int16_t percent = 50;
  int16_t disposition = 1;  // 0 to 3
  bool ignoreSelection = false;
  bool operator==(const TParameters&) const = default;
};

// The 6 bytes of the parameters handle: percent and disposition as 16-bit
// little-endian numbers, ignoreSelection as one byte, one byte unused.
std::array<uint8_t, kParametersHandleSize> StoreParameters(const TParameters& p);
TParameters LoadParameters(const std::array<uint8_t, kParametersHandleSize>& bytes);

// disposition 0, 2, 3 -> moD0, moD2, moD3; any other -> moD1.
uint32_t DispositionToEnum(int16_t disposition);
// moD0, moD2, moD3 -> 0, 2, 3; any other -> 1.
int16_t EnumToDisposition(uint32_t value);
// A replayed Amnt: the number truncated, within the 16-bit range.
int16_t AmountToPercent(double value);

// What the descriptors replay: each key that was there.
struct TReplayedParameters {
  std::optional<double> amount;
  std::optional<uint32_t> disposition;
  std::optional<bool> ignoreSelection;
};
// Applies one descriptor's keys. Whenever the host offers descriptor
// reading, ignoreSelection starts as false, so it is true only when the
// replayed action carries ignS = true.
void ApplyReplayed(TParameters& p, const TReplayedParameters& replayed);

}  // namespace qtx::plugin
