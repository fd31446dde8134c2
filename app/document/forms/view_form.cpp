#include "document/forms/view_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QVBoxLayout>

#include "numerics/number_text.h"
#include "shell/forms/message_box.h"

namespace qtx {

namespace {
QString FilePart(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}
}  // namespace

TView::TView(const std::filesystem::path& workFolder, QWidget* parent)
    : QWidget(parent), FDocument(std::make_unique<TDocument>(workFolder)) {
  setObjectName("View");
  setWindowTitle("View");
  PanelView = new QFrame(this);
  PanelView->setObjectName("PanelView");
  PanelView->setFrameShape(QFrame::Panel);
  PanelView->setFrameShadow(QFrame::Sunken);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(PanelView);
  auto* inner = new QVBoxLayout(PanelView);
  inner->setContentsMargins(1, 1, 1, 1);
  ImageView = new TImageView(PanelView);
  ImageView->SetDocument(FDocument.get());
  inner->addWidget(ImageView);
}

TView::~TView() {
  ImageView->SetDocument(nullptr);
}

void TView::ViewDraw() { ImageView->Changed(); }

void TView::SetScale(int percent) {
  FDocument->Scale = std::max(percent, 1);
  ImageView->SetScale(FDocument->Scale / 100.0);
  SetCaption();
}

void TView::SetCaption() {
  const TDocument& d = *FDocument;
  if (d.FileName == "CachedForm") return;
  setWindowTitle(FilePart(d.FileName) + " (" + QString::number(d.Scale) + "%) " +
                 QString::number(d.Background.Width()) + "x" + QString::number(d.Background.Height()));
}

void TView::closeEvent(QCloseEvent* e) {
  TDocument& d = *FDocument;
  const QString name = FilePart(d.FileName);
  if (!d.FromHost && !d.FromHost2) {
    if (d.UndoRedo().Modified()) {
      raise();
      const auto answer = AskQuestion(this, " Save this Image <" + name + ">  before closing?",
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer == QMessageBox::Cancel) {
        e->ignore();
        return;
      }
      if (answer == QMessageBox::Yes) {
        // The window closes only once the document is safely saved.
        if (!OnSave || !OnSave(*this)) {
          e->ignore();
          return;
        }
      }
      d.UndoRedo().SetModified(false);
    }
  } else {
    if (d.FromHost && d.MaskLayer() && d.MaskLayer()->Visible) {
      raise();
      const auto answer = AskQuestion(this, " Apply change to <" + name + "> before closing?",
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer == QMessageBox::Cancel) {
        e->ignore();
        return;
      }
      if (OnHostAnswer) OnHostAnswer(*this, answer == QMessageBox::Yes);
      d.UndoRedo().SetModified(false);
    }
    if (d.FromHost2 && OnTouchHostFile) OnTouchHostFile(d.HostFileName);
  }
  e->accept();
}

}  // namespace qtx
