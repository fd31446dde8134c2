#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "text/text_codec.h"
#include "progress/progress.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qtx_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path dir;
};

TEST_F(IniFileTest, ParsingDropsNoiseAndTrimsBlanks) {
  TMemIniFile ini;
  ini.SetText(
      "stray=before any section\r\n"
      "; a comment\n"
      "[P1]\n"
      "  P1 =  0.5  \n"
      "\n"
      "no equals sign here\n"
      "Map=a=b\n"
      "[ Default ]\n"
      "R2=20\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"P1", "Default"}));
  EXPECT_EQ(ini.ReadString("p1", "p1", "x"), "0.5");
  EXPECT_EQ(ini.ReadString("P1", "Map", ""), "a=b");  // the first '=' splits
  EXPECT_EQ(ini.ReadString("P1", "stray", "none"), "none");
  EXPECT_EQ(ini.ReadSection("P1"), (std::vector<std::string>{"P1", "Map"}));
  // The malformed line is kept on writing but is no key.
  EXPECT_EQ(ini.GetText(),
            "[P1]\r\nP1=0.5\r\nno equals sign here\r\nMap=a=b\r\n\r\n[Default]\r\nR2=20\r\n\r\n");
}

TEST_F(IniFileTest, TypedReadsFallBackToDefaults) {
  TMemIniFile ini;
  ini.SetText("[S]\nR2=abc\nCl1=$FF\nCl2=0xFF\nP1=1.25\nB=1\nNeg=-7\n");
  EXPECT_EQ(ini.ReadFloat("S", "R2", 20), 20);
  EXPECT_EQ(ini.ReadInteger("S", "Cl1", 0), 255);
  EXPECT_EQ(ini.ReadInteger("S", "Cl2", 0), 255);
  EXPECT_EQ(ini.ReadFloat("S", "P1", 0), 1.25);
  EXPECT_EQ(ini.ReadInteger("S", "P1", 9), 9);  // not an integer
  EXPECT_TRUE(ini.ReadBool("S", "B", false));
  EXPECT_EQ(ini.ReadInteger("S", "Neg", 0), -7);
  EXPECT_EQ(ini.ReadInteger("Missing", "X", 135), 135);
}

TEST_F(IniFileTest, WritesUpdateInPlaceAndKeepOrder) {
  TMemIniFile ini;
  ini.SetText("[A]\nx=1\ny=2\n[B]\nz=3\n");
  ini.WriteString("a", "X", "10");   // existing key, other case: updated in place
  ini.WriteString("A", "new", "n");  // new key: end of its section
  ini.WriteFloat("C", "f", 0.5);     // new section: end of the text
  ini.WriteString("A", "X", "11");   // twice in a row: still one line
  EXPECT_EQ(ini.GetText(), "[A]\r\nx=11\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nf=0.5\r\n\r\n");
  ini.DeleteKey("A", "y");
  ini.EraseSection("b");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(ini.ValueExists("A", "y"));
}

TEST_F(IniFileTest, DuplicateSectionsMergeAndFirstKeyWins) {
  TMemIniFile ini;
  ini.SetText("[A]\nk=1\n[B]\n[a]\nk=2\nm=3\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
  EXPECT_EQ(ini.ReadString("A", "m", ""), "3");
}

// Of a key that appears twice in a section the first line is read, updated
// and deleted first; the later one stays in the text and comes forward.
TEST_F(IniFileTest, DuplicateKeysKeepBothLinesAndTheFirstComesFirst) {
  TMemIniFile ini;
  ini.SetText("[A]\nk=1\nother=x\nK=2\n[B]\nk=b\n");
  EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"k", "other", "K"}));
  ini.WriteString("A", "K", "10");
  EXPECT_EQ(ini.GetText(), "[A]\r\nk=10\r\nother=x\r\nK=2\r\n\r\n[B]\r\nk=b\r\n\r\n");
  ini.DeleteKey("a", "k");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "2");
  ini.WriteString("A", "k", "20");
  ini.DeleteKey("A", "k");
  EXPECT_FALSE(ini.ValueExists("A", "k"));
  ini.WriteString("A", "k", "new");  // a new key again: the end of its section
  EXPECT_EQ(ini.GetText(), "[A]\r\nother=x\r\nk=new\r\n\r\n[B]\r\nk=b\r\n\r\n");
  EXPECT_EQ(ini.ReadString("B", "K", ""), "b");
}

// A section name written with blanks around it names the section stored
// without them, as a key name does: no second section of the same name.
TEST_F(IniFileTest, WritingToASectionNameWithBlanksFindsTheSection) {
  TMemIniFile ini;
  ini.SetText("[A]\nk=1\n");
  ini.WriteString(" a ", " k ", "2");
  ini.WriteString(" A", "m", "3");
  EXPECT_EQ(ini.GetText(), "[A]\r\nk=2\r\nm=3\r\n\r\n");
}

// An erased section comes back at the end of the text; a copy is a text of
// its own.
TEST_F(IniFileTest, ErasedSectionsReturnAtTheEndAndCopiesStandAlone) {
  TMemIniFile ini;
  ini.SetText("[A]\nx=1\n[B]\ny=2\n");
  TMemIniFile copy = ini;
  ini.EraseSection("A");
  EXPECT_FALSE(ini.SectionExists("a"));
  ini.WriteString("a", "x", "3");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"B", "a"}));
  copy.WriteString("B", "y", "4");
  EXPECT_EQ(copy.GetText(), "[A]\r\nx=1\r\n\r\n[B]\r\ny=4\r\n\r\n");
  EXPECT_EQ(ini.ReadString("B", "y", ""), "2");
  copy = ini;
  ini.Clear();
  EXPECT_EQ(copy.ReadString("A", "X", ""), "3");
  EXPECT_FALSE(ini.SectionExists("A"));
}

// Text files from outside are refused, with the file, the line and the limit
// named, when the file or one of its lines is longer than a text may be;
// the size is checked before anything is read.
TEST_F(IniFileTest, TextFilesPastTheLimitsAreRefusedWithTheReason) {
  const fs::path big = dir / "big.ini";
  WriteBytes(big, "[A]\r\nk=1\r\n");
  fs::resize_file(big, kMaxTextFileBytes + 1);  // sparse: nothing to write
  // A settings file has a bound of its own, far below a text file's.
  const fs::path settings = dir / "settings.ini";
  WriteBytes(settings, "[A]\r\nk=1\r\n");
  fs::resize_file(settings, kMaxSettingsFileBytes + 1);
  const std::string longLine(kMaxTextLineBytes + 1, 'x');
  const std::string fullLine(kMaxTextLineBytes, 'x');
  struct Case {
    const char* what;
    fs::path file;
    std::string bytes;
    std::string error;          // of ReadTextFileBytes, empty: read
    std::string settingsError = {};  // of TMemIniFile(path), when another
  } cases[] = {
      {"a file past the size", big, "", "the file holds 129 MiB, more than the 128 MiB a text file may hold",
       "the file holds 129 MiB, more than the 16 MiB a settings file may hold"},
      {"a settings file past its size", settings, "", "line 3 is longer",
       "the file holds 17 MiB, more than the 16 MiB a settings file may hold"},
      {"a long second line", dir / "long.ini", "[A]\r\n" + longLine + "\r\n", "line 2 is longer than the 1024 KB"},
      {"a long last line without its end", dir / "last.ini", "[A]\nk=1\n" + longLine, "line 3 is longer"},
      {"a UTF-16 line of twice the bytes", dir / "wide.ini",
       EncodeText("[A]\r\nk=" + std::string(kMaxTextLineBytes / 2, 'x') + "\r\n", TTextEncoding::Utf16LE),
       "line 2 is longer"},
      {"a line as long as a line may be", dir / "full.ini", "[A]\r\n" + fullLine + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.bytes.empty()) WriteBytes(c.file, c.bytes);
    if (c.error.empty()) {
      EXPECT_EQ(ReadTextFileBytes(c.file).size(), c.bytes.size());
      EXPECT_NO_THROW(TMemIniFile{c.file});
      continue;
    }
    for (int reader = 0; reader < 2; ++reader) {
      try {
        if (reader == 0)
          ReadTextFileBytes(c.file);
        else
          TMemIniFile{c.file};
        ADD_FAILURE() << "read";
      } catch (const EFileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Cannot read \"" + c.file.string() + "\""), std::string::npos) << message;
        const std::string& error = reader == 1 && !c.settingsError.empty() ? c.settingsError : c.error;
        EXPECT_NE(message.find(error), std::string::npos) << message;
      }
    }
  }
}

// A line's length is that of its text in the file's bytes, whether it ends
// with LF or CR LF (or is the last line and has no end): a line exactly at
// the limit is read with either end, one unit longer is refused with either.
TEST_F(IniFileTest, TheLineLimitCountsTheTextOfALineNotItsEnd) {
  constexpr size_t L = kMaxTextLineBytes;
  struct Case {
    const char* encoding;
    TTextEncoding as;
    bool bom;
    size_t unit;  // bytes a character of the line takes
  } encodings[] = {
      {"8-bit", TTextEncoding::Ansi, false, 1},
      {"UTF-8 with its mark", TTextEncoding::Utf8, true, 1},
      {"UTF-16 LE", TTextEncoding::Utf16LE, true, 2},
      {"UTF-16 BE", TTextEncoding::Utf16BE, true, 2},
  };
  struct Row {
    const char* where;
    std::string eol;
    size_t over;  // bytes past the limit: 0 at it, 1 unit over
    bool last;    // the long line is the text's last (else the second of three)
    bool ended;   // the last line has its line end
  } rows[] = {
      {"at the limit, LF", "\n", 0, false, true},
      {"at the limit, CR LF", "\r\n", 0, false, true},
      {"one over, LF", "\n", 1, false, true},
      {"one over, CR LF", "\r\n", 1, false, true},
      {"last line at the limit, LF", "\n", 0, true, true},
      {"last line at the limit, CR LF", "\r\n", 0, true, true},
      {"last line one over, LF", "\n", 1, true, true},
      {"last line one over, CR LF", "\r\n", 1, true, true},
      {"last line without its end at the limit", "\r\n", 0, true, false},
      {"last line without its end one over", "\r\n", 1, true, false},
  };
  const fs::path file = dir / "line.ini";
  for (const Case& e : encodings) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(e.encoding) + ", " + r.where);
      // "k=" and x's: L bytes of text, or one character more.
      const std::string line = "k=" + std::string(L / e.unit - 2 + r.over, 'x');
      std::string text = "[A]" + r.eol + line;
      if (r.ended) text += r.eol;
      if (!r.last) text += "[B]" + r.eol + "k=1" + r.eol;
      WriteBytes(file, EncodeText(text, e.as, e.bom));
      if (r.over == 0) {
        EXPECT_NO_THROW(ReadTextFileBytes(file));
        TMemIniFile ini(file);
        EXPECT_EQ(ini.ReadString("A", "k", "").size(), line.size() - 2);
        continue;
      }
      try {
        ReadTextFileBytes(file);
        ADD_FAILURE() << "read";
      } catch (const EFileError& error) {
        EXPECT_NE(std::string(error.what()).find("line 2 is longer than the 1024 KB"), std::string::npos)
            << error.what();
      }
    }
  }
}

TEST_F(IniFileTest, ValuesCannotInjectLines) {
  TMemIniFile ini;
  ini.WriteString("S", "Map", "a\r\n[Evil]\r\nk=v");
  TMemIniFile back;
  back.SetText(ini.GetText());
  EXPECT_FALSE(back.SectionExists("Evil"));
  EXPECT_EQ(back.ReadString("S", "Map", ""), "a  [Evil]  k=v");
}

TEST_F(IniFileTest, EightBitFileReadsAndUtf16RoundTrips) {
  const fs::path file = dir / "presets.cfg";
  WriteBytes(file, "[0]\r\nMap=caf\xE9\r\nP1=3\r\n");
  TMemIniFile ini(file);
  EXPECT_EQ(ini.Encoding(), TTextEncoding::Ansi);
  EXPECT_EQ(ini.ReadString("0", "Map", ""), "caf\xC3\xA9");
  ini.SetEncoding(TTextEncoding::Utf16LE);
  ini.WriteInteger("0", "P2", 4);
  ini.UpdateFile();

  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE[\0", 4));

  TMemIniFile again(file);
  EXPECT_EQ(again.Encoding(), TTextEncoding::Utf16LE);
  EXPECT_EQ(again.ReadString("0", "Map", ""), "caf\xC3\xA9");
  EXPECT_EQ(again.ReadInteger("0", "P2", 0), 4);
  EXPECT_EQ(again.ReadSection("0"), (std::vector<std::string>{"Map", "P1", "P2"}));
}

TEST_F(IniFileTest, MissingFileIsEmptyAndFailedWriteKeepsOldFile) {
  TMemIniFile missing(dir / "none.ini");
  EXPECT_TRUE(missing.ReadSections().empty());

  const fs::path file = dir / "keep.ini";
  WriteBytes(file, "[K]\nv=1\n");
  TMemIniFile ini(file);
  ini.WriteString("K", "v", "2");
  // A folder of the temporary file's name makes the write fail.
  fs::create_directories(fs::path(file.string() + ".tmp~"));
  EXPECT_THROW(ini.UpdateFile(), EFileError);
  TMemIniFile back(file);
  EXPECT_EQ(back.ReadString("K", "v", ""), "1");
}

TEST_F(IniFileTest, AFolderIsNoFileToRead) {
  fs::create_directories(dir / "folder.ini");
  EXPECT_THROW(ReadFileBytes(dir / "folder.ini"), EFileError);
  EXPECT_THROW(TMemIniFile{dir / "folder.ini"}, EFileError);
}

TEST_F(IniFileTest, RunsAreWrittenInTurnAndStepTheProgressEvery8MiB) {
  const fs::path file = dir / "runs.bin";
  // 20 MiB in three runs cross the 8 MiB marks twice, one of them inside a run.
  const std::string a(size_t(3) << 20, 'a'), b(size_t(14) << 20, 'b'), c(size_t(3) << 20, 'c');
  const std::string_view runs[] = {a, std::string_view(), b, c};
  TSilentProgress progress;
  WriteFileAtomic(file, runs, &progress);
  EXPECT_EQ(ReadFileBytes(file), a + b + c);
  EXPECT_EQ(progress.Steps, 2);
  EXPECT_FALSE(fs::exists(dir / "runs.bin.tmp~"));
}

TEST_F(IniFileTest, AMappedFileShowsTheFileBytes) {
  const fs::path file = dir / "mapped.bin";
  WriteBytes(file, std::string("head\0tail", 9));
  {
    TMappedFile mapped(file);
    EXPECT_EQ(mapped.Bytes(), std::string_view("head\0tail", 9));
  }
  WriteBytes(dir / "empty.bin", "");
  EXPECT_TRUE(TMappedFile(dir / "empty.bin").Bytes().empty());
  EXPECT_THROW(TMappedFile(dir / "none.bin"), EFileError);
}

}  // namespace
}  // namespace qtx

namespace qtx {
namespace {

// The rules of the INI text kept the plain way: every lookup goes through the
// lines in order. The hashed text must answer every call exactly as it does.
class TPlainIni {
 public:
  void SetText(std::string_view text) {
    Sections.clear();
    Section* current = nullptr;
    size_t p = 0;
    while (p <= text.size()) {
      size_t e = text.find('\n', p);
      if (e == std::string_view::npos) e = text.size();
      const std::string_view line = TrimBlanks(text.substr(p, e - p));
      p = e + 1;
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[' && line.back() == ']') {
        const std::string_view name = TrimBlanks(line.substr(1, line.size() - 2));
        current = FindSection(name);
        if (!current) current = &Sections.emplace_back(Section{std::string(name), {}, false});
        continue;
      }
      if (!current) continue;
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos)
        current->Lines.push_back(Line{"", std::string(line), false, false});
      else
        current->Lines.push_back(Line{std::string(TrimBlanks(line.substr(0, eq))),
                                      std::string(TrimBlanks(line.substr(eq + 1))), true, false});
    }
  }
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) {
    const Line* l = FindKey(FindSection(section), key);
    return l ? l->Value : std::string(def);
  }
  void WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view k = TrimBlanks(key);
    std::string v(TrimBlanks(value));
    for (char& c : v)
      if (c == '\r' || c == '\n') c = ' ';
    Section* s = FindSection(TrimBlanks(section));
    if (!s) s = &Sections.emplace_back(Section{std::string(TrimBlanks(section)), {}, false});
    if (Line* l = FindKey(s, k))
      l->Value = v;
    else
      s->Lines.push_back(Line{std::string(k), v, true, false});
  }
  void DeleteKey(std::string_view section, std::string_view key) {
    if (Line* l = FindKey(FindSection(section), key)) l->Deleted = true;
  }
  void EraseSection(std::string_view section) {
    if (Section* s = FindSection(section)) {
      s->Erased = true;
      s->Lines.clear();
    }
  }
  bool SectionExists(std::string_view section) { return FindSection(section) != nullptr; }
  std::vector<std::string> ReadSections() const {
    std::vector<std::string> r;
    for (const Section& s : Sections)
      if (!s.Erased) r.push_back(s.Name);
    return r;
  }
  std::vector<std::string> ReadSectionValues(std::string_view section) {
    std::vector<std::string> r;
    if (const Section* s = FindSection(section))
      for (const Line& l : s->Lines)
        if (l.IsKey && !l.Deleted) r.push_back(l.Name + "=" + l.Value);
    return r;
  }
  std::string GetText() const {
    std::string out;
    for (const Section& s : Sections) {
      if (s.Erased) continue;
      out += "[" + s.Name + "]\r\n";
      for (const Line& l : s.Lines)
        if (!l.Deleted) out += (l.IsKey ? l.Name + "=" : std::string()) + l.Value + "\r\n";
      out += "\r\n";
    }
    return out;
  }

 private:
  struct Line {
    std::string Name, Value;
    bool IsKey, Deleted;
  };
  struct Section {
    std::string Name;
    std::vector<Line> Lines;
    bool Erased;
  };
  Section* FindSection(std::string_view name) {
    for (Section& s : Sections)
      if (!s.Erased && SameText(s.Name, name)) return &s;
    return nullptr;
  }
  Line* FindKey(Section* s, std::string_view key) {
    if (!s) return nullptr;
    for (Line& l : s->Lines)
      if (l.IsKey && !l.Deleted && SameText(l.Name, key)) return &l;
    return nullptr;
  }
  std::vector<Section> Sections;
};

// Random texts of few names in mixed case (so that sections and keys repeat),
// sections short and long, then random reads, writes, deletions and erasures:
// the hashed text and the plain one agree on every answer.
TEST(IniFileDifferentialTest, AgreesWithThePlainRulesOnRandomTexts) {
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const std::vector<std::string> names = {"a", "A", " a ", "b", "B", "key", "KEY", "Key ", "k1", "k2", "x", ""};
  // Mostly names that repeat; in one round of three also names that
  // hardly do, so that long sections without duplicates come about.
  bool fewRepeats = false;
  auto name = [&] {
    if (fewRepeats && pick(2) == 0) return "u" + std::to_string(pick(60));
    return names[size_t(pick(int(names.size())))];
  };
  for (int round = 0; round < 300; ++round) {
    fewRepeats = round % 3 == 0;
    std::string text;
    const int sections = pick(8);
    if (pick(4) == 0) text += "orphan=1\n";
    for (int s = 0; s < sections; ++s) {
      text += "[" + name() + "]\n";
      // Some sections long enough to be indexed, most short.
      const int lines = pick(3) == 0 ? 8 + pick(30) : pick(6);
      for (int l = 0; l < lines; ++l) {
        switch (pick(6)) {
          case 0: text += "; note\n"; break;
          case 1: text += "no key " + std::to_string(l) + "\r\n"; break;
          case 2: text += "\n"; break;
          default: text += name() + " = v" + std::to_string(l) + "\r\n"; break;
        }
      }
    }
    TMemIniFile ini;
    TPlainIni plain;
    ini.SetText(text);
    plain.SetText(text);
    // Streamed by without being held, the text gives the same lines.
    for (const std::string& section : names) {
      std::vector<std::string> streamed;
      ForEachIniValue(text, section, [&](std::string_view n, std::string_view v) {
        streamed.push_back(std::string(n) + "=" + std::string(v));
      });
      ASSERT_EQ(streamed, plain.ReadSectionValues(section)) << text << "\n[" << section << "]";
    }
    for (int op = 0; op < 200; ++op) {
      const std::string section = name(), key = name();
      SCOPED_TRACE(text + "\nop " + std::to_string(op) + " [" + section + "] " + key);
      switch (pick(10)) {
        case 0:
        case 1: {
          const std::string value = "w" + std::to_string(op);
          ini.WriteString(section, key, value);
          plain.WriteString(section, key, value);
          break;
        }
        case 2:
          ini.DeleteKey(section, key);
          plain.DeleteKey(section, key);
          break;
        case 3:
          if (pick(4) == 0) {
            ini.EraseSection(section);
            plain.EraseSection(section);
          }
          break;
        case 4: {
          // A copy answers as the original did.
          const TMemIniFile copy = ini;
          ini = copy;
          break;
        }
        default:
          ASSERT_EQ(ini.ReadString(section, key, "-"), plain.ReadString(section, key, "-"));
          ASSERT_EQ(ini.ValueExists(section, key), plain.ReadString(section, key, "-") != "-" ||
                                                       plain.ReadString(section, key, "+") != "+");
          ASSERT_EQ(ini.SectionExists(section), plain.SectionExists(section));
          break;
      }
      if (op % 20 == 0) {
        ASSERT_EQ(ini.ReadSections(), plain.ReadSections());
        ASSERT_EQ(ini.ReadSectionValues(section), plain.ReadSectionValues(section));
      }
    }
    ASSERT_EQ(ini.GetText(), plain.GetText());
  }
}

}  // namespace
}  // namespace qtx
