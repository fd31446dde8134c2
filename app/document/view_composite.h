// The pictures a document window shows of its document at a view scale.
// Over an opaque background that is the composite alone (TDocument::PaintTo).
// A background with transparency is shown over the window's checkerboard:
// the composite built over the checkerboard's grey shows in the grey squares,
// the one built over its white in the white squares. The two differ only
// where something lets the base show through, so the one over white is kept
// only in the bands of rows where it differs and in the bands next to those,
// and there only on the rows the window reads to draw what it shows at its
// zoom (a few of every hundred when a large picture is fitted into it). Its
// other rows are never written and take no memory, and a picture without
// transparency costs one composite.
#pragma once

#include <cstdint>
#include <vector>

#include "document/document.h"
#include "gr32/bitmap32.h"

namespace qtx {

// Rows `First` to `Last` of a picture, both included.
struct TRowSpan {
  int First = 0, Last = -1;
  bool operator==(const TRowSpan&) const = default;
};

// The rows of a picture `height` rows high that a view reads for its row
// `y` when it draws the picture stretched over `targetHeight` rows from row
// `targetTop` on: the picture's row under the pixel's centre, and from a row
// above it to a row below the next, as far as the smooth and the nearest
// sampling reach. Rows past the picture's edges are not held to it.
TRowSpan ViewRowReads(int height, int targetTop, int targetHeight, int y);

// The rows ViewRowReads names for each row of the view from `areaTop` to
// `areaBottom` that a target covers: the one from `targetTop` on, or, tiled,
// it and the targets below it, one after another. One span a view row, in
// order, those of the rows before held to the picture.
std::vector<TRowSpan> ViewReads(int height, int targetTop, int targetHeight, bool tiled, int areaTop, int areaBottom);

class TViewComposite {
 public:
  // The rows of a band of the picture over white.
  static constexpr int kBandRows = 64;

  // Builds the pictures anew from the document; the one over white on every
  // row where it is kept.
  void Compose(const TDocument& doc, double viewScale);
  // The same, the picture over white only on the rows `reads` name (as
  // ViewReads gives them) where it is kept.
  void Compose(const TDocument& doc, double viewScale, const std::vector<TRowSpan>& reads);
  // Makes the picture over white on the rows `reads` name where it is kept
  // and not made yet, from the document as it is now (the window scrolled or
  // grew since it was composed). Rows made before that `reads` does not name
  // may go when many have come together: the picture over white never holds
  // more than about a quarter of the picture's rows beyond those `reads`
  // names. Nothing is made when the document's size is no longer the
  // pictures'.
  void MakeWhite(const TDocument& doc, const std::vector<TRowSpan>& reads);
  // Frees them.
  void Clear();

  // The picture at image size: the composite, built over the grey of the
  // checkerboard when the background has transparency.
  const TBitmap32& Picture() const { return FPicture; }
  // The picture built over white, at the same size, or empty when it shows
  // nothing the other does not (an opaque background, or nothing lets the
  // base show through). Only the rows WhiteMade names are made.
  const TBitmap32& White() const { return FWhite; }
  // Whether White() is made on every row from `first` to `last` (rows past
  // the picture's edges count as its edge rows).
  bool WhiteMade(int first, int last) const;
  // How many rows of White() are made.
  int WhiteRowsMade() const { return FRowsMade; }

 private:
  // Whether row `y` lies in a band where the picture over white is kept.
  bool Kept(int y) const { return FBandKept[size_t(y / kBandRows)] != 0; }
  // The rows of `reads` that are kept and not made, merged, each once.
  std::vector<TRowSpan> Missing(const std::vector<TRowSpan>& reads) const;
  // Writes rows `first` to `last` of the picture over white: composed from
  // the document in the bands where it differs, else copied from Picture().
  void MakeRows(const TDocument& doc, int first, int last);
  void SetRowsMade(int first, int last);

  TBitmap32 FPicture, FWhite;
  double FScale = 1.0;
  // Per band: the picture over white differs from the other there; it is
  // kept there or next to there.
  std::vector<uint8_t> FBandDiffers, FBandKept;
  // Per row: made in FWhite.
  std::vector<uint8_t> FRowMade;
  int FRowsMade = 0;
};

}  // namespace qtx
