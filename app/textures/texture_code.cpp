#include "textures/texture_code.h"
