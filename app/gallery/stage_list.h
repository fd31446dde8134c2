// The filter gallery's stage list: one text line per stage of the chain that
// the gallery runs. User tools carry their stages and install them here.
#pragma once

#include <string>
#include <vector>

namespace qtx {

std::vector<std::string>& StageList();

}  // namespace qtx
