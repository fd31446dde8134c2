/*
 * Checks the effect list from its text to what users see of it: parsing and normalizing, values
 * with their pages and icons, the galleries, combo box and menu built from it, translated names,
 * and the sizes of the gallery window. Parse turns ini-like text into categories with entries, and
 * the other methods only read that outcome. Most list tests read the one built-in list through
 * Built, so its exact counts are part of what is fixed here. Special cases such as duplicates, odd
 * headers and bad values get short lists of their own.
 */
#include "gallery/gallery_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

// A reference to the program's own list, so pointers and references into it stay usable for a
// whole test.
const TGalleryList& Built() { return TGalleryList::BuiltIn(); }

std::vector<std::string> ShownCategoryNames(bool stage) {
  std::vector<std::string> names;
  // Shown returns indexes into Categories, not names, so they may only be used with the list they
  // came from.
  for (const TShownCategory& s : Built().Shown(stage)) names.push_back(Built().Categories()[s.Category].Name);
  return names;
}

// Returns the effects in shown order. A category that is not shown gives an empty list as well, so
// a check that an effect is missing also passes when its whole category is.
std::vector<std::string> ShownEffects(bool stage, const std::string& category) {
  for (const TShownCategory& s : Built().Shown(stage)) {
    const TGalleryCategory& c = Built().Categories()[s.Category];
    if (c.Name != category) continue;
    std::vector<std::string> names;
    for (int i : s.Entries) names.push_back(c.Entries[i].Name);
    return names;
  }
  return {};
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(GalleryList, BuiltInListHasItsCategoriesEntriesAndLines) {
  EXPECT_EQ(Built().Categories().size(), 16u);
  EXPECT_EQ(Built().EntryCount(), 121);
  // The lines are those of the normalized text, where each category adds a header and a blank
  // line: 121 entries + 2 * 16 = 153.
  EXPECT_EQ(Built().LineCount(), 153);
  EXPECT_EQ(Built().Categories().front().Name, "/Source");
  EXPECT_EQ(Built().Categories().back().Name, "xxxxxx");
  EXPECT_TRUE(Built().Categories().back().Entries.empty());
}

TEST(GalleryList, EntriesKeepTheirValuesAndPages) {
  // A value above 1000 carries its page in the thousands, so 37000 is page 37, while small values
  // are the page themselves. Commands have -1 for both.
  struct Case {
    const char* effect;
    int value, page;
  } cases[] = {{"From Image Source", 37000, 37}, {"Glowing Edges", 27000, 27}, {"Outline", 0, 0},
               {"Gaussian Blur", 3, 3},          {"Blur", -1, -1},          {"Mosaic 2", 70000, 70},
               {"Strands", 31, 31},              {"Color Emboss 2", 43000, 43}, {"Unsharp Mask", -1, -1}};
  for (const Case& c : cases) {
    const TGalleryEntry* e = Built().Find(c.effect);
    ASSERT_NE(e, nullptr) << c.effect;
    EXPECT_EQ(e->Value, c.value) << c.effect;
    EXPECT_EQ(e->Page, c.page) << c.effect;
  }
  // Lookup ignores case, and an unknown name gives no value instead of a number that might be
  // taken for a page.
  EXPECT_EQ(Built().ValueOf("gaussian blur"), 3);
  EXPECT_FALSE(Built().ValueOf("No Such Effect").has_value());
}

TEST(GalleryList, IconsAreTheLinesOfTheNormalizedText) {
  struct Case {
    const char* effect;
    int icon;
  } cases[] = {{"From Image Source", 1}, {"Outline", 37}, {"Gaussian Blur", 74}, {"Strands", 149}};
  for (const Case& c : cases) EXPECT_EQ(Built().Find(c.effect)->Icon, c.icon) << c.effect;
}

TEST(GalleryList, PageOfValueNamesPagesAsTheListMeansThem) {
  EXPECT_EQ(PageOfValue(-1), -1);
  EXPECT_EQ(PageOfValue(0), 0);
  EXPECT_EQ(PageOfValue(999), 999);
  // The limit itself is not divided: 1000 stays 1000, and only from 1001 on is the value divided
  // by 1000 and cut to a whole number.
  EXPECT_EQ(PageOfValue(1000), 1000);  // names no page
  EXPECT_EQ(PageOfValue(1001), 1);
  EXPECT_EQ(PageOfValue(37000), 37);
}

TEST(GalleryList, PlainGalleryShowsTheCategoriesWithoutSlash) {
  // The empty last category is shown too, while Sharpen appears in neither gallery. That leaves 15
  // of the 16 categories for stage mode.
  const std::vector<std::string> expected = {"Paint Styles", "Blur",      "Noise",     "Pixelate", "Distort",
                                             "Modify Colors", "Texture 1", "Texture 2", "xxxxxx"};
  EXPECT_EQ(ShownCategoryNames(false), expected);
  const std::vector<std::string> stage = ShownCategoryNames(true);
  EXPECT_EQ(stage.size(), 15u);
  EXPECT_FALSE(Contains(stage, "Sharpen"));
  EXPECT_TRUE(Contains(stage, "/Source"));
}

TEST(GalleryList, StageOnlyEffectsAndSwizzle) {
  // The two modes differ in both directions: Glowing Edges, with its value of 27000, is added in
  // stage mode, and Swizzle is taken away.
  EXPECT_FALSE(Contains(ShownEffects(false, "Paint Styles"), "Glowing Edges"));
  EXPECT_TRUE(Contains(ShownEffects(true, "Paint Styles"), "Glowing Edges"));
  EXPECT_TRUE(Contains(ShownEffects(false, "Distort"), "Swizzle"));
  EXPECT_FALSE(Contains(ShownEffects(true, "Distort"), "Swizzle"));
  // Commands are never in a gallery.
  EXPECT_FALSE(Contains(ShownEffects(true, "Paint Styles"), "Emboss"));
  EXPECT_FALSE(Contains(ShownEffects(false, "Blur"), "Blur"));
  // The combo box lists the shown effects in order.
  const std::vector<std::string> combo = Built().ComboItems(false, {});
  EXPECT_EQ(combo.front(), "Glint");
  EXPECT_EQ(combo.back(), "Strands");
}

TEST(GalleryList, MenuItemsAreNamedAndCaptionedAsTheListSays) {
  const std::vector<TEffectMenuCategory> menu = Built().MenuItems();
  std::vector<std::string> categories;
  for (const TEffectMenuCategory& m : menu) categories.push_back(m.Name);
  // Unlike the gallery, the menu includes Sharpen and leaves out the empty last category. Names
  // get a prefix and lose their spaces.
  const std::vector<std::string> expected = {"mnPaintStyles", "mnBlur",         "mnSharpen",  "mnNoise",
                                             "mnPixelate",    "mnDistort",      "mnModifyColors",
                                             "mnTexture1",    "mnTexture2"};
  EXPECT_EQ(categories, expected);
  // Searches by effect name and returns a pointer into menu, which has to stay unchanged while the
  // pointer is used. Null means that the effect has no item.
  auto item = [&](const std::string& effect) -> const TEffectMenuItem* {
    for (const TEffectMenuCategory& m : menu)
      for (const TEffectMenuItem& i : m.Items)
        if (i.Effect == effect) return &i;
    return nullptr;
  };
  ASSERT_NE(item("Anti-alias"), nullptr);
  // The hyphen is dropped from the name as spaces are, and a digit is added at the end.
  EXPECT_EQ(item("Anti-alias")->Name, "mnAntialias3");
  EXPECT_EQ(item("Unsharp Mask")->Name, "mnUnsharpMask2");
  EXPECT_TRUE(item("Unsharp Mask")->SharpenCommand);
  // Blur acts at once and is captioned without dots. Gaussian Blur has a page of settings, so its
  // caption ends in three dots.
  EXPECT_EQ(TGalleryList::MenuCaption("Blur", item("Blur")->Suffix, {}), "&Blur");
  EXPECT_EQ(TGalleryList::MenuCaption("Gaussian Blur", item("Gaussian Blur")->Suffix, {}), "&Gaussian Blur...");
  // Entries of 1000 and above get no item.
  EXPECT_EQ(item("Glowing Edges"), nullptr);
  EXPECT_EQ(item("Median"), nullptr);
}

TEST(GalleryList, PagesAreNamedAfterTheLastEntryOfThePlainCategories) {
  const std::vector<std::string> names = Built().PageNames();
  EXPECT_EQ(names[3], "GaussianBlur");
  // Color Emboss 2 is on page 43 as well, but a later entry with the same page gives the page its
  // name.
  EXPECT_EQ(names[43], "EdgeEmboss2");
  EXPECT_EQ(names[31], "Strands");
  EXPECT_EQ(names[27], "GlowingEdges");
  EXPECT_EQ(names[37], "");  // only stage-only categories use it
}

TEST(GalleryList, AnEffectListedTwiceTakesItsFirstLine) {
  const TGalleryList list =
      TGalleryList::Parse("[Blur]\r\nGaussian Blur=3\r\nMaximum=13\r\nGaussian Blur=14\r\n[xxxxxx]\r\n");
  // The repeated line stays an entry of its own and is shown, so the list has three. Only lookups
  // by name stop at the first, giving 3 and not 14.
  ASSERT_EQ(list.Categories()[0].Entries.size(), 3u);
  EXPECT_EQ(list.ValueOf("Gaussian Blur"), 3);
  EXPECT_EQ(list.Categories()[0].Entries[2].Icon, 1);
  EXPECT_EQ(list.Shown(false)[0].Entries.size(), 3u);
}

// An icon is the first line of the normalized text that begins with the
// name and "=", in any case: a line of another category, or even a header.
TEST(GalleryList, AnIconIsTheFirstLineOfItsNameInAnyCategory) {
  // The line "[Blur=1" has no closing bracket, so it is an entry named "[Blur". The line without
  // "=" stays in the text but makes no entry, which leaves two entries in the first category.
  const TGalleryList list = TGalleryList::Parse(
      "[Blur=x]\r\nlone line\r\n[Blur=1\r\nMaximum=13\r\n[Noise]\r\nGrain=7\r\nmaximum=7\r\n[xxxxxx]\r\n");
  ASSERT_EQ(list.NormalizedText(),
            "[Blur=x]\r\nlone line\r\n[Blur=1\r\nMaximum=13\r\n\r\n[Noise]\r\nGrain=7\r\nmaximum=7\r\n\r\n"
            "[xxxxxx]\r\n\r\n");
  ASSERT_EQ(list.Categories().size(), 3u);
  const std::vector<TGalleryEntry>& blur = list.Categories()[0].Entries;
  const std::vector<TGalleryEntry>& noise = list.Categories()[1].Entries;
  ASSERT_EQ(blur.size(), 2u);
  ASSERT_EQ(noise.size(), 2u);
  EXPECT_EQ(blur[0].Icon, 0);
  EXPECT_EQ(blur[1].Icon, 3);
  EXPECT_EQ(noise[0].Icon, 6);
  EXPECT_EQ(noise[1].Icon, 3);
}

TEST(GalleryList, IniRulesApplyToTheText) {
  const TGalleryList list = TGalleryList::Parse(
      "Outline=0\n; a comment\n[Noise]\n  Grain = 7 \n\n[Blur]\nMaximum=13\n[noise]\nDespeckle=15\n");
  ASSERT_EQ(list.Categories().size(), 2u);
  EXPECT_EQ(list.Categories()[0].Entries.size(), 2u);  // the second [noise] joins the first
  EXPECT_EQ(list.ValueOf("Grain"), 7);
  EXPECT_FALSE(list.ValueOf("Outline").has_value());  // before the first category
  // The comment and the line before the first header are gone, spaces around names and values are
  // trimmed, and line ends become CR LF. The merged category keeps its first place and spelling.
  EXPECT_EQ(list.NormalizedText(), "[Noise]\r\nGrain=7\r\nDespeckle=15\r\n\r\n[Blur]\r\nMaximum=13\r\n\r\n");
}

TEST(GalleryList, BadValuesAreRefusedWithTheirLine) {
  // Refused are text, an empty value, a number too big for an integer, values below -1, 1000
  // because it names no page, and 71, although page 70 is in use. A name must not be empty or hold
  // a control character.
  struct Case {
    const char* text;
    const char* mentions;
  } cases[] = {{"[Blur]\nGaussian Blur=three\n", "three"},
               {"[Blur]\nGaussian Blur=\n", "Gaussian Blur"},
               {"[Blur]\nGaussian Blur=1000\n", "1000"},
               {"[Blur]\nGaussian Blur=71\n", "71"},
               {"[Blur]\nGaussian Blur=-2\n", "-2"},
               {"[Blur]\nGaussian Blur=99999999999\n", "99999999999"},
               {"[Blur]\n=3\n", "without a usable name"},
               {"[Blur]\nGauss\x01ian=3\n", "without a usable name"}};
  for (const Case& c : cases) {
    try {
      TGalleryList::Parse(c.text);
      // Reached only when Parse accepts the text, which would otherwise pass unnoticed because the
      // checks are in the handler.
      ADD_FAILURE() << c.text;
    } catch (const EGalleryListError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(GalleryList, AProgramFolderListReplacesTheBuiltInOne) {
  test::TTempDir dir;
  std::string error;
  // A folder without a list is no error: the built-in one is used and the error text stays empty.
  EXPECT_EQ(LoadGalleryList(dir.Path.string(), &error).EntryCount(), 121);
  EXPECT_EQ(error, "");
  WriteFileAtomic(dir / "presetsfilter.cfg", EncodeText("[Blur]\r\nGaussian Blur=3\r\n", TTextEncoding::Utf16LE));
  // One entry and not 122: the file takes the place of the built-in list and is not merged with
  // it. UTF-16 text is read as well.
  EXPECT_EQ(LoadGalleryList(dir.Path.string(), &error).EntryCount(), 1);
  EXPECT_EQ(error, "");
  WriteFileAtomic(dir / "presetsfilter.cfg", "[Blur]\r\nGaussian Blur=x\r\n");
  // A list that cannot be parsed is dropped as a whole. The caller still gets a usable list, and
  // the error names the entry at fault.
  EXPECT_EQ(LoadGalleryList(dir.Path.string(), &error).EntryCount(), 121);
  EXPECT_NE(error.find("Gaussian Blur"), std::string::npos);
}

TEST(GalleryList, DisplayNamesComeFromTheLanguageTable) {
  // The menu's ampersand and dots are removed before the lookup, so captions can be passed in
  // directly.
  EXPECT_EQ(GetTranslation("&Gaussian Blur...", {}), "Gaussian Blur");
  // The key is SF and the effect name with spaces turned into underscores and hyphens left out:
  // Blur More becomes SFBlur_More, and Anti-alias becomes SFAntialias.
  const TTranslationTable table = {"SFGaussian_Blur=Flou gaussien", "SFAntialias=Anticrenelage",
                                   "SFBlur=Flou", "SFBlur_More=Flou plus"};
  EXPECT_EQ(GetTranslation("Gaussian Blur", table), "Flou gaussien");
  EXPECT_EQ(GetTranslation("Anti-alias", table), "Anticrenelage");
  EXPECT_EQ(GetTranslation("Maximum", table), "Maximum");
  EXPECT_EQ(Built().GetUnTranslated("Flou gaussien", table), "Gaussian Blur");
  EXPECT_EQ(Built().GetUnTranslated("Anticrenelage", table), "Anti-alias");
  // Exact match: "Flou" is part of three translations but names only Blur.
  EXPECT_EQ(Built().GetUnTranslated("Flou", table), "Blur");
  EXPECT_EQ(Built().GetUnTranslated("Flou plus", table), "Blur More");
  // A text that is no known translation comes back unchanged, so callers need no separate case for
  // names that were never translated.
  EXPECT_EQ(Built().GetUnTranslated("Something", table), "Something");
  EXPECT_EQ(Built().GetUnTranslated("Gaussian Blur", {}), "Gaussian Blur");
}

TEST(GalleryGeometry, SizesFollowTheScreenResolution) {
  // The wide form adds 310 pixels at both resolutions, 561 to 871 and 628 to 938, and the category
  // box moves right by the same 310, from 8 to 318.
  EXPECT_EQ(GalleryWindowWidth(false, 96), 561);
  EXPECT_EQ(GalleryWindowWidth(false, 120), 628);
  EXPECT_EQ(GalleryWindowWidth(true, 96), 871);
  EXPECT_EQ(GalleryWindowWidth(true, 120), 938);
  EXPECT_EQ(HeaderButtonLeft(96), 216);
  EXPECT_EQ(HeaderButtonLeft(120), 280);
  EXPECT_EQ(CategoryBoxWidth(96), 281);
  // The box does not grow in proportion to the resolution: half as much again would be about 421,
  // but it gains 64 pixels, as the header button does at 120.
  EXPECT_EQ(CategoryBoxWidth(144), 345);
  EXPECT_EQ(CategoryBoxLeft(false), 8);
  EXPECT_EQ(CategoryBoxLeft(true), 318);
  EXPECT_EQ(ListIconSpacing(96), 78);
  EXPECT_EQ(ListIconSpacing(120), 96);
}

TEST(GalleryGeometry, ListPanelsAreNinetyPixelsPerStartedRowOfThree) {
  // Indexed by the number of entries. The rows are n / 3 rounded up, so 4 entries start a second
  // row and need 180, and an empty list takes no height.
  const int heights[] = {0, 90, 90, 90, 180, 180, 180, 270, 270, 270, 360};
  for (int n = 0; n <= 10; ++n) EXPECT_EQ(ListPanelHeight(n), heights[n]) << n;
}

TEST(GalleryGeometry, SliderCaptionsShowTheValueAndUnit) {
  // The value goes behind the colon and the unit follows it. A percent sign or px is set off by a
  // space, while the degree sign, two bytes in UTF-8, stands directly after the number. When an
  // old value is replaced, its minus sign goes with it.
  struct Case {
    const char* caption;
    int value;
    const char* shown;
  } cases[] = {{"Smoothness : %", 15, "Smoothness : 15 %"},
               {"Angle : \xC2\xB0", 30, "Angle : 30\xC2\xB0"},
               {"Cell Size :", 10, "Cell Size : 10"},
               {"Radius : %", 50, "Radius : 50 %"},
               {"Amount :", 7, "Amount : 7"},
               {"Stroke : px", 3, "Stroke : 3 px"},
               // A caption already showing a value is rewritten.
               {"Smoothness : 15 %", 20, "Smoothness : 20 %"},
               {"Light Direction : 135\xC2\xB0", -360, "Light Direction : -360\xC2\xB0"},
               {"Value : -100 %", 5, "Value : 5 %"}};
  for (const Case& c : cases) EXPECT_EQ(FormatGallerySliderCaption(c.caption, c.value), c.shown) << c.caption;
}

TEST(GalleryIcons, AStripIsCutIntoCellsTopToBottom) {
  // Room for three cells of 42 rows plus 10 rows left over, which must not become a fourth cell.
  TBitmap32 strip(64, 42 * 3 + 10);
  // Each pixel names its origin: red is the column and green the number of the cell, so a cut at
  // the wrong row shows as a wrong green.
  for (int y = 0; y < strip.Height(); ++y)
    for (int x = 0; x < 64; ++x) strip.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y / 42), 0));
  const std::vector<TBitmap32> cells = IconCells(strip);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[2].Width(), 64);
  EXPECT_EQ(cells[2].Height(), 42);
  EXPECT_EQ(cells[2].Pixel(5, 0), Color32(5, 2, 0));
  // The last row of the middle cell is row 42 + 41 = 83 of the strip, and 83 / 42 is still 1.
  EXPECT_EQ(cells[1].Pixel(63, 41), Color32(63, 1, 0));
  // A strip lower than one cell still gives one icon, so the leftover rule applies only after the
  // first cell. An empty bitmap gives none.
  EXPECT_EQ(IconCells(TBitmap32(64, 20)).size(), 1u);
  EXPECT_TRUE(IconCells(TBitmap32()).empty());
}

}  // namespace
}  // namespace qtx
