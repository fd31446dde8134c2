#include "services/forms/least_size.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <algorithm>

#include "services/forms/form_placement.h"

namespace qtx {

namespace {

// Watches its window: each time the window's layout is redone (texts, fonts,
// shown or hidden controls) and before the window shows, the window's least
// size becomes the largest of the design's, the layout's and its title's.
class TLeastSizeKeeper : public QObject {
 public:
  TLeastSizeKeeper(QWidget& window, QSize least, bool fixedWidth)
      : QObject(&window), FWindow(window), FLeast(least), FFixedWidth(fixedWidth) {
    setObjectName("qtx_least_size");
    window.installEventFilter(this);
  }

  void Set(QSize least, bool fixedWidth) {
    FLeast = least;
    FFixedWidth = fixedWidth;
    Fit();
  }

  void Fit() {
    // At least as wide as the window's title needs.
    QSize need = FLeast.expandedTo(QSize(TitleWidth(FWindow), 0));
    if (QLayout* layout = FWindow.layout()) {
      // A window with limits of its own keeps them whatever its layout needs:
      // the layout's need is taken into them here.
      need = need.expandedTo(layout->totalMinimumSize());
      if (layout->hasHeightForWidth()) {
        const int width = std::max(need.width(), FWindow.width());
        need.setHeight(std::max(need.height(), layout->totalMinimumHeightForWidth(width)));
      }
    }
    if (FFixedWidth) {
      if (FWindow.minimumWidth() != need.width() || FWindow.maximumWidth() != need.width())
        FWindow.setFixedWidth(need.width());
      if (FWindow.minimumHeight() != need.height()) FWindow.setMinimumHeight(need.height());
    } else if (FWindow.minimumSize() != need) {
      // A larger least size also makes the window larger.
      FWindow.setMinimumSize(need);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == &FWindow && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show ||
                               e->type() == QEvent::WindowTitleChange))
      Fit();
    return false;
  }

 private:
  QWidget& FWindow;
  QSize FLeast;
  bool FFixedWidth;
};

}  // namespace

void SetLeastSize(QWidget& window, QSize least, bool fixedWidth) {
  if (auto* keeper = dynamic_cast<TLeastSizeKeeper*>(
          window.findChild<QObject*>("qtx_least_size", Qt::FindDirectChildrenOnly))) {
    keeper->Set(least, fixedWidth);
    return;
  }
  // It opens at its design size unless the controls need more.
  QSize start = window.size();
  if (least.width() > 0) start.setWidth(least.width());
  if (least.height() > 0) start.setHeight(least.height());
  window.resize(start);
  (new TLeastSizeKeeper(window, least, fixedWidth))->Fit();
}

}  // namespace qtx
