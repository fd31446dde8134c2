// The filter gallery swept through the real program: plain, as the Effects
// menu opens it on an effect, and in stage-edit mode, as the tool palette's
// Parameters opens it on a stage tool (modeless) and as the texture
// parameters dialog's "Edit Parameters" opens it (modal). Each command is
// triggered the way a user reaches it (a click, a key, a pick from a pop-up
// menu opened by a right click) and must show what its row names. A command
// of the window that no row names and that no rule leaves out fails the
// completeness check, so a command added later cannot escape the sweep.
#include "sweep/sweep_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <sstream>

#include "document/forms/gradient_editor_widget.h"
#include "document/forms/slider_control.h"
#include "engine/gradient_map.h"
#include "gallery/composite_wrappers.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/gallery_controls.h"
#include "os/folders.h"
#include "textures/forms/add_form.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/preset_store.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "test_support.h"

namespace qtx::test {
namespace {

// What a user sees happen, one bit each.
enum : unsigned {
  kDialog = 1u << 0,     // a modal dialog came up
  kWindow = 1u << 1,     // a window appeared
  kMessage = 1u << 2,    // a message or a question
  kDocument = 1u << 3,   // the document's pixels, layers or caption
  kFiles = 1u << 4,      // a file under the test's folder
  kStatus = 1u << 5,     // the main window's status line or title
  kPreview = 1u << 6,    // the gallery's preview picture or its zoom
  kTree = 1u << 7,       // the stage tree: stages, order, on/off, selection
  kPage = 1u << 8,       // the effect shown: combo box, page, the page's values
  kPanels = 1u << 9,     // a category list expanded or collapsed
  kClosed = 1u << 10,    // the gallery closed
  kSettings = 1u << 11,  // the settings file
};

std::string SeenText(unsigned s) {
  static const std::pair<unsigned, const char*> names[] = {
      {kDialog, "dialog"},   {kWindow, "window"}, {kMessage, "message"}, {kDocument, "document"},
      {kFiles, "files"},     {kStatus, "status"}, {kPreview, "preview"}, {kTree, "tree"},
      {kPage, "page"},       {kPanels, "panels"}, {kClosed, "closed"},   {kSettings, "settings"}};
  std::string t;
  for (const auto& [bit, name] : names)
    if (s & bit) t += std::string(t.empty() ? "" : "|") + name;
  return t.empty() ? "nothing" : t;
}

// The gallery as a user sees it.
struct TGalleryView {
  uint64_t Preview = 0;
  std::string Tree, Page, Panels;
  bool Shown = false;
};

// Reaches a command; an empty text when the user could reach it, else why
// not (hidden, disabled, missing).
using TTrigger = std::function<std::string()>;

// One row of a window's table.
struct TGalleryRow {
  std::string Name;                       // the command's object name
  unsigned Expect = 0;                    // what a user must see (any of these)
  const char* InertBecause = nullptr;     // listed as doing nothing, and why
  std::function<void()> Setup = {};       // brings the window where the user acts
  TTrigger Trigger = {};                  // default: a click on Name, or its pop-up item
  // A further condition on what happened: empty when it holds, else what is
  // missing. A row that expects nothing else is judged on it alone, at once.
  std::function<std::string(const TSweepOutcome&)> Also = {};
  std::function<void()> After = {};       // puts the window back for the next row
};

class GallerySweep : public TSweepFixture {
 protected:
  void SetUp() override {
    TSweepFixture::SetUp();
    // The texture packs live in a folder of their own, empty: no pack is
    // installed.
    SetTexturePackFolder(dir.Path / "packs");
    // The tools' records go into the user's copy of the preset store.
    RegisterTextureRecipes();
    FShippedStore = PropertiesForm().ShippedFile();
    FUserStore = PropertiesForm().UserFile();
    PropertiesForm().SetStore(GetExeFolder() / kPresetStoreFile, dir.Path / "data" / kPresetStoreFile);
    // A document of noise, so that every effect changes it.
    TView* v = form->CreateNewImage(64, 48, 0xFF000000u);
    v->Doc().Background.AssignPixels(NoiseBitmap(64, 48, 7));
    v->ViewDraw();
    form->AppEventsIdle();
    G = FilterGalleryForm();
    ASSERT_NE(G, nullptr);
  }
  void TearDown() override {
    if (G && G->isVisible()) {
      Answer = QMessageBox::No;
      G->btnCancel->click();
    }
    PropertiesForm().SetStore(FShippedStore, FUserStore);
    SetTexturePackFolder({});
    TSweepFixture::TearDown();
  }

  // ---------------------------------------------------------------- what is seen

  TGalleryView View() const {
    TGalleryView v;
    v.Shown = G->isVisible();
    v.Preview = SweepMix(SweepHash(G->Run().PreviewBitmap), uint64_t(G->PreviewScale() * 1000));
    for (int i = 0; i < G->EditTree->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* it = G->EditTree->topLevelItem(i);
      v.Tree += (it->icon(0).isNull() ? "off " : "on ") + it->text(1).toStdString() + (it->isSelected() ? "*" : "") +
                (it == G->EditTree->currentItem() ? "<" : "") + "\n";
    }
    uint64_t values = 0;
    const TGalleryValues& model = G->Model().Values;
    for (int row = 0; row < int(GalleryControls().size()); ++row) {
      values = SweepMix(values, uint64_t(int64_t(model.ValueAt(row))));
      if (GalleryControls()[size_t(row)].Kind == TControlKind::GradientEditor)
        values = SweepMix(values, std::hash<std::string>()(model.GradientAt(row)));
    }
    v.Page = G->ComboBox->currentText().toStdString() + "|" + std::to_string(G->PageControl->currentIndex()) + "|" +
             std::to_string(values);
    for (const auto& p : G->Panels()) v.Panels += p.ListPanel->isVisible() ? '+' : '-';
    return v;
  }

  static unsigned SeenOf(const TSweepOutcome& o, const TGalleryView& a, const TGalleryView& b) {
    unsigned s = 0;
    if (!o.Dialogs.empty()) s |= kDialog;
    if (!o.Windows.empty()) s |= kWindow;
    if (!o.Messages.empty()) s |= kMessage;
    if (o.DocumentsChanged) s |= kDocument;
    if (o.FilesChanged) s |= kFiles;
    if (o.SettingsChanged) s |= kSettings;
    if (o.StatusChanged) s |= kStatus;
    if (a.Preview != b.Preview) s |= kPreview;
    if (a.Tree != b.Tree) s |= kTree;
    if (a.Page != b.Page) s |= kPage;
    if (a.Panels != b.Panels) s |= kPanels;
    if (a.Shown && !b.Shown) s |= kClosed;
    return s;
  }

  struct TTry {
    TSweepOutcome Outcome;
    unsigned Seen = 0;
    std::string Unreached, Missing;
    std::string StagesBefore;  // the stage list as the command found it
  };

  // The stage list: each stage's line, the focused one marked.
  std::string StagesText() {
    if (!G->Model().StageEditMode) return "not in stage mode";
    const TStageEditor& e = G->Editor();
    std::string s;
    for (int i = 0; i < e.Count(); ++i)
      s += (i == e.Focused() ? "[*] " : "[ ] ") + e.Nodes()[static_cast<size_t>(i)].Macro + " | ";
    return s + "focus " + std::to_string(e.Focused());
  }

  // Runs a command as the user's: a modal dialog that comes up (other than
  // the gallery itself) is recorded and handed to Respond, then rejected;
  // then waits, with the forms' bound, until something visible happened and
  // the gallery has ended its run.
  TTry Try(const TTrigger& trigger, unsigned expect, const std::function<std::string(const TSweepOutcome&)>& also) {
    FMessages.clear();
    FDialogs.clear();
    const TSweepState before = State();
    const TGalleryView seenBefore = View();
    // The gallery itself may be the modal window: it stays.
    TModalAnswerer answerer(FDialogs, Respond, nullptr, G);
    TTry t;
    t.StagesBefore = StagesText();
    t.Unreached = trigger();
    if (!t.Unreached.empty()) return t;
    QApplication::processEvents();
    auto collect = [&] {
      t.Outcome = Compare(before, State());
      t.Outcome.Dialogs = FDialogs;
      t.Outcome.Messages = FMessages;
      t.Seen = SeenOf(t.Outcome, seenBefore, View());
      QWidget* modal = QApplication::activeModalWidget();
      return t.Seen != 0 && !G->Run().FilterRunning && (!modal || modal == G);
    };
    if (expect)
      (void)WaitFor(collect);
    else
      collect();
    t.Missing = also ? also(t.Outcome) : std::string();
    return t;
  }

  // The windows a row opened and left open are closed again (the gallery,
  // the main window and its palettes stay).
  void CloseLeftWindows(const std::set<const QWidget*>& before) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !before.count(w) && w != G && w != form.get() && w != &ToolPal()) w->close();
    QApplication::processEvents();
  }

  std::set<const QWidget*> VisibleWindows() {
    std::set<const QWidget*> s;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) s.insert(w);
    return s;
  }

  // The gallery's run state, for a row that saw less than it expected.
  std::string RunStateText() {
    const TGalleryRunState& r = G->Run();
    std::ostringstream o;
    o << "run state: ready " << r.GalleryReady << ", running " << r.FilterRunning << ", on stack " << r.RunsOnStack
      << ", abort " << r.FilterAbort << ", stop " << r.StopRequested << ", skip " << r.SkipNextRun << ", cancelled "
      << r.GalleryCancelled << ", loading " << G->Model().ControlsLoading() << ", stage mode "
      << G->Model().StageEditMode << ", last " << r.LastEffectName << ", effect " << G->Model().EffectText;
    return o.str();
  }

  // Runs the rows of a table, one after the other.
  void RunTable(const std::vector<TGalleryRow>& rows) {
    for (const TGalleryRow& row : rows) {
      SCOPED_TRACE(row.Name);
      if (row.InertBecause) {
        // An inert command is out of the user's reach.
        if (QWidget* w = Widget(row.Name)) {
          EXPECT_FALSE(w->isVisible()) << row.Name << ": " << row.InertBecause;
        }
        continue;
      }
      if (!G->isVisible()) {
        ADD_FAILURE() << row.Name << ": the gallery is not open";
        return;
      }
      if (row.Setup) row.Setup();
      const std::set<const QWidget*> windows = VisibleWindows();
      const TTry t = Try(row.Trigger ? row.Trigger : ClickOrPick(row.Name), row.Expect, row.Also);
      if (!t.Unreached.empty()) {
        ADD_FAILURE() << row.Name << ": the user cannot reach it: " << t.Unreached;
      } else {
        EXPECT_TRUE((!row.Expect || (t.Seen & row.Expect)) && t.Missing.empty())
            << row.Name << ": expected " << SeenText(row.Expect) << ", seen " << SeenText(t.Seen) << ";"
            << t.Outcome.Describe() << (t.Missing.empty() ? "" : "; " + t.Missing) << "; " << RunStateText() << "; stages before: " << t.StagesBefore << "; after: " << StagesText();
      }
      if (row.After) row.After();
      CloseLeftWindows(windows);
    }
  }

  // ---------------------------------------------------------------- reaching the commands

  // A widget of the gallery by its object name (the hidden "MI" and
  // "Make P" buttons carry none: they are known by their members).
  QWidget* Widget(const std::string& name) const {
    if (name == "btnMI") return G->btnMI;
    if (name == "btnMP") return G->btnMP;
    return G->findChild<QWidget*>(QString::fromStdString(name));
  }

  static std::string Reach(const QWidget* w, const std::string& name) {
    if (!w) return "no widget " + name;
    if (!w->isVisible()) return name + " is hidden";
    if (!w->isEnabled()) return name + " is disabled";
    return {};
  }

  // A click on a button, or the pick of an item from its pop-up menu.
  TTrigger ClickOrPick(const std::string& name) {
    return [this, name]() -> std::string {
      if (auto* a = G->findChild<QAction*>(QString::fromStdString(name))) {
        if (a->parent() == G->ETPopupMenu) return PickFromTree(a);
        if (a->parent() == G->GradientPopupMenu) return PickFromGradient(a);
        return "no pop-up for " + name;
      }
      auto* b = qobject_cast<QAbstractButton*>(Widget(name));
      if (const std::string why = Reach(b, name); !why.empty()) return why;
      b->click();
      return {};
    };
  }

  // Opens `menu` as a right click on `target` at `at` does and picks
  // `action` from it with the keyboard (pick false: only looks whether the
  // item is enabled, and closes the menu).
  std::string PickFromPopup(QWidget* target, QPoint at, QMenu* menu, QAction* action, bool pick = true) {
    if (const std::string why = Reach(target, target->objectName().toStdString()); !why.empty()) return why;
    std::string result = "the pop-up menu did not open";
    bool done = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QApplication::activePopupWidget() != menu || !menu->isVisible()) return;
      poll.stop();
      done = true;
      if (!action->isVisible() || !action->isEnabled()) {
        result = action->objectName().toStdString() + " is disabled in the pop-up menu";
        menu->close();
        return;
      }
      result.clear();
      if (!pick) {
        menu->close();
        return;
      }
      menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &e);
    (void)WaitFor([&] { return done && !menu->isVisible(); });
    return result;
  }

  // The stage tree's pop-up, opened on the focused stage (or on the empty
  // tree).
  std::string PickFromTree(QAction* a, bool pick = true) {
    QTreeWidget* t = G->EditTree;
    QTreeWidgetItem* item = t->currentItem();
    const QPoint at = item ? t->visualItemRect(item).center() : QPoint(20, 20);
    return PickFromPopup(t->viewport(), at, G->ETPopupMenu, a, pick);
  }

  // The gradient pop-up of the page's gradient editor.
  std::string PickFromGradient(QAction* a, bool pick = true) {
    QWidget* editor = nullptr;
    for (const char* name : {"GradientEditor1", "GradientEditor2", "GradientEditor3", "GradientEditor4"})
      if (QWidget* w = G->ControlWidget(name); w && w->isVisible()) editor = w;
    if (!editor) return "no gradient editor is shown";
    return PickFromPopup(editor, editor->rect().center(), G->GradientPopupMenu, a, pick);
  }

  // A click on a stage of the tree: column 0 (its on/off image) or 1 (its name).
  TTrigger ClickStage(int index, int column) {
    return [this, index, column]() -> std::string {
      QTreeWidget* t = G->EditTree;
      if (const std::string why = Reach(t, "EditTree"); !why.empty()) return why;
      if (index >= t->topLevelItemCount()) return "no stage " + std::to_string(index + 1);
      const QRect r = t->visualItemRect(t->topLevelItem(index));
      const int x = t->header()->sectionPosition(column) + (column == 0 ? 8 : 20);
      QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
      return {};
    };
  }

  // The user picks an item of a combo box.
  static std::string Choose(QComboBox* c, const std::string& name, const std::string& item) {
    if (const std::string why = Reach(c, name); !why.empty()) return why;
    const int i = c->findText(QString::fromStdString(item), Qt::MatchExactly);
    if (i < 0) return name + " has no item " + item;
    c->setCurrentIndex(i);
    emit c->activated(i);
    return {};
  }
  TTrigger ChooseEffect(const std::string& effect) {
    return [this, effect] { return Choose(G->ComboBox, "ComboBox", effect); };
  }
  // The effect chosen before a row (not itself a row).
  std::function<void()> OnEffect(const std::string& effect) {
    return [this, effect] {
      ASSERT_EQ(ChooseEffect(effect)(), "");
      ASSERT_TRUE(WaitFor([this] { return !G->Run().FilterRunning; }));
    };
  }

  // A key pressed on a slider of the page (its value moves one step).
  TTrigger SliderKey(const std::string& name, Qt::Key key = Qt::Key_Right) {
    return [this, name, key]() -> std::string {
      QWidget* s = Widget(name);
      if (const std::string why = Reach(s, name); !why.empty()) return why;
      QTest::keyClick(s, key);
      return {};
    };
  }

  // ---------------------------------------------------------------- opening the gallery

  // The gallery opened modally by `open`; `body` runs once it is up and its
  // first run is over; it is cancelled afterwards when still open.
  void InModalGallery(const std::string& what, const std::function<void()>& open, const std::function<void()>& body) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget() != G || G->Run().LastEffectName.empty() || G->Run().FilterRunning ||
          G->Timers[2]->isActive())
        return;
      poll.stop();
      ran = true;
      body();
      if (G->isVisible()) {
        Answer = QMessageBox::No;
        G->btnCancel->click();
      }
    });
    poll.start();
    open();
    EXPECT_TRUE(ran) << what << ": the gallery did not open";
  }

  // The plain gallery, as the Effects menu opens it on `item`.
  void InPlainGallery(const char* item, const std::function<void()>& body) {
    QAction* a = form->mnEffects->findChild<QAction*>(item);
    ASSERT_NE(a, nullptr) << item;
    OpenMenu(qobject_cast<QMenu*>(a->parent()));
    ASSERT_TRUE(a->isEnabled()) << item;
    InModalGallery(item, [a] { a->trigger(); }, body);
  }

  // The tool palette's button of a shipped tool of the "Effects / Stages"
  // box, chosen as the user chooses it.
  void ChooseTool(const std::string& tool) {
    TToolPal& palette = ToolPal();
    if (palette.RolledUp()) palette.RollUp();
    palette.SetFilterFocus("Effects", "Stages", tool);
    const std::vector<TPageButton>& buttons = palette.Model().Page.Buttons;
    int index = -1;
    for (size_t i = 0; i < buttons.size() && i < palette.Buttons.size(); ++i)
      if (buttons[i].Name == tool) index = int(i);
    ASSERT_GE(index, 0) << tool;
    ASSERT_TRUE(WaitFor([&] { return palette.Buttons[size_t(index)]->isVisible(); }));
    QTest::mouseClick(palette.Buttons[size_t(index)], Qt::LeftButton);
    form->AppEventsIdle();
  }

  // The stage editor as the palette's Parameters opens it on a stage tool
  // (modeless), once its first run is over.
  void OpenStageEditor(const std::string& tool) {
    ChooseTool(tool);
    TToolPal& palette = ToolPal();
    ASSERT_TRUE(palette.btnParameters->isEnabled());
    palette.btnParameters->click();
    ASSERT_TRUE(WaitFor([&] {
      return G->isVisible() && !G->Run().LastEffectName.empty() && !G->Run().FilterRunning &&
             G->Timers[2] && !G->Timers[2]->isActive();
    }));
    ASSERT_TRUE(G->Model().StageEditMode);
  }

  // Closes the modeless stage editor without keeping anything.
  void CloseStageEditor() {
    if (!G->isVisible()) return;
    Answer = QMessageBox::No;
    G->btnCancel->click();
    ASSERT_TRUE(WaitFor([&] { return !G->isVisible(); }));
  }


  // ---------------------------------------------------------------- stage-editor helpers

  // The pop-up's "&Paste" is offered (the stages were copied).
  std::string PasteOffered() {
    return PickFromTree(G->mnPaste, false).empty() ? "" : "the tree's pop-up does not offer &Paste";
  }
  // A stage to work on (the tree was emptied before).
  void AtLeastOneStage() {
    if (G->EditTree->topLevelItemCount() == 0) G->btnNew->click();
    ASSERT_TRUE(WaitFor([this] { return !G->Run().FilterRunning; }));
  }
  // The user's copy of the preset store.
  std::filesystem::path PresetCopy() const { return dir.Path / "data" / kPresetStoreFile; }
  // The user's tool files.
  static size_t UserToolFiles() {
    size_t n = 0;
    std::error_code ec;
    const std::filesystem::path folder = PersonalDataFolder() / "My Tools";
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".qvx") ++n;
    return n;
  }
  // The close question of a modified stage list, answered `answer`: the
  // list is changed first, then OK asks.
  std::function<void()> ModifiedAndAnswer(QMessageBox::StandardButton answer) {
    return [this, answer] {
      G->btnNew->click();
      ASSERT_TRUE(WaitFor([this] { return !G->Run().FilterRunning; }));
      Answer = answer;
    };
  }
  static std::string Asked(const TSweepOutcome& o) {
    for (const std::string& m : o.Messages)
      if (m == " This setting is modified, save him before closing?") return {};
    return "the close question was not asked";
  }
  // The texture parameters dialog, when shown.
  static TParametersForm* ParametersDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TParametersForm*>(w); p && p->isVisible()) return p;
    return nullptr;
  }
  static uint64_t PictureOf(const QLabel* image) {
    const QImage picture = image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    return std::hash<std::string>()(
        std::string(reinterpret_cast<const char*>(picture.constBits()), size_t(picture.sizeInBytes())));
  }

  // ---------------------------------------------------------------- the completeness check

  // The parameter controls sampled, one per kind: the others of their kind
  // share its handler. A "Random" button is a kind of its own.
  static std::string KindOf(const std::string& name) {
    const TGalleryControl* c = FindGalleryControl(name);
    if (!c || c->Page == kWindowControls) return {};
    return std::to_string(int(c->Kind)) + ((c->Flags & cfRandomButton) ? "r" : "");
  }

  // Why a command of the window is in no row, or empty when nothing says so.
  static std::string WhyLeftOut(QObject* o, const std::set<std::string>& sampledKinds) {
    if (auto* a = qobject_cast<QAction*>(o)) {
      if (a->isSeparator()) return "a separator";
      if (a->menu()) return "a pop-up menu's own entry: the menu opens with its widget's right click";
      return {};
    }
    const std::string name = o->objectName().toStdString();
    if (qobject_cast<QTabBar*>(o->parent())) return "a tab bar's scroll button: the page tabs never scroll";
    std::string control = name;
    if (const TGalleryControl* group = o->parent() ? FindGalleryControl(o->parent()->objectName().toStdString()) : nullptr;
        qobject_cast<QRadioButton*>(o) && group && group->Kind == TControlKind::RadioGroup)
      control = group->Name;  // an item of a radio group
    if (const std::string kind = KindOf(control); !kind.empty() && sampledKinds.count(kind))
      return "a parameter control: a control of its kind is swept";
    return {};
  }

  // Every command of the window: its buttons, pop-up items, combo boxes,
  // sliders and gradient editors; each must be a row or left out with a
  // reason. `sampled`: the parameter controls that the window's rows sweep,
  // one per kind; `sampledElsewhere`: those swept in the other mode.
  void ExpectComplete(const std::vector<TGalleryRow>& rows, const std::vector<std::string>& sampled,
                      const std::vector<std::string>& sampledElsewhere) {
    std::set<std::string> named, kinds;
    for (const TGalleryRow& r : rows) named.insert(r.Name);
    for (const std::string& s : sampled) {
      EXPECT_TRUE(named.count(s)) << s << " is sampled but in no row";
      kinds.insert(KindOf(s));
    }
    for (const std::string& s : sampledElsewhere) kinds.insert(KindOf(s));
    std::vector<QObject*> commands;
    for (QAction* a : G->findChildren<QAction*>()) commands.push_back(a);
    for (QAbstractButton* b : G->findChildren<QAbstractButton*>()) commands.push_back(b);
    for (QComboBox* c : G->findChildren<QComboBox*>()) commands.push_back(c);
    for (TKvoCustomSlider* s : G->findChildren<TKvoCustomSlider*>()) commands.push_back(s);
    for (TGradientEditor* e : G->findChildren<TGradientEditor*>()) commands.push_back(e);
    for (QObject* o : commands) {
      std::string name = o->objectName().toStdString();
      if (o == G->btnMI) name = "btnMI";
      if (o == G->btnMP) name = "btnMP";
      if (named.count(name)) continue;
      EXPECT_FALSE(WhyLeftOut(o, kinds).empty())
          << o->metaObject()->className() << " \"" << name << "\" ("
          << (qobject_cast<QAction*>(o) ? qobject_cast<QAction*>(o)->text().toStdString()
                                        : qobject_cast<QAbstractButton*>(o)
                                              ? qobject_cast<QAbstractButton*>(o)->text().toStdString()
                                              : std::string())
          << ") is in no row of the sweep and in no list of what it leaves out";
    }
  }

  // The category header buttons, one row each (the end category's header is
  // hidden: its button is out of reach).
  std::vector<TGalleryRow> CategoryRows() const {
    std::vector<TGalleryRow> rows;
    for (const auto& p : G->Panels()) {
      TGalleryRow r{p.Button->objectName().toStdString(), kPanels};
      if (!p.Header->isVisibleTo(G)) r.InertBecause = "the header of the end of the list is hidden";
      rows.push_back(r);
    }
    return rows;
  }

  // The document of the active window.
  uint64_t Document() { return DocumentFingerprint(*form->ActiveView()); }

  TFilterGalleryForm* G = nullptr;

 private:
  std::filesystem::path FShippedStore, FUserStore;
};

// Controls of the pages sampled in the plain gallery, one per kind.
const std::vector<std::string> kPlainSamples = {"Slider10", "CheckBox1", "RadioGroup1", "Button2", "cb1", "Image2"};
// ... and in the stage editor, the kinds of stage-only pages.
const std::vector<std::string> kStageSamples = {"cbBlendMode1", "RadioButton2", "GradientEditor4", "Button22"};

std::vector<TGalleryRow> Joined(std::vector<TGalleryRow> a, const std::vector<TGalleryRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ==================================================================== the plain gallery

TEST_F(GallerySweep, PlainGalleryFromTheEffectsMenu) {
  const uint64_t atOpen = Document();
  uint64_t beforeCancel = 0;
  // OK and Cancel close the window: each has an opening of its own.
  const std::vector<TGalleryRow> closing = {
      // OK keeps the effect in the document.
      {"btnOk", kClosed, nullptr, {}, {},
       [&](const TSweepOutcome&) -> std::string {
         return Document() != atOpen ? "" : "the document does not keep the effect";
       }},
      // Cancel takes the document back to what it was before the opening.
      {"btnCancel", kClosed, nullptr, {}, {},
       [&](const TSweepOutcome&) -> std::string {
         return Document() == beforeCancel ? "" : "the document keeps the effect";
       }},
  };
  InPlainGallery("mnGaussianBlur3", [&] {
    std::vector<TGalleryRow> rows = {
        {"ComboBox", kDocument, nullptr, {}, ChooseEffect("Grain")},
        // The parameter pages: one control of each kind re-runs the effect.
        {"Slider10", kDocument, nullptr, {}, SliderKey("Slider10")},
        {"CheckBox1", kDocument},
        {"RadioGroup1", kDocument, nullptr, {}, ClickOrPick("RadioGroup1Item1")},
        {"Button2", kDocument},
        {"cb1", kDialog, nullptr, OnEffect("Threshold")},
        {"Image2", kDialog, nullptr, OnEffect("Bark")},
        // An icon of the category list chooses and runs its effect.
        {"icon list", kDocument | kPage, nullptr, {},
         [this]() -> std::string {
           for (const auto& p : G->Panels()) {
             const auto found = p.List->findItems("Brick", Qt::MatchExactly);
             if (found.isEmpty()) continue;
             if (!p.List->isVisible()) return "the list of Brick is collapsed";
             QTest::mouseClick(p.List->viewport(), Qt::LeftButton, {},
                               p.List->visualItemRect(found.front()).center());
             return {};
           }
           return "no icon of Brick";
         }},
        // The options.
        {"CheckBox6", kWindow, nullptr, {}, {}, {},
         [this] { ClickOrPick("CheckBox6")(); }},  // the tiled view closed again
        {"CheckBox7", kDocument},
        {"Slider80", kDocument, nullptr, {}, SliderKey("Slider80", Qt::Key_End)},
        {"btnUndo", kDocument},
        {"Image3", kMessage},
        // Buttons of stage-edit mode: hidden in plain mode.
        {"btnGenerate", 0, "a stage-edit mode button, hidden in plain mode"},
        {"btnAdd", 0, "a stage-edit mode button, hidden in plain mode"},
        {"btnLibrary", 0, "a stage-edit mode button, hidden in plain mode"},
        {"CBEffect", 0, "a stage-edit mode option, hidden in plain mode"},
        {"btnMI", 0, "hidden, and does nothing"},
        {"btnMP", 0, "hidden, and does nothing"},
        {"Image1", 0, "on the Glass page, which only the stage editor offers, where the picture buttons are hidden"},
        {"Image4", 0, "on the Halftone page, which only the stage editor offers, where the picture buttons are hidden"},
    };
    for (const char* stage : {"btnNew", "btnDelete", "btnUp", "btnDown", "btnFUndo", "btnFRedo", "btn2_1", "btn1_1",
                              "btn1_2", "btn1_4"})
      rows.push_back({stage, 0, "the stage editor's panel is hidden in plain mode"});
    for (const char* item : {"mnShowAll", "mnHideAll", "mnClear", "mnCopyAll", "mnCut", "mnCopy", "mnPaste"})
      rows.push_back({item, 0, "the stage tree's pop-up: the tree is hidden in plain mode"});
    for (const char* item : {"mnCopyGradient", "mnPasteGradient", "mnRandomizeGradient"})
      rows.push_back({item, 0, "the gradient editors are on pages that only the stage editor offers"});
    const std::vector<TGalleryRow> categories = CategoryRows();
    rows.insert(rows.end(), categories.begin(), categories.end());
    ExpectComplete(Joined(rows, closing), kPlainSamples, kStageSamples);
    RunTable(rows);
  });
  InPlainGallery("mnGaussianBlur3", [&] { RunTable({closing[0]}); });
  beforeCancel = Document();
  InPlainGallery("mnGaussianBlur3", [&] { RunTable({closing[1]}); });
}

// ==================================================================== the stage editor

// The stage editor as the tool palette's Parameters opens it on a stage tool
// of family 044 (modeless). The photo changes only through "&Generate" (and
// the make-seamless option, whose pass goes into the photo); the other
// commands work on the stage list and the preview. OK keeps the list (asking
// first whether to save a modified one as a tool) and applies nothing to the
// photo: what "&Generate" put there stays, Cancel takes it back.
TEST_F(GallerySweep, StageEditorFromThePaletteParameters) {
  const uint64_t atOpen = Document();
  OpenStageEditor("Painted Relief");
  ASSERT_EQ(G->EditTree->topLevelItemCount(), 3);
  const auto stages = [this] { return G->EditTree->topLevelItemCount(); };
  uint64_t presets = 0;
  std::vector<TGalleryRow> rows = {
      // The tree: a click on a stage's name loads it into the page, one on
      // its first column switches it and runs the list.
      {"EditTree name", kPage, nullptr, {}, ClickStage(1, 1)},
      {"EditTree toggle", kTree, nullptr, {}, ClickStage(0, 0)},
      {"mnHideAll", kTree},
      {"mnShowAll", kTree},
      {"btnNew", kTree},
      {"btnUp", kTree},
      {"btnDown", kTree},
      {"btnDelete", kTree},
      {"btnFUndo", kTree},
      {"btnFRedo", kTree},
      {"mnCopy", 0, nullptr, [this] { G->Editor().Clipboard.clear(); }, {},
       [this](const TSweepOutcome&) { return PasteOffered(); }},
      {"mnPaste", kTree},
      {"mnCut", kTree},
      {"mnCopyAll", 0, nullptr, [this] { G->Editor().Clipboard.clear(); }, {},
       [this](const TSweepOutcome&) { return PasteOffered(); }},
      {"mnClear", kTree, nullptr, {}, {},
       [&](const TSweepOutcome&) -> std::string { return stages() == 0 ? "" : "stages are left"; }},
      // The preview's zoom.
      {"btn2_1", kPreview, nullptr, [this] { AtLeastOneStage(); }},
      {"btn1_2", kPreview},
      {"btn1_4", kPreview},
      {"btn1_1", kPreview},
      // "&Generate" renders the list into the photo; Undo compares.
      {"btnGenerate", kDocument},
      {"btnUndo", kDocument},
      // The effect of the focused stage, and the pages' controls.
      {"ComboBox", kPreview, nullptr, {}, ChooseEffect("Crystallize")},
      {"Slider66", kPreview, nullptr, {}, SliderKey("Slider66", Qt::Key_End)},
      {"Button9", kPreview},
      {"cbBlendMode1", kPreview, nullptr, OnEffect("From Image Source"),
       [this] {
         return Choose(qobject_cast<QComboBox*>(Widget("cbBlendMode1")), "cbBlendMode1", "Difference");
       }},
      {"RadioButton2", kPreview, nullptr, OnEffect("Watercolor Painting")},
      // The gradient editors' pop-up: a gradient copied from the Wood page
      // is pasted on the ReColor page.
      {"mnCopyGradient", 0, nullptr,
       [this] {
         OnEffect("Wood")();
         GradientClipboard().Clear();
       },
       {},
       [this](const TSweepOutcome&) -> std::string {
         return PickFromGradient(G->mnPasteGradient, false).empty() ? "" : "Paste Gradient is not offered";
       }},
      {"mnPasteGradient", kPreview, nullptr, OnEffect("Colors Change")},
      {"mnRandomizeGradient", kDialog},
      {"GradientEditor4", kDialog, nullptr, {},
       [this]() -> std::string {
         auto* e = qobject_cast<TGradientEditor*>(Widget("GradientEditor4"));
         if (const std::string why = Reach(e, "GradientEditor4"); !why.empty()) return why;
         const QPoint stop = QRect(QPoint(e->Model().StopBox(0).Left, e->Model().StopBox(0).Top),
                                   QPoint(e->Model().StopBox(0).Right - 1, e->Model().StopBox(0).Bottom - 1))
                                 .center();
         QTest::mouseClick(e, Qt::LeftButton, {}, stop);
         QTest::mouseDClick(e, Qt::LeftButton, {}, stop);
         return {};
       }},
      {"Button22", kDialog},
      // An effect whose texture pack is not installed offers its download.
      {"texture pack page", kDialog | kWindow, nullptr, {}, ChooseEffect("Brush Stroke Texture"),
       [](const TSweepOutcome& o) -> std::string {
         for (const auto& list : {o.Dialogs, o.Windows})
           for (const std::string& w : list)
             if (w.find("\"Download Texture Pack\"") != std::string::npos) return {};
         return "no \"Download Texture Pack\" page";
       },
       // The pack is installed from here on: the stage list now holds the
       // effect, and the later runs draw it.
       [] {
         for (const char* pack : {"TP22", "TP23", "TP24"}) {
           const std::filesystem::path marker = TexturePackMarkerFile(pack);
           std::filesystem::create_directories(marker.parent_path());
           WriteFileAtomic(marker, "");
         }
       }},
      // The options.
      {"CheckBox6", kWindow, nullptr, {}, {}, {}, [this] { ClickOrPick("CheckBox6")(); }},
      {"CheckBox7", kDocument},
      {"Slider80", kDocument, nullptr, {}, SliderKey("Slider80", Qt::Key_End)},
      {"Image3", kMessage},
      {"btnLibrary", kDialog},
      {"btnAdd", kDialog, nullptr, {}, {},
       [](const TSweepOutcome& o) -> std::string {
         for (const std::string& d : o.Dialogs)
           if (d.find("TAddForm") != std::string::npos) return {};
         return "no Add to ToolPalette dialog";
       }},
      // Turns the family-044 tool into a family-043 one: its record is
      // stored again (the stage runs write snapshot files meanwhile: the
      // preset store itself must change).
      // The recomposed code is the tool the gallery holds: its tool-palette
      // watch has no new tool to take, which would run the list again and
      // undo what the user does next, at a moment of its own.
      {"CBEffect", kFiles, nullptr, [&] { presets = FileFingerprint(PresetCopy()); }, {},
       [&](const TSweepOutcome&) -> std::string {
         if (FileFingerprint(PresetCopy()) == presets) return "the tool's record was not stored";
         return G->Editor().ToolCodeAtShow == TextureState().CurrentTextureCode
                    ? ""
                    : "the tool-palette watch takes the recomposed tool as a new one";
       }},
      {"Image1", 0, "hidden in stage-edit mode"},
      {"Image2", 0, "hidden in stage-edit mode"},
      {"Image4", 0, "hidden in stage-edit mode"},
      {"btnMI", 0, "hidden, and does nothing"},
      {"btnMP", 0, "hidden, and does nothing"},
  };
  rows = Joined(rows, CategoryRows());
  rows = Joined(rows, {
      // The list is modified: OK asks whether to save it; Cancel keeps the
      // editor open.
      {"close question Cancel", kMessage, nullptr, [this] { Answer = QMessageBox::Cancel; }, ClickOrPick("btnOk"),
       [this](const TSweepOutcome& o) -> std::string {
         return !Asked(o).empty() ? Asked(o) : G->isVisible() ? "" : "the editor closed";
       }},
      // Cancel takes back what "&Generate" put into the photo.
      {"btnCancel", kClosed, nullptr, [this] { Answer = QMessageBox::No; }, {},
       [&](const TSweepOutcome&) -> std::string {
         return Document() == atOpen ? "" : "the photo keeps the generated stages";
       }},
  });
  // OK, on an opening of its own: the editor closes, the photo is as it was.
  const TGalleryRow ok{"btnOk", kClosed, nullptr, {}, {}, [&](const TSweepOutcome&) -> std::string {
                         return Document() == atOpen ? "" : "OK changed the photo";
                       }};
  ExpectComplete(Joined(rows, {ok}), kStageSamples, kPlainSamples);
  RunTable(rows);
  CloseStageEditor();

  OpenStageEditor("Painted Relief");
  RunTable({ok});
  CloseStageEditor();
}

// The question asked when a modified stage list closes, answered No (the
// editor closes) and Yes (the list is saved as a tool of the user's); the
// answer Cancel is a row of the editor's table.
TEST_F(GallerySweep, StageEditorCloseQuestion) {
  OpenStageEditor("Painted Relief");
  RunTable({{"close question No", kMessage, nullptr, ModifiedAndAnswer(QMessageBox::No), ClickOrPick("btnOk"),
             [this](const TSweepOutcome& o) -> std::string {
               return !Asked(o).empty() ? Asked(o) : G->isVisible() ? "the editor stays open" : "";
             }}});
  CloseStageEditor();

  OpenStageEditor("Painted Relief");
  const size_t tools = UserToolFiles();
  Respond = [](QWidget& w) {
    if (auto* add = qobject_cast<TAddForm*>(&w)) add->btnOK->click();
  };
  RunTable({{"close question Yes", kMessage, nullptr, ModifiedAndAnswer(QMessageBox::Yes), ClickOrPick("btnOk"),
             [&](const TSweepOutcome& o) -> std::string {
               if (!Asked(o).empty()) return Asked(o);
               return UserToolFiles() > tools ? "" : "no tool file was written in the user's tool folder";
             }}});
  Respond = nullptr;
  CloseStageEditor();
}

// The modal path: the texture parameters dialog's "Edit Parameters" on a
// family-043 tool opens the stage editor modally (Generate, Add, Send and
// Effect hidden). OK hands the edited list back to the dialog, whose preview
// then shows it; Cancel drops the edit.
TEST_F(GallerySweep, StageEditorFromEditParameters) {
  ChooseTool("Lava Flow");
  ToolPal().btnParameters->click();
  TParametersForm* parameters = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (parameters = ParametersDialog()) != nullptr; }));
  parameters->PageControl->setCurrentWidget(parameters->TabSheet1);
  ASSERT_TRUE(WaitFor([&] { return parameters->btnEdit->isVisible() && parameters->btnEdit->isEnabled(); }));
  const uint64_t shown = PictureOf(parameters->Image);
  const auto editParameters = [&] { parameters->btnEdit->click(); };
  InModalGallery("Edit Parameters", editParameters, [&] {
    EXPECT_TRUE(G->Run().FlagModal);
    std::vector<TGalleryRow> rows = {
        {"EditTree toggle", kTree, nullptr, {}, ClickStage(0, 0)},
        {"btnGenerate", 0, "hidden when the editor is opened modally"},
        {"btnAdd", 0, "hidden when the editor is opened modally"},
        {"btnLibrary", 0, "hidden when the editor is opened modally"},
        {"CBEffect", 0, "hidden when the editor is opened modally"},
        {"btnOk", kClosed},
    };
    RunTable(rows);
  });
  EXPECT_NE(PictureOf(parameters->Image), shown) << "the dialog's preview does not show the edited stages";
  const uint64_t edited = PictureOf(parameters->Image);
  InModalGallery("Edit Parameters", editParameters, [&] {
    RunTable({{"EditTree toggle", kTree, nullptr, {}, ClickStage(1, 0)}, {"btnCancel", kClosed}});
  });
  EXPECT_EQ(PictureOf(parameters->Image), edited) << "Cancel did not drop the edit";
  parameters->close();
}

}  // namespace
}  // namespace qtx::test
