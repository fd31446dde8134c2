// The landscape the asset tools run effects on: sky, sun, clouds, hills, a
// house, a tree, a lake and grass with grain, so that effects find edges,
// gradients, flat areas and many colours. 256 x 192, the same on every run.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdint>

#include "gr32/bitmap32.h"
#include "gr32/qimage_view.h"

namespace qtx::tools {

inline constexpr int kLandscapeW = 256, kLandscapeH = 192;

// A hash of a position to 0..1, for the grain of the test picture.
inline double LandscapeHash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// The test picture: a landscape with hard and soft edges and many colours.
inline TBitmap32 LandscapePicture() {
  TBitmap32 bmp(kLandscapeW, kLandscapeH);
  QImage image = AsQImage(bmp);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 120);
  sky.setColorAt(0, QColor(40, 90, 180));
  sky.setColorAt(0.7, QColor(140, 190, 235));
  sky.setColorAt(1, QColor(250, 215, 170));
  p.fillRect(0, 0, kLandscapeW, 120, sky);
  QRadialGradient sun(200, 40, 26);
  sun.setColorAt(0, QColor(255, 255, 220));
  sun.setColorAt(0.55, QColor(255, 230, 90));
  sun.setColorAt(1, QColor(255, 200, 80, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(200, 40), 26, 26);
  p.setBrush(QColor(255, 255, 255, 200));  // two clouds
  for (const QPointF c : {QPointF(50, 30), QPointF(68, 24), QPointF(84, 32), QPointF(120, 52), QPointF(134, 48)})
    p.drawEllipse(c, 16, 9);
  QPainterPath far;  // distant hills
  far.moveTo(0, 110);
  far.cubicTo(60, 70, 110, 95, 160, 85);
  far.cubicTo(200, 78, 230, 100, 256, 92);
  far.lineTo(256, 192);
  far.lineTo(0, 192);
  p.setBrush(QColor(90, 120, 150));
  p.drawPath(far);
  QPainterPath near;  // green hill
  near.moveTo(0, 135);
  near.cubicTo(70, 110, 150, 125, 256, 120);
  near.lineTo(256, 192);
  near.lineTo(0, 192);
  QLinearGradient grass(0, 115, 0, 192);
  grass.setColorAt(0, QColor(110, 170, 60));
  grass.setColorAt(1, QColor(40, 100, 30));
  p.setBrush(grass);
  p.drawPath(near);
  p.setBrush(QColor(60, 120, 170));  // lake
  p.drawEllipse(QPointF(200, 165), 48, 12);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(30, 20, 20), 1));
  p.setBrush(QColor(220, 200, 160));  // house
  p.drawRect(40, 118, 56, 40);
  p.setBrush(QColor(170, 40, 30));
  p.drawPolygon(QPolygonF({QPointF(34, 118), QPointF(68, 92), QPointF(102, 118)}));
  p.setBrush(QColor(90, 55, 30));
  p.drawRect(60, 136, 12, 22);  // door
  p.setBrush(QColor(250, 240, 120));
  p.drawRect(46, 126, 10, 9);  // windows
  p.drawRect(80, 126, 10, 9);
  p.drawLine(51, 126, 51, 135);
  p.drawLine(85, 126, 85, 135);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(100, 70, 40));  // tree
  p.drawRect(140, 120, 6, 26);
  p.setBrush(QColor(30, 110, 40));
  p.drawEllipse(QPointF(143, 110), 16, 18);
  p.setBrush(QColor(220, 60, 120));  // flowers
  for (int i = 0; i < 14; ++i) p.drawEllipse(QPointF(12 + 17 * i % 120, 168 + (i * 7) % 18), 2.2, 2.2);
  p.end();
  // Grain: grass and hills get a fine texture, the sky stays smooth.
  for (int y = 0; y < kLandscapeH; ++y)
    for (int x = 0; x < kLandscapeW; ++x) {
      const TColor32 c = bmp.Pixel(x, y);
      const TColor32 g = (c >> 8) & 0xFF;
      if (y < 85 || g < ((c >> 16) & 0xFF) || g < (c & 0xFF)) continue;  // not green
      const int d = static_cast<int>((LandscapeHash(x, y, 7) - 0.5) * 40);
      auto ch = [&](int s) { return std::clamp(static_cast<int>((c >> s) & 0xFF) + d, 0, 255); };
      bmp.SetPixel(x, y, Color32(ch(16), ch(8), ch(0)));
    }
  return bmp;
}

}  // namespace qtx::tools
