// The engine's 55 gradient styles, stored in one byte.
//
// Distinct from the gradient control's own style list: engine style s in
// 8..31 is the control's style s - 7. The drawing of the styles lives with the
// gradient operations; the engine object only keeps the current style.
#pragma once

#include <cstdint>

namespace qtx {

// clang-format off
enum TGradientStyle : uint8_t {
  gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter, gsRadial1, gsRadial2,
  gsRadialC, gsRadialT, gsRadialB, gsRadialL, gsRadialR, gsRadialTL, gsRadialTR, gsRadialBL, gsRadialBR,
  gsLinearH, gsLinearV, gsReflectedH, gsReflectedV, gsDiagonalLF, gsDiagonalLB, gsDiagonalRF, gsDiagonalRB,
  gsArrowL, gsArrowR, gsArrowU, gsArrowD, gsDiamond, gsButterfly, gsButterfly2,
  gsFunc03, gsFunc04, gsFunc05, gsFunc06, gsFunc07, gsFunc08, gsFunc09, gsFunc10, gsFunc11,
  gsFunc12, gsFunc13, gsFunc14, gsFunc15, gsFunc16, gsFunc17, gsFunc18, gsFunc19, gsFunc20,
  gsFunc21, gsFunc22, gsFunc23, gsFunc24,
  gsLoad,
};
// clang-format on

constexpr int kGradientStyleCount = 55;
static_assert(gsLoad == kGradientStyleCount - 1);

}  // namespace qtx
