// The layer palette without its window: the rows shown for one document
// (the background in row 0 at the bottom, then one row per bitmap layer of
// the collection, bottom first), the selected row, the row thumbnails, and
// the palette's commands on the document.
//
// Row k (k >= 1) stands for the layer at collection index k - 1 as long as
// every layer below it has a row; the mask overlay and a pending selection
// layer get none. The window (TLayerPaletteForm) only mirrors these rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

enum TLayerProcessStage { lpsNone, lpsLayer, lpsMask };
enum TArrangeLayerMode { almBringToFront, almBringForward, almSendToBack, almSendBackward };

// ---------------------------------------------------------------- pictures

struct TThumbSize {
  int Width = 0, Height = 0;
  friend bool operator==(const TThumbSize&, const TThumbSize&) = default;
};

// The longest side of a reduced copy made by MakeThumbnail.
constexpr int kThumbnailMaxSide = 300;
// The largest row thumbnail.
constexpr int kRowThumbnailSize = 32;
// The row's size and the holders' widths (eye, stage, thumbnail, mask).
constexpr int kRowHeight = 42;
constexpr int kEyeHolderWidth = 24;
constexpr int kStageHolderWidth = 24;
constexpr int kThumbHolderWidth = 40;
constexpr int kMaskHolderWidth = 40;
// The selected row's colour: red 179, green 226, blue 255.
constexpr TColor32 kSelectedRowColor = 0xFFB3E2FFu;

// Width and height of MakeThumbnail's copy of a w x h picture: the picture's
// own size when its longer side is 299 or less; else the longer side 300 and
// the other Round(300 / r), r = longer / shorter in single precision.
TThumbSize ThumbnailSize(int w, int h);
// Thumb is resized to ThumbnailSize of Source and Source is drawn stretched
// into it (by Source's draw mode and resampler).
void MakeThumbnail(TBitmap32& thumb, const TBitmap32& source);
// 8 x 8 squares of white and grey (176), both with alpha 0; grey where bit 3
// of x equals bit 3 of y, so the top-left square is grey.
void PaintCheckerboard(TBitmap32& bitmap);
// The size a w x h copy takes in a thumbnail box of limit x limit: shrunk by
// the factor of the side (or the larger of the sides) that is too large,
// each side rounded and at least 1; unchanged when it fits.
TThumbSize FitThumbnailSize(int w, int h, int limit = kRowThumbnailSize);
// Top-left of a w x h control centred in a holder: holder div 2 - size div 2
// - 1 on each axis; `current` when the holder is smaller than the control.
TPoint CenterInHolder(int holderWidth, int holderHeight, int w, int h, TPoint current);
// The row thumbnail of a layer bitmap: a reduced copy (MakeThumbnail, the
// source drawn opaque, its draw mode restored after) fitted into 32 x 32
// and copied opaque.
void MakeRowThumbnail(TBitmap32& thumb, TBitmap32& source);
// What the thumbnail control shows: the checkerboard at the thumbnail's size
// with the thumbnail combined over it by the "Normal" layer blend; alpha 255.
void RenderRowThumbnail(const TBitmap32& thumb, TBitmap32& shown);

// ---------------------------------------------------------------- rows

struct TLayerRow {
  // The layer shown; nullptr for row 0 (the background).
  TBitmapLayer* AssociatedLayer = nullptr;
  std::string LayerName;
  bool IsSelected = true;
  bool IsLayerVisible = true;
  bool IsEnabledMask = false;
  int BlendModeIndex = 0;
  TPixelCombineEvent BlendModeEvent = nullptr;
  TLayerProcessStage LayerProcessStage = lpsLayer;
  uint8_t LayerMasterAlpha = 255;
  // The fitted thumbnail (at most 32 x 32).
  TBitmap32 Thumbnail;
};

// The rows of one document, row 0 at the bottom.
class TLayerPanelList {
 public:
  // Asks the delete question; true for OK.
  using TConfirm = std::function<bool(const std::string& text)>;

  explicit TLayerPanelList(TDocument& doc) : FDocument(doc) {}

  TDocument& AssociatedDocument() const { return FDocument; }
  int Count() const { return int(FRows.size()); }
  const TLayerRow& Row(int index) const { return FRows[size_t(index)]; }
  // The layer of the selected row; nullptr for the background row.
  TBitmapLayer* SelectedLayer() const { return FSelectedLayer; }
  int SelectedIndex() const { return FSelectedIndex; }
  const TLayerRow* SelectedPanel() const {
    return FSelectedIndex >= 0 && FSelectedIndex < Count() ? &FRows[size_t(FSelectedIndex)] : nullptr;
  }

  // A new selected row for `layer` (nullptr: the background), named "Layer "
  // and the running count (0 for the first row): inserted just above the
  // selected row when that is neither the background nor the top row, else
  // at the top. The layer's bitmap draws in custom mode from now on. Returns
  // the row's index.
  int CreateBitmapLayerPanel(TBitmapLayer* layer);
  // Selects row `index` without touching the document; ignored for the
  // selected index and for indexes beyond the rows.
  void MainPanelSelect(int index);
  // A click on a row (name, panel or thumbnail): selects it and makes its
  // layer the document's selection. False when nothing changed (also while
  // a tool holds the document's selection).
  bool RowClick(int index);
  // A click on a row's thumbnail: back to layer editing, then RowClick.
  bool LayerThumbnailClick(int index);
  // A click on a row's eye: the layer's visibility flips (never the
  // background's). No undo point. False when nothing changed.
  bool EyeClick(int index);
  // The row side of deleting the selected layer: asks `confirm` (not for the
  // background row or a list of one row) and removes the row on OK. The
  // caller then deletes the layer.
  bool DeleteSelectedLayer(const TConfirm& confirm);
  // Moves the selected layer in the document (the mask overlay kept on top)
  // and its row. Nothing for the background row.
  void ArrangeSelectedLayer(TArrangeLayerMode mode);
  void SetLayerName(int index, const std::string& name);
  // Redraws a row's thumbnail from its layer (row 0: from the background).
  void UpdateLayerThumbnail(int index);
  // Every row's visibility taken from its layer again.
  void RefreshRows();

  // Rows made one after another while it lives (the rows of a whole
  // document) settle the marks and the visibility of every row once, when
  // it ends, instead of after each row: the rows come out as they would one
  // by one, in time linear in the rows.
  class TRowsBatch {
   public:
    explicit TRowsBatch(TLayerPanelList& list) : FList(list) { FList.FBatch = true; }
    ~TRowsBatch();
    TRowsBatch(const TRowsBatch&) = delete;
    TRowsBatch& operator=(const TRowsBatch&) = delete;

   private:
    TLayerPanelList& FList;
  };

 private:
  bool ValidRow(int index) const { return index >= 0 && index < Count(); }
  // The row's layer when it still belongs to the document.
  TBitmapLayer* LiveLayer(int index) const;
  void MarkOnly(int index);
  void AddRow(TLayerRow row, int at);

  TDocument& FDocument;
  std::vector<TLayerRow> FRows;
  TBitmapLayer* FSelectedLayer = nullptr;
  int FSelectedIndex = -1;
  int FLayerCount = -1;
  // Inside a TRowsBatch.
  bool FBatch = false;
};

// The rows the palette holds for the active document, rebuilt when the
// document or its layer set changes.
class TLayerPaletteModel {
 public:
  // The palette window has been shown and not closed since.
  bool FlagFocused = false;

  // Rebuilds the rows for `active` (nullptr: no document). Nothing when the
  // palette is not open, or when `flag` is set and `active` is shown already.
  // True when the rows were rebuilt or dropped.
  bool InitLayerPalette(TDocument* active, bool flag);
  // Redraws the selected row's thumbnail. True when one was redrawn.
  bool UpdateLayerPalette();
  // Forgets a document that is going away (its rows, and the handle).
  void DocumentClosed(const TDocument* doc);

  TLayerPanelList* LayerPanelList() const { return FLayerPanelList.get(); }
  const TDocument* PaletteDocument() const { return FPaletteDocument; }

 private:
  std::unique_ptr<TLayerPanelList> FLayerPanelList;
  const TDocument* FPaletteDocument = nullptr;
};

// ---------------------------------------------------------------- commands

// Adds a layer to a document and selects it; the main window's NewBitmapLayer(-1, -1).
using TNewLayerFunc = std::function<TBitmapLayerPlus*(TDocument&)>;
// Deletes the document's selected layer; the main window's Delete command.
using TDeleteLayerFunc = std::function<void(TDocument&)>;

// "New Layer" button: only while no selection is pending. Undo point; a new
// transparent layer of the background's size; its row above the selected row
// (or at the top); the layer moved to the index of its row. Returns the layer.
// Without `newLayer` the layer is made as the main window makes it.
TBitmapLayerPlus* PaletteNewLayer(TDocument& doc, TLayerPanelList& list, const TNewLayerFunc& newLayer = {});
// "Delete Layer" button: only with a selected layer and no pending selection;
// asks through `confirm` and on OK takes an undo point and deletes the layer
// through `deleteLayer` (the main window's delete without its own undo point;
// default: the layer commands' delete). True when the layer went; the rows
// are stale then (rebuild them).
bool PaletteDeleteLayer(TDocument& doc, TLayerPanelList& list, const TLayerPanelList::TConfirm& confirm,
                        const TDeleteLayerFunc& deleteLayer = {});
// The arrange buttons: only with a selected layer and no pending selection.
// Undo point, then the layer and its row move.
bool PaletteArrangeLayer(TDocument& doc, TLayerPanelList& list, TArrangeLayerMode mode);
// The layer name dialog's OK: only with a selected bitmap layer and a name
// that is not empty. Undo point; the layer and the selected row take it.
bool PaletteRenameLayer(TDocument& doc, TLayerPanelList* list, const std::string& name);

// The delete question for a row's name.
std::string DeleteLayerQuestion(const std::string& rowName);

}  // namespace qtx
