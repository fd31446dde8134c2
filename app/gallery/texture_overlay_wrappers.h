// What the texture overlays share with the other wrapper groups.
#pragma once

#include <filesystem>
#include <string>

#include "textures/texture_driver.h"

namespace qtx {

// The picture file of a named texture: the name resolved to a file of a
// Data\Textures folder (ResolveTexturePath) with the extension ".jpg".
inline std::string TextureFileName(const std::string& Name) {
  std::filesystem::path file(ResolveTexturePath(Name));
  file.replace_extension(".jpg");
  return file.string();
}

}  // namespace qtx
