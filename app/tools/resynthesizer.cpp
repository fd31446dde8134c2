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

void TStatus::SetSize(int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FStatusArray.assign(static_cast<size_t>(FWidth) * FHeight, TStatusRec{});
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

// Nearer to (0, 0) first.
bool CompareByDistance(const TPoint& a, const TPoint& b) {
  return int64_t(a.X) * a.X + int64_t(a.Y) * a.Y < int64_t(b.X) * b.X + int64_t(b.Y) * b.Y;
}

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

void TResynthesizer::MakeSortedOffsets() {
  const int w = std::min(FData.Width(), FCorpus.Width());
  const int h = std::min(FData.Height(), FCorpus.Height());
  FSortedOffsets.clear();
  FSortedOffsets.reserve(static_cast<size_t>(2 * w - 1) * (2 * h - 1));
  for (int y = -(h - 1); y <= h - 1; ++y)
    for (int x = -(w - 1); x <= w - 1; ++x) FSortedOffsets.push_back({x, y});
  // Nearest first; equal distances keep the row-by-row order, so the list
  // (and with it the result) does not depend on the sort's implementation.
  std::stable_sort(FSortedOffsets.begin(), FSortedOffsets.end(), CompareByDistance);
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

  InitDataMask(dataMask);
  Progress().StepIt();

  const int w = FData.Width(), h = FData.Height();
  FStatus.SetSize(w, h);
  FDataPoints.clear();
  Progress().StepIt();

  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TStatusRec& s = FStatus.At(x, y);
      s.HasValue = false;
      s.HasSource = false;
      const uint8_t m = FDataMask[static_cast<size_t>(y) * w + x];
      if (FUseBorder && m == 0) s.HasValue = true;  // kept, and known to its neighbours
      if (m != 0) FDataPoints.push_back({x, y});
    }
  Progress().StepIt();

  InitCorpusMask(corpusMask);
  FCorpusPoints.clear();
  const int cw = FCorpus.Width(), ch = FCorpus.Height();
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      if (FCorpusMask[static_cast<size_t>(y) * cw + x] != 0) FCorpusPoints.push_back({x, y});
  Progress().StepIt();

  if (FCorpusPoints.empty()) return TResynthResult::InputTooSmall;
  if (FDataPoints.empty()) return TResynthResult::OutputTooSmall;

  MakeSortedOffsets();
  Progress().StepIt();
  // (The sort of a large picture's offsets takes a while.)
  Progress().Pump();
  if (Progress().Aborted()) return TResynthResult::Stopped;
  MakeDiffTables();
  Progress().StepIt();

  // The shuffle: every entry swaps with a drawn partner.
  FRandom->Randomize();
  const int64_t count = static_cast<int64_t>(FDataPoints.size());
  for (int64_t i = 0; i < count; ++i) {
    const int64_t j = RandomIndex(*FRandom, count);
    std::swap(FDataPoints[i], FDataPoints[j]);
  }
  Progress().StepIt();

  // Refinement passes: ever smaller groups of the first shuffled points are
  // synthesised again (they come first, as the list is walked backwards).
  int64_t n = count;
  while (n >= 1) {
    n = n * 3 / 4;
    for (int64_t i = 0; i < n; ++i) FDataPoints.push_back(FDataPoints[i]);
  }
  Progress().StepIt();

  FTried.assign(static_cast<size_t>(cw) * ch, 0);
  Progress().StepIt();
  return TResynthResult::Done;
}

void TResynthesizer::FindNeighbors(TPoint p) {
  FNNeighbors = 0;
  for (const TPoint& o : FSortedOffsets) {
    TPoint q{p.X + o.X, p.Y + o.Y};
    if (!WrapPoint(q)) continue;
    const TStatusRec& s = FStatus.At(q.X, q.Y);
    if (!s.HasValue) continue;
    if (++FNeighborsFound % 1000000 == 0) Progress().StepIt();
    FNeighbors[FNNeighbors] = o;
    FNeighborStatuses[FNNeighbors] = s;
    FNeighborValues[FNNeighbors] = FData.PixelS(q.X, q.Y);
    if (++FNNeighbors >= std::min(FNeighborsCount, kMaxNeighbors)) break;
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
  FStatus.At(p.X, p.Y).HasValue = true;
  FindNeighbors(p);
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

TResynthResult TResynthesizer::Run(TBitmap32& dest, const TByteMap* dataMask, const TByteMap* corpusMask) {
  const TResynthResult r = Prepare(dataMask, corpusMask);
  if (r != TResynthResult::Done) return r;
  // The run may take minutes: the program answers meanwhile, and the user
  // can stop it. A point costs from microseconds to milliseconds (the first
  // ones, with few known pixels, look far for neighbours), so the program
  // is asked by the clock.
  TPacedPoll poll;
  for (int64_t k = static_cast<int64_t>(FDataPoints.size()) - 1; k >= 0; --k) {
    if (k % 10000 == 0) Progress().StepIt();
    if (poll.Stop()) {
      FTried.clear();
      return TResynthResult::Stopped;
    }
    SynthesizePoint(FDataPoints[k], k);
  }
  dest.Assign(FData);
  FTried.clear();
  FTried.shrink_to_fit();
  return TResynthResult::Done;
}

}  // namespace qtx
