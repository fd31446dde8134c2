// The welcome window: a picture with seven hot spots. Five of them light up
// while the pointer is over them (a hover picture fades in and out); a click
// on a hot spot runs its action.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "shell/welcome_fader.h"

class QLabel;
class QTimer;

namespace qtx {

// A hot spot: its place, its normal picture and (for Tags 1 to 5) its hover
// picture shown with the fader's alpha.
struct TWelcomeSpot {
  int Tag = 0;
  QRect Place;
  QImage Normal;
  QImage Hover;  // null for the spots with a single picture
  // The caption written on the picture in the language in use: its key in
  // the language table and its English text (empty for none).
  const char* CaptionKey = "";
  const char* EnglishCaption = "";
};

// The picture area: the background, then the hot spots in order.
class TWelcomeImage : public QWidget {
 public:
  TWelcomeImage(QWidget* parent, const TWelcomeFader& fader);
  QImage Background;
  std::vector<TWelcomeSpot> Spots;
  // The spot under a point of the widget: hit only where its picture is not
  // transparent; -1 for none.
  int SpotAt(QPoint p) const;
  std::function<void(int spot)> OnMove;
  std::function<void(int spot)> OnClick;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  QPoint Origin() const;
  const TWelcomeFader& FFader;
};

class TWelcomeForm : public QDialog {
 public:
  // The pictures come from `pictureFolder` (Background.jpg, Image1a.png ...);
  // missing pictures leave plain places.
  explicit TWelcomeForm(QWidget* parent, const std::filesystem::path& pictureFolder);
  ~TWelcomeForm() override;

  // The actions of the hot spots by Tag (1 to 7); Tag 5 closes the window
  // before its action runs.
  std::array<std::function<void()>, 8> Actions;

  TWelcomeImage* Image = nullptr;
  QLabel* RxLabel1 = nullptr;
  QLabel *LabelNew1 = nullptr, *LabelNew2 = nullptr;
  QTimer* FadeTimer = nullptr;

  const TWelcomeFader& Fader() const { return FFader; }
  // The pointer over hot spot `spot` (index in Image->Spots, -1 for none).
  void ImageMouseMove(int spot);
  void LayerMouseUp(int tag);
  void RxLabel1Click();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void FormCreate(const std::filesystem::path& pictureFolder);
  // The labels over the picture, each as wide as its text in the language
  // in use: "Close" in the bottom-right corner, the two "NEW" marks at their
  // places.
  void PlaceLabels();
  TWelcomeFader FFader{5};
};

}  // namespace qtx
