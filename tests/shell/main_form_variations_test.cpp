// The variations window in the running program: opened from the tool
// palette of a real main window over a real document, drawn, and one of its
// tiles generated into the document through the palette's Generate command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>

#include "document/forms/view_form.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "os/folders.h"
#include "form_waits.h"
#include "shell/main_form_fixture.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// Shipped tools of the palette: "Copper Ovals" of its first tool box draws
// no random numbers, "Granite" does (each generation that does not keep its
// seed shows another pattern).
struct TTool {
  const char* Gallery;
  const char* Group;
  const char* Name;
  int32_t Code;
};
constexpr int32_t kCopperOvals = 301042421;
constexpr TTool kCopperOvalsTool{"Textures", "Mixable", "Copper Ovals", kCopperOvals};
constexpr TTool kGranite{"Naturals", "Material", "Granite", 233016161};

// Keeps every activation from the window it watches, as a window manager
// that leaves the focus on the palette.
class TNoActivation : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    return e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowActivate;
  }
};

class MainFormVariationsTest : public test::TMainFormFixture {
 protected:
  void SetUp() override {
    TMainFormFixture::SetUp();
    store.SetStore(GetExeFolder() / kPresetStoreFile, dir.Path / "user" / kPresetStoreFile);
    SetPropertiesForm(&store);
    RegisterSpecialTextureRecipes();
    RegisterTextureRecipes();
    view = form->CreateNewImage(240, 180, 0xFFFFFFFFu);
  }
  void TearDown() override {
    Variations().close();
    TMainFormFixture::TearDown();
    SetPropertiesForm(nullptr);
    // The palette's tool list stays as the program built it.
    TextureState().KeepSeed = false;
  }
  // The palette shown on a tool ("Copper Ovals") and its Variations button
  // pressed, every generation starting from one kept seed (or, as usual,
  // from a seed of its own); true once the nine tiles are drawn.
  bool OpenVariations(const TTool& tool = kCopperOvalsTool, bool keepSeed = true) {
    form->mToolPalette->trigger();
    TToolPal& palette = ToolPal();
    palette.SetFilterFocus(tool.Gallery, tool.Group, tool.Name);
    EXPECT_EQ(TextureState().CurrentTextureCode, tool.Code);
    if (!test::WaitFor([&] { return palette.btnVariations->isEnabled(); })) return false;
    TextureState().KeepSeed = keepSeed;
    TextureState().SavedSeed = 8086u;
    Variations().installEventFilter(&noActivation);
    palette.btnVariations->click();
    TVariations& w = Variations();
    return test::WaitFor([&] { return w.Model.Tag(9) != kNoVariationCode && !w.Model.VariationsBusy; });
  }

  TPropertiesForm store;
  TNoActivation noActivation;
  TView* view = nullptr;
};

TEST_F(MainFormVariationsTest, ThePalettesVariationsShowNineTilesAtOnceAroundTheCurrentTexture) {
  ASSERT_TRUE(OpenVariations());
  TVariations& w = Variations();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(w.Model.TileSelected(9));
  // The first batch rolls the palette up, as a lost focus does.
  EXPECT_FALSE(ToolPal().Pinned());
  EXPECT_TRUE(ToolPal().RolledUp());
  // Every tile is on screen, each a texture of its own.
  const QImage shot = w.PanelImage->grab().toImage();
  for (int k = 1; k <= 9; ++k) {
    const TBitmap32& tile = w.Model.Tile(k);
    ASSERT_EQ(tile.Width(), kVariationPreviewSize) << k;
    const QPoint at = w.Image[k - 1]->geometry().topLeft();
    EXPECT_EQ(shot.pixelColor(at + QPoint(30, 60)), QColor::fromRgba(tile.Pixel(28, 58))) << k;
    if (k < 9) {
      EXPECT_FALSE(test::SamePixels(tile, w.Model.Tile(9))) << k;
    }
  }
  // The centre is the palette's texture itself, drawn at the tile's size.
  const TBitmap32 centre = w.Model.Tile(9);
  w.btnClose->click();
  EXPECT_EQ(TextureState().CurrentTextureCode, kCopperOvals);
  TextureState().KeepSeed = true;
  TextureState().GenerateIntoDocument = false;
  Cal().Prima.SetSize(kVariationPreviewSize, kVariationPreviewSize);
  GenerateTexture();
  TextureState().GenerateIntoDocument = true;
  EXPECT_TRUE(test::SamePixels(centre, Cal().Prima));
}

// The user closes the window while its first tiles are drawn (the drawing
// lets events run): the close holds, and the palette takes a click on a
// tool again (it refuses clicks while the window has the focus).
TEST_F(MainFormVariationsTest, AWindowClosedWhileItsFirstTilesAreDrawnLeavesThePaletteFree) {
  form->mToolPalette->trigger();
  TToolPal& palette = ToolPal();
  palette.SetFilterFocus("Textures", "Mixable", "Copper Ovals");
  ASSERT_TRUE(test::WaitFor([&] { return palette.btnVariations->isEnabled(); }));
  TVariations& w = Variations();
  w.installEventFilter(&noActivation);
  palette.btnVariations->click();
  ASSERT_TRUE(w.isVisible());
  // The first batch starts on the next turn of the event loop; the close
  // comes while it runs.
  QTimer::singleShot(0, &w, [&w] { w.btnClose->click(); });
  ASSERT_TRUE(test::WaitFor([&] { return !w.isVisible() && !w.Model.VariationsBusy; }));
  QApplication::processEvents();
  EXPECT_FALSE(w.Model.FlagFocused);
  EXPECT_EQ(TextureState().CurrentTextureCode, kCopperOvals);
  EXPECT_NE(palette.Model().ToolBoxClick(1, false, false), TToolPaletteModel::TClick::Beeped);
  EXPECT_NE(TextureState().CurrentTextureCode, kCopperOvals);
}

// "Variation" in the window makes the chosen tile the new centre, also when
// the window manager never made the window the active one.
TEST_F(MainFormVariationsTest, VariationMakesTheChosenTileTheNewCentre) {
  ASSERT_TRUE(OpenVariations());
  TVariations& w = Variations();
  QTest::mouseClick(w.Image[2], Qt::LeftButton, {}, QPoint(50, 50));
  const TBitmap32 chosen = w.Model.Tile(3);
  const TBitmap32 oldCentre = w.Model.Tile(9);
  w.VariationBis->click();
  ASSERT_TRUE(test::WaitFor([&] { return !w.Model.VariationsBusy; }));
  EXPECT_TRUE(w.Model.VariationsRefresh);
  EXPECT_TRUE(test::SamePixels(w.Model.Tile(9), chosen));
  EXPECT_FALSE(test::SamePixels(w.Model.Tile(9), oldCentre));
  EXPECT_TRUE(w.isEnabled());
  w.btnClose->click();
  EXPECT_EQ(TextureState().CurrentTextureCode, kCopperOvals);
}

// A texture that draws random numbers, each generation seeding afresh as
// usual: the centre is the texture it stands for, pattern included. Random
// draws new tiles around the centre as it is; New Variations makes the
// chosen tile the centre as it was shown; Parameters opens the dialog on the
// chosen tile as it was shown.
TEST_F(MainFormVariationsTest, TheCentreAndTheDialogKeepThePatternOfTheTileTheyStandFor) {
  ASSERT_TRUE(OpenVariations(kGranite, false));
  TVariations& w = Variations();
  auto tiles = [&w] {
    std::vector<TBitmap32> t;
    for (int k = 1; k <= 9; ++k) t.push_back(w.Model.Tile(k));
    return t;
  };
  auto batchDone = [&w] { return test::WaitFor([&w] { return !w.Model.VariationsBusy && w.isEnabled(); }); };

  const std::vector<TBitmap32> first = tiles();
  w.btnRandom->click();
  ASSERT_TRUE(batchDone());
  EXPECT_TRUE(test::SamePixels(w.Model.Tile(9), first[8])) << "Random changed the centre";
  int changed = 0;
  for (int k = 1; k <= 8; ++k) changed += !test::SamePixels(w.Model.Tile(k), first[k - 1]);
  EXPECT_GT(changed, 0) << "Random drew no new tile";

  QTest::mouseClick(w.Image[2], Qt::LeftButton, {}, QPoint(50, 50));
  const TBitmap32 chosen = w.Model.Tile(3);
  w.VariationBis->click();
  ASSERT_TRUE(batchDone());
  EXPECT_TRUE(test::SamePixels(w.Model.Tile(9), chosen)) << "the new centre is not the chosen tile";

  QTest::mouseClick(w.Image[5], Qt::LeftButton, {}, QPoint(50, 50));
  const TBitmap32 opened = w.Model.Tile(6);
  w.Parameters->click();
  auto* dialog = form->findChild<TParametersForm*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(test::WaitFor([dialog] { return dialog->isVisible() && !dialog->Model().Preview.Empty(); }));
  EXPECT_TRUE(test::SamePixels(dialog->Model().Preview, opened)) << "the dialog does not show the chosen tile";
  dialog->btnClose->click();
  EXPECT_TRUE(test::WaitFor([&w] { return w.isEnabled(); }));
}

// The parameters dialog opened on a tile gives the keyboard back to the
// variations window when it closes, by any way (its Esc then closes the
// variations window, not the main window's picture).
TEST_F(MainFormVariationsTest, TheParametersOfATileGiveTheKeyboardBackToTheVariations) {
  ASSERT_TRUE(OpenVariations());
  TVariations& w = Variations();
  w.removeEventFilter(&noActivation);
  const std::pair<const char*, std::function<void(TParametersForm&)>> ways[] = {
      {"Close", [](TParametersForm& d) { d.btnClose->click(); }},
      {"Esc", [](TParametersForm& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"the window closed", [](TParametersForm& d) { d.close(); }},
  };
  for (const auto& [way, close] : ways) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(test::WaitFor([&w] { return w.isEnabled() && !w.Model.VariationsBusy; }));
    QTest::mouseClick(w.Image[5], Qt::LeftButton, {}, QPoint(50, 50));
    w.Parameters->click();
    auto* dialog = form->findChild<TParametersForm*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::WaitFor([dialog] { return dialog->isVisible() && QApplication::activeWindow() == dialog; }));
    close(*dialog);
    ASSERT_TRUE(test::WaitFor([dialog] { return !dialog->isVisible(); }));
    EXPECT_TRUE(test::WaitFor([&w] { return QApplication::activeWindow() == &w; }))
        << "the keyboard went to " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "no window");
  }
}

// A corner triangle of the picture (legs of an eighth of its side) that is
// black or transparent throughout.
bool BlackCorner(const TBitmap32& b) {
  const int w = b.Width(), h = b.Height(), legs = std::max(2, w / 8);
  for (const auto& [cx, cy] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
    bool allBlack = true;
    for (int dy = 0; dy < legs && allBlack; ++dy)
      for (int dx = 0; dx < legs - dy && allBlack; ++dx) {
        const TColor32 c = b.Pixel(std::abs(cx - dx), std::abs(cy - dy));
        allBlack = (c & 0x00FFFFFFu) == 0 || (c >> 24) == 0;
      }
    if (allBlack) return true;
  }
  return false;
}

TEST_F(MainFormVariationsTest, AChosenTileGeneratedIntoTheDocumentFillsItToTheCorners) {
  ASSERT_TRUE(OpenVariations());
  TVariations& w = Variations();
  TDocument& doc = view->Doc();
  for (int k : {1, 4, 5, 9}) {
    QTest::mouseClick(w.Image[k - 1], Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(w.Model.SelectedVariation, w.Model.Tag(k));
    doc.SetSelection(nullptr);
    const int layers = doc.LayerCount();
    w.btnEngage->click();
    ASSERT_EQ(doc.LayerCount(), layers + 1) << k;
    const TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
    ASSERT_NE(layer, nullptr);
    // The document's square, drawn from the tile's own records.
    EXPECT_EQ(layer->Bitmap.Width(), 240);
    EXPECT_EQ(layer->Bitmap.Height(), 240);
    EXPECT_FALSE(BlackCorner(layer->Bitmap)) << k;
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(Cal().Prima.Width(), kVariationPreviewSize);
  }
}

// The window's host in the program: the first batch's roll-up reaches the
// palette, and a texture drawn from the document keeps the main menu away
// until the window closes.
TEST_F(MainFormVariationsTest, TheWindowsHostRollsThePaletteUpAndHidesTheMenuForAnImageSource) {
  form->mToolPalette->trigger();
  TToolPal& palette = ToolPal();
  if (palette.RolledUp()) palette.RollUp();
  ASSERT_FALSE(palette.RolledUp());
  VariationsHost().ToolPalFormDeactivate();
  EXPECT_TRUE(palette.RolledUp());

  VariationsHost().SetImageSource(true);
  EXPECT_TRUE(VariationsHost().ImageSourceActive());
  EXPECT_TRUE(form->menuBar()->isHidden());
  VariationsHost().SetImageSource(false);
  VariationsHost().ShowMenu();
  EXPECT_FALSE(VariationsHost().ImageSourceActive());
  EXPECT_FALSE(form->menuBar()->isHidden());
}

}  // namespace
}  // namespace qtx
