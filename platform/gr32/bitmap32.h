// TBitmap32: the 32-bit pixel buffer of every image, layer, buffer and preview.
//
// Pixels lie row after row, Width pixels a row, row 0 at the top, each a
// TColor32 (B, G, R, A in memory). Sizes that change start transparent black;
// setting the size a bitmap already has keeps its pixels.
//
// Drawing one bitmap onto another follows the source's DrawMode:
//  - dmOpaque copies all four bytes;
//  - dmBlend composites the source over the target by the source's alpha
//    scaled by MasterAlpha (MergeRegEx);
//  - dmCustom calls OnPixelCombine(F, B, MasterAlpha) for every pixel (no
//    handler: the target stays as it is); large draws call it from several
//    threads at once, so a combine routine must depend on its arguments only;
//  - dmTransparent copies every source pixel except those equal to its
//    OuterColor.
// Stretched draws and transformations sample the source with its Resampler.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <new>
#include <utility>
#include <vector>

#include "gr32/color32.h"
#include "gr32/geometry.h"
#include "gr32/resampler.h"

namespace qtx {

// The stored values of the draw modes are part of the document format.
enum TDrawMode : uint8_t { dmOpaque = 0, dmBlend = 1, dmCustom = 2, dmTransparent = 3 };

// How PixelW reads outside the bitmap.
enum TWrapMode : uint8_t { wmClamp = 0, wmRepeat = 1, wmMirror = 2 };

// The memory of pixel buffers, zero on return. Large ones come straight from
// the system as fresh pages (already zero), given to the buffer up front on
// several threads where the system can (unless `sparse`: then each page
// comes when it is first written), and go back to it when freed. Whole
// buffers and sparse ones come in huge pages where the system has them;
// `scattered` ones (sparse, written a row here and a row there) in small
// pages, so that a row written costs about its own bytes. Some systems make
// a page real when it is first read, too: a sparse buffer is cheap only
// where it is neither written nor read.
void* AllocatePixelMemory(size_t bytes, bool sparse = false, bool scattered = false);
void FreePixelMemory(void* p, size_t bytes);

// The pixels of a bitmap: a fixed count of them, all zero (transparent black)
// when made. The zeros are the system's own, never written again. Its size changes only by replacing it with another
// buffer: no pixel of an earlier picture can show through. A copy is made on
// several threads. Throws std::bad_alloc when the memory cannot be had.
//
// The buffer knows whether it is still blank: every pixel the zero it was
// made with. Any access that could write (every non-const access to the
// pixels, whether it writes or not) ends that for good, so the answer never
// errs towards blank. A blank buffer can be drawn without reading it, which
// matters on systems where reading a page never written makes it real.
class TPixelBuffer {
 public:
  TPixelBuffer() = default;
  // `sparse`, `scattered`: memory taken only where pixels are written (AllocatePixelMemory).
  explicit TPixelBuffer(size_t count, bool sparse = false, bool scattered = false);
  // A copy of a blank buffer is blank, made without copying (and sparse).
  TPixelBuffer(const TPixelBuffer& other);
  TPixelBuffer(TPixelBuffer&& other) noexcept { swap(other); }
  TPixelBuffer& operator=(const TPixelBuffer& other);
  TPixelBuffer& operator=(TPixelBuffer&& other) noexcept {
    TPixelBuffer(std::move(other)).swap(*this);
    return *this;
  }
  ~TPixelBuffer() { FreePixelMemory(FData, FCount * sizeof(TColor32)); }

  void swap(TPixelBuffer& other) noexcept {
    std::swap(FData, other.FData);
    std::swap(FCount, other.FCount);
    const bool blank = Blank();
    FBlank.store(other.Blank(), std::memory_order_relaxed);
    other.FBlank.store(blank, std::memory_order_relaxed);
  }
  friend void swap(TPixelBuffer& a, TPixelBuffer& b) noexcept { a.swap(b); }

  size_t size() const { return FCount; }
  // Every pixel is still the zero the buffer was made with.
  bool Blank() const { return FBlank.load(std::memory_order_relaxed); }
  TColor32* data() { return Touched(); }
  const TColor32* data() const { return FData; }
  TColor32* begin() { return Touched(); }
  TColor32* end() { return Touched() + FCount; }
  const TColor32* begin() const { return FData; }
  const TColor32* end() const { return FData + FCount; }
  TColor32& operator[](size_t i) { return Touched()[i]; }
  const TColor32& operator[](size_t i) const { return FData[i]; }

 private:
  // The pixels for an access that may write: the buffer is no longer blank.
  // Loops on several threads reach here at once, hence the atomic flag,
  // written only once.
  TColor32* Touched() {
    if (FBlank.load(std::memory_order_relaxed)) FBlank.store(false, std::memory_order_relaxed);
    return FData;
  }

  TColor32* FData = nullptr;
  size_t FCount = 0;
  std::atomic<bool> FBlank{true};
};

// Memory on whole cache lines, for the working rows of the pixel loops: a
// 64-byte vector load from a multiple of 16 floats then never straddles two
// lines.
template <class T>
struct TCacheLineAllocator {
  using value_type = T;
  TCacheLineAllocator() = default;
  template <class U>
  TCacheLineAllocator(const TCacheLineAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
  friend bool operator==(const TCacheLineAllocator&, const TCacheLineAllocator&) { return true; }
};
using TLineFloats = std::vector<float, TCacheLineAllocator<float>>;

// A bitmap of that size cannot be held (too large, or out of memory).
class EBitmapSizeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBitmap32 {
 public:
  // The largest side and pixel count a bitmap accepts.
  static constexpr int kMaxSide = 1 << 18;
  static constexpr int64_t kMaxPixels = int64_t(1) << 29;  // 2 GiB of pixels

  TBitmap32() = default;
  TBitmap32(int width, int height) { SetSize(width, height); }

  // A copy takes the size, the pixels and the drawing properties (draw mode,
  // master alpha, combiner, outer colour, wrap mode, resampler); the clip
  // rectangle becomes the whole bitmap. Change listeners are not copied.
  TBitmap32(const TBitmap32& other) { Assign(other); }
  TBitmap32& operator=(const TBitmap32& other) {
    Assign(other);
    return *this;
  }
  // A move takes the same as a copy, the pixels without copying them: the
  // other bitmap is left empty (0 x 0), its drawing properties and listeners
  // as they were. An assignment tells this bitmap's listeners, as Assign does.
  TBitmap32(TBitmap32&& other) noexcept { TakeFrom(other); }
  TBitmap32& operator=(TBitmap32&& other) {
    if (this != &other) {
      TakeFrom(other);
      Changed();
    }
    return *this;
  }

  // --- size ---
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }
  // A new size starts transparent black; the same size keeps the pixels.
  // Negative sides count as 0. Throws EBitmapSizeError for sizes it cannot hold;
  // the bitmap is then unchanged.
  void SetSize(int width, int height);
  // The same for a bitmap that stays mostly transparent black, or is written
  // in parts: its memory is taken from the system only where pixels are
  // written (large bitmaps), so an empty background under a picture costs
  // next to nothing. Always new pixels, also at the same size. `scattered`:
  // rows written far apart (AllocatePixelMemory).
  void SetSizeSparse(int width, int height, bool scattered = false);
  // Frees the pixels (size 0 x 0).
  void Delete() { SetSize(0, 0); }
  // Every pixel is known to be transparent black: none has been open to a
  // write since the size last changed (SetSize to a new size, SetSizeSparse)
  // or since the pixels came from another blank bitmap. Any non-const access
  // to the pixels (Bits, ScanLine, PixelPtr, every drawing call) ends it.
  // Drawing a blank bitmap onto another does not read it.
  bool KnownBlank() const { return FBits.Blank(); }

  // Size, pixels and drawing properties of another bitmap.
  void Assign(const TBitmap32& other);
  // Size and pixels of another bitmap; this bitmap keeps its own drawing
  // properties (a layer keeps its draw mode, master alpha and combiner).
  void AssignPixels(const TBitmap32& other);
  // Exchanges size and pixels with another bitmap without copying them; the
  // drawing properties stay with each bitmap.
  void SwapPixels(TBitmap32& other);

  // --- drawing properties ---
  TDrawMode DrawMode = dmOpaque;
  uint8_t MasterAlpha = 255;
  TPixelCombineEvent OnPixelCombine = nullptr;
  TColor32 OuterColor = 0;
  TWrapMode WrapMode = wmClamp;
  TResampler Resampler;  // nearest unless set

  // The edge-safe accessors keep to this rectangle; the whole bitmap unless set.
  const TRect& ClipRect() const { return FClipRect; }
  void SetClipRect(const TRect& r) { FClipRect = IntersectRect(r, BoundsRect()); }
  void ResetClipRect() { FClipRect = BoundsRect(); }

  // --- raw pixels ---
  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  TColor32* ScanLine(int y) { return FBits.data() + static_cast<size_t>(y) * FWidth; }
  const TColor32* ScanLine(int y) const { return FBits.data() + static_cast<size_t>(y) * FWidth; }
  TColor32* PixelPtr(int x, int y) { return ScanLine(y) + x; }
  const TColor32* PixelPtr(int x, int y) const { return ScanLine(y) + x; }

  // --- pixel access ---
  // Unchecked: (x, y) must lie inside the bitmap.
  TColor32 Pixel(int x, int y) const { return FBits[static_cast<size_t>(y) * FWidth + x]; }
  void SetPixel(int x, int y, TColor32 c) { FBits[static_cast<size_t>(y) * FWidth + x] = c; }
  // Edge-safe: outside the clip rectangle a read gives OuterColor and a write does nothing.
  TColor32 PixelS(int x, int y) const { return FClipRect.Contains(x, y) ? Pixel(x, y) : OuterColor; }
  void SetPixelS(int x, int y, TColor32 c) {
    if (FClipRect.Contains(x, y)) SetPixel(x, y, c);
  }
  // Blended by c's alpha (MergeReg); the S form keeps to the clip rectangle.
  void SetPixelT(int x, int y, TColor32 c);
  void SetPixelTS(int x, int y, TColor32 c) {
    if (FClipRect.Contains(x, y)) SetPixelT(x, y, c);
  }
  // Read through WrapMode outside the bitmap (an empty bitmap gives OuterColor).
  TColor32 PixelW(int x, int y) const;
  // Sub-pixel reads: the four pixels around the position mixed bilinearly;
  // pixels outside the clip rectangle count as OuterColor. X form in 16.16.
  TColor32 PixelFS(float x, float y) const { return PixelXS(Fixed(x), Fixed(y)); }
  TColor32 PixelXS(TFixed x, TFixed y) const;
  // Sub-pixel writes: c blended into the four pixels around the position, each
  // with its bilinear share of c's alpha; whole-pixel positions blend into one
  // pixel. Pixels outside the clip rectangle are left out.
  void SetPixelFS(float x, float y, TColor32 c) { SetPixelXS(Fixed(x), Fixed(y), c); }
  void SetPixelXS(TFixed x, TFixed y, TColor32 c);

  // --- fills ---
  void Clear(TColor32 c = 0);
  // Every alpha := 255, colours kept.
  void ResetAlpha(uint8_t alpha = 255);
  // Rectangle (x1, y1)-(x2, y2), right and bottom excluded, clipped to the
  // clip rectangle. FillRectS writes c; FillRectTS blends it.
  void FillRectS(int x1, int y1, int x2, int y2, TColor32 c);
  void FillRectS(const TRect& r, TColor32 c) { FillRectS(r.Left, r.Top, r.Right, r.Bottom, c); }
  void FillRectTS(int x1, int y1, int x2, int y2, TColor32 c);
  // One-pixel outline of the rectangle (right and bottom excluded).
  void FrameRectS(int x1, int y1, int x2, int y2, TColor32 c);
  void FrameRectS(const TRect& r, TColor32 c) { FrameRectS(r.Left, r.Top, r.Right, r.Bottom, c); }
  // A bevel: contrast > 0 lightens the top and left edges and darkens the
  // bottom and right ones, by |contrast| percent; contrast < 0 the reverse.
  void RaiseRectTS(int x1, int y1, int x2, int y2, int contrast);

  // --- lines (clipped to the clip rectangle) ---
  // Rows and columns from the first coordinate to the second, both included.
  void HorzLineS(int x1, int y, int x2, TColor32 c);
  void HorzLineTS(int x1, int y, int x2, TColor32 c);
  void VertLineS(int x, int y1, int y2, TColor32 c);
  void VertLineTS(int x, int y1, int y2, TColor32 c);
  // Aliased line; the end point is drawn only when includeEnd is set.
  void LineS(int x1, int y1, int x2, int y2, TColor32 c, bool includeEnd = false);
  void LineTS(int x1, int y1, int x2, int y2, TColor32 c, bool includeEnd = false);
  // Anti-aliased lines blended by coverage and c's alpha (integer or float ends).
  void LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool includeEnd = false);
  void LineFS(float x1, float y1, float x2, float y2, TColor32 c, bool includeEnd = false);
  // Float line whose colour runs through the stipple pattern (StippleStep per pixel).
  void LineFSP(float x1, float y1, float x2, float y2, bool includeEnd = false);

  // The pen of the MoveTo/LineTo calls.
  TColor32 PenColor = clWhite32;
  void MoveTo(int x, int y) { FPenPos = TFloatPoint{double(x), double(y)}; }
  void MoveToF(float x, float y) { FPenPos = TFloatPoint{x, y}; }
  TFloatPoint PenPos() const { return FPenPos; }
  void LineToS(int x, int y);
  void LineToAS(int x, int y);
  void LineToFS(float x, float y);
  void LineToFSP(float x, float y);

  // Stipple pattern: the colour at StippleCounter mixes the two neighbouring
  // entries by the counter's fraction; each stippled pixel advances it by StippleStep.
  void SetStipple(std::vector<TColor32> pattern) { FStipple = std::move(pattern); }
  float StippleStep = 1.0f;
  float StippleCounter = 0.0f;
  TColor32 GetStippleColor();

  // --- copying between bitmaps (source's draw mode; clipped to the target) ---
  // The whole source, or its rectangle srcRect, 1:1 with its top-left at (x, y).
  void Draw(int x, int y, const TBitmap32& src);
  void Draw(int x, int y, const TRect& srcRect, const TBitmap32& src);
  // srcRect of the source stretched over dstRect of this bitmap with the
  // source's resampler; equal sizes copy 1:1.
  void Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src);
  // This bitmap drawn onto dst (the same calls seen from the source).
  void DrawTo(TBitmap32& dst, int x, int y) const { dst.Draw(x, y, *this); }
  void DrawTo(TBitmap32& dst, const TRect& dstRect) const { dst.Draw(dstRect, BoundsRect(), *this); }
  void DrawTo(TBitmap32& dst, const TRect& dstRect, const TRect& srcRect) const {
    dst.Draw(dstRect, srcRect, *this);
  }
  // Combines one run of source pixels into this bitmap at (x, y) with the
  // draw mode of `how` (its DrawMode, MasterAlpha, combiner, OuterColor).
  void CombineRun(int x, int y, const TColor32* src, int count, const TBitmap32& how);

  // --- whole-bitmap geometry ---
  void FlipHorz();
  void FlipVert();
  void Rotate90();   // a quarter turn clockwise; width and height swap
  void Rotate180();
  void Rotate270();  // a quarter turn counter-clockwise

  // --- change notification ---
  std::function<void()> OnChange;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  // Calls OnChange unless an update is open.
  void Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange();
  }

 private:
  // The size, pixels and drawing properties of `other`, which is left empty.
  void TakeFrom(TBitmap32& other) noexcept;
  // New pixels of the size, `sparse` and `scattered` as TPixelBuffer's.
  void Reallocate(int width, int height, bool sparse, bool scattered = false);
  // The drawing properties (mode, master alpha, combine handler, outer
  // colour, wrap mode, resampler) as another bitmap has them.
  void TakeDrawingProperties(const TBitmap32& other);
  // Draws a blank source into the target rectangle `d` without reading it,
  // where its draw mode allows: false when it must be drawn as any other.
  bool DrawBlank(const TRect& d, const TBitmap32& src);
  void BlendSpan(TColor32* p, int n, TColor32 c);
  template <typename Plot>
  void WalkLine(int x1, int y1, int x2, int y2, bool includeEnd, Plot plot);
  void WuLine(double x1, double y1, double x2, double y2, TColor32 c, bool includeEnd);

  int FWidth = 0, FHeight = 0;
  TPixelBuffer FBits;
  TRect FClipRect;
  TFloatPoint FPenPos;
  std::vector<TColor32> FStipple;
  int FUpdateCount = 0;
};

// GDI-style nearest copy of srcRect of src onto dstRect of dst, all four bytes.
// A rectangle whose left is greater than its right (or top greater than its
// bottom) has a negative extent and mirrors the copy: it covers the pixels from
// its first coordinate toward its second, first included, second excluded
// (left n-1, right -1 covers columns n-1 down to 0). Differing extents repeat
// or drop whole rows and columns. Pixels outside either bitmap are left out.
void StretchBltNearest(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect);

}  // namespace qtx
