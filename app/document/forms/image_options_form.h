// "Optimize Image File" (TImageOptionsForm): the JPEG and GIF export options,
// and on demand a preview of the current document next to the same image
// written with those options and read back, with the raw and written sizes.
// The window never saves the document; the export reads its options
// (ExportOptions) and the window calls the export for its preview files.
#pragma once

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "document/image_export.h"
#include "gr32/bitmap32.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace qtx {

class TDocument;
class TFormStorage;
class TSlider;
class TImageOptionsForm;

// One of the two preview views: the picture at a zoom, nearest-neighbour,
// over an 8-pixel grey (B0) and white checkerboard, scrolled by dragging.
class TOptionsPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TOptionsPreview(TImageOptionsForm* form, QWidget* parent = nullptr);

  TBitmap32 Bitmap;
  double Zoom = 1.0;
  QPointF Offset;  // scroll position in view pixels

  // The colour shown at a view position (over the checkerboard, at the
  // current zoom); nothing outside the picture.
  std::optional<QColor> DisplayedColorAt(const QPoint& pos) const;
  QSize sizeHint() const override { return QSize(221, 221); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QImage Render() const;
  TImageOptionsForm* FForm;
};

class TImageOptionsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TImageOptionsForm(QWidget* parent = nullptr);
  ~TImageOptionsForm() override;

  // --- components ---
  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetJPEG = nullptr;
  QWidget* TabSheetGIF = nullptr;
  QWidget* TabSheetPNG = nullptr;
  TSlider* SliderJPEG = nullptr;       // 0..100, step 5, start 90
  QSpinBox* EditJPEG = nullptr;        // 0..100
  QComboBox* ComboBoxJPEG = nullptr;   // "Low", "Medium", "High", "Maximum"
  QCheckBox* CheckBox1 = nullptr;      // "Progressive Encoding"
  QCheckBox* CheckBox2 = nullptr;      // "Grayscale"
  QComboBox* ComboBoxGIF1 = nullptr;   // palette
  QComboBox* ComboBoxGIF2 = nullptr;   // dither mode
  QCheckBox* CheckTransparency = nullptr;
  QPushButton* Cl = nullptr;           // transparent colour
  QPushButton* Cl2 = nullptr;          // hidden, only stored
  QLineEdit* EditMatte = nullptr;      // "#RRGGBB" of Cl
  QPushButton* btnColor = nullptr;     // "Set Transparency" (down while picking)
  QPushButton* btnColor2 = nullptr;    // starts picking
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnShowPreview = nullptr;
  QPushButton* btnHidePreview = nullptr;
  QPushButton* btnZoomIn = nullptr;
  QPushButton* btnZoom11 = nullptr;
  QPushButton* btnZoomOut = nullptr;
  QWidget* PanelPreview = nullptr;
  TOptionsPreview* ImgRGB = nullptr;   // "Original"
  TOptionsPreview* ImgSav = nullptr;   // "Optimized"
  QLabel* LabelRGB = nullptr;
  QLabel* LabelSav = nullptr;
  QTimer* Timer1 = nullptr;            // 50 ms, delayed preview
  QString SavePictureDialogInitialDir;
  // What OK does: close the window with this result; 0 (the web export's
  // "Save As..." button) asks for a file name first (with a document open)
  // and closes with OK only when one was chosen: SavePictureDialogFileName.
  int btnOKModalResult = QDialog::Accepted;
  QString SavePictureDialogFileName;

  // --- the values the GIF export reads ---
  TGifColorReduction GifColorReduction = TGifColorReduction::Optimized;
  TGifDitherMode GifDitherMode = TGifDitherMode::Diffusion;
  int32_t GifTransparentColor = -1;  // Windows colour; -1 until first set

  // The options as they stand, for SaveImage.
  TExportOptions ExportOptions() const;
  // The document the preview shows (null: none open); with layerMode, its
  // selected layer alone, as a layer is saved.
  void SetDocument(TDocument* doc, bool layerMode = false) {
    FDocument = doc;
    FLayerMode = doc && layerMode;
  }

  QColor ClColor() const { return FClColor; }
  void SetClColor(const QColor& c);
  QColor Cl2Color() const { return FCl2Color; }

  // The pages' tabs for a file type (what the main window's
  // SetOptionsButtonEnabled does): no page active, all tabs hidden, then the
  // GIF tab for ".gif" and the JPEG tab for ".jpg"/".jpeg".
  void ShowPagesFor(const QString& ext);
  // Every page's tab shows (JPEG, GIF and PNG); the page of a file type
  // (".jpg", ".gif", ".png", any case) comes to the front, and for a type
  // without a page the page in front stays.
  void ShowEveryPage(const QString& frontExt);

  // --- routines ---
  void ShowPreview();
  void InitPreview();
  void SetLabel(const std::filesystem::path& file);
  void SaveParam();
  void LoadParam();
  QString SetFileExt() const;
  void SetTransparency();
  void MatteColor();
  // The preview files: the work folder's "~Tmp<n>" plus the extension.
  std::filesystem::path PreviewFile(const QString& ext) const;
  bool PreviewShown() const;
  bool Picking() const { return FPicking; }
  int Countdown() const { return FCountdown; }

  // --- handlers ---
  void FormShow();
  void FormActivate();
  void FormClose();
  void SliderJPEGChange();
  void ComboBoxJPEGChange();
  void EditJPEGChange();
  void CheckBox1Click() { EditJPEGChange(); }
  void CheckBox2Click() { EditJPEGChange(); }
  void ComboBoxGIF1Change();
  void ComboBoxGIF2Change();
  void CheckTransparencyClick() { SetTransparency(); }
  void ClClick();
  void btnColor2Click();
  void btnColorClick();
  void PageControlChange();
  void btnShowPreviewClick();
  void btnHidePreviewClick();
  void btnZoomInClick();
  void btnZoomOutClick();
  void btnZoom11Click();
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  // A release on ImgRGB while picking: the colour shown there becomes Cl's.
  void PickAt(const QPoint& viewPos);

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  friend class TOptionsPreview;
  struct TSnapshot {
    int Slider;
    bool Check1, Check2;
    int Gif1, Gif2;
    TGifColorReduction Reduction;
    TGifDitherMode Dither;
    bool Transparent;
    QColor Colour;
    int32_t TransparentColor;
  };
  // The parts of the window, built in this order by the constructor.
  QWidget* BuildJpegPage();
  QWidget* BuildGifPage();
  QWidget* BuildPngPage();
  QVBoxLayout* BuildButtons();
  QWidget* BuildPreviewPanel();
  void ConnectHandlers();
  void AddStoredValues();
  void SetSliderByCode(int v);
  void EndPicking();
  void Flatten(bool keepAlpha);
  void UpdateMatteText();

  TDocument* FDocument = nullptr;
  bool FLayerMode = false;
  TBitmap32 FComposite;
  QColor FClColor = Qt::black;
  QColor FCl2Color = Qt::black;
  bool FPicking = false;
  bool FDragging = false;
  QPoint FLastPos;
  std::optional<TSnapshot> FSnapshot;
  int FCountdown = 0;
  int FHeightBeforePreview = 0;
  int FPreviewNumber = 0;
  int FCodeSet = 0;
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
