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

namespace qtx {

// Checks TextureState().CurrentTextureCode, installs a user texture's
// parameters (which replaces the code by the tool's built-in code) and splits
// the code into TextureCodeText, GroupText, FamilyText, PresetText and
// MapFamily (also when the answer is false). False for a code of magnitude 899
// or less and for a user texture that could not be installed (the user is told
// why, the code becomes 0).
bool ValidateTextureCode();

// Installs the user texture named by CurrentTextureCode: its P part into the
// working section "0", its MAP part into "MAP0" and "MAP999" (as the
// parameters dialog's mix mode allows), its gradient into line 0 of the
// gradient presets, its stages into the gallery's stage list, its description
// into ToolInfoText; then CurrentTextureCode becomes the tool's built-in code.
// True when installed, and when there is no tool list (the code becomes 0).
// False, with nothing installed, for a tool made for another product or a
// newer version, and for a tool file that cannot be read or holds a code that
// is not a usable built-in code.
bool ReadCustomTexture();

}  // namespace qtx
