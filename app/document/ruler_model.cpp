#include "document/ruler_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "numerics/numerics.h"

namespace qtx {

std::optional<std::string> RulerLabelText(int i, double increment, float zoom, int dpi, const std::string& unit) {
  if (zoom == 0.0f || dpi == 0 || unit != "px") return std::nullopt;
  const double v = static_cast<double>(i) * increment / static_cast<double>(zoom);
  if (!std::isfinite(v)) return std::nullopt;
  // Fixed notation without decimals rounds halves away from zero.
  const double r = std::round(v);
  if (r == 0.0) return std::string("0");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", r);
  return std::string(buf);
}

TRulerScale BuildRulerScale(const TRulerScaleInput& in) {
  TRulerScale s;
  const int64_t factor = std::max(in.Factor, 1);  // a spacing of 0 would divide by zero
  const int64_t step = 10 * factor;
  const int T = in.Thickness;
  // Tick start and base, and the direction they grow in, from the tick edge.
  const int t1 = in.FarEdge ? T - 2 : 1;
  const int t2 = in.FarEdge ? T - 10 : 10;
  const int d = in.FarEdge ? -1 : 1;
  // A canvas line stops one pixel short of its end point.
  const int halfTo = t2 - 3 * d - d;
  const int minorTo = t2 - 5 * d - d;
  const int64_t offset = in.Offset;
  // Indexes whose marks end this far before the ruler's start draw nothing;
  // the margin leaves room for labels that run on past their line.
  const int64_t iMin = -FloorDiv<int64_t>(offset + step + 4096, step);
  // ... and these begin after its end (a label may start a few pixels early).
  const int64_t iMax = FloorDiv<int64_t>(static_cast<int64_t>(in.Length) + 16 - offset, step);

  auto drawIndex = [&](int64_t i) {
    const int64_t y = i * step + offset;
    if (y > INT32_MAX / 2 || y < INT32_MIN / 2) return;
    const int yi = static_cast<int>(y);
    s.Majors.push_back({yi, 0, T - 1});
    if (in.ShowText) {
      if (auto text = RulerLabelText(static_cast<int>(i), in.TextIncrement, in.Zoom, in.DPI, in.Unit))
        s.Labels.push_back({static_cast<int>(i), yi, *text});
    }
    s.Halves.push_back({yi + static_cast<int>(step / 2), t1, halfTo});
    if (in.Zoom == 1.0f) {
      for (int j = 0; j <= 10; ++j) s.Minors.push_back({yi + j * static_cast<int>(factor), t1, minorTo});
    }
  };

  const int64_t last = Div<int64_t>(static_cast<int64_t>(in.Length) - offset, step);
  for (int64_t i = std::max<int64_t>(0, iMin); i <= last; ++i) drawIndex(i);
  for (int64_t i = std::min<int64_t>(0, iMax); i >= std::max<int64_t>(1 - offset, iMin); --i) drawIndex(i);
  return s;
}

std::vector<TRulerGlyphPlace> VerticalTextLayout(const std::string& text, int lineY, int fs) {
  std::vector<TRulerGlyphPlace> out;
  int k = 1;
  int s = 1;
  for (char ch : text) {
    if (ch == ',') {
      out.push_back({ch, fs, lineY + (fs + 1) * (k - 1) - fs});
      continue;
    }
    if (ch == '-') s = 6;
    out.push_back({ch, 2, lineY + (fs + 1) * k - fs - s});
    ++k;
  }
  return out;
}

}  // namespace qtx
