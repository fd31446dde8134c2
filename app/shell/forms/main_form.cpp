#include "shell/forms/main_form.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>

namespace qtx {

TMainFormQTX::TMainFormQTX(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainFormQTX");
  setWindowTitle(kApplicationTitle);
  resize(1024, 720);

  MDIArea = new QMdiArea(this);
  MDIArea->setObjectName("MDIArea");
  MDIArea->setBackground(QBrush(QColor(0x50, 0x50, 0x50)));
  setCentralWidget(MDIArea);

  StatusMessage = new QLabel(this);
  StatusMessage->setObjectName("StatusMessage");
  statusBar()->addWidget(StatusMessage, 1);

  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setRange(0, 10);
  Progress->setValue(0);
  Progress->setTextVisible(false);
  Progress->setMaximumWidth(160);
  statusBar()->addPermanentWidget(Progress);

  SetProgress(this);
}

TMainFormQTX::~TMainFormQTX() {
  if (&qtx::Progress() == this) SetProgress(nullptr);
}

void TMainFormQTX::ProgressStepIt() {
  if (Progress->value() >= Progress->maximum()) Progress->setValue(0);
  Progress->setValue(std::min(Progress->value() + 1, Progress->maximum()));
}

void TMainFormQTX::ProgressComplete() {
  const int p = Progress->value() % 256;
  const int m = Progress->maximum() % 256;
  for (int i = p; i <= m; ++i) {
    ProgressStepIt();
    Progress->repaint();
    QThread::msleep(30);
  }
  Progress->setValue(0);
}

void TMainFormQTX::Pump() { QApplication::processEvents(); }

}  // namespace qtx
