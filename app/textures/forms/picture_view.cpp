/*
 * Holds one picture with its colour, scale mode and resampler, and asks for a repaint when one of
 * them is set. Displayed renders them afresh through RenderPictureView, and paintEvent draws that
 * same result, so code that reads the view gets what the screen shows.
 */
#include "textures/forms/picture_view.h"

#include <QPainter>

#include "gr32/qimage_view.h"

namespace qtx {

TPictureView::TPictureView(int width, int height, TColor32 color, QWidget* parent)
    : QWidget(parent), FColor(color) {
  setFixedSize(width, height);
}

void TPictureView::SetColor(TColor32 color) {
  FColor = color;
  update();
}

void TPictureView::SetScale(TPictureScale scale) {
  FScale = scale;
  update();
}

void TPictureView::SetResampler(const TResampler& resampler) {
  FResampler = resampler;
  update();
}

void TPictureView::SetPicture(const TBitmap32& picture) {
  // The mode worked out here replaces one set earlier with SetScale.
  SetPicture(picture, PictureScaleFor(picture, width(), height()));
}

void TPictureView::SetPicture(const TBitmap32& picture, TPictureScale scale) {
  FPicture.Assign(picture);
  FScale = scale;
  update();
}

TBitmap32 TPictureView::Displayed() const {
  return RenderPictureView(FPicture, width(), height(), FColor, FScale, FResampler);
}

void TPictureView::paintEvent(QPaintEvent*) {
  const TBitmap32 shown = Displayed();
  QPainter p(this);
  p.drawImage(0, 0, AsQImage(shown));
}

void TPictureView::mouseDoubleClickEvent(QMouseEvent* e) {
  QWidget::mouseDoubleClickEvent(e);
  emit DoubleClicked();
}

}  // namespace qtx
