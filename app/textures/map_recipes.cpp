#include "textures/map_recipes.h"

// Being written on its own branch; until it lands no MAP recipe draws.
namespace qtx {
TMapRecipe MapRecipeFor(int) { return nullptr; }
void SetMapRecipeTrace(std::vector<std::string>*) {}
}  // namespace qtx
