#include "textures/texture_code.h"

// Being written on its own branch; until it lands no code is usable.
namespace qtx {
bool ValidateTextureCode() { return false; }
bool ReadCustomTexture() { return false; }
}  // namespace qtx
