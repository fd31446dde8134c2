/*
 * Checks how plain effects are named, listed and applied. A menu caption becomes a display name,
 * then the name the gallery list uses, and that name finds the row that runs on a document's
 * selected layer through an engine object. The last test runs three rows on one document and one
 * engine, so a property left changed by one run would show after it.
 */
#include <gtest/gtest.h>

#include "document/document.h"
#include "engine/cal.h"
#include "gallery/gallery_list.h"
#include "shell/effect_commands.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(EffectCommands, NamesOfMenuCaptions) {
  struct TCase {
    const char* Caption;
    const char* Display;
    const char* ListName;
  };
  for (const TCase& c : {
           // Only the first "&" and the first "..." go, so "&Odd...name..." keeps its last dots.
           // The list name then drops the first "[" and the first "]", and "Antialias" gains its
           // hyphen.
           TCase{"&Gaussian Blur...", "Gaussian Blur", "Gaussian Blur"},
           TCase{"&Blur", "Blur", "Blur"},
           TCase{"&Antialias", "Antialias", "Anti-alias"},
           TCase{"&Anti-alias", "Anti-alias", "Anti-alias"},
           TCase{"&Odd...name...", "Oddname...", "Oddname..."},
           TCase{"&[Old] Photo]", "[Old] Photo]", "Old Photo]"},
           TCase{"&", "", ""},
           TCase{"", "", ""},
       }) {
    SCOPED_TRACE(c.Caption);
    EXPECT_EQ(EffectDisplayName(c.Caption), c.Display);
    EXPECT_EQ(EffectListName(EffectDisplayName(c.Caption)), c.ListName);
  }
}

// The commands are the list's plain commands, no more and no fewer.
TEST(EffectCommands, TableHoldsEveryPlainCommandOfTheList) {
  int listed = 0;
  for (const TGalleryCategory& category : TGalleryList::BuiltIn().Categories())
    for (const TGalleryEntry& e : category.Entries)
      if (e.IsCommand()) {
        ++listed;
        EXPECT_NE(FindPlainEffect(e.Name), nullptr) << e.Name;
      }
  // The lookups above miss a row that the list lacks; the equal counts catch it.
  EXPECT_EQ(PlainEffectCount(), listed);
  EXPECT_EQ(FindPlainEffect("negative"), nullptr);  // names compare exactly
}

// A layer target keeps its drawing properties and the engine's working
// bitmap keeps its own; the engine is out of its batch afterwards.
TEST(EffectCommands, TargetAndEngineKeepTheirDrawingProperties) {
  test::TTempDir dir;
  TDocument doc(dir.Path);
  doc.Background.SetSize(16, 12);
  test::FillNoise(doc.Background, 3);
  TBitmapLayerPlus* l = doc.NewBitmapLayer(-1, -1);
  test::FillNoise(l->Bitmap, 4);
  // A new layer has 255, so 90 shows whether a command resets the value.
  l->Bitmap.MasterAlpha = 90;
  const TDrawMode layerMode = l->Bitmap.DrawMode;
  TCal cal;
  const TDrawMode engineMode = cal.bmap.DrawMode;
  const TBitmap32 background = doc.Background, layer = l->Bitmap;
  for (const char* name : {"Negative", "Solarize", "Anti-alias"}) {
    SCOPED_TRACE(name);
    ApplyPlainEffect(*FindPlainEffect(name), doc, cal);
    EXPECT_EQ(l->Bitmap.DrawMode, layerMode);
    EXPECT_EQ(l->Bitmap.MasterAlpha, 90);
    EXPECT_EQ(cal.bmap.DrawMode, engineMode);
    EXPECT_FALSE(cal.FastMode());
  }
  EXPECT_FALSE(test::SamePixels(layer, l->Bitmap));
  EXPECT_TRUE(test::SamePixels(background, doc.Background));
  // One snapshot for each of the three commands, and none from the setup.
  EXPECT_EQ(doc.UndoRedo().Snapshots().size(), 3u);
}

}  // namespace
}  // namespace qtx
