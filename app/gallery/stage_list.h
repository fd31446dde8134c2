// What the filter gallery shares with the texture generator and its tool
// files: the stage list, one text line per stage of the chain that the
// gallery runs (user tools carry their stages and install them here), and the
// texture pack that the gallery's last run needs.
#pragma once

#include <string>
#include <vector>

namespace qtx {

std::vector<std::string>& StageList();

// "TP22", "TP23", "TP24" after a run of an effect that draws from a texture
// pack; empty otherwise (and at start).
std::string& CurrentTexturePack();

}  // namespace qtx
