// The layer controls of the main tool bar (opacity slider, its label, the
// blend box) after each layer command, reached as a user reaches it: they
// show the selected layer's values, or, without a selected layer, the values
// a new layer starts with, disabled. Each command starts from a document of
// two layers whose values differ from those of a new layer, the first one
// selected, so that a value left behind by a layer that went shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include "document/blend_modes.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/slider_control.h"
#include "document/layer_commands.h"
#include "numerics/numerics.h"
#include "shell/main_form_fixture.h"
#include "tools/modal_test_support.h"

namespace qtx::test {
namespace {

// What the tool bar shows.
struct TShown {
  int Opacity = 100;
  std::string Blend;
  bool Enabled = false;
  bool operator==(const TShown&) const = default;
};

std::ostream& operator<<(std::ostream& o, const TShown& s) {
  return o << s.Opacity << " % " << s.Blend << (s.Enabled ? ", enabled" : ", disabled");
}

int BlendIndex(const std::string& name) {
  const std::vector<std::string> names = ViewBlendModeNames();
  return int(std::find(names.begin(), names.end(), name) - names.begin());
}

class LayerControls : public TMainFormFixture {
 public:
  using TMainFormFixture::form;

  TView& Doc() { return *form->ActiveView(); }
  TBitmapLayerPlus* LayerA = nullptr;
  TBitmapLayerPlus* LayerB = nullptr;

  // A command of the main window's menus, as a user picks it: the program
  // has been idle since the last command (its idle pass enables the
  // commands), then the menu opens.
  void Menu(const char* name) {
    form->AppEventsIdle();
    QAction* a = nullptr;
    for (QAction* x : form->findChildren<QAction*>(name))
      if (!x->isSeparator()) a = x;
    ASSERT_NE(a, nullptr) << name;
    std::vector<QMenu*> chain;
    for (QObject* p = a->parent(); qobject_cast<QMenu*>(p); p = p->parent()) chain.insert(chain.begin(), qobject_cast<QMenu*>(p));
    for (QMenu* m : chain) emit m->aboutToShow();
    ASSERT_TRUE(a->isVisible() && a->isEnabled()) << name;
    a->trigger();
  }
  // An entry of Layers > Select Layer by its caption.
  void SelectLayerEntry(const QString& caption) {
    emit form->mnLayers->aboutToShow();
    for (QAction* a : form->mnSelectLayer->actions())
      if (a->text() == caption) return a->trigger();
    ADD_FAILURE() << "no entry " << caption.toStdString();
  }
  // The layer palette, open as View > Layers Palette opens it.
  TLayerPaletteForm& Palette() {
    TLayerPaletteForm& p = *form->LayerPaletteForm;
    if (!form->LayerPaletteDock->isVisible()) Menu("mnLayerPalette");
    EXPECT_TRUE(WaitFor([&p] { return p.Panels().size() == 3u; }));
    return p;
  }
  void PaletteButton(QAction* TLayerPaletteForm::*action) {
    TLayerPaletteForm& p = Palette();
    auto* button = qobject_cast<QAbstractButton*>(p.tlbrLayerOperator->widgetForAction(p.*action));
    ASSERT_NE(button, nullptr);
    button->click();
  }

  TShown Shown() const {
    return {form->OpacitySlider->Value(), form->BlendComboBox->currentText().toStdString(),
            form->OpacitySlider->isEnabled() && form->BlendComboBox->isEnabled() && form->OpacityLabel->isEnabled()};
  }
  // What the tool bar must show for the active document.
  TShown Expected() {
    TView* v = form->ActiveView();
    const TBitmapLayerPlus* l = v ? v->Doc().SelectedBitmapLayer() : nullptr;
    if (!l) return {100, ViewBlendModeNames()[0], false};
    return {int(Round(l->Bitmap.MasterAlpha / 255.0 * 100.0)),
            ViewBlendModeNames()[size_t(ViewBlendIndexOf(l->Bitmap.OnPixelCombine))], true};
  }

 protected:
  void SetUp() override {
    TMainFormFixture::SetUp();
    SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons,
                          QMessageBox::Icon) { return QMessageBox::Ok; },
                       [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
  }

 public:
  // A 64 x 48 document with layer A (50 %, Multiply, selected) over layer B
  // (30 %, Screen); a second document without layers behind it.
  void TwoLayers() {
    for (TView* v : form->Views()) {
      v->Doc().UndoRedo().SetModified(false);
      form->CloseView(v);
    }
    // The windows go (and leave the window list) as the event loop deletes them.
    ASSERT_TRUE(WaitFor([this] {
      return form->MDIArea->subWindowList().isEmpty() && form->TabControlWindow->count() == 0;
    }));
    form->CreateNewImage(40, 30, 0xFF204060u);
    TView* v = form->CreateNewImage(64, 48, 0xFF808080u);
    ASSERT_NE(v, nullptr);
    TDocument& d = v->Doc();
    auto layer = [&d](int w, int h, uint32_t colour, int alpha, const char* blend) {
      TBitmapLayerPlus* l = NewBitmapLayerAt(d, w, h, 32, 24);
      l->Bitmap.Clear(colour);
      l->Bitmap.MasterAlpha = uint8_t(alpha);
      l->Bitmap.OnPixelCombine = GetViewBlendCombiner(BlendIndex(blend));
      return l;
    };
    LayerB = layer(40, 30, 0xFF30A050u, 77, "Screen");
    LayerA = layer(32, 24, 0xFFC04020u, 128, "Multiply");
    v->SetSelection(LayerA);
    form->AfterLayerChange(*v);
    QApplication::processEvents();
    ASSERT_EQ(Shown(), (TShown{50, "Multiply", true}));
  }
};

// A layer command, and what the tool bar shows after it.
struct TCommand {
  const char* Name;
  std::function<void(LayerControls&)> Run;
  // "none": no selected layer; "new": a new layer; "A", "B": that layer;
  // "pasted": the pasted layer, which takes the values the tool bar showed;
  // "undone": the layers as they were, with the selection the undo restored.
  const char* Selected;
};

TEST_F(LayerControls, EveryLayerCommandLeavesTheSelectedLayersValuesInTheToolBar) {
  using T = LayerControls;
  const std::vector<TCommand> commands = {
      {"Layers > Flatten All Layers", [](T& t) { t.Menu("mnFlatten"); }, "none"},
      {"Layers > Flatten Layer", [](T& t) { t.Menu("mnFlattenOne"); }, "none"},
      {"Layers > Arrange > Delete", [](T& t) { t.Menu("mnDelete"); }, "none"},
      {"Layers > New Layer...",
       [](T& t) {
         EXPECT_TRUE(AnswerModal([&t] { t.Menu("mnNewLayer"); }, [](QDialog&) { return int(QDialog::Accepted); }));
       },
       "new"},
      {"Layers > New Layer From Background", [](T& t) { t.Menu("mnLayerFromBackground"); }, "new"},
      {"Layers > Select Layer > the other layer",
       [](T& t) { t.SelectLayerEntry(QString::fromStdString(t.LayerB->LayerName)); }, "B"},
      {"Layers > Select Layer > Background", [](T& t) { t.SelectLayerEntry("&Background"); }, "none"},
      {"Edit > Undo of a flatten",
       [](T& t) {
         t.Menu("mnFlatten");
         t.Menu("mUndo");
       },
       "undone"},
      {"Edit > Redo of a flatten",
       [](T& t) {
         t.Menu("mnFlatten");
         t.Menu("mUndo");
         t.form->ActiveView()->SetSelection(t.form->ActiveView()->Doc().Layer(0));
         t.Menu("mRedo");
       },
       "none"},
      {"Edit > Cut", [](T& t) { t.Menu("mCut"); }, "none"},
      {"Edit > Paste as New Layer",
       [](T& t) {
         QImage picture(12, 10, QImage::Format_ARGB32);
         picture.fill(QColor(10, 200, 30));
         QApplication::clipboard()->setImage(picture);
         t.form->ClipboardChanged();
         t.form->AppEventsIdle();
         t.Menu("mPasteLayer");
       },
       "pasted"},
      {"the layer palette's Delete", [](T& t) { t.PaletteButton(&TLayerPaletteForm::tlbtnDeleteLayer); }, "none"},
      {"the layer palette's New Layer", [](T& t) { t.PaletteButton(&TLayerPaletteForm::tlbtnNewLayer); }, "new"},
      {"a click on the other layer's row of the layer palette",
       [](T& t) {
         TLayerPaletteForm& p = t.Palette();
         TLayerPanel* row = p.PanelOfRow(1);  // the bottom layer
         ASSERT_NE(row, nullptr);
         QTest::mouseClick(row->FLayerNameLabel, Qt::LeftButton);
       },
       "B"},
      {"a click on the background's row of the layer palette",
       [](T& t) {
         TLayerPanel* row = t.Palette().PanelOfRow(0);
         ASSERT_NE(row, nullptr);
         QTest::mouseClick(row->FLayerNameLabel, Qt::LeftButton);
       },
       "none"},
      {"the window list's other document",
       [](T& t) {
         QTabBar* tabs = t.form->TabControlWindow;
         ASSERT_EQ(tabs->count(), 2);
         QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->currentIndex() == 0 ? 1 : 0).center());
         ASSERT_TRUE(WaitFor([&t] { return t.form->ActiveView() && t.form->ActiveView()->Doc().LayerCount() == 0; }));
       },
       "none"},
      {"the document closed",
       [](T& t) {
         t.Doc().Doc().UndoRedo().SetModified(false);
         t.form->CloseView(t.form->ActiveView());
         ASSERT_TRUE(WaitFor([&t] { return t.form->MDIArea->subWindowList().size() == 1u; }));
         TView* other = t.form->ActiveView();
         ASSERT_NE(other, nullptr);
         other->Doc().UndoRedo().SetModified(false);
         t.form->CloseView(other);
         ASSERT_TRUE(WaitFor([&t] { return t.form->MDIArea->subWindowList().isEmpty(); }));
       },
       "none"},
  };
  for (const TCommand& c : commands) {
    TwoLayers();
    const int layers = Doc().Doc().LayerCount();
    c.Run(*this);
    QApplication::processEvents();
    const std::string selected = c.Selected;
    TShown want = Expected();
    if (selected == "none") want = {100, ViewBlendModeNames()[0], false};
    if (selected == "new") want = {100, ViewBlendModeNames()[0], true};
    if (selected == "A") want = {50, "Multiply", true};
    if (selected == "B") want = {30, "Screen", true};
    if (selected == "pasted") want = {50, "Multiply", true};
    if (selected == "undone") {
      EXPECT_EQ(Doc().Doc().LayerCount(), layers) << c.Name;
    }
    EXPECT_EQ(Expected(), want) << c.Name << ": the document's selected layer";
    EXPECT_EQ(Shown(), want) << c.Name;
    EXPECT_EQ(form->OpacityLabel->text().trimmed().toStdString(), "Opacity : " + std::to_string(want.Opacity) + " %")
        << c.Name;
  }
}

}  // namespace
}  // namespace qtx::test
