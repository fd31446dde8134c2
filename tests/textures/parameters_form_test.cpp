// The texture parameters window on Qt's offscreen platform, over the shipped
// texture library and its real recipes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <set>

#include "document/document.h"
#include "document/forms/color_button.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/slider_control.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "form_waits.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "ini/ini_file.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/help_context.h"
#include "test_support.h"
#include "textures/forms/add_form.h"
#include "textures/forms/light_direction_form.h"
#include "engine/gradient_string.h"
#include "tools/forms/grad_edit_form.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/picture_view.h"
#include "tools/modal_test_support.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "hosts/test_hosts.h"

namespace qtx {
namespace {

using test::TTempDir;

class TParamsDocHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

// Shipped codes of the three layouts.
constexpr int32_t kCopperOvals = 301042421;   // a numbered family: sliders and colours
constexpr int32_t kCreamFlow = 500501;        // a gradient code
constexpr int32_t kFallingLeaves = 995850;    // cliparts

class ParametersWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureState();
    ResetProgramState();
    SetDocumentsFolderOverride(dir / "settings");
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    shared.LoadGradientPresets(GetExeFolder());
    SetParametersForm(&shared);
    std::filesystem::create_directories(dir / "user");
    SetUserDataFolderOverride(dir / "user");
    store.SetStore(GetExeFolder() / kPresetStoreFile, dir / "user" / kPresetStoreFile);
    RegisterTextureRecipes();
    RegisterSpecialTextureRecipes();
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background = test::NoiseBitmap(80, 60, 7);
    doc->ImageWidth = 80;
    doc->ImageHeight = 60;
    host.Doc = doc.get();
    SetTextureGenerationHost(&host);
  }
  void TearDown() override {
    SetTextureGenerationHost(nullptr);
    SetParametersForm(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    SetDocumentsFolderOverride({});
    SetUserDataFolderOverride({});
    SetMessageHandlers({}, {});
    ResetTextureState();
    ResetProgramState();
  }
  void Open(TParametersForm& w, int32_t code) {
    TextureState().CurrentTextureCode = code;
    w.show();
    ASSERT_TRUE(test::WaitShown(&w));
  }
  static QImage Shown(const TParametersForm& w) { return w.Image->pixmap().toImage(); }

  TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TParametersFormState shared;
  TParamsDocHost host;
  test::TTestParametersProgramHost program;
  std::unique_ptr<TDocument> doc;
};

TEST_F(ParametersWindow, EachKindOfCodeShowsItsPagesAndDrawsAPreview) {
  const struct {
    int32_t Code;
    bool General, Adjustment, Clipart, GradientPanel;
    int CurrentTab;
  } cases[] = {
      {kCopperOvals, true, true, false, false, 0},
      {kCreamFlow, true, false, false, true, 0},
      {kFallingLeaves, false, false, true, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    TParametersForm w(program);
    Open(w, c.Code);
    EXPECT_EQ(w.PageControl->isTabVisible(0), c.General);
    EXPECT_EQ(w.PageControl->isTabVisible(1), c.Adjustment);
    EXPECT_EQ(w.PageControl->isTabVisible(2), c.Clipart);
    EXPECT_EQ(w.PageControl->currentIndex(), c.CurrentTab);
    EXPECT_EQ(w.PanelTex->isVisibleTo(&w), c.GradientPanel);
    if (c.Clipart) {
      EXPECT_FALSE(w.FileListBox->toPlainText().isEmpty());
    }
    w.Preview->click();
    const QImage shown = Shown(w);
    ASSERT_EQ(shown.size(), QSize(96, 96));
    // A texture, not an empty preview: many opaque colours (cliparts leave
    // gaps between them, wherever they fall).
    std::set<QRgb> colours;
    for (int y = 0; y < shown.height(); y += 3)
      for (int x = 0; x < shown.width(); x += 3)
        if (qAlpha(shown.pixel(x, y)) == 255) colours.insert(shown.pixel(x, y));
    EXPECT_GT(colours.size(), 8u);
    w.btnClose->click();
    EXPECT_FALSE(w.isVisible());
  }
}

// The keyboard starts in the page the code shows (its first value box, else
// its first control), not on the page tabs, at every opening; and a page the
// code does not show cannot be reached by any key: neither the arrows on the
// tabs nor Ctrl+Tab and Ctrl+Shift+Tab in the window bring it up.
TEST_F(ParametersWindow, TheKeyboardStartsInThePageShownAndNoKeyReachesAHiddenPage) {
  const struct {
    int32_t Code;
    const char* FirstControl;  // of the page shown: a colour, a slider, the amount box
  } cases[] = {{kCopperOvals, "MapCl1"}, {kCreamFlow, "SliderSmooth"}, {kFallingLeaves, "NumberEdit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    TParametersForm w(program);
    Open(w, c.Code);
    QWidget* focus = w.focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), c.FirstControl) << focus->metaObject()->className();
    EXPECT_TRUE(w.PageControl->currentWidget()->isAncestorOf(focus));
    const auto onAShownPage = [&w] { return w.PageControl->isTabVisible(w.PageControl->currentIndex()); };
    QTabBar* tabs = w.PageControl->tabBar();
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) {
      QTest::keyClick(tabs, key);
      EXPECT_TRUE(onAShownPage()) << "after an arrow on the tabs, page " << w.PageControl->currentIndex();
    }
    for (int turn = 0; turn < 3; ++turn) {
      QTest::keyClick(w.PageControl, Qt::Key_Tab, Qt::ControlModifier);
      EXPECT_TRUE(onAShownPage()) << "after Ctrl+Tab, page " << w.PageControl->currentIndex();
      QTest::keyClick(w.PageControl, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
      EXPECT_TRUE(onAShownPage()) << "after Ctrl+Shift+Tab, page " << w.PageControl->currentIndex();
    }
    // Closed with the keyboard on the tabs, the window opens again on the
    // page's first control.
    tabs->setFocus();
    w.btnClose->click();
    Open(w, c.Code);
    ASSERT_NE(w.focusWidget(), nullptr);
    EXPECT_EQ(w.focusWidget()->objectName().toStdString(), c.FirstControl);
    w.btnClose->click();
  }
}

// The user's own gradient presets, read at the start, stay when the window is
// made. A copy that cannot be read (a line longer than a text line may be)
// gives way to the program's presets, and the window says so when it shows.
TEST_F(ParametersWindow, TheUsersGradientPresetsStayAndAnUnreadableCopyGivesWayToTheProgramsWithAMessage) {
  const std::vector<std::string> programs = shared.GradientPresetList.Lines;
  ASSERT_FALSE(programs.empty());
  std::string own;
  for (const std::string& line : programs) own += line + "\r\n";
  own += "Mine=$FF000000$FFFFFFFF,$0000$2710\r\n";
  std::vector<std::string> owns = programs;
  owns.push_back("Mine=$FF000000$FFFFFFFF,$0000$2710");
  const std::filesystem::path copy = GetUserDataFolder() / kGradientPresetFile;
  const struct {
    const char* What;
    std::string Bytes;
    std::vector<std::string> Lines;
    bool Message;
  } cases[] = {
      {"the user's own copy", own, owns, false},
      {"a line over the limit", "G0=" + std::string(kMaxTextLineBytes + 1, '$') + "\r\n" + own, programs, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFileAtomic(copy, c.Bytes);
    std::vector<std::string> messages;
    SetMessageHandlers({}, [&messages](QWidget*, const QString& text, QMessageBox::Icon) {
      messages.push_back(text.toStdString());
    });
    std::unique_ptr<TParametersForm> w;
    ASSERT_NO_THROW(w = std::make_unique<TParametersForm>(program));
    EXPECT_EQ(shared.GradientPresetList.Lines, c.Lines);
    Open(*w, kCreamFlow);
    if (c.Message) {
      ASSERT_TRUE(test::WaitFor([&messages] { return !messages.empty(); }));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].rfind("The gradient presets " + copy.string() + " cannot be read.\n", 0), 0u) << messages[0];
      EXPECT_NE(messages[0].find("line"), std::string::npos) << messages[0];
      EXPECT_EQ(messages[0].substr(messages[0].rfind('\n') + 1), "The program's own gradient presets are used.");
    } else {
      QApplication::processEvents();
      EXPECT_TRUE(messages.empty());
    }
    EXPECT_TRUE(w->isVisible());
    w->close();
    // The message is said once.
    Open(*w, kCreamFlow);
    QApplication::processEvents();
    EXPECT_EQ(messages.size(), c.Message ? 1u : 0u);
    w->close();
  }
}

TEST_F(ParametersWindow, ASliderEndsInANewPreviewAndTheWorkingRecord) {
  TParametersForm w(program);
  Open(w, kCopperOvals);
  w.Preview->click();
  const QImage before = Shown(w);
  const auto& shown = w.Model().Controls.PVisible;
  const int index = int(std::find(shown.begin(), shown.end(), true) - shown.begin());
  ASSERT_LT(index, 9) << "the family shows no P slider";
  TSlider* slider = w.SliderP[size_t(index)];
  slider->SetValue(80);
  emit slider->OnChange(slider);
  emit slider->OnChanged(slider);
  EXPECT_NE(Shown(w), before);
  EXPECT_EQ(w.Model().Controls.SliderP[size_t(index)], 80);
  // The label names the slider's value.
  EXPECT_NE(w.Labels[size_t(index)]->text().indexOf("80 %"), -1) << w.Labels[size_t(index)]->text().toStdString();
  // The preview drew the working sections, not the shipped preset.
  EXPECT_EQ(TextureState().TextureCodeText.substr(7), "000");
}

TEST_F(ParametersWindow, GenerateGoesIntoTheDocumentAndUndoRestoresItExactly) {
  const TBitmap32 original = doc->Background;
  TParametersForm w(program);
  Open(w, kCopperOvals);
  w.btnOk->click();
  ASSERT_GE(doc->LayerCount(), 1);
  const TBitmap32& drawn = doc->SelectedBitmapLayer() ? doc->SelectedBitmapLayer()->Bitmap : doc->Background;
  EXPECT_FALSE(test::SamePixels(drawn, original));
  EXPECT_TRUE(w.isEnabled());
  while (doc->UndoRedo().CanUndo()) doc->UndoRedo().Undo();
  EXPECT_EQ(doc->LayerCount(), 0);
  EXPECT_TRUE(test::SamePixels(doc->Background, original));
  w.btnClose->click();
}

TEST_F(ParametersWindow, EscClosesTheWindowAndPutsTheWorkingGradientBack) {
  TParametersForm w(program);
  Open(w, kCreamFlow);
  ASSERT_FALSE(shared.GradientPresetList.Lines.empty());
  const std::string before = shared.GradientPresetList.Lines[0];  // the code's own gradient
  // An edit of the gradient previews through the working gradient line.
  shared.GradientEditor.SetColor(0xFF00FF00u, 0);
  emit w.GradientEditor->Changed();
  ASSERT_FALSE(shared.GradientPresetList.Lines.empty());
  EXPECT_NE(shared.GradientPresetList.Lines[0], before);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &esc);
  QApplication::processEvents();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(shared.GradientPresetList.Lines[0], before);
}

TEST_F(ParametersWindow, ADoubleClickedColourButtonTakesTheChosenColour) {
  TParametersForm w(program);
  Open(w, kCopperOvals);
  w.Preview->click();
  int asked = 0;
  SetColorDialogHandler([&](QWidget*, const QColor&) -> std::optional<QColor> {
    ++asked;
    return QColor(0, 128, 255);
  });
  const size_t on = size_t(std::find(w.Model().Controls.MapClEnabled.begin(), w.Model().Controls.MapClEnabled.end(),
                                     true) - w.Model().Controls.MapClEnabled.begin());
  const size_t off = size_t(std::find(w.Model().Controls.MapClEnabled.begin(), w.Model().Controls.MapClEnabled.end(),
                                      false) - w.Model().Controls.MapClEnabled.begin());
  ASSERT_LT(on, 4u);
  ASSERT_LT(off, 4u);
  const QImage before = Shown(w);
  QTest::mouseDClick(w.MapCl[on], Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w.Model().Controls.MapCl[on], WinColorOf(QColor(0, 128, 255)));
  EXPECT_EQ(w.MapCl[on]->Color(), WinColorOf(QColor(0, 128, 255)));
  EXPECT_NE(Shown(w), before);
  // A disabled button opens no colour box.
  QTest::mouseDClick(w.MapCl[off], Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  SetColorDialogHandler({});
}

TEST_F(ParametersWindow, AddOffersTheTextureToThePaletteWithItsPreview) {
  TParametersForm w(program);
  Open(w, kFallingLeaves);
  w.Preview->click();
  std::string name;
  TBitmap32 picture;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(test::WaitFor([] { return AddForm().isVisible(); }));
    shown = true;
    name = AddForm().EditName->text().toStdString();
    picture = AddForm().Image->Picture();
    AddForm().btnCancel->click();
  });
  w.btnAdd->click();
  ASSERT_TRUE(shown);
  EXPECT_EQ(name, "Leaf01");  // the first clipart file, without folder or extension
  EXPECT_TRUE(test::SamePixels(picture, w.Model().Preview));
  w.btnClose->click();
}

// A caption's "&" marks its access key (underlined, Alt+key focuses the
// slider): every caption that carries one names its control, in each layout.
TEST_F(ParametersWindow, SliderCaptionsWithAnAccessKeyNameTheirSlider) {
  for (int32_t code : {kCopperOvals, kCreamFlow}) {
    SCOPED_TRACE(code);
    TParametersForm w(program);
    Open(w, code);
    int withKey = 0;
    for (QLabel* label : w.findChildren<QLabel*>()) {
      if (!label->text().contains('&')) continue;
      ++withKey;
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_GT(withKey, 0);
    w.btnClose->click();
  }
}

TEST_F(ParametersWindow, HelpAsksForTheTopicOfTheLayout) {
  std::vector<int> topics;
  THelpKeyFilter filter([&](QWidget* focus) { topics.push_back(HelpContextAt(focus)); }, nullptr);
  for (int32_t code : {kCopperOvals, kCreamFlow, kFallingLeaves}) {
    TParametersForm w(program);
    Open(w, code);
    w.Help->click();
    w.btnClose->click();
  }
  EXPECT_EQ(topics, (std::vector<int>{kHelpAdjustment, kHelpGradient, kHelpClipart}));
}

// "Randomize" of the gradient pop-up: the Randomize Gradient dialog on the
// edited gradient; OK brings its new gradient back into the preview, Cancel
// keeps the gradient.
TEST_F(ParametersWindow, RandomizeBringsTheDialogsGradientBackOnOk) {
  TParametersForm w(program);
  Open(w, kCreamFlow);
  ASSERT_NE(w.PopupEdit, nullptr);
  EXPECT_EQ(w.PopupEdit->text(), "Randomize");
  EXPECT_EQ(w.GradientPopupMenu->actions().indexOf(w.PopupEdit), 2);  // after Copy and Paste Gradient
  auto pick = [&](bool ok) {
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TGradEditForm*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      poll.stop();
      shown = true;
      d->btnGenerate->click();
      (ok ? d->btnOK : d->btnCancel)->click();
    });
    poll.start();
    w.PopupEdit->trigger();
    return shown;
  };
  const std::string before = GradientToString(shared.GradientEditor);
  const QImage preview = Shown(w);
  ASSERT_TRUE(pick(true));
  const std::string randomized = GradientToString(shared.GradientEditor);
  EXPECT_NE(randomized, before);
  EXPECT_NE(Shown(w), preview);
  ASSERT_FALSE(shared.GradientPresetList.Lines.empty());
  EXPECT_EQ(shared.GradientPresetList.Lines[0], "G0=" + randomized);  // the preview drew it
  ASSERT_TRUE(pick(false));
  EXPECT_EQ(GradientToString(shared.GradientEditor), randomized);
  w.btnClose->click();
}

// A double click on a gradient stop opens the colour box on it; the stop
// takes the chosen colour and keeps its alpha. A double click that selects
// no stop opens nothing.
TEST_F(ParametersWindow, ADoubleClickedGradientStopTakesTheChosenColour) {
  TParametersForm w(program);
  Open(w, kCreamFlow);
  TGradientEditorModel& e = shared.GradientEditor;
  ASSERT_GE(e.GetColorsNumber(), 2);
  e.SetColor(0x80112233u, 1);
  e.SetSelectedIndex(-1);
  QColor offered;
  int asked = 0;
  SetColorDialogHandler([&](QWidget*, const QColor& initial) -> std::optional<QColor> {
    ++asked;
    offered = initial;
    return QColor(0, 128, 255);
  });
  const QImage before = Shown(w);
  const QPoint ramp(e.StopColumn(1), 2);
  QTest::mouseClick(w.GradientEditor, Qt::LeftButton, {}, ramp);
  QTest::mouseDClick(w.GradientEditor, Qt::LeftButton, {}, ramp);
  EXPECT_EQ(asked, 0);
  const QPoint stop(e.StopColumn(1), e.RampHeight() + (e.Height() - e.RampHeight()) / 2);
  // A double click as the window system delivers it: a click, then the
  // double-click press.
  QTest::mouseClick(w.GradientEditor, Qt::LeftButton, {}, stop);
  QTest::mouseDClick(w.GradientEditor, Qt::LeftButton, {}, stop);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(offered, QColor(0x11, 0x22, 0x33));
  ASSERT_EQ(e.SelectedIndex(), 1);
  EXPECT_EQ(e.SelectedColor(), 0x800080FFu);
  EXPECT_NE(Shown(w), before);
  SetColorDialogHandler({});
  w.btnClose->click();
}

// A double click on the preview generates into the document, as Generate.
TEST_F(ParametersWindow, ADoubleClickOnThePreviewGenerates) {
  TParametersForm w(program);
  Open(w, kCopperOvals);
  const int undo = doc->UndoRedo().UndoPos();
  QTest::mouseClick(w.Image, Qt::LeftButton);
  EXPECT_EQ(doc->UndoRedo().UndoPos(), undo);
  QTest::mouseDClick(w.Image, Qt::LeftButton);
  EXPECT_EQ(doc->UndoRedo().UndoPos(), undo + 1);
  EXPECT_TRUE(w.isEnabled());
  w.btnClose->click();
}

// The light-direction window, opened under the (hidden) light-direction
// button, refreshes this dialog's preview: on every step with Auto Preview
// on, on release with it off; it closes with the dialog.
TEST_F(ParametersWindow, TheLightDirectionWindowRefreshesThePreview) {
  TParametersForm w(program);
  Open(w, kCopperOvals);
  EXPECT_FALSE(w.SetDirection->isVisibleTo(&w));
  w.SetDirectionClick();
  TLightDirection& light = LightDirection();
  ASSERT_TRUE(light.isVisible());
  int previews = 0;
  const std::function<void()> shown = w.Model().OnPreview;
  w.Model().OnPreview = [&] {
    ++previews;
    shown();
  };
  w.AutoPreview->setChecked(false);
  light.SliderR3->SetValue(90);
  EXPECT_EQ(previews, 0);
  emit light.SliderR3->OnChanged(light.SliderR3);
  EXPECT_EQ(previews, 1);
  w.AutoPreview->setChecked(true);
  light.SliderR3->SetValue(135);
  light.SliderR3->SetValue(180);
  EXPECT_EQ(previews, 3);
  emit light.SliderR3->OnChanged(light.SliderR3);
  EXPECT_EQ(previews, 3);
  w.btnClose->click();
  EXPECT_FALSE(light.isVisible());
  // Once the dialog is closed, the window asks nothing of it.
  w.Model().OnPreview = shown;
  light.SliderR3->SetValue(45);
  EXPECT_EQ(previews, 3);
}

}  // namespace
}  // namespace qtx
