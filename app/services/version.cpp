/*
 * Joins the build's three version numbers with dots, without padding.
 */
#include "services/version.h"

namespace qtx {

std::string GetVersionText() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." + std::to_string(kVersionPatch);
}

}  // namespace qtx
