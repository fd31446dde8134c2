// TSetting: the parameter record of one texture.
#pragma once

#include <string>

#include "engine/cal.h"
#include "engine/gradient_style.h"

namespace qtx {

struct TSetting {
  // P1..P9: the recipe's parameters (0 marks one the recipe does not use).
  double P1 = 0, P2 = 0, P3 = 0, P4 = 0, P5 = 0, P6 = 0, P7 = 0, P8 = 0, P9 = 0;
  // P1..P9 by number (1..9).
  double& P(int n) { return this->*kPFields[n - 1]; }
  double P(int n) const { return this->*kPFields[n - 1]; }
  TColor Cl1 = 0, Cl2 = 0, Cl3 = 0, Cl4 = 0;
  TGradientStyle GradientStyle = gsHorizontal;
  // A MAP number, a gradient preset name, a file reference or a list of files, by family.
  std::string Map;
  // Relief grey value, relief coefficient, light direction in degrees.
  double R1 = 0, R2 = 0, R3 = 0;

 private:
  static constexpr double TSetting::*kPFields[9] = {&TSetting::P1, &TSetting::P2, &TSetting::P3,
                                                   &TSetting::P4, &TSetting::P5, &TSetting::P6,
                                                   &TSetting::P7, &TSetting::P8, &TSetting::P9};
};

}  // namespace qtx
