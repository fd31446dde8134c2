// Every reader of outside text files refuses a file with a line longer than a
// text line may be, before decoding it, and says why the way it reports
// errors; what it held before stays.
#include <gtest/gtest.h>

#include <functional>

#include "engine/texture_parameters_state.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_values.h"
#include "ini/ini_file.h"
#include "services/language_manager.h"
#include "test_support.h"
#include "textures/stage_list.h"
#include "textures/tool_palette_list.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// The error text of a read, empty when it succeeded.
template <typename Read>
std::string ErrorOf(Read read) {
  try {
    read();
  } catch (const EFileError& e) {
    return e.what();
  }
  return {};
}

TEST(TextFileLimits, EveryListReaderRefusesALongLineAndSaysWhy) {
  test::TTempDir dir;
  const std::string longLine(kMaxTextLineBytes + 1, 'x');
  struct Case {
    const char* what;
    std::string fileName;
    std::string firstLine;
    // Reads the file; returns the error the reader gives.
    std::function<std::string(const fs::path& file)> read;
  } cases[] = {
      {"tool palette list", kToolPaletteFile, "gal,Textures",
       [](const fs::path& f) { return ErrorOf([&] { ReadPaletteList(f); }); }},
      {"stage list", "stages.txt", "\"MS=1,5",
       [](const fs::path& f) { return ErrorOf([&] { LoadStageListFile(f); }); }},
      {"gradient presets", kGradientPresetFile, "G0=$00FF0000,0",
       [](const fs::path& f) {
         TGradientPresetList list;
         list.SetValue("Mine", "$00000000,0");
         const std::string error = ErrorOf([&] { list.LoadFromFile(f); });
         EXPECT_EQ(list.Values("Mine"), "$00000000,0");
         return error;
       }},
      {"language file", "french.lng", "[$HEADER]",
       [](const fs::path& f) { return ErrorOf([&] { ReadLanguageConstants(f); }); }},
      {"gallery list", "presetsfilter.cfg", "[Blur]",
       [](const fs::path& f) {
         std::string error;
         const TGalleryList list = LoadGalleryList(f.parent_path().string(), &error);
         EXPECT_EQ(list.NormalizedText(), TGalleryList::BuiltIn().NormalizedText());
         return error;
       }},
      {"effect defaults", kEffectDefaultsFile, "[Gaussian Blur]",
       [](const fs::path& f) {
         TGalleryValues values;
         std::string error;
         EXPECT_FALSE(RestoreEffectDefaults(values, f, &error));
         EXPECT_TRUE(values == TGalleryValues());
         return error;
       }},
      {"settings file", "qtx.ini", "[QTX]",
       [](const fs::path& f) { return ErrorOf([&] { TMemIniFile{f}; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / c.fileName;
    test::WriteBytes(file, c.firstLine + "\r\n" + longLine + "\r\n");
    const std::string error = c.read(file);
    EXPECT_NE(error.find("\"" + file.string() + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("line 2 is longer than the 1024 KB a line of text may hold"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qtx
