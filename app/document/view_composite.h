// The pictures a document window shows of its document at a view scale.
// Over an opaque background that is the composite alone (TDocument::PaintTo).
// A background with transparency is shown over the window's checkerboard:
// the composite built over the checkerboard's grey shows in the grey squares,
// the one built over its white in the white squares. The two differ only
// where something lets the base show through, so the one over white is kept
// only in the bands of rows where it differs and in the bands next to those;
// its other rows are never written and take no memory, and a picture without
// transparency costs one composite.
#pragma once

#include <cstdint>
#include <vector>

#include "document/document.h"
#include "gr32/bitmap32.h"

namespace qtx {

class TViewComposite {
 public:
  // The rows of a band of the picture over white.
  static constexpr int kBandRows = 64;

  // Builds the pictures anew from the document.
  void Compose(const TDocument& doc, double viewScale);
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

 private:
  TBitmap32 FPicture, FWhite;
  std::vector<uint8_t> FBandMade;
};

}  // namespace qtx
