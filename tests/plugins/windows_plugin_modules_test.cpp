// The two Windows filter plug-in modules as built, read back as data: the
// machine they are built for, their description resource and their exported
// entry point. The 32-bit module cannot run here, so this is its check; the
// 64-bit one also runs in the wine round trip test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugins/module_reader.h"
#include "plugins/pipl.h"
#include "plugins/test_module_writer.h"

namespace qtx {
namespace {

// Slurps the whole file through the stream buffer, in binary mode so that no byte is translated. A
// file that cannot be opened gives an empty string rather than an error, so it is the callers'
// checks on the contents that notice it.
std::string WinPluginFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The description resource 16000 of a module.
TPIPLManager WinPluginDescription(std::string_view file) {
  // Stays without properties when the module has no such resource, so a missing description shows
  // up as failed property checks in the tests. The substr(2) below drops the leading word, the
  // same two bytes that TTestModuleWriter::Description puts before the list.
  TPIPLManager m;
  for (const TModuleResource& r : ReadWindowsResources(file))
    if (r.TypeName == "PIPL" && r.NameId == 16000) m.LoadPropertyList(r.Data.substr(2));
  return m;
}

TEST(WindowsPluginModules, MachineDescriptionAndEntryPoint) {
  const struct {
    const char* Module;
    uint16_t Machine;
    const char* EntryKey;
    const char* Entry;
    const char* Name;
    int32_t Version;
    int32_t Modes;
  } cases[] = {
      {QTX_WINDOWS_PLUGIN64, kMachineX64, "8664", "PluginMain", "Corvalin Pattern Loom...", 4 << 16, 0x5FC0},
      {QTX_WINDOWS_PLUGIN32, kMachineI386, "wx86", "CorvalinEntry", "Corvalin Pattern Loom", 0x0400, 0x1000},
  };
  for (const auto& c : cases) {
    // An empty path means the module was not built. That counts as a failure here, while the tests
    // of the 64-bit module alone skip; the loop still goes on to the other module.
    if (std::string_view(c.Module).empty()) {
      ADD_FAILURE() << "not built for " << c.Entry << ": install mingw-w64 (scripts/setup.sh)";
      continue;
    }
    SCOPED_TRACE(c.Module);
    const std::string file = WinPluginFileBytes(c.Module);
    // A fatal check leaves the whole test, not just this pass of the loop, so a bad first module
    // also keeps the second from being checked.
    ASSERT_EQ(ModuleKindOf(file), TModuleKind::Windows);
    EXPECT_EQ(WindowsModuleMachine(file), c.Machine);
    const TPIPLManager m = WinPluginDescription(file);
    EXPECT_EQ(m.PropertyAsPIType(PICode("kind")), PICode("8BFM"));
    EXPECT_EQ(m.Name(), c.Name);
    EXPECT_EQ(m.Category(), "Corvalin");
    EXPECT_EQ(m.Version(), c.Version);
    EXPECT_EQ(m.Modes(), c.Modes);
    EXPECT_EQ(m.PropertyAsStringEx(PICode(c.EntryKey)), c.Entry);
    // Only the entry key of the module's own machine.
    EXPECT_EQ(m.IndexOf(PICode(c.Machine == kMachineX64 ? "wx86" : "8664")), -1);
    const std::vector<std::string> exports = ReadWindowsExports(file);
    // The description and the export table are each compared with the same name, which ties them
    // together: the entry point the description promises must really be exported.
    EXPECT_NE(std::find(exports.begin(), exports.end(), c.Entry), exports.end());
  }
}

TEST(WindowsPluginModules, TheFilterCasesAndLimitsOfThe64BitModule) {
  if (std::string_view(QTX_WINDOWS_PLUGIN64).empty()) GTEST_SKIP() << "the 64-bit module is not built";
  const TPIPLManager m = WinPluginDescription(WinPluginFileBytes(QTX_WINDOWS_PLUGIN64));
  // The text is compared exactly, including its uneven spacing after commas and around "||".
  EXPECT_EQ(m.EnableInfo(),
            "in (PSHOP_ImageMode, RGBMode, GrayScaleMode,CMYKMode, HSLMode, HSBMode, MultichannelMode,DuotoneMode, "
            "LabMode, RGB48Mode, Gray16Mode) ||PSHOP_ImageDepth == 16 ||PSHOP_ImageDepth == 32");
  const TPIProperty* fici = m.FindProperty(PICode("fici"));
  ASSERT_NE(fici, nullptr);
  // Seven entries of four bytes. The loop below checks the first three bytes of each, so entry 2
  // is read at offsets 8, 9 and 10; the fourth byte is not compared.
  ASSERT_EQ(fici->Data.size(), 28u);
  const uint8_t flags[7] = {0x06, 0x0E, 0x0E, 0x06, 0x0E, 0x06, 0x0E};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(uint8_t(fici->Data[4 * i]), 4) << i;
    EXPECT_EQ(uint8_t(fici->Data[4 * i + 1]), 4) << i;
    EXPECT_EQ(uint8_t(fici->Data[4 * i + 2]), flags[i]) << i;
  }
  const TPIProperty* cmpt = m.FindProperty(PICode("cmpt"));
  ASSERT_NE(cmpt, nullptr);
  EXPECT_EQ(m.PropertyAsInteger(PICode("cmpt")), 18 * 65536);
  // The text starts after the four-byte number and ends at the first zero byte. These 21
  // characters put that zero at offset 25, and 25 - 4 gives the length back.
  EXPECT_EQ(cmpt->Data.substr(4, cmpt->Data.find('\0', 4) - 4), "Corvalin Pattern Loom");
  const TPIProperty* hstm = m.FindProperty(PICode("hstm"));
  ASSERT_NE(hstm, nullptr);
  // Searched for anywhere in the data, since only its presence matters here. The wine test host
  // looks up the plug-in's registry entry under the same id.
  EXPECT_NE(hstm->Data.find("d9543b0c-3c91-11d4-97bc-00b0d0204936"), std::string::npos);
  EXPECT_EQ(m.PropertyAsInteger(PICode("ms32")), 2000000);
}

// A cursor over the terminology resource: little-endian numbers and codes,
// length-prefixed strings, padding to a word where the resource pads.
struct TWinTerminologyReader {
  // Only a view: the bytes must outlive the reader.
  std::string_view Data;
  size_t At = 0;
  // Set by the first read that does not fit and never cleared, so a test can read a long run of
  // fields and ask once at the end whether they were all there.
  bool Past = false;
  uint32_t Number(int bytes) {
    // A number that does not fit reads as 0 and leaves At where it was, so no byte outside Data is
    // touched.
    if (At + bytes > Data.size()) {
      Past = true;
      return 0;
    }
    uint32_t v = 0;
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher
    // bits. Bytes 01 02 give 0x0201.
    for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(Data[At + i])) << (8 * i);
    At += bytes;
    return v;
  }
  int16_t Word() { return int16_t(Number(2)); }
  uint32_t Code() { return Number(4); }
  std::string Text() {
    const size_t n = Number(1);
    // Past covers a missing length byte, the sum a length that runs beyond the data. In the second
    // case the length byte has already been consumed.
    if (Past || At + n > Data.size()) {
      Past = true;
      return {};
    }
    std::string s(Data.substr(At, n));
    At += n;
    return s;
  }
  // Parity is counted from the start of Data, not from the start of the last string.
  void Align() { At += At % 2; }
  // "amount" takes 1 + 6 = 7 bytes, so from an even offset one padding byte follows it.
  std::string AlignedText() {
    std::string s = Text();
    Align();
    return s;
  }
};

TEST(WindowsPluginModules, TheTerminologyThe64BitDescriptionPointsTo) {
  if (std::string_view(QTX_WINDOWS_PLUGIN64).empty()) GTEST_SKIP() << "the 64-bit module is not built";
  const std::string file = WinPluginFileBytes(QTX_WINDOWS_PLUGIN64);
  // The description names terminology resource 16000 of event sdk1/sdk1.
  const TPIPLManager m = WinPluginDescription(file);
  const TPIProperty* hstm = m.FindProperty(PICode("hstm"));
  ASSERT_NE(hstm, nullptr);
  // This reader views the property inside m, so m has to stay alive and unchanged while h is in
  // use.
  TWinTerminologyReader h{hstm->Data};
  EXPECT_EQ(h.Number(4), 0u);  // version
  EXPECT_EQ(h.Code(), uint32_t(PICode("sdk1")));
  EXPECT_EQ(h.Code(), uint32_t(PICode("sdk1")));
  EXPECT_EQ(h.Number(4), 16000u);
  std::string terminology;
  for (const TModuleResource& r : ReadWindowsResources(file))
    if (r.TypeName == "AETE" && r.NameId == 16000) terminology = r.Data;
  ASSERT_FALSE(terminology.empty()) << "the module has no terminology resource 16000";
  TWinTerminologyReader t{terminology};
  EXPECT_EQ(t.Word(), 1);  // leading word
  EXPECT_EQ(t.Word(), 1);  // version 1.0
  t.Word();                // language
  t.Word();                // script
  ASSERT_EQ(t.Word(), 1);  // suites
  EXPECT_EQ(t.Text(), "Corvalin");
  EXPECT_EQ(t.Text(), "Corvalin plug-ins");
  // The two strings are packed and padded only once, after the second. They start at offset 10 and
  // take 9 + 18 bytes, ending at 37, so the code follows at 38. AlignedText for the first would
  // skip the second one's length byte at 19.
  t.Align();
  EXPECT_EQ(t.Code(), uint32_t(PICode("sdk1")));
  t.Word();                // level
  t.Word();                // version
  ASSERT_EQ(t.Word(), 1);  // events
  EXPECT_EQ(t.Text(), "Corvalin Pattern Loom");
  EXPECT_EQ(t.Text(), "Corvalin filter plug-in");
  t.Align();
  EXPECT_EQ(t.Code(), uint32_t(PICode("sdk1")));  // event class
  EXPECT_EQ(t.Code(), uint32_t(PICode("sdk1")));  // event id
  for (int i = 0; i < 2; ++i) {                   // no reply, no direct parameter
    EXPECT_EQ(t.Code(), uint32_t(PICode("null")));
    t.AlignedText();
    t.Word();
  }
  const struct {
    const char *Name, *Key, *Type, *Description;
  } params[] = {{"amount", "Amnt", "#Prc", "dissolve amount"},
                {"disposition", "disP", "mooD", "dissolve disposition"},
                {"ignore selection", "ignS", "bool", "filter entire image"}};
  // Fatal because the loop reads exactly three entries; with another count every later field would
  // be read from the wrong place.
  ASSERT_EQ(t.Word(), 3);
  for (const auto& p : params) {
    EXPECT_EQ(t.AlignedText(), p.Name);
    EXPECT_EQ(t.Code(), uint32_t(PICode(p.Key))) << p.Name;
    EXPECT_EQ(t.Code(), uint32_t(PICode(p.Type))) << p.Name;
    EXPECT_EQ(t.AlignedText(), p.Description);
    const uint16_t flags = uint16_t(t.Word());
    EXPECT_EQ((flags & 0x2000) != 0, std::string_view(p.Key) == "disP") << p.Name << ": enumerated";
  }
  EXPECT_EQ(t.Word(), 0);  // classes
  EXPECT_EQ(t.Word(), 0);  // comparison operators
  ASSERT_EQ(t.Word(), 1);  // enumerations
  // The same code as the type of the "disposition" parameter above, which is how that parameter
  // finds its list of values.
  EXPECT_EQ(t.Code(), uint32_t(PICode("mooD")));
  const struct {
    const char *Name, *Id, *Description;
  } items[] = {{"clear", "moD0", "clear headed"},
               {"cool", "moD1", "got the blues"},
               {"hot", "moD2", "red-faced"},
               {"sick", "moD3", "green with envy"}};
  ASSERT_EQ(t.Word(), 4);
  for (const auto& i : items) {
    EXPECT_EQ(t.AlignedText(), i.Name);
    EXPECT_EQ(t.Code(), uint32_t(PICode(i.Id)));
    EXPECT_EQ(t.AlignedText(), i.Description);
  }
  EXPECT_FALSE(t.Past) << "the terminology ends early";
  // Together with Past this demands an exact fit: neither missing fields nor leftover bytes.
  EXPECT_EQ(t.At, terminology.size());
}

// The export directory of a written module: read when it holds, refused
// when spoilt, never read outside the file. A module without one exports
// nothing.
TEST(WindowsPluginModules, ExportDirectoriesOfWrittenModules) {
  using W = test::TTestModuleWriter;
  W w;
  w.Resources.push_back({"PIPL", 0, 16000, W::Description("One", "Cat", "OneMain")});
  // The writer puts named types first, so this unnamed one's data comes last in the file. Its 512
  // bytes need no padding, so the file ends in filler that can be overwritten without harming the
  // description.
  w.Resources.push_back({"", 10, 5, std::string(512, 'x')});  // room for the directory at the end
  const std::string plain = w.Write();
  EXPECT_TRUE(ReadWindowsExports(plain).empty());
  EXPECT_EQ(WindowsModuleMachine(plain), kMachineX64);
  // The directory (40 bytes), the name table (one entry), the name.
  const uint32_t at = uint32_t(plain.size()) - 64;
  // Turns a file offset into an address within the loaded module: offset 0x5C0 would become 0x1000
  // + (0x5C0 - 0x200) = 0x13C0.
  const uint32_t rva = W::kRva + (at - W::kRawAt);
  std::string good = plain;
  // Data directory 0, the exports; the writer fills directory 2, sixteen bytes further on.
  const uint32_t dirs = W::kHeaderAt + 24 + 112;
  W::Put(good, dirs, rva, 4);
  W::Put(good, dirs + 4, 64, 4);
  // From here the fields are the number of names, the address of the name table at 40, and that
  // table's single entry, which points to the name at 44.
  W::Put(good, at + 24, 1, 4);
  W::Put(good, at + 32, rva + 40, 4);
  W::Put(good, at + 40, rva + 44, 4);
  good.replace(at + 44, 8, std::string("OneMain\0", 8));
  EXPECT_EQ(ReadWindowsExports(good), std::vector<std::string>{"OneMain"});
  // Field is an offset from the export directory. The value 1000 is a marker for spoiling the data
  // directory entry in the header instead, and its Value is not used.
  const struct {
    const char* What;
    uint32_t Field, Value;
  } cases[] = {
      {"more names than allowed", 24, 0x7FFFFFFF},
      {"name table outside the file", 32, 0x7FFFFFF0},
      {"a name outside the file", 40, 0x7FFFFFF0},
      {"a name without its end", 40, rva + 63},
      {"directory outside the sections", 1000, 0},
  };
  for (const auto& c : cases) {
    // A fresh copy each time, so that each case has just its own damage.
    std::string f = good;
    if (c.Field == 1000) {
      W::Put(f, dirs, 0x7FFFFFF0, 4);
    } else {
      W::Put(f, at + c.Field, c.Value, 4);
    }
    // The name in this case starts on the file's last byte, rva + 63; with that byte not zero,
    // there is no terminator before the file ends.
    if (std::string_view(c.What) == "a name without its end") f[f.size() - 1] = 'x';
    EXPECT_THROW(ReadWindowsExports(f), EModuleFormatError) << c.What;
  }
}

}  // namespace
}  // namespace qtx
