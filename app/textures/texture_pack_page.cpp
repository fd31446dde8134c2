/*
 * Looks a pack name up in a small table and derives the button caption and the download address
 * from its position; an unknown name gives -1 and therefore empty texts.
 */
#include "textures/texture_pack_page.h"
#include "services/translated_text.h"

#include <array>

namespace qtx {

namespace {
// The order counts: a pack's position here is also its index into kUrls, so both tables must grow
// together.
constexpr std::array<std::string_view, 3> kPacks = {"TP22", "TP23", "TP24"};
constexpr std::array<std::string_view, 3> kUrls = {
    "https://www.corvalin.com/download/texturepack22.zip",
    "https://www.corvalin.com/download/texturepack23.zip",
    "https://www.corvalin.com/download/texturepack24.zip",
};
}  // namespace

int TexturePackIndex(std::string_view pack) {
  for (size_t i = 0; i < kPacks.size(); ++i)
    if (pack == kPacks[i]) return int(i);
  return -1;
}

std::string TexturePackButtonCaption(std::string_view pack) {
  const int i = TexturePackIndex(pack);
  return i < 0 ? std::string()
               : TranslatedText("STexturePackDownload", "Download and Install Free Texture Pack %s",
                                std::string(pack.substr(2)));
}

std::string TexturePackDownloadUrl(std::string_view pack) {
  const int i = TexturePackIndex(pack);
  return i < 0 ? std::string() : std::string(kUrls[size_t(i)]);
}

}  // namespace qtx
