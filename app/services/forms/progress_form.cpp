#include "services/forms/progress_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "services/forms/form_placement.h"

namespace qtx {

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("ProgressForm");
  setAttribute(Qt::WA_ShowWithoutActivating);
  // It places itself over the window it reports for (showEvent).
  SetPlacement(*this, TPlacement::Own);
  // The dialog border, four pixels wide.
  setStyleSheet("#ProgressForm { border: 4px solid palette(mid); }");
  setAttribute(Qt::WA_StyledBackground);
  lblProgress = new QLabel(this);
  lblProgress->setObjectName("lblProgress");
  lblProgress->setAlignment(Qt::AlignCenter);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 12);
  layout->addWidget(lblProgress);
  layout->addWidget(ProgressBar);
  resize(320, 72);
}

void TProgressForm::showEvent(QShowEvent* event) {
  // Centred on the main window (its parent), else on the screen.
  const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                    : (screen() ? screen()->availableGeometry() : QRect());
  if (area.isValid()) move(area.center() - rect().center());
  QWidget::showEvent(event);
}

void TProgressForm::DoProgress(int Done, int Total) {
  // A bar from 0 to 0 would turn into Qt's busy indicator: an empty bar instead.
  const int maximum = std::max(Total, 1);
  ProgressBar->setRange(0, maximum);
  ProgressBar->setValue(Total > 0 ? std::clamp(Done, 0, Total) : 0);
  ProgressBar->update();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace qtx
