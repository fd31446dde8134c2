// The engine's multi-stop gradients: the working gradient (the parameters
// dialog's gradient editor) drawn in stripes in six layouts, and the picture
// style gsLoad.
#pragma once

#include <filesystem>
#include <string_view>

#include "gr32/bitmap32.h"

namespace qtx {

// Dst := Src turned by Angle degrees about its centre (positive turns
// counter-clockwise on the screen), sized to the turned bounds and cleared to
// $FF7F7F7F first; nearest-pixel sampling.
void RotateInto(const TBitmap32& Src, TBitmap32& Dst, int Angle);

// Where a texture picture reference ("Gradient.jpg", "Sub\Name.png", or a
// full path) lies: a full path as it is, otherwise under the program folder's
// Data/Textures, with Windows separators taken as folder separators.
std::filesystem::path ResolveGradientPicture(std::string_view ref);

// The MAP record's text that names the image source as the gsLoad picture.
constexpr const char* kFromImageSource = "FromImageSource";

}  // namespace qtx
