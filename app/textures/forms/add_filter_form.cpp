/*
 * Shows what a library tool file holds and installs it when the user agrees. The caller sets
 * FileName first; showEvent then runs FormShow, which parses the file into FFilter and fills the
 * labels, and Button1Click installs that parsed record without reading the file again. FError
 * links the two: a failed parse blocks the installation and starts a short timer that closes the
 * dialog.
 */
#include "textures/forms/add_filter_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "document/forms/form_storage.h"
#include "textures/forms/picture_view.h"
#include "textures/forms/tool_palette_form.h"
#include "services/forms/message_box.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/help_context.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"

namespace qtx {

TAddFilterForm::TAddFilterForm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("AddFilterForm");
  setWindowTitle(kAddFilterCaption);
  SetHelpContext(this, kHelpAddFilter);
  setFixedSize(387, 210);
  // The icon in a lowered frame.
  Panel2 = new QFrame(this);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setLineWidth(1);
  Panel2->setGeometry(8, 8, 120, 120);
  // 118 is the 120 pixel frame less its 1 pixel line on both sides, hence also the move to (1, 1).
  Image2 = new TPictureView(118, 118, 0xFFFFFFFF, Panel2);
  Image2->move(1, 1);
  // The icon fills the frame, whatever its own size.
  Image2->SetResampler(TKernelResampler(TKernelKind::Box));
  Label1 = new QLabel(this);
  Label1->setGeometry(144, 8, 235, 20);
  Label2 = new QLabel(this);
  Label2->setGeometry(144, 30, 235, 20);
  Label3 = new QLabel(this);
  Label3->setGeometry(144, 52, 235, 20);
  Label4 = new QLabel(kAddFilterQuestion, this);
  Label4->setGeometry(48, 144, 330, 20);
  Button1 = new QPushButton("Yes", this);
  Button1->setGeometry(93, 176, 75, 25);
  Button2 = new QPushButton("No", this);
  Button2->setGeometry(218, 176, 75, 25);
  Timer1 = new QTimer(this);
  Timer1->setInterval(10);
  Timer1->setSingleShot(true);
  // Rejecting through a timer lets showEvent return first, so the dialog is not closed in the
  // middle of being shown.
  connect(Timer1, &QTimer::timeout, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  FormPlacement1 = std::make_unique<TFormStorage>("TAddFilterForm");
  FormPlacement1->Restore(this);
}

TAddFilterForm::~TAddFilterForm() {
  // A form that was never shown stores nothing, which keeps the place saved earlier.
  if (FPlaced) FormPlacement1->Store(this);
}

void TAddFilterForm::ShowMessage(const std::string& text) { ShowError(this, Q(text)); }

bool TAddFilterForm::FormShow() {
  std::string unreadable;
  FError = !ParseLibraryFilter(FileName, FFilter, &unreadable);
  if (FError) {
    Label1->clear();
    Label2->clear();
    Label3->clear();
    // When the parser names something it could not read, that text is added to the message;
    // otherwise the file is reported as corrupt.
    ShowMessage(unreadable.empty() ? std::string(kAddFilterCorrupt) : kAddFilterAborted + unreadable);
    return false;
  }
  Image2->SetPicture(FFilter.Icon, TPictureScale::Stretch);
  Label1->setText(Q(TranslatedText("SLibraryFilterName", "Filter name :")) + " " + Q(FFilter.Filter));
  Label2->setText(Q(TranslatedText("SLibraryFilterGroup", "Filter group :")) + " " + Q(FFilter.Group));
  Label3->setText(Q(TranslatedText("SLibraryAuthor", "Author :")) + " " + Q(FFilter.Author));
  return true;
}

void TAddFilterForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FPlaced = true;
  raise();
  // A corrupt file: the error, then the dialog closes by itself.
  if (!FormShow()) Timer1->start();
}

void TAddFilterForm::Button1Click() {
  // Yes can still be clicked until the timer fires, and FFilter holds no usable tool then.
  if (FError) return;
  auto ask = [this](const std::string& q) {
    return AskQuestion(this, Q(q), QMessageBox::Yes | QMessageBox::No, QMessageBox::Information) == QMessageBox::Yes;
  };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string error;
  const TInstallFilter result = InstallLibraryFilter(FFilter, ask, &error);
  // Put back before the error box, so that the box does not appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (result == TInstallFilter::Failed) {
    ShowMessage(error);
    // The dialog stays open after a failure, so the user can try again or choose No.
    return;
  }
  accept();
  // With a result that is neither Failed nor Installed the dialog closes and the palette is left
  // as it is.
  if (result != TInstallFilter::Installed) return;
  // The palette shows the new tool, selected.
  TToolPal& palette = ToolPal();
  // The palette is rebuilt first, because the new tool has to be listed before it can be selected.
  palette.UpDateToolPal();
  palette.SetFilterFocus(kLibraryGallery, FFilter.Group, FFilter.Name);
}

}  // namespace qtx
