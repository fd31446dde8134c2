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
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/generators.h"
#include "engine/gradient_style.h"
#include "engine/gradient_fill_model.h"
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
  IEngineHost& Host() const { return *FHost; }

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
  // Sets the flag alone, as callers that run a few operations without their
  // display steps do (no cursor change, nothing published); the next
  // EndDraw or EndDrawLayers clears it.
  void SetFastMode(bool on) { FFastMode = on; }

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

  // ---------------------------------------------------------------- geometry (geometry.cpp)
  // No frame: wrap-around shift of src by (Dx, Dy) into dst (nullptr or src: in place).
  void RollEx(TBitmap32& src, TBitmap32* dst, int32_t Dx, int32_t Dy);
  // No frame: Kx x Ky tiles of src in dst, resampled to vw x vh (0: dst's size).
  void Spread(const TBitmap32& src, TBitmap32& dst, int32_t Kx, int32_t Ky, int32_t vw, int32_t vh);
  // Wrap-around shifts: Amount > 0 moves left (up); 0 counts as 1; larger
  // than the image shifts by the remainder.
  void ScrollLR(int32_t Amount);
  void ScrollUD(int32_t Amount);
  // Mirrors; every alpha becomes 255.
  void MirrorLR();
  void MirrorUD();
  // No frame: a quarter turn clockwise of bmp (through `tBufr`).
  void Rot90(TBitmap32& bmp);
  void Rotate90();
  // Rotation about (W/2, H/2) with wrap-around sampling; the size is kept.
  void RotateAngle(int32_t Angle);
  // A rotation that keeps a square tile tileable; a non-square image gets a
  // message and nothing else. Runs a nested RotateAngle frame.
  void RotateSeamless(int32_t Angle);
  void Crop(int32_t aX, int32_t aY, int32_t zX, int32_t zY);
  // No frame: the displacement arrays from map's brightness, row stride `bmap`'s width.
  void MakeDeformation(std::vector<int32_t>& XRay, std::vector<int32_t>& YRay, int32_t Smoothness,
                       const TBitmap32& map);

  // ---------------------------------------------------------------- warps (warps.cpp)
  // Both sine waves first show `bmap` in `Prima`, in a batch too.
  void SineWaveUD(float Amount, int32_t Lenth, bool ckbxPeaks, bool ckbxWrap);
  void SineWaveLR(float Amount, int32_t Lenth, bool ckbxPeaks, bool ckbxWrap);
  void SineWaveBoth(float UDPk, int32_t UDHgt, float LRPk, int32_t LRHgt);
  // Draws two MainRandom numbers per pixel.
  void SineWaveBothRnd(float UDPk, int32_t UDHgt, float LRPk, int32_t LRHgt);
  void Twist(int32_t Amount);
  void FishEye(float Amount);
  // Asks first when `Prima` is not 256 x 256; Cancel does nothing at all.
  void Circular();
  void Astroid(int32_t Amount);

  // ---------------------------------------------------------------- mosaics and patterns (mosaics.cpp)
  void ConcRects(int32_t Amount);
  // Nothing at all (no frame) for Amount below 2.
  void Mosaic(int32_t Amount);
  // Nothing at all for Amount below 2 or above half the width or height.
  void CircleMosaic(int32_t Amount);
  void CycloidMosaic(int32_t Amount);
  void GradientBars(int32_t Amount);
  void Buttonize(int32_t Amount, TColor PenColor, TColor BrushColor);
  void Rainbow(int32_t Width, int32_t Height);
  // The formula pattern into `GradBmp` (formula_patterns.cpp); no frame of its
  // own, one progress step (its edge smoothing). Cl0, Cl1 carry TColor values.
  void DrawFractac(int32_t Width, int32_t Height, const std::string& Map, TColor32 Cl0, TColor32 Cl1, int32_t Value,
                   int32_t Stripes, int32_t Z);

  // ---------------------------------------------------------------- plasma, marble and noise (generators.cpp)
  // The plasma's state (PlasmaStride, PlasmaRange, PlasmaLevel) and the marble
  // tables persist between calls; callers of MakePlasma set PlasmaStride first.
  TPlasmaState Plasma;
  std::array<float, 256> MarbleSin{}, MarbleCos{};
  // No frame: a tileable plasma of |w| x |h| into BRay.
  void MakePlasma(std::vector<int32_t>& BRay, int32_t Smoothness, int32_t w, int32_t h);
  void DoPlasma(int32_t Amount);
  // Coloured through the gradient preset Map (a missing name keeps the
  // working gradient as it is).
  void DoPlasmaColor(int32_t Amount, const std::string& Map);
  void Marble(int32_t Grit, float Scale, int32_t Turb);
  // Nothing at all (no frame) for Grit 0; Scale and Turb have no effect.
  void MarblePlus(int32_t Grit, float Scale, int32_t Turb);
  // Works on B, deformed by a map made from M; progress step only, nothing
  // at all for Grit 0. clamp selects wrapping.
  void FilterMarble(TBitmap32& B, const TBitmap32& M, int32_t Grit, float Scale, int32_t Turb, bool clamp);
  void ColorNoise(int32_t Amount);
  void Spray(int32_t Amount);
  // Runs nested SineWaveUD and Seamless4Square frames: three steps in all.
  void Swizzle(int32_t Amount);

  // ---------------------------------------------------------------- gradients (gradients.cpp)
  // The style with ordinal Index (0..54); anything else gives gsVertical.
  static TGradientStyle SetGradientStyle(int Index);
  // A two-colour gradient into `GradBmp` at Width x Height (drawn at least
  // 100 x 100 and resampled), shown in `imGrad`; pasted into the image when
  // `Gradrawn`. No cursor and no progress step of its own.
  void DrawGradient(int Width, int Height, TColor GBeginColor, TColor GEndColor, int GStartAngle,
                    TGradientStyle GGradientStyle);
  // Internal: FGradientStyle over the whole of `GradBmp` at its current size.
  void RenderGradient();
  // `GradBmp` (MergeBuffer: `buf`) blended into `bmap` at Amount percent;
  // nothing at all before a gradient (a buffer) exists.
  void MergeGradient(int Amount);
  void MergeBuffer(int Amount);
  // The gradient control that makes the patterns of styles gsRadialC .. gsButterfly2.
  gradient_fill::TGradient Gradient;

  // ---------------------------------------------------------------- multi-stop gradients (multi_stop_gradients.cpp)
  // The gradient preset `Map` (looked up in the parameters dialog's list and
  // decoded into its gradient editor) in stripes; only the style's ordinal
  // 0..5 counts, as the layout. Stripes held to 1..30.
  void DrawGradient32(int Width, int Height, const std::string& Map, int Stripes, TGradientStyle GradientStyle);
  // The same from four stops; the colours are TColor values made opaque.
  void SetDrawGradient32(int Width, int Height, int Stripes, TColor32 Cl0, TColor32 Cl1, TColor32 Cl2, TColor32 Cl3,
                         float Pos0, float Pos1, float Pos2, float Pos3, TGradientStyle GradientStyle);
  // Internal: the working gradient into `GradBmp` at its current size.
  void DrawMultiStop(int Stripes, uint8_t Layout);
  // Internal: both entries above once their stops are loaded; small sizes are
  // drawn at 100 x 100 and scaled down so that the stripes keep their shape.
  void RenderMultiStop(int Width, int Height, int Stripes, TGradientStyle GradientStyle,
                       const std::function<void()>& LoadStops);
  // Internal: repeats the top-left cell of `GradBmp`.
  void TileStripes(int CellWidth, int CellHeight, int Count);
  // The gsLoad picture: the image source or the file the MAP record names.
  bool GetFile();
  void GradLoad();
  // The default picture "Gradient.jpg" of the texture folder.
  void GradInit();
  // The parameters dialog's button of the gsLoad style shows the gsLoad
  // picture (InitImageToolButton) or "Gradient.jpg" (ClearImageToolButton);
  // a picture that does not load leaves the button as it was.
  void InitImageToolButton();
  void ClearImageToolButton();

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

  // The gsLoad button's picture to the host, unless it is the file (with
  // its time of change) the button shows already.
  void ShowGsLoadPicture(const std::filesystem::path& file);

  IEngineHost* FHost;
  // What the host last showed on the gsLoad button: a file with its time of
  // change, or the image source by a sample of its pixels.
  std::string FGsLoadButtonFile;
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
