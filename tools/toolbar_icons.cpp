// The tool bars' pictures (Data/Icons/<name>_24.png and <name>_48.png), drawn
// with QPainter from shapes only, on a transparent ground.
//
//   qtx_toolbar_icons <resources folder> [sheet.png]
//
// Every picture is drawn once on a 24-unit grid, at scale 1 and 2. Outlines are
// 1.5 units wide and the marks (arrows, checks, signs) 2 units; straight edges
// lie on quarter units so that they fall on whole pixels at 48 and as nearly
// as they can at 24. A few colours only: a slate ink for outlines, light fills
// that keep the objects visible on a dark ground, a blue for marks, and green,
// red and amber where the meaning asks for them. With a sheet path, every
// picture is also laid out at both sizes, enlarged, on a light and a dark
// ground, for a look.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "services/forms/program_icons.h"

using namespace qtx;

namespace {

const QColor kInk(44, 54, 72);
const QColor kPaper(253, 253, 251);
const QColor kShade(214, 220, 230);
const QColor kTrack(166, 176, 192);  // the empty part of a slider's track
const QColor kSlate(88, 100, 122);  // solid dark parts, still seen on a dark ground
const QColor kBlue(40, 116, 196);
const QColor kBlueLight(196, 222, 248);
const QColor kGreen(40, 150, 86);
const QColor kRed(208, 62, 56);
const QColor kAmber(242, 186, 76);
const QColor kAmberDark(214, 150, 46);

constexpr double kLine = 1.5;  // outlines
constexpr double kMark = 2.0;  // marks

QPen Outline(const QColor& c = kInk, double w = kLine) {
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Shape(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& ink = kInk) {
  p.setPen(Outline(ink));
  p.setBrush(fill);
  p.drawPath(path);
}

QPainterPath Polygon(std::initializer_list<QPointF> pts) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(pts)));
  path.closeSubpath();
  return path;
}

void Stroke(QPainter& p, std::initializer_list<QPointF> pts, const QColor& c = kBlue, double w = kMark) {
  p.setPen(Outline(c, w));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF(QList<QPointF>(pts)));
}

// An arrowhead at tip, pointing along the direction (dx, dy).
void ArrowHead(QPainter& p, QPointF tip, double dx, double dy, double len = 3.5, const QColor& c = kBlue) {
  const double n = std::hypot(dx, dy);
  dx /= n;
  dy /= n;
  const QPointF back(tip.x() - dx * len, tip.y() - dy * len);
  const QPointF side(-dy * len, dx * len);
  Stroke(p, {back + side, tip, back - side}, c);
}

// A sheet of paper with its top-right corner folded.
void Sheet(QPainter& p, double l, double t, double r, double b, double fold) {
  Shape(p, Polygon({{l, t}, {r - fold, t}, {r, t + fold}, {r, b}, {l, b}}), kPaper);
  Shape(p, Polygon({{r - fold, t}, {r - fold, t + fold}, {r, t + fold}}), kShade);
}

// A small round badge with a white plus or minus in it.
void SignBadge(QPainter& p, QPointF c, double radius, const QColor& fill, bool plus) {
  p.setPen(Outline(kPaper, 1.0));
  p.setBrush(fill);
  p.drawEllipse(c, radius, radius);
  const double a = radius * 0.5;
  Stroke(p, {{c.x() - a, c.y()}, {c.x() + a, c.y()}}, kPaper);
  if (plus) Stroke(p, {{c.x(), c.y() - a}, {c.x(), c.y() + a}}, kPaper);
}

// A folder: the back with its tab, and the front leaning forward when open.
void Folder(QPainter& p, double l, double t, double r, double b, bool open) {
  const double tab = (r - l) * 0.38, tabH = (b - t) * 0.18;
  Shape(p, Polygon({{l, t}, {l + tab, t}, {l + tab + tabH, t + tabH}, {r, t + tabH}, {r, b}, {l, b}}),
        kAmberDark);
  if (open) {
    const double lift = (b - t) * 0.38, lean = (r - l) * 0.16;
    Shape(p, Polygon({{l, b}, {l + lean, t + lift}, {r + lean * 0.6, t + lift}, {r - lean * 0.4, b}}), kAmber);
  } else {
    Shape(p, Polygon({{l, t + tabH * 2.2}, {r, t + tabH * 2.2}, {r, b}, {l, b}}), kAmber);
  }
}

// A magnifying glass: the lens at the top left, the handle to the bottom right.
void Magnifier(QPainter& p) {
  const QPointF c(10.25, 10.25);
  const double radius = 6.5;
  p.setPen(QPen(kSlate, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(15.25, 15.25), QPointF(20.25, 20.25));
  p.setPen(Outline(kInk, 1.75));
  p.setBrush(kBlueLight);
  p.drawEllipse(c, radius, radius);
}

// A four-pointed spark.
void Spark(QPainter& p, QPointF c, double r, const QColor& fill) {
  const double k = r * 0.28;
  QPainterPath s;
  s.moveTo(c.x(), c.y() - r);
  s.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
  s.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
  s.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
  s.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
  p.setPen(Outline(kAmberDark, 1.0));
  p.setBrush(fill);
  p.drawPath(s);
}

// The curved arrow of undo; redo is its mirror.
void UndoArrow(QPainter& p) {
  QPainterPath path;
  path.moveTo(5.75, 9.25);
  path.lineTo(13.25, 9.25);
  path.cubicTo(20.5, 9.25, 20.5, 19.25, 13.25, 19.25);
  path.lineTo(9.25, 19.25);
  p.setPen(Outline(kBlue, kMark));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  ArrowHead(p, {4.75, 9.25}, -1, 0, 4.0);
}

void DrawNew(QPainter& p) {
  Sheet(p, 4.75, 2.75, 18.25, 21.25, 4.5);
  SignBadge(p, {17.25, 17.25}, 5.0, kGreen, true);
}

void DrawOpen(QPainter& p) { Folder(p, 2.75, 4.75, 19.75, 19.25, true); }

void DrawSave(QPainter& p) {
  Shape(p, Polygon({{3.25, 3.25}, {17.25, 3.25}, {20.75, 6.75}, {20.75, 20.75}, {3.25, 20.75}}), kBlue);
  // The shutter with its window, and the label.
  Shape(p, Polygon({{7.25, 3.25}, {15.75, 3.25}, {15.75, 8.75}, {7.25, 8.75}}), kShade);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawRect(QRectF(12.5, 4.5, 1.75, 3.0));
  Shape(p, Polygon({{6.25, 12.75}, {17.75, 12.75}, {17.75, 20.75}, {6.25, 20.75}}), kPaper);
  Stroke(p, {{8.75, 15.75}, {15.25, 15.75}}, kShade, kLine);
  Stroke(p, {{8.75, 18.25}, {15.25, 18.25}}, kShade, kLine);
}

// A blade of the scissors, narrow at its tip and wide at its root.
QPainterPath ScissorBlade(QPointF tip, QPointF root) {
  const QPointF d = root - tip;
  const double len = std::hypot(d.x(), d.y());
  const QPointF n(-d.y() / len, d.x() / len);
  return Polygon({tip + n * 0.6, root + n * 1.7, root - n * 1.7, tip - n * 0.6});
}

void DrawCut(QPainter& p) {
  // Two blades crossing at the pivot, and the rings of the handles.
  Shape(p, ScissorBlade({7.25, 2.25}, {14.25, 15.0}), kPaper);
  Shape(p, ScissorBlade({16.75, 2.25}, {9.75, 15.0}), kPaper);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(12.0, 10.6), 1.2, 1.2);
  p.setPen(Outline(kRed, kMark));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(7.5, 17.75), 3.25, 3.25);
  p.drawEllipse(QPointF(16.5, 17.75), 3.25, 3.25);
}

void DrawCopy(QPainter& p) {
  Shape(p, Polygon({{3.25, 2.75}, {14.25, 2.75}, {14.25, 15.25}, {3.25, 15.25}}), kBlueLight);
  Shape(p, Polygon({{9.75, 8.75}, {20.75, 8.75}, {20.75, 21.25}, {9.75, 21.25}}), kPaper);
  for (const double y : {12.25, 15.25, 18.25}) Stroke(p, {{12.75, y}, {17.75, y}}, kShade, kLine);
}

// Diamond of a layer, centred at c.
QPainterPath LayerDiamond(QPointF c, double w, double h) {
  return Polygon({{c.x(), c.y() - h}, {c.x() + w, c.y()}, {c.x(), c.y() + h}, {c.x() - w, c.y()}});
}

void DrawPasteLayer(QPainter& p) {
  QPainterPath board;
  board.addRoundedRect(QRectF(3.25, 4.25, 14.5, 17.0), 1.5, 1.5);
  Shape(p, board, kAmberDark);
  Shape(p, Polygon({{5.75, 7.25}, {15.25, 7.25}, {15.25, 18.75}, {5.75, 18.75}}), kPaper);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(7.25, 2.75, 6.5, 3.5), 1.0, 1.0);
  Shape(p, clip, kShade);
  // Two layers, the new one on top.
  Shape(p, LayerDiamond({17.25, 18.25}, 5.5, 3.0), kBlueLight);
  Shape(p, LayerDiamond({17.25, 15.25}, 5.5, 3.0), kBlue);
}

void DrawUndo(QPainter& p) { UndoArrow(p); }

void DrawRedo(QPainter& p) {
  p.translate(24, 0);
  p.scale(-1, 1);
  UndoArrow(p);
}

void DrawText(QPainter& p) {
  QPainterPath t;
  t.moveTo(4.25, 3.25);
  t.lineTo(19.75, 3.25);
  t.lineTo(19.75, 8.0);
  t.lineTo(18.0, 8.0);
  t.lineTo(17.25, 6.25);
  t.lineTo(13.75, 6.25);
  t.lineTo(13.75, 18.75);
  t.lineTo(16.0, 19.0);
  t.lineTo(16.0, 20.75);
  t.lineTo(8.0, 20.75);
  t.lineTo(8.0, 19.0);
  t.lineTo(10.25, 18.75);
  t.lineTo(10.25, 6.25);
  t.lineTo(6.75, 6.25);
  t.lineTo(6.0, 8.0);
  t.lineTo(4.25, 8.0);
  t.closeSubpath();
  p.setPen(Outline(kInk, 1.0));
  p.setBrush(kBlue);
  p.drawPath(t);
}

void DrawZoom(QPainter& p, bool in) {
  Magnifier(p);
  Stroke(p, {{7.25, 10.25}, {13.25, 10.25}});
  if (in) Stroke(p, {{10.25, 7.25}, {10.25, 13.25}});
}

void DrawFit(QPainter& p) {
  Shape(p, Polygon({{3.25, 3.25}, {20.75, 3.25}, {20.75, 20.75}, {3.25, 20.75}}), kBlueLight);
  // Arrows from the middle to the four corners.
  for (const int sx : {-1, 1})
    for (const int sy : {-1, 1}) {
      const QPointF tip(12 + sx * 5.5, 12 + sy * 5.5);
      Stroke(p, {{12 + sx * 1.5, 12 + sy * 1.5}, tip});
      Stroke(p, {{tip.x(), tip.y() - sy * 3.5}, tip, {tip.x() - sx * 3.5, tip.y()}});
    }
}

void DrawApply(QPainter& p) { Stroke(p, {{4.75, 12.75}, {9.75, 17.75}, {19.25, 6.25}}, kGreen, 3.0); }

void DrawCancel(QPainter& p) {
  Stroke(p, {{6.25, 6.25}, {17.75, 17.75}}, kRed, 3.0);
  Stroke(p, {{17.75, 6.25}, {6.25, 17.75}}, kRed, 3.0);
}

void DrawPivot(QPainter& p) {
  p.setPen(Outline(kInk, kLine));
  p.setBrush(kBlueLight);
  p.drawEllipse(QPointF(12, 12), 7.25, 7.25);
  for (const auto& [a, b] : {std::pair<QPointF, QPointF>{{12, 1.75}, {12, 8}},
                             {{12, 16}, {12, 22.25}},
                             {{1.75, 12}, {8, 12}},
                             {{16, 12}, {22.25, 12}}})
    Stroke(p, {a, b}, kSlate, kMark);
  p.setPen(Outline(kPaper, 1.0));
  p.setBrush(kRed);
  p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
}

void DrawReset(QPainter& p) {
  // Three quarters of a circle turning anticlockwise from the bottom left to
  // the top left, where the arrow head points on along the turn.
  const QPointF c(12, 12.5);
  const double r = 7.5, from = -120, sweep = 265;
  QPainterPath arc;
  arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), from);
  arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), from, sweep);
  p.setPen(Outline(kBlue, kMark));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arc);
  const double a = (from + sweep) * M_PI / 180.0;
  const QPointF end(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
  const QPointF d(-std::sin(a), -std::cos(a)), n(-d.y(), d.x());  // the turn's direction on screen
  p.setPen(Outline(kBlue, 1.0));
  p.setBrush(kBlue);
  p.drawPolygon(QPolygonF({end + d * 3.0, end - d * 1.0 + n * 3.25, end - d * 1.0 - n * 3.25}));
}

void DrawValidate(QPainter& p) {
  p.setPen(Outline(kInk, 1.0));
  p.setBrush(kGreen);
  p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
  Stroke(p, {{7.25, 12.25}, {10.75, 15.75}, {16.75, 8.25}}, kPaper, 2.5);
}

void DrawGenerate(QPainter& p) {
  // The wand: a dark rod with a light tip, leaning to the top right.
  p.save();
  p.translate(10.5, 13.5);
  p.rotate(-45);
  QPainterPath rod;
  rod.addRoundedRect(QRectF(-9.5, -1.6, 19.0, 3.2), 1.0, 1.0);
  Shape(p, rod, kSlate);
  QPainterPath tip;
  tip.addRoundedRect(QRectF(4.5, -1.6, 5.0, 3.2), 1.0, 1.0);
  Shape(p, tip, kPaper);
  p.restore();
  Spark(p, {17.75, 6.0}, 5.0, kAmber);
  Spark(p, {7.0, 5.0}, 2.75, kAmber);
  Spark(p, {19.75, 15.5}, 2.75, kAmber);
}

void DrawVariations(QPainter& p) {
  const QColor fills[4] = {kBlue, kAmber, kGreen, kBlueLight};
  for (int k = 0; k < 4; ++k) {
    QPainterPath tile;
    tile.addRoundedRect(QRectF(3.25 + (k % 2) * 9.5, 3.25 + (k / 2) * 9.5, 8.0, 8.0), 1.5, 1.5);
    Shape(p, tile, fills[k]);
  }
}

void DrawParameters(QPainter& p) {
  const double knobs[3] = {14.75, 7.75, 12.75};
  for (int k = 0; k < 3; ++k) {
    const double y = 5.75 + k * 6.25, x = knobs[k];
    Stroke(p, {{3.25, y}, {x, y}}, kBlue, kMark);
    Stroke(p, {{x, y}, {20.75, y}}, kTrack, kMark);
    p.setPen(Outline(kInk, kLine));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(x, y), 2.5, 2.5);
  }
}

void DrawOrganize(QPainter& p) {
  Stroke(p, {{6.25, 9.25}, {6.25, 18.75}, {10.25, 18.75}}, kSlate, kLine);
  Stroke(p, {{6.25, 12.75}, {10.25, 12.75}}, kSlate, kLine);
  Folder(p, 2.25, 2.75, 11.75, 8.75, false);
  Folder(p, 10.25, 9.75, 21.25, 15.25, false);
  Folder(p, 10.25, 16.25, 21.25, 21.75, false);
}

void DrawFind(QPainter& p) {
  Magnifier(p);
  // A glint on the lens.
  QPainterPath glint;
  glint.arcMoveTo(QRectF(6.25, 6.25, 8.0, 8.0), 100);
  glint.arcTo(QRectF(6.25, 6.25, 8.0, 8.0), 100, 70);
  p.setPen(Outline(kPaper, kMark));
  p.setBrush(Qt::NoBrush);
  p.drawPath(glint);
}

// A selection being drawn: a dashed frame over a light ground, the pointer
// at its bottom-right corner.
void DrawSelection(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlueLight);
  p.drawRect(QRectF(3.25, 3.25, 14.5, 12.5));
  QPen dash(kInk, kLine, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  dash.setDashPattern({2.0, 1.33});
  p.setPen(dash);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(3.25, 3.25, 14.5, 12.5));
  // The arrow pointer, tip on the corner.
  Shape(p, Polygon({{15.75, 13.75}, {15.75, 22.25}, {18.0, 20.0}, {19.75, 23.0}, {21.25, 22.25}, {19.5, 19.25},
                    {22.5, 19.0}}),
        kPaper);
}

// The tool palette: a panel of tool tiles under its caption strip.
void DrawToolPalette(QPainter& p) {
  QPainterPath panel;
  panel.addRoundedRect(QRectF(2.75, 3.25, 18.5, 17.5), 1.5, 1.5);
  Shape(p, panel, kPaper);
  p.setPen(Qt::NoPen);
  p.setBrush(kSlate);
  p.drawRect(QRectF(3.5, 4.0, 17.0, 3.5));
  const QColor fills[6] = {kBlue, kAmber, kGreen, kRed, kBlueLight, kAmberDark};
  for (int k = 0; k < 6; ++k) {
    p.setPen(Outline(kInk, 1.0));
    p.setBrush(fills[k]);
    p.drawRect(QRectF(5.0 + (k % 3) * 5.0, 10.0 + (k / 3) * 5.0, 4.0, 4.0));
  }
}

const std::map<std::string, std::function<void(QPainter&)>>& Drawings() {
  static const std::map<std::string, std::function<void(QPainter&)>> table = {
      {"new", DrawNew},
      {"open", DrawOpen},
      {"save", DrawSave},
      {"cut", DrawCut},
      {"copy", DrawCopy},
      {"paste_layer", DrawPasteLayer},
      {"undo", DrawUndo},
      {"redo", DrawRedo},
      {"text", DrawText},
      {"zoom_in", [](QPainter& p) { DrawZoom(p, true); }},
      {"zoom_out", [](QPainter& p) { DrawZoom(p, false); }},
      {"fit", DrawFit},
      {"apply", DrawApply},
      {"cancel", DrawCancel},
      {"pivot", DrawPivot},
      {"reset", DrawReset},
      {"validate", DrawValidate},
      {"generate", DrawGenerate},
      {"variations", DrawVariations},
      {"parameters", DrawParameters},
      {"organize", DrawOrganize},
      {"find", DrawFind},
      {"selection", DrawSelection},
      {"tool_palette", DrawToolPalette},
  };
  return table;
}

QImage Draw(const std::function<void(QPainter&)>& draw, int side) {
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 24.0, side / 24.0);
  draw(p);
  p.end();
  return img;
}

// Every picture in a cell of its own: at 24 enlarged 4 times and at 48
// enlarged twice, without smoothing, over a light and a dark ground.
QImage Sheet(const std::map<std::string, QImage>& small, const std::map<std::string, QImage>& large) {
  constexpr int kPad = 8, kView = 96, kCell = 2 * kView + 3 * kPad, kColumns = 6;
  const int n = int(small.size()), rows = (n + kColumns - 1) / kColumns;
  QImage sheet(kColumns * kCell, rows * kCell, QImage::Format_ARGB32);
  sheet.fill(QColor(150, 150, 150));
  QPainter p(&sheet);
  int k = 0;
  for (const auto& [name, img] : small) {
    const QPoint at((k % kColumns) * kCell, (k / kColumns) * kCell);
    for (int row = 0; row < 2; ++row) {
      const QRect ground(at.x() + kPad / 2, at.y() + kPad / 2 + row * (kView + kPad), kCell - kPad, kView + kPad);
      p.fillRect(ground, row == 0 ? QColor(240, 240, 240) : QColor(53, 53, 53));
      p.drawImage(QRect(at.x() + kPad, ground.y() + kPad / 2, kView, kView), img);
      p.drawImage(QRect(at.x() + 2 * kPad + kView, ground.y() + kPad / 2, kView, kView), large.at(name));
    }
    ++k;
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_toolbar_icons <resources folder> [sheet.png]\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Data" / "Icons";
  std::filesystem::create_directories(folder);
  const auto& drawings = Drawings();
  // The program asks for these names: each must have its drawing, and no drawing is left unused.
  int missing = 0;
  for (const char* name : kProgramIconNames)
    if (!drawings.count(name)) {
      std::fprintf(stderr, "no drawing for %s\n", name);
      ++missing;
    }
  if (missing || drawings.size() != kProgramIconNames.size()) {
    std::fprintf(stderr, "the drawings and the program's icon names differ\n");
    return 1;
  }
  std::map<std::string, QImage> small, large;
  for (const auto& [name, draw] : drawings) {
    for (const int side : kProgramIconSides) {
      const QImage img = Draw(draw, side);
      const std::filesystem::path file = folder / (name + "_" + std::to_string(side) + ".png");
      if (!img.save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return 1;
      }
      (side == 24 ? small : large)[name] = img;
    }
  }
  if (argc > 2 && !Sheet(small, large).save(argv[2])) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu icons written to %s\n", drawings.size(), folder.string().c_str());
  return 0;
}
