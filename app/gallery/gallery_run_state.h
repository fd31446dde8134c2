// The run state of the filter gallery: the bitmaps an effect run reads and
// writes, the hidden stage canvas a stage run composes its output on, the
// preview geometry and the run flags. One object, shared by the dispatcher,
// the effect wrappers, the stage editor's runs and the finishing passes; the
// window mirrors the parts it shows (preview, buttons).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/effect_conventions.h"
#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

// A layer of the stage canvas: its bitmap placed at Location (in pixels of
// the canvas bitmap as it was when the layer was added).
struct TStageLayer {
  TBitmap32 Bitmap;
  TFloatRect Location;
};

// The hidden picture of a stage run: a base bitmap, drawn by its draw mode
// (blend), and the stage layers over it in the order added, each drawn by its
// bitmap's draw mode (custom: its blend combiner and master alpha).
class TStageCanvas {
 public:
  TBitmap32 Bitmap;

  int LayerCount() const { return static_cast<int>(FLayers.size()); }
  TStageLayer& Layer(int index) { return *FLayers[index]; }
  // A new layer on top (empty bitmap); the canvas owns it.
  TStageLayer& AddLayer();
  // Removes every layer.
  void ClearLayers() { FLayers.clear(); }

  // Paints the canvas over the whole of `dst`, on what `dst` holds: the base
  // bitmap stretched over it, then each layer stretched into its location
  // scaled from the base bitmap's size to dst's.
  void PaintTo(TBitmap32& dst) const;

 private:
  std::vector<std::unique_ptr<TStageLayer>> FLayers;
};

struct TGalleryRunState {
  // ---------------------------------------------------------------- run bitmaps
  // The selected layer's bitmap (or the background) as the gallery got it.
  TBitmap32 OriginalBitmap;
  // The input of the wrapper being called.
  TBitmap32 SourceBitmap;
  // The output of the wrapper; every wrapper writes its result here.
  TBitmap32 ResultBitmap;
  // The input of the distortions that may need more room.
  TBitmap32 ExpandedSource;
  // The copy of ResultBitmap the make-seamless pass works from.
  TBitmap32 UnseamedResult;
  // The work buffers "Buffer#1" to "Buffer#3" of a stage run (n = 1 .. 3).
  std::array<TBitmap32, 3> BufferBitmaps;
  TBitmap32& BufferBitmap(int n) { return BufferBitmaps[static_cast<size_t>(n - 1)]; }
  // The canvas a stage run composes its output on, and the layer that takes
  // the current stage output (nullptr: the canvas bitmap takes it).
  TStageCanvas StageCanvas;
  TStageLayer* StageLayer = nullptr;

  // ---------------------------------------------------------------- preview
  // The picture of the preview control.
  TBitmap32 PreviewBitmap;
  // Side of the image area the preview shows (and the value kept while the
  // texture generator renders off-screen), and the size shown.
  int PreviewSize = 300;
  int SavedPreviewSize = 300;
  int PreviewWidth = 0;
  int PreviewHeight = 0;
  // The part of the image shown; PreviewCropped when that is not all of it.
  TRect PreviewRect;
  bool PreviewCropped = false;

  // The selected layer's location when the gallery was shown.
  TFloatRect LayerLocation;

  // ---------------------------------------------------------------- picture files the user chose
  // "Load texture from file." of the Texture page: replaces the texture of
  // every named texture effect until another effect is picked in the combo box.
  std::string TextureFile;
  // The Glass page's own texture file (its combo box then has no selection).
  std::string GlassTextureFile;
  // The Halftone page's mask file (its combo box then has no selection); kept
  // for the program's life.
  std::string HalftoneMaskFile;

  // ---------------------------------------------------------------- flags
  bool GalleryReady = false;      // the gallery is built; no run starts before
  bool GalleryCancelled = false;  // Cancel was pressed; no run starts
  bool GalleryAccepted = false;   // OK was pressed
  bool FilterRunning = false;     // a run is in progress
  bool FilterAbort = false;       // the current run must stop
  bool StopRequested = false;     // the user stopped it (F4): no stage restart
  // The program stopped the run: the user acted while it went on (a key, a
  // click, a close), which is taken once the run has unwound.
  bool StoppedForInput = false;
  bool GenerateRun = false;       // the stage list renders the whole image for the document
  // A preview run whose stages work on the whole image, as Generate's do: a
  // distortion that reads around the shown part follows another stage. The
  // preview then shows the shown part of that result.
  bool WholeImagePreview = false;
  bool LibraryRendering = false;  // the library submission renders its pictures
  bool SkipNextRun = false;       // the next dispatcher call only clears this
  bool ShowingBefore = false;     // the compare button shows the picture before the effect
  bool StageScalingOff = false;   // stage parameters are not scaled by the image size
  bool FilterRunForDocument = false;  // RunFilter runs for the texture generator into a document
  int RunDepth = 0;
  // The untranslated name given to the last dispatcher call.
  std::string LastEffectName;
  // The gallery was opened through the user interface; it was opened modally.
  bool FlagFocused = false;
  bool FlagModal = false;

  // Dispatcher runs on the stack (0 or 1), and a closing of the gallery that
  // waits until the run has unwound (with the closing's `fromWindow`).
  int RunsOnStack = 0;
  bool ClosePending = false;
  bool ClosePendingFromWindow = false;

  // ---------------------------------------------------------------- controls the run switches
  bool UndoButtonEnabled = false;
  std::string UndoButtonCaption = "Undo";
  // btnFUndo, btnFRedo, btnNew and btnDelete of the stage editor.
  bool StageButtonsEnabled = true;
  bool LibraryButtonEnabled = true;
  std::string GenerateButtonCaption = "&Generate";

  // The stages of this run work on the whole image (a Generate run, or a
  // preview run on the whole image), not on the part the preview shows.
  bool StagesOnWholeImage() const { return GenerateRun || WholeImagePreview; }

  // What the effect routines read of the stage editor (synchronised with the
  // flags above before every wrapper call).
  TStageState Stage;

  // The flags of a showing gallery: nothing cancelled, accepted, running or
  // stopped, the compare button off, the stage buttons on, the run depth 0,
  // the transforms back to the preview part; then the gallery is ready.
  void Shown();
  // OriginalBitmap, ExpandedSource, SourceBitmap and ResultBitmap released
  // (size 0 x 0), as the gallery closes.
  void ReleaseBitmaps();
};

}  // namespace qtx
