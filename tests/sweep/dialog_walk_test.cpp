// Every window of the program, walked as a user meets it: the main window's
// menu commands that open a window, the tool palette's windows, the filter
// gallery with its library, a filter file handed to the program; then every
// window the program has made and keeps hidden, and the few a user reaches
// only deep inside another window, made by their own class. Each window must
// pass every check: no label shows a literal "&" (a mnemonic without its
// buddy control), the window is never smaller than its layout's minimum
// size (its last row would be cut off), every number box is the program's
// own (one set of typing rules), and Tab visits the boxes in the order they
// stand (along a row, then down). The walk runs at the program's font
// and at one twice as large, as a user's desktop may set it: the controls
// then need more room than the sizes the windows are designed with; and in
// French, after a walk in English that learns every text a window shows:
// no caption, label, button, tab, hint or menu entry may still show its
// English text (but for the few words French shares), and the longer French
// texts must fit too. A completeness check fails for any window class of
// the program that the walk did not reach.
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

#include "codecs/jpeg_codec.h"
#include "effects/effect_services.h"
#include "engine/engine_instance.h"
#include "engine/texture_parameters_state.h"
#include "gallery/forms/filter_gallery_form.h"
#include "os/folders.h"
#include "services/language_manager.h"
#include "shell/forms/main_form_internal.h"
#include "sweep/command_sweep.h"
#include "sweep/dialog_walk.h"
#include "textures/forms/add_form.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/light_direction_form.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/forms/tool_organizer_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"
#include "tools/forms/curves_form.h"
#include "tools/forms/grad_edit_form.h"
#include "tools/forms/levels_form.h"

namespace qtx::test {
namespace {

namespace fs = std::filesystem;

// The font the program runs at, as a factor of its own, and the language it
// is walked in.
struct TWalkCase {
  const char* Name;
  double Scale;
  int LanguageID = kDefaultLanguageID;
};

class DialogWalk : public TCommandSweep, public ::testing::WithParamInterface<TWalkCase> {
 protected:
  void SetUp() override {
    FFont = QApplication::font();
    QFont font = FFont;
    font.setPointSizeF(FFont.pointSizeF() * GetParam().Scale);
    QApplication::setFont(font);
    // What the program's start sets up before its main window: gradient
    // presets, the engine, the preset store (the user's copy in the test's
    // folder) and the texture recipes.
    SetUserDataFolderOverride(FUserData.Path);
    FTools.emplace();
    TCommandSweep::SetUp();
    Walker.Keep = {form.get(), &ToolPal()};
    SetFileDialogHandler([this](QFileDialog& d) { return FWalker->FileDialog(d, FRoute); });
    Fresh();
  }
  void TearDown() override {
    Walker.CloseAll();
    ChooseLanguage(kDefaultLanguageID);
    TCommandSweep::TearDown();
    FTools.reset();
    SetUserDataFolderOverride({});
    QApplication::setFont(FFont);
  }

  // A command of the main window's menus, reached as a user reaches it.
  std::function<void()> MenuCommand(const char* name) {
    return [this, name] {
      Settle();  // the idle pass enables the commands
      QAction* a = NamedAction(name);
      QMenu* menu = a ? MenuBarMenuOf(a) : nullptr;
      ASSERT_NE(menu, nullptr) << name;
      ASSERT_EQ(OpenMenuBarMenu(menu), "") << name;
      ASSERT_TRUE(Reachable(a)) << name;
      a->trigger();
    };
  }
  // The first entry of the Effects menu that opens the filter gallery.
  void GalleryEntry() {
    Settle();
    for (QAction* category : form->mnEffects->actions()) {
      if (!category->menu()) continue;
      for (QAction* a : category->menu()->actions()) {
        if (a->isSeparator() || a->data().toBool()) continue;
        ASSERT_EQ(OpenMenuBarMenu(category->menu()), "");
        ASSERT_TRUE(Reachable(a));
        a->trigger();
        return;
      }
    }
    ADD_FAILURE() << "no entry of the Effects menu opens the gallery";
  }
  // A tool of the palette chosen by a click on its button, then a button of
  // the palette's tool bar clicked.
  void PaletteCommand(QToolButton* TToolPal::*button) {
    ChoosePaletteTool();
    TToolPal& p = ToolPal();
    ASSERT_TRUE(WaitFor([&p, button] { return (p.*button)->isEnabled(); }));
    QTest::mouseClick(p.*button, Qt::LeftButton);
  }
  // A tool of the palette chosen by a click on its button.
  void ChoosePaletteTool() {
    TToolPal& p = ToolPal();
    if (p.RolledUp()) p.RollUp();
    p.SetFilterFocus("Textures", "Mixable", "Copper Ovals");
    const std::vector<TPageButton>& buttons = p.Model().Page.Buttons;
    TPaletteButtonImage* tool = nullptr;
    for (size_t i = 0; i < buttons.size() && i < p.Buttons.size(); ++i)
      if (buttons[i].Visible && buttons[i].Name == "Copper Ovals") tool = p.Buttons[i];
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(WaitFor([tool] { return tool->isVisible(); }));
    QTest::mouseClick(tool, Qt::LeftButton, {}, tool->rect().center());
  }

  // The main window's menus opened as a user opens them, so that those
  // filled as they open (the layers of Select Layer) show their entries.
  void OpenMainMenus() {
    Settle();
    for (QAction* a : form->menuBar()->actions()) {
      QMenu* m = a->menu();
      if (!m || !Reachable(a)) continue;
      ASSERT_EQ(OpenMenuBarMenu(m), "") << m->title().toStdString();
    }
  }

  // A language chosen in View > Language.
  void ChooseLanguage(int id) {
    for (QAction* a : form->smViewLanguage->actions())
      if (a->data().toInt() == id) a->trigger();
    ASSERT_EQ(LanguageManager().LanguageID(), id);
  }

  struct TOpen {
    std::string Route;
    std::function<void()> Open;
    std::function<void(QWidget&)> Respond = {};
  };

  std::vector<TOpen> Openers() {
    std::vector<TOpen> rows;
    for (const char* name :
         {"mNew1", "mOpen1", "mSaveAs", "mnNewLayer", "mnLayerName", "mnMaskAlpha", "mnEditText",
          "mnResize", "mnExpand", "mnLevels", "mnCurves", "mnColorBalance", "mnColor", "mnRecolor",
          "mnColorExchange", "mnModifyColor", "mnEqualizeBrightness", "mnFlareFX", "mnResynthesizer", "mnScroll",
          "mnSpread", "mnMakeSeamless", "mnDeformation", "mnLiquify", "mnTransformingPerspective", "mnSpherize",
          "mn3DPreview", "mnEditTextureTile", "mnHelp", "mnWelcome", "mnAbout"})
      rows.push_back({std::string("menu ") + name, MenuCommand(name)});
    // The image options as Export to the Web shows them (every page, OK as
    // "Save As..."), then as the image options of a document whose type has some.
    rows.push_back({"menu mnExporttotheWeb", MenuCommand("mnExporttotheWeb")});
    rows.push_back({"menu mnImageOptions on a JPEG picture", [this] {
                      ASSERT_NE(form->ActiveView(), nullptr);
                      form->ActiveView()->Doc().FileName = (dir.Path / "photo.jpg").string();
                      MenuCommand("mnImageOptions")();
                    }});
    // The gallery, and its library window opened from it.
    rows.push_back({"Effects menu, the gallery", [this] { GalleryEntry(); }, [](QWidget& w) {
                      if (auto* g = qobject_cast<TFilterGalleryForm*>(&w)) g->btnLibrary->click();
                    }});
    rows.push_back({"tool palette, Parameters", [this] { PaletteCommand(&TToolPal::btnParameters); }});
    rows.push_back({"tool palette, Variations", [this] { PaletteCommand(&TToolPal::btnVariations); }});
    rows.push_back({"tool palette, Organize", [this] { PaletteCommand(&TToolPal::btnOrganize); }});
    // A filter setting of the online library handed to the program (one it
    // can read: the dialog stays up).
    rows.push_back({"a filter file handed over", [this] {
                      const fs::path file = dir.Path / "Sunset_Glow@Nature_FX@Team7.qvxl";
                      TBitmap32 icon(60, 64);
                      icon.Clear(0xFF2040C0u);
                      WriteBytes(file, ComposeToolFile(EncodeJpeg(icon, 90),
                                                       "[Info]\r\nTag=1001001\r\n[Filter]\r\nAuthor=Ann\r\n"));
                      form->OpenExternalFile(file.string());
                    }});
    return rows;
  }

  // Brings up every window through `walker`: the users' routes, then the
  // windows the program made, then the organizer's own dialogs.
  void WalkEveryWindow(TDialogWalker& walker) {
    FWalker = &walker;
    for (const TOpen& row : Openers()) {
      FRoute = row.Route;
      EXPECT_TRUE(walker.Walk(row.Route, row.Open, row.Respond)) << row.Route << ": no window came up";
    }
    // The windows the program makes once and keeps, some never shown yet (the
    // texture windows' dialogs, which their commands make on first use, are
    // made here through the same calls).
    FRoute = "made by the program";
    // A tool chosen, as a user has one when the texture windows are up: the
    // filter file handed over last leaves no valid tool code, and without one
    // the program closes the variations window again as soon as it gets its
    // turn, which under load came before the window was on screen.
    // The palette is left rolled up or not, as it was.
    const bool rolledUp = ToolPal().RolledUp();
    ChoosePaletteTool();
    ASSERT_TRUE(WaitFor([] { return TextureState().CurrentTextureCode > 0; }));
    if (ToolPal().RolledUp() != rolledUp) ToolPal().RollUp();
    (void)LightDirection();
    (void)GradEditForm();
    (void)AddForm();
    (void)LoadTPForm();
    (void)MakeClipartForm();
    (void)LoadClipartForm();
    std::vector<QPointer<QWidget>> made;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowType() != Qt::ToolTip && w->windowType() != Qt::Desktop && !qobject_cast<QMenu*>(w) &&
          ClassName(*w).rfind("qtx::", 0) == 0)
        made.emplace_back(w);
    for (const QPointer<QWidget>& w : made)
      if (w) walker.CheckHidden(*w, FRoute);
    // The organizer's two dialogs, which it makes for one command each.
    {
      TPropertyForm property(form.get());
      walker.CheckHidden(property, "the organizer's Properties");
      TfmSelectDirectory select(form.get());
      walker.CheckHidden(select, "the organizer's Move To");
    }
    FWalker = &Walker;
  }

  TDialogWalker Walker{{{"label", LiteralAmpersandLabels},
                       {"size", ClippedContents},
                       {"number box", ForeignNumberBoxes},
                       {"tab order", BoxesOutOfTabOrder}}};
  TDialogWalker* FWalker = &Walker;
  std::string FRoute;

 private:
  TTempDir FUserData;
  std::optional<TProgramTools> FTools;
  QFont FFont;
};

// The window classes of the program: each must be reached by the walk.
const std::vector<std::string>& ProgramWindowClasses() {
  static const std::vector<std::string> classes = {
      // the main window's File, Layers and Image menus
      "qtx::TNewImageForm", "qtx::TOpenPictureDialog32", "qtx::TSavePictureDialog32", "qtx::TImageOptionsForm",
      "qtx::TLayerNameForm", "qtx::TRGBALoaderForm", "qtx::TTextForm", "qtx::TResizeForm", "qtx::TExpandForm",
      "qtx::TfrmQTXLevelsTool", "qtx::TfrmQTXCurves", "qtx::TColorBalanceForm", "qtx::TLutForm", "qtx::TColorForm",
      "qtx::TChangeForm", "qtx::TColorModifyForm", "qtx::TEqualizeBrightnessForm", "qtx::TFlareFXForm",
      "qtx::TResynthesizerForm", "qtx::TRollForm", "qtx::TSpreadForm", "qtx::TMakeSeamlessForm", "qtx::TDeformForm",
      "qtx::TLiquifyForm", "qtx::TProjectiveForm", "qtx::TSphereForm", "qtx::TRender3DForm",
      // its View and Help menus, its palettes and what it opens by itself
      "qtx::TFullForm", "qtx::TGlobalView", "qtx::THelpForm", "qtx::TWelcomeForm", "qtx::TAboutForm",
      "qtx::TDownloadForm", "qtx::TDownloadv2Form", "qtx::TProgressForm", "qtx::TLayerPaletteDock",
      "qtx::TAddFilterForm",
      // the filter gallery
      "qtx::TFilterGalleryForm", "qtx::TLibraryForm", "qtx::TGradEditForm",
      // the tool palette and the texture windows
      "qtx::TToolPal", "qtx::TParametersForm", "qtx::TVariations", "qtx::TfmBrowser", "qtx::TPropertyForm",
      "qtx::TfmSelectDirectory", "qtx::TAddForm", "qtx::TLightDirection", "qtx::TLoadTPForm",
      "qtx::TMakeClipartForm", "qtx::TLoadClipartForm", "qtx::TLoadFrameForm",
  };
  return classes;
}

TEST_P(DialogWalk, EveryWindowShowsItsMnemonicsAndFitsItsControls) {
  // In another language: the English texts first, learnt from a walk in
  // English (the main window's too), then every window in that language.
  TEnglishTexts english;
  if (GetParam().LanguageID != kDefaultLanguageID) {
    TDialogWalker learn{{{"learn", [&english](QWidget& w) { return english.Record(w); }}}};
    learn.Keep = Walker.Keep;
    OpenMainMenus();
    english.Record(*form);
    WalkEveryWindow(learn);
    ASSERT_GT(english.Count(), 1000u);
    // Both walks start alike: the main window with one document, English.
    Fresh();
    ChooseLanguage(GetParam().LanguageID);
    Walker.AddCheck({"english", [&english](QWidget& w) { return english.StillEnglish(w); }});
    // A translation is longer than its English text, often: it fits its control.
    Walker.AddCheck({"cut", CutTexts});
    OpenMainMenus();
    for (const std::string& f : english.StillEnglish(*form)) ADD_FAILURE() << "english: main window: " << f;
  }
  WalkEveryWindow(Walker);

  for (const auto& [check, faults] : Walker.Faults) {
    for (const std::string& f : faults) ADD_FAILURE() << check << ": " << f;
  }
  for (const std::string& c : ProgramWindowClasses()) EXPECT_TRUE(Walker.Reached.count(c)) << c << " was not reached";
}

// The message boxes a user's commands bring up, each shown once in English
// and once in the language of the walk: no line of a box may read as its
// English line (but for the words French shares). Each row must bring up a
// box in English, so that the table stays a table of boxes. A row's window
// that comes up modal gets the row's answer (then it is closed); a file
// dialog it opens is given the row's file.
TEST_P(DialogWalk, EveryMessageBoxOfTheTableSpeaksTheLanguage) {
  if (GetParam().LanguageID == kDefaultLanguageID) GTEST_SKIP() << "a walk in another language";
  struct TBoxRow {
    std::string Route;
    std::function<void()> Open;
    std::function<void(QWidget&)> Respond = {};
    std::string File = {};  // the file a file dialog of the row is given
  };
  auto handOver = [this](const char* name, std::string bytes) {
    const fs::path file = dir.Path / name;
    if (!bytes.empty()) WriteBytes(file, bytes);
    form->OpenExternalFile(file.string());
  };
  WriteBytes(dir.Path / "damaged.lve", std::string(124, 'Q'));
  WriteBytes(dir.Path / "damaged.crv", std::string(7, 'Q'));
  WriteBytes(dir.Path / "notes.txt", "some notes");
  ASSERT_EQ(::mkfifo((dir.Path / "pipe.png").c_str(), 0600), 0);
  const std::vector<TBoxRow> rows = {
      {"a damaged picture handed over", [&] { handOver("damaged.qtx", "QTX not a container"); }},
      {"a file of an unknown type handed over", [&] { handOver("notes.xyz", "some notes"); }},
      {"a missing file handed over", [&] { handOver("missing.png", ""); }},
      {"a pipe named like a picture handed over", [&] { handOver("pipe.png", ""); }},
      {"a damaged filter file handed over", [&] { handOver("Broken@Group@Ann.qvxl", "not a tool file"); }},
      {"a damaged tool file opened as a picture", [&] { handOver("Broken.qvx", "QV"); }},
      {"menu mnRotate45Left on a picture that is not square", MenuCommand("mnRotate45Left")},
      {"menu mnNewBitmapLayer, a file of an unknown type", MenuCommand("mnNewBitmapLayer"), {}, "notes.txt"},
      {"the layer palette's Delete Layer, its question",
       [this] {
         form->LayerPaletteDock->mnLayerPaletteClick();
         ASSERT_TRUE(WaitFor([this] { return form->LayerPaletteForm->isVisible(); }));
         form->LayerPaletteForm->tlbtnDeleteLayer->trigger();
       }},
      {"a changed picture's window closed, its question",
       [this] {
         MenuCommand("mnFlipHorz")();
         ASSERT_NE(form->MDIArea->activeSubWindow(), nullptr);
         form->MDIArea->activeSubWindow()->close();
       }},
      {"menu mnMenuXP, its note on the restart", MenuCommand("mnMenuXP")},
      {"Levels, Load of a damaged levels file",
       [this] {
         MenuCommand("mnLevels")();
         ASSERT_TRUE(WaitFor([] { return frmQTXLevelsTool().isVisible(); }));
         frmQTXLevelsTool().btnLoad->click();
       },
       {}, "damaged.lve"},
      {"Curves, Load of a damaged curves file", MenuCommand("mnCurves"),
       [](QWidget& w) {
         if (auto* c = qobject_cast<TfrmQTXCurves*>(&w)) c->btnLoad->click();
       },
       "damaged.crv"},
      {"the gallery's Restore All Defaults, its question", [this] { GalleryEntry(); },
       [](QWidget& w) {
         if (auto* g = qobject_cast<TFilterGalleryForm*>(&w)) g->Image3Click();
       }},
      {"the parameters window's Add, a tool name no file can take",
       [this] {
         PaletteCommand(&TToolPal::btnParameters);
         TParametersForm& parameters = main_form::ParametersWindow(*form);
         ASSERT_TRUE(WaitFor([&parameters] { return parameters.isVisible(); }));
         parameters.btnAdd->click();
       },
       [](QWidget& w) {
         if (auto* a = qobject_cast<TAddForm*>(&w)) {
           a->EditName->setText("a/b");
           a->btnOK->click();
         }
       }},
  };
  auto messagesOf = [this](const TBoxRow& row, int language) {
    Fresh();
    ChooseLanguage(language);
    Settle();
    FMessages.clear();
    FDialogs.clear();
    if (!row.File.empty()) {
      const fs::path file = dir.Path / row.File;
      SetFileDialogHandler([file](QFileDialog& d) {
        d.setDirectory(QString::fromStdString(file.parent_path().string()));
        d.selectFile(QString::fromStdString(file.filename().string()));
        return int(QDialog::Accepted);
      });
    }
    {
      TModalAnswerer answerer(FDialogs, row.Respond, &FPopups);
      row.Open();
      (void)WaitFor([this] { return !FMessages.empty(); });
      (void)WaitFor([] { return !QApplication::activeModalWidget(); });
    }
    SetFileDialogHandler([this](QFileDialog& d) { return FWalker->FileDialog(d, FRoute); });
    std::vector<std::string> lines;
    for (const std::string& m : FMessages)
      for (const QString& line : QString::fromStdString(m).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        lines.push_back(line.toStdString());
    return lines;
  };
  std::vector<std::string> english;
  for (const TBoxRow& row : rows) {
    const std::vector<std::string> first = messagesOf(row, kDefaultLanguageID);
    EXPECT_FALSE(first.empty()) << row.Route << ": no message box came up";
    const std::vector<std::string> other = messagesOf(row, GetParam().LanguageID);
    EXPECT_FALSE(other.empty()) << row.Route << ": no message box came up in the language";
    for (const std::string& line : other) {
      const QString text = QString::fromStdString(line);
      if (std::find(first.begin(), first.end(), line) == first.end()) continue;
      if (!text.contains(QRegularExpression("[A-Za-z]")) || SameInBothLanguages(text)) continue;
      english.push_back(row.Route + ": \"" + line + "\"");
    }
  }
  EXPECT_EQ(english, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Fonts, DialogWalk,
                         ::testing::Values(TWalkCase{"ProgramFont", 1.0}, TWalkCase{"DoubleSizedFont", 2.0},
                                           TWalkCase{"French", 1.0, 1036}),
                         [](const ::testing::TestParamInfo<TWalkCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qtx::test
