// The shipped texture library: the tool palette's list and the preset store
// beside the executables. Every button's code is generated through the
// driver as a preview at a small size and at the size of a palette preview,
// a sample of them at a document's size, and a few as their buttons give
// them against the shipped thumbnails.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/document.h"
#include "codecs/picture_loader.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"
#include "texture_library.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "textures/tool_palette_list.h"

namespace qtx {
namespace {

constexpr uint32_t kSeed = 20261213;

std::vector<std::string> ShippedList() { return ReadPaletteList(GetExeFolder() / kToolPaletteFile); }

std::vector<TLibraryCode> ShippedCodes() { return LibraryCodes(ShippedList()); }

std::string CodeText(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%010d", code);
  return text;
}

// The first code of each P family and special code in the list.
std::vector<TLibraryCode> OnePerFamily() {
  std::vector<TLibraryCode> sample;
  std::set<int> families;
  for (const TLibraryCode& c : ShippedCodes())
    if (families.insert(CodeFamily(c.Code)).second) sample.push_back(c);
  return sample;
}

// ---------------------------------------------------------------- the list

TEST(ShippedLibrary, TheListHasTheGalleriesAndToolboxesOfThePalette) {
  const std::vector<std::string> lines = ShippedList();
  std::vector<std::string> galleries = {"Textures", "Naturals", "Mixed", "Wallpaper"};
  for (int i = 1; i <= 10; ++i) galleries.push_back("Cliparts " + std::to_string(i));
  for (const char* g : {"Gradients", "Monochromes", "Frames", "Effects", "Library"}) galleries.push_back(g);
  EXPECT_EQ(PaletteGalleryLines(lines), galleries);

  std::vector<std::pair<std::string, std::string>> expected;
  for (const char* t : {"Mixable", "Multicolor", "Mixable 2"}) expected.emplace_back("Textures", t);
  for (const char* t : {"Material", "Several", "Vegetal", "Distorted"}) expected.emplace_back("Naturals", t);
  for (int i = 1; i <= 10; ++i) expected.emplace_back("Naturals", "Divers " + std::to_string(i));
  for (int i = 1; i <= 10; ++i) expected.emplace_back("Naturals", "Multiclipart " + std::to_string(i));
  expected.emplace_back("Mixed", "Varied");
  for (int i = 1; i <= 5; ++i) expected.emplace_back("Gradients", "Gradient " + std::to_string(i));
  expected.emplace_back("Gradients", "Bicolours");
  expected.emplace_back("Effects", "Colors Change");
  std::vector<std::pair<std::string, std::string>> found;
  for (const TPaletteToolbox& b : PaletteToolboxes(lines)) found.emplace_back(b.Gallery, b.Name);
  EXPECT_EQ(found, expected);
}

TEST(ShippedLibrary, EveryLineFollowsTheGrammar) {
  const std::vector<std::string> lines = ShippedList();
  std::set<int32_t> codes;
  std::set<std::string> names;
  int buttons = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[size_t(i)];
    SCOPED_TRACE(line);
    const std::vector<std::string> f = PaletteFields(line);
    switch (PaletteLineKind(line)) {
      case TPaletteLineKind::Gallery:
      case TPaletteLineKind::Toolbox:
        EXPECT_EQ(f.size(), 2u);
        break;
      case TPaletteLineKind::Button: {
        ++buttons;
        ASSERT_EQ(f.size(), 5u);
        const std::optional<TPaletteButton> b = PaletteButtonAt(lines, i);
        ASSERT_TRUE(b);
        EXPECT_EQ(f[1].size(), 10u) << "a built-in code is written in ten digits";
        EXPECT_EQ(CodeText(b->Code), f[1]);
        EXPECT_EQ(b->Picture, -1);
        EXPECT_EQ(b->Name, b->Hint);
        EXPECT_EQ(f[2] == "\"" + b->Name + "\"", b->Name.find(' ') != std::string::npos)
            << "names are quoted when, and only when, they hold blanks";
        EXPECT_EQ(b->Name.find_first_of("@\""), std::string::npos);
        EXPECT_TRUE(codes.insert(b->Code).second) << "a code is offered once";
        EXPECT_TRUE(names.insert(b->Name).second) << "a name is given once";
        break;
      }
      case TPaletteLineKind::Other:
        EXPECT_TRUE(line.empty() || line[0] == ';') << "a line of no kind";
        break;
    }
  }
  // Every button lies in a toolbox, and the library is a library.
  EXPECT_EQ(ShippedCodes().size(), size_t(buttons));
  EXPECT_GE(buttons, 280);
}

TEST(ShippedLibrary, EveryCodeIsValidAndItsPresetsAreInTheStore) {
  TMemIniFile store;
  store.LoadFromBytes(ReadFileBytes(GetExeFolder() / kPresetStoreFile));
  RegisterTextureRecipes();
  RegisterSpecialTextureRecipes();
  for (const TLibraryCode& c : ShippedCodes()) {
    SCOPED_TRACE(CodeText(c.Code) + " " + c.Name);
    ResetTextureState();
    TTextureState& s = TextureState();
    s.CurrentTextureCode = c.Code;
    ASSERT_TRUE(ValidateTextureCode());
    EXPECT_EQ(s.CurrentTextureCode, c.Code);
    const int family = StrToIntDef(s.FamilyText, -1);
    EXPECT_TRUE(TextureRecipeFor(family)) << "family " << family;
    EXPECT_NE(family, 43) << "the gallery filters run no stage of their own";
    EXPECT_NE(family, 44) << "the gallery filters run no stage of their own";
    // The P section is the code's own, never the fallback.
    EXPECT_FALSE(TPropertiesForm::IsWorkingSection(s.PresetText));
    EXPECT_FALSE(store.ReadSection(s.PresetText).empty()) << "no section " << s.PresetText;
    // A code that draws a MAP names a MAP section of a family with a recipe;
    // a gradient tool (500 to 997, the picture tools 994 to 996 aside) names
    // its family as its group, so that "Load from ToolPalette" takes its
    // gradient; any other code says that it draws no MAP with 000.
    const bool drawsMap = (family >= 1 && family <= 42) || family == 400 || family == 999;
    const bool gradientTool = family >= 500 && family <= 997 && (family < 994 || family > 996);
    if (drawsMap && s.MapFamily != 0) {
      const std::string mapSection = "MAP" + std::to_string(StrToIntDef(s.GroupText, 0));
      EXPECT_TRUE(MapRecipeFor(s.MapFamily)) << "MAP family " << s.MapFamily;
      EXPECT_FALSE(store.ReadSection(mapSection).empty()) << "no section " << mapSection;
      EXPECT_FALSE(TPropertiesForm::IsWorkingSection(mapSection));
    } else if (gradientTool) {
      EXPECT_EQ(s.GroupText, s.FamilyText);
      EXPECT_FALSE(MapRecipeFor(s.MapFamily)) << "MAP family " << s.MapFamily;
      EXPECT_FALSE(store.ReadString(s.PresetText, "Map", "").empty()) << "no gradient named";
    } else {
      EXPECT_EQ(s.GroupText, "000");
    }
  }
  ResetTextureState();
}

// ---------------------------------------------------------------- the pictures

TEST(ShippedLibrary, EveryCodeDrawsAPictureAtThumbnailAndPreviewSizes) {
  TLibraryRenderer renderer(GetExeFolder() / kPresetStoreFile, GetExeFolder());
  for (const TLibraryCode& c : ShippedCodes()) {
    for (int side : {96, 256}) {
      SCOPED_TRACE(CodeText(c.Code) + " " + c.Name + " at " + std::to_string(side));
      TBitmap32 b;
      ASSERT_NO_THROW(b = renderer.Render(c.Code, side, CodeSeed(c.Code, kSeed)));
      EXPECT_FALSE(Cal().FastMode());
      EXPECT_EQ(b.Width(), side);
      EXPECT_EQ(b.Height(), side);
      EXPECT_FALSE(LooksBlank(b));
      // A tile shows no seam where it meets its neighbour.
      if (renderer.PromisesTiling(c.Code)) {
        EXPECT_LT(SeamRatio(b), 3.0);
      }
    }
  }
}

TEST(ShippedLibrary, OneCodeOfEachFamilyDrawsAtADocumentsSize) {
  TLibraryRenderer renderer(GetExeFolder() / kPresetStoreFile, GetExeFolder());
  for (const TLibraryCode& c : OnePerFamily()) {
    // A clipart layer keeps the clipart's own size whatever the document's.
    if (CodeFamily(c.Code) == 996) continue;
    SCOPED_TRACE(CodeText(c.Code) + " " + c.Name);
    TBitmap32 b;
    ASSERT_NO_THROW(b = renderer.Render(c.Code, 1024, CodeSeed(c.Code, kSeed)));
    EXPECT_EQ(b.Width(), 1024);
    EXPECT_EQ(b.Height(), 1024);
    EXPECT_FALSE(LooksBlank(b));
  }
}

TEST(ShippedLibrary, AKeptSeedGivesTheSamePixelsAndAnotherSeedAnotherDraw) {
  TLibraryRenderer renderer(GetExeFolder() / kPresetStoreFile, GetExeFolder());
  for (const TLibraryCode& c : OnePerFamily()) {
    SCOPED_TRACE(CodeText(c.Code) + " " + c.Name);
    const TBitmap32 first = renderer.Render(c.Code, 64, 1234);
    const TBitmap32 again = renderer.Render(c.Code, 64, 1234);
    EXPECT_TRUE(test::SamePixels(first, again));
    // The plasma, the warped gradients and the scatter draw from the seed.
    const int f = CodeFamily(c.Code);
    if (f == 810 || f == 820 || f == 500 || f == 995) {
      EXPECT_FALSE(test::SamePixels(first, renderer.Render(c.Code, 64, 4321)));
    }
  }
}

// A double click on a palette button generates its code into a document at
// the document's size; the thumbnail must show that, not what the code draws
// at the thumbnail's own 60 pixels (the recipes' reliefs, blurs, sprays and
// gradients work on single pixels and look otherwise there). A few codes of
// different kinds against the shipped sheet; qtx_palette_check checks all.
TEST(ShippedLibrary, ThumbnailsShowWhatTheirButtonsGiveInADocument) {
  const struct {
    int32_t code;
    const char* what;
  } cases[] = {
      {303014144, "a mirrored MAP over a rectangle gradient"},
      {313029291, "a marble under a relief"},
      {46035353, "a colour rotation of family 35"},
      {161029298, "a marble of family 29"},
      {14035354, "a wave chain of family 35"},
      {995850, "a clipart scatter"},
      {996900, "a clipart layer"},
      {994840, "a frame over the picture"},
      {998962, "a colour map over the picture"},
  };
  TBitmap32 sheet;
  ASSERT_NO_THROW(LoadPictureFile(GetExeFolder() / "Data" / "PicClip.jpg", sheet));
  const std::vector<TLibraryCode> codes = ShippedCodes();
  TLibraryRenderer renderer(GetExeFolder() / kPresetStoreFile, GetExeFolder());
  // The picture the frames and colour maps work on, as the sheet tool makes it.
  const auto first =
      std::find_if(codes.begin(), codes.end(), [](const TLibraryCode& c) { return !IsDocumentCode(c.Code); });
  ASSERT_NE(first, codes.end());
  renderer.SetBasePicture(renderer.Render(first->Code, 256, CodeSeed(first->Code, kSeed)));
  for (const auto& c : cases) {
    SCOPED_TRACE(CodeText(c.code) + ": " + c.what);
    const auto it = std::find_if(codes.begin(), codes.end(), [&](const TLibraryCode& l) { return l.Code == c.code; });
    ASSERT_NE(it, codes.end()) << "not in the shipped list";
    const TBitmap32 generated =
        ThumbnailCell(renderer.RenderAsButton(c.code, kThumbnailDocumentSide, CodeSeed(c.code, kSeed)));
    EXPECT_LE(CellDifference(SheetCell(sheet, it->Line), AsInSheet(sheet, it->Line, generated)), 4.0);
  }
}

// ---------------------------------------------------------------- guards

// A store of one MAP section and one P section, and the codes that draw them.
class DegeneratePresets : public ::testing::Test {
 protected:
  TBitmap32 Draw(int32_t code, const std::string& sections, int side = 64, bool intoLayer = false) {
    WriteFileAtomic(dir / "presets.cfg", "[Default]\nP1=4\n\n" + sections);
    TLibraryRenderer renderer(dir / "presets.cfg", GetExeFolder());
    TBitmap32 b = intoLayer ? renderer.RenderIntoDocument(code, side, kSeed, true) : renderer.Render(code, side, kSeed);
    EXPECT_FALSE(Cal().FastMode());
    EXPECT_FALSE(TextureState().GenerationRunning);
    return b;
  }
  test::TTempDir dir;
};

TEST_F(DegeneratePresets, DivisionsByZeroAndRunawayLoopsEndWithAPicture) {
  const struct {
    const char* what;
    int32_t code;
    const char* sections;
    int side;
  } cases[] = {
      {"woven MAP whose second shift divides by zero", 401013011, "[MAP401]\nP1=4\nP2=4\nP3=0.2\nP4=-0.5\nCl2=255\n", 64},
      {"woven MAP with stripe counts that overflow the roll", 401013011,
       "[MAP401]\nP1=1E-300\nP2=-1E-300\nP3=0.2\nP4=0.2\nCl2=255\n", 64},
      {"mirrored MAP at an odd size", 121013011, "[MAP121]\nP1=3\nP2=0.05\nP3=3\nP4=0.05\nCl2=255\n", 97},
      {"edge MAP with huge loop counts", 311042011, "[MAP311]\nP1=3\nP2=0.05\nP3=1E9\nP4=1E9\nP5=1E9\nCl2=255\n", 32},
      {"swizzle and fish eye far beyond the width", 301042011, "[MAP301]\nP1=1E9\nP2=-1E9\nCl2=255\n", 48},
      {"clamped P loops given huge counts", 341035011,
       "[MAP341]\nP1=0.05\nCl2=255\n\n[11]\nP1=1E9\nP2=1E9\nP3=1E9\nP4=1E9\nP5=1E9\nP6=1E9\nP7=1E9\nP8=1E9\nP9=1E9\n", 32},
      {"ellipse margin past the middle", 341030011,
       "[MAP341]\nP1=0.05\nCl2=255\n\n[11]\nP1=5\nP6=-1\nP7=-1\nP8=-1\nCl3=255\n", 48},
      {"warped gradient with no warp and no gradient", 500011, "[11]\nP1=0\nP2=0\nP3=0\nMap=NoSuchGradient\n", 48},
      {"scatter of more cliparts than it allows", 995011, "[11]\nP1=1E9\nP5=1\nP6=25\nP4=18\nMap=Star02.cvx\n", 32},
      {"scatter of no clipart at all", 995011, "[11]\nP1=5\n", 32},
      {"formula pattern with zero stripes and zoom", 550011, "[11]\nP1=0\nP3=0\nGS=5\nMap=Fire1\n", 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap32 b;
    ASSERT_NO_THROW(b = Draw(c.code, c.sections, c.side));
    EXPECT_EQ(b.Width(), c.side);
    EXPECT_EQ(b.Height(), c.side);
  }
}

TEST_F(DegeneratePresets, AMaskWithNoRoomLeftEndsTheScatter) {
  // The selected layer is opaque everywhere: every place the scatter draws is
  // masked, and the retries end instead of running for ever.
  TBitmap32 b;
  ASSERT_NO_THROW(b = Draw(995011, "[11]\nP1=50\nP7=18\nMap=Star01.cvx\n", 40, true));
  EXPECT_EQ(b.Width(), 40);
  EXPECT_EQ(b.Height(), 40);
}

}  // namespace
}  // namespace qtx
