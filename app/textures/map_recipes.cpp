#include "textures/map_recipes.h"
