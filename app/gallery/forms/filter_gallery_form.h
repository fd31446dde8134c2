// The filter gallery window: the effects by category as icon lists, the
// effect combo box, the parameter page of the chosen effect (built from the
// control rows of gallery_controls.h), the options, OK and Cancel, and in
// stage-edit mode the stage editor with its tree and the preview.
//
// The window is a thin shell over the gallery's core: the values live in
// TGalleryModel (the widgets mirror them both ways), runs go through
// TEffectDispatcher, the stage commands through TStageEditor, the closing and
// keys through gallery_closing.h. The window is the core's IGalleryView, the
// window half of its IGalleryHost (the main-window half is forwarded to the
// host it was given) and the texture generator's IGalleryRunner.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gallery/effect_dispatcher.h"
#include "gallery/gallery_host.h"
#include "gallery/gallery_model.h"
#include "gallery/gallery_preview.h"
#include "gallery/gallery_run_state.h"
#include "gallery/gallery_runner.h"
#include "gallery/stage_editor.h"
#include "os/folders.h"
#include "services/forms/run_gate.h"

class QComboBox;
class QWheelEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QBoxLayout;

namespace qtx {

class TSlider;
class TKvoCustomSlider;
class TColoredButton97;
class TGradientEditor;
class TFilterGalleryForm;
class TLibraryForm;
class ILibraryHost;

// An icon list of one category: tells the window of a mouse press and a key
// release after the list has handled them (the selection has moved).
class TGalleryListView : public QListWidget {
  Q_OBJECT
 public:
  using QListWidget::QListWidget;
 signals:
  void MouseDown();
  void KeyUp();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
};

// The stage tree: a key release moves the focus between stages.
class TStageTree : public QTreeWidget {
  Q_OBJECT
 public:
  using QTreeWidget::QTreeWidget;
 signals:
  void KeyUp();

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;
};

// The 300 x 300 preview: the preview picture at the zoom's scale, centred,
// over a checkerboard; the mouse pans the shown part.
class TGalleryPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TGalleryPreview(TFilterGalleryForm& form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TFilterGalleryForm& FForm;
};


class TFilterGalleryForm : public QDialog, public IGalleryView, public IGalleryHost, public IGalleryRunner {
  Q_OBJECT

 public:
  // The one gallery of the program; `mainHost` is the program's side
  // (documents, tiled view, undo, the other windows). The gallery list is
  // read from `programFolder` ("presetsfilter.cfg", else the built-in
  // list); a list there that cannot be used is reported in an error box.
  TFilterGalleryForm(QWidget* parent, IGalleryProgramHost& mainHost,
                     const std::filesystem::path& programFolder = GetExeFolder());
  ~TFilterGalleryForm() override;

  TGalleryModel& Model() { return FModel; }
  TGalleryRunState& Run() { return FRun; }
  TStageEditor& Editor() { return *FEditor; }
  TEffectDispatcher& Dispatcher() { return *FDispatcher; }
  TGalleryContext& Context() { return FDispatcher->Context(); }
  // The plain gallery is built: the Effects menu need not leave stage-edit mode.
  bool PlainGalleryBuilt = false;
  // Stores the user's last values in the settings file when destroyed.
  bool StoreLastValuesOnDestroy = false;

  // ---------------------------------------------------------------- the window's operations
  // The window's and the category box's widths for a screen resolution.
  void ApplyPixelsPerInch(int pixelsPerInch);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void ShowEdit();
  void HideEdit();
  // Rebuilds the panels and the combo box after a language change.
  void UpdateFilterGallery();
  // The effect names of the language in use (its constants): the chosen
  // effect and the stages keep their effects under their new names.
  void SetTranslation(const TTranslationTable& table);
  // The opening: `bySender` when the window itself is shown (not only
  // prepared by InitFilter).
  void FormShow(bool bySender);
  // The program is asked to close while the gallery is shown: an edited
  // stage list asks its question now (Yes saves it as a tool), the window
  // stays as it is. False when the user keeps the program open. When the
  // close is refused later (by a document), ProgramCloseRefused counts the
  // list as edited again, so that the next close asks again.
  bool QueryProgramClose();
  void ProgramCloseRefused();
  // Selects an effect by display name in the combo box (no run), as the
  // Effects menu does before opening.
  bool SelectEffect(const std::string& displayName);
  void CollapseAllPanels();
  bool AutoExpand() const;

  // ---------------------------------------------------------------- handlers of the form
  void ComboBoxClick(QObject* Sender);
  void ComboBoxChange(QObject* Sender);
  void PanelClick(int category);
  // A turn of the mouse wheel over the category box scrolls it by one line
  // (its step): down when the wheel turns towards the user, up otherwise.
  // A finer wheel scrolls a line each time its turns add up to a notch.
  void ScrollBoxMouseWheel(QWheelEvent* e);
  void SpeedButtonClick(int category);
  void ListViewSelectItem(TGalleryListView* Sender);
  void ListViewMouseDown(TGalleryListView* Sender);
  void ListViewKeyUp(TGalleryListView* Sender);
  void ZoomClick(TPreviewZoom zoom);
  void PreviewMouseDown(Qt::MouseButton button, QPoint at);
  void PreviewMouseMove(QPoint at);
  void PreviewMouseUp(Qt::MouseButton button);
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();
  void Image3Click();
  void ImagePictureClick(const std::string& image);
  void ColorButtonClick(int row);
  void GradientEditorDblClick(int row);
  // "&Add...": true when the stage list was written as a tool.
  bool btnAddClick();
  // "Send...": renders the before/after pictures of the stage list (or of
  // the texture tool, without a sender) and shows the library submission
  // window modally.
  void btnLibraryClick(QObject* Sender);
  // The library submission window (made on first use).
  TLibraryForm& LibraryForm();
  // The picture a texture drawing from the image source reads while the
  // submission renders (the sample the user chose).
  TBitmap32 ImageSourceBitmap;
  void EditTreeClick(int column);
  // The stage tree shows the editor's stages (after a command).
  void SyncTree();

  // ---------------------------------------------------------------- what tests and the integrator reach
  QComboBox* ComboBox = nullptr;
  QStackedWidget* PageControl = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QWidget* PanelEdit = nullptr;
  TStageTree* EditTree = nullptr;
  TGalleryPreview* Preview = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnUndo = nullptr, *btnGenerate = nullptr,
              *btnLibrary = nullptr, *btnAdd = nullptr, *btnMI = nullptr, *btnMP = nullptr;
  QToolButton *btnNew = nullptr, *btnDelete = nullptr, *btnUp = nullptr, *btnDown = nullptr, *btnFUndo = nullptr,
              *btnFRedo = nullptr, *Image3 = nullptr;
  QToolButton *btn2_1 = nullptr, *btn1_1 = nullptr, *btn1_2 = nullptr, *btn1_4 = nullptr;
  QMenu* ETPopupMenu = nullptr;
  // The popup of the pages' gradient editors.
  QMenu* GradientPopupMenu = nullptr;
  QAction *mnCopyGradient = nullptr, *mnPasteGradient = nullptr, *mnRandomizeGradient = nullptr;
  QAction *mnShowAll = nullptr, *mnHideAll = nullptr, *mnClear = nullptr, *mnCopyAll = nullptr, *mnCut = nullptr,
          *mnCopy = nullptr, *mnPaste = nullptr;
  std::array<QTimer*, 5> Timers{};  // Timer1 .. Timer5
  double PreviewScale() const { return FPreviewScale; }

  // One category panel: header, its button, the list panel and its list.
  struct TCategoryPanel {
    int Category = 0;  // index in the gallery list
    QFrame* Header = nullptr;
    QToolButton* Button = nullptr;
    QWidget* ListPanel = nullptr;
    TGalleryListView* List = nullptr;
  };
  const std::vector<TCategoryPanel>& Panels() const { return FPanels; }
  // The stored (full) height of a list panel.
  int StoredHeight(const TCategoryPanel& p) const;
  // The widget of a control row by component name (nullptr when none).
  QWidget* ControlWidget(const std::string& name) const;
  // The label of a slider row.
  QLabel* SliderLabel(const std::string& name) const;
  // The page panel "PanelX" + index.
  QWidget* PagePanel(int page) const;

  // ---------------------------------------------------------------- IGalleryView
  void EffectSelected() override;
  void RunEffect() override;
  bool FilterRunning() const override { return FRun.FilterRunning; }
  void ForgetLastEffect() override { FRun.LastEffectName.clear(); }
  void ShowError(const std::string& text) override;

  // ---------------------------------------------------------------- IGalleryHost: the main window, forwarded
  TDocument* ActiveDocument() override { return FMainHost->ActiveDocument(); }
  void DocumentChanged(TDocument& doc) override { FMainHost->DocumentChanged(doc); }
  void SetMessagePanel(const std::string& text) override { FMainHost->SetMessagePanel(text); }
  std::string StatusHintText() override { return FMainHost->StatusHintText(); }
  void SetRunCursor(bool busy) override;
  void SetPreviewTimer(int intervalMs) override { FMainHost->SetPreviewTimer(intervalMs); }
  TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) override { return FMainHost->NewBitmapLayer(doc); }
  int OpacityValue() override { return FMainHost->OpacityValue(); }
  void SetOpacityValue(int value) override { FMainHost->SetOpacityValue(value); }
  bool TiledViewShown() override { return FMainHost->TiledViewShown(); }
  bool TiledViewAvailable() override { return FMainHost->TiledViewAvailable(); }
  void ShowTiledView() override { FMainHost->ShowTiledView(); }
  void EditTextureTiled() override { FMainHost->EditTextureTiled(); }
  void SetTiledWindowEnabled(bool enabled) override { FMainHost->SetTiledWindowEnabled(enabled); }
  void UndoDocument() override { FMainHost->UndoDocument(); }
  void UpdateLayerPalette(bool rebuild) override { FMainHost->UpdateLayerPalette(rebuild); }
  void ReleaseToolLock() override { FMainHost->ReleaseToolLock(); }
  bool VariationsOpen() override { return FMainHost->VariationsOpen(); }
  bool ParametersOpen() override { return FMainHost->ParametersOpen(); }
  bool TextToolOpen() override { return FMainHost->TextToolOpen(); }
  void EnableVariations() override { FMainHost->EnableVariations(); }
  void ShowNewVariations() override;
  void ShowTexturePackWindow(const std::string& pack) override { FMainHost->ShowTexturePackWindow(pack); }
  void CopyGradient(const std::string& editor) override { FMainHost->CopyGradient(editor); }
  void PasteGradient(const std::string& editor) override { FMainHost->PasteGradient(editor); }
  void RandomizeGradient(const std::string& editor) override { FMainHost->RandomizeGradient(editor); }
  bool CanPasteGradient() override { return FMainHost->CanPasteGradient(); }
  void ConvertToLayer() override { FMainHost->ConvertToLayer(); }
  void SetToolLock() override { FMainHost->SetToolLock(); }
  bool AddToToolPalette(const TBitmap32& icon) override { return FMainHost->AddToToolPalette(icon); }
  std::string OpenPicture() override { return FMainHost->OpenPicture(); }

  // ---------------------------------------------------------------- IGalleryHost: this window
  void CloseGallery() override;
  void ControlsChanged() override;
  void PreviewChanged() override;
  bool ListOrComboFocused() override;
  void CollapseAll() override { CollapseAllPanels(); }
  bool AddStageListTool() override { return btnAddClick(); }
  void FocusGallery() override;
  void ClearLibraryDescription() override;
  void Wait(int ms) override;
  void AfterUserInput(std::function<void()> fn) override;
  void AwaitWindowGone() override;
  // F4 held anywhere in the program.
  bool StopKeyDown() override { return FMainHost->StopKeyDown(); }
  bool AskYesNo(const std::string& text) override;
  TYesNoCancel AskYesNoCancel(const std::string& text) override;
  void TimerChanged(TGalleryTimer timer, bool enabled) override;

  // ---------------------------------------------------------------- IGalleryRunner
  void InitFilter() override;
  void RunFilter() override;
  void SaveMSValue() override { FModel.SaveMSValue(); }
  void RestoreMSValue() override { FModel.RestoreMSValue(); }
  int32_t GallerySeedScale() const override { return FModel.Seeds.StageSeedFactor; }
  void SetGallerySeedScale(int32_t scale) override { FModel.Seeds.StageSeedFactor = scale; }
  const TBitmap32& GalleryResultBitmap() const override { return FRun.ResultBitmap; }

 public slots:
  void done(int r) override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  friend class TGalleryPreview;
  struct TRowWidget;
  void FormCreate(const std::filesystem::path& programFolder);
  void BuildWindow();
  void BuildStagePanel(QWidget* panel);
  void BuildPages();
  void BuildRows(int page, QBoxLayout* pageLayout);
  QWidget* BuildRow(int row, QBoxLayout* into);
  void ConnectRow(int row);
  void BuildCategories();
  void ClearScrollBox();
  void Rebuild();
  void LoadIcons();
  void ApplyModeGeometry();
  void SetPanelExpanded(TCategoryPanel& p, bool expanded);
  TCategoryPanel* PanelOfList(const QListWidget* list);
  void SyncRow(int row);
  void SyncAllRows();
  void SyncDependents(int row);
  void SyncCellularPage();
  void ValueChangedByUser(int row, int value);
  void RunIfIdle();
  void OpenStageUndoStore();
  void InitPreviewForShow(TDocument& doc);
  void FinishClose();

  IGalleryProgramHost* FMainHost;
  std::unique_ptr<ILibraryHost> FLibraryHost;
  std::unique_ptr<TLibraryForm> FLibraryForm;
  TGalleryModel FModel;
  TGalleryRunState FRun;
  std::unique_ptr<TStageEditor> FEditor;
  std::unique_ptr<TEffectDispatcher> FDispatcher;

  int FPixelsPerInch = 96;
  std::vector<TBitmap32> FIcons;
  std::vector<TCategoryPanel> FPanels;
  // Full heights of the scroll box's controls (header, list panel, ...).
  std::vector<int> FHeights;
  QWidget* FScrollContent = nullptr;
  int FWheelTurn = 0;  // a fine wheel's turns not yet a notch
  QVBoxLayout* FScrollLayout = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  std::vector<QWidget*> FPagePanels;

  // Per control row: its widget (and a slider's label).
  struct TRowWidget {
    QWidget* Widget = nullptr;
    QLabel* Label = nullptr;
    QWidget* Box = nullptr;  // the row's whole box (label + control)
  };
  std::vector<TRowWidget> FRows;
  int FSyncing = 0;

  double FPreviewScale = 1.0;
  bool FPanning = false;
  QPoint FPanFrom;
  bool FBusyCursor = false;
  bool FClosing = false;
  // Begun as the close hides the window; the closing's long work waits on it.
  std::unique_ptr<TUncoverWait> FUncover;
  // The stage list was edited when the program's close asked.
  bool FModifiedAtProgramClose = false;
  // The opening (FormShow from showEvent) is running.
  bool FInShow = false;
  bool FCreated = false;
};

// The one gallery of the program: made at start-up with the main window and
// its side of the gallery host; it installs itself as the gallery runner.
// With `lastValues` the user's last values come from the settings file and go
// back there when the gallery is destroyed.
TFilterGalleryForm* CreateFilterGallery(QWidget* mainWindow, IGalleryProgramHost& mainHost, bool lastValues = true);
TFilterGalleryForm* FilterGalleryForm();
// Releases the gallery (the program ends).
void DestroyFilterGallery();

// The Effects menu: plain mode (leaving stage-edit mode unless the plain
// gallery is built), the effect selected by its display name (the first
// entry when it names none), the window shown modally. True on OK.
bool ShowFilterGalleryForEffect(const std::string& displayName);

}  // namespace qtx
