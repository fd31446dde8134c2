// The "Layers Palette" tool window, its rows and the "Change Layer Name"
// dialog.
//
// The rows and every rule behind them live in TLayerPaletteModel (core); the
// window mirrors the rows of the active document, top of the stack first,
// and forwards clicks and tool-bar buttons to the model and to the hooks the
// main window fills. Row widgets are made for the rows in view and a few
// beyond (all of them for a document of a few dozen layers) and shown at
// their rows' places as the rows scroll, so that a document of thousands of
// layers costs the widgets of a screenful. TLayerPaletteDock hosts the window
// in the main window's left dock area or floating above it.
#pragma once

#include <QDialog>
#include <QDockWidget>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "document/layer_palette_model.h"

class QAction;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolBar;

namespace qtx {

class TMemIniFile;

class TView;

// The palette's pictures ("EYE", "PAINTBRUSH", "MASK"), 16 x 16, and the
// tool bar's pictures in image-list order (0 new layer, 1 mask, 2 delete,
// 3 bring to front, 4 bring forward, 5 send backward, 6 send to back).
QImage LayerPalettePicture(const QString& name);
QImage LayerPaletteToolImage(int index);

// One row of the palette: eye, stage picture, thumbnail and name.
class TLayerPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TLayerPanel(QWidget* parent = nullptr);

  // Shows a row of the model: name, eye, stage picture, thumbnail, colours.
  void ShowRow(const TLayerRow& row);
  void SetLayerName(const QString& name);
  // Eye, stage and thumbnail holders left to right; the mask holder only
  // when the row shows a mask.
  void ArrangeHolders();

  bool IsSelected() const { return FSelected; }
  bool IsLayerVisible() const { return FLayerVisible; }
  QString LayerName() const;
  // What the thumbnail control shows (the thumbnail over the checkerboard).
  const QImage& ThumbnailImage() const { return FThumbnailShown; }

  QFrame* FEyeHolder = nullptr;
  QLabel* FEyeImage = nullptr;
  QFrame* FStageHolder = nullptr;
  QLabel* FStageImage = nullptr;
  QFrame* FLayerImageHolder = nullptr;
  QLabel* FLayerImage = nullptr;
  QFrame* FMaskImageHolder = nullptr;
  QLabel* FMaskImage = nullptr;
  QLabel* FLayerNameLabel = nullptr;

 signals:
  void RowClicked(qtx::TLayerPanel* panel);
  void EyeClicked(qtx::TLayerPanel* panel);
  void ThumbnailClicked(qtx::TLayerPanel* panel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* event) override;

 private:
  void FitNameLabel();
  // The thumbnails' hints, in the language in use.
  void ShowHints();
  bool FSelected = true;
  bool FLayerVisible = true;
  bool FEnabledMask = false;
  QImage FThumbnailShown;
};

// The small modal "Change Layer Name" dialog.
class TLayerNameForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLayerNameForm(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLineEdit* LayerNameEdit = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // Esc cancels, Enter accepts.
  void FormKeyDown(QKeyEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override { FormKeyDown(event); }
  // The name shows selected, ready to be typed over, whatever took the
  // focus before the window came up.
  void showEvent(QShowEvent* event) override;
};

class TLayerPaletteForm : public QWidget {
  Q_OBJECT

 public:
  explicit TLayerPaletteForm(QWidget* parent = nullptr);
  ~TLayerPaletteForm() override;

  // --- hooks the main window fills (each may stay empty) ---
  // The active document window; without it the window given to SetDocument.
  std::function<TView*()> GetActiveView;
  // The main window's NewBitmapLayer(-1, -1): a new selected layer.
  std::function<TBitmapLayerPlus*(TView&)> OnNewBitmapLayer;
  // The main window's Delete command without its own undo point (the palette
  // takes one first). Default: the layer commands' delete.
  std::function<void(TView&)> OnDeleteLayer;
  // After the palette changed the document (selection, visibility, layers):
  // the main window brings its layer controls in step.
  std::function<void(TView&)> OnDocumentChanged;
  // Redraws the full-screen tiled view when it is shown.
  std::function<void()> OnTiledViewRedraw;
  // The palette was shown (true) or closed (false): the "Layers Palette" check.
  std::function<void(bool)> OnShowChanged;

  // Shows the rows of `view` (used when GetActiveView is empty).
  void SetDocument(TView* view);
  // Rebuilds the rows for the active document; with `flag` only when another
  // document became active. Call with false after any change of the layer
  // set or order (new, delete, arrange, flatten, crop, convert, undo, redo,
  // open, create, free-transform commit), with true when the active
  // document changed.
  void InitLayerPalette(bool flag);
  // Redraws the selected row's thumbnail; call after a change of pixels.
  void UpdateLayerPalette();

  // --- handlers ---
  void FormShow();
  void FormActivate();
  void FormClose();
  void FormCloseQuery();
  void ArrangeLayer(TArrangeLayerMode mode);
  void tlbtnNewLayerClick();
  void tlbtnDeleteLayerClick();
  void mnLayerNameClick();
  // Clicks on row `row` (0 = background).
  void RowClick(int row);
  void EyeClick(int row);
  void LayerThumbnailClick(int row);

  TLayerPaletteModel& Model() { return FModel; }
  // The row widgets made, top of the palette first: those of the rows in
  // view and of kSpareRows rows beyond each edge of the view.
  const std::vector<TLayerPanel*>& Panels() const { return FPanels; }
  // The widget of row `row`, or null when the row has none now.
  TLayerPanel* PanelOfRow(int row) const;
  static constexpr int kSpareRows = 16;
  bool FlagFocused() const { return FModel.FlagFocused; }
  bool FlagClose() const { return FFlagClose; }
  TLayerNameForm* LayerNameForm() const { return FLayerNameForm; }

  QFrame* Panel1 = nullptr;
  QScrollArea* LayerPaletteScrollBox = nullptr;
  QToolBar* tlbrLayerOperator = nullptr;
  QAction* tlbtnNewLayer = nullptr;
  QAction* tlbtnMask = nullptr;
  QAction* tlbtnDeleteLayer = nullptr;
  QAction* tlbtnBringToFront = nullptr;
  QAction* tlbtnBringForward = nullptr;
  QAction* tlbtnSendBackward = nullptr;
  QAction* tlbtnSendToBack = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* mnLayerName = nullptr;

  QSize sizeHint() const override { return {274, 380}; }

 signals:
  // Whenever the palette repainted its rows.
  void RowsChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The rows' view changing size brings the row widgets in step.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TView* ActiveView() const;
  // The shown document when it is still the active one.
  TView* PaletteView() const;
  // Panels brought in step with the model's rows.
  void SyncPanels();
  // The row widgets for the rows in view, placed at their rows: every row
  // shown again when `showRows` is set, else only when the rows in view
  // changed.
  void PlacePanels(bool showRows);
  // The row a widget shows, -1 for none.
  int RowOfPanel(const TLayerPanel* panel) const;
  void ScrollToSelected();
  void AfterChange(TView& view, bool layersChanged);
  void WatchView(TView* view);

  TLayerPaletteModel FModel;
  QPointer<TView> FFixedView;
  QPointer<TView> FShownView;
  std::vector<TLayerPanel*> FPanels;
  // The row the first of FPanels shows; the others show the rows below it.
  int FTopRow = -1;
  QWidget* FRowsHost = nullptr;
  TLayerNameForm* FLayerNameForm = nullptr;
  bool FFlagClose = false;
};

// The palette in a dock widget of the main window: docked at the left, or
// floating above the main window.
class TLayerPaletteDock : public QDockWidget {
  Q_OBJECT

 public:
  TLayerPaletteDock(TLayerPaletteForm* palette, QMainWindow* mainWindow);

  TLayerPaletteForm* Palette() const { return FPalette; }
  // The palette docks when it opens (stored with the main window's settings).
  bool LayerPaletteDocking = false;
  // The main window's help context follows the docking (1043 docked, 1001 not).
  std::function<void(int)> OnHelpContext;

  // "Layers Palette" of the View menu: an open palette closes, a closed one
  // opens, docked when LayerPaletteDocking is set.
  void mnLayerPaletteClick();
  // Floats the palette near its docked place.
  void FloatLayerPalette();
  bool PaletteOpen() const;
  // Its floating place in the settings: written when it was on screen (a
  // palette docked now keeps the place it floated at), read at start-up,
  // where it takes that place in place of its first one.
  void StorePlace(TMemIniFile& ini);
  void RestorePlace(const TMemIniFile& ini);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void TopLevelChanged(bool floating);

  TLayerPaletteForm* FPalette;
  QMainWindow* FMainWindow;
  bool FPlaced = false;  // given its first floating place
  std::optional<QRect> FStoredPlace;  // the floating place of an earlier run
};

}  // namespace qtx
