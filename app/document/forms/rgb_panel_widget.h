// The colour field: a painted buffer (a ramp or a hue spectrum, with a
// bevel) that dialogs pick colours from. The buffer is repainted whenever
// the field's size or settings change; a read outside it gives its outer
// colour.
#pragma once

#include <QWidget>

#include "document/rgb_panel.h"
#include "gr32/bitmap32.h"

namespace qtx {

class TRGBPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TRGBPanel(QWidget* parent = nullptr);

  const TRGBPanelSettings& Settings() const { return FSettings; }
  void SetSettings(const TRGBPanelSettings& s);
  // Each writer stores a differing value and repaints the field.
  void SetGradType(TGradType t);
  void SetSaturation(float s);
  void SetColorFrom(TColor32 c);
  void SetColorTo(TColor32 c);
  void SetBevelSize(int v);
  void SetBevelContrast(int v);
  void SetFlipGradient(bool v);
  void SetBevelStyle(TBevelStyle v);

  // The painted field.
  const TBitmap32& Buffer() const { return FBuffer; }
  // The buffer's pixel at (X, Y), its outer colour outside it.
  TColor32 ColorAt(int X, int Y) const { return FBuffer.PixelS(X, Y); }

  QSize sizeHint() const override { return QSize(240, 60); }

 signals:
  void MouseDown(int X, int Y);
  void MouseMove(int X, int Y);
  void MouseUp(int X, int Y);
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Repaint();
  template <class T>
  void Write(T TRGBPanelSettings::*field, T v) {
    if (FSettings.*field == v) return;
    FSettings.*field = v;
    Repaint();
  }
  TRGBPanelSettings FSettings;
  TBitmap32 FBuffer;
};

// A field that dialogs pick colours from (the colour dialog's, the texture
// parameters' " Colors panel "): the hue spectrum along it, blended to
// black at its top and white at its bottom (horizontal RGB, saturation 1),
// under the colour picker's cursor.
void SetHuePickingField(TRGBPanel& panel);

}  // namespace qtx
