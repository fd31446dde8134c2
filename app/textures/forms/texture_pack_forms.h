// "Download Texture Pack" (TLoadTPForm): offers the download of the free
// texture pack a chosen tool needs. "Make Clipart" (TMakeClipartForm): a
// name, a browse button and a start number; the gallery borrows its picture
// dialog for loading a texture from a file.
#pragma once

#include <QDialog>
#include <QImage>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qtx {

class TLoadTPForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLoadTPForm(QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;
  QPushButton* Button2 = nullptr;  // download
  QPushButton* Button1 = nullptr;  // cancel
  // The palette's busy flag, kept while the page is shown.
  bool Flag = false;
  // The banner on show (0, 1, 2 for the packs 22, 23, 24; -1 before any).
  int ShownBanner = -1;

  // The banners of the packs 22, 23 and 24 (450 x 230).
  std::array<QImage, 3> Bitmap32List1;
  // The banner of item 0, 1 or 2, drawn.
  static QImage Banner(int item);

  void FormShow();
  void Button2Click();
  void FormClose();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool FShowing = false;
};

class TMakeClipartForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMakeClipartForm(QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;
  QPushButton* Button3 = nullptr;
  QSpinBox* Start = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

  // The picture dialog's filter.
  static QString PictureFilter();
  // Runs the picture dialog; the chosen file, or an empty text.
  QString ExecutePictureDialog();

  void Button3Click();
};

// The program's one page and form, created on first use.
TLoadTPForm& LoadTPForm();
TMakeClipartForm& MakeClipartForm();
// The page for TextureState().RequiredTexturePack, shown modally unless it
// is on screen already.
void ShowTexturePackPage();

}  // namespace qtx
