#include "document/forms/global_view_form.h"

#include <QPainter>

#include "services/forms/form_placement.h"
#include "document/forms/tool_cursors.h"
#include "document/navigator_model.h"
#include "gr32/qimage_view.h"
#include "services/forms/help_context.h"
#include "services/forms/own_caption.h"
#include "services/help_contexts.h"

namespace qtx {

TNavigatorImage::TNavigatorImage(QWidget* parent) : QWidget(parent) {
  setObjectName("GlobalImage");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TRect TNavigatorImage::BitmapRect() const { return FitCentred(Bitmap.Width(), Bitmap.Height(), width(), height()); }

void TNavigatorImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  const TRect r = BitmapRect();
  if (r.IsEmpty()) return;
  // Nearest sampling: the outline, a couple of navigator pixels wide, stays crisp.
  p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), AsQImage(Bitmap));
}

TGlobalView::TGlobalView(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("GlobalView");
  setWindowTitle("Global Viewer");
  SetHelpContext(this, kHelpGlobalViewer);
  UseCaptionWithoutButtons(*this);
  setFixedSize(SizeForClient(*this, QSize(kClientWidth, kClientHeight)));
  // The pointer stays with the overview button that opened it.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // It opens where the overview button places it.
  SetPlacement(*this, TPlacement::Own);
  GlobalImage = new TNavigatorImage(this);
  GlobalImage->setGeometry(QRect(contentsRect().topLeft() + QPoint(6, 4), QSize(281, 160)));
  GlobalImage->setCursor(ScreenCursor(crCross1));
}

}  // namespace qtx
