// TCal: the image operation engine.
//
// One object with a few working bitmaps and the operations that run on them.
// `bmap` is the working image: every operation reads and writes it unless
// stated otherwise, mostly with `tBufr` as scratch. `Prima` holds the visible
// result that callers take back. Outside a batch each operation publishes its
// result into `Prima`; inside a batch (BeginDraw .. EndDraw) only the end of
// the batch does. Every framed operation makes one progress step, in a batch
// too.
//
// The operations themselves are free functions in files per family
// (kernels, colour operations, resizing, seamless tiling); the methods here
// wrap them in the operation frame. Callers may read and fill the public
// bitmaps directly between operations.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/engine_host.h"
#include "engine/gradient_style.h"
#include "gr32/bitmap32.h"

namespace qtx {

// Windows colour value, $00BBGGRR.
using TColor = int32_t;

class TCal {
 public:
  // The engine as the program creates it: `bmap` and `Prima` 256 x 256 opaque
  // black, `GradBmp` 75 x 75. Without a host the engine runs headless.
  explicit TCal(IEngineHost* host = nullptr);
  TCal(const TCal&) = delete;
  TCal& operator=(const TCal&) = delete;

  void SetHost(IEngineHost* host) { FHost = host ? host : &NullEngineHost(); }

  // ---------------------------------------------------------------- fields
  TColor FBeginClr = 0x800000;  // two-colour gradients: start colour
  TColor FEndClr = 0xFFFF00;    // and end colour
  TGradientStyle FGradientStyle = gsVertical;
  int32_t FSteps = 255;
  bool F3D = false;  // never set; kept for the gradients
  int32_t FAngle = 0;

  TBitmap32 buf;                    // the MAP buffer (CopyToBuffer)
  TBitmap32 tBufr;                  // scratch; the caller's map for MapTexture2 / MapChromaTexture
  std::vector<int32_t> xval, yval;  // displacement maps of the plasma and marble operations
  TBitmap32 bmap;                   // the working image
  TBitmap32 GradBmp;                // the gradient bitmap

  // The bitmaps of the engine's three image components.
  TBitmap32 Prima;     // the visible result
  TBitmap32 imBuffer;  // display copy of the MAP buffer (blend mode); the map of MapTexture
  TBitmap32 imGrad;    // display copy of the last gradient

  bool PasteBuffertoImageEnabled = false;  // the MAP buffer holds an image
  bool PastetoImageEnabled = false;        // a gradient has been drawn
  bool Gradrawn = true;                    // gradient operations paste their result into the image

  std::array<float, 256> MapVal{};     // modulation table of the map texturing
  std::array<float, 256> MapVal2{};    // second table of MapChromaTexture
  std::array<int16_t, 256> LiteRay{};  // brightening curve of Lighten

  bool FastMode() const { return FFastMode; }

  // ---------------------------------------------------------------- batch mode
  void BeginDraw();
  // Ends the batch and publishes `bmap` into `Prima`.
  void EndDraw();
  // Ends the batch and leaves `Prima` alone (the caller places the result).
  void EndDrawLayers();

  // ---------------------------------------------------------------- MAP buffer
  // Sets `bmap` aside as the MAP buffer (`buf`, shown in `imBuffer` in blend mode).
  void CopyToBuffer();
  // `buf` back into `bmap` (and `Prima`).
  void PasteBufferToImage();
  // `GradBmp` into `bmap` (and `Prima`).
  void PasteGradientToImage();

  // ---------------------------------------------------------------- helpers
  // Each pixel's colour scaled to the tint by its largest channel; no frame.
  void TintMe(uint16_t rd, uint16_t gr, uint16_t bl);
  // `Prima` cleared to opaque black and copied into `bmap`; one progress step.
  void Erase();
  // `Prima` filled with $FF7F7F7F; no progress step.
  void TexErase();
  // Shrinks the work bitmaps to 10 x 10 (`Prima` only when its larger side exceeds 200).
  void ResetTmpBitmap();

  // ---------------------------------------------------------------- kernels (kernels.cpp)
  void SoftenMore();
  void SoftenLess();
  // Works on the given bitmap, not on `bmap`; progress step only.
  void SoftenVeryLess(TBitmap32& bmp);
  void EdgeMore();
  void EdgeLess();
  void EdgeEmbossMore();
  void ColorEmboss();
  void EdgeEmbossLess();
  void HiPass();
  void Sharpen();
  void SharpenMore();
  void UnshapMask();
  void Laplace();
  void Blur();
  void FindEdges();
  void GaussianSoft();
  void EdgeEmbossLess2(uint16_t z, uint16_t Direction);
  void FindEdgesLaplace();
  void GaussianBlur(double Amount);
  void EmBoss(int32_t GrayValue);
  void Relief(int32_t GrayValue, float Coeff, int32_t Direction);

  // ---------------------------------------------------------------- colour (colour_ops.cpp)
  void MapTexture(float Coeff);
  void MapTexture2(float Coeff);
  void MapChromaTexture(float Coeff, float hJitter, float sJitter, float vJitter, float rJitter, float gJitter,
                        float bJitter, float amount, bool Flag);
  void ColorRotate(int32_t Amount);
  void XORColor(TColor Color);
  void NotXORColor(TColor Color);
  void MaskColor(TColor Color);
  void MergeColor(TColor Color);
  void Negative();
  void Brighten();
  void Lighten();
  void Tint(TColor Color);
  void GrayScale();
  void ExchColor(TColor fCol, TColor tCol, uint16_t Tol);

  // ---------------------------------------------------------------- resizing (resize.cpp)
  void ReSizeSmooth(int W, int H);
  void ReSizeFast(int W, int H);
  // Edge smoothing of Src into Dst (nullptr: in place); progress step only.
  void AntiAliasPicture(TBitmap32& Src, TBitmap32* Dst);

  // ---------------------------------------------------------------- seamless (seamless.cpp)
  void SeamlessEdge(int32_t Amount);
  void SeamlessEdgeEx(float Amount);
  // Leaves its result in `Prima`; progress step only.
  void MakeSeamlessEx(int32_t AmountX, int32_t AmountY, bool FlagX, bool FlagY);
  void Seamless4Square();

  // ---------------------------------------------------------------- the operation frame
  // How much of the frame an operation runs: the busy cursor (outside a
  // batch), the publication of `bmap` into `Prima` (outside a batch) and the
  // progress step (always).
  enum class TFrame { Full, NoCursor, StepOnly, None };

  // Runs `work` inside the frame. When `work` throws, the cursor is put back
  // and neither the publication nor the step happens.
  template <typename Work>
  void Framed(TFrame frame, Work&& work);

 private:
  friend class TFrameScope;
  void PushBusy();
  void PopBusy();
  // `Prima` := `bmap`, then tell the host.
  void Publish();
  void SetPrima(const TBitmap32& from);

  IEngineHost* FHost;
  bool FFastMode = false;
  int FBusyDepth = 0;
};

// Closes a batch on every path: the destructor ends a batch that is still open
// (also when an operation in it threw), with EndDraw or EndDrawLayers as chosen.
class TDrawBatch {
 public:
  enum class TEnd { Draw, Layers };
  explicit TDrawBatch(TCal& cal, TEnd end = TEnd::Draw) : FCal(cal), FEnd(end) { FCal.BeginDraw(); }
  ~TDrawBatch() { End(); }
  TDrawBatch(const TDrawBatch&) = delete;
  TDrawBatch& operator=(const TDrawBatch&) = delete;
  // Ends the batch now (once).
  void End() {
    if (!FOpen) return;
    FOpen = false;
    if (FEnd == TEnd::Draw)
      FCal.EndDraw();
    else
      FCal.EndDrawLayers();
  }

 private:
  TCal& FCal;
  TEnd FEnd;
  bool FOpen = true;
};

// The cursor part of the frame as a scope: shown at the start (outside a
// batch), put back at the end on every path.
class TFrameScope {
 public:
  TFrameScope(TCal& cal, bool cursor) : FCal(cal), FCursor(cursor && !cal.FastMode()) {
    if (FCursor) FCal.PushBusy();
  }
  ~TFrameScope() {
    if (FCursor) FCal.PopBusy();
  }
  TFrameScope(const TFrameScope&) = delete;
  TFrameScope& operator=(const TFrameScope&) = delete;

 private:
  TCal& FCal;
  bool FCursor;
};

}  // namespace qtx

#include "progress/progress.h"

namespace qtx {

template <typename Work>
void TCal::Framed(TFrame frame, Work&& work) {
  {
    TFrameScope scope(*this, frame == TFrame::Full);
    work();
    if ((frame == TFrame::Full || frame == TFrame::NoCursor) && !FFastMode) Publish();
  }
  if (frame != TFrame::None) Progress().StepIt();
}

}  // namespace qtx
