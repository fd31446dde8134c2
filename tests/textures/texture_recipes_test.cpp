// The P recipes: the order and arguments of their calls, worked out by hand
// from known presets at W = 512 over the plain gradient MAP, the edge cases
// of their clamps, MAP hand-over and gallery hand-off, and the properties of
// their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "hosts/test_hosts.h"
#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/gallery_runner.h"
#include "numerics/number_text.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "test_support.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/recipe_steps.h"
#include "textures/texture_driver.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "tools/image_info.h"

namespace qtx {
namespace {

using Lines = std::vector<std::string>;

// Every family with a P recipe.
const int kRecipeFamilies[] = {1,  2,  3,  4,  5,  7,  9,  10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22,
                         23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 40, 42, 43, 44};

// The count must not be negative, because the cast to size_t would turn it into a huge length.
Lines Rep(int n, const std::string& line) { return Lines(static_cast<size_t>(n), line); }

// The left side is taken by value, so a sum such as Lines{...} + Rep(...) grows a copy and named
// pieces like waves or seamless can be used again in the same chain.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

int Count(const Lines& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// The plain gradient MAP the chain tests draw over.
const char* const kMap420 = "[MAP420]\nCl1=255\nCl2=65280\nGS=2\n";
// The relief line of a preset that sets R1=100 and leaves R2 and R3 out: 20 and 135 are the values
// those two fields then hold.
const std::string kRelief = "Relief(100, 20, 135)";

// The whole trace of a P recipe with preset `preset` over MAP420 at W x W.
Lines Framed(const std::string& preset, const Lines& chain, int W = 512) {
  const std::string w = std::to_string(W);
  // The preset is read twice because the MAP recipe reads its own section in between and replaces
  // the current fields; the chain needs the P values back. The gradient arguments 255, 65280 and 2
  // are Cl1, Cl2 and GS of kMap420, so this frame fits only tests that select MAP group 420 and
  // put kMap420 in their store.
  return Lines{"ReadParams(" + preset + ")", "DrawTextureMap(\"\")", "ReadParams(MAP420)", "BeginDraw()",
               "DrawGradient(" + w + ", " + w + ", 255, 65280, 0, 2)", "CopyToBuffer()",
               "ReadParams(" + preset + ")"} +
         chain + Lines{"EndDraw()"};
}

// The calls a chain written in the recipes' notation makes, with the fields
// P1..P9 given (clamps overwrite them) and the colours Cln = n x 1000:
//   Op; Op(args); Op x n; [Op; Op] x n; Op x (Pn + 1); Op x ((Pn div 2) + 1);
//   clamp Pn to c; when Pn > a, Pn := b; G; Relief; map reuse.
// Arguments: Pn, W*Pn, Cln, W, H, bmap, numbers; each passed as the
// operation's parameter takes it (Integer, Single, Double or colour).
class TNotation {
 public:
  // Slot 0 of the array is padding, so that p[n] is the field Pn.
  TNotation(int W, std::array<double, 10> p) : P(p), FW(W) {}

  // Hands its collected lines away, so use a new object for each chain. What the clamps did stays
  // readable in P afterwards.
  Lines Expand(std::string_view chain) {
    for (std::string_view item : Items(chain)) Item(item);
    return std::move(FOut);
  }
  // Public because the test compares it with CurrentSetting() after the run: a clamp in a recipe
  // must change the field itself, not a local copy of it.
  std::array<double, 10> P;

 private:
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  // The items of a chain: split at "; " outside brackets.
  static std::vector<std::string_view> Items(std::string_view chain) {
    std::vector<std::string_view> items;
    // One counter serves round and square brackets. In "G; [A; B] x 2; C" the semicolon inside the
    // group sits at depth 1, so the split gives three items, and Item later splits the inside of
    // the group with a second call.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
      if (chain[i] == '[' || chain[i] == '(') ++depth;
      if (chain[i] == ']' || chain[i] == ')') --depth;
      if (chain[i] == ';' && depth == 0) {
        items.push_back(Trim(chain.substr(start, i - start)));
        start = i + 1;
      }
    }
    // The last item has no semicolon after it. An empty chain, as family 13 has, yields no item at
    // all.
    if (!Trim(chain.substr(start)).empty()) items.push_back(Trim(chain.substr(start)));
    return items;
  }
  // Reads one digit, so the view must start at the P and the field number must lie between 0 and
  // 9.
  static int Field(std::string_view s) { return s[1] - '0'; }  // "Pn"

  // How often: " x n", " x (Pn + 1)", " x ((Pn div 2) + 1)", or once.
  int64_t Runs(std::string_view suffix) {
    suffix = Trim(suffix);
    if (suffix.empty()) return 1;
    // This records a failure but does not stop the parse, so the text of the bad suffix appears
    // beside the trace mismatch it leads to.
    EXPECT_EQ(suffix.substr(0, 2), "x ") << suffix;
    suffix = Trim(suffix.substr(2));
    // The field is rounded before it is halved: P6 = 15 gives 15 / 2 + 1 = 8 runs. The substr(2)
    // drops both opening brackets so that Field finds the P in front.
    if (suffix.substr(0, 3) == "((P") return std::max<int64_t>(0, Round(P[Field(suffix.substr(2))]) / 2 + 1);
    // A field below -1 would give a negative count; it is held to 0, so P3 = -2 means no run.
    if (suffix.substr(0, 2) == "(P") return std::max<int64_t>(0, Round(P[Field(suffix.substr(1))]) + 1);
    // A count that is not a number becomes -1. The loops then do not run and the expected trace
    // comes out short, which fails the comparison.
    return StrToIntDef(std::string(suffix), -1);
  }

  double Value(std::string_view a) {
    // The product is rounded before the kind of the parameter is looked at, so 64 x 0.03125 is
    // passed on as 2 and 512 x 0.03 as 15. This test must come before the one for a bare W.
    if (a.substr(0, 2) == "W*") return static_cast<double>(Round(FW * P[Field(a.substr(2))]));
    if (a[0] == 'P') return P[Field(a)];
    // Matches the Cl1=1000 to Cl4=4000 that the chain test writes into its section; the two must
    // change together.
    if (a.substr(0, 2) == "Cl") return (a[2] - '0') * 1000;
    // Width and height share one number, so the notation describes square textures only.
    if (a == "W" || a == "H") return FW;
    return StrToFloatDef(a, 0);
  }
  // Prints a value the way the parameter's type would hold it. The field 0.3 becomes
  // 0.300000011920929 for a Single, 0.3 for a Double and 0 for an Integer. A wrong parameter type
  // in a recipe step therefore shows up as a different trace text.
  std::string Format(char kind, std::string_view a) {
    if (a == "bmap") return "bmap";
    const double v = Value(a);
    switch (kind) {
      case 's': return FloatToStr(static_cast<float>(v));
      case 'd': return FloatToStr(v);
      default: return IntToStr(Round(v));
    }
  }
  // The kinds of an operation's parameters: i Integer, s Single, d Double, c colour.
  static std::string Kinds(const std::string& op) {
    // An operation that is not listed is taken to have up to four Integer or colour parameters. A
    // new operation with a Single or Double parameter needs an entry here, or its expected
    // argument is printed rounded.
    static const std::map<std::string, std::string> kinds = {
        {"Marble", "isi"}, {"SineWaveLR", "si"}, {"SineWaveUD", "si"}, {"SineWaveBoth", "sisi"},
        {"FishEye", "s"},  {"MapTexture", "s"},  {"GaussianBlur", "d"}};
    const auto it = kinds.find(op);
    return it == kinds.end() ? "iiii" : it->second;
  }

  void Item(std::string_view item) {
    if (item.front() == '[') {
      // Takes the first closing bracket, so groups cannot be nested. The text after it is the
      // repeat count, worked out once before the group runs.
      const size_t close = item.find(']');
      const std::string_view inner = item.substr(1, close - 1);
      const int64_t runs = Runs(item.substr(close + 1));
      for (int64_t i = 0; i < runs; ++i)
        for (std::string_view part : Items(inner)) Item(part);
      return;
    }
    if (item.substr(0, 6) == "clamp ") {  // clamp Pn to c
      const int n = Field(item.substr(6));
      const double c = StrToFloatDef(item.substr(item.find(" to ") + 4), 0);
      // A value equal to the limit stays. Writing to P lets the items that follow see the new
      // value: with P1 = 40 and a limit of 30, "Brighten x (P1 + 1)" gives 31 lines.
      if (P[n] > c) P[n] = c;
      return;
    }
    if (item.substr(0, 5) == "when ") {  // when Pn > a, Pn := b
      const int n = Field(item.substr(5));
      // Cuts out the number between "> " and the comma: "when P2 > 30, P2 := 20" gives 30. The
      // spacing of the notation matters here.
      const double above = StrToFloatDef(item.substr(item.find('>') + 2, item.find(',') - item.find('>') - 2), 0);
      // Unlike a clamp, the new value may lie below the limit, so 31 drops to 20 while 30 stays
      // 30.
      if (P[n] > above) P[n] = StrToFloatDef(item.substr(item.find(":=") + 3), 0);
      return;
    }
    // Fixed text for Cl1=1000, Cl2=2000 and GS=3, the values of the section that the chain test
    // writes.
    if (item == "G") return FOut.push_back("DrawGradient(" + IntToStr(FW) + ", " + IntToStr(FW) + ", 1000, 2000, 0, 3)");
    if (item == "Relief") return FOut.push_back(kRelief);
    if (item == "map reuse") return FOut.push_back("CopyMe(imBuffer, tBufr)");
    const size_t nameEnd = item.find_first_of(" (");
    const std::string name(item.substr(0, nameEnd));
    std::string line = name + "(";
    std::string_view rest = nameEnd == std::string_view::npos ? std::string_view() : item.substr(nameEnd);
    // Arguments follow the name with no space between. In "GaussianSoft x (P3 + 1)" the rest
    // starts with a space, so that bracket is left for Runs and not read as an argument list.
    if (!rest.empty() && rest.front() == '(') {
      const size_t close = rest.find(')');
      const std::string kinds = Kinds(name);
      std::string_view args = rest.substr(1, close - 1);
      for (size_t k = 0; !args.empty(); ++k) {
        const size_t comma = args.find(',');
        const std::string_view a = Trim(args.substr(0, comma));
        line += (k ? ", " : "") + Format(kinds[k], a);
        args = comma == std::string_view::npos ? std::string_view() : args.substr(comma + 1);
      }
      rest = rest.substr(close + 1);
    }
    // The trace of these two operations ends with two flags that the notation leaves out.
    // SineWaveBoth has no such flags.
    if (name == "SineWaveLR" || name == "SineWaveUD") line += ", true, true";
    line += ")";
    // Counted at this point of the chain, after any clamp before it, and the arguments were
    // formatted from the same fields. The line is therefore identical in all its runs.
    const int64_t runs = Runs(rest);
    for (int64_t i = 0; i < runs; ++i) FOut.push_back(line);
  }

  int FW;
  Lines FOut;
};

// A gallery that records what it is asked and returns a flat red image.
class TFakeGallery : public IGalleryRunner {
 public:
  void InitFilter() override { Calls.push_back("InitFilter"); }
  void RunFilter() override {
    Calls.push_back("RunFilter");
    // The call is recorded before the throw, so a test can see that the run had started when it
    // was stopped.
    if (Stop) throw EAbort();
    // Smaller than any texture in these tests, so a recipe that fails to stretch the result leaves
    // part of the texture without red.
    Result.SetSize(8, 8);
    Result.Clear(0xFFFF0000u);
  }
  void SaveMSValue() override { Calls.push_back("SaveMSValue"); }
  void RestoreMSValue() override { Calls.push_back("RestoreMSValue"); }
  int32_t GallerySeedScale() const override { return Scale; }
  // Not added to Calls; tests read Scale instead, and the recipe's own trace shows where in the
  // order the scale was set.
  void SetGallerySeedScale(int32_t scale) override { Scale = scale; }
  const TBitmap32& GalleryResultBitmap() const override { return Result; }

  Lines Calls;
  int32_t Scale = 1000;
  bool Stop = false;
  TBitmap32 Result;
};

// Records which traced step showed the hourglass or the visible result.
class TShowingHost : public test::TTestEngineHost {
 public:
  // Keeps a reference, so the trace must outlive the host and must be emptied with clear(), never
  // swapped for another vector.
  explicit TShowingHost(const Lines& trace) : FTrace(trace) {}
  void SetBusyCursor(bool busy) override {
    // Switching the hourglass off is ignored, which leaves one entry per step that turned it on.
    if (busy) Busy.push_back(Last());
  }
  void VisibleResultChanged(const TBitmap32&) override { Shown.push_back(Last()); }
  Lines Busy, Shown;

 private:
  // A step's line is already in the trace when its host call arrives, so the last line names the
  // step that caused the call. Before the first step the name is empty.
  std::string Last() const { return FTrace.empty() ? std::string() : FTrace.back(); }
  const Lines& FTrace;
};

class TextureRecipeTest : public ::testing::Test {
 protected:
  // The recipes reach the engine, the form and the texture state through globals, so the fixture
  // plugs its own objects in before a test runs and starts from a reset state.
  void SetUp() override {
    ResetTextureState();
    SetCal(&Engine);
    SetPropertiesForm(&Form);
  }
  // Takes the globals off the fixture's members before those are destroyed. The trace and gallery
  // pointers are cleared too, because a test that throws or leaves early may not have done so.
  // ResetImageInfo() undoes what family 42 writes into the shared record.
  void TearDown() override {
    SetRecipeTrace(nullptr);
    SetGalleryRunner(nullptr);
    SetPropertiesForm(nullptr);
    SetCal(nullptr);
    ResetTextureState();
    ResetImageInfo();
  }

  // Writes over the same file each time, so sections from an earlier call are gone and kMap420 has
  // to be passed again when the MAP is still needed.
  void UseStore(const std::string& ini) {
    const auto file = Dir / "presets.cfg";
    test::WriteBytes(file, ini);
    Form.SetStore(file, {});
  }
  void UseShippedStore() { Form.SetStore(GetExeFolder() / kPresetStoreFile, {}); }

  void Size(int w, int h) {
    TextureState().TextureWidth = w;
    TextureState().TextureHeight = h;
  }
  // The MAP number of the code being generated.
  void Group(const std::string& group) {
    TextureState().GroupText = group;
    // The last digit is dropped by integer division: 420 selects MAP recipe 42, 060 selects 6,
    // which has none, and 005 gives 0, the case where an image serves as the MAP.
    TextureState().MapFamily = StrToIntDef(group, 0) / 10;
  }

  // Sets no seed, so use it to compare calls and not pixels. After it returns, CurrentSetting()
  // still holds the preset as the recipe's clamps left it, and several tests read it there.
  Lines TraceOf(int family, const std::string& preset) {
    Lines lines;
    SetRecipeTrace(&lines);
    PRecipeFor(family)(preset);
    SetRecipeTrace(nullptr);
    return lines;
  }

  // The visible result of one run from a fixed seed.
  TBitmap32 Draw(int family, const std::string& preset, uint32_t seed = 42) {
    // The seed has to be set right before the run, because the MAP recipe and the P recipe may
    // both draw from the main generator. The result is a copy, so a later run does not change it.
    MainSeed() = seed;
    PRecipeFor(family)(preset);
    return Engine.Prima;
  }

  // The shipped preset of a family ("190") over the shipped MAP of the same number.
  TBitmap32 DrawShipped(int family, uint32_t seed = 42) {
    // The group picks the MAP and the preset picks the P fields: family 19 gives group 190 and
    // preset 190.
    Group(std::to_string(family * 10));
    return Draw(family, std::to_string(family * 10), seed);
  }

  test::TTempDir Dir;
  TCal Engine;
  TPropertiesForm Form;
};

// ---------------------------------------------------------------- the dispatch

TEST_F(TextureRecipeTest, FamiliesWithoutARecipeHaveNoneAndTheOthersAreRegistered) {
  // Covers gaps in the numbering as well as numbers below and above the range, all of which must
  // give null and not a neighbour's recipe.
  for (int family : {0, 6, 8, 15, 36, 39, 41, 45, 99, -1}) EXPECT_EQ(PRecipeFor(family), nullptr) << family;
  EXPECT_EQ(PRecipeFor(19), &TextureRecipe19);
  EXPECT_EQ(PRecipeFor(44), &TextureRecipe44);
  RegisterTextureRecipes();
  for (int family : kRecipeFamilies) EXPECT_TRUE(TextureRecipeFor(family)) << family;
  for (int family : {6, 8, 15, 36, 39, 41}) EXPECT_FALSE(TextureRecipeFor(family)) << family;
  // The registry is global, so the entries are replaced with empty functions; otherwise later
  // tests would find these recipes registered.
  for (int family : kRecipeFamilies) RegisterTextureRecipe(family, {});
}

// ---------------------------------------------------------------- whole chains at W = 512

TEST_F(TextureRecipeTest, PlainChainsWithTheNotationsRounding) {
  // W·P4 = 512 x 0.0625 = 32, W·P9 = 15.36 -> 15; Spray(4.5) rounds to even;
  // R3 = 135.4 -> 135, R2 and the MapTexture coefficient are Single.
  UseStore(std::string(kMap420) +
           "[40]\nP1=16\nP2=4.5\nP3=2.5\nP4=0.0625\nP5=3\nP6=0.125\nP7=14.5\nP8=1.5\nP9=0.03\nCl3=255\nR1=100\n"
           "R2=20.5\nR3=135.4\n"
           "[20]\nP1=120\nP2=0.3\nP3=30\nP4=8\nP5=14\nCl1=16711680\nCl2=65535\nCl3=4210752\nGS=4\nR1=100\n"
           "[380]\nP1=4\nP2=0.03125\nP3=2\nP4=0.0625\nP5=6\nP6=0.015625\nP7=8\nP8=0.125\nP9=12\nCl1=255\n"
           "Cl2=16711680\nCl3=8421504\nGS=3\nR1=100\n");
  Size(512, 512);
  Group("420");
  // P6 gives 512 x 0.125 = 64 for the first SineWaveUD. R2 = 20.5 reaches Relief with its fraction
  // while R3 is rounded, which tells the two parameter types apart.
  EXPECT_EQ(TraceOf(4, "40"),
            Framed("40", Lines{"PasteGradientToImage()", "CircleMosaic(16)", "Spray(4)", "XORColor(255)",
                               "ColorRotate(8)", "ColorRotate(8)", "RotateSeamless(45)",
                               "SineWaveLR(2.5, 32, true, true)", "SineWaveUD(3, 64, true, true)",
                               "Relief(100, 20.5, 135)", "MapTexture(14.5)", "MirrorLR()",
                               "SineWaveUD(1.5, 15, true, true)"}));
  // G is the P preset's own gradient; Marble's Scale is a Single.
  EXPECT_EQ(TraceOf(2, "20"),
            Framed("20", Lines{"DrawGradient(512, 512, 16711680, 65535, 0, 4)", "Marble(120, 0.300000011920929, 30)",
                               "XORColor(4210752)", "ColorRotate(8)", "ColorRotate(8)", "MirrorUD()",
                               "SeamlessEdge(8)", "SoftenLess()", "SoftenLess()", kRelief, "MapTexture(14)"}));
  // Family 38: a bracketed group three times, then twice; the second colour rotation is 9.
  const Lines waves = {"SineWaveLR(4, 16, true, true)", "SineWaveBoth(2, 32, 6, 8)", "SineWaveUD(8, 64, true, true)"};
  // The group's products are 512 x 0.03125 = 16, 512 x 0.0625 = 32, 512 x 0.015625 = 8 and 512 x
  // 0.125 = 64. All differ, so two fields swapped in the recipe cannot cancel out.
  EXPECT_EQ(TraceOf(38, "380"),
            Framed("380", Lines{"DrawGradient(512, 512, 255, 16711680, 0, 3)"} + waves + waves + waves +
                              Lines{"Rotate90()"} + waves + waves +
                              Lines{"GaussianBlur(1)", "GaussianSoft()", "XORColor(8421504)", "Negative()",
                                    "ColorRotate(8)", "ColorRotate(9)", "Rotate90()", kRelief, "MapTexture(12)"}));
}

// Every family whose recipe is a chain, in the recipes' notation, run with
// two presets: one within every clamp and one past them.
TEST_F(TextureRecipeTest, EveryChainMakesTheCallsOfItsNotation) {
  // Families 19, 30, 42, 43 and 44 are absent because they make calls the notation has no words
  // for; they have tests of their own further down. Family 13 is listed with an empty chain, so
  // its trace must be the bare frame.
  const std::pair<int, const char*> chains[] = {
      {1, "DoPlasma(P1); MaskColor(Cl3); GaussianSoft x 5; XORColor(Cl4); Relief; MapTexture(P2)"},
      {2, "G; Marble(P1, P2, P3); XORColor(Cl3); ColorRotate(8) x 2; MirrorUD; SeamlessEdge(P4); SoftenLess x 2; "
          "Relief; MapTexture(P5)"},
      {3, "G; FishEye(P1); Swizzle(W*P2); Rotate90; Negative; Lighten x 3; Negative; Relief; MapTexture(P3)"},
      {4, "PasteGradientToImage; CircleMosaic(P1); Spray(P2); XORColor(Cl3); ColorRotate(8) x 2; RotateSeamless(45); "
          "SineWaveLR(P3, W*P4); SineWaveUD(P5, W*P6); Relief; MapTexture(P7); MirrorLR; SineWaveUD(P8, W*P9)"},
      {5, "DoPlasma(P1); XORColor(Cl3); GaussianBlur(P2); MergeColor(Cl4); Marble(P3, P4, P5); Relief; "
          "MapTexture(P6)"},
      {7, "Negative; ColorRotate(1); Spray(P1); Relief; MapTexture(P2); FishEye(P3); SeamlessEdge(P4)"},
      {9, "MirrorLR; MergeBuffer(P1); FindEdges; ColorRotate(8)"},
      {10, "Negative; ColorRotate(8) x 2; XORColor(Cl3); Marble(P1, P2, P3); Relief; MapTexture(P4)"},
      {11, "Rainbow(W, H); SeamlessEdge(P7); [SineWaveBoth(P1, W*P2, P3, W*P4); SineWaveUD(P5, W*P6)] x 4; "
           "RotateSeamless(45); MirrorLR; Seamless4Square; SmoothResize(bmap, W, H); Relief; MapTexture(P8); "
           "Negative"},
      {12, "MirrorLR; MergeBuffer(50)"},
      {13, ""},
      {14, "Rainbow(W, H); SeamlessEdge(4); [SineWaveBoth(P1, W*P2, P3, W*P4); SineWaveUD(P5, W*P6)] x 4; "
           "GaussianSoft x 10; ColorRotate(8); Lighten x 2; Marble(P7, 2.0, P8); Negative; Relief; MapTexture(P9)"},
      {16, "PasteGradientToImage; Marble(P1, P2, P3); NotXORColor(Cl3); Negative; ColorRotate(8) x 2; "
           "GaussianBlur(2.0) x 2; Marble(P1, P2, P3); Relief; MapTexture(P4); MergeBuffer(P5)"},
      {17, "Rainbow(W, H); SineWaveLR(P1, W*P2); SineWaveLR(P3, W*P4); SineWaveLR(P5, W*P6); Marble(P7, 2.0, P8); "
           "Spray(15); ColorRotate(8); Negative; GaussianSoft x 9; MaskColor(Cl3); Relief; MapTexture(P9)"},
      {18, "MirrorUD; MergeBuffer(P1); Swizzle(W*P2); Rotate90; Negative; FindEdges; ColorRotate(8); Brighten x 6; "
           "SoftenLess x 2"},
      {20, "Rainbow(W, H); MaskColor(Cl3); Seamless4Square; SmoothResize(bmap, W, H); RotateSeamless(45); "
           "Seamless4Square; SmoothResize(bmap, W, H); Lighten x 4; MapTexture(P1); map reuse; ColorRotate(8); "
           "Negative; Relief; MapTexture(P2); ColorRotate(8)"},
      {21, "FindEdges; Relief; MapTexture(P1)"},
      {22, "Rainbow(W, H); XORColor(Cl3); GaussianBlur(P1); Marble(P2, P3, P4); Relief; MapTexture(P5)"},
      {23, "DoPlasma(P1); XORColor(Cl3); MergeBuffer(P2); ColorRotate(8); Negative; XORColor(Cl4); "
           "GaussianBlur(P3) x 2; Marble(P4, P5, P6); Rotate90; Marble(P4, P5, P6); Negative; ColorRotate(8); Relief; "
           "MapTexture(P7)"},
      {24, "Negative; ColorRotate(8) x 2; Marble(P1, P2, P3); Rotate90; Marble(P1, P2, P3); MapTexture(P4); "
           "Negative; ColorRotate(8); XORColor(Cl3); MirrorLR; MapTexture(P4); ColorRotate(8) x 2; MergeBuffer(P5); "
           "Negative; MapTexture(P4); Negative; ColorRotate(8); Relief; MapTexture(P4); ColorRotate(8)"},
      {25, "Rainbow(W, H); Seamless4Square; SmoothResize(bmap, W, H); Spray(P1); SoftenLess; HiPass; Lighten x 3; "
           "Negative; RotateSeamless(45); Seamless4Square; SmoothResize(bmap, W, H); Swizzle(W*P2); Rotate90; "
           "Swizzle(W*P2); SoftenLess x 8; Marble(P4, P5, P6); Rotate90; SineWaveLR(P7, W*P8); RotateSeamless(45); "
           "Seamless4Square; SmoothResize(bmap, W, H); Negative; Lighten; clamp P3 to 10; GaussianSoft x (P3 + 1); "
           "XORColor(Cl3); Negative; ColorRotate(8); Relief; MapTexture(P9)"},
      {26, "ColorRotate(8); MirrorLR; MergeBuffer(P1); Rotate90; ColorRotate(8) x 2; Lighten x 4; Negative; MirrorLR; "
           "Relief; MapTexture(P2)"},
      {27, "Rainbow(W, H); Negative; Lighten x 4; clamp P1 to 30; Brighten x (P1 + 1); GaussianBlur(P2) x 2; "
           "Marble(P3, P4, P5); XORColor(Cl3); Relief; MapTexture(P6)"},
      {28, "MirrorLR; MergeBuffer(P1); Negative; ColorRotate(8) x 2; Negative; Lighten x 6; Negative; "
           "when P2 > 30, P2 := 20; Brighten x (P2 + 1); Laplace; when P3 > 30, P3 := 20; Lighten x (P3 + 1); "
           "SoftenLess; MergeBuffer(P4); Relief; MapTexture(P5); ColorRotate(8) x 2"},
      {29, "ColorRotate(8); Negative; XORColor(Cl3); ColorRotate(8); GaussianBlur(P1) x 4; Marble(P2, P3, P4); "
           "Relief; MapTexture(P5)"},
      {31, "MapTexture(P1); map reuse; MergeBuffer(P2); ColorRotate(8); Negative; ColorRotate(8); MapTexture(P3); "
           "Negative; EdgeEmbossLess; ColorRotate(8); Relief; MapTexture(P4); ColorRotate(8)"},
      {32, "Negative; Spray(P1); ColorRotate(8) x 2; MergeBuffer(P2); Rotate90; Relief; MapTexture(P3)"},
      {33, "Negative; ColorRotate(8) x 2; MapTexture(P1); map reuse; MirrorLR; FindEdges; clamp P2 to 15; "
           "Lighten x (P2 + 1); clamp P3 to 20; Blur x (P3 + 1); MergeBuffer(P4); Negative; ColorRotate(8) x 2; "
           "Relief; MapTexture(P5)"},
      {34, "Rainbow(W, H); SeamlessEdge(8); RotateSeamless(45); clamp P1 to 10; Lighten x (P1 + 1); clamp P2 to 25; "
           "Blur x (P2 + 1); Negative; MapTexture(P3); map reuse; MergeBuffer(P4); ColorRotate(8) x 2; Negative; "
           "MapTexture(P5); Relief; MapTexture(P6)"},
      {35, "PasteGradientToImage; RotateSeamless(45); SineWaveLR(P1, W*P2) x 4; clamp P3 to 10; "
           "Spray(15) x (P3 + 1); MirrorLR; SineWaveLR(P4, W*P5) x 4; MergeColor(Cl3); ColorRotate(8); Negative; "
           "ColorRotate(8); clamp P6 to 15; GaussianSoft x (P6 + 1); MergeGradient(P7); RotateSeamless(45); "
           "ColorRotate(8); Relief; MapTexture(P8); ColorRotate(P9); clamp P6 to 15; GaussianSoft x ((P6 div 2) + 1)"},
      {37, "G; RotateSeamless(45); SineWaveUD(P1, W*P2); MirrorUD; SineWaveLR(P3, W*P4); MirrorLR; "
           "SineWaveBoth(P5, W*P6, P7, W*P8); Negative; ColorRotate(8); Relief; MapTexture(P9)"},
      {38, "G; [SineWaveLR(P1, W*P2); SineWaveBoth(P3, W*P4, P5, W*P6); SineWaveUD(P7, W*P8)] x 3; Rotate90; "
           "[SineWaveLR(P1, W*P2); SineWaveBoth(P3, W*P4, P5, W*P6); SineWaveUD(P7, W*P8)] x 2; GaussianBlur(1.0); "
           "GaussianSoft; XORColor(Cl3); Negative; ColorRotate(8); ColorRotate(9); Rotate90; Relief; MapTexture(P9)"},
      {40, "Rainbow(W, H); SeamlessEdge(4); [SineWaveBoth(P1, W*P2, P3, W*P4); SineWaveUD(P5, W*P6)] x 4; "
           "GaussianSoft x 10; ColorRotate(8); Lighten x 2; Marble(P7, 2.0, P8); Negative; Relief; MapTexture(P9)"},
  };
  // Slot 0 is unused. In the first set P3 = 31 still passes the limits of 10, 20 and 30 that some
  // chains put on P3: in family 28 it becomes 20, so that Lighten loop runs 21 times. In the
  // second set P3 = -2 makes loops over P3 + 1 run no times, and P1, P2 and P6 = 40 exceed the
  // limits set on them.
  const std::array<double, 10> within = {0, 3, 0.0625, 31, 0.03125, 7, 0.125, 9, 0.25, 11},
                               past = {0, 40, 40, -2, 0.5, 1.5, 40, 2.5, 0.75, 3.5};
  Size(64, 64);
  Group("420");
  for (const auto& p : {within, past}) {
    // The four colours differ, so a recipe that takes the wrong one is caught. R1=100 with nothing
    // for R2 and R3 is what kRelief expects.
    std::string section = "[9]\nCl1=1000\nCl2=2000\nCl3=3000\nCl4=4000\nGS=3\nR1=100\n";
    for (int n = 1; n <= 9; ++n) section += "P" + std::to_string(n) + "=" + FloatToStr(p[n]) + "\n";
    for (const auto& [family, chain] : chains) {
      UseStore(std::string(kMap420) + section);
      // Built anew for each chain, since the clamps change its fields and an earlier family's
      // limits must not carry over.
      TNotation notation(64, p);
      const Lines expected = notation.Expand(chain);
      EXPECT_EQ(TraceOf(family, "9"), Framed("9", expected, 64)) << "family " << family << " P1 " << p[1];
      // Compares the fields after the run as well, because a clamped loop can have the right
      // length even when the recipe did not store the clamped value.
      for (int n = 1; n <= 9; ++n) EXPECT_EQ(CurrentSetting().P(n), notation.P[n]) << family << " P" << n;
    }
  }
}

TEST_F(TextureRecipeTest, Family19DrawsASecondBufferHalfWay) {
  UseStore(std::string(kMap420) +
           "[190]\nP1=4\nP2=0.0625\nP3=6\nP4=0.03125\nP5=2\nP6=0.125\nP7=8\nP8=0.015625\nP9=14\nR1=100\n");
  Size(512, 512);
  Group("420");
  const std::string both = "SineWaveBoth(4, 32, 6, 16)", lr = "SineWaveLR(2, 64, true, true)",
                    ud = "SineWaveUD(8, 8, true, true)";
  // The picture so far is put aside in T while a second one is drawn in bmap from the pasted
  // gradient. CopyToBuffer() makes that second picture the new MAP buffer, and only then does T
  // return to bmap to be lit and modulated by it. Moving the copy after the Draw would make the
  // picture its own MAP.
  EXPECT_EQ(TraceOf(19, "190"),
            Framed("190", Lines{"ColorRotate(8)", "MirrorUD()", "Negative()", "MergeBuffer(50)", "Rotate90()",
                                "ColorRotate(8)", "Negative()", both, lr, "RotateSeamless(45)", "Seamless4Square()",
                                "SmoothResize(bmap, 512, 512)", "Copy(T, bmap)", "PasteGradientToImage()", lr,
                                "MirrorLR()", both, ud, "SoftenLess()", "SoftenLess()", "Lighten()", "Brighten()",
                                "CopyToBuffer()", "Draw(bmap, T, 0, 0)", kRelief, "MapTexture(14)",
                                "RotateSeamless(45)", both, ud}));
}

TEST_F(TextureRecipeTest, Family25ClampsItsSoftLoopToTen) {
  UseStore(std::string(kMap420) +
           "[250]\nP1=3\nP2=0.0625\nP3=12\nP4=100\nP5=1\nP6=30\nP7=4\nP8=0.125\nP9=14\nCl3=255\nR1=100\n"
           "[251]\nP1=3\nP2=0.0625\nP3=-3\nP4=100\nP5=1\nP6=30\nP7=4\nP8=0.125\nP9=14\nCl3=255\nR1=100\n");
  Size(512, 512);
  Group("420");
  // This group of three occurs twice in the chain, so it is named once and added at both places.
  const Lines seamless = {"RotateSeamless(45)", "Seamless4Square()", "SmoothResize(bmap, 512, 512)"};
  // P3 = 12 is overwritten with 10: GaussianSoft runs 11 times.
  EXPECT_EQ(TraceOf(25, "250"),
            Framed("250", Lines{"Rainbow(512, 512)", "Seamless4Square()", "SmoothResize(bmap, 512, 512)", "Spray(3)",
                                "SoftenLess()", "HiPass()", "Lighten()", "Lighten()", "Lighten()", "Negative()"} +
                              seamless +
                              Lines{"Swizzle(32)", "Rotate90()", "Swizzle(32)"} + Rep(8, "SoftenLess()") +
                              Lines{"Marble(100, 1, 30)", "Rotate90()", "SineWaveLR(4, 64, true, true)"} + seamless +
                              Lines{"Negative()", "Lighten()"} + Rep(11, "GaussianSoft()") +
                              Lines{"XORColor(255)", "Negative()", "ColorRotate(8)", kRelief, "MapTexture(14)"}));
  EXPECT_EQ(CurrentSetting().P3, 10.0);
  // P3 = -3: the loop does not run and the field keeps its value.
  EXPECT_EQ(Count(TraceOf(25, "251"), "GaussianSoft()"), 0);
  EXPECT_EQ(CurrentSetting().P3, -3.0);
}

TEST_F(TextureRecipeTest, Family27ClampsAboveThirtyOnly) {
  UseStore(std::string(kMap420) +
           "[270]\nP1=30.4\nP2=0.3\nP3=100\nP4=1\nP5=30\nP6=14\nCl3=255\nR1=100\n"
           "[271]\nP1=30\nP2=0.3\nP3=100\nP4=1\nP5=30\nP6=14\nCl3=255\nR1=100\n");
  Size(512, 512);
  Group("420");
  // 30.4 is greater than 30: the field becomes 30 and Brighten runs 31
  // times; GaussianBlur takes the field as a double.
  const Lines chain = Lines{"Rainbow(512, 512)", "Negative()"} + Rep(4, "Lighten()") + Rep(31, "Brighten()") +
                      Lines{"GaussianBlur(0.3)", "GaussianBlur(0.3)", "Marble(100, 1, 30)", "XORColor(255)", kRelief,
                            "MapTexture(14)"};
  EXPECT_EQ(TraceOf(27, "270"), Framed("270", chain));
  // The trace cannot show whether the clamp took place: 30.4 rounds to 30 and gives 31 runs either
  // way. The field can, since it would still hold 30.4.
  EXPECT_EQ(CurrentSetting().P1, 30.0);
  // 30 stays and also runs 31 times.
  EXPECT_EQ(TraceOf(27, "271"), Framed("271", chain));
  EXPECT_EQ(CurrentSetting().P1, 30.0);
}

TEST_F(TextureRecipeTest, Family30DrawsAnEllipseAndClampsItsLoops) {
  UseStore(std::string(kMap420) +
           "[300]\nP1=0.125\nP2=4\nP3=0.0625\nP4=2\nP5=0.03125\nP6=25\nP7=-1\nP8=2.5\nP9=14\nCl3=33023\nCl4=255\n"
           "R1=100\n"
           "[301]\nP1=0\nP6=-1\nP7=-1\nP8=-1\nP9=14\nCl3=33023\nR1=100\n");
  Size(512, 512);
  Group("420");
  // m = 512 x 0.125 + 10 = 74; P6 = 25 becomes 20 (21 sprays), P7 = -1 runs
  // no blur, P8 = 2.5 rounds to 2 (3 Lighten).
  EXPECT_EQ(TraceOf(30, "300"),
            Framed("300", Lines{"Erase()", "Ellipse(bmap, 74, 74, 438, 438, 33023)", "SineWaveLR(4, 32, true, true)",
                                "SineWaveLR(4, 32, true, true)", "SineWaveUD(2, 16, true, true)",
                                "SineWaveUD(2, 16, true, true)"} +
                              Rep(21, "Spray(15)") +
                              Lines{"Negative()", "ColorRotate(1)", "MergeColor(255)", "Negative()", "ColorRotate(8)",
                                    "ColorRotate(8)", "Lighten()", "Lighten()", "Lighten()", "Spray(15)", kRelief,
                                    "MapTexture(14)"}));
  // Only the field above its limit is rewritten. P7 and P8 keep -1 and 2.5, as the rounding is
  // done for the loop count and not stored.
  EXPECT_EQ(CurrentSetting().P6, 20.0);
  EXPECT_EQ(CurrentSetting().P7, -1.0);
  EXPECT_EQ(CurrentSetting().P8, 2.5);
  // P1 = 0: the ellipse fills (10, 10) .. (W - 10, H - 10).
  const Lines plain = TraceOf(30, "301");
  EXPECT_EQ(Count(plain, "Ellipse(bmap, 10, 10, 502, 502, 33023)"), 1);
}

TEST_F(TextureRecipeTest, Family30TakesAnInvertedOrHugeRectangle) {
  // round(W x P1) + 10 past W / 2 inverts the rectangle; a huge P1 holds
  // W·P1 to 32 bits. Both draw over the whole range without a fault.
  UseStore(std::string(kMap420) + "[300]\nP1=0.6\nP6=-1\nP7=-1\nP8=-1\nP9=14\nCl3=33023\n" +
           "[301]\nP1=1e300\nP6=-1\nP7=-1\nP8=-1\nP9=14\nCl3=33023\n" + "[302]\nP1=-1e300\nP6=-1\nP7=-1\nP8=-1\nP9=14\n");
  Size(64, 64);
  Group("420");
  // 64 x 0.6 = 38.4 rounds to 38, plus 10 is 48, and 64 - 48 = 16, so the left edge lies right of
  // the right edge.
  EXPECT_EQ(Count(TraceOf(30, "300"), "Ellipse(bmap, 48, 48, 16, 16, 33023)"), 1);
  // The product stops at 2147483647, and then 10 is added, giving 2147483657; 64 minus that is
  // -2147483593. Both lie outside 32 bits, so the corners must be computed and passed in a wider
  // type.
  EXPECT_EQ(Count(TraceOf(30, "301"), "Ellipse(bmap, 2147483657, 2147483657, -2147483593, -2147483593, 33023)"), 1);
  for (const char* preset : {"300", "301", "302"}) {
    const TBitmap32 t = Draw(30, preset);
    EXPECT_EQ(t.Width(), 64) << preset;
    // FastMode still on would mean that the batch opened by BeginDraw() had not been closed.
    EXPECT_FALSE(Engine.FastMode()) << preset;
  }
}

TEST_F(TextureRecipeTest, Family28ReplacesAboveThirtyByTwenty) {
  UseStore(std::string(kMap420) + "[280]\nP1=50\nP2=31\nP3=30\nP4=40\nP5=14\nR1=100\n");
  Size(64, 64);
  Group("420");
  const Lines lines = TraceOf(28, "280");
  // P2 = 31 becomes 20 (21 Brighten); P3 = 30 stays (31 Lighten after the 6 before).
  EXPECT_EQ(Count(lines, "Brighten()"), 21);
  EXPECT_EQ(Count(lines, "Lighten()"), 6 + 31);
  EXPECT_EQ(CurrentSetting().P2, 20.0);
  EXPECT_EQ(CurrentSetting().P3, 30.0);
}

TEST_F(TextureRecipeTest, Family35ClampsP6BeforeEachLoopAndHalvesTheSecond) {
  UseStore(std::string(kMap420) +
           "[350]\nP1=4\nP2=0.0625\nP3=12\nP4=2\nP5=0.03125\nP6=40\nP7=40\nP8=14\nP9=3.5\nCl3=255\nR1=100\n"
           "[351]\nP3=-1\nP6=15\nP8=14\n"
           "[352]\nP3=-1\nP6=-1\nP8=14\n");
  Size(512, 512);
  Group("420");
  // P3 = 12 becomes 10 and gives 11 sprays. P6 = 40 becomes 15, so the first soft loop runs 16
  // times and the second 15 div 2 + 1 = 8 times. P7 = 40 has no limit and passes unchanged, and P9
  // = 3.5 rounds to 4 for the closing ColorRotate.
  EXPECT_EQ(TraceOf(35, "350"),
            Framed("350", Lines{"PasteGradientToImage()", "RotateSeamless(45)"} +
                              Rep(4, "SineWaveLR(4, 32, true, true)") + Rep(11, "Spray(15)") + Lines{"MirrorLR()"} +
                              Rep(4, "SineWaveLR(2, 16, true, true)") +
                              Lines{"MergeColor(255)", "ColorRotate(8)", "Negative()", "ColorRotate(8)"} +
                              Rep(16, "GaussianSoft()") +
                              Lines{"MergeGradient(40)", "RotateSeamless(45)", "ColorRotate(8)", kRelief,
                                    "MapTexture(14)", "ColorRotate(4)"} +
                              Rep(8, "GaussianSoft()")));
  EXPECT_EQ(CurrentSetting().P6, 15.0);
  EXPECT_EQ(CurrentSetting().P3, 10.0);
  // P6 = 15: 16 and 8 runs; P6 = -1: none, then -1 div 2 = 0: one.
  Size(64, 64);
  EXPECT_EQ(Count(TraceOf(35, "351"), "GaussianSoft()"), 16 + 8);
  EXPECT_EQ(Count(TraceOf(35, "352"), "GaussianSoft()"), 0 + 1);
}

TEST_F(TextureRecipeTest, Family42AdjustsACopyOfTheMapByItsGamma) {
  UseStore(std::string(kMap420) + "[420]\nP1=1.25\nR1=100\n");
  Size(512, 512);
  Group("420");
  // P1 = 1.25 lies 0.25 above neutral, which is a gamma of 25. The image adjusted is the copy
  // taken from imBuffer, and the relief follows the adjustment.
  EXPECT_EQ(TraceOf(42, "420"), Framed("420", Lines{"Copy(bmap, imBuffer)", "ResetImageInfo()", "SetGamma(25)",
                                                    "AdjustBitmapByImageInfo(bmap, bmap)", kRelief}));
  // The whole record is compared, so a setting left over from earlier use fails the test as well
  // as a wrong gamma.
  TImageInfo expected;
  expected.Gamma = 25;
  EXPECT_EQ(SharedImageInfo(), expected);
}

TEST_F(TextureRecipeTest, Family42GammaTable) {
  Size(32, 32);
  Group("420");
  const struct {
    const char* p1;
    // The expected value is (P1 - 1) x 100, rounded: 0.5 gives -50, 1.005 gives about 0.5 and ends
    // at 0, and 0.985 gives about -1.5 and ends at -2. Huge fields stop at plus or minus
    // 2147483647 and do not wrap round.
    int gamma;
  } cases[] = {{"1", 0}, {"2", 100}, {"0", -100}, {"1.25", 25}, {"0.5", -50}, {"1.005", 0}, {"0.985", -2},
               {"1e300", 2147483647}, {"-1e300", -2147483647}};
  for (const auto& c : cases) {
    UseStore(std::string(kMap420) + "[420]\nP1=" + c.p1 + "\n");
    SharedImageInfo().Contrast = 30;  // the recipe starts from the neutral record
    TextureRecipe42("420");
    TImageInfo expected;
    expected.Gamma = c.gamma;
    EXPECT_EQ(SharedImageInfo(), expected) << c.p1;
  }
}

TEST_F(TextureRecipeTest, Family42WithGammaZeroAndNoReliefIsTheMap) {
  // Neutral is identity: P1 = 1 and R1 = 0 leave the MAP as it was.
  UseStore("[MAP420]\nCl1=255\nCl2=16711680\nGS=7\n[420]\nP1=1\nR1=0\n[421]\nP1=2\nR1=0\n");
  Size(96, 96);
  Group("420");
  // R1=0 takes the relief out of the comparison, which leaves the gamma step as the only thing
  // that could change the MAP.
  const TBitmap32 same = Draw(42, "420");
  EXPECT_TRUE(test::SamePixels(same, Engine.buf));
  // The counterpart: P1 = 2 means gamma 100 and must change pixels, otherwise the check above
  // would also pass for a recipe that does nothing.
  EXPECT_FALSE(test::SamePixels(Draw(42, "421"), Engine.buf));
}

// ---------------------------------------------------------------- the gallery families

TEST_F(TextureRecipeTest, Family43RunsTheGalleryOverTheMapAndFinishesWithTheMap) {
  TFakeGallery gallery;
  SetGalleryRunner(&gallery);
  UseStore(std::string(kMap420) + "[MAP421]\nCl1=8421504\nCl2=8421504\n" + "[430]\nP2=1500\nP3=14\nR1=100\n" +
           "[431]\nP2=1500\nP3=14\nR1=0\n");
  Size(512, 512);
  Group("420");
  // The save comes before InitFilter() and the restore right after RunFilter(), so the option is
  // back in place before the result is stretched and modulated.
  EXPECT_EQ(TraceOf(43, "430"),
            Framed("430", Lines{"SaveMSValue()", "InitFilter()", "GallerySeedScale(1500)", "RunFilter()",
                                "RestoreMSValue()", "StretchDraw(bmap, GalleryResultBitmap)", kRelief,
                                "MapTexture(14)"}));
  // The trace shows what the recipe noted down; this list shows what really reached the runner,
  // and in which order.
  EXPECT_EQ(gallery.Calls, (Lines{"SaveMSValue", "InitFilter", "RunFilter", "RestoreMSValue"}));
  EXPECT_EQ(gallery.Scale, 1500);

  // Over a flat grey MAP without relief: the red result fills the whole texture.
  Size(64, 64);
  Group("421");
  const TBitmap32 t = Draw(43, "431");
  EXPECT_EQ(test::IntensitySpread(t), 0);
  // The modulation may darken the red but must not remove it, nor bring in green or blue, so the
  // exact shade is left open.
  EXPECT_GT(t.Pixel(0, 0) & 0xFF0000u, 0u);
  EXPECT_EQ(t.Pixel(0, 0) & 0xFFFFu, 0u);
  EXPECT_FALSE(Engine.FastMode());
}

TEST_F(TextureRecipeTest, Family43WithAnImageMapNumberRunsTheGalleryOnly) {
  TFakeGallery gallery;
  SetGalleryRunner(&gallery);
  UseStore("[430]\nP2=999.5\nP3=14\nR1=100\n");
  Size(64, 64);
  Group("005");
  Engine.bmap.SetSize(64, 64);
  Engine.bmap.Clear(0xFF123456u);
  // MAP family 0 sends the recipe down a shorter path: there is no BeginDraw(), no MAP, no save or
  // restore, and no EndDraw(). P2 = 999.5 rounds to 1000.
  EXPECT_EQ(TraceOf(43, "430"),
            (Lines{"ReadParams(430)", "ReadParams(430)", "InitFilter()", "GallerySeedScale(1000)", "RunFilter()"}));
  EXPECT_EQ(gallery.Calls, (Lines{"InitFilter", "RunFilter"}));
  EXPECT_FALSE(Engine.FastMode());
  // The gallery's red result must not be copied into the engine on this path, so the colour set
  // before the run is still there.
  EXPECT_EQ(Engine.bmap.Pixel(5, 5), 0xFF123456u);
}

TEST_F(TextureRecipeTest, AStoppedGalleryRunStillPutsTheMakeSeamlessOptionBack) {
  TFakeGallery gallery;
  gallery.Stop = true;
  SetGalleryRunner(&gallery);
  UseStore(std::string(kMap420) + "[430]\nP2=1000\nP3=14\n");
  Size(32, 32);
  Group("420");
  EXPECT_THROW(TextureRecipe43("430"), EAbort);
  // The abort comes out of RunFilter(), and RestoreMSValue() has to run all the same while the
  // exception passes on to the caller.
  EXPECT_EQ(gallery.Calls, (Lines{"SaveMSValue", "InitFilter", "RunFilter", "RestoreMSValue"}));
  // The exception left the recipe before its own EndDraw(), so the test closes the batch itself.
  Engine.EndDraw();
}

TEST_F(TextureRecipeTest, Family44RunsTheGalleryAloneWithItsSeedScale) {
  TFakeGallery gallery;
  SetGalleryRunner(&gallery);
  UseStore("[440]\nP1=1234.5\n[441]\nP1=1000\n");
  Size(64, 64);
  Group("420");
  Engine.bmap.SetSize(64, 64);
  Engine.bmap.Clear(0xFF123456u);
  // 1234.5 lies halfway and goes to the even 1234, while 999.5 in the family 43 test goes up to
  // 1000.
  EXPECT_EQ(TraceOf(44, "440"), (Lines{"ReadParams(440)", "InitFilter()", "GallerySeedScale(1234)", "RunFilter()"}));
  EXPECT_EQ(gallery.Scale, 1234);
  TraceOf(44, "441");
  EXPECT_EQ(gallery.Scale, 1000);
  EXPECT_FALSE(Engine.FastMode());
  EXPECT_EQ(Engine.bmap.Pixel(5, 5), 0xFF123456u);
}

TEST_F(TextureRecipeTest, TheStandInGalleryKeepsTheImageAndTheSeedScale) {
  // No gallery window installed: no stage runs, the texture is the MAP
  // under its relief and modulation, and the seed scale is kept.
  UseStore("[MAP420]\nCl1=255\nCl2=16711680\nGS=7\n[440]\nP1=750\n[430]\nP2=1200\nP3=14\nR1=0\n");
  Size(64, 64);
  Group("420");
  TextureRecipe44("440");
  EXPECT_EQ(GalleryRunner().GallerySeedScale(), 750);
  TextureRecipe43("430");
  EXPECT_EQ(GalleryRunner().GallerySeedScale(), 1200);
  // With no relief asked for, the gallery's result is the MAP image unchanged, which shows that no
  // stage ran over it.
  EXPECT_TRUE(test::SamePixels(GalleryRunner().GalleryResultBitmap(), Engine.buf));
  GalleryRunner().SetGallerySeedScale(1000);
}

// ---------------------------------------------------------------- the MAP hand-over

TEST_F(TextureRecipeTest, ImageMapNumbersTakeTheImageMapUnderAnyRecipe) {
  TBitmap32 pic(4, 4);
  pic.Clear(0xFFFF0000u);
  SaveBitmap32ToPng(Dir / "red.png", pic);
  UseStore("[PIC]\nMap=" + (Dir / "red.png").string() + "\n[130]\nMap=PIC\n[120]\nMap=PIC\n");
  Size(48, 48);
  Group("005");
  const Lines lines = TraceOf(13, "130");
  // The preset's Map names the section PIC, and that section's Map names the file. The image takes
  // the place of a gradient, so the gradient controls are disabled and no DrawGradient line
  // appears.
  EXPECT_EQ(lines, (Lines{"ReadParams(130)", "DrawTextureMap(PIC)", "ReadParams(PIC)", "BeginDraw()",
                          "DisableGradientControls()", "CopyToBuffer()", "ReadParams(130)", "EndDraw()"}));
  // The picture is 4 x 4 and the texture 48 x 48, so the image must have been brought to the
  // texture size.
  EXPECT_EQ(Engine.Prima.Width(), 48);
  EXPECT_EQ(Engine.Prima.Pixel(20, 30), 0xFFFF0000u);
  EXPECT_EQ(test::IntensitySpread(Engine.Prima), 0);
  // Family 12 mirrors the red MAP and merges it with itself: red again.
  Draw(12, "120");
  EXPECT_EQ(Engine.Prima.Pixel(3, 40), 0xFFFF0000u);
  EXPECT_EQ(test::IntensitySpread(Engine.Prima), 0);
}

TEST_F(TextureRecipeTest, AMapNumberWithoutARecipeLeavesTheChainOnThePreviousImageOutsideTheBatch) {
  UseStore("[120]\nP1=0\n");
  Size(64, 64);
  Group("060");
  // The previous buffer: white left, black right; the previous image the other way round.
  Engine.bmap.SetSize(64, 64);
  Engine.bmap.Clear(0xFF000000u);
  Engine.bmap.FillRectS(0, 0, 32, 64, 0xFFFFFFFFu);
  // Fixes the buffer at this moment; the two lines that repaint bmap afterwards leave it as it is,
  // and the two become mirror images of each other.
  Engine.CopyToBuffer();
  const TBitmap32 buffer = Engine.buf;
  Engine.bmap.Clear(0xFFFFFFFFu);
  Engine.bmap.FillRectS(0, 0, 32, 64, 0xFF000000u);
  Lines trace;
  TShowingHost host(trace);
  Engine.SetHost(&host);
  SetRecipeTrace(&trace);
  TextureRecipe12("120");
  // No MAP recipe runs, so BeginDraw() and CopyToBuffer() are missing and the chain works on the
  // images set up above. EndDraw() is still called, although no batch was opened.
  EXPECT_EQ(trace, (Lines{"ReadParams(120)", "DrawTextureMap(\"\")", "ReadParams(120)", "MirrorLR()",
                          "MergeBuffer(50)", "EndDraw()"}));
  // Outside the batch each step shows its result; MergeBuffer's frame shows
  // the hourglass too (the mirror's frame has none).
  EXPECT_EQ(host.Shown, (Lines{"MirrorLR()", "MergeBuffer(50)", "EndDraw()"}));
  EXPECT_EQ(host.Busy, (Lines{"MergeBuffer(50)"}));
  // The mirrored image is the buffer: merged with it, it stays.
  EXPECT_TRUE(test::SamePixels(Engine.Prima, buffer));

  // With a MAP the chain runs in the batch: shown only by the MAP and the end.
  UseStore(std::string(kMap420) + "[120]\nP1=0\n");
  Group("420");
  // Emptied in place because the host refers to this very vector.
  trace.clear();
  host.Busy.clear();
  host.Shown.clear();
  TextureRecipe12("120");
  SetRecipeTrace(nullptr);
  EXPECT_EQ(host.Shown, (Lines{"DrawGradient(64, 64, 255, 65280, 0, 2)", "CopyToBuffer()", "EndDraw()"}));
  EXPECT_EQ(host.Busy, (Lines{"BeginDraw()"}));
  // The host is a local of this test while the engine belongs to the fixture and is destroyed
  // later, so it must be detached here.
  Engine.SetHost(nullptr);
}

TEST_F(TextureRecipeTest, Family13IsTheMap) {
  UseShippedStore();
  Size(96, 96);
  // The same seed of 7 goes before the direct MAP run and the two Draw calls, so any random
  // numbers the MAP takes agree.
  MainSeed() = 7;
  MapRecipe19("MAP190");
  // A MAP recipe called directly leaves the drawing batch open for the chain that would normally
  // follow, so the test closes it.
  Engine.EndDraw();
  const TBitmap32 map = Engine.buf;
  Group("190");
  EXPECT_TRUE(test::SamePixels(Draw(13, "130", 7), map));
  // Any preset, even one missing from the store.
  EXPECT_TRUE(test::SamePixels(Draw(13, "777", 7), map));
}

TEST_F(TextureRecipeTest, Families14And40GiveTheSameTexture) {
  const std::string values = "P1=4\nP2=0.05\nP3=6\nP4=0.03\nP5=6\nP6=0.03\nP7=100\nP8=30\nP9=14\nR1=100\n";
  UseStore("[MAP190]\nP1=4\nP2=0.06\nP3=6\nP4=0.03\nP5=4\nP6=0.03\nP7=8\nP8=0.02\nP9=0.03\nCl1=255\nCl2=65280\n"
           "[140]\n" + values + "[400]\n" + values);
  Size(96, 96);
  Group("190");
  const TBitmap32 fourteen = Draw(14, "140", 99);
  Lines t14 = TraceOf(14, "140"), t40 = TraceOf(40, "400");
  EXPECT_TRUE(test::SamePixels(Draw(40, "400", 99), fourteen));
  // The preset's name is the only difference allowed between the two traces. It is replaced in
  // both ReadParams lines of the frame before the comparison.
  std::replace(t40.begin(), t40.end(), std::string("ReadParams(400)"), std::string("ReadParams(140)"));
  EXPECT_EQ(t14, t40);
}

TEST_F(TextureRecipeTest, Family19ModulatesByItsOwnGradientNotByTheMap) {
  // Without relief the MAP buffer at the end is the recipe's warped gradient.
  UseStore("[MAP420]\nCl1=255\nCl2=16711680\nGS=7\n"
           "[190]\nP1=4\nP2=0.0625\nP3=6\nP4=0.03125\nP5=2\nP6=0.125\nP7=8\nP8=0.015625\nP9=14\nR1=0\n");
  Size(96, 96);
  Group("420");
  // Runs the MAP alone to keep a copy of the buffer it makes; family 19 must end with a different
  // one.
  MapRecipe42("MAP420");
  const TBitmap32 map = Engine.buf;
  Engine.EndDraw();
  Draw(19, "190");
  EXPECT_FALSE(test::SamePixels(Engine.buf, map));
  // Without relief nothing alters the MAP view after the recipe's own CopyToBuffer(), so view and
  // buffer are equal.
  EXPECT_TRUE(test::SamePixels(Engine.imBuffer, Engine.buf));
  // Keeps the test from passing on a flat buffer, which would also differ from the MAP.
  EXPECT_GT(test::IntensitySpread(Engine.buf), 4.0);
}

TEST_F(TextureRecipeTest, MapReuseReplacesTheViewButNotTheBuffer) {
  // Family 31: MapTexture(P1); map reuse; MergeBuffer reads the unchanged buf.
  UseStore("[MAP420]\nCl1=255\nCl2=16711680\nGS=7\n[310]\nP1=12\nP2=50\nP3=12\nP4=14\nR1=0\n");
  Size(64, 64);
  Group("420");
  const Lines lines = TraceOf(31, "310");
  // Stops the test before the fixed indices below could run past the end. The frame takes the
  // first seven lines, 0 to 6, so the chain begins at index 7.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[7], "MapTexture(12)");
  EXPECT_EQ(lines[8], "CopyMe(imBuffer, tBufr)");
  EXPECT_EQ(lines[9], "MergeBuffer(50)");
  MapRecipe42("MAP420");
  const TBitmap32 map = Engine.buf;
  Engine.EndDraw();
  Draw(31, "310");
  // The reuse step writes to imBuffer alone. If it also replaced buf, the MergeBuffer(50) after it
  // would blend in the textured image in place of the MAP.
  EXPECT_TRUE(test::SamePixels(Engine.buf, map));
  EXPECT_FALSE(test::SamePixels(Engine.imBuffer, map));
}

// ---------------------------------------------------------------- the pixels

TEST_F(TextureRecipeTest, EveryFamilyDrawsATextureFromItsShippedPreset) {
  UseShippedStore();
  for (int side : {64, 256}) {
    Size(side, side);
    for (int family : kRecipeFamilies) {
      if (family == 44) continue;  // the gallery alone: no engine image
      const TBitmap32 t = DrawShipped(family);
      // The form must end up showing the P preset and not the MAP section that was read in
      // between.
      EXPECT_EQ(Form.ShownSection(), std::to_string(family * 10)) << family;
      EXPECT_EQ(t.Width(), side) << family;
      EXPECT_EQ(t.Height(), side) << family;
      // A low bar that asks for a picture and not a flat fill; it says nothing of how the texture
      // should look.
      EXPECT_GT(test::IntensitySpread(t), 2.0) << "family " << family << " at " << side;
      EXPECT_FALSE(Engine.FastMode()) << family;
    }
  }
}

TEST_F(TextureRecipeTest, AKeptSeedGivesTheSamePixels) {
  UseShippedStore();
  Size(96, 96);
  for (int family : kRecipeFamilies) {
    if (family == 44) continue;
    const TBitmap32 first = DrawShipped(family, 1234);
    const TBitmap32 again = DrawShipped(family, 1234);
    // The second run starts with the images the first one left in the engine, so this also shows
    // that a recipe does not depend on them.
    EXPECT_TRUE(test::SamePixels(first, again)) << family;
  }
  // Family 1's plasma and family 4's spray draw from the main generator.
  for (int family : {1, 4}) EXPECT_FALSE(test::SamePixels(DrawShipped(family, 1), DrawShipped(family, 2))) << family;
}

TEST_F(TextureRecipeTest, TheThreadCountDoesNotShow) {
  UseShippedStore();
  // 203 does not divide evenly by 5, so the work cannot fall into equal shares among the five
  // threads.
  Size(203, 203);
  for (int family : kRecipeFamilies) {
    if (family == 44) continue;
    SetParallelThreads(1);
    const TBitmap32 serial = DrawShipped(family);
    // Copied now, since the next run overwrites the engine's buffer.
    const TBitmap32 serialBuffer = Engine.buf;
    SetParallelThreads(5);
    const TBitmap32 split = DrawShipped(family);
    // The setting is global, so it is changed before the checks and five threads do not stay in
    // force for the tests that follow.
    SetParallelThreads(0);
    EXPECT_TRUE(test::SamePixels(serial, split)) << family;
    EXPECT_TRUE(test::SamePixels(serialBuffer, Engine.buf)) << family;
  }
}

// ---------------------------------------------------------------- a whole generation

// A document window as the driver sees it.
class TRecipeHost : public test::TTestTextureGenerationHost {
 public:
  // Gives whatever the fixture stored in Doc, which is null until SetUp has made the document.
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

class TextureGeneration : public ::testing::Test {
 protected:
  // The document is created last of the objects the host needs, then handed to it. Its background
  // is 300 x 200, not square, so that the tests can tell which side sets the texture size. The
  // recipes must be registered here, as the driver finds them through the registry.
  void SetUp() override {
    ResetTextureState();
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    test::WriteBytes(dir / "presets.cfg",
                     "[190]\nP1=4\nP2=0.1\nP3=6\nP4=0.05\nP5=2\nP6=0.2\nP7=8\nP8=0.03\nP9=14\nR1=100\nR2=20\nR3=135\n"
                     "[MAP340]\nP1=0.05\nCl1=255\nCl2=16776960\nGS=1\n");
    store.SetStore(dir / "presets.cfg", {});
    SetTextureGenerationHost(&host);
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(300, 200);
    doc->Background.Clear(0xFF204060u);
    host.Doc = doc.get();
    RegisterTextureRecipes();
  }
  // Empties the registry and clears the globals while the fixture's members still exist. The
  // GeneratingTexture flag is program-wide and is switched off too, in case a test ended during a
  // generation.
  void TearDown() override {
    for (int f : kRecipeFamilies) RegisterTextureRecipe(f, {});
    SetRecipeTrace(nullptr);
    SetTextureGenerationHost(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    ResetTextureState();
    ProgramState().GeneratingTexture = false;
  }
  // Goes through the driver with a number alone, so the MAP, the family and the preset all have to
  // be worked out from its digits.
  void Generate(int32_t code) {
    TextureState().CurrentTextureCode = code;
    GenerateTexture();
  }

  test::TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TRecipeHost host;
  std::unique_ptr<TDocument> doc;
};

TEST_F(TextureGeneration, AWholeCodeCallsTheMapRecipeThenThePRecipe) {
  // Code 0340019190: MAP 34 from MAP340, P recipe 19 with preset 190, at
  // 300 x 300 (the larger side of the image): W·0.05 = 15, W·0.1 = 30,
  // W·0.2 = 60, W·0.03 = 9.
  Lines trace;
  SetRecipeTrace(&trace);
  Generate(340019190);
  SetRecipeTrace(nullptr);
  const std::string both = "SineWaveBoth(4, 30, 6, 15)", lr = "SineWaveLR(2, 60, true, true)",
                    ud = "SineWaveUD(8, 9, true, true)";
  // BeginDraw() and EndDraw() occur once each: the steps of MAP recipe 34 and the P chain share a
  // single batch. The second CopyToBuffer() belongs to family 19, which replaces the MAP buffer
  // halfway.
  EXPECT_EQ(trace, (Lines{"ReadParams(190)",
                          "DrawTextureMap(\"\")",
                          "ReadParams(MAP340)",
                          "BeginDraw()",
                          "DrawGradient(300, 300, 255, 16776960, 0, 1)",
                          "RotateSeamless(45)",
                          "Swizzle(15)",
                          "Lighten()",
                          "SoftenLess()",
                          "Brighten()",
                          "CopyToBuffer()",
                          "ReadParams(190)",
                          "ColorRotate(8)",
                          "MirrorUD()",
                          "Negative()",
                          "MergeBuffer(50)",
                          "Rotate90()",
                          "ColorRotate(8)",
                          "Negative()",
                          both,
                          lr,
                          "RotateSeamless(45)",
                          "Seamless4Square()",
                          "SmoothResize(bmap, 300, 300)",
                          "Copy(T, bmap)",
                          "PasteGradientToImage()",
                          lr,
                          "MirrorLR()",
                          both,
                          ud,
                          "SoftenLess()",
                          "SoftenLess()",
                          "Lighten()",
                          "Brighten()",
                          "CopyToBuffer()",
                          "Draw(bmap, T, 0, 0)",
                          "Relief(100, 20, 135)",
                          "MapTexture(14)",
                          "RotateSeamless(45)",
                          both,
                          ud,
                          "EndDraw()"}));
  TBitmapLayerPlus* l = doc->SelectedBitmapLayer();
  // Ends the test here if no layer was made, as the lines below use the pointer.
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Bitmap.Width(), 300);
  EXPECT_GT(test::IntensitySpread(l->Bitmap), 4.0);
  EXPECT_FALSE(cal.FastMode());
}

TEST_F(TextureGeneration, AFamilyWithoutARecipeIsRefused) {
  // The family digits are 006, 036 and 045, numbers with no P recipe, while the MAP group 340 and
  // preset 190 are ones that exist in the store.
  for (int32_t code : {340006190, 340036190, 340045190}) {
    Generate(code);
    // A refusal must leave no trace: no layer, nothing to undo, and the running flag off so that a
    // later generation can start.
    EXPECT_EQ(doc->LayerCount(), 0) << code;
    EXPECT_FALSE(doc->UndoRedo().CanUndo()) << code;
    EXPECT_FALSE(TextureState().GenerationRunning) << code;
  }
}

TEST_F(TextureGeneration, AStopInThePRecipeLeavesTheDocumentAsItWas) {
  // The stop is asked for once the MAP of MAP340 is done (its first 12
  // steps): it falls into the P chain, at its next poll whatever the pace
  // of the polls.
  Lines trace;
  struct TStopInTheP final : TSilentProgress {
    const Lines& Trace;
    explicit TStopInTheP(const Lines& trace) : Trace(trace) {}
    bool Aborted() const override { return Trace.size() > 12; }
  } stopping(trace);
  SetProgress(&stopping);
  SetRecipeTrace(&trace);
  Generate(340019190);
  SetRecipeTrace(nullptr);
  // The stopping object is a local, so the fixture's progress is put back before it goes out of
  // scope.
  SetProgress(&progress);
  EXPECT_GT(trace.size(), 12u);
  // A full run of this code makes 42 lines, so fewer means that the chain was cut off before its
  // EndDraw().
  EXPECT_LT(trace.size(), 42u);
  EXPECT_EQ(doc->LayerCount(), 0);
  // The driver has to close the batch after a stop, because the recipe never reached the step that
  // does so.
  EXPECT_FALSE(cal.FastMode());
}

}  // namespace
}  // namespace qtx
