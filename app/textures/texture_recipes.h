// The P recipes: the finished texture over its MAP.
//
// Each texture family has one P recipe. It reads its preset section into
// CurrentSetting(), has the MAP of the texture code drawn (DrawTextureMap,
// which normally begins the engine's batch), reads its preset again (the MAP
// recipe replaced it), runs its chain of engine operations on the program's
// engine (Cal()) and ends the batch with EndDraw; the driver then places the
// visible result. Most chains end in a relief (R1..R3) and a modulation by the
// MAP buffer (MapTexture). A code whose MAP number selects no MAP runs the
// chain on whatever the engine holds, each operation showing its result.
//
// Families 43 and 44 hand the image to the filter gallery (GalleryRunner()):
// 43 runs the gallery's stages over the MAP and finishes their result with a
// relief and the MAP, or with MAP number 0..9 leaves the gallery's result as
// it is; 44 runs the stages alone. The preset's P2 (43) or P1 (44) becomes the
// gallery's seed scale, so another value gives another random pattern.
#pragma once

#include <string>

namespace qtx {

using TPRecipe = void (*)(const std::string& Preset);

// The P recipe of a family (1..44), or nullptr for a family without one
// (6, 8, 15, 36, 39, 41).
TPRecipe PRecipeFor(int family);

// Registers every P recipe with the generation driver under its family.
void RegisterTextureRecipes();

void TextureRecipe01(const std::string& Preset);
void TextureRecipe02(const std::string& Preset);
void TextureRecipe03(const std::string& Preset);
void TextureRecipe04(const std::string& Preset);
void TextureRecipe05(const std::string& Preset);
void TextureRecipe07(const std::string& Preset);
void TextureRecipe09(const std::string& Preset);
void TextureRecipe10(const std::string& Preset);
void TextureRecipe11(const std::string& Preset);
void TextureRecipe12(const std::string& Preset);
void TextureRecipe13(const std::string& Preset);
void TextureRecipe14(const std::string& Preset);
void TextureRecipe16(const std::string& Preset);
void TextureRecipe17(const std::string& Preset);
void TextureRecipe18(const std::string& Preset);
void TextureRecipe19(const std::string& Preset);
void TextureRecipe20(const std::string& Preset);
void TextureRecipe21(const std::string& Preset);
void TextureRecipe22(const std::string& Preset);
void TextureRecipe23(const std::string& Preset);
void TextureRecipe24(const std::string& Preset);
void TextureRecipe25(const std::string& Preset);
void TextureRecipe26(const std::string& Preset);
void TextureRecipe27(const std::string& Preset);
void TextureRecipe28(const std::string& Preset);
void TextureRecipe29(const std::string& Preset);
void TextureRecipe30(const std::string& Preset);
void TextureRecipe31(const std::string& Preset);
void TextureRecipe32(const std::string& Preset);
void TextureRecipe33(const std::string& Preset);
void TextureRecipe34(const std::string& Preset);
void TextureRecipe35(const std::string& Preset);
void TextureRecipe37(const std::string& Preset);
void TextureRecipe38(const std::string& Preset);
void TextureRecipe40(const std::string& Preset);
void TextureRecipe42(const std::string& Preset);
void TextureRecipe43(const std::string& Preset);
void TextureRecipe44(const std::string& Preset);

}  // namespace qtx
