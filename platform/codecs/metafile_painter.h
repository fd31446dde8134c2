// The drawing side of the metafile reader: a device context of the Windows
// graphics interface (pens, brushes, fonts, colours, mapping modes, window and
// viewport, world transform, clipping, paths, saved states, object table) that
// draws with QPainter into a bitmap. The EMF and WMF readers
// (metafile_codec.cpp) turn their records into calls of this class; it knows
// no file format.
//
// Coordinates given to the drawing calls are logical units. They pass the
// world transform (EMF only), the page transform (mapping mode, window and
// viewport) into device units, and then the output transform that the reader
// gives, from device units to the bitmap's pixels. Shapes are drawn without
// anti-aliasing, as the graphics interface draws them; text is anti-aliased.
// Text needs Qt's font database and so a QGuiApplication: without one, text
// records draw nothing.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

struct TMetafilePen {
  bool Null = false;
  QColor Color = Qt::black;
  double Width = 0;           // logical units; 0 or a cosmetic pen: one pixel
  uint32_t Style = 0;         // dash style (solid, dash, dot, dash-dot, dash-dot-dot)
  Qt::PenCapStyle Cap = Qt::RoundCap;
  Qt::PenJoinStyle Join = Qt::RoundJoin;
};

struct TMetafileBrush {
  enum TKind { Solid, Null, Hatched, Pattern } Kind = Solid;
  QColor Color = Qt::white;
  uint32_t Hatch = 0;         // hatch style 0..5
  QImage PatternImage;        // Pattern brushes
};

struct TMetafileFont {
  double Height = 0;          // logical units: < 0 character height, > 0 cell height, 0 default
  double Escapement = 0;      // tenths of a degree, counter-clockwise
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  QString Face;
};

struct TMetafileObject {
  enum TKind { Empty, Pen, Brush, Font, Other } Kind = Empty;
  TMetafilePen PenValue;
  TMetafileBrush BrushValue;
  TMetafileFont FontValue;
};

// Mapping modes, background modes, fill modes and text alignment as the
// records give them.
enum : uint32_t {
  kMapText = 1, kMapLoMetric = 2, kMapHiMetric = 3, kMapLoEnglish = 4, kMapHiEnglish = 5, kMapTwips = 6,
  kMapIsotropic = 7, kMapAnisotropic = 8
};

class TMetafilePainter {
 public:
  // target: the picture, already sized and filled with its background.
  // output: device units to the target's pixels. pixelsPerMm: device units a
  // millimetre, for the metric mapping modes. objectCount: slots of the
  // object table.
  TMetafilePainter(TBitmap32& target, const QTransform& output, double pixelsPerMm, int objectCount);
  ~TMetafilePainter();

  // --- state ---
  void SetMapMode(uint32_t mode);
  void SetWindowOrg(QPointF p);
  void SetWindowExt(QSizeF s);        // a zero extent is refused by the interface: ignored
  void SetViewportOrg(QPointF p);
  void SetViewportExt(QSizeF s);
  void OffsetWindowOrg(QPointF d);
  void OffsetViewportOrg(QPointF d);
  void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
  void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
  void SetWorldTransform(const QTransform& t);
  // mode 1: identity, 2: t before the current, 3: t after the current.
  void ModifyWorldTransform(const QTransform& t, uint32_t mode);
  void SetTextColor(QColor c) { FState.TextColor = c; }
  void SetBkColor(QColor c) { FState.BkColor = c; }
  void SetBkMode(uint32_t mode) { FState.BkOpaque = mode == 2; }
  void SetPolyFillMode(uint32_t mode) { FState.Winding = mode == 2; }
  void SetTextAlign(uint32_t align) { FState.TextAlign = align; }
  void SaveDC();
  // relative < 0: that many states back; > 0: the state of that number.
  void RestoreDC(int relative);
  void IntersectClipRect(const QRectF& r);
  void ExcludeClipRect(const QRectF& r);

  // --- objects ---
  int ObjectCount() const { return int(FObjects.size()); }
  bool IsFreeObject(int index) const;
  void PutObject(int index, TMetafileObject object);
  void SelectObject(int index);
  void SelectStockObject(uint32_t stock);  // the stock number without its high bit
  void DeleteObject(int index);

  // --- drawing ---
  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void Polyline(const std::vector<QPointF>& points);
  void PolylineTo(const std::vector<QPointF>& points);
  void PolyBezier(const std::vector<QPointF>& points);
  void PolyBezierTo(const std::vector<QPointF>& points);
  void Polygon(const std::vector<QPointF>& points);
  void PolyPolygon(const std::vector<std::vector<QPointF>>& polygons);
  void PolyPolyline(const std::vector<std::vector<QPointF>>& polylines);
  void Rectangle(const QRectF& r);
  void RoundRect(const QRectF& r, QSizeF corner);
  void Ellipse(const QRectF& r);
  enum TArcKind { ArcOnly, Chord, Pie };
  void Arc(const QRectF& box, QPointF start, QPointF end, TArcKind kind);
  void SetPixel(QPointF p, QColor c);
  // Text at p (or the current position), dx: the advance of each character
  // in logical units (empty: the font's own). rect: the opaque or clipping
  // rectangle of ETO_OPAQUE (2) and ETO_CLIPPED (4) in options.
  void Text(QPointF p, const QString& text, const std::vector<double>& dx, uint32_t options,
            const std::optional<QRectF>& rect);
  // A bitmap stretched into dest (logical; a negative width or height mirrors),
  // from the part src of the picture (pixels, top row 0), by a raster operation.
  // Operations other than copy, and, or, xor and inverted copy draw nothing.
  void Bitmap(const QRectF& dest, TBitmap32& picture, const QRectF& src, uint32_t rop);
  // A rectangle filled by a raster operation without source: the brush
  // (PATCOPY), black or white. Others draw nothing.
  void PatBlt(const QRectF& dest, uint32_t rop);

  // --- paths (EMF) ---
  void BeginPath();
  void EndPath();
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();

 private:
  struct TState {
    TMetafilePen Pen;
    TMetafileBrush Brush;
    TMetafileFont Font;
    QColor TextColor = Qt::black, BkColor = Qt::white;
    bool BkOpaque = true, Winding = false;
    uint32_t TextAlign = 0;
    uint32_t MapMode = kMapText;
    QPointF WindowOrg, ViewportOrg;
    QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
    QTransform World;
    QPointF Position;
    std::optional<QRegion> Clip;  // in target pixels; none: the whole picture
  };

  // Logical units to target pixels; nullopt when the state gives no usable transform.
  std::optional<QTransform> Transform() const;
  QPen MakePen() const;
  QBrush MakeBrush() const;
  // Draws a shape, or adds it to the open path.
  void Draw(const QPainterPath& path, bool fill, bool stroke);
  void Paint(const QPainterPath& path, bool fill, bool stroke, const QTransform& t);
  void ApplyClip();
  QRegion ClipRegionOf(const QRectF& logical) const;
  void SetClip(const QRegion& region);
  QPainterPath PolyPath(const std::vector<QPointF>& points, bool close) const;

  TBitmap32& FTarget;
  QImage FImage;
  std::unique_ptr<QPainter> FPainter;
  QTransform FOutput;
  double FPixelsPerMm;
  TState FState;
  std::vector<TState> FSaved;
  std::vector<TMetafileObject> FObjects;
  bool FPathOpen = false;
  QPainterPath FPath;
};

}  // namespace qtx
