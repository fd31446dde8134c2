// The command sweep of the main window: every entry of its menus (the
// Recent Files, Select Layer, Effects and Language entries included), every
// button and control of its tool bars (the free-transform bar while a free
// transform runs, the plug-in bar while a round-trip document is open), the
// document's context menu and the window list, each reached the way a user
// reaches it, on a small document. One table says what a user must see for
// each; a command that cannot do anything in this program says why. A
// completeness check fails for any command of the window that is in neither
// the table nor the list of what is left out.
#include <QCheckBox>
#include <QPushButton>

#include "document/forms/image_size_forms.h"
#include "sweep/command_sweep.h"

namespace qtx::test {
namespace {

using TMainWindowSweep = TCommandSweep;

// What each command of the main window must show. Routes: m menu bar, b tool
// bar button, c tool-bar control, p the document's context menu, v the
// pivot menu of the free-transform bar, f a document window's own menu
// (named by its English caption), t the window list.
std::vector<TRow> MainWindowTable() {
  using S = TCommandSweep;
  // The file dialog answered with a file of the test's folder (a picture
  // written first when it is to be opened), or with the file it proposes.
  auto answerFile = [](const char* name, bool existing) {
    return [name, existing](S& s) {
      const std::string file = existing ? s.SavedPicture(name) : (s.dir.Path / name).string();
      s.FileDialog = [file](QFileDialog& d) {
        d.selectFile(QString::fromStdString(file));
        return int(QDialog::Accepted);
      };
    };
  };
  auto acceptProposedFile = [](S& s) { s.FileDialog = [](QFileDialog&) { return int(QDialog::Accepted); }; };
  // A dialog answered with OK, after `fill` set its fields.
  auto answerOk = [](std::function<void(QWidget&)> fill) {
    return [fill](S& s) {
      s.Respond = [fill](QWidget& w) {
        if (fill) fill(w);
        if (auto* ok = w.findChild<QPushButton*>("btnOK")) ok->click();
        else if (auto* okay = w.findChild<QPushButton*>("btnOk")) okay->click();
      };
    };
  };
  return {
      // ---- File
      // The dialogs the main window acts on are answered: the command's
      // result must show.
      {"mNew1", "mb", kDocument, answerOk([](QWidget& w) {
         auto& f = static_cast<TNewImageForm&>(w);
         f.ImageWidth->setValue(64);
         f.ImageHeight->setValue(48);
       })},
      {"mOpen1", "mb", kDocument, answerFile("open.png", true)},
      {"OpenSamples", "m", kDocument, acceptProposedFile},
      {"mRevert", "m", kDocument, [](S& s) { s.ModifiedFromFile(); }},
      {"mClose", "m", kDocument},
      {"RecentMenu/*", "m", kDocument, [](S& s) { s.form->AddRecentFile(s.SavedPicture("recent.png")); }},
      {"mSave", "mb", kFile, [](S& s) { s.ActiveDoc().FileName = (s.dir.Path / "saved.qtx").string(); }},
      {"mSaveAs", "m", kFile, answerFile("saved as.png", false)},
      // The options window's "Save As..." asks for the file and writes it.
      {"mnExporttotheWeb", "m", kFile,
       [answerFile, answerOk](S& s) {
         answerFile("exported.jpg", false)(s);
         answerOk({})(s);
       }},
      // The options of a document whose type has some.
      {"mnImageOptions", "m", kDialog, [](S& s) { s.ActiveDoc().FileName = (s.dir.Path / "photo.jpg").string(); }},
      {"mnSmallIcones", "m", kScreen, [](S& s) { s.form->mnBigIconesClick(); }},
      {"mnBigIcones", "m", kScreen},
      {"mnMenuXP", "m", kMessage},
      {"nmDarkTheme", "m", kMessage},
      // ---- Edit
      {"mUndo", "mb", kDocument, [](S& s) { s.form->mnFlipHorzClick(); }},
      {"mRedo", "mb", kDocument,
       [](S& s) {
         s.form->mnFlipHorzClick();
         s.form->mUndoExecute();
       }},
      {"mCut", "mbp", kDocument},
      {"mCopy", "mbp", kClipboard},
      {"mPasteLayer", "mbp", kDocument, [](S& s) { s.PictureOnClipboard(); }},
      {"mPasteImage", "mp", kDocument, [](S& s) { s.PictureOnClipboard(); }},
      // ---- Layers
      {"mnNewBitmapLayer", "m", kDocument, answerFile("layer.png", true)},
      {"mnNewLayer", "m", kDocument, answerOk({})},
      {"mnLayerFromBackground", "m", kDocument},
      {"mnMaskAlpha", "m", kDialog},
      {"mnEditText", "m", kWindow},
      {"mnLayerName", "m", kDialog},
      {"mnSaveLayerAs", "m", kFile, answerFile("layer as.png", false)},
      {"mnSelectLayer/*", "m", kDocument, [](S& s) { s.ThreeLayers(); }},
      {"mnFlattenOne", "m", kDocument},
      {"mnFlatten", "m", kDocument},
      {"mnBringToFront", "m", kDocument, [](S& s) { s.ThreeLayers(); }},
      {"mnUpOneLevel", "m", kDocument, [](S& s) { s.ThreeLayers(); }},
      {"mnDownOneLevel", "m", kDocument, [](S& s) { s.ThreeLayers(); }},
      {"mnSendToBack", "m", kDocument, [](S& s) { s.ThreeLayers(); }},
      {"mnShowHide", "m", kDocument},
      {"mnDelete", "m", kDocument},
      {"mSetSize", "mb", kDocument},
      // Scaled layers keep their size on screen when the zoom changes.
      {"mnScaled", "m", kScreen, [](S& s) { s.form->ZoomInClick(); }},
      // ---- Selection
      {"mMakeSelection", "mb", kDocument},
      {"mnSelectAll", "m", kDocument},
      {"mnDeselect", "m", kDocument, [](S& s) { s.PendingSelection(); }},
      {"mCrop", "m", kDocument, [](S& s) { s.PendingSelection(); }},
      // The Image menu's entry of the same command.
      {"mnCrop2", "m", kDocument, [](S& s) { s.PendingSelection(); }},
      {"mnConvertToLayer", "m", kDocument, [](S& s) { s.PendingSelection(); }},
      // ---- Image
      {"mnResize", "m", kDocument, answerOk([](QWidget& w) {
         auto& f = static_cast<TResizeForm&>(w);
         f.CheckBox->setChecked(false);
         f.ImageWidth->setValue(40);
       })},
      {"mnExpand", "m", kDocument,
       answerOk([](QWidget& w) { static_cast<TExpandForm&>(w).ImageRight->setValue(10); })},
      // The picture handed to the desktop is written (and the desktop told,
      // or the user told why not).
      {"mnTiled", "m", kFile | kMessage, [](S& s) { s.RemoveWallpaper(); }},
      {"mnCenter", "m", kFile | kMessage, [](S& s) { s.RemoveWallpaper(); }},
      {"mnFlipHorz", "m", kDocument},
      {"mnFlipVert", "m", kDocument},
      {"mnRotate180", "m", kDocument},
      {"mnRotate270", "m", kDocument},
      {"mnRotate90", "m", kDocument},
      {"mnRotate45Left", "m", kDocument, [](S& s) { s.SquareDocument(); }},
      {"mnRotate45Right", "m", kDocument, [](S& s) { s.SquareDocument(); }},
      {"mnFreeTransform", "m", kScreen},
      {"mnAutoAdjust", "m", kDocument},
      {"mnLevels", "m", kWindow},
      {"mnCurves", "m", kDialog},
      {"mnColorBalance", "m", kDialog},
      {"mnColor", "m", kDialog},
      {"mnRecolor", "m", kDialog},
      {"mnColorExchange", "m", kDialog},
      {"mnModifyColor", "m", kDialog},
      {"mnEqualizeBrightness", "m", kDialog},
      {"mnFlareFX", "m", kDialog},
      {"mnResynthesizer", "m", kWindow},
      {"mnScroll", "m", kDialog},
      {"mnSpread", "m", kDialog},
      {"mnMakeSeamless", "m", kDialog},
      {"mnDeformation", "m", kDialog},
      {"mnLiquify", "m", kDialog},
      {"mnTransformingPerspective", "m", kDialog},
      {"mnSpherize", "m", kDialog},
      {"mn3DPreview", "m", kDialog},
      // ---- Effects: the plain commands change the picture; every other
      // entry opens the filter gallery on its effect (rule "mnEffects/*").
      {"mnColorEmboss3", "m", kDocument},
      {"mnEdgeEmboss3", "m", kDocument},
      {"mnEmboss3", "m", kDocument},
      {"mnFindEdges3", "m", kDocument},
      {"mnFindEdgesMore3", "m", kDocument},
      {"mnTraceEdges3", "m", kDocument},
      {"mnAntialias3", "m", kDocument},
      {"mnBlur3", "m", kDocument},
      {"mnBlurMore3", "m", kDocument},
      {"mnSoften3", "m", kDocument},
      {"mnSoftenMore3", "m", kDocument},
      {"mnSharpen2", "m", kDocument},
      {"mnSharpenMore2", "m", kDocument},
      {"mnUnsharpMask2", "m", kDocument},
      {"mnGrayed3", "m", kDocument},
      {"mnGrayscale3", "m", kDocument},
      {"mnNegative3", "m", kDocument},
      {"mnOldPhoto3", "m", kDocument},
      {"mnSolarize3", "m", kDocument},
      {"mnEffects/*", "m", kDialog},
      // Without the sister program at the place its settings name, the user
      // is told and the image stays.
      {"mnMotifBench", "m", kMessage, [](S& s) { s.SisterProgramMissing(); }},
      // ---- Filters
      {"miLastFilter", "m", 0, {},
       "the Filters menu is kept hidden by the idle handler, with and without a document; in a folder "
       "without plug-ins it holds only Last Filter, which stays disabled until a filter ran"},
      // ---- View
      {"mZoomIn", "mb", kDocument},
      {"mZoomOut", "mb", kDocument},
      {"m100", "m", kDocument, [](S& s) { s.form->ZoomInClick(); }},
      {"mFit", "m", kDocument | kScreen},
      {"mAdjustW", "m", kScreen, [](S& s) { s.ShrinkDocumentWindow(); }},
      {"mnRuler", "m", kScreen},
      {"mnEditTextureTile", "m", kWindow},
      {"mnTestTextureTile", "m", kWindow},
      {"mnLayerPalette", "m", kWindow | kScreen},
      {"mToolPalette", "mb", kWindow, [](S&) { ToolPal().close(); }},
      {"smViewLanguage/*", "m", kScreen},
      // ---- Window
      {"mnCascade", "m", kScreen, [](S& s) { s.TwoTiledDocuments(); }},
      {"mnTile", "m", kScreen, [](S& s) { s.form->CreateNewImage(40, 30, 0xFF204060u); }},
      {"mnWindowList", "m", kScreen},
      // ---- Help
      {"mnHelp", "m", kWindow},
      {"mnTutorials", "m", kWindow},
      {"mnWelcome", "m", kWindow},
      {"mnAbout", "m", kDialog},
      // The list's address does not answer: the user is told.
      {"mnDownloadCenter", "m", kMessage},
      {"mnFilterLibrary", "m", kBrowser},
      {"mnBlog", "m", kBrowser},
      {"mnFacebook", "m", kBrowser},
      // ---- tool bars
      {"tbbTextLayer", "b", kWindow},
      {"ZoomComboBox", "c", kDocument},
      {"OpacitySlider", "c", kScreen},
      {"BlendComboBox", "c", kScreen},
      {"btnApply", "b", kDocument | kFile, [](S& s) { s.RoundTripDocument(); }},
      {"btnCancel", "b", kDocument | kFile, [](S& s) { s.RoundTripDocument(); }},
      {"EditAngle", "c", kScreen, [](S& s) { s.FreeTransform(); }},
      {"tbbRotate", "c", kPopup, [](S& s) { s.FreeTransform(); }},
      {"EditHSkew", "c", kScreen, [](S& s) { s.FreeTransform(); }},
      {"EditVSkew", "c", kScreen, [](S& s) { s.FreeTransform(); }},
      {"tbbReset", "b", kScreen,
       [](S& s) {
         s.FreeTransform();
         s.form->EditAngle->setValue(30);
       }},
      {"tbbValid", "b", kDocument,
       [](S& s) {
         s.FreeTransform();
         s.form->EditAngle->setValue(30);
       }},
      {"tbbCancel", "b", kDocument | kScreen, [](S& s) { s.FreeTransform(); }},
      {"mnPivotCenter", "v", kScreen,
       [](S& s) {
         s.FreeTransform();
         s.form->mnPivotClick(5);
       }},
      {"mnTopRight", "v", kScreen, [](S& s) { s.FreeTransform(); }},
      {"mnBottomRight", "v", kScreen, [](S& s) { s.FreeTransform(); }},
      {"mnBottomLeft", "v", kScreen, [](S& s) { s.FreeTransform(); }},
      {"mnTopLeft", "v", kScreen, [](S& s) { s.FreeTransform(); }},
      // The window list's own frame: it floats on its own.
      {"ToolBarWindow/qt_dockwidget_floatbutton", "b", kWindow},
      // ---- the document's context menu; over the full-screen tiled view it
      // also zooms the tiled view and draws the tile's limit.
      {"mnSelectLayerPM/*", "p", kDocument, [](S& s) { s.ThreeLayers(); }},
      {"mnZoomIn", "p", kScreen, [](S& s) { s.TiledView(); }},
      {"mnZoomOut", "p", kScreen, [](S& s) { s.TiledView(); }},
      {"mn100p100", "p", kScreen,
       [](S& s) {
         s.TiledView();
         s.form->FullForm->mnZoomInClick();
       }},
      {"mnShowLine", "p", kScreen, [](S& s) { s.TiledView(); }},
      // ---- the document windows' own menu
      {"&Close", "f", kDocument},
      {"Mi&nimize", "f", kScreen},
      {"Ma&ximize", "f", kScreen},
      {"&Restore", "f", kScreen,
       [](S& s) {
         if (auto* sub = s.form->MDIArea->activeSubWindow()) sub->showMaximized();
       }},
      // ---- the window list: a click on another document's tab brings it forward
      {"TabControlWindow", "t", kScreen, [](S& s) { s.form->CreateNewImage(40, 30, 0xFF204060u); }},
      // Last: the main window closes.
      {"mExit", "m", kClosed},
  };
}

// What the sweep leaves out of the main window's table, and why.
const std::vector<TLeftOut>& MainWindowLeftOut() {
  static const std::vector<TLeftOut> list = {
      {"<separator>", "separators and their radio twin mnNul of the pivot menu are no commands"},
      {"<submenu>", "an entry that opens a submenu; the submenu's entries are rows of their own"},
      {"<label>", "the labels of the tool bars (opacity, angle, skews) show values and take no input"},
      {"<bar toggle>",
       "the show/hide toggles of the bars and docks; the main window offers no tool-bar context menu "
       "that would list them (checked below)"},
      {"<bar overflow>",
       "the overflow buttons of the menu bar and the tool bars show only when a bar does not fit: the tool bars "
       "are broken into rows so that none overflows, and the menu bar fits the window"},
      {"<tab scroll>", "the window list's scroll arrows show only when the tabs overflow; the widget kit scrolls them"},
      {"b:ToolBarWindow/qt_dockwidget_closebutton", "the window list has no close button; Window > Window list hides it"},
      {"f:&Move", "starts the widget kit's keyboard move of a document window"},
      {"f:&Size", "starts the widget kit's keyboard resize of a document window"},
      {"f:Stay on &Top", "keeps a document window above its siblings: the widget kit's"},
      {"<layer palette>", "the layer palette's tool bar, menu and frame are swept in the layer palette's table"},
  };
  return list;
}

TEST_F(TMainWindowSweep, EveryCommandOfTheMainWindowShowsSomething) {
  const std::vector<TRow> table = MainWindowTable();
  CheckComplete(table, MainWindowLeftOut(), MainWindowCommands());
  std::set<std::string> listed;
  for (const TRow& row : table) listed.insert(row.Name);
  for (const TRow& row : table) SweepRow(row, listed);
}

// The bars the program shows for a while (the free-transform and plug-in
// bars) are never offered to a user outside their work: the main window
// has no context menu listing its bars.
TEST_F(TMainWindowSweep, TheToolBarAreaOffersNoMenu) {
  Fresh();
  for (QWidget* w : std::initializer_list<QWidget*>{form->ToolBar1, form->ToolBar2, form->ToolBarWindow}) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup, nullptr) << w->objectName().toStdString();
    if (popup) popup->close();
  }
}

}  // namespace
}  // namespace qtx::test
