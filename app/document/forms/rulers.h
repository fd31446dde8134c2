// The pixel rulers beside a document window's image view: the horizontal
// one across the top, the vertical one down the left. Each draws the marks
// of its scale (ruler_model.h) into a picture of its own size and shows a
// thin marker line that follows the pointer; drawing the marker twice at the
// same place restores the picture (not-xor), so a move erases the old line
// and draws the new one without a redraw of the scale.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <string>

#include "document/ruler_model.h"

namespace qtx {

class TCustomRuler : public QWidget {
  Q_OBJECT

 public:
  // Every writer stores the value and redraws the scale at once.
  bool ScalaShowText() const { return FScalaShowText; }
  void SetScalaShowText(bool v);
  int ScalaFactor() const { return FscalaFactor; }
  void SetScalaFactor(int v);
  QColor ScalaColor() const { return FscalaColor; }
  void SetScalaColor(const QColor& v);
  // Kept for the hosting form; the scale is drawn in the ruler's font.
  int ScalaFontSize() const { return FscalaFontSize; }
  void SetScalaFontSize(int v);
  int ScalaOffset() const { return FscalaOffset; }
  virtual void SetScalaOffset(int v);
  double ScalaTextIncrement() const { return FScalaTextIncrement; }
  void SetScalaTextIncrement(double v);
  bool ShowUnit() const { return FShowUnit; }
  void SetShowUnit(bool v);
  const std::string& TextUnit() const { return FTextUnit; }
  void SetTextUnit(const std::string& v);
  bool UsePanelStyle() const { return FUsePanelStyle; }
  void SetUsePanelStyle(bool v);
  // The face behind the scale (the panel's colour).
  QColor Color() const { return FColor; }
  void SetColor(const QColor& v);

  // Written directly by the document window: the marker position wanted (in
  // the image view's client pixels) and the last one drawn, the view's zoom
  // (1.0 = 100 %), the resolution (labels only while it is not 0) and the
  // unit of the labels ("px").
  int FShowPosition = 0;
  int FOldShowPosition = 0;
  float scalaimg32 = 0.0f;
  int DPI = 0;
  std::string Unidade;

  // Redraws the whole scale (any marker goes with it).
  void DrawScale();
  // Moves the marker line to FShowPosition.
  void Update_Position();
  // A marker line is drawn and is erased before the next one.
  bool PositionShowing() const { return FPositionShowing; }

  // What the ruler shows.
  const QImage& Picture() const { return FPicture; }

 protected:
  explicit TCustomRuler(QWidget* parent);
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  virtual bool Horizontal() const = 0;
  virtual bool FarEdge() const = 0;
  // The origin used for the marks (the horizontal ruler adds its corner).
  virtual int EffectiveOffset() const { return FscalaOffset; }
  // Where the marker line for position p lies along the ruler.
  virtual int MarkerAlong(int p) const { return p; }
  // Labels and anything drawn over the scale.
  virtual void DrawLabels(class QPainter& p, const TRulerScale& scale) = 0;
  // The label of each major line (its value: RulerLabelText).
  void DrawScaleText(class QPainter& p, const TRulerScale& scale) { DrawLabels(p, scale); }

  // Along/across to picture pixels: a line across the ruler at `along`.
  void FillAcross(class QPainter& p, int along, int from, int to) const;
  // Draws the not-xor marker line at `along`.
  void XorMarker(int along);

  bool FUsePanelStyle = true;
  QColor FscalaColor = Qt::black;
  int FscalaFactor = 2;
  int FscalaFontSize = 6;
  int FscalaOffset = 100;
  double FScalaTextIncrement = 1.0;
  bool FScalaShowText = true;
  bool FShowUnit = true;
  bool FPositionShowing = false;
  std::string FTextUnit = "mm";
  QColor FColor = Qt::white;
  QImage FPicture;
};

class TVertRuler : public TCustomRuler {
  Q_OBJECT

 public:
  explicit TVertRuler(QWidget* Owner = nullptr);
  TPlaceVert ScalaEdgePos() const { return FScalaEdge; }
  void SetScalaEdgePos(TPlaceVert v);

 protected:
  bool Horizontal() const override { return false; }
  bool FarEdge() const override { return FScalaEdge == plRight; }
  void DrawLabels(QPainter& p, const TRulerScale& scale) override;
  // A label's characters stacked down from its major line.
  void DrawVerticalText(QPainter& p, const TRulerLabel& label);

 private:
  TPlaceVert FScalaEdge = plLeft;
};

class THorizRuler : public TCustomRuler {
  Q_OBJECT

 public:
  explicit THorizRuler(QWidget* Owner = nullptr);
  TPlace ScalaEdgePos() const { return FScalaEdge; }
  void SetScalaEdgePos(TPlace v);
  // Stores the offset as set; the scale's origin lies Canto pixels further right.
  void SetScalaOffset(int v) override;
  int FscalaOffsetOriginal = 0;
  // Width of the corner box at the left end, over the vertical ruler.
  int Canto = kRulerCorner;

 protected:
  bool Horizontal() const override { return true; }
  bool FarEdge() const override { return FScalaEdge == plBottom; }
  int EffectiveOffset() const override { return FscalaOffsetOriginal + Canto; }
  int MarkerAlong(int p) const override { return p + Canto; }
  void DrawLabels(QPainter& p, const TRulerScale& scale) override;

 private:
  TPlace FScalaEdge = plTop;
};

}  // namespace qtx
