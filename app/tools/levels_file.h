// Levels files (.lve): the five setting arrays of TLevels as 124 bytes,
// little-endian: "QTXL", the gammas of channels 0..4 as doubles, then the
// low inputs, high inputs, low outputs and high outputs as signed 32-bit
// integers. The transfer tables are not stored.
//
// A file is read whole into a temporary and checked before anything is
// taken over: the size must be 124, the magic "QTXL", every gamma a finite
// number and every level within 0..255. A refused file leaves the levels as
// they were.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/levels_tool.h"

namespace qtx {

inline constexpr size_t kLevelsFileSize = 124;

// The file's bytes for a set of levels.
std::vector<uint8_t> LevelsFileBytes(const TLevels& levels);
// The levels of a file's bytes into `levels` (all five channels); false,
// and `levels` untouched, for bytes that are not a sound levels file.
bool ParseLevelsFile(const std::vector<uint8_t>& bytes, TLevels& levels);

// The name a levels file is written to and read from: the extension
// replaced by ".lve".
std::filesystem::path LevelsFileName(const std::filesystem::path& chosen);
// Writes the file (created or replaced); false when it could not be written
// in full.
bool SaveLevelsFile(const std::filesystem::path& file, const TLevels& levels);
// Reads the file into `levels`; false (levels unchanged) when it cannot be
// read or is refused.
bool LoadLevelsFile(const std::filesystem::path& file, TLevels& levels);

// "Error in reading file '<file>'." and the matching text for a failed write.
std::string LevelsReadError(const std::filesystem::path& file);
std::string LevelsWriteError(const std::filesystem::path& file);

}  // namespace qtx
