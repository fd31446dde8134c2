// The navigator ("Global Viewer"): a small tool window that shows a whole
// document while the left button is held on a document window's overview
// button. The document window fills its bitmap, draws the visible-area
// rectangle into it and moves it (view_form_navigator.cpp); this window only
// shows it. One instance serves every document window in turn.
#pragma once

#include <QWidget>

#include "gr32/bitmap32.h"

namespace qtx {

// The navigator's picture: the bitmap scaled to fit with its proportions
// kept and centred, on the button face.
class TNavigatorImage : public QWidget {
 public:
  explicit TNavigatorImage(QWidget* parent = nullptr);
  // The picture at the image's size; the navigator draws its rectangle here.
  TBitmap32 Bitmap;
  // Where the bitmap lies in this control.
  TRect BitmapRect() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TGlobalView : public QWidget {
 public:
  // A caption without buttons over a client area of 292 x 169; the picture
  // at (6, 4) of the client area, 281 x 160.
  static constexpr int kClientWidth = 292, kClientHeight = 169;
  explicit TGlobalView(QWidget* parent = nullptr);

  TNavigatorImage* GlobalImage = nullptr;
};

}  // namespace qtx
