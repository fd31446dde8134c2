/*
 * Shows the download page's address as a link, with a refresh button and a check box whose state
 * is kept. The constructor builds the widgets, restores the stored state and only then listens for
 * changes. Refreshing is left to a handler passed to SetRefreshHandler.
 */
#include "shell/forms/download_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "document/forms/form_storage.h"
#include "services/forms/help_context.h"
#include "services/forms/open_link.h"
#include "services/forms/language_controller.h"
#include "shell/web_links.h"
#include "services/help_contexts.h"

namespace qtx {

namespace {
}  // namespace

TDownloadForm::TDownloadForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FStorage(std::make_unique<TFormStorage>("TDownloadForm")) {
  setObjectName("DownloadForm");
  setWindowTitle("Download Center");
  SetHelpContext(this, kHelpDownloadCenter);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setMinimumSize(460, 120);
  WebBrowser = new QLabel(Panel1);
  WebBrowser->setObjectName("WebBrowser");
  WebBrowser->setTextFormat(Qt::RichText);
  WebBrowser->setAlignment(Qt::AlignCenter);
  WebBrowser->setWordWrap(true);
  WebBrowser->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // QLabel does not open links by itself unless told to; it only emits this signal.
  connect(WebBrowser, &QLabel::linkActivated, this, [this](const QString& link) { OpenLink(this, QUrl(link)); });
  // The text is an address set by SetPageAddress, which a translation would overwrite.
  KeepCaptionUntranslated(WebBrowser);
  auto* pl = new QVBoxLayout(Panel1);
  pl->addWidget(WebBrowser);

  CheckBox = new QCheckBox("Automatic check of the new downloads", this);
  CheckBox->setObjectName("CheckBox");
  CheckBox->setChecked(true);
  btnOk = new QPushButton("Refresh", this);
  btnOk->setObjectName("btnOk");
  btnOk->setEnabled(false);
  btnCancel = new QPushButton("Close", this);
  btnCancel->setObjectName("btnCancel");
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* root = new QVBoxLayout(this);
  root->addWidget(Panel1, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(CheckBox);
  row->addStretch(1);
  row->addWidget(btnOk);
  row->addWidget(btnCancel);
  root->addLayout(row);

  FStorage->AddBool("CheckBox.Checked", [this] { return CheckBox->isChecked(); },
                    [this](bool on) { CheckBox->setChecked(on); });
  // Restored before the toggled signal is connected, so that loading the setting does not store it
  // again.
  FStorage->Restore(this);
  // The automatic check's setting is kept as soon as it changes.
  connect(CheckBox, &QCheckBox::toggled, this, [this] { FStorage->Store(); });
  SetPageAddress(WebAddress(kWebDownloadCenterKey));
  new TLanguageController(this);
}

// The check box still exists here: child widgets are deleted later, in the base class destructor.
TDownloadForm::~TDownloadForm() { FStorage->Store(this); }

void TDownloadForm::SetPageAddress(const QString& address) {
  FAddress = address;
  // Escaped because the address goes into markup, where "&" must read "&amp;"; FAddress keeps the
  // plain form. Passing both arguments in one arg call keeps a "%2" inside the address from being
  // taken for a placeholder.
  const QString shown = address.toHtmlEscaped();
  WebBrowser->setText(QString("<a href=\"%1\">%2</a>").arg(shown, shown));
}

// Use this rather than assigning OnRefresh directly, since the button's state is updated only
// here. An empty handler disables it again.
void TDownloadForm::SetRefreshHandler(std::function<void()> handler) {
  OnRefresh = std::move(handler);
  btnOk->setEnabled(bool(OnRefresh));
}

void TDownloadForm::btnOkClick() {
  // This method is public and can run without a handler; calling an empty std::function would
  // throw.
  if (OnRefresh) OnRefresh();
}

}  // namespace qtx
