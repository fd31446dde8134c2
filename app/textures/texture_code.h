// The texture code: one integer names every texture the program generates.
//
// A built-in code is ten decimal digits (leading zeros): digit 1 unused,
// digits 2-4 the MAP number (div 10 selects the MAP recipe, the whole number
// names the MAP preset section "MAP" + number), digits 5-7 the P recipe's
// family (1..44) or a special code (400..999), digits 8-10 the P preset
// section. A code is usable when its magnitude exceeds 899. A magnitude of
// 1,000,000,000 or more names a user texture: entry (magnitude - 1,000,000,000)
// of UserToolFiles, a tool file that holds the built-in code it was made from
// and its parameters.
#pragma once

#include <cstdint>

#include "textures/texture_state.h"

namespace qtx {

// A code a tool can name: a built-in texture, 900 to 999,999,999.
constexpr bool IsBuiltInTextureCode(int64_t code) { return code > 899 && code < kUserTextureBase; }

// Checks TextureState().CurrentTextureCode, installs a user texture's
// parameters (which replaces the code by the tool's built-in code) and splits
// the code into TextureCodeText, GroupText, FamilyText, PresetText and
// MapFamily (also when the answer is false). False for a code of magnitude 899
// or less, for a user code while there are no user tools (the code becomes 0)
// and for a user texture that could not be installed: the user is told why (a
// tool for another product or a newer version gets the version message, any
// other refusal its error text) and the code becomes 0. While such a message
// is on screen, a further refused user code gets no second one and keeps its
// value; the answer is false all the same.
bool ValidateTextureCode();

// Installs the user texture named by CurrentTextureCode: its P part into the
// working section "0", its MAP part into "MAP0" and "MAP999" (as the
// parameters dialog's mix mode allows), its gradient into line 0 of the
// gradient presets, its stages into the gallery's stage list, its description
// into ToolInfoText; then CurrentTextureCode becomes the tool's built-in code.
// True when installed, and when there is no tool list (the code becomes 0).
// False, with nothing installed, for a tool made for another product or a
// newer version (ToolForOtherProduct tells which; RequiredTexturePack is the
// tool's), for an index outside UserToolFiles, and for a tool file that
// cannot be read or is malformed: a Tag or QTX that is not an integer, a Tag
// that is no usable built-in code (900 to 999,999,999), a gradient that
// cannot be decoded. Everything is checked before the first write; only a
// failing write of the preset store can leave the working sections changed.
bool ReadCustomTexture();

// The built-in code `code` generates: the code itself when it is one; for a
// user texture, the built-in code its tool file names (read only, nothing
// installed); 0 for a code that names no texture.
int32_t GeneratedTextureCode(int32_t code);

// Rebuilds CurrentTextureCode from the current split: digit 1 "0", the first
// two group digits, the variation digit, the three family digits, "00" and the
// variation digit again (variation 0 gives the working sections "0" and
// "MAP" + group tens). Only the first decimal digit of Variation counts.
void ComposeTextureCode(int Variation);

}  // namespace qtx
