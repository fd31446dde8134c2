/*
 * Smooths or flattens a picture by giving a pixel a colour worked out from its surroundings or, in
 * the quantiser, from a table. The public filters hand a row function to one of the row walkers,
 * write the results into Dst and call Changed at the end. Where a filter may read its own output
 * in place, the rows run in order; with separate bitmaps they may run on several threads. The
 * vector median has four routes to one answer: VectorMedianIndex for borders and in-place work,
 * and TMedianRow, an AVX2 and an AVX-512 kernel for inner pixels. A change to the sums or to the
 * tie rule in one route has to be made in the others too.
 */
#include "effects/smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/effect_conventions.h"
#include "effects/effect_rows.h"
#include "engine/pixel_walk.h"
#include "numerics/numerics.h"
#include "parallel/vector_level.h"

namespace qtx {

namespace {

// Rows of a two-bitmap routine: on several threads when the bitmaps are
// apart, in row order when they are one (later rows then read earlier output).
template <typename F>
bool ForEachRow(const TBitmap32& Src, const TBitmap32& Dst, F&& f) {
  // The test compares the bitmap objects, so "one bitmap" here means the same object passed twice.
  // The callers here drop the returned bool and go on to Changed in either case.
  if (&Src == &Dst) return ForEachRowPolled(Src.Height(), f);
  return ForEachRowPolledParallel(Src.Height(), f);
}


}  // namespace

int VectorMedianIndex(const std::array<int, 9>& R, const std::array<int, 9>& G, const std::array<int, 9>& B) {
  // Each unordered pair's distance once, added to both members' sums.
  std::array<int, 9> sums{};
  for (int i = 0; i < 9; ++i)
    for (int j = i + 1; j < 9; ++j) {
      // A distance is at most 3 x 255 = 765, and a candidate has eight others, so a sum stays at
      // or below 6120.
      const int d = std::abs(R[i] - R[j]) + std::abs(G[i] - G[j]) + std::abs(B[i] - B[j]);
      sums[i] += d;
      sums[j] += d;
    }
  int best = 0;
  for (int i = 1; i < 9; ++i)
    if (sums[i] < sums[best]) best = i;
  return best;
}

namespace {

// The inner pixels (1 .. w - 2) of one row of the 3 x 3 vector median, from
// the rows above, at and below it: the same choice as VectorMedianIndex over
// the window in row order, with the distances shared between neighbouring
// windows computed once. For the pixel of window row r in column x, Near[d]
// holds the sum of its distances to the three pixels of column x + d - 2
// (d = 2: the other two of its own column); a window's sums are then three of
// these per candidate.
class TMedianRow {
 public:
  // Needs w >= 3 and an output row apart from the three source rows: the picks are all made before
  // the first pixel is written, but the colours are then copied from the source rows, so writing
  // over one of them would corrupt later copies.
  void Run(const TColor32* up, const TColor32* mid, const TColor32* down, TColor32* out, int w) {
    const size_t n = static_cast<size_t>(w);
    // The Near planes are built by adding into them, so they must start at zero for every row;
    // sums left from the previous row would otherwise be counted again.
    FPlanes.assign(n * kPlanes, 0);
    int16_t* p = FPlanes.data();
    auto plane = [&](int k) { return p + static_cast<size_t>(k) * n; };
    const TColor32* rows[3] = {up, mid, down};
    // Planes 0..8: red, green, blue of the three rows.
    for (int r = 0; r < 3; ++r) Unpack(rows[r], plane(3 * r), plane(3 * r + 1), plane(3 * r + 2), w);
    // Planes 9..23: Near[d][r] at 9 + 3 d + r.
    auto near = [&](int d, int r) { return plane(9 + 3 * d + r); };
    int16_t* dist = plane(33);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int step = 1; step <= 2; ++step) {
          // Pixel i of column x against pixel j of column x + step.
          Distances(plane(3 * i), plane(3 * i + 1), plane(3 * i + 2), plane(3 * j) + step, plane(3 * j + 1) + step,
                    plane(3 * j + 2) + step, dist, w - step);
          // One distance serves both ends of a pair. For pixel i the other column lies step to the
          // right, giving Near[2 + step] at x; for pixel j it lies step to the left, giving Near[2
          // - step], stored at x + step, hence the shifted pointer. The count w - step keeps that
          // pointer within the row.
          Add(near(2 + step, i), dist, w - step);
          Add(near(2 - step, j) + step, dist, w - step);
        }
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j) {
        Distances(plane(3 * i), plane(3 * i + 1), plane(3 * i + 2), plane(3 * j), plane(3 * j + 1), plane(3 * j + 2),
                  dist, w);
        // Pairs inside one column belong to d = 2 for both of their pixels, without a shift.
        Add(near(2, i), dist, w);
        Add(near(2, j), dist, w);
      }
    // Planes 24..32: the candidate sums of a column as the window's left,
    // middle and right column, for each row.
    for (int r = 0; r < 3; ++r) {
      // A pixel in the left column of a window has the window's columns at offsets 0, +1 and +2
      // from its own, which are Near 2, 3 and 4. The middle column sees -1 to +1 and the right
      // column -2 to 0. Entries near the row's ends lack some distances, but no inner window uses
      // those.
      Sum3(near(2, r), near(3, r), near(4, r), plane(24 + 3 * r), w);
      Sum3(near(1, r), near(2, r), near(3, r), plane(25 + 3 * r), w);
      Sum3(near(0, r), near(1, r), near(2, r), plane(26 + 3 * r), w);
    }
    int16_t* pick = plane(34);
    const int16_t* sums[9];
    for (int k = 0; k < 9; ++k) sums[k] = plane(24 + k) + (k % 3);  // column x - 1 + k % 3, seen from x - 1
    // Entry x - 1 of pick belongs to the window centred on x. For x = 7 and k = 5 (middle row,
    // right column) the sum is read from plane 29 at 6 + 2 = 8, and the copy below takes
    // rows[1][8], the same pixel.
    Choose(sums, pick, w - 2);
    for (int x = 1; x < w - 1; ++x) {
      const int k = pick[x - 1];
      out[x] = rows[k / 3][x - 1 + k % 3];
    }
  }

 private:
  // Nine channel planes, fifteen Near planes, nine sum planes, then one for the current distances
  // (33) and one for the picks (34).
  static constexpr size_t kPlanes = 35;

  QTX_VECTOR_CLONES static void Unpack(const TColor32* c, int16_t* r, int16_t* g, int16_t* b, int n) {
    for (int x = 0; x < n; ++x) {
      r[x] = static_cast<int16_t>((c[x] >> 16) & 0xFF);
      g[x] = static_cast<int16_t>((c[x] >> 8) & 0xFF);
      b[x] = static_cast<int16_t>(c[x] & 0xFF);
    }
  }
  // The differences are taken in int and the result is at most 765. The largest sum built from
  // them is 8 x 765 = 6120, so the 16-bit planes cannot overflow.
  QTX_VECTOR_CLONES static void Distances(const int16_t* r1, const int16_t* g1, const int16_t* b1, const int16_t* r2,
                                          const int16_t* g2, const int16_t* b2, int16_t* out, int n) {
    for (int x = 0; x < n; ++x) {
      const int d = std::abs(r1[x] - r2[x]) + std::abs(g1[x] - g2[x]) + std::abs(b1[x] - b2[x]);
      out[x] = static_cast<int16_t>(d);
    }
  }
  QTX_VECTOR_CLONES static void Add(int16_t* to, const int16_t* d, int n) {
    for (int x = 0; x < n; ++x) to[x] = static_cast<int16_t>(to[x] + d[x]);
  }
  QTX_VECTOR_CLONES static void Sum3(const int16_t* a, const int16_t* b, const int16_t* c, int16_t* out, int n) {
    for (int x = 0; x < n; ++x) out[x] = static_cast<int16_t>(a[x] + b[x] + c[x]);
  }
  // The first of the nine smallest sums, in window order.
  QTX_VECTOR_CLONES static void Choose(const int16_t* const* s, int16_t* pick, int n) {
    for (int x = 0; x < n; ++x) {
      int16_t best = s[0][x], at = 0;
      for (int k = 1; k < 9; ++k) {
        // Strictly less, so the lowest k wins a tie. The choice is made with selects instead of
        // branches, which lets the loop over x run in vector lanes.
        const bool less = s[k][x] < best;
        best = less ? s[k][x] : best;
        at = less ? static_cast<int16_t>(k) : at;
      }
      pick[x] = at;
    }
  }

  std::vector<int16_t> FPlanes;
};

#if defined(__x86_64__) && defined(__GNUC__)
// The inner pixels of one row of the 3 x 3 vector median across 32 (AVX-512)
// or 16 (AVX2) pixels at a time, with the same sums and the same choice as
// TMedianRow. Two passes over the row, in 16-bit lanes:
//  1. for every column c the distances within it, to column c + 1 and to
//     column c + 2 (21 of the 36 pairs a window holds), summed per pixel of
//     either end: as left column of a window a pixel's sum is then whole
//     (SL), and its part from columns c and c + 1 is kept (WA), as are the
//     sums a pixel of column c + 1 (c + 2) gets from column c (Bs, Es);
//  2. per window the nine sums are three of these each, and the first of
//     the smallest in window order picks the pixel.
// The working planes hold 24 rows of stride S: the red, green and blue of
// the three rows, then SL, WA, W (within the column), Bs and Es, three each.
class TMedianPlanes {
 public:
  int16_t* Get(int w, size_t& stride) {
    // Rounds the width up to a whole 32-pixel vector and adds 64 spare columns. The kernels step
    // through columns in whole vectors and load up to two columns further on, so for w = 100 the
    // last load ends at column 129, inside the stride of 192.
    stride = (static_cast<size_t>(w) + 31) / 32 * 32 + 64;
    // The buffer grows and does not shrink, and it is not cleared between rows. Old values can
    // therefore sit in the spare columns; they flow into sums of columns past the last window,
    // which the second pass does not read.
    if (FPlanes.size() < 24 * stride) FPlanes.assign(24 * stride, 0);
    return FPlanes.data();
  }

 private:
  std::vector<int16_t, TCacheLineAllocator<int16_t>> FPlanes;
};

// Sum and pick of one window at x from the planes, one pixel at a time (the
// columns after the last whole vector).
inline void MedianTail(const TColor32* const* rows, TColor32* out, int x, const int16_t* res, size_t S) {
  auto at = [&](int plane, int col) { return int(res[plane * S + col]); };
  int best = 0, pick = 0;
  for (int k = 0; k < 9; ++k) {
    const int r = k / 3, col = k % 3;
    // A left-column pixel has its whole sum in SL. A middle one adds WA (own column and the next)
    // to the Bs stored at x - 1. A right one adds W (own column), the Bs stored one column back
    // and the Es stored two back. Bs and Es are filed under the left column of their pair, which
    // is why their index trails the pixel's.
    const int s = col == 0 ? at(r, x - 1)
                  : col == 1 ? at(3 + r, x) + at(9 + r, x - 1)
                             : at(6 + r, x + 1) + at(9 + r, x) + at(12 + r, x - 1);
    if (k == 0 || s < best) best = s, pick = k;
  }
  out[x] = rows[pick / 3][x - 1 + pick % 3];
}

// Lets the compiler use these instructions in the marked functions alone, so the rest of the
// program still runs on processors without them. A marked function may be called only after a
// run-time check, which MedianFilter makes through UseAvx512Bw.
#define QTX_AVX512BW __attribute__((target("avx512f,avx512bw")))

// p and q point into red planes; green lies S further on and blue 2 S. Gives 32 distances at once,
// from p's columns to q's, so a shift of q by 1 or 2 compares with a neighbouring column.
QTX_AVX512BW inline __m512i Dist512(const int16_t* p, const int16_t* q, size_t S) {
  const __m512i r = _mm512_abs_epi16(_mm512_sub_epi16(_mm512_loadu_si512(p), _mm512_loadu_si512(q)));
  const __m512i g = _mm512_abs_epi16(_mm512_sub_epi16(_mm512_loadu_si512(p + S), _mm512_loadu_si512(q + S)));
  const __m512i b = _mm512_abs_epi16(_mm512_sub_epi16(_mm512_loadu_si512(p + 2 * S), _mm512_loadu_si512(q + 2 * S)));
  return _mm512_add_epi16(_mm512_add_epi16(r, g), b);
}

QTX_AVX512BW inline __m512i Load512(const int16_t* p) { return _mm512_loadu_si512(p); }

// Expects w >= 3, an output row apart from the sources, and a buffer and stride from
// TMedianPlanes::Get for this w. The channel planes fill the first nine rows of the buffer and the
// partial sums the fifteen after them.
QTX_AVX512BW void MedianRowAvx512(const TColor32* const* rows, TColor32* out, int w, int16_t* buf, size_t S) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  for (int r = 0; r < 3; ++r) {
    int x = 0;
    for (; x + 16 <= w; x += 16) {
      const __m512i c = _mm512_loadu_si512(rows[r] + x);
      for (int ch = 0; ch < 3; ++ch) {
        // The shift is 16, 8 and 0 for ch = 0, 1 and 2, so red, green and blue land in planes 3 r,
        // 3 r + 1 and 3 r + 2.
        const __m512i v = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, c, 16 - 8 * ch), byte);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(buf + (3 * r + ch) * S + x), _mm512_maskz_cvtepi32_epi16(0xFFFF, v));
      }
    }
    // The last pixels are unpacked singly because a full load could run past the end of the
    // bitmap's row. The planes have spare columns for that; the source rows are not assumed to.
    for (; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) buf[(3 * r + ch) * S + x] = static_cast<int16_t>((rows[r][x] >> (16 - 8 * ch)) & 0xFF);
  }
  int16_t* res = buf + 9 * S;
  // Runs up to w in whole vectors, so the last round may write into the spare columns of the
  // planes.
  for (int c = 0; c < w; c += 32) {
    const int16_t* px = buf + c;
    __m512i W[3], A[3], B[3], C[3], E[3];
    const __m512i d01 = Dist512(px, px + 3 * S, S), d02 = Dist512(px, px + 6 * S, S),
                  d12 = Dist512(px + 3 * S, px + 6 * S, S);
    W[0] = _mm512_add_epi16(d01, d02), W[1] = _mm512_add_epi16(d01, d12), W[2] = _mm512_add_epi16(d02, d12);
    for (int i = 0; i < 3; ++i) A[i] = B[i] = C[i] = E[i] = _mm512_setzero_si512();
    // A[i] and C[i] gather the distances of pixel i of column c to columns c + 1 and c + 2. B[j]
    // and E[j] gather the same distances for pixel j at the far end. All four are stored at index
    // c, so a reader of B or E looks one or two columns to the left of the pixel concerned.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const __m512i d1 = Dist512(px + 3 * i * S, px + 3 * j * S + 1, S);
        A[i] = _mm512_add_epi16(A[i], d1), B[j] = _mm512_add_epi16(B[j], d1);
        const __m512i d2 = Dist512(px + 3 * i * S, px + 3 * j * S + 2, S);
        C[i] = _mm512_add_epi16(C[i], d2), E[j] = _mm512_add_epi16(E[j], d2);
      }
    for (int r = 0; r < 3; ++r) {
      const __m512i wa = _mm512_add_epi16(W[r], A[r]);
      _mm512_storeu_si512(res + r * S + c, _mm512_add_epi16(wa, C[r]));
      _mm512_storeu_si512(res + (3 + r) * S + c, wa);
      _mm512_storeu_si512(res + (6 + r) * S + c, W[r]);
      _mm512_storeu_si512(res + (9 + r) * S + c, B[r]);
      _mm512_storeu_si512(res + (12 + r) * S + c, E[r]);
    }
  }
  int x = 1;
  // The furthest load, for the right column, ends at x + 32, so the limit keeps it within the
  // source row. With w = 100 the vector rounds start at 1, 33 and 65, and the tail does columns 97
  // and 98.
  for (; x + 32 <= w - 1; x += 32) {
    __m512i best = Load512(res + x - 1);
    // The winning colours are carried along in place of an index. 32 sums fill one register but 32
    // pixels need two, so lo holds the first sixteen and hi the rest, both starting with candidate
    // 0.
    __m512i lo = _mm512_loadu_si512(rows[0] + x - 1), hi = _mm512_loadu_si512(rows[0] + x + 15);
    for (int k = 1; k < 9; ++k) {
      const int r = k / 3, col = k % 3;
      __m512i s;
      if (col == 0) s = Load512(res + r * S + x - 1);
      else if (col == 1) s = _mm512_add_epi16(Load512(res + (3 + r) * S + x), Load512(res + (9 + r) * S + x - 1));
      else
        s = _mm512_add_epi16(_mm512_add_epi16(Load512(res + (6 + r) * S + x + 1), Load512(res + (9 + r) * S + x)),
                             Load512(res + (12 + r) * S + x - 1));
      // Strictly less, to keep the earlier candidate on a tie. The low half of the mask steers lo
      // and the high half hi; both have to use the mask taken before best is lowered.
      const __mmask32 less = _mm512_cmplt_epi16_mask(s, best);
      best = _mm512_min_epi16(s, best);
      const TColor32* p = rows[r] + x - 1 + col;
      lo = _mm512_mask_mov_epi32(lo, static_cast<__mmask16>(less), _mm512_loadu_si512(p));
      hi = _mm512_mask_mov_epi32(hi, static_cast<__mmask16>(less >> 16), _mm512_loadu_si512(p + 16));
    }
    _mm512_storeu_si512(out + x, lo);
    _mm512_storeu_si512(out + x + 16, hi);
  }
  for (; x < w - 1; ++x) MedianTail(rows, out, x, res, S);
}

// The AVX2 twin of Dist512: the same plane layout, 16 distances at once.
__attribute__((target("avx2"))) inline __m256i Dist256(const int16_t* p, const int16_t* q, size_t S) {
  auto ld = [](const int16_t* a) { return reinterpret_cast<const __m256i*>(a); };
  const __m256i r = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_loadu_si256(ld(p)), _mm256_loadu_si256(ld(q))));
  const __m256i g = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_loadu_si256(ld(p + S)), _mm256_loadu_si256(ld(q + S))));
  const __m256i b =
      _mm256_abs_epi16(_mm256_sub_epi16(_mm256_loadu_si256(ld(p + 2 * S)), _mm256_loadu_si256(ld(q + 2 * S))));
  return _mm256_add_epi16(_mm256_add_epi16(r, g), b);
}

__attribute__((target("avx2"))) inline __m256i Load256(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store256(void* p, __m256i v) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Has the same needs as MedianRowAvx512 and fills the planes with the same layout, so both share
// MedianTail. The buffer's spare columns, sized for steps of 32, also cover the steps of 16 used
// here.
__attribute__((target("avx2"))) void MedianRowAvx2(const TColor32* const* rows, TColor32* out, int w, int16_t* buf,
                                                   size_t S) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  for (int r = 0; r < 3; ++r) {
    int x = 0;
    for (; x + 16 <= w; x += 16) {
      const __m256i c0 = Load256(rows[r] + x), c1 = Load256(rows[r] + x + 8);
      for (int ch = 0; ch < 3; ++ch) {
        const int s = 16 - 8 * ch;
        // The pack works within 128-bit halves and leaves the four quarters in the order c0 low,
        // c1 low, c0 high, c1 high. The permute 0xD8 takes quarters 0, 2, 1, 3 and so restores
        // pixel order. Without it, pixels 4 to 7 would change places with 8 to 11.
        const __m256i v = _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(c0, s), byte),
                                              _mm256_and_si256(_mm256_srli_epi32(c1, s), byte));
        Store256(buf + (3 * r + ch) * S + x, _mm256_permute4x64_epi64(v, 0xD8));
      }
    }
    for (; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) buf[(3 * r + ch) * S + x] = static_cast<int16_t>((rows[r][x] >> (16 - 8 * ch)) & 0xFF);
  }
  int16_t* res = buf + 9 * S;
  for (int c = 0; c < w; c += 16) {
    const int16_t* px = buf + c;
    __m256i W[3], A[3], B[3], C[3], E[3];
    const __m256i d01 = Dist256(px, px + 3 * S, S), d02 = Dist256(px, px + 6 * S, S),
                  d12 = Dist256(px + 3 * S, px + 6 * S, S);
    W[0] = _mm256_add_epi16(d01, d02), W[1] = _mm256_add_epi16(d01, d12), W[2] = _mm256_add_epi16(d02, d12);
    for (int i = 0; i < 3; ++i) A[i] = B[i] = C[i] = E[i] = _mm256_setzero_si256();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const __m256i d1 = Dist256(px + 3 * i * S, px + 3 * j * S + 1, S);
        A[i] = _mm256_add_epi16(A[i], d1), B[j] = _mm256_add_epi16(B[j], d1);
        const __m256i d2 = Dist256(px + 3 * i * S, px + 3 * j * S + 2, S);
        C[i] = _mm256_add_epi16(C[i], d2), E[j] = _mm256_add_epi16(E[j], d2);
      }
    for (int r = 0; r < 3; ++r) {
      const __m256i wa = _mm256_add_epi16(W[r], A[r]);
      Store256(res + r * S + c, _mm256_add_epi16(wa, C[r]));
      Store256(res + (3 + r) * S + c, wa);
      Store256(res + (6 + r) * S + c, W[r]);
      Store256(res + (9 + r) * S + c, B[r]);
      Store256(res + (12 + r) * S + c, E[r]);
    }
  }
  int x = 1;
  // The furthest load ends at x + 16, which this limit holds at or below the last column.
  for (; x + 16 <= w - 1; x += 16) {
    __m256i best = Load256(res + x - 1);
    __m256i lo = Load256(rows[0] + x - 1), hi = Load256(rows[0] + x + 7);
    for (int k = 1; k < 9; ++k) {
      const int r = k / 3, col = k % 3;
      __m256i s;
      if (col == 0) s = Load256(res + r * S + x - 1);
      else if (col == 1) s = _mm256_add_epi16(Load256(res + (3 + r) * S + x), Load256(res + (9 + r) * S + x - 1));
      else
        s = _mm256_add_epi16(_mm256_add_epi16(Load256(res + (6 + r) * S + x + 1), Load256(res + (9 + r) * S + x)),
                             Load256(res + (12 + r) * S + x - 1));
      const __m256i less = _mm256_cmpgt_epi16(best, s);
      best = _mm256_min_epi16(s, best);
      const TColor32* p = rows[r] + x - 1 + col;
      // The comparison gives lanes of 16 bits, all ones or all zeros. Sign extension widens them
      // to 32 bits, so that the bytewise blend takes or leaves a pixel as a whole.
      lo = _mm256_blendv_epi8(lo, Load256(p), _mm256_cvtepi16_epi32(_mm256_castsi256_si128(less)));
      hi = _mm256_blendv_epi8(hi, Load256(p + 8), _mm256_cvtepi16_epi32(_mm256_extracti128_si256(less, 1)));
    }
    Store256(out + x, lo);
    Store256(out + x + 8, hi);
  }
  for (; x < w - 1; ++x) MedianTail(rows, out, x, res, S);
}
#endif

}  // namespace

void MedianFilter(const TBitmap32& Src, TBitmap32& Dst) {
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const int w = Src.Width(), h = Src.Height();
  // Apart, the inner pixels of a row come from its three source rows alone.
  const bool apart = &Src != &Dst;
  // Chosen once for the whole call. The value 0 leads to TMedianRow, which makes the same choices,
  // so the level changes the speed and not the picture.
  const int vector = UseAvx512Bw() ? 2 : UseAvx2() ? 1 : 0;
  ForEachRow(Src, Dst, [&](int y) {
    auto pick = [&](int x, const std::array<TColor32, 9>& cand) {
      std::array<int, 9> R, G, B;
      for (int i = 0; i < 9; ++i) {
        R[i] = RedComponent(cand[i]);
        G[i] = GreenComponent(cand[i]);
        B[i] = BlueComponent(cand[i]);
      }
      Dst.SetPixel(x, y, cand[VectorMedianIndex(R, G, B)]);
    };
    // On the edges the missing neighbours are opaque black, after the others.
    auto edge = [&](int x) {
      // Real neighbours fill the front in row order, so they win ties against the black ones. In a
      // corner four are real and five black: with white neighbours, white sums to 5 x 765 = 3825
      // and black to 4 x 765 = 3060, so black is picked. Along a side, six real against three
      // black keep white.
      std::array<TColor32, 9> cand;
      cand.fill(0xFF000000u);
      int n = 0;
      for (int j = -1; j <= 1; ++j)
        for (int k = -1; k <= 1; ++k)
          if (x + k >= 0 && x + k < w && y + j >= 0 && y + j < h) cand[n++] = Src.Pixel(x + k, y + j);
      pick(x, cand);
    };
    // The first and last rows have no row above or below to point at, and a bitmap narrower than
    // three has no inner pixels, so these cases go wholly through edge.
    if (y == 0 || y == h - 1 || w < 3) {
      for (int x = 0; x < w; ++x) edge(x);
      return;
    }
    const TColor32* up = Src.ScanLine(y - 1);
    const TColor32* mid = Src.ScanLine(y);
    const TColor32* down = Src.ScanLine(y + 1);
    // Column 0 is done before the inner pixels and column w - 1 after them. In place this order
    // matters, as each step reads what the earlier ones have written.
    edge(0);
    if (apart) {
#if defined(__x86_64__) && defined(__GNUC__)
      if (vector > 0) {
        // One buffer per thread, so rows running side by side do not share working planes, and a
        // thread can reuse its buffer from row to row.
        thread_local TMedianPlanes planes;
        const TColor32* rows[3] = {up, mid, down};
        size_t stride;
        int16_t* buf = planes.Get(w, stride);
        if (vector == 2) MedianRowAvx512(rows, Dst.ScanLine(y), w, buf, stride);
        else MedianRowAvx2(rows, Dst.ScanLine(y), w, buf, stride);
      }
#endif
      if (vector == 0) {
        thread_local TMedianRow row;
        row.Run(up, mid, down, Dst.ScanLine(y), w);
      }
    } else {
      // In place the pixels must go one at a time: up and mid already hold new colours to the left
      // and above. The row kernels read the whole row before writing, so using them here would
      // give a different picture.
      for (int x = 1; x < w - 1; ++x)
        pick(x, {up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x], mid[x + 1], down[x - 1], down[x], down[x + 1]});
    }
    edge(w - 1);
  });
  Dst.Changed();
}

// Reads four quadrants of (Size + 1)^2 pixels for each output pixel, so the work grows with the
// square of Size: at 255 it is 262144 reads per pixel. With Size 0 all four quadrants are the
// pixel itself.
void KuwaharaFilter(const TBitmap32& Src, TBitmap32& Dst, uint8_t Size) {
  BeginGalleryEffect();
  if (Src.Empty()) return;
  const int s = Size, w = Src.Width();
  // Spread and mean colour of the quadrant with columns x0..x0+s, rows y0..y0+s.
  auto stats = [&](int x0, int y0, float& spread, int mean[3]) {
    float lo = 0, hi = 0;
    int64_t sum[3] = {0, 0, 0};
    bool first = true;
    for (int y = y0; y <= y0 + s; ++y)
      for (int x = x0; x <= x0 + s; ++x) {
        const TColor32 c = Src.PixelS(x, y);
        const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
        // The grey is rounded to a whole level before it is scaled to 0..1. The spread is the
        // largest minus the smallest such grey; the mean is taken from the unrounded channel sums.
        const float grey = static_cast<float>(Round((r + g + b) / 3.0)) / 255.0f;
        if (first || grey < lo) lo = grey;
        if (first || grey > hi) hi = grey;
        first = false;
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
      }
    const double n = double(s + 1) * double(s + 1);
    spread = hi - lo;
    for (int i = 0; i < 3; ++i) mean[i] = ToChannel(sum[i] / n);
  };
  auto pixel = [&](int x, int y) {
    // The four quadrants all contain (x, y) as a corner. For Size 1 at (5, 5) they span columns
    // 4..5 or 5..6 and rows 4..5 or 5..6.
    const int corners[4][2] = {{x - s, y - s}, {x, y - s}, {x, y}, {x - s, y}};
    float best = 0;
    int mean[3] = {0, 0, 0};
    for (int q = 0; q < 4; ++q) {
      float spread;
      int m[3];
      stats(corners[q][0], corners[q][1], spread, m);
      // The first quadrant is taken unconditionally to seed best; a later one must have a strictly
      // smaller spread, so ties go to the earlier in the list.
      if (q == 0 || spread < best) {
        best = spread;
        std::copy(m, m + 3, mean);
      }
    }
    Dst.SetPixelS(x, y, WithRGB(Src.Pixel(x, y), mean[0], mean[1], mean[2]));
  };
  // A large window makes a row long: its pixels go in pieces with a stop
  // point between them, over the threads when the bitmaps are apart (in
  // place, later pixels read earlier output: in order then).
  const bool inPlace = &Src == &Dst;
  // The rows go one after another even when the bitmaps are apart, because the threads are put to
  // work inside a row.
  ForEachRowPolled(Src.Height(), [&](int y) {
    if (inPlace) {
      for (int x = 0; x < w; ++x) {
        if (x % 64 == 0) StopPoint();
        pixel(x, y);
      }
    } else {
      ParallelForStoppable(w, 16, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) pixel(x, y);
      });
    }
  });
  Dst.Changed();
}

void SNNFilter(TBitmap32& Src, TBitmap32& Dst, uint8_t Radius) {
  // Set before the check for an empty bitmap and not put back afterwards, so the caller's Src
  // keeps the mirror mode.
  Src.WrapMode = wmMirror;
  BeginGalleryEffect();
  if (Src.Empty()) return;
  const int r = Radius, w = Src.Width();
  auto dist = [](TColor32 a, TColor32 b) {
    const double dr = double(RedComponent(a)) - RedComponent(b), dg = double(GreenComponent(a)) - GreenComponent(b),
                 db = double(BlueComponent(a)) - BlueComponent(b);
    return std::sqrt(dr * dr + dg * dg + db * db);
  };
  ForEachRow(Src, Dst, [&](int y) {
    for (int x = 0; x < w; ++x) {
      const TColor32 C = Src.Pixel(x, y);
      float sr = 0, sg = 0, sb = 0;
      int count = 0;
      for (int j = -r; j <= r; ++j)
        for (int k = -r; k <= r; ++k) {
          const TColor32 P = Src.PixelS(x + k, y + j), Q = Src.PixelS(x - k, y - j);
          // The loops cover the full window, so a pair comes up twice with P and Q exchanged. The
          // nearer pixel is then counted twice; on a tie Q is taken both times, which counts each
          // of the two once. The centre pairs with itself, so count is at least 1.
          const TColor32 pick = dist(C, P) < dist(C, Q) ? P : Q;
          sr += RedComponent(pick);
          sg += GreenComponent(pick);
          sb += BlueComponent(pick);
          ++count;
        }
      Dst.SetPixelS(x, y, WithRGB(C, ToChannel(sr / count), ToChannel(sg / count), ToChannel(sb / count)));
    }
  });
  Dst.Changed();
}

void QuantizeColorsFilter(const TBitmap32& Src, TBitmap32& Dst, float Exponent) {
  BeginGalleryEffect();
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const double step = std::pow(2.0, static_cast<double>(Exponent));
  std::array<uint8_t, 256> t{};
  // With Exponent 5 the step is 32, and 100 becomes floor(3.125) x 32 = 96. The power and the
  // divisions are done for 256 values, however large the picture is.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(ToChannel(std::floor(i / step) * step));
  const int w = Src.Width();
  // An output pixel depends on its own source pixel alone, so working in place gives the same
  // colours as working between two bitmaps.
  ForEachRow(Src, Dst, [&](int y) {
    const TColor32* s = Src.ScanLine(y);
    TColor32* d = Dst.ScanLine(y);
    for (int x = 0; x < w; ++x) d[x] = WithRGB(s[x], t[RedComponent(s[x])], t[GreenComponent(s[x])], t[BlueComponent(s[x])]);
  });
  Dst.Changed();
}

void MeanShiftFilter(const TBitmap32& Src, TBitmap32& Dst, float SpatialRadius, float ColorRadius, int Iterations) {
  if (Src.Empty()) return;
  if (&Src != &Dst) Dst.SetSize(Src.Width(), Src.Height());
  const int W = Src.Width(), H = Src.Height();
  // A window reaching further than the longer side finds no more pixels, so the loop bounds are
  // held there. The round shape still comes from the unheld radius in rsSq.
  const int R = static_cast<int>(Clamp<int64_t>(Ceil(SpatialRadius), 0, std::max(W, H)));
  const float rsSq = SpatialRadius * SpatialRadius, rcSq = ColorRadius * ColorRadius;
  ForEachRow(Src, Dst, [&](int y) {
    for (int x = 0; x < W; ++x) {
      const TColor32 f = Src.Pixel(x, y);
      const int fr = RedComponent(f), fg = GreenComponent(f), fb = BlueComponent(f);
      int cx = x, cy = y;
      float v[3] = {float(fr), float(fg), float(fb)};
      // Starts above the limit of 2 so that the first round can run. With Iterations at 0 or below
      // no round runs and the pixel keeps its own colour.
      float shift = 3;
      for (int i = 0; shift > 2 && i < Iterations; ++i) {
        int64_t n = 0, sx = 0, sy = 0, s[3] = {0, 0, 0};
        for (int j = -R; j <= R; ++j) {
          const int yy = cy + j;
          if (yy < 0 || yy >= H) continue;
          for (int k = -R; k <= R; ++k) {
            const int xx = cx + k;
            if (xx < 0 || xx >= W || static_cast<float>(j * j + k * k) > rsSq) continue;
            const TColor32 P = Src.Pixel(xx, yy);
            const int pr = RedComponent(P), pg = GreenComponent(P), pb = BlueComponent(P);
            const float d = static_cast<float>((fr - pr) * (fr - pr) + (fg - pg) * (fg - pg) + (fb - pb) * (fb - pb));
            // Written as a negated test so that a NaN ColorRadius rejects every pixel; n then
            // stays 0 and the loop ends.
            if (!(d <= rcSq)) continue;
            ++n;
            sy += yy;
            sx += xx;
            s[0] += pr;
            s[1] += pg;
            s[2] += pb;
          }
        }
        // After the centre has moved, the new window may hold no pixel near the starting colour.
        // Stopping here avoids a division by zero and keeps the mean of the round before.
        if (n == 0) break;
        const float wgt = 1.0f / static_cast<float>(n);
        const int nx = static_cast<int>(Round(static_cast<float>(sx) * wgt));
        const int ny = static_cast<int>(Round(static_cast<float>(sy) * wgt));
        float nv[3];
        // Squared movement of the centre plus squared change of the colour. A move by (1, 1) with
        // the colour unchanged gives 2, which ends the loop.
        shift = static_cast<float>((nx - cx) * (nx - cx) + (ny - cy) * (ny - cy));
        for (int c = 0; c < 3; ++c) {
          nv[c] = static_cast<float>(s[c]) * wgt;
          shift += (nv[c] - v[c]) * (nv[c] - v[c]);
          v[c] = nv[c];
        }
        cx = nx;
        cy = ny;
      }
      Dst.SetPixel(x, y, WithRGB(f, ToChannel(v[0]), ToChannel(v[1]), ToChannel(v[2])));
    }
  });
  Dst.Changed();
}

void MeanShiftYIQFilter(const TBitmap32& Src, TBitmap32& Dst, int SpatialRadius, float ColorRadius) {
  if (Src.Empty()) return;
  const int W = Src.Width(), H = Src.Height();
  // The sign is kept: a negative radius makes the loops below empty, so n is 0 and the pixel keeps
  // its colour apart from the trip through YIQ.
  const int rs = std::clamp(SpatialRadius, -std::max(W, H), std::max(W, H));
  const int64_t rsSq = int64_t(rs) * rs;
  const double rcSq = static_cast<double>(ColorRadius) * ColorRadius;
  struct TYiq {
    float Y, I, Q;
  };
  std::vector<TYiq> yiq(static_cast<size_t>(W) * static_cast<size_t>(H));
  // Alpha is kept aside because the YIQ copy holds colour alone; it goes back into the output
  // unaltered. Both copies are filled before Dst is sized or written, which is what makes in-place
  // use possible.
  std::vector<TColor32> alpha(yiq.size());
  for (size_t i = 0; i < yiq.size(); ++i) {
    const TColor32 c = Src.Bits()[i];
    const double r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    yiq[i] = {static_cast<float>(0.299 * r + 0.587 * g + 0.114 * b), static_cast<float>(0.5957 * r - 0.2744 * g - 0.3212 * b),
              static_cast<float>(0.2114 * r - 0.5226 * g + 0.3111 * b)};
    alpha[i] = c & 0xFF000000u;
  }
  if (&Src != &Dst) Dst.SetSize(W, H);
  // Every read comes from the YIQ copy, so rows may run in any order.
  ForEachRowPolledParallel(H, [&](int y) {
    for (int x = 0; x < W; ++x) {
      int cx = x, cy = y;
      TYiq cur = yiq[static_cast<size_t>(y) * W + x];
      // The cap ends the search for a centre that goes on moving without its measure falling to 3.
      for (int round = 0; round < 100; ++round) {
        float n = 0, sx = 0, sy = 0, sY = 0, sI = 0, sQ = 0;
        for (int i = -rs; i <= rs; ++i) {
          const int yy = cy + i;
          if (yy < 0 || yy >= H) continue;
          for (int j = -rs; j <= rs; ++j) {
            const int xx = cx + j;
            if (xx < 0 || xx >= W || int64_t(i) * i + int64_t(j) * j > rsSq) continue;
            const TYiq& p = yiq[static_cast<size_t>(yy) * W + xx];
            const float dY = cur.Y - p.Y, dI = cur.I - p.I, dQ = cur.Q - p.Q;
            if (!(rcSq >= double(dY) * dY + double(dI) * dI + double(dQ) * dQ)) continue;
            n += 1;
            sx += static_cast<float>(xx);
            sy += static_cast<float>(yy);
            sY += p.Y;
            sI += p.I;
            sQ += p.Q;
          }
        }
        if (n == 0) break;
        const float wgt = 1.0f / n;
        const TYiq next{sY * wgt, sI * wgt, sQ * wgt};
        // Adding a half and truncating rounds to the nearest place, as coordinates are not
        // negative: 7.5 becomes 8.
        const int nx = static_cast<int>(Trunc(sx * wgt + 0.5f));
        const int ny = static_cast<int>(Trunc(sy * wgt + 0.5f));
        const float dY = next.Y - cur.Y, dI = next.I - cur.I, dQ = next.Q - cur.Q;
        const float measure =
            static_cast<float>((nx - cx) * (nx - cx) + (ny - cy) * (ny - cy)) + dY * dY + dI * dI + dQ * dQ;
        // The new mean is taken over before the test below, so the final round's result is the one
        // written.
        cur = next;
        cx = nx;
        cy = ny;
        if (measure <= 3) break;
      }
      // A YIQ colour can lie outside the RGB range, so the value is truncated and then held to a
      // byte: -3.7 becomes 0 and 255.9 becomes 255.
      auto back = [](double v) { return static_cast<int>(Clamp<int64_t>(Trunc(v), 0, 255)); };
      const double Y = cur.Y, I = cur.I, Q = cur.Q;
      const size_t at = static_cast<size_t>(y) * W + x;
      Dst.SetPixel(x, y, alpha[at] | (TColor32(back(Y + 0.9563 * I + 0.621 * Q)) << 16) |
                             (TColor32(back(Y - 0.2721 * I - 0.6473 * Q)) << 8) | TColor32(back(Y - 1.107 * I + 1.7046 * Q)));
    }
  });
  Dst.Changed();
}

std::array<uint8_t, 256> IntensityLevels(int Intensity) {
  std::array<uint8_t, 256> t{};
  // Only the low byte of Intensity counts, so 256 acts as 0. With 20, level 200 becomes 4000 / 255
  // = 15, and the results run from 0 to 20; fewer levels mean broader bins.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i * (Intensity & 255) / 255);
  return t;
}

void OilPainting2Filter(const TBitmap32& Src, TBitmap32& Dst, int Radius, int Intensity) {
  if (!EffectBitmapsUsable(Src, Dst)) return;
  const int r = std::clamp(Radius, 1, 100);
  const auto level = IntensityLevels(Intensity);
  const int W = Src.Width(), H = Src.Height();
  ForEachRow(Src, Dst, [&](int y) {
    std::array<int, 256> count;
    std::array<int64_t, 256> sr, sg, sb;
    for (int x = 0; x < W; ++x) {
      count.fill(0);
      sr.fill(0);
      sg.fill(0);
      sb.fill(0);
      // The window is cut at the borders instead of being padded, so a pixel near an edge is
      // judged by fewer neighbours.
      for (int i = std::max(-r, -y); i <= r && y + i < H; ++i) {
        const TColor32* row = Src.ScanLine(y + i);
        for (int j = std::max(-r, -x); j <= r && x + j < W; ++j) {
          const TColor32 c = row[x + j];
          const int R = RedComponent(c), G = GreenComponent(c), B = BlueComponent(c);
          const int bin = level[static_cast<size_t>((R + G + B) / 3)];
          ++count[bin];
          sr[bin] += R;
          sg[bin] += G;
          sb[bin] += B;
        }
      }
      // The strict comparison gives a tie to the darkest level among the most frequent.
      int best = 0;
      for (int b = 1; b < 256; ++b)
        if (count[b] > count[best]) best = b;
      // At least 1, since the window contains the pixel itself, so the divisions below are
      // defined.
      const int n = count[best];
      Dst.SetPixelS(x, y, WithRGB(Src.Pixel(x, y), static_cast<int>(sr[best] / n), static_cast<int>(sg[best] / n),
                                  static_cast<int>(sb[best] / n)));
    }
  });
  Dst.Changed();
}

}  // namespace qtx
