#include "tools/resynthesizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

// ---------------------------------------------------------------- generators

TClockResynthRandom::TClockResynthRandom() { FGenerator.Seed = ClockSeed(); }

void TClockResynthRandom::Randomize() {
  // Mixed in rather than replacing the state: a clock that has not moved
  // since the last call must not repeat the last point's draws.
  FGenerator.Seed ^= ClockSeed();
  FGenerator.Step();
}

int TClockResynthRandom::Random(int range) { return static_cast<int>(FGenerator.Next(static_cast<uint32_t>(std::max(range, 1)))); }

int TSeededResynthRandom::Random(int range) { return static_cast<int>(FGenerator.Next(static_cast<uint32_t>(std::max(range, 1)))); }

// ---------------------------------------------------------------- status

bool TStatus::SetSize(int width, int height, const std::function<bool()>& stop) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  const size_t n = static_cast<size_t>(FWidth) * FHeight;
  FStatusArray = decltype(FStatusArray)();
  FStatusArray.reserve(n);
  constexpr size_t kPiece = size_t(1) << 18;
  while (FStatusArray.size() < n) {
    FStatusArray.resize(std::min(n, FStatusArray.size() + kPiece));
    if (stop && FStatusArray.size() < n && stop()) return false;
  }
  return true;
}

const char* ResynthResultText(TResynthResult result) {
  switch (result) {
    case TResynthResult::InputTooSmall: return "The input texture is too small.";
    case TResynthResult::OutputTooSmall: return "The output image is too small.";
    case TResynthResult::Done:
    case TResynthResult::Stopped: break;
  }
  return "";
}

// ---------------------------------------------------------------- engine

namespace {

// The walk's order of the offsets: nearer to (0, 0) first; at one distance
// the upper row first, and in a row the left offset first.
bool CompareByDistance(const TPoint& a, const TPoint& b) {
  const int64_t da = int64_t(a.X) * a.X + int64_t(a.Y) * a.Y, db = int64_t(b.X) * b.X + int64_t(b.Y) * b.Y;
  if (da != db) return da < db;
  return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
}

// The largest r with r * r <= v, and the smallest with r * r >= v (v >= 0).
int64_t FloorSqrt(int64_t v) {
  auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}
int64_t CeilSqrt(int64_t v) {
  const int64_t r = FloorSqrt(v);
  return r * r < v ? r + 1 : r;
}

// The long loops of the preparation let the program answer the user after
// about this many items (pixels, swaps, offsets): a few milliseconds' work.
constexpr int64_t kPollItems = int64_t(1) << 18;

// The offsets |x| <= ax, |y| <= ay in the walk's order, made band by band
// of squared distance: a band's offsets are laid out row by row, left to
// right, and then counted into place by their squared distance (a stable
// counting sort, which keeps the row order at one distance). Each band
// costs in proportion to its offsets and rows; no list of every offset is
// made.
class TOffsetBands {
 public:
  TOffsetBands(int ax, int ay) : FAx(ax), FAy(ay), FEnd(int64_t(ax) * ax + int64_t(ay) * ay + 1) {}
  bool Done() const { return FLo >= FEnd; }
  // The next band's offsets, in order.
  const TCoordList& Next();

 private:
  static constexpr int64_t kBandOffsets = 1 << 16;  // what a band aims at
  int FAx, FAy;
  int64_t FEnd;
  int64_t FLo = 0;
  int64_t FSpan = kBandOffsets / 4;  // squared distances a band spans
  std::vector<uint32_t> FCount;
  TCoordList FRows, FBand;
};

const TCoordList& TOffsetBands::Next() {
  const int64_t lo = FLo, hi = std::min(FEnd, lo + FSpan);
  FRows.clear();
  // The rows that meet the band: ylo <= |y| <= yhi.
  const int64_t ax2 = int64_t(FAx) * FAx;
  const int64_t ylo = lo > ax2 ? CeilSqrt(lo - ax2) : 0;
  const int64_t yhi = std::min<int64_t>(FAy, FloorSqrt(hi - 1));
  for (int64_t y = -yhi; y <= yhi; ++y) {
    if (y > -ylo && y < ylo) y = ylo;
    const int64_t y2 = y * y;
    const int64_t xmin = lo > y2 ? CeilSqrt(lo - y2) : 0;
    const int64_t xmax = std::min<int64_t>(FAx, FloorSqrt(hi - 1 - y2));
    if (xmin > xmax) continue;
    for (int64_t x = -xmax; x <= -xmin; ++x) FRows.push_back({int(x), int(y)});
    for (int64_t x = std::max<int64_t>(xmin, 1); x <= xmax; ++x) FRows.push_back({int(x), int(y)});
  }
  FCount.assign(static_cast<size_t>(hi - lo + 1), 0);
  for (const TPoint& o : FRows) ++FCount[static_cast<size_t>(int64_t(o.X) * o.X + int64_t(o.Y) * o.Y - lo + 1)];
  for (size_t i = 1; i < FCount.size(); ++i) FCount[i] += FCount[i - 1];
  FBand.resize(FRows.size());
  for (const TPoint& o : FRows) FBand[FCount[static_cast<size_t>(int64_t(o.X) * o.X + int64_t(o.Y) * o.Y - lo)]++] = o;
  // The next band spans as many distances as give about kBandOffsets.
  const auto n = static_cast<int64_t>(FRows.size());
  if (n < kBandOffsets / 2 && FSpan < 4 * kBandOffsets)
    FSpan *= 2;
  else if (n > 2 * kBandOffsets && FSpan > 1)
    FSpan /= 2;
  FLo = hi;
  return FBand;
}

// How many known pixels FKnown lists at most for an output of `pixels`:
// finding a neighbourhood from k known pixels costs about k steps, a walk
// over the offsets about 30 x pixels / k (and more than the list's cost
// while k is below this).
size_t KnownListLimit(int64_t pixels) { return static_cast<size_t>(std::max<int64_t>(64, FloorSqrt(128 * pixels))); }

// A random index into a list of `count` entries (count >= 1), one draw: over
// kRandomRange while the list fits in it (such lists draw the numbers they
// always did), over the whole count for a longer list, whose later entries
// a draw over kRandomRange would never reach.
int64_t RandomIndex(IResynthRandom& random, int64_t count) {
  const int range = static_cast<int>(std::clamp<int64_t>(count, TResynthesizer::kRandomRange, INT_MAX));
  return random.Random(range) % count;
}

}  // namespace

TResynthesizer::TResynthesizer() : FClockRandom(std::make_unique<TClockResynthRandom>()) { FRandom = FClockRandom.get(); }

TResynthesizer::~TResynthesizer() = default;

IProgress& TResynthesizer::Progress() const { return FProgress ? *FProgress : qtx::Progress(); }

void TResynthesizer::InitDataMask(const TByteMap* mask) {
  const size_t n = static_cast<size_t>(FData.Width()) * FData.Height();
  if (!mask) {
    FDataMask.assign(n, 255);
    return;
  }
  if (mask->Width() != FData.Width() || mask->Height() != FData.Height())
    throw std::invalid_argument("The data mask does not match the output's size.");
  FDataMask.assign(mask->Bits(), mask->Bits() + n);
}

void TResynthesizer::InitCorpusMask(const TByteMap* mask) {
  const size_t n = static_cast<size_t>(FCorpus.Width()) * FCorpus.Height();
  if (!mask) {
    // Cleared, then every byte inverted: every input pixel may be used.
    FCorpusMask.assign(n, 0);
    for (uint8_t& b : FCorpusMask) b = static_cast<uint8_t>(~b);
    return;
  }
  if (mask->Width() != FCorpus.Width() || mask->Height() != FCorpus.Height())
    throw std::invalid_argument("The corpus mask does not match the input's size.");
  FCorpusMask.assign(mask->Bits(), mask->Bits() + n);
}

bool TResynthesizer::MakeSortedOffsets() {
  FOffsetsX = std::min(FData.Width(), FCorpus.Width()) - 1;
  FOffsetsY = std::min(FData.Height(), FCorpus.Height()) - 1;
  FOffsetCount = (2 * int64_t(FOffsetsX) + 1) * (2 * int64_t(FOffsetsY) + 1);
  int64_t held = FHeldOffsets > 0
                     ? FHeldOffsets
                     : std::max<int64_t>(int64_t(FData.Width()) * FData.Height() / 4, kHeldOffsetsMin);
  held = std::min(held, FOffsetCount);
  FSortedOffsets = TCoordList();
  FSortedOffsets.reserve(static_cast<size_t>(held));
  TOffsetBands bands(FOffsetsX, FOffsetsY);
  int64_t sincePoll = 0;
  while (int64_t(FSortedOffsets.size()) < held && !bands.Done()) {
    const TCoordList& band = bands.Next();
    const int64_t room = held - int64_t(FSortedOffsets.size());
    const auto take = static_cast<ptrdiff_t>(std::min<int64_t>(int64_t(band.size()), room));
    FSortedOffsets.insert(FSortedOffsets.end(), band.begin(), band.begin() + take);
    if ((sincePoll += int64_t(band.size())) >= kPollItems) {
      sincePoll = 0;
      if (Polled()) return false;
    }
  }
  return true;
}

bool TResynthesizer::Polled() {
  Progress().Pump();
  return Progress().Aborted();
}

void TResynthesizer::MakeDiffTables() {
  // A sensitivity of 0 (or less, or not a number) would divide by zero.
  const double a = std::isfinite(FAutism) && FAutism >= kMinAutism ? FAutism : kMinAutism;
  const double inv = 1.0 / a;
  const double denominator = std::log(1.0 + inv * inv);
  for (int d = -256; d <= 255; ++d) {
    const double t = d / 256.0 / a;
    FDiffTable[d + 256] = static_cast<int>(Trunc(std::log(1.0 + t * t) / denominator * 65536.0));
    FMapDiffTable[d + 256] = static_cast<int>(Trunc(double(d) * d * FMapWeight * 4.0));
  }
}

bool TResynthesizer::WrapPoint(TPoint& q) const {
  const int w = FData.Width(), h = FData.Height();
  if (q.X < 0 || q.X >= w) {
    if (!FHTile) return false;
    q.X += q.X < 0 ? w : -w;
  }
  if (q.Y < 0 || q.Y >= h) {
    if (!FVTile) return false;
    q.Y += q.Y < 0 ? h : -h;
  }
  return true;
}

TResynthResult TResynthesizer::Prepare(const TByteMap* dataMask, const TByteMap* corpusMask) {
  FInputBytes = 4;  // red, green, blue and alpha are compared
  FMapBytes = 0;
  FMapPos = 4;
  FBytes = 4;
  FEntriesScored = 0;
  FNeighborsFound = 0;
  FNNeighbors = 0;
  FKnown = TCoordList();
  FKnownListed = false;

  InitDataMask(dataMask);
  Progress().StepIt();

  const int w = FData.Width(), h = FData.Height();
  if (!FStatus.SetSize(w, h, [this] { return Polled(); })) return TResynthResult::Stopped;
  // The points in one piece: a list that grew as they came would be
  // copied, and held twice meanwhile.
  const auto count =
      static_cast<int64_t>(std::count_if(FDataMask.begin(), FDataMask.end(), [](uint8_t m) { return m != 0; }));
  FDataPoints = TCoordList();
  FDataPoints.reserve(static_cast<size_t>(count));
  FPasses.clear();
  Progress().StepIt();
  if (Polled()) return TResynthResult::Stopped;

  const size_t knownLimit = KnownListLimit(int64_t(w) * h);
  bool listed = true;
  int64_t sincePoll = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      TStatusRec& s = FStatus.At(x, y);
      s.HasValue = false;
      s.HasSource = false;
      const uint8_t m = FDataMask[static_cast<size_t>(y) * w + x];
      if (FUseBorder && m == 0) {
        s.HasValue = true;  // kept, and known to its neighbours
        if (listed && FKnown.size() < knownLimit)
          FKnown.push_back({x, y});
        else
          listed = false;
      }
      if (m != 0) FDataPoints.push_back({x, y});
    }
    if ((sincePoll += w) >= kPollItems) {
      sincePoll = 0;
      if (Polled()) return TResynthResult::Stopped;
    }
  }
  FKnownLimit = knownLimit;
  FKnownListed = listed;
  if (!listed) FKnown = TCoordList();
  Progress().StepIt();

  InitCorpusMask(corpusMask);
  FCorpusPoints = TCoordList();
  FCorpusPoints.reserve(static_cast<size_t>(
      std::count_if(FCorpusMask.begin(), FCorpusMask.end(), [](uint8_t m) { return m != 0; })));
  const int cw = FCorpus.Width(), ch = FCorpus.Height();
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x)
      if (FCorpusMask[static_cast<size_t>(y) * cw + x] != 0) FCorpusPoints.push_back({x, y});
    if ((sincePoll += cw) >= kPollItems) {
      sincePoll = 0;
      if (Polled()) return TResynthResult::Stopped;
    }
  }
  Progress().StepIt();

  if (FCorpusPoints.empty()) return TResynthResult::InputTooSmall;
  if (FDataPoints.empty()) return TResynthResult::OutputTooSmall;

  if (!MakeSortedOffsets()) return TResynthResult::Stopped;
  Progress().StepIt();
  if (Polled()) return TResynthResult::Stopped;
  MakeDiffTables();
  Progress().StepIt();

  // The shuffle: every entry swaps with a drawn partner.
  FRandom->Randomize();
  for (int64_t i = 0; i < count; ++i) {
    const int64_t j = RandomIndex(*FRandom, count);
    std::swap(FDataPoints[i], FDataPoints[j]);
    if (++sincePoll >= kPollItems) {
      sincePoll = 0;
      if (Polled()) return TResynthResult::Stopped;
    }
  }
  Progress().StepIt();

  // Refinement passes: ever smaller groups of the first shuffled points are
  // synthesised again (they come first, as the list is walked backwards).
  for (int64_t n = count; n >= 1;) FPasses.push_back(n = n * 3 / 4);
  Progress().StepIt();

  // (Made a piece at a time, as the status.)
  const size_t corpusPixels = static_cast<size_t>(cw) * ch;
  FTried = decltype(FTried)();
  FTried.reserve(corpusPixels);
  while (FTried.size() < corpusPixels) {
    FTried.resize(std::min(corpusPixels, FTried.size() + size_t(kPollItems)));
    if (FTried.size() < corpusPixels && Polled()) return TResynthResult::Stopped;
  }
  Progress().StepIt();
  return TResynthResult::Done;
}

int TResynthesizer::OffsetsTo(TPoint p, TPoint q, TPoint* offsets) const {
  // An offset o leads from p to q when p + o is q, or falls off the output
  // on one side and wraps to q; |o| stays within the offsets' extent, which
  // is less than the output's, so at most one wrapped offset a way.
  int xs[2], ys[2], nx = 0, ny = 0;
  const int dx = q.X - p.X, dy = q.Y - p.Y;
  if (std::abs(dx) <= FOffsetsX) xs[nx++] = dx;
  if (FHTile && dx != 0) {
    const int wrapped = dx < 0 ? dx + FData.Width() : dx - FData.Width();
    if (std::abs(wrapped) <= FOffsetsX) xs[nx++] = wrapped;
  }
  if (std::abs(dy) <= FOffsetsY) ys[ny++] = dy;
  if (FVTile && dy != 0) {
    const int wrapped = dy < 0 ? dy + FData.Height() : dy - FData.Height();
    if (std::abs(wrapped) <= FOffsetsY) ys[ny++] = wrapped;
  }
  int n = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) offsets[n++] = {xs[i], ys[j]};
  return n;
}

void TResynthesizer::AddNeighbor(TPoint o, TPoint q) {
  if (++FNeighborsFound % 1000000 == 0) Progress().StepIt();
  FNeighbors[FNNeighbors] = o;
  FNeighborStatuses[FNNeighbors] = FStatus.At(q.X, q.Y);
  FNeighborValues[FNNeighbors] = FData.PixelS(q.X, q.Y);
  ++FNNeighbors;
}

namespace {

// Keeps the `need` first offsets in the walk's order of those it is given
// (a heap whose top is the last of them), then gives them in order.
class TNearestOffsets {
 public:
  TNearestOffsets(TCoordList& heap, int need) : FHeap(heap), FNeed(static_cast<size_t>(std::max(need, 0))) {
    FHeap.clear();
  }
  void Offer(const TPoint& o) {
    if (FHeap.size() < FNeed) {
      FHeap.push_back(o);
      std::push_heap(FHeap.begin(), FHeap.end(), CompareByDistance);
    } else if (FNeed > 0 && CompareByDistance(o, FHeap.front())) {
      std::pop_heap(FHeap.begin(), FHeap.end(), CompareByDistance);
      FHeap.back() = o;
      std::push_heap(FHeap.begin(), FHeap.end(), CompareByDistance);
    }
  }
  const TCoordList& InOrder() {
    std::sort_heap(FHeap.begin(), FHeap.end(), CompareByDistance);
    return FHeap;
  }

 private:
  TCoordList& FHeap;
  size_t FNeed;
};

}  // namespace

void TResynthesizer::FindNeighbors(TPoint p) {
  // (The status may have been set from outside: the walk reads it as it is.)
  FKnownListed = false;
  FKnown = TCoordList();
  WalkForNeighbors(p);
}

void TResynthesizer::FindNeighborsAmongKnown(TPoint p) {
  // The walk would meet each known pixel at the offsets that lead to it:
  // the first of those offsets in its order are the neighbours.
  FNNeighbors = 0;
  TNearestOffsets nearest(FFarther, NeighborsWanted());
  TPoint offsets[4];
  for (const TPoint& q : FKnown) {
    const int n = OffsetsTo(p, q, offsets);
    for (int i = 0; i < n; ++i) nearest.Offer(offsets[i]);
  }
  for (const TPoint& o : nearest.InOrder()) {
    TPoint q{p.X + o.X, p.Y + o.Y};
    WrapPoint(q);
    AddNeighbor(o, q);
  }
}

void TResynthesizer::WalkForNeighbors(TPoint p) {
  FNNeighbors = 0;
  const int wanted = NeighborsWanted();
  for (const TPoint& o : FSortedOffsets) {
    TPoint q{p.X + o.X, p.Y + o.Y};
    if (!WrapPoint(q)) continue;
    if (!FStatus.At(q.X, q.Y).HasValue) continue;
    AddNeighbor(o, q);
    if (FNNeighbors >= wanted) return;
  }
  if (int64_t(FSortedOffsets.size()) < FOffsetCount && !FSortedOffsets.empty()) TakeFartherNeighbors(p);
}

void TResynthesizer::TakeFartherNeighbors(TPoint p) {
  // The walk goes on past the held offsets: the known pixels of the whole
  // output give the offsets it would meet there.
  const TPoint last = FSortedOffsets.back();
  TNearestOffsets nearest(FFarther, NeighborsWanted() - FNNeighbors);
  TPoint offsets[4];
  for (int y = 0; y < FStatus.Height(); ++y)
    for (int x = 0; x < FStatus.Width(); ++x) {
      if (!FStatus.At(x, y).HasValue) continue;
      const int n = OffsetsTo(p, {x, y}, offsets);
      for (int i = 0; i < n; ++i)
        if (CompareByDistance(last, offsets[i])) nearest.Offer(offsets[i]);
    }
  for (const TPoint& o : nearest.InOrder()) {
    TPoint q{p.X + o.X, p.Y + o.Y};
    WrapPoint(q);
    AddNeighbor(o, q);
  }
}

void TResynthesizer::TryPoint(TPoint c) {
  const int cw = FCorpus.Width(), ch = FCorpus.Height();
  const int missing = FDiffTable[0] * FInputBytes + FMapDiffTable[0] * FMapBytes;
  int sum = 0;
  for (int i = 0; i < FNNeighbors; ++i) {
    ++FEntriesScored;
    const int qx = c.X + FNeighbors[i].X, qy = c.Y + FNeighbors[i].Y;
    if (qx < 0 || qy < 0 || qx >= cw || qy >= ch || FCorpusMask[static_cast<size_t>(qy) * cw + qx] == 0) {
      sum += missing;
    } else if (i > 0) {
      const TColor32 n = FNeighborValues[i];
      const TColor32 k = FCorpus.PixelS(qx, qy);
      sum += FDiffTable[256 + int(RedComponent(n)) - int(RedComponent(k))] +
             FDiffTable[256 + int(GreenComponent(n)) - int(GreenComponent(k))] +
             FDiffTable[256 + int(BlueComponent(n)) - int(BlueComponent(k))] +
             FDiffTable[256 + int(AlphaComponent(n)) - int(AlphaComponent(k))];
    }
    if (sum >= FBest) return;
  }
  FBest = sum;
  FBestPoint = c;
}

void TResynthesizer::SynthesizePoint(TPoint p, int64_t k) {
  // (The status may have been set from outside: the walk reads it as it is.)
  FKnownListed = false;
  FKnown = TCoordList();
  SynthesizeAt(p, k);
}

void TResynthesizer::SynthesizeAt(TPoint p, int64_t k) {
  TStatusRec& at = FStatus.At(p.X, p.Y);
  if (!at.HasValue && FKnownListed) {
    if (FKnown.size() < FKnownLimit) {
      FKnown.push_back(p);
    } else {
      FKnownListed = false;
      FKnown = TCoordList();
    }
  }
  at.HasValue = true;
  if (FKnownListed)
    FindNeighborsAmongKnown(p);
  else
    WalkForNeighbors(p);
  FBest = 0x40000000;

  // Candidates suggested by the neighbours' sources: the input pixel that
  // stands to the neighbour's source as p stands to the neighbour.
  const int cw = FCorpus.Width(), ch = FCorpus.Height();
  const uint32_t mark = static_cast<uint32_t>(k + 1);
  for (int i = 0; i < FNNeighbors && FBest != 0; ++i) {
    const TStatusRec& s = FNeighborStatuses[i];
    if (!s.HasSource) continue;
    const TPoint c{s.Source.X - FNeighbors[i].X, s.Source.Y - FNeighbors[i].Y};
    if (c.X < 0 || c.Y < 0 || c.X >= cw || c.Y >= ch) continue;
    const size_t at = static_cast<size_t>(c.Y) * cw + c.X;
    if (FCorpusMask[at] == 0 || FTried[at] == mark) continue;
    TryPoint(c);
    FTried[at] = mark;
  }

  // Random candidates, from anywhere in the input.
  FRandom->Randomize();
  const int64_t corpusCount = static_cast<int64_t>(FCorpusPoints.size());
  for (int t = 0; t < FTrys && FBest != 0; ++t) TryPoint(FCorpusPoints[RandomIndex(*FRandom, corpusCount)]);

  FData.SetPixelS(p.X, p.Y, FCorpus.PixelS(FBestPoint.X, FBestPoint.Y));
  TStatusRec& s = FStatus.At(p.X, p.Y);
  s.HasSource = true;
  s.Source = FBestPoint;
}

int64_t TResynthesizer::DataPointCount() const {
  int64_t total = static_cast<int64_t>(FDataPoints.size());
  for (int64_t n : FPasses) total += n;
  return total;
}

TCoordList TResynthesizer::DataPoints() const {
  TCoordList all(FDataPoints);
  for (int64_t n : FPasses) all.insert(all.end(), FDataPoints.begin(), FDataPoints.begin() + static_cast<ptrdiff_t>(n));
  return all;
}

void TResynthesizer::ReleaseWork() {
  FStatus = TStatus();
  FDataPoints = TCoordList();
  FCorpusPoints = TCoordList();
  FSortedOffsets = TCoordList();
  FKnown = TCoordList();
  FKnownListed = false;
  FFarther = TCoordList();
  FDataMask = decltype(FDataMask)();
  FCorpusMask = decltype(FCorpusMask)();
  FTried = decltype(FTried)();
  FPasses = std::vector<int64_t>();
}

TResynthResult TResynthesizer::Run(TBitmap32& dest, const TByteMap* dataMask, const TByteMap* corpusMask) {
  const TResynthResult r = Prepare(dataMask, corpusMask);
  if (r != TResynthResult::Done) return r;
  // The run may take minutes: the program answers meanwhile, and the user
  // can stop it. A point costs from microseconds to milliseconds (the first
  // ones, with few known pixels, look far for neighbours), so the program
  // is asked by the clock.
  TPacedPoll poll;
  // The list backwards: the last refinement pass first, the shuffled points
  // last; k counts down over the whole list.
  int64_t k = DataPointCount();
  for (size_t g = FPasses.size() + 1; g-- > 0;) {
    const int64_t n = g == 0 ? int64_t(FDataPoints.size()) : FPasses[g - 1];
    for (int64_t i = n - 1; i >= 0; --i) {
      --k;
      if (k % 10000 == 0) Progress().StepIt();
      if (poll.Stop()) {
        FTried.clear();
        return TResynthResult::Stopped;
      }
      SynthesizeAt(FDataPoints[static_cast<size_t>(i)], k);
    }
  }
  dest.Assign(FData);
  FTried.clear();
  FTried.shrink_to_fit();
  return TResynthResult::Done;
}

}  // namespace qtx
