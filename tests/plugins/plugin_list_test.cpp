/*
 * Writes small module files into a temporary directory, has TPSPluginList read them one by one or
 * by scanning the directory, and checks the resulting entries. PluginListModule builds a module's
 * bytes, PluginListWrite puts them on disk, and PluginListEntries flattens the list to
 * "category/name" strings, so one comparison covers both content and order. Another test scans a
 * directory of built modules, and the last one checks that destroying a list releases handles left
 * in its entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugins/plugin_list.h"
#include "plugins/plugin_memory.h"
#include "plugins/test_module_writer.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;
using test::TTestModuleWriter;

// Directories come first because an ofstream does not create them. The stream is a temporary, so
// the file is flushed and closed when the statement ends, before a scan can open it.
void PluginListWrite(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Gives each name and category pair its own PIPL resource with ids counting up from 16000, so two
// pairs make one module with resources 16000 and 16001.
std::string PluginListModule(std::vector<std::pair<std::string, std::string>> filters) {
  TTestModuleWriter w;
  uint32_t id = 16000;
  for (const auto& [name, category] : filters)
    w.Resources.push_back({"PIPL", 0, id++, TTestModuleWriter::Description(name, category, "Main")});
  return w.Write();
}

// Keeps the list's own order; sorting here would hide a wrong order from the tests.
std::vector<std::string> PluginListEntries(const TPSPluginList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(list.GetManager(i)->Category() + "/" + list.GetManager(i)->Name());
  return out;
}

TEST(PluginList, ScansTheTreeAtAnyDepthAndSortsByCategoryThenName) {
  test::TTempDir dir;
  PluginListWrite(dir.Path / "b.8bf", PluginListModule({{"blur", "Soft"}, {"Zoom", "Soft"}}));
  PluginListWrite(dir.Path / "one/two/three/a.8BF", PluginListModule({{"Apex", "Hard"}, {"Blur", "Soft"}}));
  PluginListWrite(dir.Path / ".hidden/c.8bf", PluginListModule({{"Hidden", "Hard"}}));
  PluginListWrite(dir.Path / "text.8bf", "not a module at all");
  PluginListWrite(dir.Path / "d.dll", PluginListModule({{"Other extension", "Hard"}}));
  PluginListWrite(dir.Path / "e.8bf", std::string("MZ") + std::string(100, '\xFF'));  // a spoiled header

  TPSPluginList list;
  // The recursive scan must reach three levels down and accept the .8BF spelling, while the module
  // below .hidden, the .dll and the two unreadable files add no entries.
  list.LoadFromDir(dir.Path.string(), true);
  // Uppercase sorts before lowercase; one category's entries stay together.
  EXPECT_EQ(PluginListEntries(list), (std::vector<std::string>{"Hard/Apex", "Soft/Blur", "Soft/Zoom", "Soft/blur"}));
  EXPECT_EQ(list.GetManager(0)->PluginName(), (dir.Path / "one/two/three/a.8BF").string());
  EXPECT_EQ(list.GetManager(99), nullptr);

  TPSPluginList flat;
  // Without recursion only the top directory counts, which leaves the two filters of b.8bf.
  flat.LoadFromDir(dir.Path.string(), false);
  EXPECT_EQ(PluginListEntries(flat), (std::vector<std::string>{"Soft/Zoom", "Soft/blur"}));

  TPSPluginList none;
  // A directory that does not exist gives an empty list, not an exception.
  none.LoadFromDir((dir.Path / "missing").string(), true);
  EXPECT_EQ(none.Count(), 0);
}

TEST(PluginList, AModuleWithTwoDescriptionsGivesTwoEntriesOfOneFile) {
  test::TTempDir dir;
  PluginListWrite(dir.Path / "two.8bf", PluginListModule({{"First", "C"}, {"Second", "C"}}));
  TPSPluginList list;
  list.ReadPluginInfo((dir.Path / "two.8bf").string());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetManager(0)->PluginName(), list.GetManager(1)->PluginName());
  EXPECT_EQ(list.GetManager(1)->Name(), "Second");
  EXPECT_EQ(list.GetManager(0)->PluginData, 0);
}

TEST(PluginList, OlderDescriptionsArePairedByIdUntilOneIsMissing) {
  // Two zero bytes, the text, then a closing zero. The counted constructors are needed because a
  // plain literal would stop at its first zero.
  auto text = [](const std::string& s) { return std::string(2, '\0') + s + std::string(1, '\0'); };
  TTestModuleWriter w;
  w.Resources.push_back({"PIMI", 0, 1, text("Old Category")});
  w.Resources.push_back({"_8BFM", 0, 1, text("Old Emboss")});
  w.Resources.push_back({"PIMI", 0, 2, text("Old Category")});
  w.Resources.push_back({"_8BFM", 0, 2, text("Old Engrave")});
  // Ids 1 and 2 have both resources, id 3 has none and id 4 lacks its PIMI, so the list ends at
  // two entries. The id also appears in the entry point's name: 2 gives ENTRYPOINT2.
  w.Resources.push_back({"_8BFM", 0, 4, text("Unpaired")});
  test::TTempDir dir;
  PluginListWrite(dir.Path / "old.8bf", w.Write());
  TPSPluginList list;
  list.ReadPluginInfo((dir.Path / "old.8bf").string());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetManager(0)->Name(), "Old Emboss");
  EXPECT_EQ(list.GetManager(0)->Category(), "Old Category");
  EXPECT_EQ(list.GetManager(0)->Entrypoint(), "ENTRYPOINT1");
  EXPECT_EQ(list.GetManager(1)->Name(), "Old Engrave");
  EXPECT_EQ(list.GetManager(1)->Entrypoint(), "ENTRYPOINT2");
}

TEST(PluginList, ADescriptionThatDoesNotReadIsSkipped) {
  TTestModuleWriter w;
  // Explicit lengths keep the embedded zero bytes; without them both strings would be cut short.
  w.Resources.push_back({"PIPL", 0, 1, std::string("\x01\x00", 2) + std::string("\0\0\0\0\x50\0\0\0", 8)});
  w.Resources.push_back({"PIPL", 0, 2, TTestModuleWriter::Description("Fine", "C", "Main")});
  test::TTempDir dir;
  PluginListWrite(dir.Path / "m.8bf", w.Write());
  TPSPluginList list;
  list.ReadPluginInfo((dir.Path / "m.8bf").string());
  // The unreadable resource comes first, so this also shows that reading goes on to the next one.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetManager(0)->Name(), "Fine");
}

TEST(PluginList, NativeAndCrossBuiltModulesAreFound) {
  TPSPluginList list;
  list.LoadFromDir(QTX_TEST_PLUGIN_DIR, true);
  std::vector<std::string> expected{"QTX Tests/Invert", "QTX Tests/Invert Inside Mask", "QTX Tests/Probe"};
  // The whole list is replaced, not extended, because the additional entries sort both before and
  // after the three common ones.
  if (QTX_TEST_WINDOWS_MODULES)
    expected = {"Old Category/Old Emboss", "Old Category/Old Engrave", "QTX Tests/Invert",
                "QTX Tests/Invert Inside Mask", "QTX Tests/Probe", "QTX Windows/Windows Blur",
                "QTX Windows/Windows Sharpen"};
  EXPECT_EQ(PluginListEntries(list), expected);
}

TEST(PluginList, FreesTheBlocksPluginsKeptInTheirDataWord) {
  // Counting from a baseline keeps handles that were alive before this test out of the result.
  const int live = LivePluginHandles();
  {
    // The inner scope destroys the list before the final count; the directory, declared first,
    // outlives it.
    test::TTempDir dir;
    PluginListWrite(dir.Path / "two.8bf", PluginListModule({{"First", "C"}, {"Second", "C"}}));
    TPSPluginList list;
    list.ReadPluginInfo((dir.Path / "two.8bf").string());
    list.GetManager(0)->PluginData = reinterpret_cast<intptr_t>(NewPluginHandle(64));
    list.GetManager(1)->PluginData = 12345;  // not a block of the host: left alone
    EXPECT_EQ(LivePluginHandles(), live + 1);
  }
  EXPECT_EQ(LivePluginHandles(), live);
}

}  // namespace
}  // namespace qtx
