// The variations and light direction windows on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "document/forms/slider_control.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "form_waits.h"
#include "test_support.h"
#include "textures/forms/light_direction_form.h"
#include "textures/forms/variations_form.h"
#include "textures/preset_store.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

using test::TTempDir;

class TDocHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

// A P recipe: its preset, the MAP, the end of the drawing.
void TileRecipe(const std::string& section) {
  PropertiesForm().ReadParams(section);
  DrawTextureMap(CurrentSetting().Map);
  Cal().EndDraw();
}

constexpr int32_t kBaseCode = 310001012;

// Keeps every activation from the window it watches, as a window manager
// that leaves the focus where it was.
class TNoActivation : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    return e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowActivate;
  }
};

class VariationsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    ResetProgramState();
    SetDocumentsFolderOverride(dir / "settings");
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    WriteFileAtomic(dir / "presets.cfg",
                    "[Default]\nP1=0\n\n[12]\nP1=4\nP2=18\n\n"
                    "[MAP310]\nP1=2\nP2=0.25\nP3=1\nP4=1\nP5=40\nP6=2\nP7=0.25\nP8=2\nP9=0.5\n"
                    "Cl1=8421376\nCl2=65535\nGS=1\n");
    std::filesystem::create_directories(dir / "user");
    store.SetStore(dir / "presets.cfg", dir / "user" / "presets.cfg");
    SetTextureGenerationHost(&host);
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(120, 90);
    host.Doc = doc.get();
    RegisterTextureRecipe(1, TileRecipe);
  }
  void TearDown() override {
    RegisterTextureRecipe(1, {});
    SetTextureGenerationHost(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    SetDocumentsFolderOverride({});
    ResetTextureState();
    ResetProgramState();
  }
  // The window shown on the base code and its first batch drawn.
  void Open(TVariations& w) {
    TextureState().CurrentTextureCode = kBaseCode;
    w.show();
    w.FormActivate();
  }

  TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TDocHost host;
  std::unique_ptr<TDocument> doc;
};

TEST_F(VariationsWindow, TheFirstActivationDrawsNineTilesWithTheCentreFramedInRed) {
  TVariations w;
  EXPECT_EQ(w.windowTitle(), "Variations");
  EXPECT_EQ(w.size(), QSize(300, 363));
  EXPECT_FALSE(w.PanelImage->isVisible());
  Open(w);
  EXPECT_TRUE(w.PanelImage->isVisible());
  EXPECT_TRUE(w.isEnabled());
  const QImage shot = w.PanelImage->grab().toImage();
  const QColor face = w.palette().color(QPalette::Button);
  // Each tile: a 2-pixel frame around its 96 x 96 preview; red only at the centre.
  const QPoint corners[9] = {{0, 0}, {100, 0}, {200, 0}, {200, 100}, {200, 200},
                             {100, 200}, {0, 200}, {0, 100}, {100, 100}};
  for (int k = 1; k <= 9; ++k) {
    const QPoint at = corners[k - 1];
    EXPECT_EQ(w.Image[k - 1]->geometry().topLeft(), at) << k;
    const QColor frame = shot.pixelColor(at + QPoint(1, 1));
    if (k == 9)
      EXPECT_EQ(frame, QColor(Qt::red));
    else
      EXPECT_EQ(frame, face) << k;
    const QRgb inside = shot.pixel(at + QPoint(50, 50));
    EXPECT_EQ(QColor(inside), QColor::fromRgba(w.Model.Tile(k).Pixel(48, 48)) ) << k;
  }
  // A click moves the red frame.
  QTest::mouseClick(w.Image[3], Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(TextureState().CurrentTextureCode, 314001004);
  const QImage after = w.PanelImage->grab().toImage();
  EXPECT_EQ(after.pixelColor(QPoint(201, 101)), QColor(Qt::red));
  EXPECT_EQ(after.pixelColor(QPoint(101, 101)), face);
}

// Opened as the tool palette opens it: shown, and left without the focus
// (the palette keeps it, or no window manager hands it over). The nine tiles
// come all the same, and the centre is the opened texture itself.
TEST_F(VariationsWindow, ShowingTheWindowDrawsNineTilesWithoutAnActivation) {
  TVariations w;
  TNoActivation noActivation;
  w.installEventFilter(&noActivation);
  // Every generation starts from one kept seed, so a preview drawn here
  // afterwards is comparable pixel for pixel.
  TextureState().KeepSeed = true;
  TextureState().SavedSeed = 31337u;
  TextureState().CurrentTextureCode = kBaseCode;
  w.show();
  ASSERT_TRUE(test::WaitFor([&] { return w.Model.Tag(9) != kNoVariationCode && !w.Model.VariationsBusy; }));
  EXPECT_TRUE(w.PanelImage->isVisible());
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(w.Model.TileSelected(9));
  const QImage shot = w.PanelImage->grab().toImage();
  for (int k = 1; k <= 9; ++k) {
    const QPoint at = w.Image[k - 1]->geometry().topLeft();
    EXPECT_EQ(w.Model.Tile(k).Width(), kVariationPreviewSize) << k;
    EXPECT_EQ(shot.pixelColor(at + QPoint(50, 50)), QColor::fromRgba(w.Model.Tile(k).Pixel(48, 48))) << k;
  }
  // The centre is the opened code's own texture at the tile's size.
  TBitmap32 centre = w.Model.Tile(9);
  w.close();
  TextureState().CurrentTextureCode = kBaseCode;
  TextureState().KeepSeed = true;
  TextureState().GenerateIntoDocument = false;
  cal.Prima.SetSize(kVariationPreviewSize, kVariationPreviewSize);
  GenerateTexture();
  TextureState().GenerateIntoDocument = true;
  EXPECT_TRUE(test::SamePixels(centre, cal.Prima));
}

// Shown and activated at once (both ask for the first batch): one batch of
// nine tiles is drawn, from the mutation draws the seed gives.
TEST_F(VariationsWindow, ShowingAndActivatingDrawOneBatch) {
  int generations = 0;
  RegisterTextureRecipe(1, [&](const std::string& section) {
    ++generations;
    TileRecipe(section);
  });
  TVariations w;
  TextureState().CurrentTextureCode = kBaseCode;
  MainSeed() = 4711u;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(test::WaitFor([&] { return w.Model.FlagFocused && !w.Model.VariationsBusy; }));
  QApplication::processEvents();
  EXPECT_EQ(generations, 9);
  // The mutated records are those of the seed: a batch drawn again from it
  // writes the same sections.
  PropertiesForm().ReadParams("MAP4");
  const TSetting first = CurrentSetting();
  MainSeed() = 4711u;
  w.Model.BuildVariationSettings();
  PropertiesForm().ReadParams("MAP4");
  for (int p = 1; p <= 9; ++p) EXPECT_DOUBLE_EQ(CurrentSetting().P(p), first.P(p)) << p;
}

TEST_F(VariationsWindow, MutationShowsTheLevelSliderWhoseValueIsKept) {
  {
    TVariations w;
    Open(w);
    w.Mutation->click();
    EXPECT_TRUE(w.Panel->isVisible());
    EXPECT_EQ(w.size(), QSize(300, 402));
    w.SliderLevel->SetValue(35);
    EXPECT_EQ(w.Model.SliderLevel, 35);
    w.Mutation->click();
    EXPECT_EQ(w.size(), QSize(300, 363));
    w.close();
  }
  TVariations again;
  EXPECT_EQ(again.SliderLevel->Value(), 35);
  EXPECT_EQ(again.Model.SliderLevel, 35);
}

// The caption under the mutation slider is whole, under the slider and
// inside the window, at the program's font and at one twice as large (a
// desktop's larger font): the panel grows with it.
TEST_F(VariationsWindow, TheMutationLevelCaptionIsWholeAtEveryFontSize) {
  const QFont font = QApplication::font();
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE("font at " + std::to_string(int(scale * 100)) + " %");
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * scale);
    QApplication::setFont(larger);
    {
      TVariations w;
      Open(w);
      w.Mutation->click();
      ASSERT_TRUE(w.Panel->isVisible());
      auto* caption = w.Panel->findChild<QLabel*>("LabelLevel");
      ASSERT_NE(caption, nullptr);
      EXPECT_GE(caption->height(), caption->sizeHint().height()) << "the caption is cut at its bottom";
      EXPECT_GE(caption->y(), w.SliderLevel->geometry().bottom());
      EXPECT_TRUE(w.Panel->rect().contains(caption->geometry()));
      EXPECT_TRUE(w.rect().contains(w.Panel->geometry()));
      w.Mutation->click();
      EXPECT_EQ(w.size(), QSize(300, 363));
      w.close();
    }
    QApplication::setFont(font);
  }
}

TEST_F(VariationsWindow, EscClosesAndPutsTheOpenedCodeBack) {
  TVariations w;
  Open(w);
  QTest::mouseClick(w.Image[1], Qt::LeftButton, {}, QPoint(10, 10));
  w.VariationBis->click();
  EXPECT_TRUE(w.Model.VariationsRefresh);
  EXPECT_EQ(w.Model.Tag(9), 319001009);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(TextureState().CurrentTextureCode, kBaseCode);
  EXPECT_FALSE(TextureState().VariationsActive);
  EXPECT_FALSE(w.PanelImage->isVisible());
}

TEST(LightDirectionWindow, TheLabelShowsTheAngleAndThePreviewFollowsTheSlider) {
  TLightDirection w;
  EXPECT_EQ(w.windowTitle(), "Light direction");
  EXPECT_EQ(w.size(), QSize(169, 45));
  EXPECT_EQ(w.SliderR3->MaxValue(), 360);
  EXPECT_EQ(w.SliderR3->Increment(), 45);
  bool autoPreview = true;
  int refreshes = 0;
  w.Model.AutoPreview = [&] { return autoPreview; };
  w.Model.RefreshPreview = [&] { ++refreshes; };
  for (int a = 45; a <= 180; a += 45) w.SliderR3->SetValue(a);
  emit w.SliderR3->OnChanged(w.SliderR3);
  EXPECT_EQ(refreshes, 4);
  EXPECT_EQ(w.LabelR3->text(), QString::fromUtf8("&Angle : 180\u00b0"));
  autoPreview = false;
  refreshes = 0;
  w.SliderR3->SetValue(90);
  emit w.SliderR3->OnChanged(w.SliderR3);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(w.LabelR3->text(), QString::fromUtf8("&Angle : 90\u00b0"));
  // A click on the label gives the slider the focus.
  w.show();
  QTest::mouseClick(w.LabelR3, Qt::LeftButton);
  EXPECT_EQ(w.focusWidget(), w.SliderR3);
}

}  // namespace
}  // namespace qtx
