// The welcome window's pictures (Data/Welcome/):
//
//   Background.jpg          792 x 522, the window's picture
//   Image1a.png ... 5a.png  the normal pictures of the five lit hot spots
//   Image1b.png ... 5b.png  their hover pictures
//   Image6.png              the maker's web site (centre)
//   ImageFacebook.png       the social page (top right corner)
//
//   qtx_welcome_pictures <resources folder>
//
// Drawn with QPainter on Qt's offscreen platform, from shapes and text only.
// The captions of the hot spots and the lines of the background are not in
// the pictures: the window writes them, in the language in use.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "shell/welcome_fader.h"

using namespace qtx;

namespace {

const QString kFontFamily = "DejaVu Sans";

QFont WelcomeFont(int pixelSize, bool bold) {
  QFont f(kFontFamily);
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// The window's background: a deep teal field with a soft light in the
// centre, a woven lattice and the product name.
QImage Background() {
  QImage img(kWelcomeWidth, kWelcomeHeight, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient base(0, 0, 0, kWelcomeHeight);
  base.setColorAt(0, QColor(0x12, 0x3A, 0x4C));
  base.setColorAt(1, QColor(0x0A, 0x22, 0x30));
  p.fillRect(img.rect(), base);
  QRadialGradient glow(QPointF(397, 279), 330);
  glow.setColorAt(0, QColor(0x4F, 0xA8, 0xB8, 150));
  glow.setColorAt(1, QColor(0x4F, 0xA8, 0xB8, 0));
  p.fillRect(img.rect(), glow);
  // The lattice: threads over and under, faint.
  for (int i = -kWelcomeHeight; i < kWelcomeWidth; i += 28) {
    p.setPen(QPen(QColor(255, 255, 255, 16), 6));
    p.drawLine(QPointF(i, 0), QPointF(i + kWelcomeHeight, kWelcomeHeight));
    p.setPen(QPen(QColor(255, 170, 80, 12), 6));
    p.drawLine(QPointF(i + kWelcomeHeight, 0), QPointF(i, kWelcomeHeight));
  }
  // The product name, top left, and a line at the bottom.
  p.setPen(QColor(0xFF, 0xFF, 0xFF));
  p.setFont(WelcomeFont(30, true));
  p.drawText(QRect(22, 18, 290, 40), Qt::AlignLeft | Qt::AlignVCenter, "Corvalin");
  p.setPen(QColor(0xFF, 0xB0, 0x5A));
  p.drawText(QRect(22, 56, 290, 40), Qt::AlignLeft | Qt::AlignVCenter, "Pattern Loom");
  // (The window writes its lines, in the language in use.)
  return img;
}

enum class TIcon { Help, Download, Tutorials, Library, New, Site };

void DrawIcon(QPainter& p, TIcon icon, QRectF r, QColor ink) {
  p.save();
  p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF c = r.center();
  const double s = std::min(r.width(), r.height());
  switch (icon) {
    case TIcon::Help: {
      p.drawEllipse(c, s * 0.42, s * 0.42);
      p.setFont(WelcomeFont(int(s * 0.6), true));
      p.setPen(ink);
      p.drawText(r, Qt::AlignCenter, "?");
      break;
    }
    case TIcon::Download: {
      p.drawLine(QPointF(c.x(), r.top() + s * 0.08), QPointF(c.x(), c.y() + s * 0.18));
      p.drawPolyline(QPolygonF({QPointF(c.x() - s * 0.2, c.y()), QPointF(c.x(), c.y() + s * 0.2),
                                QPointF(c.x() + s * 0.2, c.y())}));
      p.drawPolyline(QPolygonF({QPointF(r.left() + s * 0.08, c.y() + s * 0.12),
                                QPointF(r.left() + s * 0.08, r.bottom() - s * 0.06),
                                QPointF(r.right() - s * 0.08, r.bottom() - s * 0.06),
                                QPointF(r.right() - s * 0.08, c.y() + s * 0.12)}));
      break;
    }
    case TIcon::Tutorials: {
      const QRectF book(r.left() + s * 0.06, r.top() + s * 0.14, s * 0.88, s * 0.72);
      p.drawLine(QPointF(c.x(), book.top()), QPointF(c.x(), book.bottom()));
      p.drawRoundedRect(book, 4, 4);
      p.setBrush(ink);
      p.setPen(Qt::NoPen);
      p.drawPolygon(QPolygonF({QPointF(c.x() + s * 0.1, c.y() - s * 0.16), QPointF(c.x() + s * 0.34, c.y()),
                               QPointF(c.x() + s * 0.1, c.y() + s * 0.16)}));
      for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(book.left() + s * 0.08, c.y() - s * 0.15 + i * s * 0.12, s * 0.26, 2.4), ink);
      break;
    }
    case TIcon::Library: {
      for (int i = 0; i < 3; ++i) {
        const QRectF sq(r.left() + s * (0.08 + i * 0.14), r.top() + s * (0.34 - i * 0.14), s * 0.5, s * 0.5);
        p.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 60 + i * 50));
        p.drawRoundedRect(sq, 4, 4);
      }
      break;
    }
    case TIcon::New: {
      QPainterPath page;
      const QRectF pg(r.left() + s * 0.16, r.top() + s * 0.06, s * 0.6, s * 0.84);
      page.moveTo(pg.topLeft());
      page.lineTo(pg.right() - s * 0.18, pg.top());
      page.lineTo(pg.right(), pg.top() + s * 0.18);
      page.lineTo(pg.bottomRight());
      page.lineTo(pg.bottomLeft());
      page.closeSubpath();
      p.drawPath(page);
      const QPointF pc(pg.center().x(), pg.center().y() + s * 0.06);
      p.drawLine(QPointF(pc.x() - s * 0.14, pc.y()), QPointF(pc.x() + s * 0.14, pc.y()));
      p.drawLine(QPointF(pc.x(), pc.y() - s * 0.14), QPointF(pc.x(), pc.y() + s * 0.14));
      break;
    }
    case TIcon::Site: {
      p.drawEllipse(c, s * 0.44, s * 0.44);
      p.drawEllipse(c, s * 0.18, s * 0.44);
      p.drawLine(QPointF(c.x() - s * 0.44, c.y()), QPointF(c.x() + s * 0.44, c.y()));
      p.drawLine(QPointF(c.x() - s * 0.38, c.y() - s * 0.22), QPointF(c.x() + s * 0.38, c.y() - s * 0.22));
      p.drawLine(QPointF(c.x() - s * 0.38, c.y() + s * 0.22), QPointF(c.x() + s * 0.38, c.y() + s * 0.22));
      break;
    }
  }
  p.restore();
}

// A hot spot's card: rounded, translucent, an icon above the place of its
// caption; the hover picture glows warm and bright.
QImage Card(QSize size, TIcon icon, bool hover) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF box = QRectF(img.rect()).adjusted(3, 3, -3, -3);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  if (hover) {
    fill.setColorAt(0, QColor(0xFF, 0xC2, 0x6E, 245));
    fill.setColorAt(1, QColor(0xF0, 0x84, 0x2C, 245));
  } else {
    fill.setColorAt(0, QColor(255, 255, 255, 70));
    fill.setColorAt(1, QColor(255, 255, 255, 30));
  }
  p.setPen(QPen(hover ? QColor(0xFF, 0xF1, 0xD8) : QColor(255, 255, 255, 150), 2));
  p.setBrush(fill);
  p.drawRoundedRect(box, 14, 14);
  const QColor ink = hover ? QColor(0x3A, 0x1A, 0x00) : QColor(0xFF, 0xFF, 0xFF);
  const double iconSize = std::min(box.height() * 0.5, box.width() * 0.5);
  DrawIcon(p, icon, QRectF(box.center().x() - iconSize / 2, box.top() + box.height() * 0.12, iconSize, iconSize), ink);
  // (The window writes the caption under the icon, in the language in use.)
  return img;
}

QImage Facebook(QSize size) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x3B, 0x59, 0x98));
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
  p.drawRoundedRect(QRectF(img.rect()).adjusted(1, 1, -1, -1), 8, 8);
  p.setPen(Qt::white);
  p.setFont(WelcomeFont(int(size.height() * 0.72), true));
  p.drawText(QRectF(img.rect()).adjusted(size.width() * 0.14, size.height() * 0.1, 0, 0),
             Qt::AlignCenter, "f");
  return img;
}

bool Save(const QImage& img, const std::filesystem::path& file, const char* format, int quality = -1) {
  if (!img.save(QString::fromStdString(file.string()), format, quality)) {
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_welcome_pictures <resources folder>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::filesystem::path out = std::filesystem::path(argv[1]) / "Data" / "Welcome";
  std::filesystem::create_directories(out);
  bool ok = Save(Background(), out / "Background.jpg", "JPG", 92);
  const TIcon icons[] = {TIcon::Help, TIcon::Download, TIcon::Tutorials, TIcon::Library, TIcon::New, TIcon::Site};
  for (const TWelcomeSpotInfo& info : WelcomeSpotTable()) {
    const QSize size(info.Right - info.Left, info.Bottom - info.Top);
    if (info.Tag == 7) {
      ok = Save(Facebook(size), out / (std::string(info.Normal) + ".png"), "PNG") && ok;
      continue;
    }
    const TIcon icon = icons[info.Tag - 1];
    ok = Save(Card(size, icon, false), out / (std::string(info.Normal) + ".png"), "PNG") && ok;
    if (*info.Hover) ok = Save(Card(size, icon, true), out / (std::string(info.Hover) + ".png"), "PNG") && ok;
  }
  return ok ? 0 : 1;
}
