// The about box: the program's icon, name, version and web address, the blog
// button and, behind the icon, the scrolling credits panel.
#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;
class QPainter;
class QPushButton;
class QTimer;

namespace qtx {

// The credits: lines scrolling upward over a grey-to-silver gradient, one
// pixel every 20 ms, starting again at the bottom once the last line is gone.
class TSecretPanel : public QWidget {
 public:
  explicit TSecretPanel(QWidget* parent);
  void Start();
  void Stop();
  bool Active() const;
  // One scrolling step (the timer's tick).
  void Step();
  int Offset() const { return FOffset; }
  // The gradient and the lines at the current offset.
  void SecretPanel1PaintClient(QPainter& p);
  QTimer* Timer = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int FOffset = 0;
};

class TAboutForm : public QDialog {
 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  QLabel* AppIcon = nullptr;
  QLabel* WebLabel = nullptr;
  QLabel* Label1 = nullptr;  // the version
  QLabel* Label2 = nullptr;  // the maker's web address
  QPushButton* Button1 = nullptr;
  QPushButton* OkBtn = nullptr;
  TSecretPanel* SecretPanel1 = nullptr;

  void AppIconDblClick();
  void SecretPanel1DblClick();
  void LabelMouseEnter();
  void WebLabelMouseLeave();
  void LabelClick();
  void Button1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormCreate();
};

}  // namespace qtx
