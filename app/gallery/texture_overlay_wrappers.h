// The texture overlays of the gallery and the texture file names they and the
// Glass effect share.
#pragma once

#include <filesystem>
#include <string>

#include "textures/texture_driver.h"

namespace qtx {

// A texture name resolved to a file of the texture folder (ResolveTexturePath)
// with its extension changed to ".jpg" (added when it has none).
inline std::string TextureFileName(const std::string& Name) {
  std::filesystem::path file(ResolveTexturePath(Name));
  file.replace_extension(".jpg");
  return file.string();
}

}  // namespace qtx
