// The zoom steps of the document windows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qtx {

// 17 percentages, indexed from 1 (entry 9 is 100).
inline constexpr std::array<int, 17> ZoomLevels = {1, 5, 10, 25, 33, 50, 67, 75, 100,
                                                   200, 300, 400, 500, 600, 800, 1200, 1600};

// The zoom percentage of 1-based step `index` (held to the table).
int ZoomLevel(int index);

// Walks the table from step 1 up: at the first entry greater than value it
// gives that step minus offset (8-bit arithmetic), at an entry equal to value
// that step. Zoom in asks with offset 1 and then goes one step up, zoom out
// asks with offset 0 and goes one step down. A value past the last entry
// gives the last step.
uint8_t ZoomIndexOf(int value, int offset);

// A zoom command's result: the step and the zoom in per cent.
struct TZoomStep {
  int Index = 9;
  int Scale = 100;
};
// "Zoom In" and "Zoom Out" from a zoom (a step of the table or a typed one):
// the next entry up (down), held to the table's ends. A typed zoom above the
// last entry has no larger entry: zoom in keeps it (at the last step), zoom
// out gives the last entry.
TZoomStep ZoomInStep(int scale);
TZoomStep ZoomOutStep(int scale);

// The zoom box takes control characters, digits and '.' (the program's
// decimal separator); any other printable character is dropped.
bool ZoomBoxAcceptsChar(char32_t c);
// The zoom typed in the zoom box: its digits and '.' kept in order, read as
// a number and rounded (halves to even); 0 becomes 1 and anything above 2000
// becomes 2000. Nothing when no digit or '.' is left, or when what is left
// is no number ("1.2.3").
std::optional<int> ZoomFromText(std::string_view text);

}  // namespace qtx
