// The resynthesizer: fills an output picture with new texture made from an
// input texture, pixel by pixel. Each output pixel takes the colour of the
// input pixel whose neighbourhood best matches the output pixel's already
// synthesised neighbourhood; the candidates are the input pixels suggested by
// the neighbours' own sources and a number of random input pixels. The output
// can be made tileable across either pair of edges.
//
// The caller fills Data() (the output, which also gives the size and, where
// a pixel is kept, its colour) and Corpus() (the input) and calls Run. The
// work is reproducible: with a generator that gives the same numbers, Run
// gives the same pixels (the order of every draw below is part of the result).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gr32/bitmap32.h"
#include "gr32/bytemap.h"
#include "gr32/pixel_memory.h"
#include "numerics/random.h"

namespace qtx {

class IProgress;

// The random numbers the resynthesizer draws.
class IResynthRandom {
 public:
  virtual ~IResynthRandom() = default;
  // A new start from the clock (before the shuffle, and again for every
  // point before its random tries).
  virtual void Randomize() = 0;
  // 0 <= result < range (range >= 1).
  virtual int Random(int range) = 0;
};

// The program's generator: each Randomize mixes the high-resolution clock
// into the state, so two points that start within one clock tick still draw
// different numbers.
class TClockResynthRandom : public IResynthRandom {
 public:
  TClockResynthRandom();
  void Randomize() override;
  int Random(int range) override;

 private:
  TRandomLcg FGenerator;
};

// A generator with a fixed start: Randomize keeps the sequence going, so one
// seed gives one result.
class TSeededResynthRandom : public IResynthRandom {
 public:
  explicit TSeededResynthRandom(uint32_t seed) { FGenerator.Seed = seed; }
  void Randomize() override {}
  int Random(int range) override;

 private:
  TRandomLcg FGenerator;
};

// What is known of one output pixel.
struct TStatusRec {
  bool HasValue = false;   // it has a colour to compare against
  bool HasSource = false;  // it was synthesised
  TPoint Source{-1, -1};   // the input pixel it was copied from
};

// One record per output pixel.
class TStatus {
 public:
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Every record reset to no value, no source, Source (-1, -1). The records
  // are made a piece at a time; `stop`, when given, is asked between two
  // pieces, and a true answer ends the work (false: the status is unusable).
  bool SetSize(int width, int height, const std::function<bool()>& stop = {});
  TStatusRec& At(int x, int y) { return FStatusArray[static_cast<size_t>(y) * FWidth + x]; }
  const TStatusRec& At(int x, int y) const { return FStatusArray[static_cast<size_t>(y) * FWidth + x]; }

 private:
  int FWidth = 0, FHeight = 0;
  std::vector<TStatusRec, TPixelMemoryAllocator<TStatusRec>> FStatusArray;
};

// A list of pixel positions or offsets, kept flat.
using TCoordList = std::vector<TPoint, TPixelMemoryAllocator<TPoint>>;

// What Run did.
enum class TResynthResult {
  Done,
  InputTooSmall,   // the input has no usable pixel
  OutputTooSmall,  // the output has no pixel to synthesise
  Stopped,         // the user stopped the run before its end (nothing written)
};

// The error text of a result ("" for Done).
const char* ResynthResultText(TResynthResult result);

class TResynthesizer {
 public:
  static constexpr int kMaxNeighbors = 1000;
  // The shuffle's partners and the random candidates are Random(n) mod the
  // list's count, one draw each, with n = kRandomRange for a list of at most
  // that many entries and n = the count for a longer one, so that every
  // entry of any list can be drawn.
  static constexpr int kRandomRange = 32767;
  // Tables are built with a sensitivity of at least this much.
  static constexpr double kMinAutism = 0.01;

  TResynthesizer();
  ~TResynthesizer();
  TResynthesizer(const TResynthesizer&) = delete;
  TResynthesizer& operator=(const TResynthesizer&) = delete;

  // The output being synthesised and the input texture; the caller fills
  // both before Run.
  TBitmap32& Data() { return FData; }
  TBitmap32& Corpus() { return FCorpus; }

  bool IsHorizTile() const { return FHTile; }
  void SetHorizTile(bool v) { FHTile = v; }
  bool IsVertTile() const { return FVTile; }
  void SetVertTile(bool v) { FVTile = v; }
  // Output pixels that are not synthesised (data mask 0) serve as known
  // neighbours with their present colour.
  bool IsUseBorder() const { return FUseBorder; }
  void SetUseBorder(bool v) { FUseBorder = v; }
  // Sensitivity to outliers: smaller values make small differences cost
  // almost as much as large ones.
  double Autism() const { return FAutism; }
  void SetAutism(double v) { FAutism = v; }
  double Map() const { return FMapWeight; }
  void SetMap(double v) { FMapWeight = v; }

  // The random generator (not owned; nullptr gives back the clock's).
  void SetRandom(IResynthRandom* random) { FRandom = random ? random : FClockRandom.get(); }
  // Where the progress steps go (not owned; nullptr: the program's).
  void SetProgress(IProgress* progress) { FProgress = progress; }

  // Synthesises Data from Corpus with the current options, then dest takes a
  // copy of Data. Without masks every output pixel is synthesised and every
  // input pixel may be used; a data mask (the output's size) marks with
  // non-zero the pixels to synthesise, a corpus mask (the input's size) the
  // input pixels that may be used. Without a usable input pixel or an output
  // pixel to synthesise nothing is synthesised and dest is left alone.
  // Throws std::invalid_argument for a mask of the wrong size.
  TResynthResult Run(TBitmap32& dest, const TByteMap* dataMask = nullptr, const TByteMap* corpusMask = nullptr);
  // Gives back the memory the last run worked in (the status, the point and
  // offset lists, the masks, the tried marks: several times the output's
  // pixels), without touching it again. Data and Corpus stay as they are.
  void ReleaseWork();

  // ---- the steps of Run, open for checking them one at a time ----

  // Masks, status, point lists, offsets and tables rebuilt, the points
  // shuffled and the refinement passes appended, the tried grid cleared.
  // It lets the program answer the user between its phases and within the
  // long ones (Stopped when the user asked to stop meanwhile).
  TResynthResult Prepare(const TByteMap* dataMask = nullptr, const TByteMap* corpusMask = nullptr);
  // One output point synthesised; k marks the corpus points tried for it.
  void SynthesizePoint(TPoint p, int64_t k);
  // The neighbourhood of p (entry 0 is p itself once it has a value): the
  // first known pixels met on the walk over the offsets in their order.
  void FindNeighbors(TPoint p);
  // Scores candidate c against the neighbourhood; a better score becomes
  // the best.
  void TryPoint(TPoint c);

  // The offsets a walk for neighbours takes, nearest to (0, 0) first and, at
  // one distance, in row order: the offsets (x, y) with |x| < the smaller
  // width and |y| < the smaller height of the output and the input. Only
  // the nearest of them are held (SortedOffsets, HeldOffsets() of them):
  // a walk that goes past them finds the rest from the known pixels.
  const TCoordList& SortedOffsets() const { return FSortedOffsets; }
  int64_t OffsetCount() const { return FOffsetCount; }
  // How many offsets Prepare holds (at most all of them): 0, the default,
  // for a quarter of the output's pixels but at least kHeldOffsetsMin.
  void SetHeldOffsets(int64_t count) { FHeldOffsets = count; }
  static constexpr int64_t kHeldOffsetsMin = 65536;
  // The points in the order Run walks them backwards: the shuffled output
  // points, then the refinement passes (ever smaller groups of the first
  // shuffled points again). Only the shuffled points are held; the passes
  // are walked over them.
  TCoordList DataPoints() const;
  int64_t DataPointCount() const;
  const TCoordList& ShuffledPoints() const { return FDataPoints; }
  const TCoordList& CorpusPoints() const { return FCorpusPoints; }
  TStatus& Status() { return FStatus; }
  int DiffTable(int difference) const { return FDiffTable[difference + 256]; }
  int MapDiffTable(int difference) const { return FMapDiffTable[difference + 256]; }
  int NNeighbors() const { return FNNeighbors; }
  TPoint Neighbor(int i) const { return FNeighbors[i]; }
  TColor32 NeighborValue(int i) const { return FNeighborValues[i]; }
  int Best() const { return FBest; }
  void SetBest(int best) { FBest = best; }
  TPoint BestPoint() const { return FBestPoint; }
  // Neighbour entries TryPoint has compared since Prepare (how far the
  // early exits cut the work).
  int64_t EntriesScored() const { return FEntriesScored; }

 private:
  void InitDataMask(const TByteMap* mask);
  void InitCorpusMask(const TByteMap* mask);
  // The nearest offsets into FSortedOffsets, polling between the bands it
  // makes them in; false when the user stopped the preparation.
  bool MakeSortedOffsets();
  void MakeDiffTables();
  // Lets the program answer the user; true when the user asked to stop.
  bool Polled();
  // FindNeighbors' two ways: the neighbours among the known pixels of
  // FKnown, and the walk over the held offsets, continued past them by
  // TakeFartherNeighbors.
  void SynthesizeAt(TPoint p, int64_t k);
  void FindNeighborsAmongKnown(TPoint p);
  void WalkForNeighbors(TPoint p);
  void TakeFartherNeighbors(TPoint p);
  // The offsets from p that lead to the known pixel q (wrapped where the
  // tiling allows); returns how many (at most 4).
  int OffsetsTo(TPoint p, TPoint q, TPoint* offsets) const;
  // The neighbour at offset o (q its pixel) appended.
  void AddNeighbor(TPoint o, TPoint q);
  int NeighborsWanted() const { return std::min(FNeighborsCount, kMaxNeighbors); }
  // Wraps q into the output where the tiling allows; false when it falls off.
  bool WrapPoint(TPoint& q) const;
  IProgress& Progress() const;

  std::array<int, 512> FDiffTable{};
  std::array<int, 512> FMapDiffTable{};
  int FInputBytes = 4, FMapBytes = 0, FMapPos = 4, FBytes = 4;
  TBitmap32 FData;
  std::vector<uint8_t, TPixelMemoryAllocator<uint8_t>> FDataMask;
  TBitmap32 FCorpus;
  std::vector<uint8_t, TPixelMemoryAllocator<uint8_t>> FCorpusMask;
  TStatus FStatus;
  TCoordList FDataPoints, FCorpusPoints, FSortedOffsets;
  std::vector<int64_t> FPasses;  // the sizes of the refinement passes, in order
  int FOffsetsX = 0, FOffsetsY = 0;  // |x| <= FOffsetsX, |y| <= FOffsetsY
  int64_t FOffsetCount = 0;
  int64_t FHeldOffsets = 0;
  // While few output pixels are known: every known pixel, so that a
  // neighbourhood is found from them rather than by a long walk over offsets
  // that lead nowhere. FKnownListed is false once they are too many (or
  // while the status may have been changed from outside Run).
  TCoordList FKnown;
  size_t FKnownLimit = 0;
  bool FKnownListed = false;
  // The nearest offsets found past the held ones, a heap while found.
  TCoordList FFarther;
  std::array<TPoint, kMaxNeighbors> FNeighbors{};
  std::array<TColor32, kMaxNeighbors> FNeighborValues{};
  std::array<TStatusRec, kMaxNeighbors> FNeighborStatuses{};
  int FNNeighbors = 0;
  int FNeighborsCount = 30;
  int FTrys = 200;
  int FBest = 0;
  TPoint FBestPoint{0, 0};
  bool FUseBorder = true, FHTile = true, FVTile = true;
  double FMapWeight = 0.5;
  double FAutism = 0.117;

  // Per corpus pixel: 1 + the index k of the last output point that tried
  // it (0: none).
  std::vector<uint32_t, TPixelMemoryAllocator<uint32_t>> FTried;
  int64_t FNeighborsFound = 0;
  int64_t FEntriesScored = 0;
  std::unique_ptr<IResynthRandom> FClockRandom;
  IResynthRandom* FRandom = nullptr;
  IProgress* FProgress = nullptr;
};

}  // namespace qtx
