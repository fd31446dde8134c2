// The filter gallery window on Qt's offscreen platform: its geometry, the
// category panels and the effect combo box, the pages built from the control
// rows and their mirroring of the values, the keys, OK and Cancel on a
// document, the stage tree's commands through the widget and the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLayout>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <optional>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "document/forms/color_button.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/slider_control.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "os/folders.h"
#include "gallery/effect_wrappers.h"
#include "document/forms/bitmap_view.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/forms/library_form.h"
#include "gallery/gallery_list.h"
#include "textures/stage_list.h"
#include "ini/ini_file.h"
#include "services/forms/message_box.h"
#include "form_waits.h"
#include "test_support.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

// Runs `action` once the gallery is on screen (a modal opening), however long
// the opening takes; the timer goes with its last tick.
void WhenShown(std::function<void()> action) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, action = std::move(action)] {
    if (!FilterGalleryForm() || !FilterGalleryForm()->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start();
}

// The main window's side: one document, counted repaints.
class TTestHost : public test::TTestGalleryProgramHost {
 public:
  TDocument* Doc = nullptr;
  int Changes = 0;
  std::function<void()> OnDocumentChanged;
  TDocument* ActiveDocument() override { return Doc; }
  void DocumentChanged(TDocument&) override {
    ++Changes;
    if (OnDocumentChanged) OnDocumentChanged();
  }
  // The program's open box answered with this file (empty: cancelled).
  std::string Picture;
  std::string OpenPicture() override { return Picture; }
  std::function<void(const std::string& editor)> OnRandomizeGradient;
  void RandomizeGradient(const std::string& editor) override {
    if (OnRandomizeGradient) OnRandomizeGradient(editor);
  }
};

// Registers a wrapper under an effect name for the life of the object.
class TWrapperRow {
 public:
  TWrapperRow(std::string name, TEffectWrapper wrapper) : FName(std::move(name)), FKept(EffectWrapperFor(FName)) {
    RegisterEffectWrapper(FName, std::move(wrapper));
  }
  ~TWrapperRow() { RegisterEffectWrapper(FName, FKept); }

 private:
  std::string FName;
  TEffectWrapper FKept;
};

// A wrapper that inverts the colours and counts its calls.
struct TInvert {
  int Calls = 0;
  TEffectWrapper Wrapper() {
    return [this](TGalleryContext& g) {
      ++Calls;
      g.BeginResult();
      TBitmap32& r = g.ResultBitmap();
      for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) r.SetPixel(x, y, r.Pixel(x, y) ^ 0x00FFFFFFu);
    };
  }
};

class GalleryForm : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageHandlers([this](QWidget*, const QString& text, QMessageBox::StandardButtons,
                              QMessageBox::Icon) {
      Asked.push_back(text.toStdString());
      return Answer;
    },
                       [](QWidget*, const QString&, QMessageBox::Icon) {});
    StageList().clear();
    ResetTextureState();
    Form = std::make_unique<TFilterGalleryForm>(nullptr, Host);
    Form->ApplyPixelsPerInch(96);
  }
  void TearDown() override {
    if (Form->isVisible()) Form->hide();
    Form.reset();
    SetMessageHandlers(nullptr, nullptr);
    StageList().clear();
  }
  // A document with a pattern that tells its pixels apart.
  void OpenDocument(int w, int h) {
    Doc = std::make_unique<TDocument>(Dir.Path);
    Doc->Background.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        Doc->Background.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 |
                                            static_cast<uint32_t>((y * 5) & 0xFF) << 8 |
                                            static_cast<uint32_t>((x + y) & 0xFF));
    Doc->ImageWidth = w;
    Doc->ImageHeight = h;
    Host.Doc = Doc.get();
  }
  // The window shown as the Effects menu shows it, then its first run done.
  void ShowPlain(const std::string& effect) {
    Form->HideEdit();
    ASSERT_TRUE(Form->SelectEffect(effect));
    Form->show();
    Form->Timers[2]->stop();
  }
  void ShowStage() {
    Form->ShowEdit();
    Form->show();
    Form->Timers[2]->stop();
  }
  void PickInCombo(const std::string& effect) {
    const int index = Form->ComboBox->findText(QString::fromStdString(effect));
    ASSERT_GE(index, 0) << effect;
    Form->ComboBox->setCurrentIndex(index);
    emit Form->ComboBox->activated(index);
  }
  const TFilterGalleryForm::TCategoryPanel* PanelWith(const std::string& effect) {
    for (const auto& p : Form->Panels())
      if (!p.List->findItems(QString::fromStdString(effect), Qt::MatchExactly).isEmpty()) return &p;
    return nullptr;
  }

  test::TTempDir Dir;
  TTestHost Host;
  std::unique_ptr<TDocument> Doc;
  std::unique_ptr<TFilterGalleryForm> Form;
  std::vector<std::string> Asked;
  QMessageBox::StandardButton Answer = QMessageBox::No;
};

// ---------------------------------------------------------------- geometry

TEST_F(GalleryForm, WidthsAndHeaderButtonFollowTheScreenResolution) {
  struct TCase {
    int Dpi;
    bool Stage;
    int Width, Box, Button, Spacing;
  };
  for (const TCase& c : {TCase{96, false, 561, 281, 216, 78}, TCase{120, false, 628, 345, 280, 96},
                         TCase{96, true, 871, 281, 216, 78}, TCase{120, true, 938, 345, 280, 96}}) {
    SCOPED_TRACE(c.Dpi);
    if (c.Stage)
      Form->ShowEdit();
    else
      Form->HideEdit();
    Form->ApplyPixelsPerInch(c.Dpi);
    Form->layout()->activate();
    EXPECT_EQ(Form->width(), c.Width);
    EXPECT_EQ(Form->ScrollBox->width(), c.Box);
    EXPECT_EQ(Form->ScrollBox->x(), c.Stage ? 318 : 8);
    ASSERT_FALSE(Form->Panels().empty());
    EXPECT_EQ(Form->Panels().front().Button->x(), c.Button);
    EXPECT_EQ(Form->Panels().front().Button->y(), 1);
    EXPECT_EQ(Form->Panels().front().List->gridSize(), QSize(c.Spacing, 88));
    EXPECT_EQ(Form->PanelEdit->isVisibleTo(Form.get()), c.Stage);
  }
}

TEST_F(GalleryForm, ListPanelsAreNinetyPerStartedRowOfThreeAndStartCollapsed) {
  bool sawThree = false, sawFour = false;
  for (const auto& p : Form->Panels()) {
    const int n = p.List->count();
    EXPECT_EQ(Form->StoredHeight(p), ListPanelHeight(n)) << p.Header->objectName().toStdString();
    EXPECT_EQ(p.ListPanel->height(), 0);
    EXPECT_EQ(p.Header->height(), 27);
    if (n == 3) {
      sawThree = true;
      EXPECT_EQ(Form->StoredHeight(p), 90);
    }
    if (n == 4) {
      sawFour = true;
      EXPECT_EQ(Form->StoredHeight(p), 180);
    }
  }
  EXPECT_EQ(ListPanelHeight(4), 180);
  EXPECT_EQ(ListPanelHeight(3), 90);
  EXPECT_TRUE(sawThree || sawFour);
  // The combo box lists the effects of the panels, in their order.
  int items = 0;
  for (const auto& p : Form->Panels()) items += p.List->count();
  EXPECT_EQ(Form->ComboBox->count(), items);
  EXPECT_EQ(Form->ComboBox->maxVisibleItems(), 24);
}

TEST_F(GalleryForm, HeaderClickExpandsThenCollapses) {
  Form->show();
  const auto& p = Form->Panels().front();
  QTest::mouseClick(p.Header, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(p.ListPanel->maximumHeight(), Form->StoredHeight(p));
  EXPECT_TRUE(p.Button->isChecked());
  QTest::mouseClick(p.Header, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(p.ListPanel->maximumHeight(), 0);
  EXPECT_FALSE(p.Button->isChecked());
  // The button does the same.
  QTest::mouseClick(p.Button, Qt::LeftButton);
  EXPECT_EQ(p.ListPanel->maximumHeight(), Form->StoredHeight(p));
  Form->CollapseAllPanels();
  EXPECT_EQ(p.ListPanel->maximumHeight(), 0);
  EXPECT_FALSE(p.Button->isChecked());
}

// Each turn of the mouse wheel over the category box scrolls it by one
// line, its step of 80 pixels: down for a turn towards the user, up for one
// away; the wheel over a category's icons scrolls the box as well. A finer
// wheel scrolls a line each time its turns make a whole notch.
TEST_F(GalleryForm, EachWheelTurnScrollsTheCategoryBoxOneLine) {
  Form->show();
  for (const auto& p : Form->Panels())
    if (p.Header->isVisible()) QTest::mouseClick(p.Header, Qt::LeftButton, {}, QPoint(20, 10));
  QScrollBar* bar = Form->ScrollBox->verticalScrollBar();
  ASSERT_TRUE(test::WaitFor([&] { return bar->maximum() >= 800; })) << bar->maximum();
  EXPECT_EQ(bar->singleStep(), 80);
  bar->setValue(400);
  QWidget* viewport = Form->ScrollBox->viewport();
  const TFilterGalleryForm::TCategoryPanel* shown = nullptr;
  for (const auto& p : Form->Panels())
    if (p.List->isVisible() && p.List->count() > 0) shown = &p;
  ASSERT_NE(shown, nullptr);
  const struct {
    QWidget* Over;
    int Delta;
    int Value;
  } turns[] = {
      {viewport, -120, 480}, {viewport, -120, 560}, {viewport, 120, 480},  // a notch: a line
      {viewport, -360, 560},                                                // a fast turn is one event
      {shown->List->viewport(), 120, 480},                                  // over the icons
      {viewport, -40, 480},  {viewport, -40, 480},  {viewport, -40, 560},  // a fine wheel
      {viewport, 60, 560},   {viewport, 60, 480},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.Delta);
    const QPointF at = QRectF(t.Over->rect()).center();
    QWheelEvent wheel(at, t.Over->mapToGlobal(at), QPoint(), QPoint(0, t.Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.Over, &wheel);
    EXPECT_EQ(bar->value(), t.Value);
  }
}

TEST_F(GalleryForm, ComboExpandsTheEffectsCategoryAndClearsTheOthers) {
  PickInCombo("Maximum");
  PickInCombo("Gaussian Blur");
  const auto* blur = PanelWith("Gaussian Blur");
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->ListPanel->maximumHeight(), Form->StoredHeight(*blur));
  EXPECT_TRUE(blur->Button->isChecked());
  ASSERT_EQ(blur->List->selectedItems().size(), 1);
  EXPECT_EQ(blur->List->selectedItems().front()->text(), "Gaussian Blur");
  int selected = 0;
  for (const auto& p : Form->Panels()) selected += static_cast<int>(p.List->selectedItems().size());
  EXPECT_EQ(selected, 1);
  // Its page is shown.
  EXPECT_EQ(Form->PageControl->currentIndex(), *Form->Model().List.ValueOf("Gaussian Blur"));
}

TEST_F(GalleryForm, KeyReleaseRunsOnlyAnotherEffectMousePressAlways) {
  TInvert blur, maximum;
  TWrapperRow r1("Gaussian Blur", blur.Wrapper()), r2("Maximum", maximum.Wrapper());
  OpenDocument(32, 32);
  ShowPlain("Gaussian Blur");
  Form->Run().LastEffectName = "Gaussian Blur";
  const auto* panel = PanelWith("Gaussian Blur");
  ASSERT_NE(panel, nullptr);
  auto* list = panel->List;
  Form->ComboBoxClick(Form->ComboBox);
  const int before = blur.Calls;
  // The key went up on the same effect: nothing runs.
  Form->ListViewKeyUp(panel->List);
  EXPECT_EQ(blur.Calls, before);
  // A press on the icon always runs it.
  QListWidgetItem* item = list->findItems("Gaussian Blur", Qt::MatchExactly).front();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  EXPECT_EQ(blur.Calls, before + 1);
  // A key that moved the selection to another effect runs that one.
  const auto* maximumPanel = PanelWith("Maximum");
  ASSERT_NE(maximumPanel, nullptr);
  QListWidgetItem* m = maximumPanel->List->findItems("Maximum", Qt::MatchExactly).front();
  maximumPanel->List->setCurrentItem(m);
  Form->ListViewKeyUp(maximumPanel->List);
  EXPECT_EQ(Form->ComboBox->currentText(), "Maximum");
  EXPECT_EQ(maximum.Calls, 1);
}

// ---------------------------------------------------------------- pages

TEST_F(GalleryForm, EveryPageIsBuiltFromItsRows) {
  for (int page = 0; page < kGalleryPageCount; ++page) {
    QWidget* panel = Form->PagePanel(page);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QString("PanelX%1").arg(page));
  }
  for (const TGalleryControl& c : GalleryControls()) {
    if (c.Name.empty() || c.Kind == TControlKind::Label) continue;
    QWidget* w = Form->ControlWidget(c.Name);
    ASSERT_NE(w, nullptr) << c.Name;
    if (c.Page >= 0) {
      EXPECT_TRUE(Form->PagePanel(c.Page)->isAncestorOf(w)) << c.Name;
    }
  }
}

TEST_F(GalleryForm, SliderLabelsShowTheValueAndUnit) {
  struct TCase {
    const char* Slider;
    int Value;
    const char* Caption;
  };
  for (const TCase& c : {TCase{"Slider6", 50, "Radius : 50 %"}, TCase{"Slider188", 7, "Amount : 7"},
                         TCase{"Slider184", 12, "Radius : 12 px"}}) {
    Form->Model().Values.SetValue(c.Slider, c.Value);
    EXPECT_EQ(Form->SliderLabel(c.Slider)->text().toStdString(), c.Caption);
    EXPECT_EQ(static_cast<TSlider*>(Form->ControlWidget(c.Slider))->Value(), c.Value);
  }
  Form->Model().Values.SetValue("Slider67", 30);
  EXPECT_EQ(Form->SliderLabel("Slider67")->text(), QString::fromUtf8("Angle : 30\xC2\xB0"));
}

TEST_F(GalleryForm, WidgetsAndValuesMirrorEachOther) {
  // Into the widgets.
  Form->Model().Values.SetValue("CheckBox12", 0);
  EXPECT_FALSE(static_cast<QCheckBox*>(Form->ControlWidget("CheckBox12"))->isChecked());
  Form->Model().Values.SetValue("cb5", 0x123456);
  EXPECT_EQ(static_cast<TColoredButton97*>(Form->ControlWidget("cb5"))->Color(), 0x123456);
  Form->Model().Values.SetValue("cbg", 0);
  EXPECT_FALSE(Form->ControlWidget("Slider65")->isEnabled());
  EXPECT_FALSE(Form->SliderLabel("Slider65")->isEnabled());
  // From the widgets, each change running the effect, none while values load.
  TInvert brick;
  TWrapperRow row("Brick", brick.Wrapper());
  OpenDocument(16, 16);
  ShowPlain("Brick");
  const int before = brick.Calls;
  auto* cbg = static_cast<QComboBox*>(Form->ControlWidget("cbg"));
  cbg->setCurrentIndex(3);
  emit cbg->activated(3);
  EXPECT_EQ(Form->Model().Values.Value("cbg"), 3);
  EXPECT_TRUE(Form->ControlWidget("Slider65")->isEnabled());
  EXPECT_EQ(brick.Calls, before + 1);
  auto* invert = static_cast<QCheckBox*>(Form->ControlWidget("CheckBox5"));
  invert->click();
  EXPECT_TRUE(Form->Model().Values.Checked("CheckBox5"));
  EXPECT_EQ(brick.Calls, before + 2);
  {
    TControlsLoadingScope loading(Form->Model());
    invert->click();
  }
  EXPECT_FALSE(Form->Model().Values.Checked("CheckBox5"));
  EXPECT_EQ(brick.Calls, before + 2);
  // "Make Seamless." enables its amount.
  static_cast<QCheckBox*>(Form->ControlWidget("CheckBox7"))->click();
  EXPECT_TRUE(Form->ControlWidget("Slider80")->isEnabled());
  static_cast<QCheckBox*>(Form->ControlWidget("CheckBox7"))->click();
  EXPECT_FALSE(Form->ControlWidget("Slider80")->isEnabled());
  // A colour button: the dialog's colour is kept; a cancelled one still runs.
  SetColorDialogHandler([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(1, 2, 3)); });
  Form->ColorButtonClick(GalleryControlIndex("cb5"));
  EXPECT_EQ(Form->Model().Values.Value("cb5"), 0x030201);
  EXPECT_EQ(static_cast<TColoredButton97*>(Form->ControlWidget("cb5"))->Color(), 0x030201);
  SetColorDialogHandler([](QWidget*, const QColor&) { return std::optional<QColor>(); });
  const int calls = brick.Calls;
  Form->ColorButtonClick(GalleryControlIndex("cb5"));
  EXPECT_EQ(Form->Model().Values.Value("cb5"), 0x030201);
  EXPECT_EQ(brick.Calls, calls + 1);
  SetColorDialogHandler(nullptr);
}

TEST_F(GalleryForm, PictureButtonsTakeTheFileAndClearTheCombo) {
  TInvert brick;
  TWrapperRow row("Brick", brick.Wrapper());
  OpenDocument(16, 16);
  ShowPlain("Brick");
  Host.Picture = "/tmp/texture.png";
  const int before = brick.Calls;
  QTest::mouseClick(static_cast<QToolButton*>(Form->ControlWidget("Image2")), Qt::LeftButton);
  EXPECT_EQ(Form->Run().TextureFile, "/tmp/texture.png");
  EXPECT_EQ(brick.Calls, before + 1);
  Form->ImagePictureClick("Image1");
  EXPECT_EQ(Form->Run().GlassTextureFile, "/tmp/texture.png");
  EXPECT_EQ(Form->Model().Values.Value("cbg"), -1);
  EXPECT_EQ(static_cast<QComboBox*>(Form->ControlWidget("cbg"))->currentIndex(), -1);
  EXPECT_EQ(brick.Calls, before + 2);
  // Cancelled: nothing.
  Host.Picture.clear();
  Form->ImagePictureClick("Image4");
  EXPECT_TRUE(Form->Run().HalftoneMaskFile.empty());
  EXPECT_EQ(brick.Calls, before + 2);
  // Picking an effect forgets the texture file.
  PickInCombo("Canvas 1");
  EXPECT_TRUE(Form->Run().TextureFile.empty());
}

// Every effect of the combo box opens its page and runs with whatever
// wrappers are registered, in both modes.
TEST_F(GalleryForm, EveryEffectOfTheComboOpensItsPage) {
  OpenDocument(24, 24);
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage);
    if (stage)
      ShowStage();
    else
      ShowPlain("Gaussian Blur");
    ASSERT_GT(Form->ComboBox->count(), 0);
    for (int i = 0; i < Form->ComboBox->count(); ++i) {
      const std::string effect = Form->ComboBox->itemText(i).toStdString();
      SCOPED_TRACE(effect);
      PickInCombo(effect);
      const std::optional<int> value = Form->Model().List.ValueOf(effect);
      ASSERT_TRUE(value.has_value());
      EXPECT_EQ(Form->PageControl->currentIndex(), PageOfValue(*value));
      EXPECT_FALSE(Form->Run().FilterRunning);
      if (stage) {
        QTest::mouseClick(Form->btnNew, Qt::LeftButton);
        EXPECT_EQ(Form->EditTree->topLevelItemCount(), Form->Editor().Count());
      }
    }
    Form->reject();
  }
}

// ---------------------------------------------------------------- keys, OK and Cancel

TEST_F(GalleryForm, CancelPutsTheDocumentBackExactly) {
  TInvert blur;
  TWrapperRow row("Gaussian Blur", blur.Wrapper());
  OpenDocument(40, 30);
  const TBitmap32 before = Doc->Background;
  ShowPlain("Gaussian Blur");
  Form->RunEffect();
  ASSERT_GT(blur.Calls, 0);
  ASSERT_NE(Doc->Background.Pixel(3, 4), before.Pixel(3, 4));
  QTest::mouseClick(Form->btnCancel, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Form->result(), QDialog::Rejected);
  ASSERT_EQ(Doc->Background.Width(), 40);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Doc->Background.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
  // No run starts after Cancel until the window is shown again.
  const int calls = blur.Calls;
  Form->RunEffect();
  EXPECT_EQ(blur.Calls, calls);
}

// On a large picture the put-back and its redraw are long: the user sees the
// window go first, whichever way it is closed.
TEST_F(GalleryForm, CancelTakesTheWindowAwayBeforeThePictureIsPutBack) {
  TInvert blur;
  TWrapperRow row("Gaussian Blur", blur.Wrapper());
  OpenDocument(40, 30);
  const TBitmap32 before = Doc->Background;
  for (const char* way : {"Cancel", "Esc", "close"}) {
    SCOPED_TRACE(way);
    ShowPlain("Gaussian Blur");
    Form->RunEffect();
    ASSERT_NE(Doc->Background.Pixel(3, 4), before.Pixel(3, 4));
    std::optional<bool> shownAtPutBack;
    Host.OnDocumentChanged = [&] {
      if (!shownAtPutBack && Doc->Background.Pixel(3, 4) == before.Pixel(3, 4)) shownAtPutBack = Form->isVisible();
    };
    if (std::string(way) == "Cancel")
      QTest::mouseClick(Form->btnCancel, Qt::LeftButton);
    else if (std::string(way) == "Esc")
      QTest::keyClick(Form.get(), Qt::Key_Escape);
    else
      Form->close();
    Host.OnDocumentChanged = nullptr;
    ASSERT_TRUE(shownAtPutBack.has_value());
    EXPECT_FALSE(*shownAtPutBack);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Doc->Background.Pixel(3, 4), before.Pixel(3, 4));
  }
}

TEST_F(GalleryForm, KeysEscEnterAndCtrlS) {
  TInvert blur;
  TWrapperRow row("Gaussian Blur", blur.Wrapper());
  OpenDocument(20, 20);
  const TBitmap32 before = Doc->Background;
  ShowPlain("Gaussian Blur");
  Form->RunEffect();
  // Ctrl+S twice leaves the stage scaling as it was; S alone does nothing.
  const bool scaling = Form->Run().StageScalingOff;
  // (Sent to the OK button: a letter typed into the combo box would pick
  // another effect.)
  QTest::keyClick(Form->btnOk, Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(Form->Run().StageScalingOff, scaling);
  QTest::keyClick(Form->btnOk, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Form->Run().StageScalingOff, scaling);
  QTest::keyClick(Form->btnOk, Qt::Key_S);
  EXPECT_EQ(Form->Run().StageScalingOff, scaling);
  EXPECT_EQ(Form->ComboBox->currentText(), QString("Gaussian Blur"));
  EXPECT_TRUE(Form->isVisible());
  // Enter: OK keeps the result.
  QTest::keyClick(Form->ComboBox, Qt::Key_Return);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  EXPECT_NE(Doc->Background.Pixel(1, 1), before.Pixel(1, 1));
  // Esc: Cancel takes the next opening's changes back.
  const TBitmap32 accepted = Doc->Background;
  ShowPlain("Gaussian Blur");
  Form->RunEffect();
  QTest::keyClick(Form->ComboBox, Qt::Key_Escape);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Form->result(), QDialog::Rejected);
  EXPECT_EQ(Doc->Background.Pixel(1, 1), accepted.Pixel(1, 1));
}

TEST_F(GalleryForm, ModifiedStageListAsksBeforeClosing) {
  OpenDocument(16, 16);
  ShowStage();
  PickInCombo("Median");
  QTest::mouseClick(Form->btnNew, Qt::LeftButton);
  ASSERT_NE(Form->Editor().UndoStore(), nullptr);
  ASSERT_TRUE(Form->Editor().UndoStore()->Modified());
  Answer = QMessageBox::Cancel;
  QTest::mouseClick(Form->btnOk, Qt::LeftButton);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked.front(), " This setting is modified, save him before closing?");
  EXPECT_TRUE(Form->isVisible());
  // Still working: the next run is not refused.
  EXPECT_FALSE(Form->Run().GalleryCancelled);
  Answer = QMessageBox::No;
  QTest::mouseClick(Form->btnOk, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
}

// ---------------------------------------------------------------- stage tree

TEST_F(GalleryForm, StageTreeCommandsThroughTheWidget) {
  OpenDocument(16, 16);
  ShowStage();
  // A new stage copies the focused one; picking an effect then changes it.
  for (const char* effect : {"Median", "Gaussian Blur", "Posterize"}) {
    QTest::mouseClick(Form->btnNew, Qt::LeftButton);
    PickInCombo(effect);
  }
  QTreeWidget* tree = Form->EditTree;
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(1), "Median");
  EXPECT_EQ(tree->topLevelItem(2)->text(1), "Posterize");
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(2));
  EXPECT_FALSE(tree->topLevelItem(1)->icon(0).isNull());
  // Bring the second forward, then undo: the order is back, the focus on the first row.
  tree->setCurrentItem(tree->topLevelItem(1));
  QTest::mouseClick(Form->btnUp, Qt::LeftButton);
  EXPECT_EQ(tree->topLevelItem(0)->text(1), "Gaussian Blur");
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  QTest::mouseClick(Form->btnFUndo, Qt::LeftButton);
  EXPECT_EQ(tree->topLevelItem(0)->text(1), "Median");
  EXPECT_EQ(tree->topLevelItem(1)->text(1), "Gaussian Blur");
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  // A click on the first column switches the stage off: no icon, "*" in its macro.
  Form->EditTreeClick(0);
  EXPECT_TRUE(tree->topLevelItem(0)->icon(0).isNull());
  EXPECT_EQ(Form->Editor().Nodes()[0].Macro.front(), '*');
  // Hide all, show all.
  Form->mnHideAll->trigger();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(tree->topLevelItem(i)->icon(0).isNull());
  Form->mnShowAll->trigger();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(tree->topLevelItem(i)->icon(0).isNull());
  // Paste is enabled only with a clipboard.
  emit Form->ETPopupMenu->aboutToShow();
  EXPECT_FALSE(Form->mnPaste->isEnabled());
  tree->setCurrentItem(tree->topLevelItem(2));
  tree->clearSelection();
  tree->topLevelItem(2)->setSelected(true);
  Form->mnCopy->trigger();
  emit Form->ETPopupMenu->aboutToShow();
  EXPECT_TRUE(Form->mnPaste->isEnabled());
  tree->setCurrentItem(tree->topLevelItem(0));
  Form->mnPaste->trigger();
  ASSERT_EQ(tree->topLevelItemCount(), 4);
  EXPECT_EQ(tree->topLevelItem(1)->text(1), "Posterize");
  // Delete the selected stage; clear all.
  tree->clearSelection();
  tree->setCurrentItem(tree->topLevelItem(1));
  tree->topLevelItem(1)->setSelected(true);
  QTest::mouseClick(Form->btnDelete, Qt::LeftButton);
  EXPECT_EQ(tree->topLevelItemCount(), 3);
  Form->mnClear->trigger();
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_TRUE(StageList().empty());
}

TEST_F(GalleryForm, StageModePreviewZoomAndPanning) {
  OpenDocument(1000, 800);
  ShowStage();
  EXPECT_TRUE(Form->Run().PreviewCropped);
  EXPECT_EQ(Form->Run().PreviewRect, MakeRect(350, 250, 650, 550));
  QTest::mouseClick(Form->btn1_2, Qt::LeftButton);
  EXPECT_EQ(Form->Run().PreviewSize, 600);
  EXPECT_EQ(Form->PreviewScale(), 0.5);
  EXPECT_EQ(Form->Run().PreviewRect, MakeRect(200, 100, 800, 700));
  // Dragging 10 pixels to the right moves the part 20 image pixels to the left.
  QTest::mousePress(Form->Preview, Qt::LeftButton, {}, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(110, 100), Form->Preview->mapToGlobal(QPointF(110, 100)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form->Preview, &move);
  QTest::mouseRelease(Form->Preview, Qt::LeftButton, {}, QPoint(110, 100));
  EXPECT_EQ(Form->Run().PreviewRect, MakeRect(180, 100, 780, 700));
  // A small picture is shown whole and cannot be panned.
  Form->reject();
  OpenDocument(120, 90);
  ShowStage();
  QTest::mouseClick(Form->btn1_1, Qt::LeftButton);
  EXPECT_FALSE(Form->Run().PreviewCropped);
  QTest::mousePress(Form->Preview, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseRelease(Form->Preview, Qt::LeftButton, {}, QPoint(150, 100));
  EXPECT_EQ(Form->Run().PreviewRect, MakeRect(0, 0, 120, 90));
}

TEST_F(GalleryForm, RunnerPreparesTheStageListUnseen) {
  StageList() = {"Median=Slider188=2,Variant=7", "MS=CheckBox7=0,Slider80=5"};
  SetGalleryRunner(Form.get());
  GalleryRunner().InitFilter();
  EXPECT_TRUE(Form->Model().StageEditMode);
  EXPECT_FALSE(Form->isVisible());
  ASSERT_EQ(Form->EditTree->topLevelItemCount(), 1);
  EXPECT_EQ(Form->EditTree->topLevelItem(0)->text(1), "Median");
  EXPECT_EQ(Form->Editor().SavedStageList.size(), 2u);
  GalleryRunner().SetGallerySeedScale(250);
  EXPECT_EQ(Form->Model().Seeds.StageSeedFactor, 250);
  SetGalleryRunner(nullptr);
  // Leaving stage-edit mode empties the tree but keeps the tool's stage list.
  Form->HideEdit();
  EXPECT_EQ(Form->EditTree->topLevelItemCount(), 0);
  EXPECT_EQ(StageList().size(), 2u);
}

TEST_F(GalleryForm, GradientStopColourAndPopupHooks) {
  TInvert wood;
  TWrapperRow row("Wood", wood.Wrapper());
  OpenDocument(16, 16);
  ShowStage();
  PickInCombo("Wood");
  const int r = GalleryControlIndex("GradientEditor3");
  auto* editor = static_cast<TGradientEditor*>(Form->ControlWidget("GradientEditor3"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Gradient(), std::string(kGradientDefault3));
  editor->Model().SetSelectedIndex(1);
  // A cancelled dialog changes nothing; a chosen colour goes into the stop and the values.
  SetColorDialogHandler([](QWidget*, const QColor&) { return std::optional<QColor>(); });
  Form->GradientEditorDblClick(r);
  EXPECT_EQ(Form->Model().Values.Gradient("GradientEditor3"), std::string(kGradientDefault3));
  SetColorDialogHandler([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0x10, 0x20, 0x30)); });
  Form->GradientEditorDblClick(r);
  SetColorDialogHandler(nullptr);
  EXPECT_EQ(Form->Model().Values.Gradient("GradientEditor3").substr(9, 9), "$FF102030");
  // Values loaded into the model show in the editor.
  Form->Model().Values.SetGradient("GradientEditor3", kGradientDefault4);
  EXPECT_EQ(editor->Gradient(), std::string(kGradientDefault4));
  // The ReColor page's "Randomize" goes to the hook.
  std::string randomized;
  Host.OnRandomizeGradient = [&](const std::string& name) { randomized = name; };
  auto* button = static_cast<QPushButton*>(Form->ControlWidget("Button22"));
  EXPECT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(randomized, "GradientEditor4");
}

// A list of effects beside the program that cannot be used is reported when
// the gallery is made, and the gallery offers the program's own list.
TEST_F(GalleryForm, AGalleryListThatCannotBeUsedIsReported) {
  std::vector<std::string> errors;
  SetMessageHandlers(nullptr, [&](QWidget*, const QString& text, QMessageBox::Icon) {
    errors.push_back(text.toStdString());
  });
  // A bad value, and a file that names no effect at all (no section, or
  // sections without entries), which would leave the gallery empty.
  const struct {
    const char* Text;
    const char* Said;
  } cases[] = {{"[Blur]\r\nGaussian Blur=x\r\n", "Gaussian Blur"},
               {"[Broken\r\nthis is = not a list of effects\r\n", "no effect"},
               {"[Blur]\r\n[Noise]\r\n", "no effect"},
               {"", "no effect"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    errors.clear();
    WriteFileAtomic(Dir / "presetsfilter.cfg", c.Text);
    TFilterGalleryForm bad(nullptr, Host, Dir.Path);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("presetsfilter.cfg"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.Said), std::string::npos) << errors[0];
    EXPECT_EQ(bad.Model().List.EntryCount(), TGalleryList::BuiltIn().EntryCount());
  }
  // A usable list replaces the built-in one without a word.
  errors.clear();
  WriteFileAtomic(Dir / "presetsfilter.cfg", "[Blur]\r\nGaussian Blur=3\r\n");
  TFilterGalleryForm good(nullptr, Host, Dir.Path);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(good.Model().List.EntryCount(), 1);
}

TEST_F(GalleryForm, EffectsMenuOpensThePlainGalleryModally) {
  TInvert blur;
  TWrapperRow row("Gaussian Blur", blur.Wrapper());
  OpenDocument(20, 20);
  // Without the user's settings file.
  TFilterGalleryForm* gallery = CreateFilterGallery(nullptr, Host, false);
  ASSERT_EQ(gallery, FilterGalleryForm());
  EXPECT_EQ(&GalleryRunner(), static_cast<IGalleryRunner*>(gallery));
  FilterGalleryForm()->ShowEdit();
  WhenShown([] { FilterGalleryForm()->btnOk->click(); });
  EXPECT_TRUE(ShowFilterGalleryForEffect("Gaussian Blur"));
  EXPECT_FALSE(FilterGalleryForm()->Model().StageEditMode);
  EXPECT_EQ(FilterGalleryForm()->ComboBox->currentText(), "Gaussian Blur");
  WhenShown([] { FilterGalleryForm()->btnCancel->click(); });
  EXPECT_FALSE(ShowFilterGalleryForEffect("Posterize"));
  EXPECT_EQ(FilterGalleryForm()->ComboBox->currentText(), "Posterize");
  DestroyFilterGallery();
  EXPECT_EQ(FilterGalleryForm(), nullptr);
}

// ---------------------------------------------------------------- a clock

// From a slider change to the document repainted with the result, on a
// 1024 x 1024 document with a Gaussian blur through the engine. Prints the
// time; speed targets live in the benchmarks.
TEST_F(GalleryForm, SliderChangeToPaintedResultClock) {
  std::unique_ptr<TWrapperRow> row;
  if (!EffectWrapperFor("Gaussian Blur"))
    row = std::make_unique<TWrapperRow>("Gaussian Blur", [](TGalleryContext& g) {
      const double radius = g.Value("Slider6") / 100.0 * 10;
      g.RefreshFilter();
      g.LoadEngine(g.SourceBitmap());
      g.ProgressStepIt();
      g.ProgressStepIt();
      Cal().GaussianBlur(radius);
      g.TakeEngineResult();
    });
  OpenDocument(1024, 1024);
  ShowPlain("Gaussian Blur");
  Form->RunEffect();
  QElapsedTimer clock;
  qint64 painted = -1;
  Host.OnDocumentChanged = [&] {
    if (painted < 0) painted = clock.nsecsElapsed();
  };
  auto* slider = static_cast<TSlider*>(Form->ControlWidget("Slider6"));
  clock.start();
  slider->SetValue(30);
  emit slider->OnChanged(slider);
  ASSERT_GE(painted, 0);
  std::printf("[ clock ] slider change to painted result, 1024 x 1024 Gaussian Blur: %.1f ms\n", painted / 1e6);
  Host.OnDocumentChanged = nullptr;
}

// OK or Cancel pressed while a run works: the run stops, and the window
// closes once it has unwound (the modal opening returns).
TEST_F(GalleryForm, OkOrCancelDuringARunClosesTheWindowAfterTheRun) {
  // The program's progress bar: its pump lets the user act during a run.
  struct TPumping : TSilentProgress {
    void Pump() override { QApplication::processEvents(); }
  } pumping;
  IProgress* kept = &Progress();
  SetProgress(&pumping);
  struct TRestore {
    IProgress* Kept;
    ~TRestore() { SetProgress(Kept); }
  } restore{kept};
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    bool clicked = false;
    int polls = 0, runs = 0;
    TWrapperRow row("Gaussian Blur", [&](TGalleryContext& g) {
      ++runs;
      polls = 0;
      g.BeginResult();
      g.ResultBitmap().Clear(0xFF102030);
      for (int i = 0; i < 200; ++i) {
        if (!clicked) {
          clicked = true;
          QTimer::singleShot(0, [ok] {
            TFilterGalleryForm* f = FilterGalleryForm();
            (ok ? f->btnOk : f->btnCancel)->click();
          });
        }
        ++polls;
        if (g.Poll()) return;
      }
    });
    OpenDocument(20, 20);
    CreateFilterGallery(nullptr, Host, false);
    EXPECT_EQ(ShowFilterGalleryForEffect("Gaussian Blur"), ok);
    EXPECT_TRUE(clicked);
    // The first run stopped at once; OK lets the run finish again before the
    // window closes, Cancel does not start it again.
    EXPECT_EQ(runs, ok ? 2 : 1);
    EXPECT_FALSE(FilterGalleryForm()->isVisible());
    DestroyFilterGallery();
  }
}

// OK or Cancel while the opening still handles pending messages (a quick key,
// a click): the modal opening must still return.
TEST_F(GalleryForm, OkOrCancelDuringTheOpeningStillEndsTheModalWindow) {
  TInvert blur;
  TWrapperRow row("Gaussian Blur", blur.Wrapper());
  OpenDocument(20, 20);
  CreateFilterGallery(nullptr, Host, false);
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // Posted now, handled by the opening's own message handling.
    QTimer::singleShot(0, [ok] {
      TFilterGalleryForm* f = FilterGalleryForm();
      (ok ? f->btnOk : f->btnCancel)->click();
    });
    EXPECT_EQ(ShowFilterGalleryForEffect("Gaussian Blur"), ok);
    EXPECT_FALSE(FilterGalleryForm()->isVisible());
  }
  DestroyFilterGallery();
}

}  // namespace
}  // namespace qtx

namespace qtx {
namespace {

// "Send...": the stage list renders the chosen sample at full size for the
// submission window, which shows it; closing the window puts the gallery's
// picture and flags back.
TEST_F(GalleryForm, SendRendersTheSampleForTheLibraryWindow) {
  // The window keeps its values in a settings file of the test's own.
  SetDocumentsFolderOverride(Dir.Path);
  TInvert wood;
  TWrapperRow row("Wood", wood.Wrapper());
  OpenDocument(64, 48);
  ShowStage();
  QTest::mouseClick(Form->btnNew, Qt::LeftButton);
  PickInCombo("Wood");
  EXPECT_TRUE(Form->btnLibrary->isVisibleTo(Form.get()));
  TextureState().FamilyText = "044";
  TLibraryForm& library = Form->LibraryForm();
  library.ImageSource = test::NoiseBitmap(300, 200, 9);
  const TBitmap32 original = [&] {
    TBitmap32 b;
    b.Assign(Form->Run().OriginalBitmap);
    return b;
  }();
  bool shown = false, rendering = false;
  TBitmap32 after;
  // Once the window is up, wait for the after picture, then cancel.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &library) return;
    rendering = Form->Run().LibraryRendering;
    if (!library.SendButton->isEnabled()) return;
    poll.stop();
    shown = !library.Image1->isHidden();
    after.Assign(Form->Run().ResultBitmap);
    library.Button1Click();
  });
  poll.start();
  Form->btnLibraryClick(Form->btnLibrary);
  EXPECT_TRUE(rendering);
  EXPECT_TRUE(shown);
  EXPECT_GE(wood.Calls, 1);
  // The whole sample, inverted, is what the window shows after.
  ASSERT_EQ(after.Width(), 300);
  EXPECT_EQ(after.Pixel(7, 5), library.ImageSource.Pixel(7, 5) ^ 0x00FFFFFFu);
  EXPECT_FALSE(Form->Run().LibraryRendering);
  EXPECT_FALSE(Form->Run().GenerateRun);
  // Cancelled before any sample was rendered ("Send" still disabled): the
  // stop it asks for ends with the window, the gallery's next run still runs.
  library.ImageSource = TBitmap32();
  QTimer cancel;
  cancel.setInterval(5);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &library) return;
    cancel.stop();
    EXPECT_FALSE(library.SendButton->isEnabled());
    library.Button1Click();
  });
  cancel.start();
  Form->btnLibraryClick(Form->btnLibrary);
  EXPECT_FALSE(Form->Run().SkipNextRun);
  EXPECT_FALSE(Form->Run().FilterAbort);
  EXPECT_TRUE(test::SamePixels(Form->Run().OriginalBitmap, original));
  Form->hide();
  Form = std::make_unique<TFilterGalleryForm>(nullptr, Host);
  SetDocumentsFolderOverride({});
}

// "Send..." before any sample picture was chosen: there is nothing to
// render, so the window does not wait on "Please, wait update..." but asks
// for a sample, with the sample bar in sight; a sample chosen there is
// rendered and "Send" becomes available.
TEST_F(GalleryForm, SendWithoutASampleAsksForOne) {
  SetDocumentsFolderOverride(Dir.Path);
  TInvert wood;
  TWrapperRow row("Wood", wood.Wrapper());
  OpenDocument(64, 48);
  ShowStage();
  QTest::mouseClick(Form->btnNew, Qt::LeftButton);
  PickInCombo("Wood");
  TextureState().FamilyText = "044";
  TLibraryForm& library = Form->LibraryForm();
  library.ImageSource = TBitmap32();
  bool asked = false, barShown = false, sendAtFirst = true, sentAfter = false;
  QTimer poll;
  poll.setInterval(5);
  bool chosen = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &library) return;
    if (!chosen) {
      chosen = true;
      // (On the window's third page, which the window does not show yet.)
      asked = !library.LabelSampleHint->isHidden() && library.Image1->isHidden();
      barShown = !library.PanelImage->isHidden();
      sendAtFirst = library.SendButton->isEnabled();
      QTest::mouseClick(library.ToolButtons[0], Qt::LeftButton);
      return;
    }
    if (!library.SendButton->isEnabled()) return;
    poll.stop();
    sentAfter = library.LabelSampleHint->isHidden() && !library.Image1->isHidden();
    library.Button1Click();
  });
  poll.start();
  Form->btnLibraryClick(Form->btnLibrary);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(barShown);
  EXPECT_FALSE(sendAtFirst);
  EXPECT_TRUE(sentAfter);
  EXPECT_GE(wood.Calls, 1);
  Form->hide();
  Form = std::make_unique<TFilterGalleryForm>(nullptr, Host);
  SetDocumentsFolderOverride({});
}

}  // namespace
}  // namespace qtx
