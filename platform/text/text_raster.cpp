#include "text/text_raster.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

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

// The toolkit lays a line out in 26.6 fixed point, whose width overflows
// past 2^25 pixels. A long line is measured in pieces short enough that
// none can come near that (even glyphs 16 em wide at the largest size),
// cut between characters as the user sees them; the pieces' advances add
// up in floating point.
constexpr qsizetype kMeasurePiece = 512;

double LineAdvance(const QFontMetricsF& metrics, const QString& line) {
  if (line.size() <= kMeasurePiece) return metrics.horizontalAdvance(line);
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
  double width = 0;
  qsizetype start = 0;
  while (start < line.size()) {
    graphemes.setPosition(std::min(start + kMeasurePiece, line.size()));
    if (!graphemes.isAtBoundary()) graphemes.toPreviousBoundary();
    qsizetype end = graphemes.position();
    // A single character longer than a piece (a base with endless marks) is
    // measured whole.
    if (end <= start) {
      graphemes.setPosition(start);
      end = graphemes.toNextBoundary();
    }
    if (end <= start) end = line.size();
    width += metrics.horizontalAdvance(line.mid(start, end - start));
    start = end;
  }
  return width;
}

int RoundedWidth(double width) {
  if (!(width > 0)) return 0;
  return width >= double(INT_MAX) ? INT_MAX : int(std::lround(width));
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
  const QFontMetricsF metrics(MakeFont(font));
  return RoundedWidth(LineAdvance(metrics, QString::fromUtf8(line.data(), qsizetype(line.size()))));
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
  const QFontMetricsF mf(f);
  const int width = rect.Right - rect.Left;
  int y = rect.Top;
  for (const std::string& line : lines) {
    const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    const int64_t w = RoundedWidth(LineAdvance(mf, text));
    int64_t x = rect.Left;
    if (align == taCenterText) x += (int64_t(width) - w) / 2;
    if (align == taRightText) x = int64_t(rect.Right) - w;
    p.drawText(int(std::max<int64_t>(x, INT_MIN)), y + m.ascent(), text);
    y += m.height();
    if (y >= clip.Bottom) break;
  }
}

}  // namespace qtx
