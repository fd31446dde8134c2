#include "document/view_composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qtx {

namespace {

bool SameRows(const TBitmap32& a, int top, const TBitmap32& band) {
  const size_t bytes = size_t(band.Width()) * size_t(band.Height()) * sizeof(TColor32);
  return std::memcmp(a.ScanLine(top), band.Bits(), bytes) == 0;
}

void CopyRows(const TColor32* from, TBitmap32& to, int top, int rows) {
  std::memcpy(to.ScanLine(top), from, size_t(to.Width()) * size_t(rows) * sizeof(TColor32));
}

// The runs of rows whose flag is set.
std::vector<TRowSpan> Runs(const std::vector<uint8_t>& flags) {
  std::vector<TRowSpan> runs;
  const int n = int(flags.size());
  for (int y = 0; y < n;) {
    if (!flags[size_t(y)]) {
      ++y;
      continue;
    }
    const int first = y;
    while (y < n && flags[size_t(y)]) ++y;
    runs.push_back({first, y - 1});
  }
  return runs;
}

}  // namespace

TRowSpan ViewRowReads(int height, int targetTop, int targetHeight, int y) {
  // The picture's row under the pixel's centre; the smooth and the nearest
  // sampling read from at most a row above it to a row below the next.
  const double at = (y + 0.5 - targetTop) * height / double(targetHeight) - 0.5;
  const int row = int(std::floor(at));
  return {row - 1, row + 2};
}

std::vector<TRowSpan> ViewReads(int height, int targetTop, int targetHeight, bool tiled, int areaTop, int areaBottom) {
  std::vector<TRowSpan> reads;
  if (targetHeight <= 0 || height <= 0) return reads;
  // Tiles side by side read the same rows: one row of tiles after another.
  for (int top = targetTop; top <= (tiled ? areaBottom : targetTop); top += targetHeight) {
    const int from = std::max(areaTop, top), to = std::min(areaBottom, top + targetHeight - 1);
    for (int y = from; y <= to; ++y) reads.push_back(ViewRowReads(height, top, targetHeight, y));
  }
  return reads;
}

void TViewComposite::Clear() {
  FPicture.Delete();
  FWhite.Delete();
  FBandDiffers.clear();
  FBandKept.clear();
  FRowMade.clear();
  FRowsMade = 0;
}

void TViewComposite::Compose(const TDocument& doc, double viewScale) {
  Compose(doc, viewScale, {TRowSpan{0, doc.Background.Height() - 1}});
}

void TViewComposite::Compose(const TDocument& doc, double viewScale, const std::vector<TRowSpan>& reads) {
  FWhite.Delete();
  FBandDiffers.clear();
  FBandKept.clear();
  FRowMade.clear();
  FRowsMade = 0;
  FScale = viewScale;
  if (doc.Background.DrawMode == dmOpaque) {
    doc.PaintTo(FPicture, true, viewScale);
    return;
  }
  doc.PaintOver(FPicture, kCheckerGrey, viewScale);
  const int height = FPicture.Height(), bands = (height + kBandRows - 1) / kBandRows;
  std::vector<uint8_t> wanted(size_t(height), 0);
  for (const TRowSpan& s : reads)
    for (int y = std::max(s.First, 0); y <= std::min(s.Last, height - 1); ++y) wanted[size_t(y)] = 1;
  // The picture over white a band at a time, its rows wanted kept where it differs.
  std::vector<uint8_t> differs(size_t(bands), 0);
  TBitmap32 band;
  for (int b = 0; b < bands; ++b) {
    const int top = b * kBandRows, rows = std::min(kBandRows, height - top);
    doc.PaintOverRows(band, top, rows, kCheckerWhite, viewScale);
    if (SameRows(FPicture, top, band)) continue;
    if (FWhite.Empty()) {
      FWhite.SetSizeSparse(FPicture.Width(), height, true);
      FRowMade.assign(size_t(height), 0);
    }
    differs[size_t(b)] = 1;
    for (int y = top; y < top + rows; ++y) {
      if (!wanted[size_t(y)]) continue;
      CopyRows(band.ScanLine(y - top), FWhite, y, 1);
      SetRowsMade(y, y);
    }
  }
  if (FWhite.Empty()) return;
  // The bands next to those hold what the grey picture holds there, so that
  // a view sampling across a band's edge reads made rows on both sides.
  FBandDiffers = differs;
  FBandKept = differs;
  for (int b = 0; b < bands; ++b)
    if ((b > 0 && differs[size_t(b - 1)]) || (b + 1 < bands && differs[size_t(b + 1)])) FBandKept[size_t(b)] = 1;
  for (const TRowSpan& s : Missing(reads)) MakeRows(doc, s.First, s.Last);
}

std::vector<TRowSpan> TViewComposite::Missing(const std::vector<TRowSpan>& reads) const {
  const int height = FWhite.Height();
  std::vector<uint8_t> missing(size_t(height), 0);
  for (const TRowSpan& s : reads)
    for (int y = std::max(s.First, 0); y <= std::min(s.Last, height - 1); ++y)
      if (Kept(y) && !FRowMade[size_t(y)]) missing[size_t(y)] = 1;
  return Runs(missing);
}

void TViewComposite::MakeWhite(const TDocument& doc, const std::vector<TRowSpan>& reads) {
  if (FWhite.Empty() || doc.Background.Width() != FWhite.Width() || doc.Background.Height() != FWhite.Height())
    return;
  std::vector<TRowSpan> missing = Missing(reads);
  if (missing.empty()) return;
  int adding = 0;
  for (const TRowSpan& s : missing) adding += s.Last - s.First + 1;
  // Rows of earlier scrolls go when they come to more than a quarter of the
  // picture: what the window reads now is made anew.
  const int height = FWhite.Height();
  if (FRowsMade + adding > height / 4) {
    int reading = 0;
    std::vector<uint8_t> read(size_t(height), 0);
    for (const TRowSpan& s : reads)
      for (int y = std::max(s.First, 0); y <= std::min(s.Last, height - 1); ++y)
        if (Kept(y) && !read[size_t(y)]) {
          read[size_t(y)] = 1;
          ++reading;
        }
    if (FRowsMade + adding > reading + height / 4) {
      FWhite.SetSizeSparse(FWhite.Width(), height, true);
      FRowMade.assign(size_t(height), 0);
      FRowsMade = 0;
      missing = Missing(reads);
    }
  }
  for (const TRowSpan& s : missing) MakeRows(doc, s.First, s.Last);
}

void TViewComposite::MakeRows(const TDocument& doc, int first, int last) {
  TBitmap32 rows;
  for (int y = first; y <= last;) {
    // A run of rows within one band.
    const int b = y / kBandRows, end = std::min(last, (b + 1) * kBandRows - 1), count = end - y + 1;
    if (FBandDiffers[size_t(b)]) {
      doc.PaintOverRows(rows, y, count, kCheckerWhite, FScale);
      CopyRows(rows.Bits(), FWhite, y, count);
    } else {
      CopyRows(FPicture.ScanLine(y), FWhite, y, count);
    }
    SetRowsMade(y, end);
    y = end + 1;
  }
}

void TViewComposite::SetRowsMade(int first, int last) {
  for (int y = first; y <= last; ++y) {
    if (FRowMade[size_t(y)]) continue;
    FRowMade[size_t(y)] = 1;
    ++FRowsMade;
  }
}

bool TViewComposite::WhiteMade(int first, int last) const {
  if (FWhite.Empty()) return false;
  const int bottom = FWhite.Height() - 1;
  first = std::clamp(first, 0, bottom);
  last = std::clamp(last, 0, bottom);
  for (int y = first; y <= last; ++y)
    if (!FRowMade[size_t(y)]) return false;
  return true;
}

}  // namespace qtx
