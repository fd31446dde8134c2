/*
 * Draws the program's tool cursors in code and hands them out by number. DefOf turns a number into
 * a picture kind, DrawPicture passes that kind to a drawing routine which paints it and returns
 * its hot spot, and RenderPicture reduces the result to black, white and clear pixels with a white
 * rim. ToolCursor serves the numbers of the table from a map filled once at first use, while
 * ScreenCursor keeps the two crosses in a small map of its own. The drawing routines share one
 * QPainter and leave their pen and brush set, so each of them sets what it needs before it paints.
 */
#include "document/forms/tool_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>

namespace qtx {

namespace {

// One kind can serve several cursor numbers. A new kind needs a case in DrawPicture and in the
// group routine it leads to; without them the cursor comes out empty, with its hot spot at (15,
// 15).
enum class TPic {
  Cross1, Cross2, Cross, CrossDot, CrossPlus, CrossMinus, Move, Rotate, Pivot,
  SizeNS, SizeWE, SizeNWSE, SizeNESW, SkewH, SkewV,
  HandOpen, HandClosed, Zoom, ZoomIn, ZoomOut,
  Picker, PickerPlus, PickerMinus, PickerBlack, PickerGrey, PickerWhite,
  Pencil, Brush, Eraser, Bucket, Spray, Text, Line, Gradient, Stamp,
  SelectRect, SelectEllipse, SelectAdd, SelectSub, Lasso, Wand, Crop, Forbidden,
  Push, TwirlCW, TwirlCCW, Pinch, Bloat, BrushCircle,
};

// Size is read for BrushCircle alone; the other kinds leave it at 0.
struct TCursorDef {
  TPic Pic;
  int Size = 0;  // diameter of a brush circle
};

// The registered numbers as ranges.
constexpr int kRanges[][2] = {{250, 256}, {258, 266}, {268, 288}, {290, 299}, {301, 310}, {313, 313},
                              {315, 330}, {333, 335}, {337, 339}, {341, 358}, {362, 365}, {367, 369},
                              {371, 371}, {374, 374}, {380, 387}, {389, 398}};

// Numbers with a fixed role.
const std::map<int, TCursorDef>& FixedRoles() {
  // Built once, at the first call. The loop at the end adds the brush circles: 273 gets diameter
  // 3, 274 gets 5 and so on up to 31 for 287, odd sizes throughout so that each circle has a
  // middle pixel.
  static const std::map<int, TCursorDef> roles = [] {
    std::map<int, TCursorDef> m{
        {250, {TPic::ZoomIn}},      {251, {TPic::ZoomOut}},     {252, {TPic::HandOpen}},
        {253, {TPic::HandClosed}},  {254, {TPic::Zoom}},        {255, {TPic::Cross}},
        {256, {TPic::Move}},        {258, {TPic::SizeNS}},      {259, {TPic::SizeWE}},
        {260, {TPic::SizeNWSE}},    {261, {TPic::SizeNESW}},    {262, {TPic::SkewH}},
        {263, {TPic::SkewV}},       {264, {TPic::Rotate}},      {265, {TPic::Move}},
        {266, {TPic::Pivot}},       {268, {TPic::Push}},        {269, {TPic::TwirlCW}},
        {270, {TPic::TwirlCCW}},    {271, {TPic::Pinch}},       {272, {TPic::Bloat}},
        {288, {TPic::Rotate}},      {290, {TPic::Pencil}},      {291, {TPic::Brush}},
        {292, {TPic::Eraser}},      {293, {TPic::Bucket}},      {294, {TPic::Move}},
        {295, {TPic::Spray}},       {296, {TPic::Line}},        {297, {TPic::Text}},
        {298, {TPic::Gradient}},    {299, {TPic::Stamp}},       {301, {TPic::SelectRect}},
        {302, {TPic::SelectEllipse}}, {303, {TPic::Lasso}},     {304, {TPic::Wand}},
        {305, {TPic::SelectAdd}},   {306, {TPic::SelectSub}},   {307, {TPic::Crop}},
        {308, {TPic::CrossPlus}},   {309, {TPic::CrossMinus}},  {310, {TPic::Forbidden}},
        {313, {TPic::Pivot}},       {315, {TPic::Picker}},      {316, {TPic::PickerPlus}},
        {317, {TPic::PickerMinus}}, {318, {TPic::PickerBlack}}, {319, {TPic::PickerGrey}},
        {320, {TPic::PickerWhite}}, {321, {TPic::CrossDot}},    {322, {TPic::Move}},
        {323, {TPic::Rotate}},      {324, {TPic::Zoom}},        {325, {TPic::HandOpen}},
        {326, {TPic::Picker}},      {327, {TPic::PickerPlus}},  {328, {TPic::PickerMinus}},
        {329, {TPic::Bucket}},      {330, {TPic::Pencil}},
    };
    // Brush outlines of growing size for the liquify and retouch brushes.
    for (int n = 273; n <= 287; ++n) m[n] = TCursorDef{TPic::BrushCircle, 3 + 2 * (n - 273)};
    return m;
  }();
  return roles;
}

// The remaining numbers take these in turn.
constexpr TPic kSpare[] = {
    TPic::SizeNS,  TPic::SizeWE,   TPic::SizeNWSE,   TPic::SizeNESW, TPic::SkewH,      TPic::SkewV,
    TPic::Push,    TPic::TwirlCW,  TPic::TwirlCCW,   TPic::Pinch,    TPic::Bloat,      TPic::Picker,
    TPic::PickerPlus, TPic::PickerMinus, TPic::Zoom, TPic::HandOpen, TPic::HandClosed, TPic::Cross,
    TPic::CrossDot, TPic::Move,    TPic::Rotate,     TPic::Pivot,    TPic::Pencil,     TPic::Brush,
    TPic::Eraser,  TPic::Bucket,   TPic::Spray,      TPic::Stamp,    TPic::Line,       TPic::Gradient,
    TPic::Lasso,   TPic::Wand,     TPic::SelectRect, TPic::Forbidden,
};

// Gives the picture for a number, or nothing for a number that is neither a cross nor in the
// table. The crosses are tested first, so they do not depend on the table.
std::optional<TCursorDef> DefOf(int number) {
  if (number == crCross1) return TCursorDef{TPic::Cross1};
  if (number == crCross2) return TCursorDef{TPic::Cross2};
  if (!IsToolCursorNumber(number)) return std::nullopt;
  const auto& roles = FixedRoles();
  if (auto it = roles.find(number); it != roles.end()) return it->second;
  // Index among the numbers without a fixed role.
  int index = 0;
  // Counts the numbers without a role that come before this one. The table has 51 of them,
  // starting at 333, so giving one of them a fixed role, or inserting a new one, shifts the
  // pictures of those after it.
  for (int n : ToolCursorNumbers()) {
    if (n == number) break;
    if (!roles.count(n)) ++index;
  }
  // The modulo starts the list of 34 spare pictures again when it runs out: 333 has index 0 and
  // shows SizeNS, 380 has index 33 and shows Forbidden, and 381 wraps to SizeNS.
  return TCursorDef{kSpare[index % std::size(kSpare)]};
}

// --- drawing ---

const QColor kInk(0, 0, 0);
// Ink and paper are the two colours that RenderPicture's threshold keeps apart; a shade between
// them would end up as one or the other.
const QColor kPaper(255, 255, 255);

// Also clears the brush, so shapes drawn next are outlines only. A caller that wants a fill has to
// set the brush after this call. The flat caps end a thick line exactly at its end points.
void Pen(QPainter& p, double w, const QColor& c = kInk) {
  p.setPen(QPen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
}

// Leaves its own pen and an empty brush behind, since it goes through Pen.
void Line(QPainter& p, double x1, double y1, double x2, double y2, double w = 2) {
  Pen(p, w);
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// A filled arrow head with its tip at (x, y), pointing along (dx, dy).
void Head(QPainter& p, double x, double y, double dx, double dy, double len = 5) {
  // The direction is scaled to length 1 here, so callers may pass one of any length except zero,
  // which would divide by zero. For a tip at (15.5, 1) pointing up with length 6, the base runs
  // from (10.7, 7) to (20.3, 7).
  const double n = std::hypot(dx, dy);
  dx /= n;
  dy /= n;
  const QPointF tip(x, y);
  const QPointF back(x - dx * len, y - dy * len);
  const QPointF side(-dy * len * 0.8, dx * len * 0.8);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

// The shaft stops 4 short of each end while the heads are 6 long, so they overlap by 2 and the
// shaft never blunts a tip. From y 2 to y 29 the shaft covers 6 to 25 and the heads 2 to 8 and 23
// to 29. The two ends must differ.
void DoubleArrow(QPainter& p, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1, n = std::hypot(dx, dy);
  const double ux = dx / n, uy = dy / n;
  Line(p, x1 + ux * 4, y1 + uy * 4, x2 - ux * 4, y2 - uy * 4);
  Head(p, x1, y1, -dx, -dy, 6);
  Head(p, x2, y2, dx, dy, 6);
}

// A point along a tool lying diagonally with its tip at (tx, ty): s along
// the tool towards the top right, t across it.
QPointF Along(double tx, double ty, double s, double t) {
  // The square root of one half is the sine and cosine of 45 degrees, so s and t are true pixel
  // distances. The s part is subtracted from y because y grows downwards: s = 3 from (2, 29) gives
  // about (4.1, 26.9).
  const double k = std::sqrt(0.5);
  return QPointF(tx + s * k + t * k, ty - s * k + t * k);
}

// A slanted rectangle from s1 to s2 along the tool, twice `half` wide. The corners go round in
// order; swapping two of them would make the outline cross itself.
QPolygonF Band(double tx, double ty, double s1, double s2, double half) {
  return QPolygonF({Along(tx, ty, s1, -half), Along(tx, ty, s2, -half), Along(tx, ty, s2, half),
                    Along(tx, ty, s1, half)});
}

// Leaves the thin ink pen and the fill brush set; parts drawn in solid ink afterwards have to
// replace both.
void Shape(QPainter& p, const QPolygonF& poly, const QColor& fill) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(fill);
  p.drawPolygon(poly);
}

// The sign reaches 4 pixels each way from its centre; a minus is the same sign without the upright
// stroke.
void SmallPlus(QPainter& p, int cx, int cy, bool minus) {
  Line(p, cx - 4, cy, cx + 4, cy);
  if (!minus) Line(p, cx, cy - 4, cx, cy + 4);
}

// The arms start 2 pixels from the centre, which keeps the pixel under the hot spot clear even
// after the white rim is added. `arm` has to be greater than 2.
void SmallCross(QPainter& p, int cx, int cy, int arm) {
  Pen(p, 1);
  p.drawLine(cx, cy - arm, cx, cy - 2);
  p.drawLine(cx, cy + 2, cx, cy + arm);
  p.drawLine(cx - arm, cy, cx - 2, cy);
  p.drawLine(cx + 2, cy, cx + arm, cy);
}

// Variant 0 is the bare picker, 1 and 2 add a plus or a minus, and 3 to 5 add a black, grey or
// white box at the lower right.
QPoint DrawPicker(QPainter& p, int variant) {
  const double tx = 2, ty = 29;
  Shape(p, Band(tx, ty, 3, 21, 2.2), kPaper);
  // The tip, a two-pixel diagonal ending exactly at the hot spot.
  Pen(p, 1);
  p.drawLine(QPoint(2, 29), QPoint(5, 26));
  p.drawLine(QPoint(3, 29), QPoint(5, 27));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // The collar starts at 21, where the barrel ends, so the parts join without a gap.
  p.drawPolygon(Band(tx, ty, 21, 25, 4.5));
  p.drawEllipse(Along(tx, ty, 30, 0), 4.5, 4.5);
  switch (variant) {
    case 1:
      SmallPlus(p, 25, 25, false);
      break;
    case 2:
      SmallPlus(p, 25, 25, true);
      break;
    case 3:
    case 4:
    case 5: {
      const QRect box(21, 21, 8, 8);
      if (variant == 3) {
        p.fillRect(box, kInk);
      } else {
        p.fillRect(box, kPaper);
        // Grey is made of alternate ink and paper pixels, because a real grey would be turned into
        // plain black or white by RenderPicture.
        if (variant == 4)
          for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
              if ((x + y) % 2 == 0) p.fillRect(x, y, 1, 1, kInk);
        Pen(p, 1);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height. Taking 1 off each keeps the frame on pixels 21 to 28, the same area as the fill.
        p.drawRect(box.adjusted(0, 0, -1, -1));
      }
      break;
    }
    default:
      break;
  }
  return QPoint(2, 29);
}

// The closed hand is the same drawing with its fingers starting 6 pixels lower. The order matters:
// the palm is painted after the fingers and the thumb so that it covers the places where they run
// into it.
QPoint DrawHand(QPainter& p, bool closed) {
  const int top = closed ? 11 : 5;
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  for (int i = 0; i < 4; ++i) p.drawRect(QRect(9 + 4 * i, top + (i == 0 || i == 3 ? 2 : 0), 4, 16));
  p.drawPolygon(QPolygonF({QPointF(4, 16), QPointF(7, 14), QPointF(10, 18), QPointF(10, 22), QPointF(4, 18)}));
  p.drawRoundedRect(QRectF(9, 15, 16, 13), 3, 3);
  // Paints over the palm's top edge, so that the fingers grow out of the palm instead of standing
  // behind a line.
  Pen(p, 1, kPaper);
  p.drawLine(10, 15, 24, 15);
  return QPoint(16, closed ? 18 : 15);
}

// The handle is drawn first so that the glass covers its inner end. A sign of 0 leaves the glass
// empty, a positive one puts a plus in it and a negative one a minus.
QPoint DrawLens(QPainter& p, int sign) {
  Line(p, 18, 18, 28, 28, 4);
  p.setPen(QPen(kInk, 2));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(12, 12), 8, 8);
  if (sign) SmallPlus(p, 12, 12, sign < 0);
  return QPoint(12, 12);
}

QPoint DrawTwirl(QPainter& p) {
  Pen(p, 2);
  // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so a
  // negative span runs clockwise. This one goes from the top round by the right and the bottom to
  // just above the left side, where the upward head continues it.
  p.drawArc(QRectF(5, 5, 21, 21), 90 * 16, -280 * 16);
  p.drawArc(QRectF(10, 10, 11, 11), 270 * 16, -220 * 16);
  Head(p, 5.5, 12, 0, -1, 6);
  p.fillRect(15, 15, 2, 2, kInk);
  return QPoint(15, 15);
}

// Plain crosshairs, with a dot or a small sign; the main window's two
// crosses: a cross over an open square (finding a place), and long thin
// hairs with a wide gap (drawing a rectangle to the pixel).
QPoint DrawCrosshair(QPainter& p, const TCursorDef& d) {
  switch (d.Pic) {
    case TPic::Cross1:
      SmallCross(p, 15, 15, 12);
      Pen(p, 1);
      // The outline covers pixels 11 to 19, which puts the hot spot 15 exactly in its middle.
      p.drawRect(QRect(11, 11, 8, 8));
      return QPoint(15, 15);
    case TPic::Cross2:
      Pen(p, 1);
      // The hairs stop at 11 and start again at 19, leaving pixels 12 to 18 free around the hot
      // spot.
      p.drawLine(15, 0, 15, 11);
      p.drawLine(15, 19, 15, 31);
      p.drawLine(0, 15, 11, 15);
      p.drawLine(19, 15, 31, 15);
      return QPoint(15, 15);
    case TPic::Cross:
      SmallCross(p, 15, 15, 13);
      return QPoint(15, 15);
    case TPic::CrossDot:
      SmallCross(p, 15, 15, 13);
      p.fillRect(15, 15, 1, 1, kInk);
      return QPoint(15, 15);
    case TPic::CrossPlus:
    case TPic::CrossMinus:
      // The cross moves to (10, 10) to make room for the sign at (24, 24), and the returned hot
      // spot has to move with it.
      SmallCross(p, 10, 10, 9);
      SmallPlus(p, 24, 24, d.Pic == TPic::CrossMinus);
      return QPoint(10, 10);
    default:
      break;
  }
  return QPoint(15, 15);
}

// The arrows of moving, turning, sizing and skewing.
QPoint DrawTransformArrows(QPainter& p, const TCursorDef& d) {
  switch (d.Pic) {
    case TPic::Move:
      Line(p, 15, 6, 15, 25);
      Line(p, 6, 15, 25, 15);
      Head(p, 15.5, 1, 0, -1, 6);
      Head(p, 15.5, 30, 0, 1, 6);
      Head(p, 1, 15.5, -1, 0, 6);
      Head(p, 30, 15.5, 1, 0, 6);
      return QPoint(15, 15);
    case TPic::Rotate:
      Pen(p, 2);
      // Three quarters of a turn clockwise from the top, ending at the left side, where the head
      // points up along the turn.
      p.drawArc(QRectF(6, 6, 19, 19), 90 * 16, -270 * 16);
      Head(p, 6.5, 11, 0, -1, 6);
      p.fillRect(15, 15, 2, 2, kInk);
      return QPoint(15, 15);
    case TPic::Pivot:
      Pen(p, 2);
      p.drawEllipse(QPointF(16, 16), 7, 7);
      Line(p, 16, 4, 16, 28, 1);
      Line(p, 4, 16, 28, 16, 1);
      return QPoint(15, 15);
    case TPic::SizeNS:
      DoubleArrow(p, 15.5, 2, 15.5, 29);
      return QPoint(15, 15);
    case TPic::SizeWE:
      DoubleArrow(p, 2, 15.5, 29, 15.5);
      return QPoint(15, 15);
    case TPic::SizeNWSE:
      DoubleArrow(p, 4, 4, 27, 27);
      return QPoint(15, 15);
    case TPic::SizeNESW:
      DoubleArrow(p, 27, 4, 4, 27);
      return QPoint(15, 15);
    case TPic::SkewH:
      Line(p, 5, 10, 24, 10);
      Head(p, 29, 10.5, 1, 0, 6);
      Line(p, 8, 21, 27, 21);
      Head(p, 2, 21.5, -1, 0, 6);
      return QPoint(15, 15);
    case TPic::SkewV:
      Line(p, 10, 8, 10, 27);
      Head(p, 10.5, 2, 0, -1, 6);
      Line(p, 21, 5, 21, 24);
      Head(p, 21.5, 29, 0, 1, 6);
      return QPoint(15, 15);
    default:
      break;
  }
  return QPoint(15, 15);
}

// The painting tools: pencil, brush, eraser, bucket, spray and stamp.
QPoint DrawPaintTool(QPainter& p, const TCursorDef& d) {
  switch (d.Pic) {
    case TPic::Pencil: {
      const double tx = 2, ty = 29;
      Shape(p, Band(tx, ty, 8, 30, 3.5), kPaper);
      Shape(p, QPolygonF({QPointF(tx, ty), Along(tx, ty, 8, -3.5), Along(tx, ty, 8, 3.5)}), kPaper);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      // The lead follows the sides of the wooden cone, which is 3.5 wide to each side at distance
      // 8: at distance 3.5 that makes 3.5 x 3.5 / 8, about 1.5.
      p.drawPolygon(QPolygonF({QPointF(tx, ty), Along(tx, ty, 3.5, -1.5), Along(tx, ty, 3.5, 1.5)}));
      p.drawPolygon(Band(tx, ty, 30, 35, 3.5));
      return QPoint(2, 29);
    }
    case TPic::Brush: {
      const double tx = 2, ty = 29;
      Shape(p, Band(tx, ty, 13, 36, 1.8), kPaper);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      // The ferrule runs from 10 to 14 and the handle starts at 13, so it overlaps the handle's
      // end and is painted over it.
      p.drawPolygon(Band(tx, ty, 10, 14, 3.2));
      p.drawPolygon(QPolygonF({QPointF(tx, ty), Along(tx, ty, 4, -3.5), Along(tx, ty, 10, -3.5),
                               Along(tx, ty, 10, 3.5), Along(tx, ty, 4, 3.5)}));
      return QPoint(2, 29);
    }
    case TPic::Eraser: {
      const QPointF a(3, 20), b(16, 7), c(26, 17), e(13, 30);
      // The midpoints of the two long sides, (9.5, 13.5) and (19.5, 23.5), split the eraser into a
      // paper half and an ink half. The hot spot lies by the outer edge of the ink half.
      const QPointF ab = (a + b) / 2, ec = (e + c) / 2;
      Shape(p, QPolygonF({ab, b, c, ec}), kPaper);
      Shape(p, QPolygonF({a, ab, ec, e}), kInk);
      return QPoint(7, 25);
    }
    case TPic::Bucket: {
      Shape(p, QPolygonF({QPointF(9, 13), QPointF(18, 4), QPointF(27, 13), QPointF(18, 22)}), kPaper);
      Pen(p, 1);
      p.drawArc(QRectF(13, 2, 10, 10), 0, 180 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawPolygon(QPolygonF({QPointF(9, 13), QPointF(13, 17), QPointF(7, 24), QPointF(5, 19)}));
      // The falling drop; the hot spot (5, 28) is at its lower end, not on the bucket.
      p.drawEllipse(QPointF(5.5, 25.5), 2.5, 3);
      return QPoint(5, 28);
    }
    case TPic::Spray: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kPaper);
      p.drawRoundedRect(QRectF(14, 13, 11, 16), 2, 2);
      p.fillRect(17, 8, 5, 5, kInk);
      p.fillRect(12, 9, 5, 2, kInk);
      for (QPoint dot : {QPoint(3, 4), QPoint(6, 2), QPoint(8, 6), QPoint(4, 8), QPoint(9, 10), QPoint(2, 11),
                         QPoint(7, 13), QPoint(10, 3)})
        p.fillRect(dot.x(), dot.y(), 2, 2, kInk);
      // The hot spot lies among the dots of paint, away from the can.
      return QPoint(6, 7);
    }
    case TPic::Stamp:
      p.setPen(QPen(kInk, 1));
      p.setBrush(kInk);
      p.drawEllipse(QPointF(16, 7), 4.5, 4.5);
      p.setBrush(kPaper);
      p.drawRect(QRect(13, 11, 6, 8));
      p.drawRect(QRect(6, 19, 20, 6));
      // The width is 21 here and 20 in the base above because fillRect covers exactly its width,
      // while the outline of drawRect is one pixel wider. Both end at the same column.
      p.fillRect(6, 26, 21, 3, kInk);
      return QPoint(16, 28);
    default:
      break;
  }
  return QPoint(15, 15);
}

// Text, line and gradient.
QPoint DrawShapeTool(QPainter& p, const TCursorDef& d) {
  switch (d.Pic) {
    case TPic::Text:
      Line(p, 15.5, 6, 15.5, 26);
      Line(p, 11, 5, 20, 5, 2);
      Line(p, 11, 27, 20, 27, 2);
      return QPoint(15, 16);
    case TPic::Line:
      SmallCross(p, 8, 8, 7);
      Line(p, 12, 28, 28, 12, 2);
      return QPoint(8, 8);
    case TPic::Gradient: {
      SmallCross(p, 8, 8, 7);
      const QRect bar(13, 19, 16, 9);
      p.fillRect(bar, kPaper);
      for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x) {
          // Splits the 16 columns into four bands of 4, darkest on the left: x = 13 gives 15 x 4 /
          // 16 = 3, x = 17 gives 2, x = 21 gives 1 and x = 25 gives 0.
          const int level = (bar.right() - x) * 4 / bar.width();  // 3 .. 0
          // Band 3 is solid ink, band 2 has every second pixel, band 1 one pixel in four and band
          // 0 none, so the fade survives the reduction to black and white.
          const bool ink = level >= 3 || (level == 2 && (x + y) % 2 == 0) || (level == 1 && x % 2 == 0 && y % 2 == 0);
          if (ink) p.fillRect(x, y, 1, 1, kInk);
        }
      Pen(p, 1);
      p.drawRect(bar.adjusted(0, 0, -1, -1));
      return QPoint(8, 8);
    }
    default:
      break;
  }
  return QPoint(15, 15);
}

// Selecting and cropping; the forbidden sign.
QPoint DrawSelectionTool(QPainter& p, const TCursorDef& d) {
  switch (d.Pic) {
    case TPic::SelectRect:
    case TPic::SelectEllipse:
    case TPic::SelectAdd:
    case TPic::SelectSub: {
      SmallCross(p, 8, 8, 7);
      QPen pen(kInk, 1);
      // Dash lengths count in pen widths, so with this pen they are 2 pixels drawn and 2 left out.
      pen.setDashPattern({2, 2});
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      if (d.Pic == TPic::SelectEllipse)
        p.drawEllipse(QRect(12, 12, 17, 17));
      else if (d.Pic == TPic::SelectRect)
        p.drawRect(QRect(12, 12, 17, 17));
      else {
        // A smaller square than for the plain selections, to leave room for the sign. It has to be
        // drawn before SmallPlus, which replaces the dashed pen with a solid one.
        p.drawRect(QRect(12, 12, 10, 10));
        SmallPlus(p, 25, 25, d.Pic == TPic::SelectSub);
      }
      return QPoint(8, 8);
    }
    case TPic::Lasso: {
      Pen(p, 2);
      p.drawEllipse(QRectF(9, 3, 19, 12));
      QPainterPath tail(QPointF(12, 14));
      tail.cubicTo(QPointF(8, 18), QPointF(12, 22), QPointF(6, 28));
      p.drawPath(tail);
      return QPoint(5, 29);
    }
    case TPic::Wand:
      Line(p, 3, 28, 18, 13, 3);
      Line(p, 22, 3, 22, 15, 1);
      Line(p, 16, 9, 28, 9, 1);
      Line(p, 18, 5, 26, 13, 1);
      Line(p, 26, 5, 18, 13, 1);
      // The hot spot is the centre of the star, where its four strokes cross, not the end of the
      // stick.
      return QPoint(22, 9);
    case TPic::Crop:
      Line(p, 8, 2, 8, 23);
      // Starts at 7 rather than 8 because the crossing stroke is 2 wide and the caps are flat;
      // this fills the corner.
      Line(p, 7, 23, 29, 23);
      Line(p, 2, 8, 23, 8);
      Line(p, 23, 7, 23, 29);
      return QPoint(8, 8);
    case TPic::Forbidden:
      Pen(p, 3);
      p.drawEllipse(QPointF(16, 16), 11, 11);
      Line(p, 9, 9, 23, 23, 3);
      return QPoint(15, 15);
    default:
      break;
  }
  return QPoint(15, 15);
}

// The liquify brushes and the plain brush outlines.
QPoint DrawLiquifyTool(QPainter& p, const TCursorDef& d) {
  switch (d.Pic) {
    case TPic::Push:
      Pen(p, 1);
      p.drawEllipse(QPointF(13, 16), 9, 9);
      Line(p, 13, 16, 25, 16);
      Head(p, 30, 16.5, 1, 0, 6);
      return QPoint(13, 16);
    case TPic::TwirlCW:
    case TPic::TwirlCCW:
      return DrawTwirl(p);  // the counter-clockwise one is mirrored afterwards
    case TPic::Pinch:
    case TPic::Bloat: {
      Pen(p, 1);
      p.drawEllipse(QPointF(16, 16), 12, 12);
      // Both kinds share the circle and the four spokes and differ in the heads. For the upper
      // spoke, pinch puts a head at (16, 12) pointing down to the centre, bloat one at (16, 5)
      // pointing up and out.
      const bool in = d.Pic == TPic::Pinch;
      const int dirs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
      for (const auto& dir : dirs) {
        const double ox = 16 + dir[0] * 11, oy = 16 + dir[1] * 11;  // on the circle
        const double ix = 16 + dir[0] * 4, iy = 16 + dir[1] * 4;    // near the centre
        Line(p, ox, oy, ix, iy, 1);
        if (in)
          Head(p, ix, iy, -dir[0], -dir[1], 4);
        else
          Head(p, ox, oy, dir[0], dir[1], 4);
      }
      return QPoint(15, 15);
    }
    case TPic::BrushCircle: {
      // The limits keep the circle on pixels 0 to 30. The outline adds a pixel to the rectangle,
      // hence s - 1: size 3 covers pixels 14 to 16 and size 31 covers 0 to 30, both centred on 15.
      const int s = std::clamp(d.Size, 3, 31);
      Pen(p, 1);
      p.drawEllipse(QRect(15 - s / 2, 15 - s / 2, s - 1, s - 1));
      // Smaller circles get no centre dot, as it would crowd the few pixels inside.
      if (s >= 7) p.fillRect(15, 15, 1, 1, kInk);
      return QPoint(15, 15);
    }
    default:
      break;
  }
  return QPoint(15, 15);
}

// The switch names each kind and has no default, which lets a compiler warn when a new kind is not
// handled here.
QPoint DrawPicture(QPainter& p, const TCursorDef& d) {
  switch (d.Pic) {
    case TPic::Cross1:
    case TPic::Cross2:
    case TPic::Cross:
    case TPic::CrossDot:
    case TPic::CrossPlus:
    case TPic::CrossMinus:
      return DrawCrosshair(p, d);
    case TPic::Move:
    case TPic::Rotate:
    case TPic::Pivot:
    case TPic::SizeNS:
    case TPic::SizeWE:
    case TPic::SizeNWSE:
    case TPic::SizeNESW:
    case TPic::SkewH:
    case TPic::SkewV:
      return DrawTransformArrows(p, d);
    case TPic::HandOpen:
      return DrawHand(p, false);
    case TPic::HandClosed:
      return DrawHand(p, true);
    case TPic::Zoom:
      return DrawLens(p, 0);
    case TPic::ZoomIn:
      return DrawLens(p, 1);
    case TPic::ZoomOut:
      return DrawLens(p, -1);
    case TPic::Picker:
      return DrawPicker(p, 0);
    case TPic::PickerPlus:
      return DrawPicker(p, 1);
    case TPic::PickerMinus:
      return DrawPicker(p, 2);
    case TPic::PickerBlack:
      return DrawPicker(p, 3);
    case TPic::PickerGrey:
      return DrawPicker(p, 4);
    case TPic::PickerWhite:
      return DrawPicker(p, 5);
    case TPic::Pencil:
    case TPic::Brush:
    case TPic::Eraser:
    case TPic::Bucket:
    case TPic::Spray:
    case TPic::Stamp:
      return DrawPaintTool(p, d);
    case TPic::Text:
    case TPic::Line:
    case TPic::Gradient:
      return DrawShapeTool(p, d);
    case TPic::SelectRect:
    case TPic::SelectEllipse:
    case TPic::SelectAdd:
    case TPic::SelectSub:
    case TPic::Lasso:
    case TPic::Wand:
    case TPic::Crop:
    case TPic::Forbidden:
      return DrawSelectionTool(p, d);
    case TPic::Push:
    case TPic::TwirlCW:
    case TPic::TwirlCCW:
    case TPic::Pinch:
    case TPic::Bloat:
    case TPic::BrushCircle:
      return DrawLiquifyTool(p, d);
  }
  return QPoint(15, 15);
}

struct TPicture {
  QImage Image;
  QPoint HotSpot;
};

TPicture RenderPicture(const TCursorDef& d) {
  QImage img(kToolCursorSize, kToolCursorSize, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
  img.fill(Qt::transparent);
  QPoint hot;
  {
    // The inner block ends the painter before the image is mirrored and its pixels are changed
    // directly; an image must not be replaced while a painter is active on it.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    hot = DrawPicture(p, d);
  }
  if (d.Pic == TPic::TwirlCCW) {
    // The hot spot has to be mirrored with the picture: column 0 becomes the last column, hence
    // size - 1 - x.
    img = img.mirrored(true, false);
    hot.setX(kToolCursorSize - 1 - hot.x());
  }
  // Only black, white and clear pixels: anything half-covered becomes ink.
  for (int y = 0; y < kToolCursorSize; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kToolCursorSize; ++x) {
      const QRgb c = line[x];
      if (qAlpha(c) == 0) continue;
      // White needs both a light colour and full opacity. Clear pixels were skipped above and stay
      // clear.
      line[x] = qGray(c) >= 128 && qAlpha(c) == 255 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
  }
  // A white outline around everything drawn, so the cursor shows on any background.
  const QImage shape = img;
  // `shape` keeps the picture as it was before the rim, since QImage copies its data when `img` is
  // first written to.
  for (int y = 0; y < kToolCursorSize; ++y)
    for (int x = 0; x < kToolCursorSize; ++x) {
      if (qAlpha(shape.pixel(x, y)) != 0) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The bounds come first, so pixel() is not called outside the image. Only ink counts as
          // a neighbour: a lone ink pixel away from the border gets 8 white ones around it, while
          // paper areas do not grow.
          near = nx >= 0 && ny >= 0 && nx < kToolCursorSize && ny < kToolCursorSize &&
                 shape.pixel(nx, ny) == qRgb(0, 0, 0);
        }
      if (near) img.setPixel(x, y, qRgb(255, 255, 255));
    }
  // QCursor takes a negative hot spot to mean the middle of the pixmap, so the position is kept
  // inside the picture.
  hot.setX(std::clamp(hot.x(), 0, kToolCursorSize - 1));
  hot.setY(std::clamp(hot.y(), 0, kToolCursorSize - 1));
  return TPicture{img, hot};
}

// The cursor of a number of the table (tool numbers and the two crosses).
std::optional<QCursor> MakeCursor(int number) {
  const auto def = DefOf(number);
  if (!def) return std::nullopt;
  // QPixmap needs the running GUI application, so cursors cannot be made before that exists.
  const TPicture pic = RenderPicture(*def);
  return QCursor(QPixmap::fromImage(pic.Image), pic.HotSpot.x(), pic.HotSpot.y());
}

// Shared by RegisterToolCursors, which fills it, and ToolCursor, which reads it. The two crosses
// are added by neither.
std::map<int, QCursor>& Registered() {
  static std::map<int, QCursor> cursors;
  return cursors;
}

bool& RegisteredOnce() {
  static bool done = false;
  return done;
}

}  // namespace

// Ascending order is a rule here: IsToolCursorNumber searches by halves and DefOf counts
// positions. It comes from kRanges, whose ranges must stay sorted and must not overlap.
const std::vector<int>& ToolCursorNumbers() {
  static const std::vector<int> numbers = [] {
    std::vector<int> v;
    for (const auto& r : kRanges)
      for (int n = r[0]; n <= r[1]; ++n) v.push_back(n);
    return v;
  }();
  return numbers;
}

bool IsToolCursorNumber(int number) {
  const auto& v = ToolCursorNumbers();
  return std::binary_search(v.begin(), v.end(), number);
}

// Draws the picture anew at each call and gives a null image for a number outside the table.
QImage ToolCursorPicture(int number) {
  const auto def = IsToolCursorNumber(number) ? DefOf(number) : std::nullopt;
  return def ? RenderPicture(*def).Image : QImage();
}

// A number outside the table gives (0, 0), which looks the same as a real hot spot in the corner;
// check the number first where that matters.
QPoint ToolCursorHotSpot(int number) {
  const auto def = IsToolCursorNumber(number) ? DefOf(number) : std::nullopt;
  return def ? RenderPicture(*def).HotSpot : QPoint();
}

// The second argument has no effect on the result.
std::optional<QCursor> LoadGroupCursor(int ResourceNumber, bool /*Second*/) {
  if (!IsToolCursorNumber(ResourceNumber)) return std::nullopt;
  return MakeCursor(ResourceNumber);
}

void RegisterToolCursors() {
  if (RegisteredOnce()) return;
  // Set before the loop, so the work is done at most once and later calls return at once.
  RegisteredOnce() = true;
  for (int n : ToolCursorNumbers())
    if (auto c = LoadGroupCursor(n, true)) Registered()[n] = *c;
}

// Registers the cursors itself, so callers need no set-up call. An unknown number gives the normal
// arrow.
QCursor ToolCursor(int id) {
  RegisterToolCursors();
  const auto& cursors = Registered();
  if (auto it = cursors.find(id); it != cursors.end()) return it->second;
  return QCursor(Qt::ArrowCursor);
}

QCursor ScreenCursor(int number) {
  if (number != crCross1 && number != crCross2) return ToolCursor(number);
  static std::map<int, QCursor> crosses;
  auto it = crosses.find(number);
  // Each cross is made when first asked for and then kept. MakeCursor's result can be dereferenced
  // without a test because DefOf has a definition for both cross numbers.
  if (it == crosses.end()) it = crosses.emplace(number, *MakeCursor(number)).first;
  return it->second;
}

}  // namespace qtx
