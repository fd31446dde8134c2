// The texture-pack page: which free texture pack a tool needs, the page's
// button text, banner and download address for it.
#pragma once

#include <string>
#include <string_view>

namespace qtx {

// The banner of a pack: 0 for "TP22", 1 for "TP23", 2 for "TP24", -1 for
// any other name (the page then keeps its text and picture).
int TexturePackIndex(std::string_view pack);
// "Download and Install Free Texture Pack 22" (23, 24); empty for another name.
std::string TexturePackButtonCaption(std::string_view pack);
// Where the pack is downloaded from; empty for another name.
std::string TexturePackDownloadUrl(std::string_view pack);

// The page's banner pictures are this size.
constexpr int kTexturePackBannerWidth = 450;
constexpr int kTexturePackBannerHeight = 230;

}  // namespace qtx
