#include "effects/painterly.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "engine/effect_conventions.h"
#include "engine/gaussian_blur.h"
#include "engine/pixel_walk.h"
#include "gr32/pixel_memory.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {

namespace {

constexpr int kMaxStrokePoints = 1024;
constexpr int kMaxGridSide = 1024;
// The error of a pixel no stroke has reached yet.
constexpr float kUnpaintedError = 2147483648.0f;
constexpr TColor32 kUnpainted = 0xFF000000u;
// The gradient field has this many spare zero entries past the last pixel.
constexpr size_t kFieldSlack = 10000;
// The canvas announces its change whenever a multiple of this many strokes remain queued.
constexpr size_t kRefreshEvery = 300;
// The grid scan of a layer reads about one sample per pixel, each with two
// random draws (most of a second on 4000 x 3000): a stop point between two
// rows of a cell once this many samples were read since the last one.
constexpr int64_t kSamplesPerStopPoint = int64_t(1) << 14;

struct TSobelVector {
  int32_t x = 0, y = 0;
};

// A queued stroke start.
struct AListF {
  int32_t x, y;
};

struct TStrokePoint {
  float x, y;
};

float ColorDistance(TColor32 a, TColor32 b) {
  const float dr = static_cast<float>(RedComponent(a)) - RedComponent(b);
  const float dg = static_cast<float>(GreenComponent(a)) - GreenComponent(b);
  const float db = static_cast<float>(BlueComponent(a)) - BlueComponent(b);
  return std::sqrt(dr * dr + dg * dg + db * db);
}

float Magnitude(const TSobelVector& v) {
  const float x = static_cast<float>(v.x), y = static_cast<float>(v.y);
  return std::sqrt(x * x + y * y);
}

int RoundInt(double v) { return static_cast<int>(Clamp<int64_t>(Round(v), INT32_MIN / 2, INT32_MAX / 2)); }

// One colour and pen width a stroke is drawn with, on one bitmap.
struct TInk {
  TBitmap32* Target;
  TColor32 Colour;
  float Width;
};

// Anti-aliased pen strokes and dots drawn straight into bitmaps. Positions
// are in pixel-corner coordinates (pixel (x, y) covers x .. x + 1, y .. y +
// 1). A pixel's coverage is the overlap of the pen's cross-section, taken
// along the pixel centre's distance to the pen's centre line, with the
// pixel's own extent; the colour is merged over the pixel with its alpha
// scaled by that coverage. Within one piece every pixel is merged once. A
// stroke drawn with several inks (the canvas and the coverage map) measures
// its distances once for all of them.
class TStrokePen {
 public:
  // The point list as the strokes draw it: from the first point a cubic
  // Bézier through p[k-1] and p[k] to p[k+1] for each inner point k, each
  // stroked on its own with round ends, then a straight line from the pen to
  // the last point (a round dot when the pen is already there).
  void Stroke(const std::vector<TStrokePoint>& points, std::initializer_list<TInk> inks) {
    auto at = [&](size_t k) {
      return TStrokePoint{static_cast<float>(RoundInt(points[k].x)), static_cast<float>(RoundInt(points[k].y))};
    };
    TStrokePoint pen = at(0);
    for (size_t k = 1; k + 1 < points.size(); ++k) {
      const TStrokePoint to = at(k + 1);
      Piece(FlattenCubic(pen, at(k - 1), at(k), to), inks);
      pen = to;
    }
    Piece({pen, at(points.size() - 1)}, inks);
  }

  // A filled disc inside the square (x, y) .. (x + side, y + side); a disc
  // narrower than a pixel covers that much less of it the other way too.
  static void Dot(TBitmap32& b, float x, float y, float side, TColor32 colour) {
    if (!(side > 0)) return;
    const float r = side / 2, cx = x + r, cy = y + r, scale = std::min(1.0f, side);
    const TPixelBox box = Box(b, cx - r, cy - r, cx + r, cy + r);
    for (int py = box.y1; py < box.y2; ++py) {
      TColor32* row = b.ScanLine(py);
      for (int px = box.x1; px < box.x2; ++px) {
        const float cover = Overlap(std::hypot(px + 0.5f - cx, py + 0.5f - cy), r) * scale;
        if (cover > 0) row[px] = Merge(colour, row[px], cover);
      }
    }
  }

 private:
  // The pixels whose centres lie within half a pixel of the box (x1, y1) ..
  // (x2, y2) (pixel px from x1 - 1 up to x2), clipped to the bitmap; x2 and
  // y2 exclusive.
  struct TPixelBox {
    int x1, y1, x2, y2;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
  };
  static TPixelBox Box(const TBitmap32& b, float x1, float y1, float x2, float y2) {
    auto clip = [](double v, int n) { return static_cast<int>(Clamp<int64_t>(Floor(v), 0, n)); };
    return {clip(x1 - 1.0, b.Width()), clip(y1 - 1.0, b.Height()), clip(x2 + 1.0, b.Width()), clip(y2 + 1.0, b.Height())};
  }

  // The cubic Bézier from p0 through c1 and c2 to p3 as a polyline, about
  // one segment per two pixels of its control polygon (1 to 64 segments).
  static std::vector<TStrokePoint> FlattenCubic(TStrokePoint p0, TStrokePoint c1, TStrokePoint c2, TStrokePoint p3) {
    const float length = std::hypot(c1.x - p0.x, c1.y - p0.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                         std::hypot(p3.x - c2.x, p3.y - c2.y);
    const int n = static_cast<int>(Clamp<int64_t>(Ceil(length / 2), 1, 64));
    std::vector<TStrokePoint> out(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
      const float t = static_cast<float>(i) / n, u = 1 - t;
      const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      out[static_cast<size_t>(i)] = {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
    }
    return out;
  }

  // A polyline with round ends and joins: each segment lowers the distance
  // of the pixels near it to the line, then every ink merges its colour once
  // over the pixels its pen reaches.
  void Piece(const std::vector<TStrokePoint>& pts, std::initializer_list<TInk> inks) {
    float half = 0;
    for (const TInk& ink : inks)
      if (ink.Width > 0) half = std::max(half, ink.Width / 2);  // NaN widths draw nothing
    if (!(half > 0)) return;
    const TBitmap32& shape = *inks.begin()->Target;  // all inks' bitmaps have one size
    float x1 = pts[0].x, y1 = pts[0].y, x2 = x1, y2 = y1;
    for (const TStrokePoint& p : pts) {
      x1 = std::min(x1, p.x);
      y1 = std::min(y1, p.y);
      x2 = std::max(x2, p.x);
      y2 = std::max(y2, p.y);
    }
    const TPixelBox box = Box(shape, x1 - half, y1 - half, x2 + half, y2 + half);
    if (box.Empty()) return;
    const int bw = box.x2 - box.x1;
    const float reach2 = (half + 0.5f) * (half + 0.5f);  // beyond it no pen overlaps
    FDistance2.assign(static_cast<size_t>(bw) * (box.y2 - box.y1), reach2);
    const size_t segments = pts.size() == 1 ? 1 : pts.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
      const TStrokePoint a = pts[i], b = pts[std::min(i + 1, pts.size() - 1)];
      const TPixelBox sb = Box(shape, std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
                               std::max(a.y, b.y) + half);
      for (int py = sb.y1; py < sb.y2; ++py) {
        float* d2 = FDistance2.data() + static_cast<size_t>(py - box.y1) * bw - box.x1;
        for (int px = sb.x1; px < sb.x2; ++px) d2[px] = std::min(d2[px], SegmentDistance2(a, b, px + 0.5f, py + 0.5f));
      }
    }
    for (const TInk& ink : inks) {
      if (!(ink.Width > 0)) continue;
      const float inkHalf = ink.Width / 2;
      const float full = FullCover(inkHalf);
      for (int py = box.y1; py < box.y2; ++py) {
        const float* d2 = FDistance2.data() + static_cast<size_t>(py - box.y1) * bw - box.x1;
        TColor32* row = ink.Target->ScanLine(py);
        for (int px = box.x1; px < box.x2; ++px) {
          if (d2[px] >= reach2) continue;
          if (d2[px] <= full) {
            row[px] = Merge(ink.Colour, row[px], 1.0f);
            continue;
          }
          const float cover = Overlap(std::sqrt(d2[px]), inkHalf);
          if (cover > 0) row[px] = Merge(ink.Colour, row[px], cover);
        }
      }
    }
  }

  // The largest squared distance below `reach2` at which a pen of half
  // width `half` covers a pixel fully (Overlap exactly 1); -1 when there is
  // none. For half >= 0.5 the overlap is 1 exactly while d - half, rounded,
  // stays within half a unit in the last place of -0.5: a condition that
  // holds up to some distance and never beyond (sqrt and the subtraction
  // never decrease), so the limit is found by bisection over the bit
  // patterns of the non-negative floats, which are ordered as integers.
  // FullCoverLimit, kept for each pen width of the run (a few per layer).
  float FullCover(float half) {
    for (const auto& [h, limit] : FFullCover)
      if (h == half) return limit;
    FFullCover.emplace_back(half, FullCoverLimit(half));
    return FFullCover.back().second;
  }

  // The largest squared distance at which a pen of half width `half` covers
  // a pixel fully (Overlap exactly 1); -1 when there is none. For half >= 0.5
  // the overlap is 1 exactly while d - half, rounded, stays within half a
  // unit in the last place of -0.5: a condition that holds up to some
  // distance and never beyond (sqrt and the subtraction never decrease), so
  // the limit is found by bisection over the bit patterns of the
  // non-negative floats, which are ordered as integers, below the squared
  // distance half + 1, which is certainly not covered fully.
  static float FullCoverLimit(float half) {
    auto full = [half](float d2) { return Overlap(std::sqrt(d2), half) == 1.0f; };
    if (!(half >= 0.5f && half < 1e18f) || !full(0.0f)) return -1.0f;
    uint32_t lo = 0, hi = std::bit_cast<uint32_t>((half + 1) * (half + 1));  // full at lo, not at hi
    while (hi - lo > 1) {
      const uint32_t mid = lo + (hi - lo) / 2;
      (full(std::bit_cast<float>(mid)) ? lo : hi) = mid;
    }
    return std::bit_cast<float>(lo);
  }

  static float SegmentDistance2(TStrokePoint a, TStrokePoint b, float px, float py) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0f;
    t = std::min(std::max(t, 0.0f), 1.0f);  // Clamp(t, 0, 1), NaN kept, without a branch
    const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return ex * ex + ey * ey;
  }

  // The part of the pixel (-0.5 .. 0.5 around its centre) inside a
  // cross-section d - half .. d + half; 0 when they do not meet.
  static float Overlap(float d, float half) {
    return std::max(0.0f, std::min(0.5f, d + half) - std::max(-0.5f, d - half));
  }

  static TColor32 Merge(TColor32 colour, TColor32 pixel, float cover) {
    return MergeRegEx(colour, pixel, static_cast<int>(Clamp<int64_t>(Round(cover * 255.0f), 0, 255)));
  }

  std::vector<float> FDistance2;  // squared distance to the piece being drawn
  std::vector<std::pair<float, float>> FFullCover;  // pen half widths and their full-cover limits
};

class TPainterly {
 public:
  // The canvas is Result itself, sized like the source: it shows the
  // painting as it grows, and holds it at the end.
  TPainterly(const TBitmap32& source, TBitmap32& result, const TPainterlyParams& params)
      : P(params),
        W(source.Width()),
        H(source.Height()),
        PaintSource(&source),
        PaintCanvas(result),
        PaintCoverage(W, H),
        PaintBlurred(W, H),
        FPen() {
    // The field's fresh memory comes a slice at a time, a stop point before
    // each (96 MB on 4000 x 3000, every page of it cleared by the system).
    const size_t fieldSize = static_cast<size_t>(W) * H + kFieldSlack;
    constexpr size_t kSlice = size_t(1) << 20;
    GradientField.reserve(fieldSize);
    while (GradientField.size() < fieldSize) {
      StopPoint();
      GradientField.resize(std::min(fieldSize, GradientField.size() + kSlice));
    }
    StopPoint();
    PaintCanvas.SetSize(W, H);
    PaintCanvas.Clear(P.TransparentPaper ? 0u : P.PaperColor);
    StopPoint();
    PaintCoverage.Clear(kUnpainted);
    FOpacity = static_cast<uint8_t>(Clamp(P.Opacity, 0, 255));
    FMaxLength = Clamp(P.MaxLength, INT32_MIN / 2, kMaxStrokePoints);
    FMinLength = Clamp(P.MinLength, INT32_MIN / 2, kMaxStrokePoints);
  }

  // The whole painting; the canvas announces its change after each layer and at the end.
  void Run() {
    float R = static_cast<float>(P.BrushSize);
    bool aborted = false;
    while (Round(R) > 1) {
      TgmGaussianFilter blur(R * P.Blur);
      blur.Execute(PaintSource, &PaintBlurred);
      ForEachPixel(PaintBlurred, [](TColor32& c) { c = Gray32(static_cast<uint8_t>(Intensity(c)), AlphaComponent(c)); });
      MakeGradientField();
      PaintLayer(R);
      if (FilterAbort()) {
        aborted = true;
        break;
      }
      R /= 2;
      PaintCanvas.Changed();
    }
    if (!aborted && P.DrawEdges) EdgePass();
    PaintCanvas.Changed();
  }

 private:
  // ---------------------------------------------------------------- reads

  TColor32 SourceAt(int x, int y) const { return PaintSource->PixelS(x, y); }

  float CanvasError(int x, int y) const {
    if (PaintCoverage.PixelS(x, y) == kUnpainted) return kUnpaintedError;
    return ColorDistance(SourceAt(x, y), PaintCanvas.PixelS(x, y));
  }

  // Entry x + W y; a rounded position just past the right or bottom edge
  // reads the following entries, and beyond the field's end a zero vector.
  TSobelVector GradientAt(int x, int y) const {
    const int64_t i = int64_t(x) + int64_t(W) * y;
    if (i < 0 || i >= static_cast<int64_t>(GradientField.size())) return {};
    return GradientField[static_cast<size_t>(i)];
  }

  TColor32 StrokeColor(int x, int y) const {
    const TColor32 c = SourceAt(x, y);
    if (!StrokeJitter) return c;
    auto jitter = [](float v, float amount) {
      return Clamp(static_cast<float>(v + (RandomFloat() - 0.5) * amount), 0.0f, 1.0f);
    };
    float h, s, l;
    RGBtoHSL(c, h, s, l);
    h = jitter(h, P.HueJitter);
    s = jitter(s, P.SaturationJitter);
    l = jitter(l, P.ValueJitter);
    const TColor32 hsl = HSLtoRGB(h, s, l);
    auto channel = [](int v, float amount) {
      return static_cast<uint8_t>(Clamp<int64_t>(Round(v + (RandomFloat() - 0.5) * amount), 0, 255));
    };
    const uint8_t r = channel(RedComponent(hsl), P.RedJitter);
    const uint8_t g = channel(GreenComponent(hsl), P.GreenJitter);
    const uint8_t b = channel(BlueComponent(hsl), P.BlueJitter);
    return Color32(r, g, b, FOpacity);
  }

  // ---------------------------------------------------------------- gradient field

  void MakeGradientField() {
    static constexpr int kx[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    static constexpr int ky[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
    std::fill(GradientField.begin(), GradientField.end(), TSobelVector{});
    // Each entry depends on the blurred picture alone: rows 1 .. H - 1 on several threads.
    ParallelForStoppable(H - 1, 8, [&](int begin, int end) {
      for (int y = begin + 1; y <= end; ++y) {
        for (int x = 1; x < W; ++x) {
          int gx = 0, gy = 0;
          for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
              const int b = BlueComponent(PaintBlurred.PixelS(x + i - 1, y + j - 1));
              gx += b * kx[j][i];
              gy += b * ky[j][i];
            }
          }
          GradientField[static_cast<size_t>(y) * W + x] = {gx, gy};
        }
      }
    });
  }

  // ---------------------------------------------------------------- strokes

  void MakeStroke(float R, float x0, float y0) {
    const TColor32 c = StrokeColor(RoundInt(x0), RoundInt(y0));
    std::vector<TStrokePoint> points{{x0, y0}};
    float x = x0, y = y0, lastDx = 0, lastDy = 0;
    for (int i = 1; i <= FMaxLength - 1; ++i) {
      const int ix = RoundInt(x), iy = RoundInt(y);
      if (i > FMinLength && ColorDistance(SourceAt(ix, iy), c) > CanvasError(ix, iy)) break;
      const TSobelVector g = GradientAt(ix, iy);
      const float m = Magnitude(g);
      if (m == 0) break;
      float dx = -static_cast<float>(g.y) / m, dy = static_cast<float>(g.x) / m;
      if (lastDx * dx + lastDy * dy < 0) {
        dx = -dx;
        dy = -dy;
      }
      const float n = std::sqrt(dx * dx + dy * dy);
      dx = (P.Curvature * dx + (1 - P.Curvature) * lastDx) / n;
      dy = (P.Curvature * dy + (1 - P.Curvature) * lastDy) / n;
      x += R * dx;
      y += R * dy;
      if (!(x >= 0 && x < W && y >= 0 && y < H)) break;  // NaN leaves too
      lastDx = dx;
      lastDy = dy;
      points.push_back({x, y});
    }
    if (points.size() >= 2) {
      FPen.Stroke(points, {{&PaintCanvas, c, R}, {&PaintCoverage, clWhite32, R - 1}});
    } else if (StrokeJitter) {
      // One point: a dot a quarter of the width across (the full width when
      // both lengths are 0), on the canvas and on the coverage map.
      const float share = (FMaxLength != 0 || FMinLength != 0) ? 0.25f : 1.0f;
      TStrokePen::Dot(PaintCanvas, points[0].x, points[0].y, R * share, c);
      TStrokePen::Dot(PaintCoverage, points[0].x, points[0].y, (R - 1) * share, clWhite32);
    }
  }

  // ---------------------------------------------------------------- one layer

  void PaintLayer(float R) {
    const int g = Clamp(RoundInt(static_cast<double>(P.GridSize) * R), 1, kMaxGridSide);
    const float area = static_cast<float>(g) * static_cast<float>(g);
    const double half = g / 2.0;
    // Room for a stroke from every cell, in pixel memory whose pages come as
    // they are written: the queue never moves (12 million cells of side 1 on
    // 4000 x 3000) and takes its memory between the scan's stop points.
    std::vector<AListF, TPixelMemoryAllocator<AListF>> queue;
    queue.reserve(static_cast<size_t>((W + g - 1) / g) * static_cast<size_t>((H + g - 1) / g));
    int64_t samples = 0;  // read since the last stop point
    for (int x = 0; x < W; x += g) {
      for (int y = 0; y < H; y += g) {
        float sum = 0, maxErr = std::numeric_limits<float>::denorm_min();
        AListF best{x, y};
        const int i0 = RoundInt(x - half), i1 = RoundInt(x + half - 1);
        for (int j = RoundInt(y - half), j1 = RoundInt(y + half - 1); j <= j1; ++j) {
          if (samples >= kSamplesPerStopPoint) {
            StopPoint();
            samples = 0;
          }
          samples += std::max(i1 - i0 + 1, 1);
          for (int i = i0; i <= i1; ++i) {
            const int sx = Clamp(RoundInt(i + (RandomFloat() - 0.5) * g), 0, W - 1);
            const int sy = Clamp(RoundInt(j + (RandomFloat() - 0.5) * g), 0, H - 1);
            const float e = CanvasError(sx, sy);
            if (e > maxErr) {
              best = {sx, sy};
              maxErr = e;
            }
            sum += e;
          }
        }
        if (sum / area > P.Threshold) queue.push_back(best);
      }
    }
    PaintQueue(R, queue);
  }

  // Takes the queued strokes in random order: entry Floor(r x count) of those
  // left, the later ones moving up. A Fenwick tree over the entries still
  // queued finds that entry without moving any.
  void PaintQueue(float R, const std::vector<AListF, TPixelMemoryAllocator<AListF>>& queue) {
    const size_t n = queue.size();
    std::vector<int32_t, TPixelMemoryAllocator<int32_t>> tree(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
      if (i % (size_t(1) << 20) == 0) StopPoint();
      tree[i] += 1;
      const size_t parent = i + (i & (~i + 1));
      if (parent <= n) tree[parent] += tree[i];
    }
    size_t top = 1;
    while (top * 2 <= n) top *= 2;
    for (size_t left = n; left > 0; --left) {
      const size_t d = static_cast<size_t>(Floor(RandomFloat() * static_cast<double>(left)));
      if (FilterAbort()) return;
      // The (d + 1)-th entry still queued.
      size_t at = 0, want = d + 1;
      for (size_t step = top; step > 0; step /= 2) {
        if (at + step <= n && static_cast<size_t>(tree[at + step]) < want) {
          at += step;
          want -= static_cast<size_t>(tree[at]);
        }
      }
      for (size_t i = at + 1; i <= n; i += i & (~i + 1)) tree[i] -= 1;
      const AListF entry = queue[at];
      Progress().Pump();
      MakeStroke(R, static_cast<float>(entry.x), static_cast<float>(entry.y));
      if ((left - 1) % kRefreshEvery == 0) PaintCanvas.Changed();
    }
  }

  // ---------------------------------------------------------------- edges

  // Black lines of width 2 along the gradients of the last layer that reach
  // EdgeThreshold percent of the strongest one.
  void EdgePass() {
    PaintCoverage.Clear(kUnpainted);
    TBitmap32 black(W, H);
    black.Clear(clBlack32);
    black.OuterColor = PaintSource->OuterColor;
    const TBitmap32* source = PaintSource;
    PaintSource = &black;
    // Two passes over the whole field, a stop point before each.
    StopPoint();
    float M = std::numeric_limits<float>::denorm_min();
    for (const TSobelVector& v : GradientField) M = std::max(M, Magnitude(v));
    const float limit = M * P.EdgeThreshold / 100;
    StopPoint();
    for (TSobelVector& v : GradientField)
      if (Magnitude(v) < limit) v = {};
    StrokeJitter = false;
    if (!FilterAbort()) PaintLayer(2);
    StrokeJitter = true;
    PaintSource = source;
  }

  const TPainterlyParams& P;
  const int W, H;
  const TBitmap32* PaintSource;
  TBitmap32& PaintCanvas;
  TBitmap32 PaintCoverage, PaintBlurred;
  std::vector<TSobelVector, TPixelMemoryAllocator<TSobelVector>> GradientField;
  bool StrokeJitter = true;
  uint8_t FOpacity = 255;
  int FMaxLength = 0, FMinLength = 0;
  TStrokePen FPen;
};

}  // namespace

void PainterlyFilter(const TBitmap32& Source, TBitmap32& Result, const TPainterlyParams& Params) {
  if (Source.Empty()) return;
  // Source and Result may be one bitmap: paint from a copy of it.
  const TBitmap32 copy = &Source == &Result ? Source : TBitmap32();
  TPainterly painting(&Source == &Result ? copy : Source, Result, Params);
  painting.Run();
}

}  // namespace qtx
