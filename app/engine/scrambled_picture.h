// Scrambled pictures (.cvx) among the cliparts and samples: a PNG (or, for
// brushes, a JPEG) whose bytes are mixed with a running 16-bit key. Each
// byte b of the file gives b XOR (key >> 8); the key then becomes
// (key + b) * multiplier + addend, modulo 65536.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/picture_error.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"

namespace qtx {

struct TCvxKey {
  uint16_t Initial;
  uint16_t Multiplier;
  uint16_t Addend;
};

// The program's key; its own asset tool scrambles with the same one.
inline constexpr TCvxKey kCvxKey{0x6C3D, 0x4E6B, 0x2F19};

std::string DescrambleCvx(std::string_view scrambled, const TCvxKey& key = kCvxKey);
std::string ScrambleCvx(std::string_view plain, const TCvxKey& key = kCvxKey);

// Reads a .cvx file into the bitmap. The picture is unscrambled in memory;
// no clear copy touches the disk. After a successful load `wipeDraws` (the
// main random generator unless a reader says otherwise: the brush pictures
// draw from the filters' generator) advances by the 500 draws of 0 to 254
// that wiping a temporary copy takes, so random sequences after a load stay
// as they always were. A file longer than PictureFileLimit(memoryBudget) is
// refused before it is read, a picture beyond the budget before it is
// allocated. Throws EFileError or EPictureError (the bitmap then unchanged,
// no draws).
void LoadCvxToBitmap32(const std::filesystem::path& file, TBitmap32& bitmap, TRandomLcg& wipeDraws = MainGenerator,
                       int64_t memoryBudget = kDefaultPictureMemoryBudget);

// Rewrites the file as 500 random bytes (each 0 to 254, from the main
// generator), then deletes it.
void WipeAndDeleteFile(const std::filesystem::path& file);

}  // namespace qtx
