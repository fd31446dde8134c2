#include "document/navigator_model.h"

#include <algorithm>

#include "numerics/numerics.h"

namespace qtx {

TRect FitCentred(int bw, int bh, int cw, int ch) {
  if (bw <= 0 || bh <= 0 || cw <= 0 || ch <= 0) return TRect{};
  const double s = std::min(double(cw) / bw, double(ch) / bh);
  const int w = std::max(1, RoundInt32(bw * s)), h = std::max(1, RoundInt32(bh * s));
  const int left = (cw - w) / 2, top = (ch - h) / 2;
  return TRect{left, top, left + w, top + h};
}

TPoint NavigatorPlacement(TPoint press, int width, int height, int mainRight, int mainBottom) {
  TPoint p{press.X - width / 2, press.Y - height / 2};
  if (p.X + width > mainRight) p.X -= p.X + width - mainRight;
  if (p.Y + height > mainBottom) p.Y -= p.Y + height - mainBottom;
  return p;
}

TRect NavigatorVisibleArea(int offsetX, int offsetY, int clientWidth, int clientHeight, int zoomPercent) {
  const double k = std::max(zoomPercent, 1) / 100.0;
  TRect r;
  r.Left = RoundInt32(-offsetX / k);
  r.Top = RoundInt32(-offsetY / k);
  r.Right = r.Left + RoundInt32(clientWidth / k);
  r.Bottom = r.Top + RoundInt32(clientHeight / k);
  return r;
}

int NavigatorPenWidth(double ratio) { return ratio > 1 ? std::max(1, RoundInt32(2 * ratio)) : 1; }

void XorOutline(TBitmap32& bitmap, const TRect& area, int penWidth) {
  const int w = std::max(penWidth, 1);
  const int before = w / 2;  // pen pixels before the path, the rest on or after it
  const TRect outer{area.Left - before, area.Top - before, area.Right - before + w, area.Bottom - before + w};
  const TRect inner{area.Left - before + w, area.Top - before + w, area.Right - before, area.Bottom - before};
  const TRect clip = IntersectRect(outer, bitmap.BoundsRect());
  constexpr TColor32 kYellow = 0x00FFFF00u;
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    TColor32* row = bitmap.ScanLine(y);
    for (int x = clip.Left; x < clip.Right; ++x)
      if (!inner.Contains(x, y)) row[x] ^= kYellow;
  }
}

TNavigatorDrag NavigatorPress(const TRect& control, int imageWidth, int imageHeight, const TRect& visible,
                              int clientWidth, int clientHeight, int zoomPercent) {
  TNavigatorDrag d;
  const TRect b = FitCentred(imageWidth, imageHeight, control.Width(), control.Height());
  d.BitmapRect = TRect{b.Left + control.Left, b.Top + control.Top, b.Right + control.Left, b.Bottom + control.Top};
  // The shown picture's size, read back from its margins in the control.
  const int shownW = std::max(1, control.Width() - 2 * b.Left), shownH = std::max(1, control.Height() - 2 * b.Top);
  d.Ratio = double(std::max(imageWidth, 1)) / shownW;
  d.RatioY = double(std::max(imageHeight, 1)) / shownH;
  const double k = std::max(zoomPercent, 1) / 100.0;
  const int vw = RoundInt32(clientWidth / k), vh = RoundInt32(clientHeight / k);
  d.VisibleWidth = RoundInt32(vw / d.Ratio);
  d.VisibleHeight = RoundInt32(vh / d.RatioY);
  // An image narrower (lower) than the view lies centred in it: the room
  // left of (above) it counts as part of the picture's span.
  if (visible.Left < 0) d.BitmapRect.Right += RoundInt32(-visible.Left / d.Ratio);
  if (visible.Top < 0) d.BitmapRect.Bottom += RoundInt32(-visible.Top / d.Ratio);
  const TRect& br = d.BitmapRect;
  d.Confine = TRect{br.Left + d.VisibleWidth / 2 - 2, br.Top + d.VisibleHeight / 2 - 2,
                    br.Right - d.VisibleWidth / 2 + 2, br.Bottom - d.VisibleHeight / 2 + 2};
  // A visible area wider (higher) than the picture's span leaves no room to
  // move that way: the pointer stays on the middle line.
  if (d.Confine.Right <= d.Confine.Left) {
    const int mid = (d.Confine.Left + d.Confine.Right) / 2;
    d.Confine.Left = mid;
    d.Confine.Right = mid + 1;
  }
  if (d.Confine.Bottom <= d.Confine.Top) {
    const int mid = (d.Confine.Top + d.Confine.Bottom) / 2;
    d.Confine.Top = mid;
    d.Confine.Bottom = mid + 1;
  }
  // The pointer is put at the visible area's centre, inside the confinement.
  d.Start = ConfinePoint(TPoint{RoundInt32(visible.Left / d.Ratio) + br.Left + d.VisibleWidth / 2,
                                RoundInt32(visible.Top / d.Ratio) + br.Top + d.VisibleHeight / 2},
                         d.Confine);
  return d;
}

TPoint ConfinePoint(TPoint p, const TRect& confine) {
  if (confine.IsEmpty()) return p;
  return TPoint{std::clamp(p.X, confine.Left, confine.Right - 1), std::clamp(p.Y, confine.Top, confine.Bottom - 1)};
}

TPoint NavigatorScroll(int dx, int dy, double ratio, int zoomPercent) {
  const double k = std::max(zoomPercent, 1) / 100.0;
  return TPoint{RoundInt32(dx * ratio * k), RoundInt32(dy * ratio * k)};
}

}  // namespace qtx
