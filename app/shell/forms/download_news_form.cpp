/*
 * Lays out the news window around a read-only text box and opens the download page. The button and
 * the picture both end in btnOkClick, which takes the address from the shared program state. The
 * check box is restored on construction and stored on destruction.
 */
#include "shell/forms/download_news_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/forms/language_controller.h"
#include "document/forms/form_storage.h"
#include "services/app_flags.h"
#include "services/forms/open_link.h"

namespace qtx {

TDownloadv2Form::TDownloadv2Form(QWidget* parent) : QDialog(parent) {
  setObjectName("Downloadv2Form");
  setWindowTitle("Download Center");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Image = new QLabel("Corvalin Downloads", this);
  Image->setObjectName("Image");
  Image->setAlignment(Qt::AlignCenter);
  Image->setMinimumHeight(60);
  Image->setCursor(Qt::PointingHandCursor);
  Image->setStyleSheet("QLabel { background: #3A7385; color: white; font-weight: bold; }");
  // A QLabel has no clicked signal, so its mouse events are taken in eventFilter.
  Image->installEventFilter(this);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  CheckBox = new QCheckBox("Automatic check of the new downloads", this);
  CheckBox->setObjectName("CheckBox");
  CheckBox->setChecked(true);
  btnOk = new QPushButton("Go to Corvalin Downloads Site", this);
  btnOk->setObjectName("btnOk");
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBox);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Image);
  layout->addWidget(Memo, 1);
  layout->addLayout(buttons);
  resize(460, 260);

  connect(btnOk, &QPushButton::clicked, this, &TDownloadv2Form::btnOkClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

  FStorage = std::make_unique<TFormStorage>("TDownloadv2Form");
  // The storage reads and sets the check box through these two functions, so the box must exist
  // before Restore runs.
  FStorage->AddBool("CheckBox.Checked", [this] { return CheckBox->isChecked(); },
                    [this](bool v) { CheckBox->setChecked(v); });
  FStorage->Restore(this);
  // Comes last, so that the widgets it may translate at once already exist with their English
  // texts.
  new TLanguageController(this);
}

// The setting is written here and not on each toggle, so a change is kept once the window is
// destroyed.
TDownloadv2Form::~TDownloadv2Form() { FStorage->Store(this); }

// The address is read at the click, so a newer one is used even if the window was already open.
void TDownloadv2Form::btnOkClick() { OpenLink(this, ProgramState().DownloadCentreUrl); }

bool TDownloadv2Form::eventFilter(QObject* watched, QEvent* e) {
  // The type is tested first, which makes the cast to QMouseEvent valid. Other buttons fall
  // through to the default handling.
  if (watched == Image && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    btnOkClick();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace qtx
