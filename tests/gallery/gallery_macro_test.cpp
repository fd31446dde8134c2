/*
 * Checks the text form of a gallery stage in both directions. FilterToMacro writes an effect's
 * values as one line, ParseMacro and MacroEffect take such a line apart, and MacroToFilter puts it
 * back into a TGalleryValues and a TGallerySeeds. Reading with the seed flag also works on global
 * state, FilterSeed() and NoiseOffset(), so the seed tests put a known value into FilterSeed()
 * before the reading they judge. Refused text has to throw EMacroError and leave both targets as
 * they were.
 */
#include "gallery/gallery_macro.h"

#include <gtest/gtest.h>

#include "effects/noise.h"
#include "numerics/random.h"

namespace qtx {
namespace {

const TGalleryList& List() { return TGalleryList::BuiltIn(); }

// Every value control of `values` moved off its designed value.
void ChangeAll(TGalleryValues& values) {
  for (const TGalleryControl& c : GalleryControls()) {
    switch (c.Kind) {
      // The far end of the range, or the near end when the design already sits at the maximum:
      // Slider6 goes from 50 to 100.
      case TControlKind::Slider: values.SetValue(c.Name, c.Default < c.MaxValue ? c.MaxValue : c.MinValue); break;
      case TControlKind::CheckBox: values.SetValue(c.Name, 1 - c.Default); break;
      // XOR with a nonzero mask cannot give the same colour back, and this mask stays within the
      // low 24 bits: 0xFFFFFF becomes 0xA5A5A5.
      case TControlKind::ColorButton: values.SetValue(c.Name, c.Default ^ 0x5A5A5A); break;
      case TControlKind::RadioGroup:
      case TControlKind::ComboBox: values.SetValue(c.Name, static_cast<int>(c.Items.size()) - 1); break;
      case TControlKind::GradientEditor: values.SetGradient(c.Name, "$FF102030$FFA0B0C0,$0000$2710"); break;
      default: break;
    }
  }
  // Radio buttons fall into the default branch above, because checking one clears its neighbours;
  // a single one is checked here instead.
  values.SetValue("RadioButton3", 1);
}

TEST(GalleryMacro, GaussianBlurAndGlassReadAsDesigned) {
  const TGalleryValues values;
  // The order of the fields and the empty ones between two commas belong to the format, so the
  // whole line is compared. A combo field carries its item's text instead of an index and stands
  // in quotes.
  EXPECT_EQ(FilterToMacro(values, List(), "Gaussian Blur", "", 1234), "Gaussian Blur=Slider6=50,Variant=1234");
  EXPECT_EQ(FilterToMacro(values, List(), "Glass", "", 1234),
            "Glass=CheckBox12=1,,Slider64=5,Slider63=10,,\"cbg=Image Source\",Slider65=100,CheckBox2=0,Variant=1234");
  // No effect name gives an empty line, not one holding only the variant.
  EXPECT_EQ(FilterToMacro(values, List(), "", "", 1234), "");
}

TEST(GalleryMacro, FieldsOfEachKind) {
  TGalleryValues values;
  // A system colour is written as a signed decimal, -16777201 being 0xFF00000F; cutting it to 24
  // bits would turn it into the plain colour 15.
  values.SetValue("cb1", -16777201);
  EXPECT_EQ(FilterToMacro(values, List(), "Threshold", "", 7),
            "Threshold=,,cb2=16777215,cb1=-16777201,Slider21=128,Slider20=128,Variant=7");
  values.SetValue("cbr", 1);
  EXPECT_NE(FilterToMacro(values, List(), "Refraction", "", 7).find(",\"cbr=From Buffer#1\","), std::string::npos);
  EXPECT_EQ(FilterToMacro(values, List(), "Grain", "", 0), "Grain=,CheckBox1=0,RadioGroup1=0,Slider10=10,Variant=0");
  EXPECT_EQ(FilterToMacro(values, List(), "Color Emboss 2", "", 9), "Color Emboss 2=,Variant=9");
}

TEST(GalleryMacro, GradientsAreWrittenForTheFourGradientEffectsOnly) {
  const TGalleryValues values;
  const std::string cellular2 = FilterToMacro(values, List(), "Cellular 2", "Cellular 2", 1);
  // The third argument names the effect to write, the fourth the focused stage's effect. An
  // editor's stops appear only if the latter is one of the gradient effects; otherwise the field
  // stays but is empty.
  EXPECT_NE(cellular2.find(",GradientEditor1=" + std::string(kGradientDefault1) + ","), std::string::npos);
  const std::string cellular = FilterToMacro(values, List(), "Cellular", "Cellular", 1);
  EXPECT_NE(cellular.find(",GradientEditor1=,,"), std::string::npos);
  // The gradient follows the focused stage's effect, not the written one.
  EXPECT_NE(FilterToMacro(values, List(), "Cellular 2", "", 1).find(",GradientEditor1=,,"), std::string::npos);
}

TEST(GalleryMacro, EveryEffectRoundTripsByteForByte) {
  TGalleryValues changed;
  // At the designed values a reader that did nothing would pass, so each effect is written from
  // changed ones.
  ChangeAll(changed);
  for (const TGalleryCategory& category : List().Categories()) {
    for (const TGalleryEntry& e : category.Entries) {
      if (e.IsCommand()) continue;
      const std::string macro = FilterToMacro(changed, List(), e.Name, e.Name, 4321);
      TGalleryValues read;
      TGallerySeeds seeds;
      ASSERT_NO_THROW(MacroToFilter(macro, read, seeds, true)) << macro;
      EXPECT_EQ(seeds.VariantSeed, 4321);
      // The macros are compared, not the values: a macro carries only its own effect's controls,
      // so the others in `read` stay as designed.
      EXPECT_EQ(FilterToMacro(read, List(), e.Name, e.Name, 4321), macro) << e.Name;
      // Wrapped in quotes (as tool files keep lines without quotes) it reads the same.
      if (macro.find('"') == std::string::npos) {
        // Quotes inside a quoted item would have to be doubled, so only lines without them can be
        // wrapped this simply.
        TGalleryValues wrapped;
        MacroToFilter("\"" + macro + "\"", wrapped, seeds, true);
        EXPECT_TRUE(wrapped == read) << e.Name;
      }
    }
  }
}

TEST(GalleryMacro, TheSeedIsScaledByTheStageSeedFactor) {
  // The filters' seed becomes 2468, then the noise is reseeded from it.
  FilterSeed() = 2468;
  // The expected state comes from the same two steps a reading should take. FilterSeed() is then
  // set to 1, so a match cannot be a leftover.
  ReseedFilterNoise();
  const uint32_t reseeded = FilterSeed();
  const int32_t offset = NoiseOffset();
  FilterSeed() = 1;
  TGalleryValues values;
  TGallerySeeds seeds;
  // The factor counts in thousandths: 1234 x 2000 / 1000 = 2468. VariantSeed keeps the unscaled
  // 1234.
  seeds.StageSeedFactor = 2000;
  MacroToFilter("Gaussian Blur=Slider6=50,Variant=1234", values, seeds, true);
  EXPECT_EQ(seeds.VariantSeed, 1234);
  EXPECT_EQ(FilterSeed(), reseeded);
  EXPECT_EQ(NoiseOffset(), offset);
  EXPECT_EQ(FilterSeedOf(1234, 2000), 2468u);
  EXPECT_EQ(FilterSeedOf(1234, 1000), 1234u);
  EXPECT_EQ(FilterSeedOf(5, 500), 2u);   // 2.5 rounds to even
  EXPECT_EQ(FilterSeedOf(7, 500), 4u);   // 3.5 rounds to even
  // A negative seed wraps into the unsigned range, -3 becoming 2^32 - 3.
  EXPECT_EQ(FilterSeedOf(-3, 1000), 0xFFFFFFFDu);
  // The "Random" button's rule takes the whole-number product first.
  struct Case {
    int32_t seed, factor;
    uint32_t random, macro;
  } cases[] = {
      {1500, 9, 14u, 13u},     // 13.5: exact, halves to even; 9 / 1000 in double is a hair under 0.009
      {1234, 2000, 2468u, 2468u},
      {5, 500, 2u, 2u},        // 2.5 rounds to even
      {7, 500, 4u, 4u},        // 3.5 rounds to even
      {9999, 2147483, 21472683u, 21472683u},  // a product beyond 32 bits
      {-3, 1000, 0xFFFFFFFDu, 0xFFFFFFFDu},
  };
  // The two functions part only in the first row. RandomSeedOf has 1500 x 9 = 13500 and rounds
  // 13.5 to 14, while FilterSeedOf scales by the inexact 0.009, lands just under 13.5 and gives
  // 13. Replacing one by the other would change such seeds.
  for (const Case& c : cases) {
    EXPECT_EQ(RandomSeedOf(c.seed, c.factor), c.random) << c.seed << " x " << c.factor;
    EXPECT_EQ(FilterSeedOf(c.seed, c.factor), c.macro) << c.seed << " x " << c.factor;
  }
  // Without the seed flag the seeds stay.
  FilterSeed() = 99;
  MacroToFilter("Gaussian Blur=Slider6=20,Variant=555", values, seeds, false);
  EXPECT_EQ(values.Value("Slider6"), 20);
  EXPECT_EQ(seeds.VariantSeed, 1234);
  EXPECT_EQ(FilterSeed(), 99u);
}

TEST(GalleryMacro, ReadingKeepsWhatTheMacroDoesNotName) {
  TGalleryValues values;
  TGallerySeeds seeds;
  values.SetGradient("GradientEditor1", "$FF000000,$0000");
  values.SetValue("Slider93", 77);
  // FilterToMacro itself writes empty gradient fields, so reading one must not clear the editor.
  // An unknown name and a field without "=" are passed over, and the fields behind them still
  // count.
  MacroToFilter("Cellular=GradientEditor1=,,Unknown=3,NoEquals,,Slider94=30,Variant=1", values, seeds, false);
  EXPECT_EQ(values.Gradient("GradientEditor1"), "$FF000000,$0000");
  EXPECT_EQ(values.Value("Slider93"), 77);
  EXPECT_EQ(values.Value("Slider94"), 30);
  // Hex digits are taken in either case and come back in capitals.
  MacroToFilter("Cellular 2=GradientEditor1=$ff102030,$2710,Variant=1", values, seeds, false);
  EXPECT_EQ(values.Gradient("GradientEditor1"), "$FF102030,$2710");
}

TEST(GalleryMacro, CombosAreFoundByTheirTextInAnyCase) {
  TGalleryValues values;
  TGallerySeeds seeds;
  MacroToFilter("Refraction=\"cbr=from buffer#2\",Variant=1", values, seeds, false);
  EXPECT_EQ(values.Value("cbr"), 2);
  // A text that matches no item is not refused; it leaves the combo without a selection, -1.
  MacroToFilter("Refraction=\"cbr=Buffer#9\",Variant=1", values, seeds, false);
  EXPECT_EQ(values.Value("cbr"), -1);
}

TEST(GalleryMacro, TheMakeSeamlessLineSetsTheOption) {
  TGalleryValues values;
  TGallerySeeds seeds;
  // This line has no Variant field, yet it is read without complaint, whereas an effect's macro
  // without one is refused as cut short.
  EXPECT_EQ(MakeSeamlessLine(true, 5), "MS=CheckBox7=1,Slider80=5");
  MacroToFilter("MS=CheckBox7=1,Slider80=12", values, seeds, true);
  EXPECT_EQ(values.Value("CheckBox7"), 1);
  EXPECT_EQ(values.Value("Slider80"), 12);
  MacroToFilter("\"MS=CheckBox7=0,Slider80=3\"", values, seeds, true);
  EXPECT_EQ(values.Value("CheckBox7"), 0);
  EXPECT_EQ(values.Value("Slider80"), 3);
}

TEST(GalleryMacro, ASwitchedOffStageStillNamesItsEffect) {
  // The star stands inside the quotes, so the wrapping has to come off before the star is looked
  // for.
  const TParsedMacro m = ParseMacro("\"*Gaussian Blur=Slider6=5,Variant=2\"");
  EXPECT_EQ(m.Effect, "Gaussian Blur");
  EXPECT_TRUE(m.SwitchedOff);
  EXPECT_EQ(m.Variant, 2);
  // Only the name is wanted here, so the missing Variant and the field "x" do not matter.
  EXPECT_EQ(MacroEffect("*Glass=x"), "Glass");
}

TEST(GalleryMacro, MalformedMacrosAreRefusedAndChangeNothing) {
  struct Case {
    std::string macro;
    const char* mentions;
  } cases[] = {
      {"Gaussian Blur=Slider6=abc,Variant=1", "abc"},
      {"Gaussian Blur=Slider6=99999999999,Variant=1", "99999999999"},
      {"Gaussian Blur=Slider6=,Variant=1", "Slider6"},
      {"Gaussian Blur=Slider6=5,Variant=x", "Variant"},
      {"Gaussian Blur=Slider6=7,Slider1=1.5,Variant=1", "1.5"},
      {"Gaussian Blur=Slider6=7", "cut short"},
      {"Gaussian Blur=Slider6=7,Vari", "cut short"},
      {"Gaussian Blur", "\"=\""},
      {"Glass=\"cbg=Glass002\",\"cbr=x\",\"cbh=Halftone", "never closed"},
      {"Cellular 2=GradientEditor1=$FFZZ0000,$0000,Variant=1", "GradientEditor1"},
      {"Cellular 2=GradientEditor1=$FF000000", "GradientEditor1"},
      {"Gaussian Blur=" + std::string(2000, ',') + "Variant=1", "fields"},
      {"Gaussian Blur=Slider6=" + std::string(70000, '1') + ",Variant=1", "characters"},
  };
  // Some rows hold a good Slider6=7 before the fault, so a reader that stored fields as it went
  // would fail the comparison with the designed values. The two long rows run into the limits on
  // the number of fields and of characters.
  for (const Case& c : cases) {
    TGalleryValues values;
    TGallerySeeds seeds;
    seeds.VariantSeed = 77;
    try {
      MacroToFilter(c.macro, values, seeds, true);
      // Reached only if nothing was thrown. The text is cut to 100 characters because one macro is
      // over 70000 long.
      ADD_FAILURE() << c.macro.substr(0, 100);
    } catch (const EMacroError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
    EXPECT_TRUE(values == TGalleryValues()) << c.macro.substr(0, 100);
    EXPECT_EQ(seeds.VariantSeed, 77);
  }
}

TEST(GalleryMacro, AnEffectTheListDoesNotKnowStillSetsItsValuesAndSeed) {
  // The name is not looked up: an unknown effect, one in another letter case
  // and a command without a page read like any other macro.
  for (const char* macro : {"Nothing=Variant=2", "Gaussian blur=Slider6=5,Variant=2", "Blur=Slider6=5,Variant=2",
                            "\"Blurry=Slider6=5,Variant=2\""}) {
    SCOPED_TRACE(macro);
    TGalleryValues values;
    TGallerySeeds seeds;
    seeds.StageSeedFactor = 2000;
    // What the seed 2 gives at twice the scale: the filters' seed 4, then
    // the noise reseeded from it.
    FilterSeed() = 4;
    ReseedFilterNoise();
    const uint32_t expected = FilterSeed();
    const int32_t offset = NoiseOffset();
    FilterSeed() = 77;
    ASSERT_NO_THROW(MacroToFilter(macro, values, seeds, true));
    EXPECT_EQ(seeds.VariantSeed, 2);
    EXPECT_EQ(FilterSeed(), expected);
    EXPECT_EQ(NoiseOffset(), offset);
    // The first macro names no slider, so there Slider6 must still hold its designed value.
    const bool setsSlider = std::string(macro).find("Slider6") != std::string::npos;
    EXPECT_EQ(values.Value("Slider6"), setsSlider ? 5 : TGalleryValues().Value("Slider6"));
  }
  // An empty stage sets nothing and is no error.
  TGalleryValues values;
  TGallerySeeds seeds;
  seeds.VariantSeed = 77;
  ASSERT_NO_THROW(MacroToFilter("", values, seeds, true));
  EXPECT_TRUE(values == TGalleryValues());
  EXPECT_EQ(seeds.VariantSeed, 77);
}

TEST(GalleryMacro, ItemsSplitAtCommasOutsideQuotes) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {{"a=1,b c=2", {"a=1", "b c=2"}},
               {"\"x=a,b\",y=2", {"x=a,b", "y=2"}},
               {"\"q=say \"\"hi\"\"\",z", {"q=say \"hi\"", "z"}},
               {"a,", {"a", ""}},
               {"", {""}},
               {",,", {"", "", ""}}};
  // Each comma outside quotes starts another item, even an empty one, so ",," gives three and an
  // empty text gives one. Inside quotes a doubled quote stands for a single one.
  for (const Case& c : cases) EXPECT_EQ(SplitMacroItems(c.text), c.items) << c.text;
  EXPECT_THROW(SplitMacroItems("a,\"open"), EMacroError);
}

}  // namespace
}  // namespace qtx
