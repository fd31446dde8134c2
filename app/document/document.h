// The model of one open document: the background image, its layer
// collection, the selection, the round-trip marks and the undo store. The
// document window shows one; commands and tools change it. It is the state
// behind its own undo store: a snapshot is the whole document in the
// container format.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/layers.h"
#include "document/transform_layers.h"
#include "document/undo_store.h"
#include "gr32/bitmap32.h"

namespace qtx {

enum TMode { tmSelect, tmMakeSelect, tmAffine, tmProjective, tmBilinear };

// What shows through a background with transparency: squares of 8 pixels,
// grey where (x div 8 + y div 8) is even (the top-left square), else white.
inline constexpr int kCheckerSquare = 8;
inline constexpr TColor32 kCheckerGrey = 0xFFB0B0B0u;
inline constexpr TColor32 kCheckerWhite = 0xFFFFFFFFu;

class TDocument : public IState {
 public:
  // Undo snapshots of this document go into `workFolder`.
  explicit TDocument(const std::filesystem::path& workFolder);
  ~TDocument() override;

  // The background image ("Background" in the layer palette).
  TBitmap32 Background;

  // --- layer collection, bottom first: bitmap layers, then the mask overlay ---
  int LayerCount() const { return int(FLayers.size()); }
  TBitmapLayer* Layer(int index) const;
  // The layer's index in the collection, -1 when it is not there; found
  // through a table of the collection, so that a walk over the layers that
  // asks for each one's index stays linear in the layers.
  int IndexOf(const TBitmapLayer* layer) const;
  // Adds a bitmap layer of the given size at (0, 0) (-1, -1: the image's
  // size) below the mask overlay, with custom draw mode, the "Normal" blend
  // routine and a linear resampler, named "Layer " and its position; selects
  // it in select mode.
  TBitmapLayerPlus* NewBitmapLayer(int width, int height);
  // Adds a layer object as it is, at the top (or at `index`).
  TBitmapLayer* AddLayer(std::unique_ptr<TBitmapLayer> layer, int index = -1);
  // Moves a layer to a new index (held to the collection).
  void MoveLayer(int from, int to);
  // Removes and frees a layer (the selection and mask follow).
  void DeleteLayer(int index);
  // Frees every layer; no selection, no mask, no selection frame.
  void ClearLayers();
  // Takes over the layers of another collection (this one's are freed).
  void TakeLayers(std::vector<std::unique_ptr<TBitmapLayer>> layers);

  TMaskLayer* MaskLayer() const { return FMaskLayer; }
  void SetMaskLayer(TMaskLayer* mask) { FMaskLayer = mask; }

  // --- selection ---
  TBitmapLayer* Selection() const { return FSelection; }
  // Selects a layer of the collection, or none; nothing changes while a
  // selection rectangle is pending (Selector is not -1).
  void SetSelection(TBitmapLayer* layer);
  TBitmapLayerPlus* SelectedBitmapLayer() const { return dynamic_cast<TBitmapLayerPlus*>(FSelection); }
  // A tool edits the selected layer (the text tool): until it ends, the
  // user's clicks on the picture and on the layer palette's rows and the
  // Select Layer commands leave the selection as it is.
  bool SelectionHeld = false;
  // The selection frame exists from the first selection of a layer until the
  // collection is cleared, also when no layer is selected any more (the
  // container counts it).
  bool HasSelectionFrame() const { return FSelectionFrame; }
  // The selection and its frame as they were before a command that is taken
  // back (a layer of the collection, or none).
  void RestoreSelection(TBitmapLayer* layer, bool frame) {
    FSelection = layer && IndexOf(layer) >= 0 ? layer : nullptr;
    FSelectionFrame = frame;
  }
  // The bitmap image commands work on: the selected bitmap layer's, else the background.
  TBitmap32& TargetBitmap();

  // The composite picture at the image's size, as the document shows: over
  // an 8-pixel checkerboard when the background has transparency, the
  // background (an opaque one with its colours only, whatever its alpha
  // bytes hold), then every visible layer stretched into its location, each
  // by its draw mode. The result is opaque.
  // Flattening (forDisplay false) starts from opaque white instead. Layers
  // that are not scaled with the image are placed for a view at viewScale.
  void PaintTo(TBitmap32& dst, bool forDisplay = true, double viewScale = 1.0) const;
  // The same for `rows` rows of the composite from row `top` on (dst gets
  // the image's width and that many rows); the pixels equal those rows of
  // the whole composite.
  void PaintRows(TBitmap32& dst, int top, int rows, bool forDisplay = true, double viewScale = 1.0) const;
  // The same picture built over one opaque colour: the document window
  // builds it over the checkerboard's grey and over its white and shows
  // each through its own squares, which keep their size at every zoom.
  void PaintOver(TBitmap32& dst, TColor32 base, double viewScale) const;
  // PaintOver for `rows` rows from row `top` on; the pixels equal those rows
  // of PaintOver's picture.
  void PaintOverRows(TBitmap32& dst, int top, int rows, TColor32 base, double viewScale) const;

  // --- fields of the document window ---
  std::string FileName;
  int ImageWidth = 0, ImageHeight = 0;
  int Scale = 100;
  int ScaleIndex = 9;
  TMode Mode = tmSelect;
  int Selector = -1;
  bool FromHost = false;
  bool FromHost2 = false;
  std::string HostFileName;

  TUndoRedoState& UndoRedo() { return *FUndoRedo; }

  // The free transform at work on this document, or null: the frame with its
  // handles, holding the transformed copy that is drawn in the place of the
  // frame's target layer. It goes with its target layer.
  std::unique_ptr<TExtRubberBandLayer> ERBLayer;

  // Long work that draws into the document holds it (TDocumentHold): a
  // close asked for meanwhile waits until the work has let go.
  bool Held() const { return FHolds > 0; }

  // IState: the whole document through the container in undo mode. Both
  // step the program's progress sink (Progress()) as they go; completing the
  // bar is left to the command around them.
  void GetState(const std::filesystem::path& file) override;
  void SetState(const std::filesystem::path& file) override;

 private:
  // The background and every visible layer drawn onto `dst`, which holds the
  // composite's rows from row `top` on.
  void DrawContent(TBitmap32& dst, int top, double viewScale) const;

  // The collection changed other than at its top: IndexOf builds its table again.
  void LayersMoved() { FIndexBuilt = false; }

  std::vector<std::unique_ptr<TBitmapLayer>> FLayers;
  // Each layer's index, for IndexOf; built when it is first asked for after
  // a change and kept up to date while layers are added at the top.
  mutable std::unordered_map<const TBitmapLayer*, int> FIndex;
  mutable bool FIndexBuilt = false;
  TBitmapLayer* FSelection = nullptr;
  bool FSelectionFrame = false;
  TMaskLayer* FMaskLayer = nullptr;
  std::unique_ptr<TUndoRedoState> FUndoRedo;
  int FHolds = 0;
  friend class TDocumentHold;
};

// Holds a document for the life of the object (see TDocument::Held).
class TDocumentHold {
 public:
  explicit TDocumentHold(TDocument& doc) : FDoc(doc) { ++FDoc.FHolds; }
  ~TDocumentHold() { --FDoc.FHolds; }
  TDocumentHold(const TDocumentHold&) = delete;
  TDocumentHold& operator=(const TDocumentHold&) = delete;

 private:
  TDocument& FDoc;
};

// The name a layer is given when it is made ("Layer 3"), in the language in
// use; once given, the name is the layer's own and stays as it is.
std::string DefaultLayerName(int number);

}  // namespace qtx
