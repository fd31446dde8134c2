/*
 * Checks how a texture code in the shared TextureState() is validated, split into digit groups and
 * recomposed, and how a user code pulls in a tool file. Each fixture test puts a code, and often a
 * tool file written to a temporary folder, into that state, calls ValidateTextureCode() or
 * ReadCustomTexture(), then reads back the state, the stage list, the gradient list and the preset
 * store on disk. Dialogs are replaced by callbacks that record their text, so a test can tell a
 * silent refusal from a reported one. Because all of this state is global, it is reset before and
 * after each test.
 */
#include "textures/texture_code.h"

#include <gtest/gtest.h>

#include <climits>

#include "textures/stage_list.h"
#include "ini/ini_file.h"
#include "test_support.h"
#include "textures/preset_store.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {
namespace {

// Both messages are compared whole, so the unusual \n\r order and the space before it are part of
// what is expected.
constexpr const char* kOtherProduct =
    "This filter is not compatible with Corvalin Pattern Loom.\n\rWork only with Corvalin Motif Bench.\n\r";
constexpr const char* kUpdateQuestion =
    "This version of Corvalin Pattern Loom \n\r is not compatible with this filter.\n\rDo you want to update your "
    "software ?";
constexpr const char* kGradient = "$FF000000$FFFFFFFF,$0000$2710";

// A tool's settings: the P part P1 = 7, the MAP part P1 = 3 (Map as given).
std::string ToolText(const std::string& info, const std::string& rest = "", const std::string& map = "") {
  // `info` lands inside [Info], so several keys can be passed joined by \r\n, while `rest` must
  // bring its own section headers. The two P1 values differ so that a test can tell which part was
  // stored or is current.
  return "[Info]\r\n" + info + "\r\n[0]\r\nP1=7\r\nMap=pic.png\r\n\r\n[MAP0]\r\nP1=3\r\nMap=" + map + "\r\n\r\n" + rest;
}

class TextureCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    // "old stage", "G0=old" and "old info" are markers: ExpectNothingInstalled() looks for them to
    // prove that a refused tool replaced nothing.
    StageList() = {"old stage"};
    CurrentSetting() = TSetting{};
    params.GradientPresetList.Lines = {"G0=old", "Fire=x"};
    SetParametersForm(&params);
    // Only the folder is made, not the file in it, so StoreWritten() stays false until an install
    // writes the working sections.
    std::filesystem::create_directories(dir / "user");
    form.SetStore(dir / "presets.cfg", dir / "user" / "presets.cfg");
    SetPropertiesForm(&form);
    TTexturePrompts prompts;
    prompts.ShowError = [this](const std::string& t) { errors.push_back(t); };
    // answerYes is read when the question is asked, so a test may change it between calls without
    // setting the prompts again.
    prompts.AskYesNo = [this](const std::string& t) {
      questions.push_back(t);
      return answerYes;
    };
    prompts.OpenUrl = [this](const std::string& u) { urls.push_back(u); };
    SetTexturePrompts(prompts);
    TextureState().ToolInfoText = "old info";
  }
  void TearDown() override {
    // The prompts capture `this` and the two forms are members, so the globals have to let go of
    // them before the fixture is destroyed.
    SetTexturePrompts({});
    SetPropertiesForm(nullptr);
    SetParametersForm(nullptr);
    ResetTextureState();
    StageList().clear();
  }

  // Puts a tool file with this text as entry `index` of the tool list and
  // makes its user code current.
  void AddTool(const std::string& text, size_t index = 0) {
    const auto file = dir / ("tool" + std::to_string(index) + ".qvx");
    test::WriteBytes(file, ComposeToolFile("ICON", text));
    auto& list = TextureState().UserToolFiles;
    // Entries below `index` that were not filled yet become empty names.
    if (list.size() <= index) list.resize(index + 1);
    list[index] = file.string();
    // Index 0 gives -kUserTextureBase and index 1 gives -(kUserTextureBase + 1): the list position
    // is the distance from the base.
    TextureState().CurrentTextureCode = -(kUserTextureBase + int32_t(index));
  }

  bool StoreWritten() const { return std::filesystem::exists(dir / "user" / "presets.cfg"); }
  TMemIniFile Store() const {
    TMemIniFile ini;
    // Parsed afresh from the file on disk, so the checks see what was really written and not what
    // the form holds in memory.
    ini.LoadFromBytes(ReadFileBytes(dir / "user" / "presets.cfg"));
    return ini;
  }
  // Nothing of a refused tool was installed.
  void ExpectNothingInstalled() {
    EXPECT_FALSE(StoreWritten());
    EXPECT_EQ(StageList(), std::vector<std::string>{"old stage"});
    EXPECT_EQ(params.GradientPresetList.Lines[0], "G0=old");
    EXPECT_EQ(TextureState().ToolInfoText, "old info");
  }

  test::TTempDir dir;
  TPropertiesForm form;
  TParametersFormState params;
  std::vector<std::string> errors, questions, urls;
  bool answerYes = false;
};

// Expected split of a code padded to ten digits. 340019190 becomes "0340019190": the first digit
// is skipped, then come Group "340", Family "019" and the last three digits as Preset "190".
// Preset loses its leading zeros (011 gives "11", 000 gives "0"), while the other two keep theirs.
// MapFamily is the group without its last digit: 340 gives 34, 011 gives 1.
struct TSplitCase {
  int32_t Code;
  bool Usable;
  const char *Text, *Group, *Family, *Preset;
  int MapFamily;
};

TEST_F(TextureCodeTest, SplitsBuiltInCodesIntoTheirDigitGroups) {
  // 899 and 900 pin the lowest usable code. Refused codes are split all the same.
  const TSplitCase cases[] = {
      {899, false, "0000000899", "000", "000", "899", 0},
      {900, true, "0000000900", "000", "000", "900", 0},
      {11001011, true, "0011001011", "011", "001", "11", 1},
      {500500500, true, "0500500500", "500", "500", "500", 50},
      {252999951, true, "0252999951", "252", "999", "951", 25},
      {340019190, true, "0340019190", "340", "019", "190", 34},
      {0, false, "0000000000", "000", "000", "0", 0},
  };
  for (const TSplitCase& c : cases) {
    SCOPED_TRACE(c.Code);
    TextureState().CurrentTextureCode = c.Code;
    EXPECT_EQ(ValidateTextureCode(), c.Usable);
    const TTextureState& s = TextureState();
    // A refused built-in code stays in place, unlike a refused user code, which is replaced by 0.
    EXPECT_EQ(s.CurrentTextureCode, c.Code);
    EXPECT_EQ(s.TextureCodeText, c.Text);
    EXPECT_EQ(s.GroupText, c.Group);
    EXPECT_EQ(s.FamilyText, c.Family);
    EXPECT_EQ(s.PresetText, c.Preset);
    EXPECT_EQ(s.MapFamily, c.MapFamily);
    EXPECT_FALSE(s.UserTextureActive);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextureCodeTest, AUserCodeOfEitherSignInstallsItsToolAndBecomesTheToolsCode) {
  for (const int32_t sign : {-1, 1}) {
    SCOPED_TRACE(sign);
    AddTool(ToolText("Tag=340019190\r\nQTX=12120\r\nTPack=TP22", "[Filter]\r\nInfos=Stone wall\r\n"));
    // AddTool() has just set the negative form; this overrides it so that both signs are tried on
    // entry 0.
    TextureState().CurrentTextureCode = sign * kUserTextureBase;
    EXPECT_TRUE(ValidateTextureCode());
    const TTextureState& s = TextureState();
    EXPECT_TRUE(s.UserTextureActive);
    // The tool's Tag replaces the user code and is then split like any built-in code.
    EXPECT_EQ(s.CurrentTextureCode, 340019190);
    EXPECT_EQ(s.FamilyText, "019");
    EXPECT_EQ(s.PresetText, "190");
    EXPECT_EQ(s.RequiredTexturePack, "TP22");
    EXPECT_EQ(s.ToolInfoText, "Stone wall");
    const TMemIniFile store = Store();
    EXPECT_EQ(store.ReadString("0", "P1", ""), "7");
    EXPECT_EQ(store.ReadString("MAP0", "P1", ""), "3");
    // The MAP part is stored twice, under MAP0 and under MAP999.
    EXPECT_EQ(store.ReadString("MAP999", "P1", ""), "3");
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(TextureCodeTest, WithoutUserToolsAUserCodeBecomesZeroAndIsRefusedSilently) {
  // The tool list is empty here, which ReadCustomTexture() answers with true and code 0. With a
  // non-empty list, an index past its end gives false and leaves the code alone.
  TextureState().CurrentTextureCode = -(kUserTextureBase + 5);
  EXPECT_TRUE(ReadCustomTexture());
  EXPECT_EQ(TextureState().CurrentTextureCode, 0);

  // The first call overwrote the code with 0, so it has to be set again.
  TextureState().CurrentTextureCode = -(kUserTextureBase + 5);
  // Code 0 names no texture: nothing may be generated from it.
  EXPECT_FALSE(ValidateTextureCode());
  EXPECT_EQ(TextureState().CurrentTextureCode, 0);
  EXPECT_EQ(TextureState().TextureCodeText, "0000000000");
  EXPECT_EQ(TextureState().PresetText, "0");
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(questions.empty());
}

struct TVersionCase {
  const char* Info;
  bool Accepted;
  bool OtherProduct;
};

TEST_F(TextureCodeTest, TheToolsVersionDecidesBetweenInstallUpdateQuestionAndIncompatibility) {
  // A tool without a QTX key is accepted, as is 12120. One more, 12121, leads to the update
  // question, and 100000 to the message about the other product.
  const TVersionCase cases[] = {
      {"Tag=900", true, false},
      {"Tag=900\r\nQTX=12120", true, false},
      {"Tag=900\r\nQTX=12121", false, false},
      {"Tag=900\r\nQTX=100000", false, true},
  };
  for (const TVersionCase& c : cases) {
    SCOPED_TRACE(c.Info);
    errors.clear();
    questions.clear();
    AddTool(ToolText(c.Info));
    EXPECT_EQ(ValidateTextureCode(), c.Accepted);
    // An accepted tool leaves its Tag as the code, a refused one leaves 0.
    EXPECT_EQ(TextureState().CurrentTextureCode, c.Accepted ? 900 : 0);
    EXPECT_EQ(TextureState().ToolForOtherProduct, c.OtherProduct);
    EXPECT_FALSE(TextureState().VersionMessageOpen);
    if (c.Accepted) {
      EXPECT_TRUE(errors.empty() && questions.empty());
    } else if (c.OtherProduct) {
      EXPECT_EQ(errors, std::vector<std::string>{kOtherProduct});
      EXPECT_TRUE(questions.empty());
    } else {
      EXPECT_EQ(questions, std::vector<std::string>{kUpdateQuestion});
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST_F(TextureCodeTest, YesToTheUpdateQuestionOpensTheUpdatePage) {
  for (const bool yes : {false, true}) {
    urls.clear();
    // The answer decides only whether the page opens; the tool is refused either way.
    answerYes = yes;
    AddTool(ToolText("Tag=900\r\nQTX=12121"));
    EXPECT_FALSE(ValidateTextureCode());
    EXPECT_EQ(urls, yes ? std::vector<std::string>{kUpdatePageUrl} : std::vector<std::string>{});
  }
}

TEST_F(TextureCodeTest, ATooNewToolCalledDirectlyAnswersFalseAndChangesNothing) {
  AddTool(ToolText("Tag=900\r\nQTX=12121", "[Filter]\r\nInfos=new\r\n[Data]\r\n0=x\r\n[Grad]\r\nG0=" +
                                               std::string(kGradient) + "\r\n"));
  const int32_t code = TextureState().CurrentTextureCode;
  // ReadCustomTexture() only reports the refusal through its result. Showing a prompt and setting
  // the code to 0 is left to ValidateTextureCode().
  EXPECT_FALSE(ReadCustomTexture());
  EXPECT_EQ(TextureState().CurrentTextureCode, code);
  EXPECT_TRUE(errors.empty() && questions.empty());
  ExpectNothingInstalled();
  // Still the blank record from SetUp(); reading either part of the tool would have made it 7 or
  // 3.
  EXPECT_EQ(CurrentSetting().P1, 0);
}

TEST_F(TextureCodeTest, StagesAreReadByKeyNumberAndMissingKeysGiveEmptyStages) {
  // The number of keys gives the number of stages, read from key 0 upwards. With keys 0 and 2
  // there are two stages: key 0, then the missing key 1 as an empty one, and key 2 is not reached.
  // Spaces around a value are dropped and its quotes are kept.
  struct TCase {
    const char* Data;
    std::vector<std::string> Stages;
  } cases[] = {
      {"2=\"c\"\r\n0=\"a\"\r\n1=\"b\"\r\n", {"\"a\"", "\"b\"", "\"c\""}},
      {"0=  \"a x\"  \r\n2=\"c\"\r\n", {"\"a x\"", ""}},
      {"0=Emboss \"1\",2\r\n", {"Emboss \"1\",2"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Data);
    AddTool(ToolText("Tag=44001", std::string("[Data]\r\n") + c.Data));
    ASSERT_TRUE(ValidateTextureCode());
    EXPECT_EQ(StageList(), c.Stages);
  }
}

TEST_F(TextureCodeTest, SectionsThatAreMissingLeaveTheirPartAsTheDescriptionIsCleared) {
  AddTool(ToolText("Tag=900"));
  ASSERT_TRUE(ValidateTextureCode());
  EXPECT_EQ(TextureState().ToolInfoText, "");                      // no [Filter]
  EXPECT_EQ(params.GradientPresetList.Lines[0], "G0=old");         // no [Grad]
  EXPECT_EQ(StageList(), std::vector<std::string>{"old stage"});  // no [Data]

  AddTool(ToolText("Tag=900", "[Grad]\r\nG0=\r\n"));
  ASSERT_TRUE(ValidateTextureCode());
  EXPECT_EQ(params.GradientPresetList.Lines[0], "G0=old");  // an empty gradient

  AddTool(ToolText("Tag=900", "[Grad]\r\nG0=" + std::string(kGradient) + "\r\n"));
  ASSERT_TRUE(ValidateTextureCode());
  // The G0 line is replaced in place and the other presets stay.
  EXPECT_EQ(params.GradientPresetList.Lines,
            (std::vector<std::string>{"G0=" + std::string(kGradient), "Fire=x"}));

  // With no line to replace, G0 has to be added.
  params.GradientPresetList.Lines.clear();
  AddTool(ToolText("Tag=900", "[Grad]\r\nG0=" + std::string(kGradient) + "\r\n"));
  ASSERT_TRUE(ValidateTextureCode());
  EXPECT_EQ(params.GradientPresetList.Lines, std::vector<std::string>{"G0=" + std::string(kGradient)});
}

TEST_F(TextureCodeTest, TheMixModeDecidesWhichPartsReachTheWorkingSections) {
  // Without FlagMix the mode is ignored and both parts are stored. With it, 1 stores only the P
  // part, 5 only the MAP part, and 0 and 3 neither.
  struct TCase {
    bool FlagMix;
    uint8_t MixMode;
    bool P, Map;
  } cases[] = {{false, 0, true, true}, {false, 5, true, true}, {true, 1, true, false},
               {true, 5, false, true}, {true, 0, false, false}, {true, 3, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FlagMix << "/" << int(c.MixMode));
    // Sections stored by the previous case would otherwise be counted for this one.
    std::filesystem::remove(dir / "user" / "presets.cfg");
    params.FlagMix = c.FlagMix;
    params.MixMode = c.MixMode;
    TextureState().FromImageSource = false;
    StageList().clear();
    AddTool(ToolText("Tag=44001", "[Data]\r\n0=\"s\"\r\n[Filter]\r\nInfos=d\r\n", "FromImageSource"));
    ASSERT_TRUE(ValidateTextureCode());
    // When neither part is stored no file appears, so an empty store stands in for it.
    const TMemIniFile store = StoreWritten() ? Store() : TMemIniFile();
    EXPECT_EQ(store.SectionExists("0"), c.P);
    EXPECT_EQ(store.SectionExists("MAP0"), c.Map);
    EXPECT_EQ(store.SectionExists("MAP999"), c.Map);
    EXPECT_EQ(TextureState().FromImageSource, c.Map);
    // The rest is installed in every mode.
    EXPECT_EQ(StageList(), std::vector<std::string>{"\"s\""});
    EXPECT_EQ(TextureState().ToolInfoText, "d");
    EXPECT_EQ(TextureState().CurrentTextureCode, 44001);
    // The record last installed stays current (the MAP part after a full install).
    EXPECT_EQ(CurrentSetting().P1, c.P && !c.Map ? 7 : 3);
  }
}

TEST_F(TextureCodeTest, AMalformedToolIsRefusedWithAClearErrorAndNothingInstalled) {
  // These sections are valid, so they would show up as installed if the bad value were noticed
  // only after installing had begun.
  const std::string good = "[Filter]\r\nInfos=new\r\n[Data]\r\n0=x\r\n";
  // 4294968296 is 2^32 + 1000, so cut to 32 bits it would pass as the usable code 1000. The broken
  // gradient comes after valid sections, so it must be found before any of them takes effect.
  const struct {
    const char* Why;
    std::string Text;
  } cases[] = {
      {"tag not a number", ToolText("Tag=abc", good)},
      {"version not a number", ToolText("Tag=900\r\nQTX=12x", good)},
      {"tag 899", ToolText("Tag=899", good)},
      {"no tag", ToolText("QTX=12120", good)},
      {"tag a user code", ToolText("Tag=-1000000003", good)},
      {"tag negative", ToolText("Tag=-5000", good)},
      {"tag beyond 32 bits", ToolText("Tag=4294968296", good)},
      {"gradient unreadable", ToolText("Tag=900", good + "[Grad]\r\nG0=$FF00\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    errors.clear();
    AddTool(c.Text);
    EXPECT_FALSE(ValidateTextureCode());
    // Must stop the test on failure, since the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tool0.qvx"), std::string::npos) << errors[0];
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(TextureState().CurrentTextureCode, 0);
    EXPECT_EQ(TextureState().FamilyText, "000");
    ExpectNothingInstalled();
    EXPECT_EQ(TextureState().RequiredTexturePack, "");
  }
}

TEST_F(TextureCodeTest, AToolThatCannotBeFoundOrReadIsRefusedWithAClearError) {
  AddTool(ToolText("Tag=900"));
  const auto file = dir / "tool0.qvx";
  // The cases spoil one shared file in turn, so their order matters: the first two need it intact.
  // INT32_MIN is there because its magnitude, 2147483648, does not fit in int32_t.
  const struct {
    const char* Why;
    std::function<void()> Spoil;
    int32_t Code;
  } cases[] = {
      {"index past the list", [] {}, -(kUserTextureBase + 1)},
      {"largest magnitude", [] {}, INT32_MIN},
      {"file missing", [&] { std::filesystem::remove(file); }, -kUserTextureBase},
      {"tiny file", [&] { test::WriteBytes(file, "\x01\x00"); }, -kUserTextureBase},
      {"trailer past the end", [&] { test::WriteBytes(file, ComposeToolFile("", "x") + "\xFF\xFF\xFF\x7F"); },
       -kUserTextureBase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    errors.clear();
    c.Spoil();
    // Set for each case because the validation at the end of the previous one left 0.
    TextureState().CurrentTextureCode = c.Code;
    EXPECT_FALSE(ReadCustomTexture());
    EXPECT_TRUE(errors.empty());  // called directly: no box
    EXPECT_EQ(TextureState().CurrentTextureCode, c.Code);
    EXPECT_FALSE(ValidateTextureCode());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(TextureState().CurrentTextureCode, 0);
    ExpectNothingInstalled();
  }
}

TEST_F(TextureCodeTest, AToolWhosePartsCannotBeStoredIsRefusedWithTheStoresError) {
  // The working sections have nowhere to go: a file stands where their folder would be.
  std::filesystem::remove_all(dir / "user");
  // SetUp() made this path a folder, hence the removal first. The tool itself is well formed, so
  // the store is the only thing that can fail.
  WriteFileAtomic(dir / "user", "x");
  AddTool(ToolText("Tag=44001", "[Filter]\r\nInfos=new\r\n[Data]\r\n0=x\r\n[Grad]\r\nG0=" +
                                   std::string(kGradient) + "\r\n"));
  EXPECT_FALSE(ValidateTextureCode());
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(TextureState().CurrentTextureCode, 0);
  // A store failure must leave the stages, gradient and description as they were, although the
  // tool brings all three.
  ExpectNothingInstalled();
  EXPECT_EQ(TextureState().RequiredTexturePack, "");
}

TEST(ComposeTextureCode, KeepsTheMapFamilyAndFamilyAndSetsTheVariationDigits) {
  // This test has no fixture, so it resets the shared state itself at both ends.
  ResetTextureState();
  TTextureState& t = TextureState();
  // The variation digit becomes the last digit of the group and the whole preset. 340019190 with 7
  // keeps MAP family 34 and family 019, giving 347, 019, 007. For 12 the digit is 1, giving
  // 341019001.
  const struct {
    int32_t code;
    int variation;
    int32_t composed;
  } cases[] = {
      {340019190, 0, 340019000}, {340019190, 7, 347019007}, {11001011, 0, 10001000},
      {252999951, 3, 253999003}, {340019190, 12, 341019001},  // only the first digit counts
      {340019190, -4, 340019000},                              // no digit: 0
  };
  for (const auto& c : cases) {
    t.CurrentTextureCode = c.code;
    // Validation brings the digit-group fields in line with the code before it is composed.
    ASSERT_TRUE(ValidateTextureCode()) << c.code;
    ComposeTextureCode(c.variation);
    EXPECT_EQ(t.CurrentTextureCode, c.composed) << c.code << " " << c.variation;
  }
  ResetTextureState();
}

TEST_F(TextureCodeTest, ACallWhileTheMessageIsOpenGetsNoSecondBoxAndIsRefused) {
  AddTool(ToolText("Tag=900\r\nQTX=100000"));
  const int32_t code = TextureState().CurrentTextureCode;
  // Both start at values the checks below reject, so the test fails if the callback never runs.
  bool nestedAnswer = true;
  int32_t nestedCode = 0;
  TTexturePrompts prompts;
  // Captures locals by reference, so it must not be called after this test body ends; TearDown()
  // then removes it.
  prompts.ShowError = [&](const std::string& t) {
    errors.push_back(t);
    // A click on the palette while the box is up.
    TextureState().CurrentTextureCode = code;
    nestedAnswer = ValidateTextureCode();
    nestedCode = TextureState().CurrentTextureCode;
  };
  SetTexturePrompts(prompts);
  EXPECT_FALSE(ValidateTextureCode());
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(nestedAnswer);
  // The nested call leaves the code untouched; the outer call sets it to 0 once the box has
  // closed.
  EXPECT_EQ(nestedCode, code);
  EXPECT_EQ(TextureState().CurrentTextureCode, 0);
  EXPECT_FALSE(TextureState().VersionMessageOpen);
}

}  // namespace
}  // namespace qtx
