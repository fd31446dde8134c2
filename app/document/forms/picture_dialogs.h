// The picture open and save dialogs: Qt's file dialog (its own widgets, so
// that it looks the same everywhere and runs headless) with a preview panel
// on the right that shows the selected picture and its size, an enlarged
// preview on a double click, an optional "Options..." button under Cancel,
// and the rewrite of the file name's extension to the selected file type.
// Every image file dialog of the program is one of these; the owner sets the
// filter. They run through ExecFileDialog, so tests can answer them.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <functional>
#include <memory>
#include <string>

#include "document/picture_dialog_model.h"
#include "gr32/bitmap32.h"

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace qtx {

// Paints the dialog's picture: at its own size when it fits, else scaled
// with its proportions kept; a double click asks for the enlarged preview.
class TPicturePaintBox : public QWidget {
 public:
  TPicturePaintBox(const TBitmap32& picture, QWidget* parent);
  std::function<void()> OnDblClick;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  const TBitmap32& FPicture;
};

class TOpenPictureDialog32 : public QFileDialog {
 public:
  explicit TOpenPictureDialog32(QWidget* parent = nullptr);
  ~TOpenPictureDialog32() override;

  // Runs the dialog (through ExecFileDialog); true when the user confirmed.
  // The options button shows in this run only when OptionsButtonVisible was
  // set before it.
  bool Execute();
  // The chosen file (the first one), empty when none.
  QString FileName() const;
  // Sets the filter from pairs "Description|patterns|..." (patterns
  // separated by ';'); the dialog starts with every picture format.
  void SetFilter(const std::string& filter);

  bool OptionsButtonVisible() const { return FOptionsButtonVisible; }
  void SetOptionsButtonVisible(bool visible) { FOptionsButtonVisible = visible; }
  bool OptionsButtonEnabled() const { return FOptionsButtonEnabled; }
  // Also enables or disables the button at once.
  void SetOptionsButtonEnabled(bool enabled);
  // Raised when "Options..." is pressed.
  std::function<void()> OnClickOptionsButton;

  // The selection changed to `path` (a picked file or folder): the file name
  // takes the selected type's extension, and the preview shows the picture.
  // A picked file of the open dialog keeps its name (see the .cpp).
  void DoSelectionChange(const QString& path);
  // The previewed picture; empty when there is nothing to show. A selection
  // of the file already shown, unchanged since, reads nothing again.
  const TBitmap32& Picture() const { return FPicture; }
  // Hands the previewed picture over when it is `file`'s, unchanged since
  // and read as the program opens it, so that opening the chosen file need
  // not read it once more; false (picture untouched) otherwise.
  bool TakePicture(const QString& file, TBitmap32& picture);
  // The enlarged preview window for the picture ("PreviewForm"), and the
  // command that runs it (the preview button, a double click on the preview).
  std::unique_ptr<QDialog> MakePreviewForm();
  void PreviewClick();

  QFrame* PicturePanel = nullptr;
  QLabel* PictureLabel = nullptr;
  QToolButton* PreviewButton = nullptr;
  QFrame* PaintPanel = nullptr;
  TPicturePaintBox* PaintBox = nullptr;
  QWidget* PanelButton = nullptr;
  QPushButton* OptionsBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

 private:
  // After a run, shown or not: the options button is for one run only.
  void DialogClosed();

  TBitmap32 FPicture;
  // The file FPicture was read from, as it was then.
  TFileStamp FPictureStamp;
  // The latest selection: of several changes queued at once only the last is
  // shown.
  QString FPendingPath;
  bool FOptionsButtonVisible = false;
  bool FOptionsButtonEnabled = false;
};

// The same dialog as a save dialog. The file its owner writes may not be the
// chosen name itself (the chosen type's extension added, say): the owner
// gives that rule as FinalFileName, and when the file it names exists the
// dialog asks before it closes whether to replace it; No leaves the dialog
// open for another name. (The file dialog's own question would see only the
// chosen name.)
class TSavePictureDialog32 : public TOpenPictureDialog32 {
 public:
  explicit TSavePictureDialog32(QWidget* parent = nullptr);
  bool Execute();

  // The file written for the chosen name and the chosen file type (its place
  // in the filter); unset: the chosen name.
  std::function<std::filesystem::path(const std::filesystem::path& chosen, int type)> FinalFileName;
  // The file the owner writes for the dialog's choice.
  std::filesystem::path FinalFile() const;

 protected:
  void accept() override;
};

}  // namespace qtx
