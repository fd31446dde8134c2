#include "document/view_composite.h"

#include <algorithm>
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

}  // namespace

void TViewComposite::Clear() {
  FPicture.Delete();
  FWhite.Delete();
  FBandMade.clear();
}

void TViewComposite::Compose(const TDocument& doc, double viewScale) {
  FWhite.Delete();
  FBandMade.clear();
  if (doc.Background.DrawMode == dmOpaque) {
    doc.PaintTo(FPicture, true, viewScale);
    return;
  }
  doc.PaintOver(FPicture, kCheckerGrey, viewScale);
  const int height = FPicture.Height(), bands = (height + kBandRows - 1) / kBandRows;
  // The picture over white a band at a time, kept where it differs.
  std::vector<uint8_t> differs(size_t(bands), 0);
  TBitmap32 band;
  for (int b = 0; b < bands; ++b) {
    const int top = b * kBandRows, rows = std::min(kBandRows, height - top);
    doc.PaintOverRows(band, top, rows, kCheckerWhite, viewScale);
    if (SameRows(FPicture, top, band)) continue;
    if (FWhite.Empty()) FWhite.SetSizeSparse(FPicture.Width(), height);
    CopyRows(band.Bits(), FWhite, top, rows);
    differs[size_t(b)] = 1;
  }
  if (FWhite.Empty()) return;
  // The bands next to those hold what the grey picture holds there, so that
  // a view sampling across a band's edge reads made rows on both sides.
  FBandMade = differs;
  for (int b = 0; b < bands; ++b) {
    const bool next = (b > 0 && differs[size_t(b - 1)]) || (b + 1 < bands && differs[size_t(b + 1)]);
    if (differs[size_t(b)] || !next) continue;
    const int top = b * kBandRows;
    CopyRows(FPicture.ScanLine(top), FWhite, top, std::min(kBandRows, height - top));
    FBandMade[size_t(b)] = 1;
  }
}

bool TViewComposite::WhiteMade(int first, int last) const {
  if (FWhite.Empty()) return false;
  const int bottom = FWhite.Height() - 1;
  first = std::clamp(first, 0, bottom) / kBandRows;
  last = std::clamp(last, 0, bottom) / kBandRows;
  for (int b = first; b <= last; ++b)
    if (!FBandMade[size_t(b)]) return false;
  return true;
}

}  // namespace qtx
