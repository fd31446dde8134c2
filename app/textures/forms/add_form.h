// "Add to ToolPalette" (TAddForm): names the current texture as a user tool
// (name, category, group) with an icon cut from its picture, and writes the
// tool file through WriteToolFile. The parameters dialog, the clipart
// dialog and the gallery fill it and show it modally; the filter library
// and the palette's picture import fill it and call btnOKClick without a
// sender.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "textures/tool_file.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

namespace qtx {

class TPictureView;

// The colour the icon picture is filled with before a preview is drawn on it.
constexpr TColor32 kToolIconColor = 0xFF9FD0FF;

class TAddForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAddForm(QWidget* parent = nullptr);

  QLineEdit* EditName = nullptr;
  QLineEdit* EditCategory = nullptr;
  QLineEdit* EditGroup = nullptr;
  TPictureView* Image = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* mnPaste = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // The filter library's mode: the file is FilterFileName + ".qvx" and
  // carries the description and the author.
  bool FlagSaveFilter = false;
  std::string FilterFileName, Description, Author;

  // A tool file was written from the dialog (the palette shows it: its tool
  // box again when the file was there before, else the palette is rebuilt,
  // and the new tool is selected).
  std::function<void(const TAddToolOutcome& outcome)> OnToolWritten;

  void FormShow();
  // Sender: the OK button or the picture (the dialog is open), or nullptr
  // (another form calls it: an existing file is overwritten silently and
  // the dialog stays as it is).
  TAddToolOutcome btnOKClick(QObject* Sender);
  void btnCancelClick();
  void EditCategoryChange();
  void mnPasteClick();
  void PopupMenu1Popup();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// The program's one dialog, created on first use.
TAddForm& AddForm();

}  // namespace qtx
