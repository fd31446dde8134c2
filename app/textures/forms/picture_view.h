// A small picture control: a coloured square showing one picture, centred,
// 1:1, fitted or stretched over it (see RenderPictureView). The clipart and
// frame dialogs show their picture in one; the Add to ToolPalette dialog cuts
// the new tool's icon out of what its own one shows.
#pragma once

#include <QWidget>

#include "gr32/bitmap32.h"
#include "textures/clipart_dialogs.h"

namespace qtx {

class TPictureView : public QWidget {
  Q_OBJECT

 public:
  TPictureView(int width, int height, TColor32 color, QWidget* parent = nullptr);

  TColor32 Color() const { return FColor; }
  void SetColor(TColor32 color);
  TPictureScale Scale() const { return FScale; }
  void SetScale(TPictureScale scale);
  // How a scaled picture is read (nearest pixels unless set).
  const TResampler& Resampler() const { return FResampler; }
  void SetResampler(const TResampler& resampler);
  const TBitmap32& Picture() const { return FPicture; }
  // The picture, with the scale mode the view's size calls for.
  void SetPicture(const TBitmap32& picture);
  // The picture with a scale mode of the caller's.
  void SetPicture(const TBitmap32& picture, TPictureScale scale);

  // What the view shows, pixel for pixel.
  TBitmap32 Displayed() const;

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  TColor32 FColor;
  TPictureScale FScale = TPictureScale::Normal;
  TResampler FResampler = TNearestResampler();
  TBitmap32 FPicture;
};

}  // namespace qtx
