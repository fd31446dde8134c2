// The brush sets of the brush-stroke styles: names only, so that the
// gallery's style list and its readers need none of the stamping code.
#include <array>
#include <string>
#include <string_view>

#include "effects/brush_stroke_texture.h"

namespace qtx {

const std::array<std::string_view, 39>& BrushSetCodes() {
  static constexpr std::array<std::string_view, 39> kCodes = {
      "Postimp01", "Postimp02", "Postimp03", "Postimp04",  "Postimp05", "Postimp06", "Impress01", "Impress02",
      "Impress03", "Rough01",   "Rough02",   "Pastel01",   "Postimp07", "Postimp08", "Postimp09", "Postimp10",
      "Postimp11", "Impress04", "Nouveau01", "Large01",    "Rough03",   "FeltTip01", "Pencil01",  "Tempera01",
      "Postimp12", "Postimp13", "Postimp14", "Postimp15",  "Postimp16", "Postimp17", "Postimp18", "Postimp19",
      "Postimp20", "Impress05", "Impress06", "Chalk01",    "Modern01",  "Watercolor01", "Fine01",
  };
  return kCodes;
}

std::string BrushFileList(std::string_view Code, int Count) {
  std::string list;
  for (int i = 1; i <= Count; ++i) {
    if (i > 1) list += ',';
    list += std::string(Code) + "-" + std::to_string(i) + ".cvx";
  }
  return list;
}

}  // namespace qtx
