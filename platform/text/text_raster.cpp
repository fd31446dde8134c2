#include "text/text_raster.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>

#include "numerics/numerics.h"

namespace qtx {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

QFont MakeFont(const TTextFont& f) {
  QFont font;
  const QString family = QString::fromStdString(SubstituteFontFamily(f.Name));
  font.setFamilies({family, QString::fromStdString(f.Name)});
  // Em height at 96 dpi, clamped so that a crafted size cannot ask for a
  // giant glyph cache.
  font.setPixelSize(std::clamp(MulDiv(std::max(f.Size, 1), 96, 72), 1, 4000));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  font.setKerning(false);
  return font;
}

}  // namespace

bool TextRasterAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::string SubstituteFontFamily(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "arial" || n == "helvetica" || n.empty()) return "Liberation Sans";
  if (n == "times new roman") return "Liberation Serif";
  if (n == "courier new") return "Liberation Mono";
  if (n == "tahoma" || n == "verdana" || n == "ms sans serif" || n == "segoe ui") return "DejaVu Sans";
  return std::string(name);
}

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> out;
  if (!TextRasterAvailable()) return out;
  for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

int TextLineHeight(const TTextFont& font) {
  if (!TextRasterAvailable()) return 0;
  return QFontMetrics(MakeFont(font)).height();
}

int TextLineWidth(const TTextFont& font, std::string_view line) {
  if (!TextRasterAvailable() || line.empty()) return 0;
  return QFontMetrics(MakeFont(font)).horizontalAdvance(QString::fromUtf8(line.data(), qsizetype(line.size())));
}

void DrawTextLines(TBitmap32& bitmap, const TRect& rect, const std::vector<std::string>& lines, const TTextFont& font,
                   TTextAlign align) {
  if (!TextRasterAvailable() || bitmap.Empty() || lines.empty()) return;
  const TRect clip = IntersectRect(rect, bitmap.BoundsRect());
  if (clip.Right <= clip.Left || clip.Bottom <= clip.Top) return;
  // The bitmap's memory order B, G, R, A is QImage's 32-bit layout.
  QImage image(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(), bitmap.Width() * 4,
               QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  const QFont f = MakeFont(font);
  p.setFont(f);
  p.setPen(Qt::white);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setClipRect(QRect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top));
  const QFontMetrics m(f);
  const int width = rect.Right - rect.Left;
  int y = rect.Top;
  for (const std::string& line : lines) {
    const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    const int w = m.horizontalAdvance(text);
    int x = rect.Left;
    if (align == taCenterText) x += (width - w) / 2;
    if (align == taRightText) x = rect.Right - w;
    p.drawText(x, y + m.ascent(), text);
    y += m.height();
    if (y >= clip.Bottom) break;
  }
}

}  // namespace qtx
