// The filter library window's sample pictures (Img/0.cvx .. Img/11.cvx), in
// the order of its sample buttons: anemones, a camellia, a forest, horses at
// sunset, a house, a ladybug, lions, a macaw, a panther's coat, roses, a
// Senegal parrot and a tiger's stripes.
//
//   qtx_sample_pictures <resources folder> [look folder]
//
// Each picture is 480 x 360, drawn with QPainter on Qt's offscreen platform
// (anti-aliased shapes, gradients, fine strokes) and finished with a little
// grain, so a filter previewed on it has soft shading, fine detail and hard
// edges to work on. Every random choice comes from a fixed seed, so each run
// writes the same files. The pictures are PNG scrambled with the program's
// .cvx key; with a look folder, plain PNG copies go there too.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "engine/scrambled_picture.h"
#include "gr32/qimage_view.h"
#include "ini/ini_file.h"
#include "procedural.h"

using namespace qtx;
using namespace qtx::assets;

namespace {

// The scenes below place most shapes with literal numbers chosen for 480 x 360, so changing these
// two constants resizes the canvas but does not move or scale the drawings on it.
constexpr int kSampleWidth = 480, kSampleHeight = 360;
constexpr double kSamplePi = std::numbers::pi;

// A small deterministic generator (xorshift), the same numbers everywhere.
class TSampleRng {
 public:
  // Multiplying by an odd number and adding a constant, modulo 2^32, maps different seeds to
  // different states. One seed lands on 0, and it gets 1 instead, because shifts and XORs of 0
  // give 0 for ever.
  explicit TSampleRng(uint32_t seed) : FState(seed * 2654435761u + 0x9E3779B9u) {
    if (FState == 0) FState = 1;
  }
  // The new state is also the result. Each of the three steps can be undone, so a state other than
  // 0 never turns into 0. One more or one fewer draw anywhere in a scene shifts the numbers for
  // whatever is drawn after it.
  uint32_t Next() {
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState;
  }
  // The state is never 0, so the result runs from 1 / 2^32 to just below 1 and reaches neither 0
  // nor 1.
  double Unit() { return Next() * (1.0 / 4294967296.0); }
  // The upper bound is not reached, which matters where the result is cast to int: Range(0, 3)
  // becomes 0, 1 or 2, never 3.
  double Range(double a, double b) { return a + (b - a) * Unit(); }

 private:
  uint32_t FState;
};

// Mixes the four channels, alpha included, from a at t = 0 to b at t = 1. The clamp lets callers
// pass a plain slope: the meadow grass in Horses uses (y - 262) / 70, which passes 1 below y = 332
// and then simply stays at the darker colour.
QColor SampleMix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Replaces the alpha, it does not scale the old one. The colour comes in by value, so the caller's
// own colour keeps its alpha.
QColor SampleAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// A colour shifted in lightness by a random amount (for strokes and scales).
QColor SampleJitter(const QColor& c, TSampleRng& rng, int amount) {
  // One draw serves the three channels, so the colour gets lighter or darker with little change of
  // hue. The cast cuts towards zero: an amount of 30 gives -29 to 29. The clamp keeps bright or
  // dark colours within 0 to 255.
  const int d = static_cast<int>(rng.Range(-amount, amount));
  return QColor(std::clamp(c.red() + d, 0, 255), std::clamp(c.green() + d, 0, 255), std::clamp(c.blue() + d, 0, 255),
                c.alpha());
}

// Filling with opaque black gives each pixel alpha 255, where premultiplied and plain colour
// values are the same. That is why Panther, Tiger and SampleFinish can read and write the scan
// lines as ordinary QRgb values.
QImage SampleCanvas() {
  QImage img(kSampleWidth, kSampleHeight, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  return img;
}

// Render hints belong to the painter's state, so this has to run once the painter is open on its
// image. The helpers' save and restore pairs leave these hints in force.
void SampleBegin(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The stops are fractions of the height of r. Below the last stop its colour simply continues: the
// sky in Horses ends at 0.72, so from about y = 259 down it is one flat colour until other shapes
// cover it.
void SampleVerticalGradient(QPainter& p, const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  for (const auto& [at, c] : stops) g.setColorAt(at, c);
  p.fillRect(r, g);
}

// Soft round spots of light, as out-of-focus background.
void SampleBokeh(QPainter& p, TSampleRng& rng, int count, const QColor& tint, double rMin, double rMax) {
  // The pen and brush change in here, so the state is saved and the caller finds its own pen and
  // brush again afterwards.
  p.save();
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    // The centre may lie right at the border, so a spot can be cut off by the picture's edge. The
    // position, the radius and the colours come from the scene's generator, so a different count
    // also changes the shapes drawn later.
    const QPointF c(rng.Range(0, kSampleWidth), rng.Range(0, kSampleHeight));
    const double r = rng.Range(rMin, rMax);
    QRadialGradient g(c, r);
    // The centre gets an alpha of 40 to 109. From there it falls to 30 at 80 percent of the radius
    // and to 0 at the rim, so the disc ends without a visible outline.
    g.setColorAt(0, SampleAlpha(SampleJitter(tint, rng, 30), static_cast<int>(rng.Range(40, 110))));
    g.setColorAt(0.8, SampleAlpha(tint, 30));
    g.setColorAt(1, SampleAlpha(tint, 0));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
  }
  p.restore();
}

// Short strokes along a direction field: fur, grass, bark.
void SampleStrokes(QPainter& p, TSampleRng& rng, int count, const QRectF& area,
                   const std::function<bool(QPointF)>& inside, const std::function<double(QPointF)>& angle,
                   const std::function<QColor(QPointF, TSampleRng&)>& colour, double length, double width) {
  // Only the pen changes here. A clip path set by the caller stays active, which is how
  // SenegalParrot keeps its bark strokes on the branch.
  p.save();
  for (int i = 0; i < count; ++i) {
    const QPointF a(rng.Range(area.left(), area.right()), rng.Range(area.top(), area.bottom()));
    // A rejected point still uses up one of the count tries and its two draws, so count is an
    // upper limit for a predicate that says no. The predicates passed in this program accept any
    // point, so there count is the exact number.
    if (!inside(a)) continue;
    // Angles are in radians with y pointing down, so -pi / 2 grows a stroke upwards. Each stroke
    // leans up to 0.15 radians (about 9 degrees) off the field, and a length of 16 gives strokes
    // of 9.6 to 20.8 pixels.
    const double t = angle(a) + rng.Range(-0.15, 0.15), len = length * rng.Range(0.6, 1.3);
    const QPointF b = a + QPointF(std::cos(t) * len, std::sin(t) * len);
    // The colour is taken at the starting point and holds for the whole stroke. The callback gets
    // the same generator, so its draws are part of the scene's one sequence.
    p.setPen(QPen(colour(a, rng), width * rng.Range(0.7, 1.2), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
  }
  p.restore();
}

// Grain and a darker rim, over the whole picture: a touch of film. The
// channels are rounded to even levels (invisible, and it keeps each PNG
// within about 200 KB).
void SampleFinish(QImage& img, uint32_t seed, double grain, double vignette) {
  // Works straight on the pixels, so the scenes call it after p.end(), when no painter is active
  // on the image any more.
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Distances are scaled so that the middle of each side lies about 1 from the centre and a
      // corner about 1.41, whatever the picture's proportions. The rim is therefore an ellipse
      // that fits the picture.
      const double dx = (x - img.width() / 2.0) / (img.width() / 2.0), dy = (y - img.height() / 2.0) / (img.height() / 2.0);
      // Nothing darkens within 0.5 of the centre. At a corner SmoothStep(0.5, 1.6, 1.41) is about
      // 0.92, so a vignette of 0.35 leaves about 68 percent of the brightness there.
      const double shade = 1.0 - vignette * SmoothStep(0.5, 1.6, std::sqrt(dx * dx + dy * dy));
      // The grain comes from the pixel's position and the seed, not from the scene's generator.
      // The same offset goes to red, green and blue, so it changes brightness and not hue. A grain
      // of 2 gives -1 to just below 1, and 0 turns it off.
      const double n = (Hash(x, y, seed) - 0.5) * grain;
      const QRgb c = line[x];
      // Halving, rounding and doubling gives the even levels: 101 with no shade or grain becomes
      // 50.5, then 51, then 102. White gives 127.5, then 128, then 256, and the clamp brings it
      // back to 255, the one odd level that can come out.
      auto ch = [&](int v) { return std::clamp(2 * static_cast<int>(std::lround((v * shade + n) / 2)), 0, 255); };
      line[x] = qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
    }
  }
}

// A leaf: a pointed oval from base to tip, shaded across, with a midrib and veins.
void SampleLeaf(QPainter& p, QPointF base, QPointF tip, double width, const QColor& light, const QColor& dark,
                bool veins = true) {
  // The leaf is drawn in a frame of its own, with the base at the origin and the tip at (len, 0).
  // One outline then fits any position and direction.
  const QPointF d = tip - base;
  const double len = std::hypot(d.x(), d.y());
  p.save();
  p.translate(base);
  // atan2 gives radians, while QPainter::rotate takes degrees.
  p.rotate(std::atan2(d.y(), d.x()) * 180 / kSamplePi);
  QPainterPath leaf;
  leaf.moveTo(0, 0);
  // The two curves mirror each other about the midrib. A cubic curve does not reach its control
  // points, so each half bulges to about 0.68 of width: a width of 40 gives a leaf some 54 pixels
  // across.
  leaf.cubicTo(len * 0.25, -width, len * 0.7, -width * 0.8, len, 0);
  leaf.cubicTo(len * 0.7, width * 0.8, len * 0.25, width, 0, 0);
  // The shading runs across the leaf and turns with it, because it is set in the leaf's frame. On
  // a leaf that points straight up, the light half is the left one.
  QLinearGradient g(0, -width, 0, width);
  g.setColorAt(0, light);
  g.setColorAt(0.5, SampleMix(light, dark, 0.45));
  g.setColorAt(1, dark);
  p.setPen(QPen(dark.darker(140), 1));
  p.setBrush(g);
  p.drawPath(leaf);
  if (veins) {
    p.setPen(QPen(SampleAlpha(light.lighter(140), 170), 1.4));
    p.drawLine(QPointF(0, 0), QPointF(len * 0.96, 0));
    p.setPen(QPen(SampleAlpha(light.lighter(130), 110), 0.8));
    // Seven pairs of veins, at t = 0.12, 0.23 and so on to 0.78. Each ends 0.12 of the length
    // further on, so they slant towards the tip. The sine makes those in the middle longest, and
    // the added 2 keeps a small minimum.
    for (double t = 0.12; t < 0.85; t += 0.11) {
      const double w = width * 0.75 * std::sin(t * kSamplePi) + 2;
      p.drawLine(QPointF(len * t, 0), QPointF(len * (t + 0.12), -w));
      p.drawLine(QPointF(len * t, 0), QPointF(len * (t + 0.12), w));
    }
  }
  p.restore();
}

// A petal: a rounded teardrop from the centre outwards, shaded from its root.
void SamplePetal(QPainter& p, QPointF centre, double angle, double length, double width, const QColor& root,
                 const QColor& tip, const QColor& edge) {
  // The angle is in radians. The petal is drawn along the x axis from its root at the origin, so
  // petals with the same centre and evenly spaced angles make a flower.
  p.save();
  p.translate(centre);
  p.rotate(angle * 180 / kSamplePi);
  QPainterPath petal;
  petal.moveTo(0, 0);
  petal.cubicTo(length * 0.3, -width * 0.9, length * 1.05, -width * 0.85, length, 0);
  petal.cubicTo(length * 1.05, width * 0.85, length * 0.3, width * 0.9, 0, 0);
  // The gradient is centred on the root with the petal's length as radius. The petals of one
  // flower share that point, so their root colours join into one patch around the centre.
  QRadialGradient g(QPointF(0, 0), length);
  g.setColorAt(0, root);
  g.setColorAt(0.45, SampleMix(root, tip, 0.6));
  g.setColorAt(1, tip);
  p.setPen(QPen(edge, 0.8));
  p.setBrush(g);
  p.drawPath(petal);
  p.setPen(QPen(SampleAlpha(edge, 60), 0.6));
  // Five fine lines fan out from near the root and end at -0.5 to 0.5 of width. They suggest the
  // petal's curve without any further shading.
  for (int i = -2; i <= 2; ++i)
    p.drawLine(QPointF(length * 0.12, 0), QPointF(length * 0.85, i * width * 0.25));
  p.restore();
}

// ---------------------------------------------------------------- the pictures

QImage Anemones() {
  QImage img = SampleCanvas();
  // The picture is built from back to front: background, spots of light, leaves, then the flowers.
  // Later shapes cover earlier ones, so the order of the steps decides what is in front.
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(11);
  SampleVerticalGradient(p, img.rect(), {{0, QColor(24, 52, 44)}, {0.6, QColor(40, 78, 52)}, {1, QColor(18, 34, 26)}});
  SampleBokeh(p, rng, 26, QColor(150, 190, 120), 14, 46);
  // Stems and leaves.
  for (int i = 0; i < 14; ++i) {
    // The base lies 10 pixels below the picture, so the cut end of the stem stays out of sight.
    const QPointF base(rng.Range(0, 480), 360 + 10), tip(base.x() + rng.Range(-90, 90), rng.Range(170, 300));
    SampleLeaf(p, base, tip, rng.Range(10, 20), QColor(96, 150, 70), QColor(28, 70, 36));
  }
  // R is the length of the petals. The eye and stamens are sized as fractions of it, so one number
  // scales the whole flower.
  struct TBloom {
    QPointF At;
    double R;
    QColor Tip, Root;
  };
  const TBloom blooms[] = {{{130, 150}, 78, QColor(226, 40, 70), QColor(255, 235, 240)},
                           {{330, 120}, 66, QColor(150, 60, 190), QColor(250, 240, 255)},
                           {{290, 270}, 60, QColor(250, 246, 250), QColor(214, 220, 240)},
                           {{420, 260}, 44, QColor(220, 30, 60), QColor(255, 220, 230)},
                           {{50, 300}, 48, QColor(120, 50, 170), QColor(240, 230, 250)}};
  for (const TBloom& b : blooms) {
    // The stem comes before the petals of its own flower, which hide its upper end. It runs to y =
    // 370, just past the lower edge.
    p.setPen(QPen(QColor(40, 86, 40), 5));
    p.drawLine(b.At, QPointF(b.At.x() + rng.Range(-30, 30), 370));
    // Gives 6, 7 or 8 petals. The angle step below divides the full turn by this count, so the
    // petals always close the circle.
    const int petals = 6 + static_cast<int>(rng.Range(0, 3));
    const double turn = rng.Range(0, kSamplePi);
    for (int k = 0; k < petals; ++k)
      SamplePetal(p, b.At, turn + k * 2 * kSamplePi / petals, b.R, b.R * 0.42, b.Root, b.Tip, b.Tip.darker(150));
    // The dark centre ringed with stamens.
    QRadialGradient eye(b.At - QPointF(b.R * 0.05, b.R * 0.05), b.R * 0.28);
    // The eye's gradient is centred a little up and to the left of the disc, which makes the disc
    // look domed.
    eye.setColorAt(0, QColor(60, 50, 90));
    eye.setColorAt(1, QColor(10, 8, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(eye);
    p.drawEllipse(b.At, b.R * 0.24, b.R * 0.24);
    // The threads start at 0.2 of R, inside the eye's 0.24, so no gap shows between the eye and
    // the ring. Their dots lie between 0.24 and 0.42 of R.
    for (int k = 0; k < 40; ++k) {
      const double a = rng.Range(0, 2 * kSamplePi), r = b.R * rng.Range(0.24, 0.42);
      const QPointF s = b.At + QPointF(std::cos(a) * r, std::sin(a) * r);
      p.setPen(QPen(QColor(20, 16, 30), 0.8));
      p.drawLine(b.At + QPointF(std::cos(a) * b.R * 0.2, std::sin(a) * b.R * 0.2), s);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 24, 50));
      p.drawEllipse(s, 1.8, 1.8);
    }
  }
  // The painter has to let go of the image before SampleFinish rewrites its pixels. The other
  // scenes close in the same order.
  p.end();
  SampleFinish(img, 101, 2, 0.35);
  return img;
}

QImage Camellia() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(12);
  QRadialGradient ground(QPointF(240, 180), 320);
  ground.setColorAt(0, QColor(70, 90, 60));
  ground.setColorAt(1, QColor(16, 26, 18));
  p.fillRect(img.rect(), ground);
  SampleBokeh(p, rng, 18, QColor(200, 220, 170), 20, 50);
  // Glossy dark leaves around the bloom.
  for (int i = 0; i < 9; ++i) {
    // Nine leaves stand 40 degrees apart, each turned by up to 0.2 radians (about 11 degrees). Two
    // neighbours can come closer but cannot change places.
    const double a = i * 2 * kSamplePi / 9 + rng.Range(-0.2, 0.2);
    const QPointF base(240 + std::cos(a) * 60, 180 + std::sin(a) * 50);
    // The tips follow an ellipse of 235 x 175, close to half the picture's size, so the leaves
    // reach almost to the edges. Their bases lie where the flower will cover them.
    const QPointF tip(240 + std::cos(a) * 235, 180 + std::sin(a) * 175);
    SampleLeaf(p, base, tip, 40, QColor(80, 140, 70), QColor(14, 48, 24));
  }
  // Rings of rounded petals, the outer ones larger and darker.
  const QPointF c(240, 182);
  // From the outside in, the rings have 9, 8, 7, 6 and 5 petals and radii of 150, 122, 94, 66 and
  // 38. Each inner ring is painted over the roots of the ring before it, and the extra turn of
  // 0.37 keeps the petals from lining up.
  for (int ring = 0; ring < 5; ++ring) {
    const int petals = 9 - ring;
    const double r = 150 - ring * 28, turn = ring * 0.37;
    const QColor outer = SampleMix(QColor(196, 30, 78), QColor(250, 150, 180), ring / 4.0);
    for (int k = 0; k < petals; ++k) {
      const double a = turn + k * 2 * kSamplePi / petals;
      const QPointF m = c + QPointF(std::cos(a) * r * 0.55, std::sin(a) * r * 0.5);
      p.save();
      p.translate(m);
      // The extra 90 degrees turns the petal's local up direction away from the flower's centre,
      // so the rounded end at negative y points outwards.
      p.rotate(a * 180 / kSamplePi + 90);
      QPainterPath petal;
      const double w = r * 0.42, h = r * 0.5;
      // With r = 150 a petal at the right is centred 82.5 pixels from the middle. Its root lies 45
      // pixels further in and its end 63.75 further out, so it spans 37.5 to 146.25.
      petal.moveTo(0, h * 0.6);
      petal.cubicTo(-w * 1.3, h * 0.2, -w, -h, 0, -h * 0.85);
      petal.cubicTo(w, -h, w * 1.3, h * 0.2, 0, h * 0.6);
      // Light at the outer end and dark at the root, so each ring seems to sink under the next
      // one.
      QLinearGradient g(0, -h, 0, h * 0.6);
      g.setColorAt(0, outer.lighter(125));
      g.setColorAt(0.55, outer);
      g.setColorAt(1, outer.darker(170));
      p.setPen(QPen(outer.darker(200), 1));
      p.setBrush(g);
      p.drawPath(petal);
      p.setPen(QPen(SampleAlpha(QColor(255, 230, 240), 50), 0.7));
      for (int v = -3; v <= 3; ++v) p.drawLine(QPointF(0, h * 0.5), QPointF(v * w * 0.2, -h * 0.75));
      p.restore();
    }
  }
  // The golden stamens.
  for (int k = 0; k < 70; ++k) {
    const double a = rng.Range(0, 2 * kSamplePi), r = rng.Range(4, 26);
    const QPointF s = c + QPointF(std::cos(a) * r, std::sin(a) * r);
    p.setPen(QPen(QColor(250, 240, 200), 1));
    p.drawLine(c, s);
    p.setPen(Qt::NoPen);
    // Only the green part varies, from 170 to 214, which moves the dots between orange and yellow.
    p.setBrush(QColor(255, static_cast<int>(rng.Range(170, 215)), 40));
    p.drawEllipse(s, 2.4, 2.4);
  }
  p.end();
  SampleFinish(img, 102, 2, 0.4);
  return img;
}

QImage Forest() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(13);
  SampleVerticalGradient(p, img.rect(), {{0, QColor(200, 226, 214)}, {0.55, QColor(120, 160, 110)}, {1, QColor(60, 80, 40)}});
  // Three depths of trunks and crowns, paler with distance.
  for (int depth = 0; depth < 3; ++depth) {
    // The fog share is 0.65, 0.35 and 0.05 from the farthest depth to the nearest. The pale veil
    // at the end of the loop adds to it: it covers the farthest trees twice, the middle ones once
    // and the nearest not at all.
    const double fog = 0.65 - depth * 0.3;
    const QColor bark = SampleMix(QColor(58, 40, 28), QColor(190, 210, 200), fog);
    const QColor leaf = SampleMix(QColor(40, 96, 40), QColor(180, 210, 190), fog);
    // The far depth has 9 thin trunks, the middle 7 and the near one 5 thick ones. Their widths
    // are 8 to 16, 20 to 28 and 32 to 40 pixels.
    const int trunks = 9 - depth * 2;
    for (int i = 0; i < trunks; ++i) {
      const double x = rng.Range(-10, 490), w = 8 + depth * 12 + rng.Range(0, 8);
      // Crown: many overlapping round clumps.
      for (int k = 0; k < 40; ++k) {
        const QPointF cc(x + rng.Range(-70, 70), rng.Range(-20, 120 + depth * 20));
        const double r = rng.Range(10, 28);
        // The light centre sits up and to the left of the clump, as if lit from there. Crowns are
        // painted before their own trunk, so that trunk stays visible in front of them.
        QRadialGradient g(cc - QPointF(r * 0.3, r * 0.4), r * 1.2);
        g.setColorAt(0, SampleJitter(leaf.lighter(135), rng, 12));
        g.setColorAt(1, SampleJitter(leaf.darker(125), rng, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(cc, r, r * 0.8);
      }
      // A dark edge, a light band at 35 percent and a darker far edge make the flat rectangle look
      // like a round trunk.
      QLinearGradient g(x - w / 2, 0, x + w / 2, 0);
      g.setColorAt(0, bark.darker(150));
      g.setColorAt(0.35, bark.lighter(125));
      g.setColorAt(1, bark.darker(180));
      p.fillRect(QRectF(x - w / 2, 40, w, 320), g);
      // Bark: short vertical cracks.
      p.setPen(QPen(SampleAlpha(bark.darker(200), 150), 1));
      // The number of cracks follows the width, so wide and narrow trunks look equally rough: a
      // trunk 8 pixels wide gets 20, one 30 wide gets 75.
      for (int k = 0; k < static_cast<int>(w * 2.5); ++k) {
        const double bx = x + rng.Range(-w / 2 + 1, w / 2 - 1), by = rng.Range(60, 360);
        p.drawLine(QPointF(bx, by), QPointF(bx + rng.Range(-1, 1), by + rng.Range(6, 18)));
      }
    }
    // Light in the fog between the depths.
    p.fillRect(img.rect(), QColor(230, 240, 220, depth < 2 ? 40 : 0));
  }
  // Sun rays through the canopy.
  p.setPen(Qt::NoPen);
  // Five slanted beams, each 18 pixels wide at the top and 60 at the bottom. They fade to nothing
  // on the way down, so their lower ends show no edge.
  for (int i = 0; i < 5; ++i) {
    const double x = 120 + i * 70;
    QPolygonF ray({QPointF(x, 0), QPointF(x + 18, 0), QPointF(x + 150, 360), QPointF(x + 90, 360)});
    QLinearGradient g(0, 0, 0, 360);
    g.setColorAt(0, QColor(255, 250, 210, 70));
    g.setColorAt(1, QColor(255, 250, 210, 0));
    p.setBrush(g);
    p.drawPolygon(ray);
  }
  // Ferns and grass on the floor.
  SampleStrokes(
      p, rng, 2200, QRectF(0, 280, 480, 80), [](QPointF) { return true; },
      [](QPointF a) { return -kSamplePi / 2 + (a.x() - 240) / 900; },
      [](QPointF a, TSampleRng& r) { return SampleJitter(SampleMix(QColor(120, 170, 60), QColor(30, 60, 20), (a.y() - 280) / 80), r, 25); },
      16, 1.2);
  p.end();
  SampleFinish(img, 103, 2, 0.45);
  return img;
}

// A horse seen from the side, facing right, feet at (0, 0), about 100 high.
void SampleHorse(QPainter& p, QPointF at, double scale, bool grazing, const QColor& ink) {
  // The horse is drawn in its own units, with y = 0 at the ground and negative y upwards. The
  // scale also applies to pen widths: the 6 unit legs are 7.8 pixels wide at a scale of 1.3.
  p.save();
  p.translate(at);
  p.scale(scale, scale);
  p.setPen(Qt::NoPen);
  // One ink colour fills all the parts, so their overlaps disappear and they read as a single
  // silhouette.
  p.setBrush(ink);
  QPainterPath body;
  body.addEllipse(QPointF(0, -62), 46, 20);
  p.drawPath(body);
  // Neck and head.
  QPainterPath neck;
  // Both necks start inside the body ellipse's upper right and differ in where the head goes: down
  // to y = -6 at the grass, or up to y = -118. The ear is added for the raised head only.
  if (grazing) {
    neck.moveTo(30, -72);
    neck.cubicTo(52, -70, 64, -40, 70, -12);
    neck.lineTo(82, -6);
    neck.lineTo(86, -14);
    neck.cubicTo(74, -30, 62, -62, 40, -52);
  } else {
    neck.moveTo(26, -76);
    neck.cubicTo(38, -96, 46, -112, 56, -118);
    neck.lineTo(78, -100);
    neck.lineTo(74, -92);
    neck.lineTo(58, -98);
    neck.cubicTo(52, -80, 46, -60, 36, -50);
  }
  neck.closeSubpath();
  p.drawPath(neck);
  if (!grazing) {
    p.drawPolygon(QPolygonF({QPointF(52, -116), QPointF(54, -128), QPointF(59, -117)}));  // ear
  }
  // Legs, slightly apart, with hooves.
  p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(-34, -58), QPointF(-38, -2));
  p.drawLine(QPointF(-24, -58), QPointF(-18, -2));
  p.drawLine(QPointF(26, -58), QPointF(30, -2));
  p.drawLine(QPointF(34, -58), QPointF(42, -4));
  // Tail.
  p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
  QPainterPath tail;
  tail.moveTo(-44, -70);
  tail.cubicTo(-60, -64, -62, -40, -56, -22);
  // The tail is an open curve. With a brush set, drawPath would close it and fill the area between
  // its ends.
  p.setBrush(Qt::NoBrush);
  p.drawPath(tail);
  p.restore();
}

QImage Horses() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(14);
  SampleVerticalGradient(p, img.rect(),
                         {{0, QColor(52, 36, 96)}, {0.35, QColor(196, 76, 90)}, {0.6, QColor(252, 160, 70)}, {0.72, QColor(255, 214, 120)}});
  // The sun and its glow.
  QRadialGradient glow(QPointF(300, 240), 220);
  // The glow is laid over the sky as a transparent gradient and ends at alpha 0, so it merges into
  // the sky colours 220 pixels from the sun.
  glow.setColorAt(0, QColor(255, 240, 180, 220));
  glow.setColorAt(0.15, QColor(255, 200, 110, 140));
  glow.setColorAt(1, QColor(255, 150, 80, 0));
  p.fillRect(img.rect(), glow);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 246, 210));
  p.drawEllipse(QPointF(300, 240), 26, 26);
  // Thin clouds.
  for (int i = 0; i < 9; ++i) {
    const double y = rng.Range(60, 200), x = rng.Range(-60, 420);
    p.setBrush(QColor(255, 200, 170, static_cast<int>(rng.Range(40, 90))));
    p.drawRoundedRect(QRectF(x, y, rng.Range(90, 200), rng.Range(4, 9)), 4, 4);
  }
  // Far hills, then the meadow.
  QPainterPath hills;
  hills.moveTo(0, 250);
  // Reading the noise along one line (y fixed at 3) gives a smooth height for each x, between 222
  // and 244. The noise has its own seed, so the hills stay the same if the random draws before
  // them change. Steps of 8 end exactly at 480.
  for (int x = 0; x <= 480; x += 8) hills.lineTo(x, 244 - 22 * Fbm(x / 90.0, 3, 14, 4));
  hills.lineTo(480, 360);
  hills.lineTo(0, 360);
  p.setBrush(QColor(104, 56, 80));
  p.drawPath(hills);
  QPainterPath meadow;
  meadow.moveTo(0, 268);
  meadow.cubicTo(160, 258, 320, 262, 480, 272);
  meadow.lineTo(480, 360);
  meadow.lineTo(0, 360);
  QLinearGradient mg(0, 260, 0, 360);
  mg.setColorAt(0, QColor(110, 80, 50));
  mg.setColorAt(1, QColor(30, 26, 20));
  p.setBrush(mg);
  p.drawPath(meadow);
  SampleStrokes(
      p, rng, 2600, QRectF(0, 264, 480, 96), [](QPointF) { return true; },
      [](QPointF) { return -kSamplePi / 2; },
      [](QPointF a, TSampleRng& r) { return SampleJitter(SampleMix(QColor(200, 140, 70), QColor(40, 30, 20), (a.y() - 262) / 70), r, 22); },
      12, 1.1);
  // Position and scale belong together: the horse with its feet at y = 300 has scale 0.85, at 312
  // it is 1.1 and at 330 it is 1.3. Feet lower in the picture mean a nearer, larger horse.
  const QColor ink(26, 16, 20);
  SampleHorse(p, QPointF(120, 312), 1.1, false, ink);
  SampleHorse(p, QPointF(250, 300), 0.85, true, ink);
  SampleHorse(p, QPointF(372, 330), 1.3, false, ink);
  // Grass in front of the hooves.
  SampleStrokes(
      p, rng, 900, QRectF(0, 300, 480, 60), [](QPointF) { return true; },
      [](QPointF) { return -kSamplePi / 2; }, [](QPointF, TSampleRng& r) { return SampleJitter(QColor(40, 30, 22), r, 12); }, 14,
      1.2);
  p.end();
  SampleFinish(img, 104, 2, 0.35);
  return img;
}

QImage Housse() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(15);
  SampleVerticalGradient(p, img.rect(), {{0, QColor(60, 130, 210)}, {0.7, QColor(170, 210, 240)}});
  // Clouds from piled discs.
  p.setPen(Qt::NoPen);
  for (int c = 0; c < 4; ++c) {
    const QPointF at(rng.Range(20, 460), rng.Range(30, 110));
    for (int k = 0; k < 9; ++k) {
      const QPointF d = at + QPointF(rng.Range(-50, 50), rng.Range(-10, 10));
      const double r = rng.Range(14, 28);
      // The gradient's centre is 0.4 r above the disc's. At the top edge the alpha is still about
      // 92, so the cloud has a clear upper outline, while it fades out completely 0.6 r below the
      // disc's centre.
      QRadialGradient g(d - QPointF(0, r * 0.4), r);
      g.setColorAt(0, QColor(255, 255, 255, 230));
      g.setColorAt(1, QColor(220, 230, 245, 0));
      p.setBrush(g);
      p.drawEllipse(d, r * 1.3, r);
    }
  }
  // Lawn.
  SampleVerticalGradient(p, QRectF(0, 280, 480, 80), {{0, QColor(110, 170, 70)}, {1, QColor(50, 110, 40)}});
  // The grass goes in before the house, so the walls, which reach down to y = 300, cover the
  // blades behind them.
  SampleStrokes(
      p, rng, 2400, QRectF(0, 280, 480, 80), [](QPointF) { return true; }, [](QPointF) { return -kSamplePi / 2; },
      [](QPointF, TSampleRng& r) { return SampleJitter(QColor(80, 150, 60), r, 35); }, 8, 1);
  // Walls: warm plaster with a brick plinth.
  const QRectF wall(110, 160, 270, 140);
  QLinearGradient wg(wall.topLeft(), wall.bottomLeft());
  wg.setColorAt(0, QColor(240, 222, 190));
  wg.setColorAt(1, QColor(210, 186, 150));
  p.fillRect(wall, wg);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 12; ++col) {
      // Odd rows move 11 pixels, half a brick, to the left, which puts some bricks partly outside
      // the wall. The intersection below cuts them off: the first brick of the middle row starts
      // at 99 and is trimmed to 110.
      const QRectF brick(wall.left() + col * 23 - (row % 2) * 11, wall.bottom() - 24 + row * 8, 22, 7);
      p.fillRect(brick.intersected(wall), SampleJitter(QColor(160, 70, 50), rng, 18));
    }
  // The roof: rows of rounded tiles, hard-edged.
  QPainterPath roof;
  roof.moveTo(90, 164);
  roof.lineTo(245, 60);
  roof.lineTo(400, 164);
  roof.closeSubpath();
  p.save();
  // The tiles are laid as a plain rectangular grid, and the clip cuts it to the roof's triangle.
  // The restore after the loop lifts the clip again.
  p.setClipPath(roof);
  // This dark base shows in the notches between the rounded ends of the tiles.
  p.fillRect(QRectF(80, 50, 330, 120), QColor(120, 40, 26));
  for (int row = 0; row < 12; ++row) {
    // Rows are 9.5 pixels apart, exactly how far a tile hangs down: its curve runs from y + 6
    // towards y + 13 and is lowest at y + 9.5. The rounded ends therefore just touch the next row,
    // and the corners beside them stay open.
    const double y = 60 + row * 9.5;
    for (int col = 0; col < 30; ++col) {
      const double x = 80 + col * 12 + (row % 2) * 6;
      QPainterPath tile;
      tile.moveTo(x, y);
      tile.lineTo(x + 12, y);
      tile.lineTo(x + 12, y + 6);
      tile.quadTo(x + 6, y + 13, x, y + 6);
      tile.closeSubpath();
      QLinearGradient tg(x, 0, x + 12, 0);
      const QColor t = SampleJitter(QColor(190, 80, 50), rng, 20);
      tg.setColorAt(0, t.darker(130));
      tg.setColorAt(0.4, t.lighter(120));
      tg.setColorAt(1, t.darker(150));
      p.setPen(QPen(QColor(80, 26, 16), 0.8));
      p.setBrush(tg);
      p.drawPath(tile);
    }
  }
  p.restore();
  // The ridge lines come after the clip is gone. Inside it, the outer half of their 3 pixel width
  // would be cut away.
  p.setPen(QPen(QColor(70, 30, 20), 3));
  p.drawLine(QPointF(90, 164), QPointF(245, 60));
  p.drawLine(QPointF(245, 60), QPointF(400, 164));
  // Chimney.
  p.fillRect(QRectF(316, 70, 22, 50), QColor(150, 70, 52));
  p.fillRect(QRectF(312, 66, 30, 8), QColor(90, 50, 40));
  // Windows: frames, panes with the sky reflected, shutters.
  for (const QRectF w : {QRectF(134, 190, 50, 56), QRectF(306, 190, 50, 56), QRectF(226, 96, 38, 34)}) {
    // This strip is 14 pixels wider than the window on both sides. The glass painted over its
    // middle leaves two shutters.
    p.fillRect(w.adjusted(-14, 0, 14, 0), QColor(50, 110, 90));
    for (int s = 0; s < 6; ++s) {
      p.fillRect(QRectF(w.left() - 13, w.top() + 3 + s * w.height() / 6, 12, 2), QColor(30, 80, 64));
      p.fillRect(QRectF(w.right() + 1, w.top() + 3 + s * w.height() / 6, 12, 2), QColor(30, 80, 64));
    }
    QLinearGradient gg(w.topLeft(), w.bottomRight());
    gg.setColorAt(0, QColor(200, 230, 250));
    // The jump from dark to light between 0.45 and 0.5 makes a sharp diagonal, which reads as a
    // reflection in the glass.
    gg.setColorAt(0.45, QColor(90, 140, 190));
    gg.setColorAt(0.5, QColor(210, 236, 250));
    gg.setColorAt(1, QColor(40, 70, 110));
    p.fillRect(w, gg);
    p.setPen(QPen(QColor(250, 250, 245), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(w);
    p.drawLine(QPointF(w.center().x(), w.top()), QPointF(w.center().x(), w.bottom()));
    p.drawLine(QPointF(w.left(), w.center().y()), QPointF(w.right(), w.center().y()));
  }
  // Door with panels and a knob.
  const QRectF door(222, 204, 46, 96);
  QLinearGradient dg(door.topLeft(), door.topRight());
  dg.setColorAt(0, QColor(110, 50, 30));
  dg.setColorAt(0.5, QColor(150, 76, 44));
  dg.setColorAt(1, QColor(90, 40, 24));
  p.fillRect(door, dg);
  p.setPen(QPen(QColor(70, 30, 18), 2));
  // These four frames rely on the brush still being off from the window loop. With a brush set,
  // drawRect would fill them. The offsets cut the 46 x 96 door into four panels of 14 x 36.
  p.drawRect(door.adjusted(6, 8, -26, -52));
  p.drawRect(door.adjusted(26, 8, -6, -52));
  p.drawRect(door.adjusted(6, 52, -26, -8));
  p.drawRect(door.adjusted(26, 52, -6, -8));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 200, 90));
  p.drawEllipse(QPointF(door.right() - 8, door.center().y()), 3, 3);
  // A picket fence in front.
  for (int x = 4; x < 480; x += 18) {
    // Leaves out the pickets at x = 202 to 274, which opens the fence in front of the door. The
    // two rails below stop at 200 and start again at 290 to match, so the gap has to be changed in
    // both places.
    if (x > 200 && x < 290) continue;
    QPolygonF picket({QPointF(x, 340), QPointF(x, 300), QPointF(x + 5, 292), QPointF(x + 10, 300), QPointF(x + 10, 340)});
    p.setPen(QPen(QColor(150, 150, 140), 1));
    p.setBrush(QColor(246, 246, 240));
    p.drawPolygon(picket);
  }
  p.fillRect(QRectF(0, 306, 200, 5), QColor(230, 230, 222));
  p.fillRect(QRectF(290, 306, 190, 5), QColor(230, 230, 222));
  p.end();
  SampleFinish(img, 105, 2, 0.25);
  return img;
}

QImage Ladybug() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(16);
  QRadialGradient ground(QPointF(240, 180), 340);
  ground.setColorAt(0, QColor(220, 230, 160));
  ground.setColorAt(1, QColor(90, 120, 60));
  p.fillRect(img.rect(), ground);
  SampleBokeh(p, rng, 22, QColor(250, 250, 210), 16, 50);
  // The big leaf across the picture.
  SampleLeaf(p, QPointF(-40, 330), QPointF(520, 40), 150, QColor(120, 190, 60), QColor(30, 90, 30));
  // Dew drops: dark rim, light inside, a sparkle.
  for (int i = 0; i < 10; ++i) {
    const QPointF d(rng.Range(60, 420), 0);
    // The drops follow the big leaf. The line falls 0.53 per pixel, close to the midrib's 290 /
    // 560 = 0.52, and runs some 30 pixels above it, with up to 60 pixels of scatter either way.
    const QPointF at(d.x(), 300 - (d.x() + 40) * 0.53 + rng.Range(-60, 60));
    const double r = rng.Range(4, 11);
    // The bright centre lies to the lower right, opposite the sparkle at the upper left, as when
    // light enters a drop and gathers on its far side.
    QRadialGradient g(at + QPointF(r * 0.3, r * 0.35), r);
    g.setColorAt(0, QColor(230, 255, 200, 230));
    g.setColorAt(0.7, QColor(110, 170, 60, 150));
    g.setColorAt(1, QColor(20, 60, 20, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, r, r);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(at - QPointF(r * 0.35, r * 0.35), r * 0.22, r * 0.22);
  }
  // The ladybug, turned along the leaf.
  p.save();
  // The insect is drawn around its own origin, facing right. The turn of -28 degrees nearly
  // matches the leaf's midrib, which rises at about 27 degrees.
  p.translate(250, 170);
  p.rotate(-28);
  p.setPen(QPen(QColor(10, 10, 10), 3, Qt::SolidLine, Qt::RoundCap));
  for (int s = -1; s <= 1; s += 2)
    for (int k = 0; k < 3; ++k) {
      // Three legs on each side, mirrored by s. They start 40 units from the middle line, still
      // under the shell, which is painted later and hides where they join.
      const double x = -30 + k * 30;
      p.drawPolyline(QPolygonF({QPointF(x, s * 40), QPointF(x + 8 * s, s * 62), QPointF(x + 18, s * 72)}));
    }
  p.drawLine(QPointF(82, -8), QPointF(100, -26));
  p.drawLine(QPointF(82, 8), QPointF(100, 26));
  // Head with white cheeks.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(14, 12, 12));
  p.drawEllipse(QPointF(70, 0), 26, 30);
  p.setBrush(QColor(240, 240, 230));
  p.drawEllipse(QPointF(72, -16), 7, 6);
  p.drawEllipse(QPointF(72, 16), 7, 6);
  // The red dome, split down the middle, with spots and a highlight.
  QRadialGradient shell(QPointF(-14, -22), 90);
  shell.setColorAt(0, QColor(255, 120, 90));
  shell.setColorAt(0.5, QColor(220, 30, 20));
  shell.setColorAt(1, QColor(110, 8, 8));
  p.setBrush(shell);
  p.setPen(QPen(QColor(60, 0, 0), 1.5));
  p.drawEllipse(QPointF(-8, 0), 66, 58);
  p.setPen(QPen(QColor(20, 0, 0), 2.5));
  // The line runs from 58 to -74, exactly the two ends of the shell's ellipse (centre -8, half
  // width 66). Moving or resizing the shell means changing these numbers too.
  p.drawLine(QPointF(58, 0), QPointF(-74, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(16, 10, 10));
  // Three mirrored pairs and one spot on the middle line. The test x > 40 below picks out that
  // single spot at 44, which becomes a circle of radius 9 while the others are 12 x 11.
  for (const QPointF s : {QPointF(20, -30), QPointF(20, 30), QPointF(-22, -22), QPointF(-22, 22), QPointF(-50, -14),
                          QPointF(-50, 14), QPointF(44, 0)})
    p.drawEllipse(s, s.x() > 40 ? 9 : 12, s.x() > 40 ? 9 : 11);
  QRadialGradient shine(QPointF(-10, -34), 26);
  shine.setColorAt(0, QColor(255, 255, 255, 200));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(shine);
  p.drawEllipse(QPointF(-10, -34), 30, 14);
  p.restore();
  p.end();
  SampleFinish(img, 106, 1.5, 0.35);
  return img;
}

// A lion lying down, facing right, its belly on the line y = 0.
void SampleLion(QPainter& p, TSampleRng& rng, QPointF at, double scale, bool mane) {
  // Takes random numbers for the mane only. A lion without one makes no draws and leaves the
  // generator where it was.
  p.save();
  p.translate(at);
  p.scale(scale, scale);
  const QColor coat(200, 150, 80), shade(130, 86, 40);
  QLinearGradient g(0, -60, 0, 0);
  g.setColorAt(0, coat.lighter(115));
  g.setColorAt(1, shade);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  QPainterPath body;
  body.moveTo(-80, 0);
  body.cubicTo(-90, -40, -50, -56, 0, -52);
  body.cubicTo(40, -50, 60, -40, 64, -10);
  body.lineTo(100, -4);
  body.lineTo(104, 4);
  body.lineTo(-80, 4);
  p.drawPath(body);
  // Tail with its dark tuft.
  p.setPen(QPen(shade, 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath tail;
  tail.moveTo(-78, -8);
  tail.cubicTo(-110, -4, -120, 4, -130, -6);
  p.drawPath(tail);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 36, 20));
  p.drawEllipse(QPointF(-132, -7), 7, 5);
  // Mane: many dark-gold strokes around the head.
  const QPointF head(62, -44);
  // The mane comes before the head, so the face covers the inner ends of its strokes. The soft
  // disc beneath fills the spaces between them and fades out at its rim.
  if (mane) {
    QRadialGradient mg(head, 44);
    mg.setColorAt(0, QColor(90, 48, 20));
    mg.setColorAt(0.75, QColor(150, 86, 36));
    mg.setColorAt(1, QColor(150, 86, 36, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(mg);
    p.drawEllipse(head + QPointF(-6, 4), 44, 50);
    for (int k = 0; k < 380; ++k) {
      const double a = rng.Range(0, 2 * kSamplePi), r = rng.Range(18, 44);
      // Strokes start 8 units from the head's centre and end at 18 to 44, stretched by 1.1 in
      // height. The face is 24 x 26 units, so the shortest ones vanish under it and the longer
      // ones form the ragged edge.
      const QPointF s = head + QPointF(std::cos(a) * 8, std::sin(a) * 8), e = head + QPointF(std::cos(a) * r, std::sin(a) * r * 1.1);
      p.setPen(QPen(SampleJitter(SampleMix(QColor(110, 60, 24), QColor(200, 130, 60), rng.Unit()), rng, 16), 2.2,
                    Qt::SolidLine, Qt::RoundCap));
      p.drawLine(s, e);
    }
  }
  // Head, muzzle, eye, nose.
  QRadialGradient hg(head + QPointF(-4, -8), 30);
  hg.setColorAt(0, coat.lighter(120));
  hg.setColorAt(1, shade);
  p.setPen(Qt::NoPen);
  p.setBrush(hg);
  p.drawEllipse(head, 24, 26);
  p.setBrush(QColor(236, 214, 170));
  p.drawEllipse(head + QPointF(16, 10), 14, 11);
  p.setBrush(QColor(60, 30, 24));
  p.drawEllipse(head + QPointF(26, 4), 5, 4);
  p.setBrush(QColor(30, 20, 10));
  p.drawEllipse(head + QPointF(8, -8), 3.2, 2.4);
  // The round ear appears only without a mane.
  if (!mane) {
    p.setBrush(shade);
    p.drawEllipse(head + QPointF(-10, -24), 7, 8);
  }
  p.restore();
}

QImage Lions() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(17);
  SampleVerticalGradient(p, img.rect(), {{0, QColor(120, 170, 220)}, {0.55, QColor(250, 220, 160)}, {1, QColor(230, 200, 140)}});
  // Distant hills and an acacia.
  QPainterPath hills;
  hills.moveTo(0, 200);
  // One line of noise gives the ridge, between y = 170 and 196. The ground painted next starts at
  // y = 200 and hides the lower part of this shape.
  for (int x = 0; x <= 480; x += 6) hills.lineTo(x, 196 - 26 * Fbm(x / 120.0, 7, 17, 4));
  hills.lineTo(480, 360);
  hills.lineTo(0, 360);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(170, 150, 140));
  p.drawPath(hills);
  SampleVerticalGradient(p, QRectF(0, 200, 480, 160), {{0, QColor(214, 180, 110)}, {1, QColor(170, 120, 60)}});
  p.setPen(QPen(QColor(60, 40, 30), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(380, 210), QPointF(384, 140));
  p.drawLine(QPointF(383, 150), QPointF(350, 118));
  p.drawLine(QPointF(383, 150), QPointF(420, 120));
  p.setPen(Qt::NoPen);
  for (int k = 0; k < 30; ++k) {
    p.setBrush(SampleJitter(QColor(70, 90, 50), rng, 15));
    p.drawEllipse(QPointF(385 + rng.Range(-60, 60), 114 + rng.Range(-8, 6)), rng.Range(10, 20), rng.Range(4, 8));
  }
  // Dry grass, finer with distance.
  SampleStrokes(
      p, rng, 5200, QRectF(0, 200, 480, 160), [](QPointF) { return true; },
      [](QPointF a) { return -kSamplePi / 2 + 0.3 * (Noise(a.x() / 60, a.y() / 60, 7) - 0.5); },
      [](QPointF a, TSampleRng& r) {
        return SampleJitter(SampleMix(QColor(235, 200, 130), QColor(150, 100, 50), r.Unit() * 0.8 + (a.y() - 300) / 300), r, 20);
      },
      10, 1.0);
  SampleLion(p, rng, QPointF(160, 300), 1.15, true);
  SampleLion(p, rng, QPointF(320, 250), 0.8, false);
  // Blades in front of the nearer lion, whose belly is at y = 300. They start at 290 or below and
  // are at most 23.4 pixels long, so they stay below about y = 266 and do not reach the lion lying
  // at 250.
  SampleStrokes(
      p, rng, 1800, QRectF(0, 290, 480, 70), [](QPointF) { return true; }, [](QPointF) { return -kSamplePi / 2; },
      [](QPointF, TSampleRng& r) { return SampleJitter(QColor(200, 160, 90), r, 35); }, 18, 1.2);
  p.end();
  SampleFinish(img, 107, 1, 0.3);
  return img;
}

// A feather: a vane round a dark shaft, with barbs drawn as fine lines.
void SampleFeather(QPainter& p, QPointF root, double angle, double length, double width,
                   const QColor& colour) {
  p.save();
  p.translate(root);
  p.rotate(angle * 180 / kSamplePi);
  QPainterPath vane;
  vane.moveTo(0, 0);
  // The vane is widest at its middle, 0.75 of width on each side, so a width of 30 gives a feather
  // 45 pixels across.
  vane.cubicTo(length * 0.2, -width, length * 0.9, -width, length, 0);
  vane.cubicTo(length * 0.9, width, length * 0.2, width, 0, 0);
  QLinearGradient g(0, -width, 0, width);
  g.setColorAt(0, colour.lighter(135));
  g.setColorAt(0.5, colour);
  g.setColorAt(1, colour.darker(160));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(vane);
  // The barbs are drawn out to the full width, past the vane's edge, and the clip trims them to
  // its outline. It is switched off again before the shaft.
  p.setClipPath(vane);
  p.setPen(QPen(SampleAlpha(colour.darker(150), 150), 0.7));
  for (double t = 0.03; t < 1; t += 0.08) {
    p.drawLine(QPointF(length * t, 0), QPointF(length * (t + 0.18), -width));
    p.drawLine(QPointF(length * t, 0), QPointF(length * (t + 0.18), width));
  }
  p.setClipping(false);
  p.setPen(QPen(colour.darker(220), 1.6));
  p.drawLine(QPointF(0, 0), QPointF(length * 0.97, 0));
  p.restore();
}

QImage Macaw() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(18);
  SampleVerticalGradient(p, img.rect(), {{0, QColor(30, 70, 60)}, {1, QColor(10, 30, 30)}});
  // Bands of overlapping feathers, from red at the back to yellow and blue.
  const QColor red(214, 30, 30), yellow(250, 200, 30), green(60, 170, 70), blue(30, 90, 210);
  // The grid starts outside the picture, at y = -50 and about x = -70, so the top and left edges
  // are covered too. Feathers are 156 long and rows only 48 apart, so each row lies over much of
  // the one before, like roof tiles.
  for (int row = 0; row < 9; ++row) {
    const double y = -50 + row * 48;
    for (int k = 0; k < 8; ++k) {
      const double x = -70 + k * 80 + (row % 2) * 40 + rng.Range(-6, 6);
      // Position along a diagonal, which selects the colour. A feather at x = 250, y = 142 gives
      // (250 + 127.8) / 780 = 0.48, about a third of the way from yellow to green.
      const double band = (x + y * 0.9) / 780;
      // Neighbouring ranges meet in the same colour, for example pure yellow at 0.45 from both
      // sides, so the bands run into each other without a step.
      QColor c = band < 0.3 ? red : band < 0.45 ? SampleMix(red, yellow, (band - 0.3) / 0.15)
                 : band < 0.55                   ? SampleMix(yellow, green, (band - 0.45) / 0.1)
                 : band < 0.65                   ? SampleMix(green, blue, (band - 0.55) / 0.1)
                                                 : blue;
      SampleFeather(p, QPointF(x, y), 0.75 + rng.Range(-0.08, 0.08), 156, 30, SampleJitter(c, rng, 14));
    }
  }
  // The head at the left: white face with fine lines, the eye and the hooked beak.
  p.setPen(Qt::NoPen);
  QRadialGradient face(QPointF(120, 120), 80);
  face.setColorAt(0, QColor(252, 248, 244));
  face.setColorAt(1, QColor(220, 210, 206));
  p.setBrush(face);
  p.drawEllipse(QPointF(112, 130), 66, 58);
  p.setPen(QPen(QColor(120, 40, 40), 1.2));
  // Qt counts arc angles in sixteenths of a degree, hence the factors of 16. Starting at 200 and
  // sweeping 120 degrees counterclockwise passes through 270, the bottom, so each line is a
  // shallow curve hanging down.
  for (int k = 0; k < 5; ++k) p.drawArc(QRectF(70 + k * 4, 120 + k * 9, 80, 24), 200 * 16, 120 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 230, 120));
  p.drawEllipse(QPointF(128, 106), 14, 14);
  p.setBrush(QColor(16, 12, 10));
  p.drawEllipse(QPointF(128, 106), 8, 8);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(125, 103), 2.4, 2.4);
  QPainterPath beak;
  beak.moveTo(64, 92);
  beak.cubicTo(14, 76, -10, 132, 24, 184);
  beak.cubicTo(30, 156, 46, 144, 68, 150);
  beak.closeSubpath();
  QLinearGradient bg(0, 100, 60, 180);
  bg.setColorAt(0, QColor(240, 236, 226));
  bg.setColorAt(1, QColor(70, 66, 60));
  p.setBrush(bg);
  p.drawPath(beak);
  p.setBrush(QColor(30, 28, 26));
  QPainterPath jaw;
  jaw.moveTo(62, 150);
  jaw.cubicTo(44, 150, 34, 170, 40, 190);
  jaw.cubicTo(56, 190, 72, 176, 76, 164);
  jaw.closeSubpath();
  p.drawPath(jaw);
  p.end();
  SampleFinish(img, 108, 0, 0.3);
  return img;
}

QImage Panther() {
  QImage img = SampleCanvas();
  // The coat's colour from noise, per pixel: tawny, lighter towards the belly.
  for (int y = 0; y < kSampleHeight; ++y) {
    // The coat is written to the scan lines before a painter is opened on the image. The strokes
    // and spots are then painted over it.
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kSampleWidth; ++x) {
      // The noise also shifts the edge of the pale belly by up to 20 rows up or down, so it is
      // wavy and not a straight line across the picture.
      const double n = Fbm(x / 70.0, y / 70.0, 19, 2), belly = SmoothStep(200, 360, y + 40 * (n - 0.5));
      const QColor c = SampleMix(SampleMix(QColor(196, 130, 50), QColor(232, 184, 100), n), QColor(246, 232, 200), belly);
      line[x] = c.rgb();
    }
  }
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(19);
  // Fur: short strokes flowing down and to the right.
  auto flow = [](QPointF a) { return 1.1 + 0.6 * (Noise(a.x() / 120, a.y() / 120, 3) - 0.5); };
  // The area reaches 10 pixels past the picture on each side, so the borders are covered as
  // densely as the middle. An alpha of 90 lets the coat's colour show through, and the flow keeps
  // the angle between 0.8 and 1.4 radians.
  SampleStrokes(
      p, rng, 1800, QRectF(-10, -10, 500, 380), [](QPointF) { return true; }, flow,
      [](QPointF, TSampleRng& r) { return SampleAlpha(SampleJitter(QColor(150, 96, 40), r, 20), 90); }, 9, 0.9);
  // Rosettes: broken rings of dark blotches round a darker centre, smaller
  // spots towards the belly.
  p.setPen(Qt::NoPen);
  for (int gy = 0; gy < 7; ++gy)
    for (int gx = 0; gx < 9; ++gx) {
      // A grid with every second row moved by half a column, then scattered. The scatter hides the
      // grid, while the grid keeps the rosettes from piling up or leaving large bare areas.
      const QPointF c(gx * 58 + (gy % 2) * 29 + rng.Range(-18, 18), gy * 56 + rng.Range(-16, 16));
      // Spots shrink down the picture to as little as 55 percent. At y = 260 the step is halfway,
      // so the factor is 0.775, and the random part makes that 0.62 to 0.93.
      const double s = (1.0 - 0.45 * SmoothStep(160, 360, c.y())) * rng.Range(0.8, 1.2);
      QRadialGradient inner(c, 16 * s);
      inner.setColorAt(0, QColor(150, 84, 24, 200));
      inner.setColorAt(1, QColor(150, 84, 24, 0));
      p.setBrush(inner);
      p.drawEllipse(c, 18 * s, 15 * s);
      const int blotches = 4 + static_cast<int>(rng.Range(0, 3));
      const double turn = rng.Range(0, 2 * kSamplePi);
      for (int k = 0; k < blotches; ++k) {
        const double a = turn + k * 2 * kSamplePi / blotches + rng.Range(-0.2, 0.2), r = 18 * s;
        p.save();
        p.translate(c + QPointF(std::cos(a) * r, std::sin(a) * r * 0.85));
        // The extra 90 degrees lays the long side of the blotch along the ring, not pointing away
        // from its centre.
        p.rotate(a * 180 / kSamplePi + 90);
        p.setBrush(SampleJitter(QColor(34, 22, 14), rng, 10));
        p.drawEllipse(QPointF(0, 0), 9 * s * rng.Range(0.7, 1.2), 4.5 * s * rng.Range(0.7, 1.2));
        p.restore();
      }
    }
  // Fine light hairs over the spots.
  SampleStrokes(
      p, rng, 600, QRectF(-10, -10, 500, 380), [](QPointF) { return true; }, flow,
      [](QPointF, TSampleRng&) { return SampleAlpha(QColor(240, 200, 140), 70); }, 7, 0.6);
  p.end();
  SampleFinish(img, 109, 0, 0.3);
  return img;
}

// A rose seen from above: spiralling petals, darker inside.
void SampleRose(QPainter& p, TSampleRng& rng, QPointF c, double r, const QColor& colour) {
  p.save();
  p.translate(c);
  for (int layer = 0; layer < 12; ++layer) {
    // Layers run from the outside in, and each one covers the middle of the layer before. The size
    // falls from r to 0.175 r, and the turn of 0.9 radians per layer gives the spiral.
    const double rr = r * (1.0 - layer * 0.075), turn = layer * 0.9;
    const int petals = layer < 4 ? 5 : 3;
    for (int k = 0; k < petals; ++k) {
      const double a = turn + k * 2 * kSamplePi / petals;
      p.save();
      p.rotate(a * 180 / kSamplePi);
      QPainterPath petal;
      // A crescent: both ends lie 0.7 rr from the centre line, the outer curve rises to about 0.79
      // rr and the inner one to about 0.23 rr. A rose with r = 100 is therefore only about 79
      // pixels from centre to edge at the middle of a petal.
      petal.moveTo(-rr * 0.7, 0);
      petal.cubicTo(-rr * 0.6, -rr * 1.05, rr * 0.6, -rr * 1.05, rr * 0.7, 0);
      petal.cubicTo(rr * 0.3, -rr * 0.3, -rr * 0.3, -rr * 0.3, -rr * 0.7, 0);
      const QColor base = SampleMix(colour, colour.darker(220), layer / 12.0);
      // The light rim against the dark inner edge is what separates a petal from the ones beneath
      // it, as they share nearly the same colour.
      QLinearGradient g(0, -rr, 0, 0);
      g.setColorAt(0, base.lighter(140));
      g.setColorAt(0.4, base);
      g.setColorAt(1, base.darker(180));
      p.setPen(QPen(base.darker(200), 0.8));
      p.setBrush(g);
      p.drawPath(petal);
      p.restore();
    }
  }
  p.setPen(Qt::NoPen);
  p.setBrush(SampleJitter(colour.darker(300), rng, 5));
  p.drawEllipse(QPointF(0, 0), r * 0.08, r * 0.08);
  p.restore();
}

QImage Roses() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(20);
  QRadialGradient ground(QPointF(240, 160), 360);
  ground.setColorAt(0, QColor(50, 40, 44));
  ground.setColorAt(1, QColor(10, 8, 10));
  p.fillRect(img.rect(), ground);
  SampleBokeh(p, rng, 20, QColor(200, 120, 140), 16, 44);
  for (int i = 0; i < 16; ++i) {
    const double a = rng.Range(0, 2 * kSamplePi);
    // The leaves are scattered freely before the roses, so parts of them are covered and the rest
    // fills the dark spaces between the flowers.
    const QPointF base(rng.Range(40, 440), rng.Range(40, 320));
    SampleLeaf(p, base, base + QPointF(std::cos(a) * 80, std::sin(a) * 80), 24, QColor(70, 130, 60), QColor(14, 50, 22));
  }
  struct TRoseAt {
    QPointF At;
    double R;
    QColor Colour;
  };
  const TRoseAt roses[] = {{{150, 170}, 100, QColor(210, 20, 40)}, {{350, 130}, 80, QColor(240, 110, 140)},
                           {{360, 290}, 66, QColor(200, 20, 30)},  {{40, 320}, 60, QColor(250, 200, 190)},
                           {{460, 20}, 56, QColor(220, 40, 60)}};
  // Roses are painted in array order, so a later one lies over an earlier one where they meet.
  // Some centres are close enough to the border for the flower to be cut off.
  for (const TRoseAt& r : roses) SampleRose(p, rng, r.At, r.R, r.Colour);
  p.end();
  SampleFinish(img, 110, 0, 0.35);
  return img;
}

QImage SenegalParrot() {
  QImage img = SampleCanvas();
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(21);
  SampleVerticalGradient(p, img.rect(), {{0, QColor(150, 190, 210)}, {1, QColor(80, 120, 110)}});
  SampleBokeh(p, rng, 24, QColor(230, 240, 200), 20, 60);
  // The branch with bark strokes.
  QPainterPath branch;
  branch.moveTo(-10, 300);
  branch.cubicTo(140, 270, 320, 300, 490, 250);
  branch.lineTo(490, 280);
  branch.cubicTo(320, 330, 140, 300, -10, 330);
  branch.closeSubpath();
  QLinearGradient brg(0, 260, 0, 330);
  brg.setColorAt(0, QColor(150, 110, 70));
  brg.setColorAt(1, QColor(60, 40, 26));
  p.setPen(Qt::NoPen);
  p.setBrush(brg);
  p.drawPath(branch);
  p.save();
  // Keeps the bark strokes inside the branch. The restore after them drops the clip and also
  // brings back the state without a pen, which the tail and body rely on.
  p.setClipPath(branch);
  SampleStrokes(
      p, rng, 900, QRectF(0, 240, 480, 100), [](QPointF) { return true; }, [](QPointF) { return -0.1; },
      [](QPointF, TSampleRng& r) { return SampleJitter(QColor(90, 64, 40), r, 30); }, 14, 1.2);
  p.restore();
  // The body, wing, head and feet are placed relative to this point, but the tail just below has
  // fixed coordinates. Moving the bird means moving the tail polygon as well.
  const QPointF body(230, 200);
  // Tail down behind the branch.
  p.setBrush(QColor(50, 90, 50));
  p.drawPolygon(QPolygonF({QPointF(200, 250), QPointF(260, 250), QPointF(250, 350), QPointF(215, 350)}));
  // The body: orange-yellow front, green back.
  QRadialGradient belly(body + QPointF(-10, 30), 80);
  belly.setColorAt(0, QColor(255, 200, 60));
  belly.setColorAt(1, QColor(220, 120, 20));
  p.setBrush(belly);
  p.drawEllipse(body + QPointF(-4, 20), 62, 80);
  QPainterPath wing;
  wing.moveTo(body + QPointF(10, -60));
  wing.cubicTo(body + QPointF(90, -40), body + QPointF(80, 80), body + QPointF(30, 120));
  wing.cubicTo(body + QPointF(20, 60), body + QPointF(0, 0), body + QPointF(10, -60));
  QLinearGradient wg(body + QPointF(10, -60), body + QPointF(40, 120));
  wg.setColorAt(0, QColor(120, 190, 70));
  wg.setColorAt(1, QColor(30, 110, 50));
  p.setBrush(wg);
  p.drawPath(wing);
  // Scalloped feathers on the wing.
  p.save();
  // Rows of scallops cover more than the wing's shape, and the clip trims them to it.
  p.setClipPath(wing);
  for (int row = 0; row < 14; ++row)
    for (int k = 0; k < 6; ++k) {
      const QPointF f = body + QPointF(k * 16 + (row % 2) * 8, -56 + row * 13);
      p.setPen(QPen(QColor(20, 80, 30, 180), 1));
      p.setBrush(SampleAlpha(SampleJitter(QColor(90, 170, 60), rng, 20), 200));
      // In sixteenths of a degree, this sweeps from the left through the bottom to the right, so
      // only the lower half of each oval is drawn: the rounded end of a feather.
      p.drawChord(QRectF(f.x() - 9, f.y() - 10, 18, 20), 180 * 16, 180 * 16);
    }
  p.restore();
  // The grey head with a yellow eye and a dark hooked beak.
  const QPointF head = body + QPointF(-10, -80);
  QRadialGradient hg(head + QPointF(-8, -10), 50);
  hg.setColorAt(0, QColor(150, 150, 150));
  hg.setColorAt(1, QColor(60, 60, 64));
  p.setPen(Qt::NoPen);
  p.setBrush(hg);
  p.drawEllipse(head, 44, 40);
  p.setBrush(QColor(255, 220, 40));
  p.drawEllipse(head + QPointF(-12, -4), 10, 10);
  p.setBrush(QColor(10, 10, 10));
  p.drawEllipse(head + QPointF(-12, -4), 5, 5);
  p.setBrush(Qt::white);
  p.drawEllipse(head + QPointF(-14, -6), 1.8, 1.8);
  QPainterPath beak;
  beak.moveTo(head + QPointF(-34, -14));
  beak.cubicTo(head + QPointF(-70, -16), head + QPointF(-70, 20), head + QPointF(-52, 34));
  beak.cubicTo(head + QPointF(-50, 16), head + QPointF(-40, 10), head + QPointF(-30, 16));
  beak.closeSubpath();
  QLinearGradient bg(head + QPointF(-60, -10), head + QPointF(-40, 30));
  bg.setColorAt(0, QColor(90, 90, 96));
  bg.setColorAt(1, QColor(20, 20, 24));
  p.setBrush(bg);
  p.drawPath(beak);
  // Feet round the branch.
  p.setPen(QPen(QColor(70, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(body + QPointF(-24, 96), body + QPointF(-30, 92));
  p.drawLine(body + QPointF(10, 96), body + QPointF(18, 92));
  p.end();
  SampleFinish(img, 111, 2, 0.3);
  return img;
}

QImage Tiger() {
  QImage img = SampleCanvas();
  for (int y = 0; y < kSampleHeight; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kSampleWidth; ++x) {
      // As on the panther, noise bends the edge of the white part, here by up to 25 rows either
      // way.
      const double n = Fbm(x / 80.0, y / 80.0, 23, 2), white = SmoothStep(250, 350, y + 50 * (n - 0.5));
      const QColor c = SampleMix(SampleMix(QColor(214, 100, 20), QColor(246, 150, 50), n), QColor(248, 242, 228), white);
      line[x] = c.rgb();
    }
  }
  QPainter p(&img);
  SampleBegin(p);
  TSampleRng rng(23);
  auto flow = [](QPointF a) { return 1.35 + 0.4 * (Noise(a.x() / 140, a.y() / 140, 5) - 0.5); };
  SampleStrokes(
      p, rng, 3000, QRectF(-10, -10, 500, 380), [](QPointF) { return true; }, flow,
      [](QPointF, TSampleRng& r) { return SampleAlpha(SampleJitter(QColor(200, 90, 20), r, 25), 90); }, 10, 0.9);
  // Stripes: tapered waves across the fur, some forked.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 26; ++i) {
    // Odd stripes start above the picture and even ones at y = 120 to 200, which makes an upper
    // and a lower row.
    const double top = i % 2 ? rng.Range(-60, 0) : rng.Range(120, 200);
    // The whole-number division i / 2 gives each pair of stripes one column, so 26 stripes fill 13
    // columns 42 pixels apart.
    const double x0 = -30 + (i / 2) * 42 + rng.Range(-10, 10), len = rng.Range(150, 260), w = rng.Range(6, 13);
    const double phase = rng.Range(0, 2 * kSamplePi), lean = rng.Range(-0.12, 0.12);
    QPainterPath stripe;
    std::vector<QPointF> left, right;
    for (int s = 0; s <= 24; ++s) {
      const double t = s / 24.0, y = top + t * len;
      const double x = x0 + lean * y + 14 * std::sin(phase + t * 5);
      // The sine of t * pi is 0 at the start and end, so both ends taper to a point. The second
      // factor varies between 0.4 and 1, which makes the stripe swell and narrow unevenly.
      const double half = w * std::sin(t * kSamplePi) * (0.7 + 0.3 * std::sin(t * 11 + phase));
      left.push_back(QPointF(x - half, y));
      right.push_back(QPointF(x + half, y));
    }
    stripe.moveTo(left.front());
    for (const QPointF& q : left) stripe.lineTo(q);
    // The outline goes down the left edge and back up the right one. Without the reversed order it
    // would cross over itself between the two.
    for (auto it = right.rbegin(); it != right.rend(); ++it) stripe.lineTo(*it);
    stripe.closeSubpath();
    p.setBrush(SampleJitter(QColor(24, 14, 10), rng, 8));
    p.drawPath(stripe);
    // About half the stripes get a fork. The side is drawn only for those, so the number of draws
    // differs from stripe to stripe.
    if (rng.Unit() < 0.5) {
      const double side = rng.Unit() < 0.5 ? -1 : 1;
      // Index 12 of the 25 points is the middle of the stripe, where the taper is widest. Starting
      // on the edge makes the fork grow out of the stripe, with the same brush.
      const QPointF fork = side < 0 ? left[12] : right[12];
      QPainterPath branch;
      branch.moveTo(fork);
      branch.cubicTo(fork + QPointF(side * 10, 2), fork + QPointF(side * 20, 10), fork + QPointF(side * 28, 30));
      branch.cubicTo(fork + QPointF(side * 14, 16), fork + QPointF(side * 6, 12), fork + QPointF(0, 14));
      p.drawPath(branch);
    }
  }
  // Pale, thin hairs along the same flow go on last, so the stripes look like coloured fur and not
  // like paint on top of it.
  SampleStrokes(
      p, rng, 2000, QRectF(-10, -10, 500, 380), [](QPointF) { return true; }, flow,
      [](QPointF, TSampleRng&) { return SampleAlpha(QColor(250, 190, 110), 60); }, 8, 0.6);
  p.end();
  SampleFinish(img, 112, 0, 0.3);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_sample_pictures <resources folder> [look folder]\n");
    return 2;
  }
  // Has to be set before the application object is built, because Qt chooses its platform plugin
  // at that moment. The offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::filesystem::path out = std::filesystem::path(argv[1]) / "Img", look = argc > 2 ? argv[2] : "";
  try {
    // Folders that already exist are accepted. If one cannot be made, the exception ends in the
    // handler below.
    std::filesystem::create_directories(out);
    if (!look.empty()) std::filesystem::create_directories(look);
    // In the order of the library window's sample buttons.
    const std::function<QImage()> pictures[] = {Anemones, Camellia, Forest,  Horses, Housse,        Ladybug,
                                                Lions,    Macaw,    Panther, Roses,  SenegalParrot, Tiger};
    // The position in the array is the file number, so swapping two entries changes which picture
    // a sample button shows. The limit of 12 has to match the number of entries.
    for (int n = 0; n < 12; ++n) {
      // Encoded once, so the scrambled file and the plain copy in the look folder hold the same
      // picture data. The size printed below is that of the PNG before scrambling.
      const std::string png = EncodePng(BitmapFromQImage(pictures[n]()));
      WriteFileAtomic(out / (std::to_string(n) + ".cvx"), ScrambleCvx(png));
      if (!look.empty()) WriteFileAtomic(look / (std::to_string(n) + ".png"), png);
      std::printf("%s  %zu bytes\n", (out / (std::to_string(n) + ".cvx")).c_str(), png.size());
    }
  } catch (const std::exception& e) {
    // The first failure ends the run with exit code 1, and the pictures after it are not drawn.
    // Code 2 is kept for a missing argument.
    std::fprintf(stderr, "qtx_sample_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
