// The small progress window of a filter plug-in run: a caption-less popup
// that stays on top, centred on the main window, with a label above a bar.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace qtx {

class TProgressForm : public QWidget {
  Q_OBJECT

 public:
  explicit TProgressForm(QWidget* parent = nullptr);

  // The bar shows Done of Total (0 to Total; Done kept inside that range, an
  // empty bar when Total is not positive), then waiting repaints run. User
  // input waits, so a run cannot be started again from the keyboard or mouse.
  void DoProgress(int Done, int Total);

  QLabel* lblProgress = nullptr;
  QProgressBar* ProgressBar = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qtx
