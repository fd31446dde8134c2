/*
 * Checks the gallery's table of controls against lists written out by hand. The helpers turn table
 * rows into sets of names, which the tests compare with the expected names, so a row that is
 * added, lost or renamed shows up as a difference. Order is checked apart from membership, and
 * there are two orders: that of StoredControls and that of MacroFields for one page. Other tests
 * check that pages, ranges, parents and brush stroke styles agree with one another.
 */
#include "gallery/gallery_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "effects/brush_stroke_texture.h"
#include "gallery/gallery_list.h"

namespace qtx {
namespace {

// Binds each row by reference, so the pointers lead into the table itself and not to copies. They
// are good only as long as the table GalleryControls returns.
std::vector<const TGalleryControl*> OfKind(TControlKind kind) {
  std::vector<const TGalleryControl*> rows;
  for (const TGalleryControl& c : GalleryControls())
    if (c.Kind == kind) rows.push_back(&c);
  return rows;
}

// A set drops both order and repeats, so two rows with one name would look like one here;
// ComponentNamesAreUnique covers that case.
std::set<std::string> Names(const std::vector<const TGalleryControl*>& rows, bool storedOnly) {
  std::set<std::string> names;
  for (const TGalleryControl* c : rows)
    if (!storedOnly || c->Stored) names.insert(c->Name);
  return names;
}

// Both ends of a range count: {{1, 5}, {8, 25}} gives 1 to 5 and 8 to 25, leaving out 6 and 7.
std::set<std::string> Numbered(const std::string& stem, std::initializer_list<std::pair<int, int>> ranges) {
  std::set<std::string> names;
  for (auto [from, to] : ranges)
    for (int i = from; i <= to; ++i) names.insert(stem + std::to_string(i));
  return names;
}

TEST(GalleryControls, ComponentNamesAreUnique) {
  std::set<std::string> seen;
  for (const TGalleryControl& c : GalleryControls()) {
    // Rows without a name are allowed and may repeat, as the label on page 60 shows, so they must
    // not enter the set.
    if (c.Name.empty()) continue;
    EXPECT_TRUE(seen.insert(c.Name).second) << c.Name;
  }
}

TEST(GalleryControls, TheStoredPropertiesAreTheOnesTheDefaultsFileHolds) {
  EXPECT_EQ(Names(OfKind(TControlKind::Slider), false), Numbered("Slider", {{1, 208}}));
  EXPECT_EQ(Names(OfKind(TControlKind::Slider), true), Numbered("Slider", {{1, 208}}));
  std::set<std::string> checks = Numbered("CheckBox", {{1, 38}});
  // CBEffect is a check box that is not stored, like CheckBox6, 7 and 26, which the ranges for the
  // stored set skip.
  checks.insert("CBEffect");
  EXPECT_EQ(Names(OfKind(TControlKind::CheckBox), false), checks);
  EXPECT_EQ(Names(OfKind(TControlKind::CheckBox), true), Numbered("CheckBox", {{1, 5}, {8, 25}, {27, 38}}));
  EXPECT_EQ(Names(OfKind(TControlKind::RadioButton), true), Numbered("RadioButton", {{1, 3}}));
  const std::set<std::string> colours = {"cb1",    "cb2",    "cb3",    "cb4",    "cb5",    "cb6",  "cb34",
                                         "cb36b",  "cb36e",  "cb36m1", "cb36m2", "cb37b",  "cb37e", "cb37m1",
                                         "cb37m2", "cb38",   "cb39",   "cb40",   "cb57",   "cb60", "cb65"};
  EXPECT_EQ(Names(OfKind(TControlKind::ColorButton), true), colours);
  // A vector, not a set, so the order of these controls is compared too.
  std::vector<std::string> indices;
  for (const TGalleryControl* c : StoredControls())
    if (c->StoredProperty() == "ItemIndex") indices.push_back(c->Name);
  const std::vector<std::string> expected = {"RadioGroup1", "cbBlendMode1", "cbr", "cbaf", "cbwf", "cbct", "cbbs"};
  EXPECT_EQ(indices, expected);
  // The sum of the groups above: 208 sliders, 35 check boxes, 3 radio buttons, 21 colours and 7
  // indices. A stored control of some further kind would raise it.
  EXPECT_EQ(StoredControls().size(), 274u);
}

TEST(GalleryControls, StoredPropertiesComeInTheirFileOrder) {
  const std::vector<const TGalleryControl*> stored = StoredControls();
  EXPECT_EQ(stored[0]->Name, "Slider1");
  // Numbers sort by value, not as text, where Slider10 would come right after Slider1.
  EXPECT_EQ(stored[9]->Name, "Slider10");
  EXPECT_EQ(stored[207]->Name, "Slider208");
  // Each group starts where the one before ends: 208 sliders put CheckBox1 at 208, and 35 check
  // boxes put RadioButton1 at 243.
  EXPECT_EQ(stored[208]->Name, "CheckBox1");
  EXPECT_EQ(stored[243]->Name, "RadioButton1");
  EXPECT_EQ(stored[246]->Name, "cb1");
  EXPECT_EQ(stored[252]->Name, "cb34");
  EXPECT_EQ(stored[253]->Name, "cb36b");
  EXPECT_EQ(stored[267]->Name, "RadioGroup1");
}

TEST(GalleryControls, EveryPageOfTheListHasItsRows) {
  // Must stop the test on failure, since the loop indexes the pages up to this count.
  ASSERT_EQ(GalleryPages().size(), size_t(kGalleryPageCount));
  for (int page = 0; page < kGalleryPageCount; ++page) {
    EXPECT_EQ(GalleryPages()[page].Index, page);
    // The begin and end come from separate calls, so GalleryControls has to return the same
    // container each time.
    const bool hasRows = std::any_of(GalleryControls().begin(), GalleryControls().end(),
                                     [&](const TGalleryControl& c) { return c.Page == page; });
    EXPECT_TRUE(hasRows) << "page " << page;
  }
  for (const TGalleryCategory& c : TGalleryList::BuiltIn().Categories())
    for (const TGalleryEntry& e : c.Entries) {
      if (!e.IsCommand()) {
        EXPECT_LT(e.Page, kGalleryPageCount) << e.Name;
      }
    }
  EXPECT_EQ(GalleryPages()[3].Caption, "GaussianBlur");
  // The index counts from 0 and the design name from 1.
  EXPECT_EQ(GalleryPages()[31].DesignName(), "TabSheet32");
}

TEST(GalleryControls, RangesDefaultsAndItemsHoldTogether) {
  for (const TGalleryControl& c : GalleryControls()) {
    switch (c.Kind) {
      case TControlKind::Slider:
        EXPECT_LT(c.MinValue, c.MaxValue) << c.Name;
        EXPECT_GE(c.Default, c.MinValue) << c.Name;
        EXPECT_LE(c.Default, c.MaxValue) << c.Name;
        EXPECT_GE(c.Increment, 1) << c.Name;
        // A step may span the whole range but not exceed it; for Slider80, from 2 to 20, the limit
        // is 18.
        EXPECT_LE(c.Increment, c.MaxValue - c.MinValue) << c.Name;
        EXPECT_NE(c.Caption.find(':'), std::string::npos) << c.Name;
        break;
      case TControlKind::RadioGroup:
      case TControlKind::ComboBox:
        EXPECT_FALSE(c.Items.empty()) << c.Name;
        // The default is an index into Items, and the check above makes sure that item 0 exists.
        EXPECT_EQ(c.Default, 0) << c.Name;
        break;
      case TControlKind::GradientEditor: EXPECT_FALSE(c.DefaultText.empty()) << c.Name; break;
      default: break;
    }
    if (!c.Parent.empty()) {
      EXPECT_NE(FindGalleryControl(c.Parent), nullptr) << c.Name;
    }
  }
  EXPECT_EQ(FindGalleryControl("cbg")->Items.size(), 24u);
  EXPECT_EQ(FindGalleryControl("cbg")->Items[3], "Glass002");
  EXPECT_EQ(FindGalleryControl("cbh")->Items.back(), "Halftone24");
  EXPECT_EQ(FindGalleryControl("cbBlendMode1")->Items.size(), 37u);
  // Lookup ignores case and gives the same row; an unknown name gives null.
  EXPECT_EQ(FindGalleryControl("slider6"), FindGalleryControl("Slider6"));
  EXPECT_EQ(FindGalleryControl("Nothing"), nullptr);
}

TEST(GalleryControls, DesignedValuesOfASample) {
  struct Case {
    const char* name;
    int min, max, def, inc;
  } cases[] = {{"Slider1", 0, 100, 15, 5},   {"Slider45", -360, 360, 0, 45}, {"Slider80", 2, 20, 5, 1},
               {"Slider92", 0, 100, 100, 5}, {"Slider152", -100, 100, -30, 10}, {"Slider208", 100, 1000, 200, 100},
               {"Slider62", 1, 400, 100, 20}};
  for (const Case& c : cases) {
    const TGalleryControl* s = FindGalleryControl(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->MinValue, c.min) << c.name;
    EXPECT_EQ(s->MaxValue, c.max) << c.name;
    EXPECT_EQ(s->Default, c.def) << c.name;
    EXPECT_EQ(s->Increment, c.inc) << c.name;
  }
  // Default is one integer for every kind: a colour for a colour button, 1 for the check box and
  // radio button below.
  EXPECT_EQ(FindGalleryControl("cb2")->Default, 0xFFFFFF);
  EXPECT_EQ(FindGalleryControl("cb37m1")->Default, 0x4080FF);
  EXPECT_EQ(FindGalleryControl("cb38")->Default, 0xFF9E79);
  EXPECT_EQ(FindGalleryControl("CheckBox25")->Default, 1);
  EXPECT_EQ(FindGalleryControl("RadioButton1")->Default, 1);
  // The numbers of a slider and its label differ, so one cannot be worked out from the other.
  EXPECT_EQ(FindGalleryControl("Slider65")->LabelName, "Label69");
  EXPECT_EQ(FindGalleryControl("CheckBox7")->Page, kWindowControls);
}

TEST(GalleryControls, GlassFieldsComeInContainerOrder) {
  std::vector<std::string> order;
  for (const TGalleryControl* c : MacroFields(28)) order.push_back(c->Name);
  // Not in number order: Slider64 comes before Slider63.
  const std::vector<std::string> expected = {"CheckBox12", "GroupBox2", "Slider64", "Slider63",
                                             "Image1",     "cbg",       "Slider65", "CheckBox2"};
  EXPECT_EQ(order, expected);
}

TEST(GalleryControls, SubPagesFollowTheirPageControl) {
  std::vector<std::string> order;
  for (const TGalleryControl* c : MacroFields(60)) order.push_back(c->Name);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], "Button20");
  EXPECT_EQ(order[1], "PageControlPainterly");
  EXPECT_EQ(order[2], "");  // the label of the paper colour: non-windowed first
  EXPECT_EQ(order[3], "Slider166");
  EXPECT_EQ(order.back(), "CheckBox33");
  // Every value control of the page is visited once.
  for (const TGalleryControl& c : GalleryControls()) {
    if (c.Page == 60 && c.HoldsValue()) {
      EXPECT_EQ(std::count(order.begin(), order.end(), c.Name), 1) << c.Name;
    }
  }
}

TEST(GalleryControls, EveryValueControlOfAPageIsAMacroField) {
  for (int page = 0; page < kGalleryPageCount; ++page) {
    const std::vector<const TGalleryControl*> fields = MacroFields(page);
    for (const TGalleryControl& c : GalleryControls()) {
      if (c.Page != page || !c.HoldsValue()) continue;
      // Compares addresses, so rows without a name stay distinct. A count of 1 rules out both a
      // missing field and a doubled one.
      EXPECT_EQ(std::count(fields.begin(), fields.end(), &c), 1) << c.Name;
    }
  }
}

TEST(GalleryControls, BrushStrokeStylesHaveFourFields) {
  const std::vector<std::string>& styles = BrushStrokeStyles();
  ASSERT_EQ(styles.size(), 39u);
  for (size_t i = 0; i < styles.size(); ++i) {
    const std::string& s = styles[i];
    EXPECT_EQ(std::count(s.begin(), s.end(), ';'), 3) << s;
    EXPECT_EQ(s.find(','), std::string::npos) << s;  // a macro field holds it whole
    // The last field is the brush set code, so the styles and BrushSetCodes must stay in step,
    // index by index.
    EXPECT_EQ(s.substr(s.rfind(';') + 1), BrushSetCodes()[i]);
  }
  EXPECT_EQ(styles[0].substr(0, styles[0].find(';')), "Postimpressionist Brush Stroke #1");
  // Style 12 has two spaces before "by" and style 11 has one; tidying the text would break this
  // match.
  EXPECT_NE(styles[12].find(";Inspired  by:;"), std::string::npos);
  EXPECT_NE(styles[11].find(";Inspired by:;"), std::string::npos);
  EXPECT_EQ(styles[38].substr(0, styles[38].find(';')), "Fine brush stroke #1");
}

}  // namespace
}  // namespace qtx
