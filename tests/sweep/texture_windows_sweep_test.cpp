// Every command of the texture windows, tried through the running program
// with a document open: the tool palette (its tool bar, search box, tree,
// tabs, page buttons, the buttons' pop-up menu and the caption's buttons)
// with the window its Parameters command opens for each kind of tool, and
// the organizer it opens; the texture parameters dialog in each of its
// layouts; the variations window. Besides what the shared sweep sees
// (windows, dialogs, messages, documents, settings, files, status line),
// each window's own face is watched: the palette's tree, tabs, page and
// search history, the parameters dialog's preview and controls, the
// variations window's tiles, the organizer's folders and list.
// QTX_SWEEP_VERBOSE=1 prints what every row did and how long it took.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <sstream>

#include "codecs/jpeg_codec.h"
#include "document/forms/color_button.h"
#include "document/forms/rgb_panel_widget.h"
#include "document/forms/slider_control.h"
#include "effects/effect_services.h"
#include "engine/engine_instance.h"
#include "engine/gradient_string.h"
#include "engine/texture_parameters_state.h"
#include "gr32/qimage_view.h"
#include "sweep/sweep_support.h"
#include "test_support.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/tool_organizer_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx::test {
namespace {

namespace fs = std::filesystem;

// A tool of the shipped palette: its gallery, toolbox and name.
struct TTool {
  const char* Gallery;
  const char* Group;
  const char* Name;
};
constexpr TTool kCopperOvals{"Textures", "Mixable", "Copper Ovals"};  // family 042 over MAP family 30
constexpr TTool kAmberFlames{"Textures", "Mixable", "Amber Flames"};  // another of the kind, to mix
constexpr TTool kGreyMarble{"Naturals", "Material", "Grey Marble"};   // a pattern with a random part
constexpr TTool kOldPhoto{"Effects", "Colors Change", "Old Photo"};   // colour map, family 998
constexpr TTool kLeaf{"Naturals", "Divers 9", "Leaf"};                // clipart, family 996
constexpr TTool kSoftSquare{"Naturals", "Divers 10", "Soft Square"};  // frame, family 994
constexpr TTool kCrystalJade{"Effects", "Stages", "Crystal Jade"};    // stage list, family 044
constexpr TTool kLavaFlow{"Effects", "Stages", "Lava Flow"};          // stage list over MAP family 1: 043
constexpr TTool kCreamFlow{"Gradients", "Gradient 3", "Cream Flow"};  // gradient, family 500
constexpr TTool kLavaStripes{"Gradients", "Gradient 3", "Lava Stripes"};
constexpr TTool kFallingLeaves{"Naturals", "Multiclipart 1", "Falling Leaves"};  // clipart scatter, 995
// The user's own tools under My Tools, for the organizer.
constexpr const char* kCategory = "Sweep";
constexpr const char* kGroupRocks = "Rocks";
constexpr const char* kGroupMoss = "Moss";

uint64_t ImageHash(const QImage& image) {
  if (image.isNull()) return 0;
  const QImage i = image.convertToFormat(QImage::Format_ARGB32);
  uint64_t h = SweepMix(0xCBF29CE484222325ull, uint64_t(i.width()) << 32 | uint32_t(i.height()));
  for (int y = 0; y < i.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(i.constScanLine(y));
    for (int x = 0; x < i.width(); ++x) h = SweepMix(h, line[x]);
  }
  return h;
}

// An object as a failure names it: class, name, text and its parents.
std::string Describe(const QObject* o) {
  if (!o) return "(none)";
  std::string s = o->metaObject()->className();
  if (!o->objectName().isEmpty()) s += " " + o->objectName().toStdString();
  if (auto* a = qobject_cast<const QAction*>(o)) s += " \"" + a->text().toStdString() + "\"";
  if (auto* b = qobject_cast<const QAbstractButton*>(o)) s += " \"" + b->text().toStdString() + "\"";
  for (const QObject* p = o->parent(); p; p = p->parent())
    s += " in " + std::string(p->metaObject()->className()) + " " + p->objectName().toStdString();
  return s;
}

// Picks a file in an open file dialog and accepts it, as a user does.
int ChooseFile(QFileDialog& d, const fs::path& file) {
  d.setDirectory(QString::fromStdString(file.parent_path().string()));
  d.selectFile(QString::fromStdString(file.filename().string()));
  static_cast<QDialog&>(d).accept();
  return QDialog::Accepted;
}

// Two steps as one.
std::function<void()> Then(std::function<void()> first, std::function<void()> second) {
  return [first, second] {
    first();
    second();
  };
}

// What a window shows, field by field ("parameters.preview", ...).
using TFace = std::map<std::string, std::string>;

// One command of a window's table: what the user triggers and how, what it
// needs set up first, the dialogs' answers, and what must be seen afterwards,
// pieces of the outcome's description joined by " & ": "dialog[qtx::TColorForm",
// "documents", "message[", "shown:parameters.preview" (a field of the
// window's face changed), ... An inert row gives its reason instead, and its
// command must not be offered (hidden or disabled).
struct TRow {
  std::string Name = {};
  QObject* Command = nullptr;
  std::function<void()> Trigger = {};
  std::string Expect = {};
  const char* InertBecause = nullptr;
  std::function<void()> Prepare = {};
  std::function<void(QWidget&)> Respond = {};
  std::function<int(QFileDialog&)> FileDialog = {};
  std::function<void()> Check = {};
  // A piece the outcome must not hold ("message[": the command must not end
  // in a message box).
  std::string Forbid = {};
};

struct TRowOutcome {
  TSweepOutcome Base;
  TFace Before, After;
  std::string Describe() const {
    std::string s = Base.Describe();
    if (s == " nothing") s.clear();
    for (const auto& [field, value] : After) {
      const auto was = Before.find(field);
      if (was == Before.end() || was->second != value) s += " shown:" + field + "=" + value.substr(0, 80);
    }
    return s.empty() ? " nothing" : s;
  }
};

// Every piece of `expect` (pieces joined by " & ") is in the outcome.
bool Seen(const TRowOutcome& o, const std::string& expect) {
  const std::string seen = o.Describe();
  size_t from = 0;
  while (true) {
    const size_t end = expect.find(" & ", from);
    if (seen.find(expect.substr(from, end - from)) == std::string::npos) return false;
    if (end == std::string::npos) return true;
    from = end + 3;
  }
}

class TextureWindowsSweep : public TSweepFixture {
 protected:
  void SetUp() override {
    // What the program's start sets up before its main window: the gradient
    // presets, the engine, the preset store and the texture recipes. The
    // user's data (the preset store's scratch sections, the trash) go to a
    // folder of their own, outside the watched test folder.
    SetUserDataFolderOverride(FUserData.Path);
    FTools.emplace();
    TSweepFixture::SetUp();
    MakeUserTools();
    ToolPal().UpDateToolPal();
    Picture = dir.Path / "pictures" / "sweep picture.png";
    fs::create_directories(Picture.parent_path());
    QImage picture(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, 255 - x * 2));
    ASSERT_TRUE(picture.save(QString::fromStdString(Picture.string()), "PNG"));
    ASSERT_NE(form->CreateNewImage(64, 48, 0xFF808080u), nullptr);
    TextureState().KeepSeed = false;
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    CloseModelessWindows();
    // The palette (one for the whole run) unpinned, on its first page.
    ToolPal().SetPinned(false);
    ToolPal().SetFilterFocus(kCopperOvals.Gallery, kCopperOvals.Group, kCopperOvals.Name);
    TSweepFixture::TearDown();
    FTools.reset();
    SetUserDataFolderOverride({});
  }

  // The user's tools under My Tools: three rocks and an empty group.
  void MakeUserTools() {
    const fs::path group = OrganizerRoot() / kCategory / kGroupRocks;
    auto tool = [&group](const char* name, TColor32 colour) {
      fs::create_directories(group);
      TBitmap32 icon(60, 64);
      icon.Clear(colour);
      WriteBytes(group / name,
                 ComposeToolFile(EncodeJpeg(icon, 90), "[Info]\r\nTag=301042421\r\nQTX=12120\r\nTPack=\r\n"));
    };
    tool("Granite.qvx", 0xFF806050u);
    tool("Basalt.qvx", 0xFF303040u);
    tool("Marble.qvx", 0xFFE0E0D0u);
    fs::create_directories(OrganizerRoot() / kCategory / kGroupMoss);
  }

  // A click on an item of a menu: the menu closes, then the item runs.
  static void ClickItem(QAction* item) {
    for (QObject* o : item->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(o); menu && menu->isVisible()) menu->hide();
    item->trigger();
  }
  static std::function<void()> Click(QAbstractButton* b) {
    return [b] { QTest::mouseClick(b, Qt::LeftButton); };
  }
  // A radio button or check box clicked on its mark.
  static std::function<void()> ClickMark(QAbstractButton* b) {
    return [b] { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); };
  }

  // ---------------------------------------------------------------- the palette

  // The palette as the user works with it: unrolled (the mouse crossed its
  // caption).
  TToolPal& Palette() {
    TToolPal& p = ToolPal();
    if (p.RolledUp()) p.RollUp();
    return p;
  }
  TPaletteButtonImage* PageButton(int32_t tag) {
    for (TPaletteButtonImage* b : ToolPal().Buttons)
      if (b->isVisible() && b->property("Tag").toInt() == tag) return b;
    return nullptr;
  }
  // The tool's toolbox opened and its button clicked.
  void Choose(const TTool& tool) {
    TToolPal& p = Palette();
    p.SetFilterFocus(tool.Gallery, tool.Group, "");
    const TToolPaletteModel& m = p.Model();
    for (size_t i = 0; i < m.Page.Buttons.size() && i < p.Buttons.size(); ++i)
      if (m.Page.Buttons[i].Visible && m.Page.Buttons[i].Name == tool.Name) {
        QTest::mouseClick(p.Buttons[i], Qt::LeftButton, {}, QPoint(40, 50));
        return;
      }
    ADD_FAILURE() << "no button " << tool.Name;
  }
  // The tool chosen, and the palette's commands offered for it.
  std::function<void()> Chosen(const TTool& tool) {
    return [this, tool] {
      CloseModelessWindows();
      Choose(tool);
      ASSERT_TRUE(WaitFor([] { return ToolPal().btnEngage->isEnabled(); }));
    };
  }
  // The palette's pop-up menu, opened by a right click on the current tool.
  void OpenPalettePopup() {
    TPaletteButtonImage* b = PageButton(ToolPal().Model().Page.State.BtnClick);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::RightButton, {}, QPoint(40, 50));
    ASSERT_TRUE(WaitFor([] { return ToolPal().ToolPalPopupMenu->isVisible(); }));
  }
  void PaletteFace(TFace& f) {
    TToolPal& p = ToolPal();
    f["palette.visible"] = p.isVisible() ? "shown" : "hidden";
    f["palette.rolled"] = p.RolledUp() ? "strip" : "full";
    f["palette.pin"] = std::to_string(p.Pinned()) + std::to_string(p.RACaptionButton1->property("Tag").toInt());
    QTreeWidgetItem* c = p.TreeNT1->currentItem();
    f["palette.tree"] = std::to_string(p.TreeNT1->topLevelItemCount()) + " nodes, at " +
                        (c ? (c->parent() ? c->parent()->text(0).toStdString() + "/" : "") + c->text(0).toStdString()
                           : std::string("none"));
    std::string tabs;
    for (int i = 0; i < p.TabControl1->count(); ++i)
      tabs += (i == p.TabControl1->currentIndex() ? "*" : "") + p.TabControl1->tabText(i).toStdString() + "|";
    f["palette.tabs"] = tabs;
    std::string page;
    for (TPaletteButtonImage* b : p.Buttons)
      if (b->isVisible()) page += b->toolTip().toStdString() + ":" + std::to_string(ImageHash(AsQImage(b->Card)) % 1000003) + " ";
    f["palette.page"] = page;
    std::string search = p.ComboBox->currentText().toStdString() + " of";
    for (int i = 0; i < p.ComboBox->count(); ++i) search += " " + p.ComboBox->itemText(i).toStdString();
    f["palette.search"] = search;
  }

  // ---------------------------------------------------------------- the parameters dialog

  TParametersForm* Parameters() { return form->findChild<TParametersForm*>(); }
  // The dialog opened by the palette's Parameters on the tool (none when it
  // did not open).
  TParametersForm* OpenParameters(const TTool& tool) {
    if (TParametersForm* w = Parameters(); w && w->isVisible()) w->btnClose->click();
    Chosen(tool)();
    QTest::mouseClick(ToolPal().btnParameters, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([this] { return Parameters() && Parameters()->isVisible() && ParametersForm().FlagFocused; }))
        << tool.Name;
    FParametersTool = tool.Name;
    return Parameters();
  }
  // The dialog on the tool (opened again when it shows another), on one of
  // its pages.
  std::function<void()> On(const TTool& tool, QWidget* TParametersForm::*page = nullptr) {
    return [this, tool, page] {
      TParametersForm* w = Parameters();
      if (!w || !w->isVisible() || FParametersTool != tool.Name) w = OpenParameters(tool);
      if (w && page) ShowPage(*w, w->*page);
    };
  }
  // A page of the dialog shown by a click on its tab.
  static void ShowPage(TParametersForm& w, QWidget* page) {
    const int index = w.PageControl->indexOf(page);
    ASSERT_GE(index, 0);
    if (w.PageControl->currentIndex() == index) return;
    QTabBar* bar = w.PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(w.PageControl->currentIndex(), index);
  }
  // A drop-down button pressed: its menu pops up and runs until it is
  // closed, which the poll here does once it has seen it.
  void ClickDropDown(QToolButton* button) {
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup) return;
      DropDowns += (popup == button->menu() ? button->objectName().toStdString() : Describe(popup)) + " ";
      popup->close();
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // A drop-down menu opened without waiting in it: its items take their
  // states and it shows.
  static void PopUp(QMenu* menu, QWidget* button) {
    OpenMenu(menu);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  }
  // Runs `command`, which waits for a tool picked in the palette: once the
  // dialog waits, the tool's button is clicked.
  void PickInPalette(const std::function<void()>& command, const TTool& tool) {
    QTimer poll;
    poll.setInterval(5);
    bool picked = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!ParametersForm().FlagMix || picked) return;
      picked = true;
      Choose(tool);
    });
    poll.start();
    command();
    EXPECT_TRUE(picked) << tool.Name;
    // The dialog is shown again on the new texture (a mix closes and
    // reopens it) once the pick has ended.
    FParametersTool.clear();
    EXPECT_TRUE(WaitFor([this] { return Parameters() && Parameters()->isVisible() && ParametersForm().FlagFocused; }));
  }
  void ParametersFace(TFace& f) {
    TParametersForm* w = Parameters();
    f["parameters.visible"] = w && w->isVisible() ? "shown" : "closed";
    if (!w || !w->isVisible()) return;
    f["parameters.title"] = w->windowTitle().toStdString();
    f["parameters.preview"] = std::to_string(ImageHash(w->Image->pixmap().toImage()) % 1000003);
    std::ostringstream s;
    for (TSlider* sl : {w->SliderR1, w->SliderR2, w->SliderR3, w->SliderSmooth, w->SliderStripes, w->SliderTwist,
                        w->SliderTransparence})
      s << sl->Value() << (sl->isHidden() ? "h" : "") << ",";
    for (size_t k = 0; k < 9; ++k)
      s << w->SliderP[k]->Value() << (w->SliderP[k]->isHidden() ? "h" : "") << "/" << w->SliderMAP[k]->Value()
        << (w->SliderMAP[k]->isHidden() ? "h" : "") << ",";
    f["parameters.sliders"] = s.str();
    f["parameters.mode"] = std::to_string(w->SliderGS->Value());
    std::string colours, down;
    for (size_t k = 0; k < 4; ++k) {
      colours += std::to_string(w->MapCl[k]->Color()) + "/" + std::to_string(w->PCl[k]->Color()) + ",";
      down += std::string(w->MapCl[k]->Down() ? "A" : "-") + (w->PCl[k]->Down() ? "B" : "-");
    }
    f["parameters.colours"] = colours;
    f["parameters.chosen colour"] = down;
    f["parameters.auto preview"] = w->AutoPreview->isChecked() ? "down" : "up";
    f["parameters.gradient"] = GradientToString(ParametersForm().GradientEditor);
    f["parameters.paste"] = w->Model().PasteEnabled() ? "offered" : "not offered";
    f["parameters.files"] = w->FileListBox->toPlainText().toStdString();
    f["parameters.clipart"] = std::to_string(w->NumberEdit->value()) + "," + std::to_string(w->Rotation->checkedId()) +
                              "," + std::to_string(w->Size->checkedId()) + "," + std::to_string(w->DrawMode->checkedId()) +
                              "," + std::to_string(w->DrawModeCB->isChecked());
    std::string tabs;
    for (int i = 0; i < w->PageControl->count(); ++i) tabs += w->PageControl->isTabVisible(i) ? "1" : "0";
    f["parameters.tabs"] = tabs + " at " + std::to_string(w->PageControl->currentIndex());
    f["parameters.menus"] = DropDowns;
  }

  // ---------------------------------------------------------------- the variations window

  void VariationsFace(TFace& f) {
    TVariations* v = VariationsIfMade();
    f["variations.visible"] = v && v->isVisible() ? "shown" : "closed";
    if (!v || !v->isVisible()) return;
    std::string tiles, selection;
    for (int k = 1; k <= 9; ++k) {
      tiles += std::to_string(SweepHash(v->Model.Tile(k)) % 1000003) + ",";
      selection += v->Model.TileSelected(k) ? "*" : "-";
    }
    f["variations.tiles"] = tiles;
    f["variations.selection"] = selection;
    f["variations.mutation"] = std::string(v->Panel->isVisible() ? "shown " : "hidden ") + std::to_string(v->height());
  }

  // ---------------------------------------------------------------- the organizer

  // The organizer is modal: its commands are swept while it is up, from the
  // sweep's answer to it. A poll of its own records and closes the dialogs
  // they open.
  static void OrganizerFace(TfmBrowser& b, TFace& f) {
    f["organizer.visible"] = b.isVisible() ? "shown" : "closed";
    std::string tree;
    for (QTreeWidgetItemIterator it(b.dtMain); *it; ++it) tree += (*it)->text(0).toStdString() + "|";
    if (QTreeWidgetItem* c = b.dtMain->currentItem()) tree += " at " + c->text(0).toStdString();
    f["organizer.tree"] = tree;
    std::string list;
    for (int i = 0; i < b.lvBrowse->count(); ++i)
      list += b.lvBrowse->item(i)->text().toStdString() + (b.lvBrowse->item(i)->isSelected() ? "*" : "") + "|";
    f["organizer.list"] = list;
  }
  // A folder clicked in the organizer's tree, its parents opened first (the
  // root "My Tools" holds the path's first folder).
  static void ClickFolder(TfmBrowser& b, const QStringList& path) {
    ASSERT_GT(b.dtMain->topLevelItemCount(), 0);
    QTreeWidgetItem* item = b.dtMain->topLevelItem(0);
    for (const QString& name : path) {
      item->setExpanded(true);
      QTreeWidgetItem* child = nullptr;
      for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == name) child = item->child(i);
      ASSERT_NE(child, nullptr) << name.toStdString();
      item = child;
    }
    b.dtMain->scrollToItem(item);
    QTest::mouseClick(b.dtMain->viewport(), Qt::LeftButton, {}, b.dtMain->visualItemRect(item).center());
    ASSERT_EQ(b.dtMain->currentItem(), item);
  }
  // A tool clicked in the organizer's list.
  static void ClickTool(TfmBrowser& b, const QString& caption) {
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < b.lvBrowse->count(); ++i)
      if (b.lvBrowse->item(i)->text() == caption) item = b.lvBrowse->item(i);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    QTest::mouseClick(b.lvBrowse->viewport(), Qt::LeftButton, {}, b.lvBrowse->visualItemRect(item).center());
  }
  // The pop-up menu of the tree or of the list, opened by a right click on
  // its current item.
  static void ContextMenu(TfmBrowser& b, bool tree) {
    QMenu* menu = tree ? b.pomDirectory : b.popThumbnails;
    if (tree) {
      QTreeWidgetItem* c = b.dtMain->currentItem();
      emit b.dtMain->customContextMenuRequested(c ? b.dtMain->visualItemRect(c).center() : QPoint(5, 5));
    } else {
      const QList<QListWidgetItem*> s = b.lvBrowse->selectedItems();
      emit b.lvBrowse->customContextMenuRequested(s.isEmpty() ? QPoint(5, 5) : b.lvBrowse->visualItemRect(s[0]).center());
    }
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
  }
  // The organizer's File menu, opened from its menu bar.
  static void FileMenu(TfmBrowser& b) {
    OpenMenu(b.FileMenu);
    b.FileMenu->popup(b.mapToGlobal(QPoint(0, 0)));
  }

  void SweepOrganizer(TfmBrowser& b) {
    OrganizerSeen = true;
    const fs::path rocks = OrganizerRoot() / kCategory / kGroupRocks;
    const fs::path moss = OrganizerRoot() / kCategory / kGroupMoss;
    auto answerText = [](const char* text) {
      return [text](QWidget& w) {
        if (auto* d = qobject_cast<QInputDialog*>(&w)) {
          d->setTextValue(text);
          d->accept();
        }
      };
    };
    auto onTool = [&b](const char* caption) {
      return [&b, caption] {
        ClickTool(b, caption);
        ContextMenu(b, false);
      };
    };
    auto onFolder = [&b](QStringList path) {
      return [&b, path] {
        ClickFolder(b, path);
        ContextMenu(b, true);
      };
    };
    const std::vector<TRow> rows = {
        {.Name = "dtMain: a click on a group", .Command = b.dtMain,
         .Trigger = [&b] { ClickFolder(b, {kCategory, kGroupRocks}); }, .Expect = "shown:organizer.list"},
        {.Name = "actThumbnailSelectAll", .Command = b.actThumbnailSelectAll,
         .Trigger = [&b] { ClickItem(b.actThumbnailSelectAll); }, .Expect = "shown:organizer.list",
         .Prepare = onTool("Granite.qvx")},
        {.Name = "mnProperty", .Command = b.mnProperty, .Trigger = [&b] { ClickItem(b.mnProperty); },
         .Expect = "dialog[qtx::TPropertyForm", .Prepare = onTool("Granite.qvx")},
        {.Name = "actRename (a tool)", .Command = b.actRename, .Trigger = [&b] { ClickItem(b.actRename); },
         .Expect = "files", .Prepare = onTool("Granite.qvx"), .Respond = answerText("Obsidian"),
         .Check = [rocks] { EXPECT_TRUE(fs::exists(rocks / "Obsidian.qvx")); }},
        {.Name = "actThumbnailMove", .Command = b.actThumbnailMove, .Trigger = [&b] { ClickItem(b.actThumbnailMove); },
         .Expect = "files", .Prepare = onTool("Basalt.qvx"),
         .Respond = [moss](QWidget& w) {
           auto* d = qobject_cast<TfmSelectDirectory*>(&w);
           if (!d) return;
           ASSERT_TRUE(d->DirectoryTree1->SetDirectory(moss));
           d->btnOK->click();
         },
         .Check = [moss] { EXPECT_TRUE(fs::exists(moss / "Basalt.qvx")); }},
        {.Name = "actDelete (a tool)", .Command = b.actDelete, .Trigger = [&b] { ClickItem(b.actDelete); },
         .Expect = "files", .Prepare = onTool("Marble.qvx"),
         .Check = [this, rocks] {
           EXPECT_FALSE(fs::exists(rocks / "Marble.qvx"));
           EXPECT_TRUE(fs::exists(FUserData.Path / "data" / "Trash" / "files" / "Marble.qvx"));
         }},
        {.Name = "actThumbnailRefresh", .Command = b.actThumbnailRefresh,
         .Trigger = [&b] { ClickItem(b.actThumbnailRefresh); }, .Expect = "shown:organizer.list",
         .Prepare = [&b, rocks, moss] {
           // A tool written meanwhile by another program.
           fs::copy_file(moss / "Basalt.qvx", rocks / "Gneiss.qvx");
           FileMenu(b);
         }},
        {.Name = "ImportTextures1", .Command = b.ImportTextures1, .Trigger = [&b] { ClickItem(b.ImportTextures1); },
         .Expect = "shown:organizer.list",
         .Prepare = [&b] {
           ClickFolder(b, {kCategory, kGroupRocks});
           FileMenu(b);
         },
         .FileDialog = [this](QFileDialog& d) { return ChooseFile(d, Picture); },
         .Check = [rocks] { EXPECT_TRUE(fs::exists(rocks / "sweep picture.qvx")); }},
        {.Name = "actDirectoryNewFolder", .Command = b.actDirectoryNewFolder,
         .Trigger = [&b] { ClickItem(b.actDirectoryNewFolder); }, .Expect = "shown:organizer.tree",
         .Prepare = onFolder({kCategory}), .Respond = answerText("Lichen"),
         .Check = [] { EXPECT_TRUE(fs::is_directory(OrganizerRoot() / kCategory / "Lichen")); }},
        {.Name = "actRename (a folder)", .Command = b.actRename, .Trigger = [&b] { ClickItem(b.actRename); },
         .Expect = "shown:organizer.tree", .Prepare = onFolder({kCategory, "Lichen"}), .Respond = answerText("Lichens"),
         .Check = [] { EXPECT_TRUE(fs::is_directory(OrganizerRoot() / kCategory / "Lichens")); }},
        {.Name = "actDelete (a folder)", .Command = b.actDelete, .Trigger = [&b] { ClickItem(b.actDelete); },
         .Expect = "shown:organizer.tree", .Prepare = onFolder({kCategory, "Lichens"}),
         .Check = [] { EXPECT_FALSE(fs::exists(OrganizerRoot() / kCategory / "Lichens")); }},
        {.Name = "actThumbnailViewImage", .Command = b.actThumbnailViewImage,
         .InertBecause = "\"View Image\" has no handler and its menu items are hidden"},
        {.Name = "CloseOrganizer", .Command = b.CloseOrganizer, .Trigger = [&b] { ClickItem(b.CloseOrganizer); },
         .Expect = "shown:organizer.visible=closed", .Prepare = [&b] { FileMenu(b); }},
    };
    ExpectComplete(&b, rows,
                   {{b.FileMenu->menuAction(), "the File menu's title: opens the menu whose items are rows"},
                    {b.popThumbnails->menuAction(), "a pop-up menu's own entry, in no menu"},
                    {b.pomDirectory->menuAction(), "a pop-up menu's own entry, in no menu"},
                    {b.MainMenu->findChild<QToolButton*>(), "the menu bar's overflow arrow, for menus that do not fit"}});
    for (const TRow& row : rows) {
      SCOPED_TRACE("organizer: " + row.Name);
      if (row.Prepare) row.Prepare();
      if (ExpectNotOffered(row)) continue;
      TRowOutcome o;
      OrganizerFace(b, o.Before);
      const uint64_t files = FolderFingerprint(dir.Path);
      {
        // The organizer is the modal window under test: it stays.
        TModalAnswerer answerer(o.Base.Dialogs, row.Respond, nullptr, &b);
        FileDialog = row.FileDialog;
        row.Trigger();
        FileDialog = nullptr;
        (void)WaitFor([&] {
          o.Base.FilesChanged = FolderFingerprint(dir.Path) != files;
          o.After.clear();
          OrganizerFace(b, o.After);
          return Seen(o, row.Expect);
        });
      }
      ExpectSeen(row, o);
      if (!b.isVisible()) break;
    }
    if (b.isVisible()) b.reject();
  }
  bool OrganizerSeen = false;

  // ---------------------------------------------------------------- running a table

  // An inert row's command is not offered: hidden, or disabled. True when
  // the row is inert (nothing more is done with it).
  static bool ExpectNotOffered(const TRow& row) {
    if (!row.InertBecause) return false;
    bool offered = false;
    if (auto* a = qobject_cast<QAction*>(row.Command)) offered = a->isVisible() && a->isEnabled();
    if (auto* w = qobject_cast<QWidget*>(row.Command)) offered = w->isVisible() && w->isEnabled();
    EXPECT_FALSE(offered) << row.Name << " is offered but inert: " << row.InertBecause;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    return true;
  }
  static void ExpectSeen(const TRow& row, const TRowOutcome& o) {
    const std::string seen = o.Describe();
    if (getenv("QTX_SWEEP_VERBOSE")) std::cerr << "  " << row.Name << ":" << seen << "\n";
    EXPECT_TRUE(Seen(o, row.Expect)) << row.Name << ": expected " << row.Expect << ", saw" << seen;
    if (!row.Forbid.empty()) {
      EXPECT_EQ(seen.find(row.Forbid), std::string::npos) << row.Name << ": " << row.Forbid << " unexpected in" << seen;
    }
    if (row.Check) row.Check();
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // Runs one row: its preparation, the command as the user gives it, and
  // what followed it (waiting, with the forms' bound, until its expected
  // effect shows).
  void RunRow(const TRow& row, const std::function<void(TFace&)>& face) {
    DropDowns.clear();
    if (row.Prepare) row.Prepare();
    if (ExpectNotOffered(row)) return;
    if (auto* a = qobject_cast<QAction*>(row.Command)) {
      EXPECT_TRUE(a->isVisible() && a->isEnabled()) << row.Name << ": not offered";
    }
    if (auto* w = qobject_cast<QWidget*>(row.Command)) {
      EXPECT_TRUE(w->isVisible() && w->isEnabled()) << row.Name << ": not offered";
    }
    TRowOutcome o;
    face(o.Before);
    Respond = row.Respond;
    FileDialog = row.FileDialog;
    const TSweepState before = State();
    o.Base = Sweep(row.Trigger, false);
    face(o.After);
    if (!Seen(o, row.Expect)) {
      // An effect that comes later (a window shown by a queued call).
      (void)WaitFor([&] {
        const TSweepOutcome late = Compare(before, State());
        o.Base.Windows = late.Windows;
        o.Base.DocumentsChanged = late.DocumentsChanged;
        o.Base.SettingsChanged = late.SettingsChanged;
        o.Base.FilesChanged = late.FilesChanged;
        o.Base.StatusChanged = late.StatusChanged;
        o.After.clear();
        face(o.After);
        return Seen(o, row.Expect);
      });
    }
    Respond = nullptr;
    FileDialog = nullptr;
    ExpectSeen(row, o);
  }

  void RunTable(const std::vector<TRow>& rows, const std::function<void(TFace&)>& face) {
    for (const TRow& row : rows) {
      SCOPED_TRACE(row.Name);
      QElapsedTimer clock;
      clock.start();
      RunRow(row, face);
      if (getenv("QTX_SWEEP_VERBOSE")) std::cerr << "    " << clock.elapsed() << " ms\n";
    }
  }

  // Every action and button of `window` is a row of the table or left out
  // for a reason; separators are no commands.
  static void ExpectComplete(QWidget* window, const std::vector<TRow>& rows,
                             const std::vector<std::pair<QObject*, std::string>>& leftOut) {
    std::set<const QObject*> covered;
    for (const TRow& r : rows) covered.insert(r.Command);
    for (const auto& [o, why] : leftOut) {
      EXPECT_NE(o, nullptr) << why;
      covered.insert(o);
    }
    std::vector<QObject*> all;
    for (QAction* a : window->findChildren<QAction*>())
      if (!a->isSeparator()) all.push_back(a);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) all.push_back(b);
    for (QObject* o : all)
      EXPECT_TRUE(covered.count(o)) << Describe(o) << " is neither a row of the table nor left out for a reason";
  }

  TTempDir FUserData;
  std::optional<TProgramTools> FTools;
  // The trash (where the organizer's deleted tools go) is the user's data
  // folder's: a temporary one.
  TScopedEnv FData{"XDG_DATA_HOME", (FUserData.Path / "data").string()};
  fs::path Picture;
  std::string FParametersTool;
  // The drop-down menus seen since the row began.
  std::string DropDowns;
};

// ---------------------------------------------------------------- the tool palette

TEST_F(TextureWindowsSweep, ToolPalette) {
  TToolPal& p = Palette();
  QToolButton* closeButton = nullptr;
  for (QToolButton* b : p.Caption->findChildren<QToolButton*>())
    if (b != p.RACaptionButton1) closeButton = b;
  ASSERT_NE(closeButton, nullptr);
  auto treeItem = [&p](const QString& text) {
    for (QTreeWidgetItemIterator it(p.TreeNT1); *it; ++it)
      if ((*it)->text(0) == text) return *it;
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  auto popupOn = [this](const TTool& tool) {
    return [this, tool] {
      Chosen(tool)();
      OpenPalettePopup();
    };
  };
  auto search = [&p](const char* text) {
    return [&p, text] {
      p.ComboBox->lineEdit()->selectAll();
      QTest::keyClicks(p.ComboBox->lineEdit(), text);
    };
  };
  const std::vector<TRow> rows = {
      {.Name = "the caption's close button", .Command = closeButton, .Trigger = Click(closeButton),
       .Expect = "shown:palette.visible=hidden",
       .Check = [&] {
         // "&ToolPalette" (F10) of the View menu brings it back.
         form->mToolPalette->trigger();
         EXPECT_TRUE(WaitFor([&] { return p.isVisible(); }));
         Palette();
       }},
      {.Name = "RACaptionButton1 (the pin)", .Command = p.RACaptionButton1, .Trigger = Click(p.RACaptionButton1),
       .Expect = "shown:palette.pin=11"},
      {.Name = "TreeNT1: a click on a gallery", .Command = p.TreeNT1,
       .Trigger = [&] {
         QTreeWidgetItem* item = treeItem("Naturals");
         ASSERT_NE(item, nullptr);
         p.TreeNT1->scrollToItem(item);
         QTest::mouseClick(p.TreeNT1->viewport(), Qt::LeftButton, {}, p.TreeNT1->visualItemRect(item).center());
       },
       .Expect = "shown:palette.tabs"},
      {.Name = "TreeNT1: a key goes to the next node and opens it", .Command = p.TreeNT1,
       .Trigger = [&] { QTest::keyClick(p.TreeNT1, Qt::Key_Down); }, .Expect = "shown:palette.tabs"},
      {.Name = "TabControl1: another tab", .Command = p.TabControl1,
       .Trigger = [&] {
         const int other = p.TabControl1->currentIndex() == 1 ? 0 : 1;
         QTest::mouseClick(p.TabControl1, Qt::LeftButton, {}, p.TabControl1->tabRect(other).center());
       },
       .Expect = "shown:palette.page",
       .Prepare = [&] { p.SetFilterFocus(kCopperOvals.Gallery, kCopperOvals.Group, kCopperOvals.Name); }},
      {.Name = "a click on a button", .Trigger = [this] { Choose(kAmberFlames); }, .Expect = "shown:palette.page",
       .Prepare = Chosen(kCopperOvals)},
      {.Name = "a double click on a button",
       .Trigger = [this] {
         QTest::mouseDClick(PageButton(ToolPal().Model().Page.State.BtnClick), Qt::LeftButton, {}, QPoint(40, 50));
       },
       .Expect = "documents", .Prepare = Chosen(kCopperOvals)},
      {.Name = "btnEngage", .Command = p.btnEngage, .Trigger = Click(p.btnEngage), .Expect = "documents",
       .Prepare = Chosen(kAmberFlames)},
      {.Name = "btnVariations", .Command = p.btnVariations, .Trigger = Click(p.btnVariations),
       .Expect = "window[qtx::TVariations", .Prepare = Chosen(kCopperOvals)},
      {.Name = "btnParameters (a texture)", .Command = p.btnParameters, .Trigger = Click(p.btnParameters),
       .Expect = "window[qtx::TParametersForm", .Prepare = Chosen(kCopperOvals)},
      {.Name = "btnParameters (a colour map, 998)", .Command = p.btnParameters, .Trigger = Click(p.btnParameters),
       .Expect = "dialog[qtx::TColorForm", .Prepare = Chosen(kOldPhoto)},
      {.Name = "btnParameters (a clipart, 996)", .Command = p.btnParameters, .Trigger = Click(p.btnParameters),
       .Expect = "dialog[qtx::TLoadClipartForm", .Prepare = Chosen(kLeaf)},
      {.Name = "btnParameters (a frame, 994)", .Command = p.btnParameters, .Trigger = Click(p.btnParameters),
       .Expect = "dialog[qtx::TLoadFrameForm", .Prepare = Chosen(kSoftSquare)},
      {.Name = "btnParameters (a stage list, 044)", .Command = p.btnParameters, .Trigger = Click(p.btnParameters),
       .Expect = "window[qtx::TFilterGalleryForm", .Prepare = Chosen(kCrystalJade)},
      {.Name = "btnOrganize", .Command = p.btnOrganize, .Trigger = Click(p.btnOrganize),
       .Expect = "dialog[qtx::TfmBrowser", .Prepare = [this] { CloseModelessWindows(); },
       .Respond = [this](QWidget& w) {
         if (auto* b = qobject_cast<TfmBrowser*>(&w)) SweepOrganizer(*b);
       },
       .Check = [this] { EXPECT_TRUE(OrganizerSeen); }},
      {.Name = "btnFind", .Command = p.btnFind, .Trigger = Click(p.btnFind), .Expect = "shown:palette.tree",
       .Prepare = search("Copper"), .Check = [&] { EXPECT_NE(treeItem("Search Result"), nullptr); }},
      {.Name = "ComboBox: Enter searches", .Command = p.ComboBox,
       .Trigger = [&] { QTest::keyClick(p.ComboBox->lineEdit(), Qt::Key_Return); }, .Expect = "shown:palette.page",
       .Prepare = search("Blue")},
      {.Name = "ComboBox: a history item searches", .Command = p.ComboBox,
       .Trigger = [&] { QTest::keyClick(p.ComboBox, Qt::Key_Down); }, .Expect = "shown:palette.page",
       .Prepare = [&] { p.ComboBox->setCurrentIndex(0); }},
      {.Name = "PopupEngage", .Command = p.PopupEngage, .Trigger = [&] { ClickItem(p.PopupEngage); },
       .Expect = "documents", .Prepare = popupOn(kCopperOvals)},
      {.Name = "PopupVariations", .Command = p.PopupVariations, .Trigger = [&] { ClickItem(p.PopupVariations); },
       .Expect = "window[qtx::TVariations", .Prepare = popupOn(kCopperOvals)},
      {.Name = "PopupParameters", .Command = p.PopupParameters, .Trigger = [&] { ClickItem(p.PopupParameters); },
       .Expect = "window[qtx::TParametersForm", .Prepare = popupOn(kCopperOvals)},
      {.Name = "PopupModify", .Command = p.PopupModify,
       .InertBecause = "\"Modify and Generate\" is invisible and has no handler", .Prepare = popupOn(kCopperOvals)},
      {.Name = "PopupProperties", .Command = p.PopupProperties, .InertBecause = "\"Properties\" is hidden and does nothing",
       .Prepare = popupOn(kCopperOvals)},
      {.Name = "PopupFind (\"Open containing group\" of a search result)", .Command = p.PopupFind,
       .Trigger = [&] { ClickItem(p.PopupFind); }, .Expect = "shown:palette.tabs",
       .Prepare = [&] {
         CloseModelessWindows();
         search("Amber")();
         QTest::mouseClick(p.btnFind, Qt::LeftButton);
         ASSERT_FALSE(p.Buttons.empty());
         QTest::mouseClick(p.Buttons[0], Qt::LeftButton, {}, QPoint(40, 50));
         OpenPalettePopup();
       },
       .Check = [&] { EXPECT_EQ(p.TabControl1->tabText(p.TabControl1->currentIndex()), kAmberFlames.Group); }},
  };
  QToolButton* overflow = p.ToolBar->findChild<QToolButton*>("qt_toolbar_ext_button");
  ASSERT_NE(overflow, nullptr);
  std::vector<std::pair<QObject*, std::string>> leftOut = {
      {p.ToolPalPopupMenu->menuAction(), "the pop-up menu's own entry, in no menu"},
      {p.ToolBar->toggleViewAction(), "the tool bar's show/hide entry: no menu offers it (no main window holds the bar)"},
      {overflow, "the tool bar's overflow arrow, for buttons that do not fit (the palette holds the whole bar)"},
  };
  for (QMenu* m : overflow->findChildren<QMenu*>())
    leftOut.push_back({m->menuAction(), "the overflow arrow's menu's own entry, in no menu"});
  for (QAction* a : p.ToolBar->actions())
    if (p.ToolBar->widgetForAction(a)) leftOut.push_back({a, "the tool bar's holder of a widget that is a row"});
  for (QToolButton* b : p.TabControl1->findChildren<QToolButton*>())
    leftOut.push_back({b, "the tab row's scroll arrows, for tabs that do not fit"});
  ExpectComplete(&p, rows, leftOut);
  // The palette's search box and its button are on screen (not behind the
  // tool bar's overflow arrow).
  EXPECT_TRUE(p.ComboBox->isVisible() && p.btnFind->isVisible()) << p.width() << " wide";
  RunTable(rows, [this](TFace& f) {
    PaletteFace(f);
    VariationsFace(f);
    ParametersFace(f);
  });
}

// ---------------------------------------------------------------- the texture parameters dialog

TEST_F(TextureWindowsSweep, ParametersDialog) {
  TParametersForm* dialog = OpenParameters(kCopperOvals);
  ASSERT_NE(dialog, nullptr);
  TParametersForm& w = *dialog;
  const TParametersFormState& state = ParametersForm();
  using F = TParametersForm;
  auto item = [](QMenu* menu, const char* text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << "no item " << text;
    return static_cast<QAction*>(nullptr);
  };
  auto clickItem = [](QAction* a) { return [a] { ClickItem(a); }; };
  auto answerPicture = [this](QWidget& m) {
    if (auto* d = qobject_cast<QFileDialog*>(&m)) ChooseFile(*d, Picture);
  };
  auto pictureFile = [this](QFileDialog& d) { return ChooseFile(d, Picture); };
  auto mapsPicture = [this](const TSetting& record) {
    return [this, &record] { EXPECT_NE(record.Map.find(Picture.filename().string()), std::string::npos) << record.Map; };
  };
  auto panelClick = [&w] { QTest::mouseClick(w.RGBPanel1, Qt::LeftButton, {}, QPoint(w.RGBPanel1->width() / 3, 8)); };
  auto pick = [this](QAction* a, const TTool& tool) {
    return [this, a, tool] { PickInPalette([a] { ClickItem(a); }, tool); };
  };
  auto firstShown = [&w](const std::array<TSlider*, 9>& sliders) {
    for (TSlider* s : sliders)
      if (!s->isHidden()) return s;
    return static_cast<TSlider*>(nullptr);
  };

  // The adjustment layout (a numbered family with a MAP family).
  std::vector<TRow> rows = {
      {.Name = "Preview (\"&Random\")", .Command = w.Preview, .Trigger = Click(w.Preview),
       .Expect = "shown:parameters.preview", .Prepare = On(kGreyMarble)},
      {.Name = "AutoPreview on", .Command = w.AutoPreview, .Trigger = Click(w.AutoPreview),
       .Expect = "shown:parameters.auto preview=down", .Prepare = On(kCopperOvals, &F::TabSheet2)},
      {.Name = "AutoPreview off", .Command = w.AutoPreview, .Trigger = Click(w.AutoPreview),
       .Expect = "shown:parameters.auto preview=up"},
      {.Name = "Swap", .Command = w.Swap, .Trigger = Click(w.Swap), .Expect = "shown:parameters.colours"},
      {.Name = "ResetColorsMap", .Command = w.ResetColorsMap, .Trigger = Click(w.ResetColorsMap),
       .Expect = "shown:parameters.colours",
       .Prepare = [&w, &state] {
         if (w.MapCl[0]->Color() == state.LoadedSettingMAP.Cl1) w.Swap->click();
       },
       .Check = [&w, &state] { EXPECT_EQ(w.MapCl[0]->Color(), state.LoadedSettingMAP.Cl1); }},
      {.Name = "RGBPanel1: a click gives the chosen colour button its colour", .Command = w.RGBPanel1,
       .Trigger = panelClick, .Expect = "shown:parameters.colours", .Prepare = Click(w.PCl[0])},
      {.Name = "ResetColors", .Command = w.ResetColors, .Trigger = Click(w.ResetColors),
       .Expect = "shown:parameters.colours",
       .Prepare = [&w, &state, panelClick] {
         if (w.PCl[0]->Color() != state.LoadedSettingP.Cl1) return;
         w.PCl[0]->click();
         panelClick();
       },
       .Check = [&w, &state] { EXPECT_EQ(w.PCl[0]->Color(), state.LoadedSettingP.Cl1); }},
  };
  // The colour buttons: a click chooses the button that takes the colours
  // panel's colour (it shows down), a double click opens the colour box. A
  // colour of 0 in the record disables its button.
  for (TColoredButton97* b : {w.MapCl[0], w.MapCl[1], w.MapCl[2], w.MapCl[3], w.PCl[0], w.PCl[1], w.PCl[2], w.PCl[3]}) {
    const std::string name = b->objectName().toStdString();
    if (!b->isEnabled()) {
      rows.push_back({.Name = name, .Command = b, .InertBecause = "a colour of 0 in the record disables its button"});
      continue;
    }
    rows.push_back({.Name = name + ": a click", .Command = b, .Trigger = Click(b),
                    .Expect = "shown:parameters.chosen colour"});
    rows.push_back({.Name = name + ": a double click", .Command = b,
                    .Trigger = [b] { QTest::mouseDClick(b, Qt::LeftButton); }, .Expect = "dialog[QColorDialog"});
  }
  // The Mode tool bar: a button sets the Mode (the last one, the picture
  // style, among them).
  for (const int mode : {0, 21, 42}) {
    QToolButton* b = w.ToolButtons[size_t(mode)];
    rows.push_back({.Name = b->objectName().toStdString(), .Command = b, .Trigger = Click(b),
                    .Expect = "shown:parameters.mode=" + std::to_string(mode)});
  }
  QAction* gradientFile = item(w.ToolBarPopupMenu, "Load gradient from File");
  QAction* gradientSource = item(w.ToolBarPopupMenu, "Load gradient from Image Source");
  auto modeMenu = [&w](bool reset) {
    return [&w, reset] {
      if (reset) w.ToolButtons[0]->click();
      PopUp(w.ToolBarPopupMenu, w.BtnLoadGrad);
    };
  };
  std::vector<TRow> more = {
      {.Name = "BtnLoadGrad (its drop-down)", .Command = w.BtnLoadGrad,
       .Trigger = [this, &w] { ClickDropDown(w.BtnLoadGrad); }, .Expect = "shown:parameters.menus=BtnLoadGrad"},
      {.Name = "Load gradient from File", .Command = gradientFile, .Trigger = clickItem(gradientFile),
       .Expect = "shown:parameters.mode=42 & shown:parameters.preview", .Prepare = modeMenu(true), .Respond = answerPicture,
       .FileDialog = pictureFile, .Check = mapsPicture(state.LoadedSettingMAP), .Forbid = "message["},
      {.Name = "Load gradient from Image Source", .Command = gradientSource, .Trigger = clickItem(gradientSource),
       .Expect = "shown:parameters.mode=42", .Prepare = modeMenu(true),
       .Check = [this, &state] {
         EXPECT_EQ(state.LoadedSettingMAP.Map, "FromImageSource");
         // The document is the image source: the main menu is hidden meanwhile.
         EXPECT_FALSE(form->menuBar()->isVisible());
       }},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  // The P and MAP pop-up menus of the Adjustment page.
  for (const bool p : {true, false}) {
    QMenu* menu = p ? w.PPopupMenu : w.MapPopupMenu;
    QToolButton* button = p ? w.BtnPMix : w.BtnMapMix;
    const std::string side = p ? "P " : "MAP ";
    const std::array<TSlider*, 9>& sliders = p ? w.SliderP : w.SliderMAP;
    const TSetting& record = p ? state.LoadedSettingP : state.LoadedSettingMAP;
    QAction* mix = item(menu, "Mix Two Textures");
    QAction* clear = item(menu, "Clear Buffer");
    auto opened = [this, menu, button] {
      return [this, menu, button] {
        On(kCopperOvals, &F::TabSheet1)();
        PopUp(menu, button);
      };
    };
    more = {
        {.Name = side + button->objectName().toStdString() + " (its drop-down)", .Command = button,
         .Trigger = [this, button] { ClickDropDown(button); },
         .Expect = "shown:parameters.menus=" + button->objectName().toStdString(),
         .Prepare = On(kCopperOvals, &F::TabSheet1)},
        {.Name = side + "Default", .Command = item(menu, "Default"), .Trigger = clickItem(item(menu, "Default")),
         .Expect = "shown:parameters.sliders",
         .Prepare = [=, this] {
           On(kCopperOvals, &F::TabSheet1)();
           TSlider* s = firstShown(sliders);
           ASSERT_NE(s, nullptr);
           s->SetValue(50);
           PopUp(menu, button);
         },
         .Check = [&w] {
           EXPECT_EQ(w.PageControl->currentIndex(), w.PageControl->indexOf(w.TabSheet1))
               << "the dialog left the Adjustment page the user is on";
         }},
        {.Name = side + "Load Buffer", .Command = item(menu, "Load Buffer"), .Trigger = clickItem(item(menu, "Load Buffer")),
         .Expect = "shown:parameters.preview", .Prepare = opened(), .Respond = answerPicture, .FileDialog = pictureFile,
         .Check = Then(mapsPicture(record), [this] { FParametersTool.clear(); }), .Forbid = "message["},
        {.Name = side + "Clear Buffer", .Command = clear, .Trigger = clickItem(clear), .Expect = "shown:parameters.sliders",
         .Prepare = opened(), .Check = [this] { FParametersTool.clear(); }},
        {.Name = side + "Mix Two Textures", .Command = mix, .Trigger = pick(mix, kAmberFlames),
         .Expect = "shown:parameters.preview", .Prepare = opened()},
    };
    rows.insert(rows.end(), more.begin(), more.end());
  }
  // The gradient layout: the gradient's pop-up menu.
  QAction* copy = item(w.GradientPopupMenu, "Copy Gradient");
  QAction* randomize = item(w.GradientPopupMenu, "Randomize");
  QAction* fromPalette = item(w.GradientPopupMenu, "Load from ToolPalette");
  auto gradientMenu = [this, &w] {
    On(kCreamFlow, &F::TabSheet2)();
    PopUp(w.GradientPopupMenu, w.BtnGradient);
  };
  more = {
      {.Name = "BtnGradient (its drop-down)", .Command = w.BtnGradient,
       .Trigger = [this, &w] { ClickDropDown(w.BtnGradient); }, .Expect = "shown:parameters.menus=BtnGradient",
       .Prepare = On(kCreamFlow, &F::TabSheet2)},
      {.Name = "Copy Gradient", .Command = copy, .Trigger = clickItem(copy), .Expect = "shown:parameters.paste=offered",
       .Prepare = gradientMenu},
      {.Name = "Paste Gradient", .Command = w.PopupPasteGradient, .Trigger = clickItem(w.PopupPasteGradient),
       .Expect = "shown:parameters.gradient",
       .Prepare = [=, &w] {
         // The gradient changes after the copy: its stop takes a colour of the panel.
         gradientMenu();
         ClickItem(copy);
         QTest::mouseClick(w.RGBPanel1, Qt::LeftButton, {}, QPoint(w.RGBPanel1->width() / 2, 8));
         PopUp(w.GradientPopupMenu, w.BtnGradient);
       }},
      {.Name = "Randomize", .Command = randomize, .Trigger = clickItem(randomize),
       .Expect = "dialog[qtx::TGradEditForm", .Prepare = gradientMenu},
      // A shipped gradient tool serves: its gradient becomes the dialog's.
      {.Name = "Load from ToolPalette", .Command = fromPalette, .Trigger = pick(fromPalette, kLavaStripes),
       .Expect = "shown:parameters.gradient", .Prepare = gradientMenu},
      // Family 43 over a MAP family: the texture's stages in the gallery.
      {.Name = "btnEdit (\"Edit Parameters\")", .Command = w.btnEdit, .Trigger = Click(w.btnEdit),
       .Expect = "dialog[qtx::TFilterGalleryForm", .Prepare = On(kLavaFlow, &F::TabSheet1)},
      // The clipart scatter layout.
      {.Name = "btnLoad (\"Load cliparts files list\")", .Command = w.btnLoad, .Trigger = Click(w.btnLoad),
       .Expect = "shown:parameters.files & shown:parameters.preview", .Prepare = On(kFallingLeaves, &F::TabSheet3),
       .Respond = answerPicture,
       .FileDialog = pictureFile,
       .Check = [&w, this] {
         EXPECT_NE(w.FileListBox->toPlainText().toStdString().find(Picture.filename().string()), std::string::npos);
       },
       .Forbid = "message["},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  // Its choices: each button chosen from another one of its group.
  for (QButtonGroup* g : {w.Rotation, w.Size, w.DrawMode})
    for (QAbstractButton* b : g->buttons())
      rows.push_back({.Name = "clipart: \"" + b->text().toStdString() + "\"", .Command = b, .Trigger = ClickMark(b),
                      .Expect = "shown:parameters.clipart",
                      .Prepare = [this, g, b] {
                        On(kFallingLeaves, &F::TabSheet3)();
                        if (!b->isChecked()) return;
                        for (QAbstractButton* other : g->buttons())
                          if (other != b) return ClickMark(other)();
                      }});
  more = {
      {.Name = "DrawModeCB (\"Framed\")", .Command = w.DrawModeCB, .Trigger = ClickMark(w.DrawModeCB),
       .Expect = "shown:parameters.clipart", .Prepare = On(kFallingLeaves, &F::TabSheet3)},
      // The buttons of every layout.
      {.Name = "btnAdd (\"&Add...\")", .Command = w.btnAdd, .Trigger = Click(w.btnAdd), .Expect = "dialog[qtx::TAddForm",
       .Prepare = On(kCopperOvals)},
      {.Name = "Help", .Command = w.Help, .Trigger = Click(w.Help), .Expect = "window[qtx::THelpForm"},
      {.Name = "btnOk (\"&Generate\")", .Command = w.btnOk, .Trigger = Click(w.btnOk), .Expect = "documents"},
      {.Name = "Image: a double click generates", .Command = w.Image,
       .Trigger = [&w] { QTest::mouseDClick(w.Image, Qt::LeftButton, {}, QPoint(50, 50)); }, .Expect = "documents",
       .Prepare = On(kGreyMarble)},
      {.Name = "Variation", .Command = w.Variation, .Trigger = Click(w.Variation), .Expect = "window[qtx::TVariations"},
      {.Name = "btnClose", .Command = w.btnClose, .Trigger = Click(w.btnClose),
       .Expect = "shown:parameters.visible=closed", .Prepare = On(kCopperOvals)},
      // ("&Library" is hidden by design and not built.)
      {.Name = "SetDirection (the light direction)", .Command = w.SetDirection,
       .InertBecause = "the light direction button is kept hidden: its window opens only where the button is offered"},
  };
  rows.insert(rows.end(), more.begin(), more.end());

  std::vector<std::pair<QObject*, std::string>> leftOut;
  for (QMenu* m : {w.MapPopupMenu, w.PPopupMenu, w.GradientPopupMenu, w.ToolBarPopupMenu})
    leftOut.push_back({m->menuAction(), "a drop-down menu's own entry, in no menu"});
  for (QToolButton* b : w.PageControl->tabBar()->findChildren<QToolButton*>())
    leftOut.push_back({b, "the tab row's scroll arrows, for tabs that do not fit"});
  for (QToolButton* b : w.ToolButtons)
    if (b != w.ToolButtons[0] && b != w.ToolButtons[21] && b != w.ToolButtons[42])
      leftOut.push_back({b, "a Mode button: made and connected in one loop with ToolButton1, 22 and 43, which are rows"});
  ExpectComplete(&w, rows, leftOut);
  RunTable(rows, [this](TFace& f) {
    ParametersFace(f);
    VariationsFace(f);
  });
}

// ---------------------------------------------------------------- the variations window

TEST_F(TextureWindowsSweep, VariationsWindow) {
  // The window opened by the palette on a texture, its first batch drawn.
  auto opened = [this] {
    TVariations* v = VariationsIfMade();
    if (v && v->isVisible() && v->isEnabled()) return;
    Chosen(kCopperOvals)();
    QTest::mouseClick(ToolPal().btnVariations, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] {
      TVariations* v = VariationsIfMade();
      return v && v->isVisible() && v->isEnabled() && v->Model.Tag(9) != kNoVariationCode && !v->Model.VariationsBusy;
    }));
  };
  opened();
  TVariations& v = Variations();
  auto tile = [&v](int k) { return v.Image[size_t(k - 1)]; };
  auto popupOn = [&, opened](int k) {
    return [&, opened, k] {
      opened();
      QTest::mouseClick(tile(k), Qt::RightButton, {}, QPoint(50, 50));
      QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50), tile(k)->mapToGlobal(QPoint(50, 50)));
      QApplication::sendEvent(tile(k), &e);
      ASSERT_TRUE(WaitFor([&v] { return v.PopupMenu->isVisible(); }));
    };
  };
  auto action = [&v](const char* name) { return v.PopupMenu->findChild<QAction*>(name); };
  // The parameters dialog it opened is closed again (which gives the window
  // back its commands).
  auto closeParameters = [this] {
    if (TParametersForm* w = Parameters(); w && w->isVisible()) w->btnClose->click();
  };
  const std::vector<TRow> rows = {
      {.Name = "a click on a tile", .Command = tile(3), .Trigger = [&] { QTest::mouseClick(tile(3), Qt::LeftButton); },
       .Expect = "shown:variations.selection=--*", .Prepare = opened},
      {.Name = "a double click on a tile", .Command = tile(3),
       .Trigger = [&] { QTest::mouseDClick(tile(3), Qt::LeftButton, {}, QPoint(50, 50)); }, .Expect = "documents"},
      {.Name = "btnEngage (\"&Generate\")", .Command = v.btnEngage, .Trigger = Click(v.btnEngage),
       .Expect = "documents", .Prepare = [&] { QTest::mouseClick(tile(5), Qt::LeftButton); }},
      {.Name = "btnRandom", .Command = v.btnRandom, .Trigger = Click(v.btnRandom), .Expect = "shown:variations.tiles"},
      {.Name = "VariationBis (\"&Variation\")", .Command = v.VariationBis, .Trigger = Click(v.VariationBis),
       .Expect = "shown:variations.tiles", .Prepare = [&] { QTest::mouseClick(tile(2), Qt::LeftButton); }},
      {.Name = "Mutation (shows the level)", .Command = v.Mutation, .Trigger = Click(v.Mutation),
       .Expect = "shown:variations.mutation=shown"},
      {.Name = "Mutation (hides it)", .Command = v.Mutation, .Trigger = Click(v.Mutation),
       .Expect = "shown:variations.mutation=hidden"},
      {.Name = "Parameters", .Command = v.Parameters, .Trigger = Click(v.Parameters),
       .Expect = "window[qtx::TParametersForm", .Check = closeParameters},
      {.Name = "PopupGenerate (\"&Generate\")", .Command = action("PopupGenerate"),
       .Trigger = [&] { ClickItem(action("PopupGenerate")); }, .Expect = "documents", .Prepare = popupOn(7)},
      {.Name = "PopupVariations (\"New &Variations\")", .Command = action("PopupVariations"),
       .Trigger = [&] { ClickItem(action("PopupVariations")); }, .Expect = "shown:variations.tiles",
       .Prepare = popupOn(4)},
      {.Name = "PopupParameters (\"&Parameters\")", .Command = action("PopupParameters"),
       .Trigger = [&] { ClickItem(action("PopupParameters")); }, .Expect = "window[qtx::TParametersForm",
       .Prepare = popupOn(8), .Check = closeParameters},
      {.Name = "btnClose", .Command = v.btnClose, .Trigger = Click(v.btnClose),
       .Expect = "shown:variations.visible=closed", .Prepare = opened},
  };
  ExpectComplete(&v, rows, {{v.PopupMenu->menuAction(), "the pop-up menu's own entry, in no menu"}});
  RunTable(rows, [this](TFace& f) {
    VariationsFace(f);
    ParametersFace(f);
  });
}

}  // namespace
}  // namespace qtx::test
