// The MAP recipes: the base pattern of a texture.
//
// Each recipe reads its preset section into CurrentSetting(), draws a chain of
// engine operations over a two-colour gradient at TextureWidth() x
// TextureHeight() on the program's engine (Cal()) and ends with CopyToBuffer,
// so that the P recipe that follows can modulate its result with the MAP
// buffer. The engine stays in batch mode: the P recipe ends the drawing.
// Lengths are fractions of the texture width (ScaleToTextureWidth), so a
// preset looks alike at every size.
#pragma once

#include <string>
#include <vector>

namespace qtx {

using TMapRecipe = void (*)(const std::string& Section);

// The MAP recipe of a MAP family (1..43), or nullptr for a family without one
// (0 is the image MAP of the driver, not listed here).
TMapRecipe MapRecipeFor(int family);

// The recipes' trace (SetRecipeTrace of recipe_steps.h), which covers the
// MAP recipes and the P recipes alike.
void SetMapRecipeTrace(std::vector<std::string>* trace);

void MapRecipe01(const std::string& Section);
void MapRecipe02(const std::string& Section);
void MapRecipe03(const std::string& Section);
void MapRecipe04(const std::string& Section);
void MapRecipe05(const std::string& Section);
void MapRecipe07(const std::string& Section);
void MapRecipe09(const std::string& Section);
void MapRecipe10(const std::string& Section);
void MapRecipe11(const std::string& Section);
void MapRecipe12(const std::string& Section);
void MapRecipe13(const std::string& Section);
void MapRecipe14(const std::string& Section);
void MapRecipe16(const std::string& Section);
void MapRecipe17(const std::string& Section);
void MapRecipe18(const std::string& Section);
void MapRecipe19(const std::string& Section);
void MapRecipe20(const std::string& Section);
void MapRecipe21(const std::string& Section);
void MapRecipe22(const std::string& Section);
void MapRecipe23(const std::string& Section);
void MapRecipe24(const std::string& Section);
void MapRecipe25(const std::string& Section);
void MapRecipe26(const std::string& Section);
void MapRecipe27(const std::string& Section);
void MapRecipe28(const std::string& Section);
void MapRecipe29(const std::string& Section);
void MapRecipe30(const std::string& Section);
void MapRecipe31(const std::string& Section);
void MapRecipe32(const std::string& Section);
void MapRecipe33(const std::string& Section);
void MapRecipe34(const std::string& Section);
void MapRecipe35(const std::string& Section);
void MapRecipe37(const std::string& Section);
void MapRecipe38(const std::string& Section);
void MapRecipe40(const std::string& Section);
void MapRecipe42(const std::string& Section);
void MapRecipe43(const std::string& Section);

}  // namespace qtx
