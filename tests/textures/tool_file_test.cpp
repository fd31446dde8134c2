/*
 * Builds tool files byte by byte to test the reader, then has the writer make them from a
 * filled-in request and reads the results back. A tool file here is an icon, then the settings
 * text, then four bytes holding the icon's length, which is where the text starts. The reader
 * tests pass raw bytes through a temporary file and also to the in-memory parser. The writer tests
 * depend on process-wide state (texture state, stage list, current setting, prompts, documents
 * folder), so their fixture sets it before each test and detaches its own objects afterwards.
 * Expected refusals are checked together with what must stay unchanged: the caller's list, the
 * disk and the last tool name.
 */
#include "textures/tool_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "codecs/jpeg_codec.h"
#include "textures/stage_list.h"
#include "os/folders.h"
#include "test_support.h"
#include "text/text_codec.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Gives n as four bytes, lowest first, whatever the byte order of the machine: 2345 is 0x0929 and
// becomes 29 09 00 00. The top byte needs no mask because n is unsigned and 32 bits wide.
std::string Trailer(uint32_t n) {
  return test::Bytes({int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF), int(n >> 24)});
}

// ---------------------------------------------------------------- the reader

class ToolFileReadTest : public ::testing::Test {
 protected:
  // Goes through a real file so that opening and size checks run as well as the parsing. Each call
  // overwrites the same t.qvx.
  std::vector<std::string> Read(const std::string& bytes) {
    const fs::path file = dir / "t.qvx";
    test::WriteBytes(file, bytes);
    std::vector<std::string> lines;
    ReadToolFileText(file, lines);
    return lines;
  }
  test::TTempDir dir;
};

TEST_F(ToolFileReadTest, TheTrailerGivesTheIconLengthAndTheTextBeginsThere) {
  // The icon is a run of one byte and no real picture, so the text can be found by the trailer
  // alone and not by examining the icon.
  const std::string icon(2345, '\xD8');
  const std::string text = "\xFF\xFE" + Utf8ToUtf16LEBytes("[Info]\r\nTag=900\r\n\r\n");
  const std::string file = icon + text + test::Bytes({0x29, 0x09, 0x00, 0x00});
  // The text ends in two line breaks, yet one empty line comes back: the last break ends a line
  // and does not start another.
  EXPECT_EQ(Read(file), (std::vector<std::string>{"[Info]", "Tag=900", ""}));
  const TToolFileParts parts = SplitToolFile(file);
  EXPECT_EQ(parts.Icon.size(), 2345u);
  // The length 6 is passed because the literal holds zero bytes, at which a plain C string would
  // stop.
  EXPECT_EQ(parts.Text.substr(0, 6), std::string("\xFF\xFE[\0I\0", 6));
  // Composing takes the text as UTF-8 without a mark and adds the byte order mark, the UTF-16LE
  // conversion and the trailer itself, so the pieces give back the same file byte for byte.
  EXPECT_EQ(ComposeToolFile(icon, "[Info]\r\nTag=900\r\n\r\n"), file);
}

TEST_F(ToolFileReadTest, OlderToolsWithABitmapIconOrAnEightBitTextRead) {
  // A 60 x 64 24-bit bitmap file is 11,574 bytes long: it starts "BM6".
  std::string bmp = "BM" + Trailer(11574);
  // The length bytes of 11574 (0x2D36) are 36 2D 00 00, and 0x36 is the character "6", which gives
  // the third letter checked below.
  bmp.resize(11574, '\x40');
  ASSERT_EQ(bmp.substr(0, 3), "BM6");
  // The encoding is told by the byte order mark, and text without a mark is taken as 8-bit. The
  // last case also mixes CR, CRLF and LF, each of which must end exactly one line.
  const struct {
    const char* Why;
    std::string Text;
  } cases[] = {
      {"UTF-16LE", "\xFF\xFE" + Utf8ToUtf16LEBytes("[Info]\r\nTag=900\r\n")},
      {"UTF-16BE", std::string("\xFE\xFF\0[\0I\0n\0f\0o\0]", 14)},
      {"UTF-8", "\xEF\xBB\xBF[Info]\nTag=900"},
      {"8-bit", "[Info]\rTag=900\r\nInfos=Caf\xE9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::vector<std::string> lines = Read(bmp + c.Text + Trailer(uint32_t(bmp.size())));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[Info]");
    // Only the 8-bit case has a third line. Its single byte E9 must come out as the UTF-8 pair C3
    // A9, since lines are handed over as UTF-8 whatever the file held.
    if (lines.size() > 2) {
      EXPECT_EQ(lines[2], "Infos=Caf\xC3\xA9");
    }
  }
}

TEST_F(ToolFileReadTest, ABrokenFileIsRefusedWithItsNameAndTheListStaysAsItWas) {
  const std::string text = "\xFF\xFE" + Utf8ToUtf16LEBytes("[Info]\r\n");
  // The first four cases break the frame: too short for a trailer, or a text start beyond the
  // text's end. The others have a good trailer of 4, just after "ICON", and break the text: half a
  // UTF-16 unit, a D800 unit with no partner, a zero character, and a C3 lead byte followed by
  // "]".
  const struct {
    const char* Why;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"three bytes", "abc"},
      {"trailer one past the text", "IC" + text + Trailer(uint32_t(2 + text.size() + 1))},
      {"huge trailer", "IC" + text + Trailer(0xFFFFFFFFu)},
      {"odd UTF-16", "ICON" + text + "[" + Trailer(4)},
      {"lone surrogate", std::string("ICON\xFF\xFE\x00\xD8[\x00", 10) + Trailer(4)},
      {"zero character", std::string("ICON[Info]\0x", 12) + Trailer(4)},
      {"bad UTF-8", "ICON\xEF\xBB\xBF[\xC3]" + Trailer(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const fs::path file = dir / "broken.qvx";
    test::WriteBytes(file, c.Bytes);
    // The list starts filled so that a reader which clears it or adds lines before it fails is
    // caught.
    std::vector<std::string> lines = {"kept"};
    try {
      ReadToolFileText(file, lines);
      ADD_FAILURE() << "read";
    } catch (const EToolFileError& e) {
      EXPECT_NE(std::string(e.what()).find("broken.qvx"), std::string::npos) << e.what();
    }
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    // The parser must refuse the same bytes without a file. It has no file name to report, so only
    // the type of the exception is checked.
    EXPECT_THROW(ParseToolFileText(c.Bytes), EToolFileError);
  }
}

TEST_F(ToolFileReadTest, AnEmptyTextPartReadsAsNoLines) {
  // Only a file shorter than its trailer or a trailer outside the file is
  // no tool file; one whose settings are empty reads, with nothing in it.
  for (const std::string& bytes : {std::string("ICON") + Trailer(4), std::string("ICON\xFF\xFE") + Trailer(4),
                                   Trailer(0)}) {
    const fs::path file = dir / "empty.qvx";
    test::WriteBytes(file, bytes);
    // Here the old entry must go: a successful read replaces the list, even when it has nothing to
    // put in it.
    std::vector<std::string> lines = {"kept"};
    ASSERT_NO_THROW(ReadToolFileText(file, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(ParseToolFileText(bytes).empty());
  }
}

TEST_F(ToolFileReadTest, WhatIsNoFileOrTooLargeIsRefusedBeforeItIsRead) {
  std::vector<std::string> lines = {"kept"};
  EXPECT_THROW(ReadToolFileText(dir / "missing.qvx", lines), EToolFileError);
  EXPECT_THROW(ReadToolFileText(dir.Path, lines), EToolFileError);
  ASSERT_EQ(::mkfifo((dir / "pipe.qvx").c_str(), 0600), 0);
  EXPECT_THROW(ReadToolFileText(dir / "pipe.qvx", lines), EToolFileError);  // would wait for a writer
  const fs::path big = dir / "big.qvx";
  test::WriteBytes(big, "x");
  // Grows the file to one byte over the limit without building that much data in memory. The cast
  // comes before the addition so that the sum is made in the wide type.
  fs::resize_file(big, uintmax_t(kMaxToolFileSize) + 1);
  EXPECT_THROW(ReadToolFileText(big, lines), EToolFileError);
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

// ---------------------------------------------------------------- the writer

class ToolFileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDocumentsFolderOverride(dir / "docs");
    ResetTextureState();
    // One stage has commas and no quotes, the other has quotes of its own, because the writer
    // stores the two differently.
    StageList() = {"Emboss 1,2,3", "Say \"hi\",4"};
    // Set here because TearDown does not clear the pack name itself and the library test changes
    // it, while other tests expect an empty TPack line.
    CurrentTexturePack() = "";
    LastToolName() = "";
    TTextureState& s = TextureState();
    s.CurrentTextureCode = 340019190;
    // P1 differs between the two records (1.5 and 2), so swapping them, or writing one twice,
    // shows up in the text.
    params.SettingP.P1 = 1.5;
    params.SettingP.Cl1 = 255;
    params.SettingP.GradientStyle = gsVertical;
    params.SettingP.Map = "wood.jpg";
    params.SettingP.R2 = 20;
    params.SettingP.R3 = 135;
    params.SettingMAP.P1 = 2;
    params.GradientEditor.SetGradient({0xFF000000u, 0xFFFFFFFFu}, {0.0f, 1.0f});
    SetParametersForm(&params);
    TTexturePrompts prompts;
    // These callbacks hold a pointer to the fixture, so TearDown must replace the prompts before
    // the fixture is gone.
    prompts.ShowError = [this](const std::string& t) { errors.push_back(t); };
    SetTexturePrompts(prompts);
    request.EditName = "Stone";
    request.EditCategory = "Custom1";
    request.EditGroup = "Group1";
    request.Image = Picture();
    request.Interactive = true;
    // The answer is read when the question is asked, so a test can change answerYes between two
    // writes. It starts as false: a test that meets an existing file by accident is declined and
    // does not overwrite it.
    request.AskOverwrite = [this](const std::string& q) {
      questions.push_back(q);
      return answerYes;
    };
  }
  void TearDown() override {
    SetDocumentsFolderOverride({});
    SetTexturePrompts({});
    SetParametersForm(nullptr);
    ResetTextureState();
    StageList().clear();
    LastToolName() = "";
  }

  // Red left half, blue right half, a green frame two pixels wide.
  static TBitmap32 Picture(int side = 100) {
    TBitmap32 b(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // With a side of 100, columns 0, 1, 98 and 99 are frame, 2 to 49 red and 50 to 97 blue.
        // Green in an icon therefore means that the writer took too much of the picture.
        const bool frame = x < 2 || y < 2 || x >= side - 2 || y >= side - 2;
        b.SetPixel(x, y, frame ? 0xFF00FF00u : x < side / 2 ? 0xFFFF0000u : 0xFF0000FFu);
      }
    return b;
  }

  // Where the writer files tools under the overridden documents folder. Nothing creates this path
  // in SetUp, so its absence shows that a refused write made no folders.
  fs::path Tools() const { return dir / "docs" / "Corvalin" / "My Tools"; }
  std::vector<std::string> TextOf(const fs::path& file) const {
    std::vector<std::string> lines;
    ReadToolFileText(file, lines);
    return lines;
  }

  test::TTempDir dir;
  TParametersFormState params;
  TAddToolRequest request;
  std::vector<std::string> errors, questions;
  bool answerYes = false;
};

// The text of SettingP, then of SettingMAP, as SetUp fills them. Each record is 20 lines: header,
// nine P values, four colours, GS, Map, three R values and a closing blank line. Fields left at
// zero are written too, and gsVertical appears as 1.
const std::vector<std::string> kRecords = {
    "[0]",    "P1=1.5", "P2=0",  "P3=0",  "P4=0",  "P5=0",  "P6=0",  "P7=0", "P8=0",  "P9=0",
    "Cl1=255", "Cl2=0", "Cl3=0", "Cl4=0", "GS=1", "Map=wood.jpg", "R1=0", "R2=20", "R3=135", "",
    "[MAP0]", "P1=2",   "P2=0",  "P3=0",  "P4=0",  "P5=0",  "P6=0",  "P7=0", "P8=0",  "P9=0",
    "Cl1=0",  "Cl2=0",  "Cl3=0", "Cl4=0", "GS=0", "Map=",  "R1=0",  "R2=0", "R3=0",  "",
};

TEST_F(ToolFileWriteTest, ATextureToolIsFiledUnderCategoryAndGroupWithItsSettingsInOrder) {
  const TAddToolOutcome out = WriteToolFile(request);
  ASSERT_EQ(out.Result, TAddToolResult::Written);
  const fs::path file = Tools() / "Custom1" / "Group1" / "Stone.qvx";
  EXPECT_EQ(out.FileName, file);
  EXPECT_FALSE(out.Existed);
  std::vector<std::string> expected = {"[Info]", "Tag=340019190", "QTX=12120", "TPack=", ""};
  expected.insert(expected.end(), kRecords.begin(), kRecords.end());
  // Colours come first and then their positions, in hexadecimal with 1.0 stored as 10000: the
  // stops 0.0 and 1.0 become $0000 and $2710.
  expected.insert(expected.end(), {"[Grad]", "G0=$FF000000$FFFFFFFF,$0000$2710", ""});
  EXPECT_EQ(TextOf(file), expected);  // family 019, not from the image source: no [Data]
  // No work files beside the tool.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  EXPECT_EQ(LastToolName(), "Stone");
  EXPECT_EQ(CurrentSetting().P1, 2);  // the MAP record was written last
  EXPECT_TRUE(errors.empty());
}

TEST_F(ToolFileWriteTest, TheFileIsIconThenUtf16TextThenTheIconLength) {
  ASSERT_EQ(WriteToolFile(request).Result, TAddToolResult::Written);
  const std::string bytes = test::ReadBytes(Tools() / "Custom1" / "Group1" / "Stone.qvx");
  ASSERT_GT(bytes.size(), 4u);
  // Each byte goes through uint8_t first, because a plain char of 0x80 or more may be negative and
  // would spill ones into the higher bytes.
  const uint32_t n = uint32_t(uint8_t(bytes[bytes.size() - 4])) | uint32_t(uint8_t(bytes[bytes.size() - 3])) << 8 |
                     uint32_t(uint8_t(bytes[bytes.size() - 2])) << 16 | uint32_t(uint8_t(bytes[bytes.size() - 1])) << 24;
  ASSERT_LT(n, bytes.size() - 4);
  // Sixteen bytes are the two of the mark plus seven characters of two bytes each.
  EXPECT_EQ(bytes.substr(n, 16), "\xFF\xFE" + Utf8ToUtf16LEBytes("[Info]\r"));
  // The last eight bytes are CR and LF in UTF-16, then the trailer, so the text must end with a
  // line break.
  EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), Utf8ToUtf16LEBytes("\r\n"));
  TBitmap32 icon;
  DecodeJpeg(std::string_view(bytes).substr(0, n), icon);
  ASSERT_EQ(icon.Width(), 60);
  ASSERT_EQ(icon.Height(), 64);
  // The square inside the frame, stretched without smoothing: no green, red
  // on the left, blue on the right.
  for (const auto& [x, y] : {std::pair{0, 0}, {59, 63}, {0, 63}, {59, 0}, {10, 30}, {50, 30}}) {
    // JPEG is lossy, so colours are held to limits and not to exact values. The sample points keep
    // away from the middle column, where red and blue meet.
    const TColor32 c = icon.Pixel(x, y);
    EXPECT_LT(GreenComponent(c), 60) << x << "," << y;
    if (x < 25) {
      EXPECT_GT(RedComponent(c), 200) << x << "," << y;
    } else {
      EXPECT_GT(BlueComponent(c), 200) << x << "," << y;
    }
  }
}

TEST_F(ToolFileWriteTest, WritingTheSameToolTwiceGivesTheSameBytes) {
  ASSERT_EQ(WriteToolFile(request).Result, TAddToolResult::Written);
  const fs::path file = Tools() / "Custom1" / "Group1" / "Stone.qvx";
  const std::string first = test::ReadBytes(file);
  // The file now exists, so an interactive second write would ask, and answerYes is false.
  request.Interactive = false;  // the same square of a 100 x 100 picture, no question
  ASSERT_EQ(WriteToolFile(request).Result, TAddToolResult::Written);
  EXPECT_EQ(test::ReadBytes(file), first);
  EXPECT_TRUE(questions.empty());
}

TEST_F(ToolFileWriteTest, EmptyEditsGetTheDefaultNames) {
  request.EditName = request.EditCategory = request.EditGroup = "";
  const TAddToolOutcome out = WriteToolFile(request);
  ASSERT_EQ(out.Result, TAddToolResult::Written);
  EXPECT_EQ(out.FileName, Tools() / "Custom1" / "Group1" / "Texture 1.qvx");
  EXPECT_TRUE(fs::exists(out.FileName));
  EXPECT_EQ(LastToolName(), "Texture 1");
}

TEST_F(ToolFileWriteTest, ANameThatIsNoSingleFileNameIsRefusedAndNothingIsMade) {
  // Name, category and group are held to the same rule. Some of these, such as "x[1]" or "c:x",
  // are legal file names on a POSIX system, so the refusal has to come from the writer and not
  // from a failing file call.
  const struct {
    std::string Name, Category, Group;
  } cases[] = {
      {"a|b", "Custom1", "Group1"},  {"..", "Custom1", "Group1"}, {"a/b", "Custom1", "Group1"},
      {"Stone", "..", "Group1"},     {"Stone", "Custom1", ".."},  {"Stone", "a/../..", "Group1"},
      {"Stone", "Custom1", "a\\b"},  {"x[1]", "Custom1", "Group1"}, {"<x>", "Custom1", "Group1"},
      {"say \"x\"", "Custom1", "Group1"}, {"tab\tname", "Custom1", "Group1"}, {"c:x", "Custom1", "Group1"},
      {".", "Custom1", "Group1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + " | " + c.Category + " | " + c.Group);
    errors.clear();
    request.EditName = c.Name;
    request.EditCategory = c.Category;
    request.EditGroup = c.Group;
    EXPECT_EQ(WriteToolFile(request).Result, TAddToolResult::InvalidName);
    EXPECT_EQ(errors, std::vector<std::string>{kInvalidFileNameMessage});
    // The names must be checked before any folder is created.
    EXPECT_FALSE(fs::exists(dir / "docs"));
    EXPECT_EQ(LastToolName(), "");
  }
}

TEST_F(ToolFileWriteTest, AnExistingToolIsReplacedOnlyWhenTheUserSaysYes) {
  const fs::path file = Tools() / "Custom1" / "Group1" / "Stone.qvx";
  fs::create_directories(file.parent_path());
  test::WriteBytes(file, "old");

  answerYes = false;
  TAddToolOutcome out = WriteToolFile(request);
  EXPECT_EQ(out.Result, TAddToolResult::Declined);
  EXPECT_TRUE(out.Existed);
  // The question names the tool and not its path, and its text is matched exactly, double space
  // included.
  EXPECT_EQ(questions, std::vector<std::string>{"File \"Stone\"  exists, Overwrite?"});
  EXPECT_EQ(test::ReadBytes(file), "old");
  // Declining counts as no write: the last tool name is set only once a file has been written.
  EXPECT_EQ(LastToolName(), "");

  answerYes = true;
  out = WriteToolFile(request);
  EXPECT_EQ(out.Result, TAddToolResult::Written);
  EXPECT_TRUE(out.Existed);
  EXPECT_NE(test::ReadBytes(file), "old");

  // Called by another form: replaced without a question.
  test::WriteBytes(file, "old");
  questions.clear();
  request.Interactive = false;
  EXPECT_EQ(WriteToolFile(request).Result, TAddToolResult::Written);
  EXPECT_TRUE(questions.empty());
  EXPECT_NE(test::ReadBytes(file), "old");
}

TEST_F(ToolFileWriteTest, GalleryAndImageSourceToolsCarryTheirStages) {
  // Codes 44001 and 43001 carry stages by themselves. 340019190 does so only when it came from the
  // image source, which is why it is listed with both flag values.
  const struct {
    int32_t Code;
    bool FromImageSource, Stages;
  } cases[] = {{44001, false, true}, {43001, false, true}, {340019190, true, true}, {340019190, false, false},
               {45001, false, false}};
  // All cases write the same Stone.qvx, so from the second one on an interactive request would be
  // declined.
  request.Interactive = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    TextureState().CurrentTextureCode = c.Code;
    TextureState().FromImageSource = c.FromImageSource;
    const TAddToolOutcome out = WriteToolFile(request);
    ASSERT_EQ(out.Result, TAddToolResult::Written);
    const std::vector<std::string> lines = TextOf(out.FileName);
    const auto data = std::find(lines.begin(), lines.end(), "[Data]");
    EXPECT_EQ(data != lines.end(), c.Stages);
    if (data != lines.end()) {
      // Guards the two indexed reads below, which would otherwise run past the end of a short
      // list.
      ASSERT_GE(lines.end() - data, 3);
      EXPECT_EQ(data[1], "0=\"Emboss 1,2,3\"");
      EXPECT_EQ(data[2], "1=Say \"hi\",4");  // holds a quote: stored as it is
    }
    // A write that saved the image source's stages must also clear the flag. Only the case that
    // sets both values can fail here.
    EXPECT_FALSE(TextureState().FromImageSource && c.Stages);
  }
  // The stages read back as the tool's stages.
  TextureState().CurrentTextureCode = 44001;
  const fs::path file = WriteToolFile(request).FileName;
  // The code -kUserTextureBase stands for the first entry of this list, and reading it replaces
  // the code with the Tag stored in the file.
  TextureState().UserToolFiles = {file.string()};
  TextureState().CurrentTextureCode = -kUserTextureBase;
  TPropertiesForm form;
  form.SetStore({}, dir / "presets.cfg");
  SetPropertiesForm(&form);
  // Emptied so that the stages compared below can only have come from the file.
  StageList().clear();
  EXPECT_TRUE(ReadCustomTexture());
  // The form is a local object, so the global pointer to it is cleared before the test ends.
  SetPropertiesForm(nullptr);
  EXPECT_EQ(TextureState().CurrentTextureCode, 44001);
  // The quotes put around the first stage on writing stay part of it when it is read back, so the
  // list is not identical to the one saved.
  EXPECT_EQ(StageList(), (std::vector<std::string>{"\"Emboss 1,2,3\"", "Say \"hi\",4"}));
}

TEST_F(ToolFileWriteTest, AnAdjustmentCodeKeepsNoGradient) {
  params.FlagAdjust = true;
  const TAddToolOutcome out = WriteToolFile(request);
  ASSERT_EQ(out.Result, TAddToolResult::Written);
  const std::vector<std::string> lines = TextOf(out.FileName);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Grad]"), 0);
  EXPECT_EQ(lines.back(), "");
  // With no gradient section, the file ends with the last line of the MAP record and its blank
  // line.
  EXPECT_EQ(lines[lines.size() - 2], "R3=0");
}

TEST_F(ToolFileWriteTest, TheLibraryModeWritesToItsFileNameWithTheTexts) {
  request.FlagSaveFilter = true;
  // The name has no extension and its folders do not exist yet: the writer adds ".qvx" and creates
  // them.
  request.FilterFileName = (dir / "lib" / "new" / "Glow@Misc@Team").string();
  request.Description = "Warm glow\r\nsecond line";
  request.Author = "Team";
  request.Interactive = false;
  CurrentTexturePack() = "TP23";
  const TAddToolOutcome out = WriteToolFile(request);
  ASSERT_EQ(out.Result, TAddToolResult::Written);
  EXPECT_EQ(out.FileName, dir / "lib" / "new" / "Glow@Misc@Team.qvx");
  const std::vector<std::string> lines = TextOf(out.FileName);
  EXPECT_EQ(lines[3], "TPack=TP23");
  // CR and LF each become one space, hence the two spaces in the expected line.
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  // The description keeps its second line on the same line: no line of it can
  // pose as a key of its own.
  EXPECT_EQ(tail, (std::vector<std::string>{"[Filter]", "Infos=Warm glow  second line", "Author=Team", ""}));
  // The category and group in the request play no part in this mode, and the last tool name stays
  // as it was.
  EXPECT_FALSE(fs::exists(dir / "docs"));
  EXPECT_EQ(LastToolName(), "");

  // In turn: no name at all, a path that steps up through "..", a forbidden character in the last
  // part, and a path ending in a separator, which leaves no file name.
  for (const std::string& bad : {std::string(), (dir / "lib" / ".." / "x").string(), (dir / "a|b").string(),
                                (dir / "lib" / "").string()}) {
    SCOPED_TRACE(bad);
    errors.clear();
    request.FilterFileName = bad;
    EXPECT_EQ(WriteToolFile(request).Result, TAddToolResult::InvalidName);
    EXPECT_EQ(errors, std::vector<std::string>{kInvalidFileNameMessage});
  }
}

TEST_F(ToolFileWriteTest, ACodeThatNamesNoTextureMakesNoTool) {
  // The negative code is the one that reads a user's tool file elsewhere in these tests. It has to
  // be resolved to a texture code first and cannot be saved as it stands.
  for (const int32_t code : {0, 899, -kUserTextureBase}) {
    SCOPED_TRACE(code);
    errors.clear();
    TextureState().CurrentTextureCode = code;
    EXPECT_EQ(WriteToolFile(request).Result, TAddToolResult::InvalidCode);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "docs"));
  }
}

TEST_F(ToolFileWriteTest, AFailedWriteKeepsTheStateAndSaysWhy) {
  TextureState().CurrentTextureCode = 44001;
  TextureState().FromImageSource = true;
  CurrentSetting().P1 = 9;
  // The folder has the tool's own file name and is not empty, so a file cannot take its place.
  fs::create_directories(Tools() / "Custom1" / "Group1" / "Stone.qvx" / "x");  // a folder in the way
  request.Interactive = false;
  EXPECT_EQ(WriteToolFile(request).Result, TAddToolResult::WriteFailed);
  EXPECT_EQ(errors.size(), 1u);
  // Both values would differ after a success: the flag would be cleared, and the current setting
  // would hold the MAP record, whose P1 is 2.
  EXPECT_TRUE(TextureState().FromImageSource);
  EXPECT_EQ(CurrentSetting().P1, 9);
}

}  // namespace
}  // namespace qtx
