#include "gr32/bitmap32.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define QTX_STRETCH_AVX2 1
#endif

#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "parallel/vector_level.h"
#include "progress/progress.h"

namespace qtx {

// ---------------------------------------------------------------- memory

namespace {
// Buffers from this size on are mapped from the system on their own.
constexpr size_t kLargeBuffer = size_t(4) << 20;

// Runs fn(begin, end) over [0, count) in blocks of pixels, large runs on
// several threads (the pages of fresh memory are first touched there too).
template <typename Fn>
void ForPixelBlocks(size_t count, Fn fn) {
  constexpr size_t kBlock = size_t(1) << 16;  // pixels
  const size_t blocks = (count + kBlock - 1) / kBlock;
  if (blocks < 2 || blocks > size_t(INT_MAX)) {
    if (count) fn(size_t(0), count);
    return;
  }
  ParallelFor(static_cast<int>(blocks), 8, [&](int b0, int b1) {
    fn(size_t(b0) * kBlock, std::min(count, size_t(b1) * kBlock));
  });
}

void CopyPixels(TColor32* to, const TColor32* from, size_t count) {
  ForPixelBlocks(count, [&](size_t begin, size_t end) {
    std::memcpy(to + begin, from + begin, (end - begin) * sizeof(TColor32));
  });
}
}  // namespace

#if defined(MADV_POPULATE_WRITE)
namespace {
// Gives fresh pages to the whole of a new mapping up front: one kernel entry
// per slice of a thread instead of one page fault per 4 KiB, the slices on
// several threads. A kernel without the advice refuses it once, and from
// then on the pages come one fault at a time as before. The system clears
// every page it gives (on a virtual machine the host may first have to find
// it), so a large buffer goes in groups of slices with a stop point between
// them (progress/progress.h) where the work may stop half-way.
void PopulatePages(void* p, size_t bytes) {
  static std::atomic<bool> refused{false};
  if (refused.load(std::memory_order_relaxed)) return;
  constexpr size_t kSlice = size_t(2) << 20;
  const size_t slices = (bytes + kSlice - 1) / kSlice;
  if (slices > size_t(INT_MAX)) return;
  auto* base = static_cast<char*>(p);
  const int group = std::max(4, static_cast<int>(ParallelThreads()));
  for (int g0 = 0; g0 < static_cast<int>(slices); g0 += group) {
    StopPoint();
    const int g1 = std::min(static_cast<int>(slices), g0 + group);
    ParallelFor(g1 - g0, 1, [&](int s0, int s1) {
      const size_t from = size_t(g0 + s0) * kSlice, to = std::min(bytes, size_t(g0 + s1) * kSlice);
      if (!refused.load(std::memory_order_relaxed) && ::madvise(base + from, to - from, MADV_POPULATE_WRITE) != 0 &&
          errno == EINVAL)
        refused.store(true, std::memory_order_relaxed);
    });
  }
}
}  // namespace
#endif

#if defined(__unix__) || defined(__APPLE__)
namespace {
// Large buffers are mapped in whole huge pages (2 MiB), starting on one, so
// that the system can back them with huge pages: a fresh 4 KiB page costs a
// fault on its first touch (on a virtual machine an exit to the host as
// well), 512 times as many as for a huge page; 64 MiB of 4 KiB pages took
// 0.13 to 0.35 s to touch on the 8-core build machine, of huge pages 4 ms.
constexpr size_t kHugePage = size_t(2) << 20;

size_t MappedBytes(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
}  // namespace
#endif

void* AllocatePixelMemory(size_t bytes, bool sparse, bool scattered) {
#if defined(__unix__) || defined(__APPLE__)
  if (bytes >= kLargeBuffer) {
    const size_t size = MappedBytes(bytes);
    // A huge page more than needed, its ends cut off again, for the start.
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (aligned + size < start + size + kHugePage)
      ::munmap(reinterpret_cast<void*>(aligned + size), start + size + kHugePage - (aligned + size));
    void* p = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // Advice only: where the system has no huge pages to give, 4 KiB pages.
    ::madvise(p, size, sparse && scattered ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
    // A pixel buffer is written whole soon after it is made. (Work that
    // stops meanwhile gives the memory back.)
    if (!sparse) {
      try {
        PopulatePages(p, size);
      } catch (...) {
        ::munmap(p, size);
        throw;
      }
    }
#endif
    return p;
  }
#endif
  (void)sparse;  // small buffers are taken whole
  (void)scattered;
  // calloc leaves alone memory it knows to be zero already.
  void* p = std::calloc(std::max<size_t>(bytes, 1), 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void FreePixelMemory(void* p, size_t bytes) {
  if (!p) return;
#if defined(__unix__) || defined(__APPLE__)
  if (bytes >= kLargeBuffer) {
    ::munmap(p, MappedBytes(bytes));
    return;
  }
#else
  (void)bytes;
#endif
  std::free(p);
}

TPixelBuffer::TPixelBuffer(size_t count, bool sparse, bool scattered) {
  if (count > SIZE_MAX / sizeof(TColor32)) throw std::bad_alloc();
  if (count == 0) return;
  FData = static_cast<TColor32*>(AllocatePixelMemory(count * sizeof(TColor32), sparse, scattered));
  FCount = count;
}

TPixelBuffer::TPixelBuffer(const TPixelBuffer& other) : TPixelBuffer(other.FCount, other.Blank()) {
  if (other.Blank()) return;
  CopyPixels(data(), other.FData, FCount);
}

TPixelBuffer& TPixelBuffer::operator=(const TPixelBuffer& other) {
  if (this == &other) return *this;
  if (FCount == other.FCount && !other.Blank()) {
    CopyPixels(data(), other.FData, FCount);
  } else {
    TPixelBuffer(other).swap(*this);
  }
  return *this;
}

// ---------------------------------------------------------------- size

void TBitmap32::Assign(const TBitmap32& other) {
  if (this == &other) return;
  FBits = other.FBits;
  FWidth = other.FWidth;
  FHeight = other.FHeight;
  TakeDrawingProperties(other);
  ResetClipRect();
  Changed();
}

void TBitmap32::TakeDrawingProperties(const TBitmap32& other) {
  DrawMode = other.DrawMode;
  MasterAlpha = other.MasterAlpha;
  OnPixelCombine = other.OnPixelCombine;
  OuterColor = other.OuterColor;
  WrapMode = other.WrapMode;
  Resampler = other.Resampler;
}

void TBitmap32::TakeFrom(TBitmap32& other) noexcept {
  FBits = std::move(other.FBits);
  FWidth = std::exchange(other.FWidth, 0);
  FHeight = std::exchange(other.FHeight, 0);
  TakeDrawingProperties(other);
  ResetClipRect();
  other.ResetClipRect();
}

void TBitmap32::AssignPixels(const TBitmap32& other) {
  if (this == &other) return;
  FBits = other.FBits;
  FWidth = other.FWidth;
  FHeight = other.FHeight;
  ResetClipRect();
  Changed();
}

void TBitmap32::SwapPixels(TBitmap32& other) {
  std::swap(FBits, other.FBits);
  std::swap(FWidth, other.FWidth);
  std::swap(FHeight, other.FHeight);
  ResetClipRect();
  other.ResetClipRect();
}

void TBitmap32::SetSize(int width, int height) {
  // Negative sides count as 0, and a bitmap without pixels is 0 x 0.
  const bool none = width <= 0 || height <= 0;
  if ((none ? 0 : width) == FWidth && (none ? 0 : height) == FHeight) return;
  Reallocate(width, height, false);
}

void TBitmap32::SetSizeSparse(int width, int height, bool scattered) { Reallocate(width, height, true, scattered); }

void TBitmap32::Reallocate(int width, int height, bool sparse, bool scattered) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  if (width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels) {
    throw EBitmapSizeError("An image of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is too large.");
  }
  try {
    TPixelBuffer bits(static_cast<size_t>(width) * static_cast<size_t>(height), sparse, scattered);
    FBits.swap(bits);
  } catch (const std::bad_alloc&) {
    throw EBitmapSizeError("Not enough memory for an image of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels.");
  }
  FWidth = width;
  FHeight = height;
  ResetClipRect();
  Changed();
}

// ---------------------------------------------------------------- pixels

void TBitmap32::SetPixelT(int x, int y, TColor32 c) {
  TColor32& p = FBits[static_cast<size_t>(y) * FWidth + x];
  p = MergeReg(c, p);
}

TColor32 TBitmap32::PixelW(int x, int y) const {
  if (Empty()) return OuterColor;
  auto wrap = [this](int v, int n) {
    switch (WrapMode) {
      case wmClamp:
        return Clamp(v, 0, n - 1);
      case wmRepeat: {
        int m = v % n;
        return m < 0 ? m + n : m;
      }
      case wmMirror: {
        int m = v % (2 * n);
        if (m < 0) m += 2 * n;
        return m >= n ? 2 * n - 1 - m : m;
      }
    }
    return Clamp(v, 0, n - 1);
  };
  return Pixel(wrap(x, FWidth), wrap(y, FHeight));
}

TColor32 TBitmap32::PixelXS(TFixed x, TFixed y) const {
  const int ix = x >> 16, iy = y >> 16;
  const int fx = (x >> 8) & 0xFF, fy = (y >> 8) & 0xFF;
  const TColor32 c00 = PixelS(ix, iy), c10 = PixelS(ix + 1, iy);
  const TColor32 c01 = PixelS(ix, iy + 1), c11 = PixelS(ix + 1, iy + 1);
  const int w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
  TColor32 r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int v = static_cast<int>(((c00 >> shift) & 0xFF) * w00 + ((c10 >> shift) & 0xFF) * w10 +
                                   ((c01 >> shift) & 0xFF) * w01 + ((c11 >> shift) & 0xFF) * w11 + 32768) >>
                  16;
    r |= TColor32(v) << shift;
  }
  return r;
}

void TBitmap32::SetPixelXS(TFixed x, TFixed y, TColor32 c) {
  const int ix = x >> 16, iy = y >> 16;
  const int fx = (x >> 8) & 0xFF, fy = (y >> 8) & 0xFF;
  // Shares of 255, rounded.
  const int w[4] = {((255 - fx) * (255 - fy) + 127) / 255, (fx * (255 - fy) + 127) / 255,
                    ((255 - fx) * fy + 127) / 255, (fx * fy + 127) / 255};
  const int dx[4] = {0, 1, 0, 1}, dy[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) {
    if (w[k] == 0) continue;
    const int px = ix + dx[k], py = iy + dy[k];
    if (!FClipRect.Contains(px, py)) continue;
    TColor32& p = FBits[static_cast<size_t>(py) * FWidth + px];
    p = MergeRegEx(c, p, w[k]);
  }
}

// ---------------------------------------------------------------- fills

void TBitmap32::Clear(TColor32 c) {
  TColor32* bits = FBits.data();
  ForPixelBlocks(FBits.size(), [&](size_t begin, size_t end) { std::fill(bits + begin, bits + end, c); });
  Changed();
}

void TBitmap32::ResetAlpha(uint8_t alpha) {
  const TColor32 a = TColor32(alpha) << 24;
  for (TColor32& p : FBits) p = (p & 0x00FFFFFFu) | a;
  Changed();
}

void TBitmap32::BlendSpan(TColor32* p, int n, TColor32 c) {
  for (int i = 0; i < n; ++i) p[i] = MergeReg(c, p[i]);
}

void TBitmap32::FillRectS(int x1, int y1, int x2, int y2, TColor32 c) {
  const TRect r = IntersectRect(TRect{x1, y1, x2, y2}, FClipRect);
  for (int y = r.Top; y < r.Bottom; ++y) std::fill_n(PixelPtr(r.Left, y), r.Width(), c);
  Changed();
}

void TBitmap32::FillRectTS(int x1, int y1, int x2, int y2, TColor32 c) {
  const TRect r = IntersectRect(TRect{x1, y1, x2, y2}, FClipRect);
  for (int y = r.Top; y < r.Bottom; ++y) BlendSpan(PixelPtr(r.Left, y), r.Width(), c);
  Changed();
}

void TBitmap32::FrameRectS(int x1, int y1, int x2, int y2, TColor32 c) {
  if (x2 <= x1 || y2 <= y1) return;
  HorzLineS(x1, y1, x2 - 1, c);
  HorzLineS(x1, y2 - 1, x2 - 1, c);
  VertLineS(x1, y1, y2 - 1, c);
  VertLineS(x2 - 1, y1, y2 - 1, c);
}

void TBitmap32::RaiseRectTS(int x1, int y1, int x2, int y2, int contrast) {
  if (x2 <= x1 || y2 <= y1 || contrast == 0) return;
  const auto a = static_cast<uint8_t>(Clamp(std::abs(contrast), 0, 100) * 255 / 100);
  const TColor32 light = SetAlpha(clWhite32, a), dark = SetAlpha(clBlack32, a);
  const TColor32 topLeft = contrast > 0 ? light : dark;
  const TColor32 bottomRight = contrast > 0 ? dark : light;
  // Each edge only where the rectangle has room for it, so that no pixel is
  // shaded twice and none outside the rectangle at all.
  const int64_t w = int64_t(x2) - x1, h = int64_t(y2) - y1;
  HorzLineTS(x1, y1, x2 - 1, topLeft);
  if (h > 1) VertLineTS(x1, y1 + 1, y2 - 1, topLeft);
  if (h > 1 && w > 1) HorzLineTS(x1 + 1, y2 - 1, x2 - 1, bottomRight);
  if (h > 2 && w > 1) VertLineTS(x2 - 1, y1 + 1, y2 - 2, bottomRight);
}

// ---------------------------------------------------------------- lines

namespace {
// The excluded edge just past coordinate v. INT_MAX itself never lies in a
// bitmap, so holding it there instead of overflowing loses nothing.
int After(int v) { return v < INT_MAX ? v + 1 : v; }
}  // namespace

void TBitmap32::HorzLineS(int x1, int y, int x2, TColor32 c) {
  if (x2 < x1) std::swap(x1, x2);
  FillRectS(x1, y, After(x2), After(y), c);
}

void TBitmap32::HorzLineTS(int x1, int y, int x2, TColor32 c) {
  if (x2 < x1) std::swap(x1, x2);
  FillRectTS(x1, y, After(x2), After(y), c);
}

void TBitmap32::VertLineS(int x, int y1, int y2, TColor32 c) {
  if (y2 < y1) std::swap(y1, y2);
  FillRectS(x, y1, After(x), After(y2), c);
}

void TBitmap32::VertLineTS(int x, int y1, int y2, TColor32 c) {
  if (y2 < y1) std::swap(y1, y2);
  FillRectTS(x, y1, After(x), After(y2), c);
}

// Bresenham's walk from (x1, y1) toward (x2, y2). Lines that reach far beyond
// the bitmap are first cut to a margin around the clip rectangle, so a wild
// coordinate costs no more than a line across the image.
template <typename Plot>
void TBitmap32::WalkLine(int x1, int y1, int x2, int y2, bool includeEnd, Plot plot) {
  const int64_t limit = 4 * (int64_t(FWidth) + FHeight) + 64;
  auto far = [&](int v, int lo, int hi) { return v < lo - limit || v > hi + limit; };
  if (far(x1, 0, FWidth) || far(x2, 0, FWidth) || far(y1, 0, FHeight) || far(y2, 0, FHeight)) {
    // Parametric cut (Liang-Barsky) to the clip rectangle grown by two pixels.
    const double l = FClipRect.Left - 2.0, t = FClipRect.Top - 2.0;
    const double r = FClipRect.Right + 2.0, b = FClipRect.Bottom + 2.0;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - l, r - x1, y1 - t, b - y1};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return;
      } else {
        const double u = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, u);
        else t1 = std::min(t1, u);
      }
    }
    if (t0 > t1) return;
    const int nx1 = static_cast<int>(Round(x1 + t0 * dx)), ny1 = static_cast<int>(Round(y1 + t0 * dy));
    const int nx2 = static_cast<int>(Round(x1 + t1 * dx)), ny2 = static_cast<int>(Round(y1 + t1 * dy));
    if (t1 < 1) includeEnd = true;  // the true end lies outside anyway
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  }
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx - dy;
  int x = x1, y = y1;
  while (true) {
    const bool atEnd = x == x2 && y == y2;
    if (atEnd) {
      if (includeEnd) plot(x, y);
      break;
    }
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

void TBitmap32::LineS(int x1, int y1, int x2, int y2, TColor32 c, bool includeEnd) {
  WalkLine(x1, y1, x2, y2, includeEnd, [&](int x, int y) { SetPixelS(x, y, c); });
  Changed();
}

void TBitmap32::LineTS(int x1, int y1, int x2, int y2, TColor32 c, bool includeEnd) {
  WalkLine(x1, y1, x2, y2, includeEnd, [&](int x, int y) { SetPixelTS(x, y, c); });
  Changed();
}

// Anti-aliased line: along the major axis, each step lights the two pixels
// that straddle the exact position, in proportion to their nearness.
void TBitmap32::WuLine(double x1, double y1, double x2, double y2, TColor32 c, bool includeEnd) {
  double dx = x2 - x1, dy = y2 - y1;
  const bool steep = std::fabs(dy) > std::fabs(dx);
  const double major = steep ? std::fabs(dy) : std::fabs(dx);
  if (!includeEnd) {
    if (major < 1.0) return;
    const double k = (major - 1.0) / major;
    x2 = x1 + dx * k;
    y2 = y1 + dy * k;
    dx = x2 - x1;
    dy = y2 - y1;
  }
  const int alpha = AlphaComponent(c);
  auto plot = [&](int px, int py, double cover) {
    if (!FClipRect.Contains(px, py)) return;
    const int w = static_cast<int>(Round(cover * alpha));
    if (w <= 0) return;
    TColor32& p = FBits[static_cast<size_t>(py) * FWidth + px];
    p = MergeReg(SetAlpha(c, static_cast<uint8_t>(w)), p);
  };
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
    std::swap(dx, dy);
  }
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const double gradient = dx == 0 ? 0.0 : dy / dx;
  const int64_t from = Round(x1), to = Round(x2);
  // Wild coordinates are cut to the part that can touch the bitmap.
  const int64_t span = steep ? FHeight : FWidth;
  const int64_t lo = std::max<int64_t>(from, -2), hi = std::min<int64_t>(to, span + 2);
  for (int64_t i = lo; i <= hi; ++i) {
    const double y = y1 + gradient * (static_cast<double>(i) - x1);
    const double fy = std::floor(y);
    const double frac = y - fy;
    if (fy < -2.0 - FHeight - FWidth || fy > 2.0 + FHeight + FWidth) continue;
    const int iy = static_cast<int>(fy);
    const int ix = static_cast<int>(i);
    if (steep) {
      plot(iy, ix, 1.0 - frac);
      plot(iy + 1, ix, frac);
    } else {
      plot(ix, iy, 1.0 - frac);
      plot(ix, iy + 1, frac);
    }
  }
}

void TBitmap32::LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool includeEnd) {
  WuLine(x1, y1, x2, y2, c, includeEnd);
  Changed();
}

void TBitmap32::LineFS(float x1, float y1, float x2, float y2, TColor32 c, bool includeEnd) {
  WuLine(x1, y1, x2, y2, c, includeEnd);
  Changed();
}

TColor32 TBitmap32::GetStippleColor() {
  const int n = static_cast<int>(FStipple.size());
  if (n == 0) return 0;
  double pos = std::fmod(static_cast<double>(StippleCounter), static_cast<double>(n));
  if (pos < 0) pos += n;
  const int i = static_cast<int>(pos) % n;
  const double frac = pos - std::floor(pos);
  const TColor32 c = CombineReg(FStipple[(i + 1) % n], FStipple[i], static_cast<int>(Round(frac * 255)));
  double next = std::fmod(static_cast<double>(StippleCounter) + StippleStep, static_cast<double>(n));
  if (next < 0) next += n;
  StippleCounter = static_cast<float>(next);
  return c;
}

void TBitmap32::LineFSP(float x1, float y1, float x2, float y2, bool includeEnd) {
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  // Past 2^53 steps a double no longer tells one step from the next.
  const int64_t steps = std::min<int64_t>(Round(std::max(std::fabs(dx), std::fabs(dy))), int64_t(1) << 53);
  const int64_t last = includeEnd ? steps : steps - 1;
  // Only the steps that can land in the clip rectangle are visited, so a far
  // end costs no more than a line across the image; the pattern still
  // advances over the steps left out.
  int64_t from = 0, to = last;
  if (steps > 0) {
    // Steps i with p0 + d * i / steps inside [lo - 1, hi].
    auto keep = [&](double p0, double d, int lo, int hi) {
      if (d == 0) {
        if (p0 < lo - 1 || p0 > hi) to = -1;
        return;
      }
      double a = (lo - 1 - p0) / d * steps, b = (hi - p0) / d * steps;
      if (a > b) std::swap(a, b);
      from = std::max(from, Floor(a));
      to = std::min(to, Ceil(b));
    };
    keep(x1, dx, FClipRect.Left, FClipRect.Right);
    keep(y1, dy, FClipRect.Top, FClipRect.Bottom);
    from = std::min(from, last + 1);
  }
  auto skip = [this](int64_t n) {
    const double size = static_cast<double>(FStipple.size());
    if (n <= 0 || size == 0) return;
    double next = std::fmod(static_cast<double>(StippleCounter) + static_cast<double>(StippleStep) * n, size);
    if (next < 0) next += size;
    StippleCounter = static_cast<float>(next);
  };
  skip(from);
  for (int64_t i = from; i <= to; ++i) {
    const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
    const TColor32 c = GetStippleColor();
    SetPixelTS(static_cast<int>(Round(x1 + dx * t)), static_cast<int>(Round(y1 + dy * t)), c);
  }
  skip(last - std::max(to, from - 1));
  Changed();
}

void TBitmap32::LineToS(int x, int y) {
  LineS(static_cast<int>(Round(FPenPos.X)), static_cast<int>(Round(FPenPos.Y)), x, y, PenColor);
  MoveTo(x, y);
}

void TBitmap32::LineToAS(int x, int y) {
  LineAS(static_cast<int>(Round(FPenPos.X)), static_cast<int>(Round(FPenPos.Y)), x, y, PenColor);
  MoveTo(x, y);
}

void TBitmap32::LineToFS(float x, float y) {
  LineFS(static_cast<float>(FPenPos.X), static_cast<float>(FPenPos.Y), x, y, PenColor);
  MoveToF(x, y);
}

void TBitmap32::LineToFSP(float x, float y) {
  LineFSP(static_cast<float>(FPenPos.X), static_cast<float>(FPenPos.Y), x, y);
  MoveToF(x, y);
}

// ---------------------------------------------------------------- drawing

void TBitmap32::CombineRun(int x, int y, const TColor32* src, int count, const TBitmap32& how) {
  TColor32* d = PixelPtr(x, y);
  switch (how.DrawMode) {
    case dmOpaque:
      std::memmove(d, src, static_cast<size_t>(count) * sizeof(TColor32));
      break;
    case dmBlend:
      for (int i = 0; i < count; ++i) d[i] = MergeRegEx(src[i], d[i], how.MasterAlpha);
      break;
    case dmCustom:
      if (how.OnPixelCombine) {
        for (int i = 0; i < count; ++i) how.OnPixelCombine(src[i], d[i], how.MasterAlpha);
      }
      break;
    case dmTransparent:
      for (int i = 0; i < count; ++i) {
        if (src[i] != how.OuterColor) d[i] = src[i];
      }
      break;
  }
}

bool TBitmap32::DrawBlank(const TRect& d, const TBitmap32& src) {
  // Transparent black blends to nothing, and is left out where it is the
  // outer colour; elsewhere it is copied as it is. A combiner may do
  // anything with it.
  switch (src.DrawMode) {
    case dmBlend:
      break;
    case dmTransparent:
      if (src.OuterColor == 0) break;
      [[fallthrough]];
    case dmOpaque: {
      const int minRows = std::max(1, 65536 / std::max(d.Width(), 1));
      ParallelFor(d.Height(), minRows, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) std::fill_n(PixelPtr(d.Left, d.Top + r), d.Width(), TColor32(0));
      });
      break;
    }
    case dmCustom:
      return false;
  }
  Changed();
  return true;
}

void TBitmap32::Draw(int x, int y, const TBitmap32& src) { Draw(x, y, src.BoundsRect(), src); }

void TBitmap32::Draw(int x, int y, const TRect& srcRect, const TBitmap32& src) {
  const TRect s = IntersectRect(srcRect, src.BoundsRect());
  if (s.IsEmpty()) return;
  // Where the clipped source lands, cut to the clip rectangle.
  const int ox = x + (s.Left - srcRect.Left), oy = y + (s.Top - srcRect.Top);
  const TRect d = IntersectRect(TRect{ox, oy, ox + s.Width(), oy + s.Height()}, FClipRect);
  if (d.IsEmpty()) return;
  if (src.KnownBlank() && DrawBlank(d, src)) return;
  const int sx = s.Left + (d.Left - ox), sy = s.Top + (d.Top - oy);
  if (&src == this) {
    // Overlapping copy within one bitmap: work from a copy of the rows.
    TBitmap32 tmp;
    tmp.SetSize(d.Width(), d.Height());
    for (int r = 0; r < d.Height(); ++r)
      std::memcpy(tmp.ScanLine(r), src.PixelPtr(sx, sy + r), sizeof(TColor32) * d.Width());
    for (int r = 0; r < d.Height(); ++r) CombineRun(d.Left, d.Top + r, tmp.ScanLine(r), d.Width(), src);
  } else {
    // Every pixel combines with its own target pixel only, so rows can run apart.
    const int minRows = std::max(1, 65536 / std::max(d.Width(), 1));
    ParallelForStoppable(d.Height(), minRows, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) CombineRun(d.Left, d.Top + r, src.PixelPtr(sx, sy + r), d.Width(), src);
    });
  }
  Changed();
}

namespace {

// One source row resampled along x: for target column i, the weighted sum
// of its taps, each channel in float, the taps in order (a multiply, then an
// add), the four channels side by side in vector registers.
void HorizontalTaps(const TColor32* line, const int* first, const int* start, const float* weights, float* out,
                    size_t w) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (size_t i = 0; i < w; ++i) {
    __m128 acc = _mm_setzero_ps();
    const TColor32* p = line + first[i];
    for (int k = start[i], e = start[i + 1]; k < e; ++k, ++p) {
      const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*p)), zero), zero);
      acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weights[k]), _mm_cvtepi32_ps(c)));
    }
    _mm_storeu_ps(out + i * 4, acc);
  }
#else
  for (size_t i = 0; i < w; ++i) {
    float acc[4] = {0, 0, 0, 0};
    const TColor32* p = line + first[i];
    for (int k = start[i], e = start[i + 1]; k < e; ++k, ++p) {
      const float wt = weights[k];
      for (int ch = 0; ch < 4; ++ch) acc[ch] += wt * static_cast<float>((*p >> (8 * ch)) & 0xFF);
    }
    std::memcpy(out + i * 4, acc, sizeof acc);
  }
#endif
}

// acc[m] += wt x row[m] for every m.
QTX_VECTOR_CLONES void AddWeightedRow(float* acc, const float* row, float wt, size_t n) {
  for (size_t m = 0; m < n; ++m) acc[m] += wt * row[m];
}

// Channel sums rounded to the nearest byte (halves as lrint rounds them)
// and packed into pixels.
void PackNearest(const float* acc, TColor32* run, size_t w) {
  auto toByte = [](float v) {
    return static_cast<TColor32>(Clamp<long>(std::lrint(static_cast<double>(v)), 0L, 255L));
  };
  for (size_t i = 0; i < w; ++i) {
    const float* a = acc + i * 4;
    run[i] = toByte(a[0]) | (toByte(a[1]) << 8) | (toByte(a[2]) << 16) | (toByte(a[3]) << 24);
  }
}

#if defined(QTX_STRETCH_AVX2)
bool HasAvx2() { return UseAvx2(); }

// The column taps laid out for the vector loop: every column gets the same
// count of taps (the largest), its window moved to lie inside the source
// span and filled out with zero weights. A zero product added to a sum
// leaves it as it is (a sum starts at +0 and never becomes -0), so the sums
// are those of the plain taps. Columns go in pairs (an odd last column
// paired with itself): for each tap, the pair's eight lanes hold the first
// column's weight four times, then the second's.
struct TPairedTaps {
  int Taps = 0;
  std::vector<int> First;      // per column, from the start of the span
  std::vector<float> Weights;  // [pair][tap][8]
};

// The most taps any column has (at least 1); start holds each column's first
// tap and, last, the end of the taps.
int WidestTaps(const std::vector<int>& start) {
  int taps = 1;
  for (size_t i = 0; i + 1 < start.size(); ++i) taps = std::max(taps, start[i + 1] - start[i]);
  return taps;
}

// False (and nothing laid out) when the span is narrower than the taps.
bool PairTaps(const std::vector<int>& first, const std::vector<int>& start, const std::vector<float>& weights,
              int spanFirst, int spanCount, TPairedTaps& out) {
  const size_t w = first.size();
  const int taps = WidestTaps(start);
  if (taps > spanCount) return false;
  const size_t pairs = (w + 1) / 2;
  out.Taps = taps;
  out.First.assign(pairs * 2, 0);
  out.Weights.assign(pairs * static_cast<size_t>(taps) * 8, 0.0f);
  for (size_t c = 0; c < pairs * 2; ++c) {
    const size_t i = std::min(c, w - 1);
    const int at = first[i] - spanFirst;
    const int window = std::clamp(at, 0, spanCount - taps);
    out.First[c] = window;
    float* lane = out.Weights.data() + (c / 2) * static_cast<size_t>(taps) * 8 + (c % 2) * 4;
    for (int k = start[i]; k < start[i + 1]; ++k) {
      float* tap = lane + static_cast<size_t>(at - window + (k - start[i])) * 8;
      for (int l = 0; l < 4; ++l) tap[l] = weights[static_cast<size_t>(k)];
    }
  }
  return true;
}

// Tap k of columns c and c + 1, side by side.
__attribute__((target("avx2"))) inline __m256 PairPixels(const float* span, const int* first, size_t c, size_t k) {
  const __m128 a = _mm_loadu_ps(span + 4 * (static_cast<size_t>(first[c]) + k));
  const __m128 b = _mm_loadu_ps(span + 4 * (static_cast<size_t>(first[c + 1]) + k));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(a), b, 1);
}

// HorizontalTaps in AVX2 registers: the span's pixels as floats in `span`,
// then two columns to a register, four registers at a time. Every sum gets
// the same products in the same order as there (a multiply, then an add).
// `out` holds the columns of whole pairs.
__attribute__((target("avx2"))) void HorizontalTapsAvx2(const TColor32* line, int spanCount, float* span,
                                                        const TPairedTaps& t, float* out) {
  int x = 0;
  for (; x + 2 <= spanCount; x += 2) {
    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + x));
    _mm256_storeu_ps(span + 4 * x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two)));
  }
  for (; x < spanCount; ++x)
    for (int ch = 0; ch < 4; ++ch) span[4 * x + ch] = static_cast<float>((line[x] >> (8 * ch)) & 0xFF);
  const size_t pairs = t.First.size() / 2, taps = static_cast<size_t>(t.Taps);
  const int* first = t.First.data();
  size_t p = 0;
  for (; p + 4 <= pairs; p += 4) {
    const float* w = t.Weights.data() + p * taps * 8;
    const size_t stride = taps * 8;
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (size_t k = 0; k < taps; ++k, w += 8) {
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(w), PairPixels(span, first, 2 * p, k)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_loadu_ps(w + stride), PairPixels(span, first, 2 * p + 2, k)));
      a2 = _mm256_add_ps(a2, _mm256_mul_ps(_mm256_loadu_ps(w + 2 * stride), PairPixels(span, first, 2 * p + 4, k)));
      a3 = _mm256_add_ps(a3, _mm256_mul_ps(_mm256_loadu_ps(w + 3 * stride), PairPixels(span, first, 2 * p + 6, k)));
    }
    _mm256_storeu_ps(out + p * 8, a0);
    _mm256_storeu_ps(out + p * 8 + 8, a1);
    _mm256_storeu_ps(out + p * 8 + 16, a2);
    _mm256_storeu_ps(out + p * 8 + 24, a3);
  }
  for (; p < pairs; ++p) {
    const float* w = t.Weights.data() + p * taps * 8;
    __m256 a = _mm256_setzero_ps();
    for (size_t k = 0; k < taps; ++k, w += 8)
      a = _mm256_add_ps(a, _mm256_mul_ps(_mm256_loadu_ps(w), PairPixels(span, first, 2 * p, k)));
    _mm256_storeu_ps(out + p * 8, a);
  }
}

// One target row from the horizontally resampled rows rows[0..taps): the
// sums of AddWeightedRow (from +0, each row's product added in order), each
// block of eight pixels kept in registers over all the taps, then rounded
// and packed as PackNearest does (halves to even, held to 0..255).
__attribute__((target("avx2"))) void VerticalTapsAvx2(const float* const* rows, const float* weights, size_t taps,
                                                      TColor32* run, size_t w) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t m = 0;
  for (; m + 32 <= w * 4; m += 32) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (size_t k = 0; k < taps; ++k) {
      const __m256 wk = _mm256_set1_ps(weights[k]);
      const float* r = rows[k] + m;
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(wk, _mm256_loadu_ps(r)));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(wk, _mm256_loadu_ps(r + 8)));
      a2 = _mm256_add_ps(a2, _mm256_mul_ps(wk, _mm256_loadu_ps(r + 16)));
      a3 = _mm256_add_ps(a3, _mm256_mul_ps(wk, _mm256_loadu_ps(r + 24)));
    }
    // Rounded in the current mode, as lrint does; the packs hold to 0..255.
    const __m256i lo = _mm256_packs_epi32(_mm256_cvtps_epi32(a0), _mm256_cvtps_epi32(a1));
    const __m256i hi = _mm256_packs_epi32(_mm256_cvtps_epi32(a2), _mm256_cvtps_epi32(a3));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(run + m / 4), bytes);
  }
  if (m == w * 4) return;
  float acc[32];
  const size_t rest = w * 4 - m;
  std::fill(acc, acc + rest, 0.0f);
  for (size_t k = 0; k < taps; ++k)
    for (size_t e = 0; e < rest; ++e) acc[e] += weights[k] * rows[k][m + e];
  PackNearest(acc, run + m / 4, rest / 4);
}

// Every lane (the zero-masking forms of the instructions: the unmasked ones
// leave this compiler warning about their undefined pass-through operand).
constexpr __mmask16 kAll = 0xFFFF;

bool HasAvx512() { return UseAvx512(); }

// The column taps for the AVX-512 loop: columns in groups of 16 (the last
// filled out with copies of the last column), every column with the same
// count of taps in a window inside the span, as in TPairedTaps. A group
// reads 32 pixels of each channel from its first window on (for each tap)
// and picks its columns' pixels from them, so each of its windows must start
// at most 31 pixels after the first of them.
struct TGroupTaps {
  int Taps = 0;
  std::vector<int> Base;       // per group: the first of its windows
  std::vector<int32_t> Picks;  // [group][16]: each column's window from Base
  TLineFloats Weights;         // [group][tap][16]
};

// False (nothing usable) when the span is narrower than the taps or a
// group's windows lie too far apart (shrinking to less than about half).
bool GroupTaps(const std::vector<int>& first, const std::vector<int>& start, const std::vector<float>& weights,
               int spanFirst, int spanCount, TGroupTaps& out) {
  const size_t w = first.size();
  const int taps = WidestTaps(start);
  if (taps > spanCount) return false;
  const size_t groups = (w + 15) / 16;
  out.Taps = taps;
  out.Base.assign(groups, 0);
  out.Picks.assign(groups * 16, 0);
  out.Weights.assign(groups * static_cast<size_t>(taps) * 16, 0.0f);
  auto windowOf = [&](size_t c) { return std::clamp(first[std::min(c, w - 1)] - spanFirst, 0, spanCount - taps); };
  for (size_t c = 0; c < groups * 16; ++c) {
    const size_t i = std::min(c, w - 1), g = c / 16;
    const int at = first[i] - spanFirst;
    const int window = windowOf(c);
    if (c % 16 == 0) {  // the group's first window (a single tap may start after the next column's)
      out.Base[g] = window;
      for (size_t e = c + 1; e < c + 16; ++e) out.Base[g] = std::min(out.Base[g], windowOf(e));
    }
    const int pick = window - out.Base[g];
    if (pick > 31) return false;
    out.Picks[c] = pick;
    float* lane = out.Weights.data() + g * static_cast<size_t>(taps) * 16 + c % 16;
    for (int k = start[i]; k < start[i + 1]; ++k)
      lane[static_cast<size_t>(at - window + (k - start[i])) * 16] = weights[static_cast<size_t>(k)];
  }
  return true;
}

// The floats of one plane of a span of n pixels: n, 32 more, whole lines.
size_t SpanPlaneStride(int n) { return (static_cast<size_t>(n) + 32 + 15) / 16 * 16; }

// The span's pixels as four planes of floats (channel c at c x `stride`),
// 32 zeros after each: the reach of a group's last reads.
__attribute__((target("avx512f"))) void SpanPlanes(const TColor32* line, int spanCount, float* planes,
                                                   size_t stride) {
  const __m512i mask = _mm512_set1_epi32(0xFF);
  int x = 0;
  for (; x + 16 <= spanCount; x += 16) {
    const __m512i v = _mm512_loadu_si512(line + x);
    for (int ch = 0; ch < 4; ++ch) {
      const __m512i bytes = _mm512_and_si512(_mm512_maskz_srli_epi32(kAll, v, static_cast<unsigned>(8 * ch)), mask);
      _mm512_storeu_ps(planes + ch * stride + x, _mm512_maskz_cvtepi32_ps(kAll, bytes));
    }
  }
  for (; x < spanCount; ++x)
    for (int ch = 0; ch < 4; ++ch) planes[ch * stride + x] = static_cast<float>((line[x] >> (8 * ch)) & 0xFF);
  for (int ch = 0; ch < 4; ++ch) {
    float* tail = planes + ch * stride + spanCount;
    std::fill(tail, tail + 32, 0.0f);
  }
}

// HorizontalTaps sixteen columns of one channel to a register: the same
// products and sums (a multiply, then an add, tap by tap from +0). `out`
// gets four planes of the groups' columns, channel c at c x `outStride`.
__attribute__((target("avx512f"))) void HorizontalTapsAvx512(const TColor32* line, int spanCount, float* planes,
                                                            const TGroupTaps& t, float* out, size_t outStride) {
  const size_t stride = SpanPlaneStride(spanCount);
  SpanPlanes(line, spanCount, planes, stride);
  const size_t taps = static_cast<size_t>(t.Taps);
  const float* p0 = planes;
  const float* p1 = planes + stride;
  const float* p2 = planes + 2 * stride;
  const float* p3 = planes + 3 * stride;
  for (size_t g = 0; g < t.Base.size(); ++g) {
    const __m512i pick = _mm512_loadu_si512(t.Picks.data() + g * 16);
    const float* w = t.Weights.data() + g * taps * 16;
    const size_t base = static_cast<size_t>(t.Base[g]);
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (size_t k = 0; k < taps; ++k, w += 16) {
      const __m512 wk = _mm512_loadu_ps(w);
      const size_t at = base + k;
      a0 = _mm512_add_ps(a0, _mm512_mul_ps(wk, _mm512_permutex2var_ps(_mm512_loadu_ps(p0 + at), pick,
                                                                       _mm512_loadu_ps(p0 + at + 16))));
      a1 = _mm512_add_ps(a1, _mm512_mul_ps(wk, _mm512_permutex2var_ps(_mm512_loadu_ps(p1 + at), pick,
                                                                       _mm512_loadu_ps(p1 + at + 16))));
      a2 = _mm512_add_ps(a2, _mm512_mul_ps(wk, _mm512_permutex2var_ps(_mm512_loadu_ps(p2 + at), pick,
                                                                       _mm512_loadu_ps(p2 + at + 16))));
      a3 = _mm512_add_ps(a3, _mm512_mul_ps(wk, _mm512_permutex2var_ps(_mm512_loadu_ps(p3 + at), pick,
                                                                       _mm512_loadu_ps(p3 + at + 16))));
    }
    _mm512_storeu_ps(out + g * 16, a0);
    _mm512_storeu_ps(out + outStride + g * 16, a1);
    _mm512_storeu_ps(out + 2 * outStride + g * 16, a2);
    _mm512_storeu_ps(out + 3 * outStride + g * 16, a3);
  }
}

// Sums rounded in the current mode, as lrint does, and held to 0..255.
__attribute__((target("avx512f"))) inline __m512i ClampedBytes(__m512 v) {
  const __m512i rounded = _mm512_maskz_cvtps_epi32(kAll, v);
  return _mm512_maskz_min_epi32(kAll, _mm512_maskz_max_epi32(kAll, rounded, _mm512_setzero_si512()),
                                _mm512_set1_epi32(255));
}

// VerticalTapsAvx2 over the planes of HorizontalTapsAvx512, sixteen pixels
// of a channel to a register: the same sums, rounded and packed alike.
__attribute__((target("avx512f"))) void VerticalTapsAvx512(const float* const* rows, const float* weights,
                                                          size_t taps, TColor32* run, size_t w, size_t stride) {
  for (size_t x = 0; x < w; x += 16) {
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (size_t k = 0; k < taps; ++k) {
      const __m512 wk = _mm512_set1_ps(weights[k]);
      const float* r = rows[k] + x;
      a0 = _mm512_add_ps(a0, _mm512_mul_ps(wk, _mm512_loadu_ps(r)));
      a1 = _mm512_add_ps(a1, _mm512_mul_ps(wk, _mm512_loadu_ps(r + stride)));
      a2 = _mm512_add_ps(a2, _mm512_mul_ps(wk, _mm512_loadu_ps(r + 2 * stride)));
      a3 = _mm512_add_ps(a3, _mm512_mul_ps(wk, _mm512_loadu_ps(r + 3 * stride)));
    }
    const __m512i bg = _mm512_or_si512(ClampedBytes(a0), _mm512_maskz_slli_epi32(kAll, ClampedBytes(a1), 8));
    const __m512i ra = _mm512_or_si512(_mm512_maskz_slli_epi32(kAll, ClampedBytes(a2), 16),
                                       _mm512_maskz_slli_epi32(kAll, ClampedBytes(a3), 24));
    const __m512i c = _mm512_or_si512(bg, ra);
    if (x + 16 <= w) {
      _mm512_storeu_si512(run + x, c);
    } else {
      _mm512_mask_storeu_epi32(run + x, static_cast<__mmask16>((1u << (w - x)) - 1), c);
    }
  }
}
#endif

}  // namespace

void TBitmap32::Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src) {
  if (dstRect.IsEmpty() || src.Empty()) return;
  const TRect s = IntersectRect(srcRect, src.BoundsRect());
  if (s.IsEmpty()) return;
  if (dstRect.Width() == srcRect.Width() && dstRect.Height() == srcRect.Height()) {
    Draw(dstRect.Left, dstRect.Top, srcRect, src);
    return;
  }
  const TRect d = IntersectRect(dstRect, FClipRect);
  if (d.IsEmpty()) return;
  // A resampled blank source is blank wherever it lands.
  if (src.KnownBlank() && DrawBlank(d, src)) return;
  const TBitmap32* source = &src;
  TBitmap32 copy;
  if (&src == this) {
    copy.Assign(src);
    source = &copy;
  }
  // Taps of the visible target columns (flat: first source pixel, start
  // and count in one weight array) and rows over the (clipped) source rectangle.
  const size_t w = static_cast<size_t>(d.Width());
  std::vector<int> colFirst(w), colStart(w + 1);
  std::vector<float> colWeights;
  for (size_t i = 0; i < w; ++i) {
    const TTaps t =
        StretchTaps(src.Resampler, d.Left - dstRect.Left + static_cast<int>(i), dstRect.Width(), s.Left, s.Width());
    colFirst[i] = t.First;
    colStart[i] = static_cast<int>(colWeights.size());
    colWeights.insert(colWeights.end(), t.Weights.begin(), t.Weights.end());
  }
  colStart[w] = static_cast<int>(colWeights.size());
  std::vector<TTaps> rowTaps(static_cast<size_t>(d.Height()));
  size_t ring = 1;
  for (int j = 0; j < d.Height(); ++j) {
    rowTaps[j] = StretchTaps(src.Resampler, d.Top - dstRect.Top + j, dstRect.Height(), s.Top, s.Height());
    ring = std::max(ring, rowTaps[j].Weights.size());
  }
  // Bands of target rows on several threads, each with its own ring of
  // horizontally resampled source rows (a row two bands need is computed
  // by both, alike). A custom combination may not be safe on several
  // threads: one band at a time then, in blocks of rows with a stop point
  // between them where the work may stop half-way.
  const bool oneThread = src.DrawMode == dmCustom;
  const int minRows = oneThread ? d.Height() : std::max(8, static_cast<int>(65536 / (w * ring * 4)));
  auto bands = [&](const std::function<void(int, int)>& fn) {
    if (!oneThread) {
      ParallelForStoppable(d.Height(), minRows, fn);
      return;
    }
    constexpr int kBlock = 64;
    for (int b = 0; b < d.Height(); b += kBlock) {
      StopPoint();
      fn(b, std::min(d.Height(), b + kBlock));
    }
  };
#if defined(QTX_STRETCH_AVX2)
  TGroupTaps grouped;
  TPairedTaps paired;
  const bool planar = HasAvx512() && GroupTaps(colFirst, colStart, colWeights, s.Left, s.Width(), grouped);
  if (planar || (HasAvx2() && PairTaps(colFirst, colStart, colWeights, s.Left, s.Width(), paired))) {
    // A horizontally resampled row: four planes of the groups' columns, or
    // the pairs' columns pixel by pixel.
    const size_t stride = planar ? grouped.Base.size() * 16 : paired.First.size() * 4;
    const size_t rowSize = planar ? stride * 4 : stride;
    const size_t spanSize = std::max(SpanPlaneStride(s.Width()) * 4, static_cast<size_t>(s.Width()) * 4);
    bands([&](int j0, int j1) {
      TLineFloats rows(ring * rowSize), span(spanSize);
      std::vector<int> rowOf(ring, -1);
      std::vector<const float*> taps(ring);
      std::vector<TColor32> run(w);
      for (int j = j0; j < j1; ++j) {
        const TTaps& t = rowTaps[j];
        for (size_t k = 0; k < t.Weights.size(); ++k) {
          const int sy = t.First + static_cast<int>(k);
          const size_t slot = static_cast<size_t>(sy) % ring;
          float* out = rows.data() + slot * rowSize;
          if (rowOf[slot] != sy) {
            rowOf[slot] = sy;
            if (planar) {
              HorizontalTapsAvx512(source->PixelPtr(s.Left, sy), s.Width(), span.data(), grouped, out, stride);
            } else {
              HorizontalTapsAvx2(source->PixelPtr(s.Left, sy), s.Width(), span.data(), paired, out);
            }
          }
          taps[k] = out;
        }
        if (planar) {
          VerticalTapsAvx512(taps.data(), t.Weights.data(), t.Weights.size(), run.data(), w, stride);
        } else {
          VerticalTapsAvx2(taps.data(), t.Weights.data(), t.Weights.size(), run.data(), w);
        }
        CombineRun(d.Left, d.Top + j, run.data(), d.Width(), src);
      }
    });
    Changed();
    return;
  }
#endif
  bands([&](int j0, int j1) {
    std::vector<float> rows(ring * w * 4);
    std::vector<int> rowOf(ring, -1);
    auto horizontal = [&](int sy) -> const float* {
      const size_t slot = static_cast<size_t>(sy) % ring;
      float* out = rows.data() + slot * w * 4;
      if (rowOf[slot] == sy) return out;
      rowOf[slot] = sy;
      HorizontalTaps(source->ScanLine(sy), colFirst.data(), colStart.data(), colWeights.data(), out, w);
      return out;
    };
    std::vector<float> acc(w * 4);
    std::vector<TColor32> run(w);
    for (int j = j0; j < j1; ++j) {
      const TTaps& t = rowTaps[j];
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (size_t k = 0; k < t.Weights.size(); ++k)
        AddWeightedRow(acc.data(), horizontal(t.First + static_cast<int>(k)), t.Weights[k], w * 4);
      PackNearest(acc.data(), run.data(), w);
      CombineRun(d.Left, d.Top + j, run.data(), d.Width(), src);
    }
  });
  Changed();
}

// ---------------------------------------------------------------- geometry

void TBitmap32::FlipHorz() {
  for (int y = 0; y < FHeight; ++y) std::reverse(ScanLine(y), ScanLine(y) + FWidth);
  Changed();
}

void TBitmap32::FlipVert() {
  for (int y = 0; y < FHeight / 2; ++y) std::swap_ranges(ScanLine(y), ScanLine(y) + FWidth, ScanLine(FHeight - 1 - y));
  Changed();
}

void TBitmap32::Rotate180() {
  std::reverse(FBits.begin(), FBits.end());
  Changed();
}

void TBitmap32::Rotate90() {
  TPixelBuffer out(FBits.size());
  const int w = FWidth, h = FHeight;
  // Source (x, y) lands at (h - 1 - y, x) of an h-wide image.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(x) * h + (h - 1 - y)] = Pixel(x, y);
  }
  FBits.swap(out);
  FWidth = h;
  FHeight = w;
  ResetClipRect();
  Changed();
}

void TBitmap32::Rotate270() {
  TPixelBuffer out(FBits.size());
  const int w = FWidth, h = FHeight;
  // Source (x, y) lands at (y, w - 1 - x).
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(w - 1 - x) * h + y] = Pixel(x, y);
  }
  FBits.swap(out);
  FWidth = h;
  FHeight = w;
  ResetClipRect();
  Changed();
}

// ---------------------------------------------------------------- GDI-style copy

void StretchBltNearest(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect) {
  const int dw = dstRect.Right - dstRect.Left, dh = dstRect.Bottom - dstRect.Top;
  const int sw = srcRect.Right - srcRect.Left, sh = srcRect.Bottom - srcRect.Top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
  // Target step i covers pixel first + i * sign; it reads source step floor(i * |s| / |d|).
  auto srcIndex = [](int i, int ad, int as, int first, int sign) {
    return first + sign * static_cast<int>((int64_t(i) * as) / ad);
  };
  const int dsx = dw > 0 ? 1 : -1, dsy = dh > 0 ? 1 : -1, ssx = sw > 0 ? 1 : -1, ssy = sh > 0 ? 1 : -1;
  const TBitmap32* source = &src;
  TBitmap32 copy;
  if (&src == &dst) {
    copy.Assign(src);
    source = &copy;
  }
  // Only the target steps that land in the bitmap are visited.
  auto visible = [](int first, int sign, int count, int size, int& lo, int& hi) {
    if (sign > 0) {
      lo = std::max(0, -first);
      hi = std::min(count, size - first);
    } else {
      lo = std::max(0, first - (size - 1));
      hi = std::min(count, first + 1);
    }
  };
  int ilo, ihi, jlo, jhi;
  visible(dstRect.Left, dsx, adw, dst.Width(), ilo, ihi);
  visible(dstRect.Top, dsy, adh, dst.Height(), jlo, jhi);
  for (int j = jlo; j < jhi; ++j) {
    StopPoint();
    const int sy = srcIndex(j, adh, ash, srcRect.Top, ssy);
    if (sy < 0 || sy >= source->Height()) continue;
    const int dy = dstRect.Top + dsy * j;
    for (int i = ilo; i < ihi; ++i) {
      const int sx = srcIndex(i, adw, asw, srcRect.Left, ssx);
      if (sx < 0 || sx >= source->Width()) continue;
      dst.SetPixel(dstRect.Left + dsx * i, dy, source->Pixel(sx, sy));
    }
  }
  dst.Changed();
}

}  // namespace qtx
