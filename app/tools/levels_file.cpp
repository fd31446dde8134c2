/*
 * Converts the levels settings to a fixed-size byte record and back, and moves that record to and
 * from disk. Saving encodes with LevelsFileBytes and writes the result in one go; loading checks
 * the size, reads, and leaves the content checks to ParseLevelsFile. Writer and parser walk the
 * arrays in the same order, so a change to one needs the same change in the other. Paths are used
 * as given: callers apply LevelsFileName first.
 */
#include "tools/levels_file.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "ini/ini_file.h"

namespace qtx {

namespace {

// Four single characters without a closing zero. The record is 4 + 5 x 8 + 4 x 5 x 4 = 124 bytes.
constexpr char kMagic[4] = {'Q', 'T', 'X', 'L'};

// Shifting makes the byte order independent of the machine: 258 in four bytes becomes 2, 1, 0, 0.
void PutUInt(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t GetUInt(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  // Widened before the shift, which reaches 56 bits and would not fit an int.
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

}  // namespace

std::vector<uint8_t> LevelsFileBytes(const TLevels& levels) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.reserve(kLevelsFileSize);
  for (double g : levels.f_gamma) {
    uint64_t bits;
    // Copies the double's bit pattern; a cast would convert its value.
    std::memcpy(&bits, &g, sizeof bits);
    PutUInt(out, bits, 8);
  }
  for (const auto* array :
       {&levels.f_low_input, &levels.f_high_input, &levels.f_low_output, &levels.f_high_output})
    for (int32_t v : *array) PutUInt(out, static_cast<uint32_t>(v), 4);
  return out;
}

bool ParseLevelsFile(const std::vector<uint8_t>& bytes, TLevels& levels) {
  // The size is tested first, so the comparison and the fixed steps of p below stay inside the
  // buffer.
  if (bytes.size() != kLevelsFileSize || std::memcmp(bytes.data(), kMagic, 4) != 0) return false;
  TLevels read;
  const uint8_t* p = bytes.data() + 4;
  for (double& g : read.f_gamma) {
    const uint64_t bits = GetUInt(p, 8);
    std::memcpy(&g, &bits, sizeof g);
    if (!std::isfinite(g)) return false;
    p += 8;
  }
  for (auto* array : {&read.f_low_input, &read.f_high_input, &read.f_low_output, &read.f_high_output})
    for (int32_t& v : *array) {
      // A stored value with its top bit set turns negative here and is refused by the test below.
      v = static_cast<int32_t>(static_cast<uint32_t>(GetUInt(p, 4)));
      if (v < 0 || v > 255) return false;
      p += 4;
    }
  // The settings only; the transfer tables stay those of the caller until
  // they are calculated again.
  levels.f_gamma = read.f_gamma;
  levels.f_low_input = read.f_low_input;
  levels.f_high_input = read.f_high_input;
  levels.f_low_output = read.f_low_output;
  levels.f_high_output = read.f_high_output;
  return true;
}

std::filesystem::path LevelsFileName(const std::filesystem::path& chosen) {
  std::filesystem::path name = chosen;
  // Only the last extension goes: "a.b.txt" becomes "a.b.lve", and a name without one gets it
  // appended.
  name.replace_extension(".lve");
  return name;
}

bool SaveLevelsFile(const std::filesystem::path& file, const TLevels& levels) {
  const std::vector<uint8_t> bytes = LevelsFileBytes(levels);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, so that an error while flushing the buffered bytes also counts as a
  // failure.
  out.close();
  return !out.fail();
}

bool LoadLevelsFile(const std::filesystem::path& file, TLevels& levels) {
  // Only a file of the right size is read at all; one byte more tells a file
  // that grew since its size was taken.
  std::string read;
  try {
    const TReadFile in(file);
    if (in.Size() != kLevelsFileSize) return false;
    read = in.Read(0, kLevelsFileSize + 1);
  } catch (const EFileError&) {
    return false;
  }
  // Also refuses a file that shrank after its size was taken.
  if (read.size() != kLevelsFileSize) return false;
  const std::vector<uint8_t> bytes(read.begin(), read.end());
  return ParseLevelsFile(bytes, levels);
}

std::string LevelsReadError(const std::filesystem::path& file) {
  return "Error in reading file '" + file.string() + "'.";
}

std::string LevelsWriteError(const std::filesystem::path& file) {
  return "Error in writing file '" + file.string() + "'.";
}

}  // namespace qtx
