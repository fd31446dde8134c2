// Brush-stroke texture: a canvas painted with stamps of brush pictures.
//
// A brush set (16 pictures, "<code>-1.cvx" .. "<code>-16.cvx") and a mask
// picture lie in the texture-pack folder's Data\Textures\BS. The stamps go
// down in a regular grid, each a random brush of the set; stamps that cross
// the right or bottom edge are wrapped round to the opposite side, so the
// texture tiles. Spots the grid left mostly uncovered (alpha below 100) get
// further stamps, and the canvas is made opaque. The picture handed in gives
// only its size. When the gallery runs the effect for the texture generator,
// the mask's brightness becomes each brush's alpha and the grid is denser on
// small pictures; otherwise the brushes keep their own alpha.
//
// Random numbers (RandomInt of the filters' generator): 500 for every
// scrambled picture loaded (the mask, then the brushes in list order), then
// one brush choice per stamp, grid row after grid row, then per gap stamp.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "gr32/bitmap32.h"

namespace qtx {

// The mask picture the gallery passes.
inline constexpr std::string_view kBrushMaskFile = "Frame2.cvx";
// The pictures of one brush set.
inline constexpr int kBrushesPerSet = 16;

// The brush sets of the gallery's brush-stroke style list, item by item: the
// code, the file-name stem of the style's brush pictures.
const std::array<std::string_view, 39>& BrushSetCodes();
// "<code>-1.cvx,<code>-2.cvx,...,<code>-<count>.cvx".
std::string BrushFileList(std::string_view Code, int Count);

// The program folder's Data\Textures\BS\Name when Name contains ".jpg",
// else the texture-pack folder's. A name that is not a single file name
// (empty, "..", or holding a separator) gives an empty path.
std::filesystem::path BrushFilePath(const std::string& Name);

// Loads a brush or mask picture: a ".cvx" file through the scrambled-picture
// reader (which draws its 500 wipe numbers from the filters' generator),
// any other file through the picture loader; the bitmap then draws opaque.
// A missing file shows "This Texture use a file '<path>'." and "This file is
// not found." (a picture that cannot be read: the reader's reason) in an
// error box and gives false, the bitmap unchanged.
bool LoadBrushPicture(const std::filesystem::path& Path, TBitmap32& Bitmap);

// Replaces Bitmap (same size) by the texture of the brushes named in
// BrushFiles (names joined by ","; blanks belong to the names), scaled by
// Scale, masked by FrameFile. A missing picture leaves Bitmap unchanged. The
// canvas is the engine's visible result when an engine is installed (its
// pixels are overwritten). Polls before every stamp; an abort ends the
// stamping and the canvas made so far becomes the result. Stamp sides are
// held to 1 .. 1024 pixels. A name that is no single file name counts as a
// missing file.
void BrushStrokeTextureFilter(TBitmap32& Bitmap, float Scale, const std::string& FrameFile,
                              const std::string& BrushFiles);

}  // namespace qtx
