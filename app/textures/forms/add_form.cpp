/*
 * Collects a name, category, group and icon for a new tool and hands them to WriteToolFile. OK, a
 * double click on the picture and Enter all lead to btnOKClick, which builds the request, writes
 * the names from the outcome back into the edits and closes the form or leaves it open by the
 * result. AddForm gives one shared form, so texts and picture carry over from one showing to the
 * next. FormShow therefore fills in defaults just where an edit is empty.
 */
#include "textures/forms/add_form.h"

#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/forms/language_controller.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "services/forms/message_box.h"
#include "textures/forms/picture_view.h"
#include "services/forms/qt_helpers.h"
#include "services/help_contexts.h"

namespace qtx {

namespace {

constexpr int kImageSide = 100;

std::string S(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

TAddForm::TAddForm(QWidget* parent) : QDialog(parent) {
  setObjectName("AddForm");
  setWindowTitle("Add to ToolPalette");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetHelpContext(this, kHelpAddToPalette);

  EditName = new QLineEdit(this);
  EditName->setObjectName("EditName");
  EditCategory = new QLineEdit(this);
  EditCategory->setObjectName("EditCategory");
  EditGroup = new QLineEdit(this);
  EditGroup->setObjectName("EditGroup");
  Image = new TPictureView(kImageSide, kImageSide, clWhite32, this);
  Image->setObjectName("Image");
  // This policy makes the view emit customContextMenuRequested, which is connected below to open
  // the paste menu.
  Image->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu1 = new QMenu(this);
  mnPaste = PopupMenu1->addAction("Paste Image from Clipboard");
  mnPaste->setObjectName("mnPaste");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  // With auto-default off, Enter on a focused button is passed on to keyPressEvent, which treats
  // it as OK even while Cancel has the focus.
  btnOK->setAutoDefault(false);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);

  auto* edits = new QGridLayout;
  edits->addWidget(new QLabel("Name :", this), 0, 0);
  edits->addWidget(EditName, 0, 1);
  edits->addWidget(new QLabel("Category :", this), 1, 0);
  edits->addWidget(EditCategory, 1, 1);
  edits->addWidget(new QLabel("Group :", this), 2, 0);
  edits->addWidget(EditGroup, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Image, 0, Qt::AlignHCenter);
  main->addLayout(edits);
  main->addLayout(buttons);
  SetLeastSize(*this, QSize(280, 0), true);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
  connect(Image, &TPictureView::DoubleClicked, this, [this] { btnOKClick(Image); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(EditCategory, &QLineEdit::textChanged, this, [this] { EditCategoryChange(); });
  connect(mnPaste, &QAction::triggered, this, [this] { mnPasteClick(); });
  connect(Image, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Runs before the menu opens, so the paste entry matches what the clipboard holds at that
    // moment.
    PopupMenu1Popup();
    PopupMenu1->popup(Image->mapToGlobal(at));
  });
  new TLanguageController(this);
}

void TAddForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TAddForm::FormShow() {
  // Each showing clears the flag, so a caller that wants it set has to do so after the form is
  // shown.
  FlagSaveFilter = false;
  if (EditCategory->text().isEmpty()) EditCategory->setText(kToolDefaultCategory);
  if (EditGroup->text().isEmpty()) EditGroup->setText(kToolDefaultGroup);
  if (EditName->text().isEmpty()) EditName->setText(kToolDefaultName);
}

// A null Sender means a call from code: the request is marked as not interactive, the form is
// neither accepted nor rejected, OnToolWritten is not called, and the caller works from the
// returned outcome.
TAddToolOutcome TAddForm::btnOKClick(QObject* Sender) {
  TAddToolRequest request;
  request.EditName = S(EditName);
  request.EditCategory = S(EditCategory);
  request.EditGroup = S(EditGroup);
  request.FlagSaveFilter = FlagSaveFilter;
  request.FilterFileName = FilterFileName;
  request.Description = Description;
  request.Author = Author;
  request.Image = Image->Displayed();
  request.Interactive = Sender != nullptr;
  request.AskOverwrite = [this](const std::string& question) {
    return AskQuestion(this, Q(question), QMessageBox::Yes | QMessageBox::No, QMessageBox::Information) ==
           QMessageBox::Yes;
  };
  // The edits show the names the tool is filed under.
  TAddToolOutcome outcome;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back at the end of the block, also when WriteToolFile throws.
    struct TRestore {
      ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    outcome = WriteToolFile(request);
  }
  EditCategory->setText(Q(outcome.Category));
  EditGroup->setText(Q(outcome.Group));
  EditName->setText(Q(outcome.Name));
  if (!Sender) return outcome;
  // Declining the overwrite closes the form like Cancel. A result other than Declined and Written
  // leaves it open with its edits, so the user can correct them.
  if (outcome.Result == TAddToolResult::Declined) {
    reject();
  } else if (outcome.Result == TAddToolResult::Written) {
    // The form is accepted before the callback runs, so OnToolWritten finds it already closed.
    accept();
    if (OnToolWritten) OnToolWritten(outcome);
  }
  return outcome;
}

void TAddForm::btnCancelClick() { reject(); }

// Runs on each change of the text, typed or set by code. Clearing the edit calls it once more with
// an empty text, which does not match, so it ends there.
void TAddForm::EditCategoryChange() {
  // The palette files its search hits under this name.
  if (EditCategory->text().compare("Search Result", Qt::CaseInsensitive) == 0) EditCategory->clear();
}

void TAddForm::PopupMenu1Popup() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  mnPaste->setEnabled(data && data->hasImage());
}

void TAddForm::mnPasteClick() {
  const QImage pasted = QApplication::clipboard()->image();
  // Without an image on the clipboard the view still gets a new picture, filled with
  // kToolIconColor alone.
  TBitmap32 picture(kImageSide, kImageSide);
  picture.Clear(kToolIconColor);
  if (!pasted.isNull()) {
    // Brings the image to one 32-bit ARGB word per pixel, so its rows can be copied straight into
    // TColor32 rows.
    const QImage argb = pasted.convertToFormat(QImage::Format_ARGB32);
    TBitmap32 source(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
      std::copy_n(reinterpret_cast<const TColor32*>(argb.constScanLine(y)), argb.width(), source.ScanLine(y));
    source.DrawMode = dmBlend;
    // Stretches the image over the whole square without keeping its proportions: 200 x 100 becomes
    // 100 x 100. Transparent parts let kToolIconColor show through.
    picture.Draw(picture.BoundsRect(), source.BoundsRect(), source);
  }
  // The picture already has the view's size, so it is shown 1:1.
  Image->SetPicture(picture, TPictureScale::Normal);
}

void TAddForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    btnCancelClick();
  } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Passes the button as Sender, so Enter behaves exactly like a click on OK.
    btnOKClick(btnOK);
  } else if (e->key() == Qt::Key_N && (e->modifiers() & Qt::ControlModifier)) {
    EditName->setText(Q(LastToolName()));
  } else {
    QDialog::keyPressEvent(e);
  }
}

TAddForm& AddForm() {
  // Created on the first call, which therefore needs a running QApplication, and not deleted
  // afterwards.
  static TAddForm* form = new TAddForm();
  return *form;
}

}  // namespace qtx
