// Levels files: the 124-byte layout, a byte-exact round trip, and crafted
// files that are refused without touching the settings.
#include "tools/levels_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>

#include "test_support.h"

namespace qtx {
namespace {

// Builds one set of sample settings and checks its file image in three ways: at fixed offsets,
// after a save and load through a temporary folder, and after single fields are damaged. The good
// bytes come from LevelsFileBytes, so the crafted cases differ from a loadable file only in the
// patched part. Loads that must fail start from settings already filled in, which shows up any
// partial write.
TLevels Sample() {
  TLevels l;
  // A negative and a zero gamma, and in the last channel a low input of 78 above a high input of
  // 1, must all survive a round trip: the loader may refuse neither.
  l.f_gamma = {0.37, 1.0, 2.5, -1.25, 0.0};
  l.f_low_input = {0, 12, 34, 56, 78};
  l.f_high_input = {255, 200, 100, 56, 1};
  l.f_low_output = {9, 8, 7, 6, 5};
  l.f_high_output = {250, 0, 128, 255, 3};
  return l;
}

void ExpectSameSettings(const TLevels& a, const TLevels& b, const char* what) {
  EXPECT_EQ(a.f_gamma, b.f_gamma) << what;
  EXPECT_EQ(a.f_low_input, b.f_low_input) << what;
  EXPECT_EQ(a.f_high_input, b.f_high_input) << what;
  EXPECT_EQ(a.f_low_output, b.f_low_output) << what;
  EXPECT_EQ(a.f_high_output, b.f_high_output) << what;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(LevelsFile, LayoutIsLittleEndianWithoutPadding) {
  const std::vector<uint8_t> bytes = LevelsFileBytes(Sample());
  // Magic 4, five gammas of 8 bytes, then four groups of five 4-byte integers: 4 + 40 + 80 = 124.
  // The assertion stops the test here because the reads below reach index 123.
  ASSERT_EQ(bytes.size(), 124u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QTXL");
  // gamma of channel 1 (1.0 = 0x3FF0000000000000) at offset 12
  const std::vector<uint8_t> one = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 20), one);
  const struct {
    size_t Offset;
    uint8_t Byte;
  } ints[] = {{44 + 4, 12}, {64 + 4 * 4, 1}, {84, 9}, {104 + 4 * 2, 128}, {104 + 4 * 4, 3}, {123, 0}};
  for (const auto& i : ints) EXPECT_EQ(bytes[i.Offset], i.Byte) << i.Offset;
}

TEST(LevelsFile, RoundTripIsByteExact) {
  test::TTempDir dir;
  const auto file = dir / "settings.lve";
  ASSERT_TRUE(SaveLevelsFile(file, Sample()));
  const std::vector<uint8_t> first = ReadAll(file);
  EXPECT_EQ(first, LevelsFileBytes(Sample()));
  TLevels read;
  ASSERT_TRUE(LoadLevelsFile(file, read));
  ExpectSameSettings(read, Sample(), "read back");
  // Written again over the old file: the same bytes.
  ASSERT_TRUE(SaveLevelsFile(file, read));
  EXPECT_EQ(ReadAll(file), first);
  // The chosen name takes the extension .lve.
  EXPECT_EQ(LevelsFileName(dir / "a.txt"), dir / "a.lve");
  EXPECT_EQ(LevelsFileName(dir / "a"), dir / "a.lve");
  EXPECT_EQ(LevelsReadError("x/a.lve"), "Error in reading file 'x/a.lve'.");
  // A folder that does not exist cannot be written.
  EXPECT_FALSE(SaveLevelsFile(dir / "none" / "a.lve", Sample()));
}

TEST(LevelsFile, CraftedFilesAreRefusedAndChangeNothing) {
  test::TTempDir dir;
  const std::vector<uint8_t> good = LevelsFileBytes(Sample());
  // Overwrites bytes in a copy and keeps the length, so offset plus patch size must stay within
  // 124.
  auto with = [&](size_t offset, std::vector<uint8_t> patch) {
    std::vector<uint8_t> b = good;
    std::copy(patch.begin(), patch.end(), b.begin() + std::ptrdiff_t(offset));
    return b;
  };
  auto gammaBytes = [](double g) {
    std::vector<uint8_t> b(8);
    uint64_t bits;
    std::memcpy(&bits, &g, 8);
    // Shifting puts the lowest byte first whatever the host's byte order, as the file needs.
    for (int i = 0; i < 8; ++i) b[size_t(i)] = uint8_t(bits >> (8 * i));
    return b;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"empty", {}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte more", longer},
      {"another magic", with(0, {'Q', 'T', 'X', 'C'})},
      {"gamma not a number", with(4, gammaBytes(std::numeric_limits<double>::quiet_NaN()))},
      {"gamma infinite", with(20, gammaBytes(std::numeric_limits<double>::infinity()))},
      {"negative low input", with(44, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"high output above 255", with(120, {0x00, 0x01, 0, 0})},
      {"huge high input", with(64, {0, 0, 0, 0x40})},
  };
  for (const auto& c : cases) {
    const auto file = dir / "crafted.lve";
    WriteAll(file, c.Bytes);
    // Fresh settings for each case, so one case cannot hide a change made by another.
    TLevels l = Sample();
    EXPECT_FALSE(LoadLevelsFile(file, l)) << c.What;
    ExpectSameSettings(l, Sample(), c.What);
    // The parser must refuse the same bytes by itself, without the file reading around it.
    EXPECT_FALSE(ParseLevelsFile(c.Bytes, l)) << c.What;
  }
  TLevels l = Sample();
  EXPECT_FALSE(LoadLevelsFile(dir / "missing.lve", l));
  EXPECT_FALSE(LoadLevelsFile(dir.Path, l));  // a folder
  ExpectSameSettings(l, Sample(), "missing");
}

}  // namespace
}  // namespace qtx
