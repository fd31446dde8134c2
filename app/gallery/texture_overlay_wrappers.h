// The texture overlays of the gallery: a relief picture embossed by the
// image engine, tiled and laid over the picture as lighting. The twenty
// named textures ("Brick" .. "Rough 3") read a picture of the program's
// texture folder (or the file the user loaded on the Texture page); "Mix
// From Buffer#1" .. "#3" take a work buffer of the stage list.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gr32/bitmap32.h"

namespace qtx {

class TGalleryContext;

// The texture picture of a name: the name resolved to a file of the texture
// folder (ResolveTexturePath) with its extension changed to ".jpg" (added
// when it has none).
std::string TextureFileName(const std::string& Name);

// The named texture effects and the picture each reads.
struct TNamedTexture {
  std::string_view Effect, File;
};
inline constexpr std::array<TNamedTexture, 20> kNamedTextures = {{
    {"Brick", "emboss0002.jpg"},
    {"Puzzle", "Puzzle.jpg"},
    {"Bark", "emboss0003.jpg"},
    {"Electronic", "emboss0004.jpg"},
    {"Canvas 1", "emboss0005.jpg"},
    {"Lines 1", "emboss006.jpg"},
    {"Lines 2", "emboss009.jpg"},
    {"Canvas 2", "emboss010.jpg"},
    {"Canvas 3", "emboss011.jpg"},
    {"Canvas 4", "emboss012.jpg"},
    {"Feathers", "Feathers.jpg"},
    {"Rough 4", "Footprints.jpg"},
    {"Frosted Glass", "Frosted Glass.jpg"},
    {"Grid", "Glass007.jpg"},
    {"Lines 3", "Lines.jpg"},
    {"Rough 1", "Mountains 1.jpg"},
    {"Rough 2", "Rust Flakes.jpg"},
    {"Snake Skin", "Snake Skin.jpg"},
    {"Strands", "Strands 1.jpg"},
    {"Rough 3", "Stucco 2.jpg"},
}};

// The pictures the named textures are tiled four times as densely with.
inline constexpr std::string_view kFineGrainedTextures =
    "emboss0002.jpg,emboss0003.jpg,emboss0004.jpg,emboss0005.jpg,emboss006.jpg,emboss009.jpg,emboss010.jpg,"
    "emboss011.jpg,emboss012.jpg,Glass007.jpg";
// True when FileName occurs in that list (a substring test of the name alone).
bool IsFineGrainedTexture(std::string_view FileName);

// The lighting coefficient of the overlay for the page's "Light Intensity"
// and "Relief": Round(single(I - I x (I / (max(R, 25) x 4.5))) / 100 x 50).
int TextureLightCoeff(int Intensity, int Relief);

// Loads a texture picture into `bitmap` through the program's picture loader.
// A missing file is reported by the loader, one that cannot be read through
// the gallery's host; either leaves `bitmap` as it was and gives false.
bool LoadTexturePicture(TGalleryContext& g, const std::string& FileName, TBitmap32& bitmap);

// The shared wrapper of the named textures, and the buffer mix (Index 1..3).
void ExeTexture(TGalleryContext& g, const std::string& FileName);
void ExeTextureFromBuffer(TGalleryContext& g, int Index);

}  // namespace qtx
