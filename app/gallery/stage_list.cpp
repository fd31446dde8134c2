/*
 * Holds two program-wide values in function-local statics, built on first call.
 */
#include "gallery/stage_list.h"

namespace qtx {

std::vector<std::string>& StageList() {
  static std::vector<std::string> list;
  return list;
}

std::string& CurrentTexturePack() {
  static std::string pack;
  return pack;
}

}  // namespace qtx
