/*
 * Checks how resources and plug-in descriptions are read from the raw bytes of Windows and native
 * modules, without running them. Most tests let TTestModuleWriter build a good module, overwrite a
 * few bytes at a known offset and read the result. Damage to headers or directories must raise
 * EModuleFormatError, while a damaged single entry costs only that entry or ends the list. The
 * last two tests also read modules made by real compilers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugins/module_reader.h"
#include "plugins/test_module_writer.h"

namespace qtx {
namespace {

using test::TTestModuleWriter;

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, which
// the checks that follow then reject.
std::string ModuleFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One resource has a type name, the other only a type number, so both ways of naming a type are
// covered.
TTestModuleWriter TwoResourceModule() {
  TTestModuleWriter w;
  w.Resources.push_back({"PIPL", 0, 16000, TTestModuleWriter::Description("One", "Cat", "OneMain")});
  w.Resources.push_back({"", 10, 5, "raw data"});
  return w;
}

TEST(ModuleReader, ReadsTypesNamesAndDataOfAWrittenModule) {
  const std::string file = TwoResourceModule().Write();
  EXPECT_EQ(ModuleKindOf(file), TModuleKind::Windows);
  const std::vector<TModuleResource> res = ReadWindowsResources(file);
  ASSERT_EQ(res.size(), 2u);
  EXPECT_EQ(res[0].TypeName, "PIPL");
  EXPECT_EQ(res[0].NameId, 16000u);
  // The module description above sets no language; this is the one the writer puts in.
  EXPECT_EQ(res[0].Language, 0x409u);
  EXPECT_EQ(res[0].Data, TTestModuleWriter::Description("One", "Cat", "OneMain"));
  EXPECT_EQ(res[1].TypeName, "");
  EXPECT_EQ(res[1].TypeId, 10u);
  EXPECT_EQ(res[1].Data, "raw data");
}

// Spoils a written module and expects it refused without a crash.
TEST(ModuleReader, CraftedModulesAreRefused) {
  using W = TTestModuleWriter;
  const std::string good = TwoResourceModule().Write();
  const uint32_t root = W::kRawAt;  // the root resource directory
  // Put takes the file, an offset, a value and its size in bytes. In the PE header, +6 is the
  // section count, +20 the optional header's size and +24 its start; the resource entry lies 112 +
  // 2 * 8 = 128 bytes into that. The root directory has its two counts at +12 and +14 and its
  // first entry at +16. A set top bit marks an offset from the root to a name or subdirectory, so
  // 0x80000000 points back at the root itself.
  const struct {
    const char* What;
    std::function<void(std::string&)> Spoil;
  } cases[] = {
      {"too short for a header", [](std::string& f) { f.resize(40); }},
      {"header offset past the end", [](std::string& f) { W::Put(f, 0x3C, 0xFFFFFF00u, 4); }},
      {"no PE signature", [](std::string& f) { f[W::kHeaderAt] = 'X'; }},
      {"section table past the end", [](std::string& f) { W::Put(f, W::kHeaderAt + 6, 90, 2); f.resize(0x300); }},
      {"more sections than allowed", [](std::string& f) { W::Put(f, W::kHeaderAt + 6, 0xFFFF, 2); }},
      {"optional header past the end", [](std::string& f) { W::Put(f, W::kHeaderAt + 20, 0xFFFF, 2); }},
      {"unknown optional header", [](std::string& f) { W::Put(f, W::kHeaderAt + 24, 0x1234, 2); }},
      {"resources outside every section", [](std::string& f) { W::Put(f, W::kHeaderAt + 24 + 128, 0x90000, 4); }},
      {"directory that contains itself",
       [root](std::string& f) { W::Put(f, root + 16 + 4, 0x80000000u, 4); }},
      {"huge entry counts", [root](std::string& f) { W::Put(f, root + 12, 0xFFFF, 2), W::Put(f, root + 14, 0xFFFF, 2); }},
      {"subdirectory past the section", [root](std::string& f) { W::Put(f, root + 16 + 4, 0x8FFFFFF0u, 4); }},
      {"type name past the section", [root](std::string& f) { W::Put(f, root + 16, 0x8FFFFFF0u, 4); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that damage does not add up and each error has one cause.
    std::string f = good;
    c.Spoil(f);
    EXPECT_THROW(ReadWindowsResources(f), EModuleFormatError) << c.What;
  }
}

TEST(ModuleReader, AResourceWhoseDataLeaveTheFileIsLeftOut) {
  std::string f = TwoResourceModule().Write();
  // Data entries follow the root (16 + 2 * 8), two type directories (24 each)
  // and two name directories (24 each).
  const uint32_t firstDataEntry = TTestModuleWriter::kRawAt + 32 + 48 + 48;
  // The first data entry lies 32 + 48 + 48 = 128 bytes after the root, and its size field follows
  // the 4-byte address.
  TTestModuleWriter::Put(f, firstDataEntry + 4, 0x7FFFFFFF, 4);  // its size: far past the section
  const std::vector<TModuleResource> after = ReadWindowsResources(f);
  // Only the bad entry is dropped; unlike a broken directory, it does not make the whole file
  // unreadable.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].Data, "raw data");
}

TEST(ModuleReader, AModuleWithoutResourcesHasNone) {
  TTestModuleWriter w;
  std::string f = w.Write();
  // The count of data directories lies 108 bytes into the 64-bit optional header. Resources are
  // the third directory, so a count of 2 means the module has none, which is no error.
  TTestModuleWriter::Put(f, TTestModuleWriter::kHeaderAt + 24 + 108, 2, 4);  // two data directories only
  EXPECT_TRUE(ReadWindowsResources(f).empty());
  EXPECT_EQ(ModuleKindOf("plain text"), TModuleKind::Unknown);
}

TEST(ModuleReader, NativeModulesKeepTheirDescriptionsInTheirSection) {
  const std::string invert = ModuleFileBytes(std::filesystem::path(QTX_TEST_PLUGIN_DIR) / "native/invert_filter.8bf");
  ASSERT_EQ(ModuleKindOf(invert), TModuleKind::Native);
  // The results are views and not copies, so the bytes stay in a named string while the views are
  // used.
  const std::vector<std::string_view> found = ReadNativeDescriptions(invert);
  ASSERT_EQ(found.size(), 2u);
  for (std::string_view d : found) {
    TPIPLManager m;
    // The property list starts after the first two bytes of a description.
    m.LoadPropertyList(d.substr(2));
    EXPECT_EQ(m.Category(), "QTX Tests");
    // Both filters of this module share one entry point, so the name of the function does not tell
    // them apart.
    EXPECT_EQ(m.Entrypoint(), "InvertFilterMain");
  }

  // The section table moved past the end of the file.
  std::string spoiled = invert;
  // In a 64-bit ELF header the position of the section table is stored at 0x28. With the file's
  // size there, the table would begin just where the file ends.
  TTestModuleWriter::Put(spoiled, 0x28, uint32_t(spoiled.size()), 4);
  EXPECT_THROW(ReadNativeDescriptions(spoiled), EModuleFormatError);
  // A written module; a record that runs past the section ends the list.
  const std::string one = TTestModuleWriter::Description("One", "C", "Main");
  std::string written = TTestModuleWriter::NativeModule({one, "abc"});
  ASSERT_EQ(ReadNativeDescriptions(written).size(), 2u);
  EXPECT_EQ(ReadNativeDescriptions(written)[0], one);
  // Each record is a 4-byte size followed by its data, so the second size comes 4 + one.size()
  // bytes after the first.
  TTestModuleWriter::Put(written, 64 + 18 + 4 + one.size(), 0x7FFFFFF0, 4);  // the second record's size
  // The record before the damaged one is still returned, and nothing is thrown.
  EXPECT_EQ(ReadNativeDescriptions(written).size(), 1u);
  // A module that is not native.
  EXPECT_THROW(ReadNativeDescriptions(TwoResourceModule().Write()), EModuleFormatError);
}

TEST(ModuleReader, CrossBuiltWindowsModulesAreReadAsData) {
  // GTEST_SKIP returns from the test, so the files below are opened only where they could be
  // built.
  if (!QTX_TEST_WINDOWS_MODULES)
    GTEST_SKIP() << "the mingw-w64 cross compiler (x86_64-w64-mingw32-gcc, -windres) is not installed; "
                    "scripts/setup.sh installs it";
  const std::filesystem::path dir = std::filesystem::path(QTX_TEST_PLUGIN_DIR) / "windows";
  const std::string two = ModuleFileBytes(dir / "two_filters.8bf");
  std::vector<std::string> names;
  for (const TModuleResource& r : ReadWindowsResources(two))
    if (r.TypeName == "PIPL") {
      TPIPLManager m;
      m.LoadPropertyList(r.Data.substr(2));
      names.push_back(m.Name() + "/" + m.Category() + "/" + m.Entrypoint());
    }
  // The order counts too: the names must come in the order in which the resources are read.
  EXPECT_EQ(names, (std::vector<std::string>{"Windows Sharpen/QTX Windows/SharpenMain",
                                             "Windows Blur/QTX Windows/BlurMain"}));
  int pairs = 0;
  for (const TModuleResource& r : ReadWindowsResources(ModuleFileBytes(dir / "old_style.8bf")))
    pairs += r.TypeName == "PIMI" || r.TypeName == "_8BFM";
  // Each resource of either type adds 1, so this is the number of single resources and not of
  // pairs.
  EXPECT_EQ(pairs, 4);
}

}  // namespace
}  // namespace qtx
