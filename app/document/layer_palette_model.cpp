/*
 * Keeps a list of rows in step with a document's layers, draws their thumbnails and runs the
 * palette's commands on both. InitLayerPalette builds the rows from the bottom up in one batch;
 * the commands then change the document and the row list side by side. Rows point at layers they
 * do not own, so a layer is looked up in the document before its row uses it. The commands rely on
 * the selected row and the document's selection being the same layer, and they take their undo
 * point before the document changes.
 */
#include "document/layer_palette_model.h"

#include <algorithm>
#include <utility>

#include "services/translated_text.h"
#include "document/blend_modes.h"
#include "document/layer_commands.h"
#include "numerics/numerics.h"

namespace qtx {

// ---------------------------------------------------------------- pictures

TThumbSize ThumbnailSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  const int larger = std::max(w, h), smaller = std::min(w, h);
  if (larger <= kThumbnailMaxSide - 1) return {w, h};
  if (w == h) return {kThumbnailMaxSide, kThumbnailMaxSide};
  // The ratio is kept in single precision; the division by it is not (600 x 7
  // gives 300 x 3: 300 / 85.714287f lies just below 3.5).
  int other = 0;
  // A side of 0 would make the ratio a division by zero, so the other side then stays 0.
  if (smaller > 0) {
    const float r = float(larger) / float(smaller);
    other = int(Round(double(kThumbnailMaxSide) / double(r)));
  }
  return w > h ? TThumbSize{kThumbnailMaxSide, other} : TThumbSize{other, kThumbnailMaxSide};
}

void MakeThumbnail(TBitmap32& thumb, const TBitmap32& source) {
  const TThumbSize size = ThumbnailSize(source.Width(), source.Height());
  thumb.SetSize(size.Width, size.Height);
  // The source may blend by its own draw mode, so the target has to start out as transparent
  // black.
  thumb.Clear(0);
  if (thumb.Empty() || source.Empty()) return;
  thumb.Draw(thumb.BoundsRect(), source.BoundsRect(), source);
}

void PaintCheckerboard(TBitmap32& bitmap) {
  constexpr TColor32 kEntries[2] = {0x00FFFFFFu, 0x00B0B0B0u};
  for (int y = 0; y < bitmap.Height(); ++y) {
    TColor32* row = bitmap.ScanLine(y);
    const int by = (y >> 3) & 1;
    for (int x = 0; x < bitmap.Width(); ++x) row[x] = kEntries[((x >> 3) & 1) == by ? 1 : 0];
  }
}

TThumbSize FitThumbnailSize(int w, int h, int limit) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w <= limit && h <= limit) return {w, h};
  double f;
  if (w > limit && h > limit) {
    // Dividing by the larger factor makes both sides fit: 300 x 200 in a box of 32 gives
    // max(9.375, 6.25), so the result is 32 x 21.
    f = std::max(double(w) / limit, double(h) / limit);
  } else if (w > limit) {
    f = double(w) / limit;
  } else {
    f = double(h) / limit;
  }
  // A thin picture keeps a visible line instead of vanishing.
  auto side = [&](int v) { return v == 0 ? 0 : std::max(1, int(Round(v / f))); };
  return {side(w), side(h)};
}

TPoint CenterInHolder(int holderWidth, int holderHeight, int w, int h, TPoint current) {
  if (holderWidth < w || holderHeight < h) return current;
  // Each half is rounded down on its own: a 32 x 32 thumbnail in a holder 40 wide and 42 high
  // lands at (3, 4).
  return {holderWidth / 2 - w / 2 - 1, holderHeight / 2 - h / 2 - 1};
}

// Shrinks in two steps, first to at most 300 pixels a side, then to the row's box. The source is
// not const because its draw mode is switched for the first step.
void MakeRowThumbnail(TBitmap32& thumb, TBitmap32& source) {
  // The reduced copy takes the source's pixels as they are: the source draws
  // opaque (through its own resampler) and gets its draw mode back after.
  TBitmap32 copy;
  {
    const TDrawMode keep = source.DrawMode;
    source.DrawMode = dmOpaque;
    MakeThumbnail(copy, source);
    source.DrawMode = keep;
  }
  const TThumbSize fit = FitThumbnailSize(copy.Width(), copy.Height());
  thumb.DrawMode = dmOpaque;
  thumb.SetSize(fit.Width, fit.Height);
  thumb.Clear(0);
  if (!thumb.Empty()) thumb.Draw(thumb.BoundsRect(), copy.BoundsRect(), copy);
}

void RenderRowThumbnail(const TBitmap32& thumb, TBitmap32& shown) {
  shown.SetSize(thumb.Width(), thumb.Height());
  PaintCheckerboard(shown);
  const TPixelCombineEvent normal = GetLayerBlendCombiner(0);
  // One running index serves both bitmaps, which works because `shown` was just given the
  // thumbnail's size.
  const int n = thumb.Width() * thumb.Height();
  for (int i = 0; i < n; ++i) normal(thumb.Bits()[i], shown.Bits()[i], 255);
  // The checkerboard's entries have alpha 0, so the combined pixels need their alpha set to be
  // shown opaque.
  shown.ResetAlpha(255);
}

// ---------------------------------------------------------------- rows

TBitmapLayer* TLayerPanelList::LiveLayer(int index) const {
  if (!ValidRow(index)) return nullptr;
  TBitmapLayer* layer = FRows[size_t(index)].AssociatedLayer;
  // The row's pointer may outlive its layer, so it is only compared with the document's layers
  // here and handed out when found.
  return (layer && FDocument.IndexOf(layer) >= 0) ? layer : nullptr;
}

void TLayerPanelList::MarkOnly(int index) {
  for (size_t i = 0; i < FRows.size(); ++i) FRows[i].IsSelected = int(i) == index;
  FSelectedIndex = index;
  // The selected layer is also null when the row's layer has left the document.
  FSelectedLayer = index == 0 ? nullptr : LiveLayer(index);
}

void TLayerPanelList::AddRow(TLayerRow row, int at) {
  at = std::clamp(at, 0, Count());
  // The counter starts at -1, so the first row gets 0. It never goes down, so deleting a row does
  // not free its number.
  row.LayerName = DefaultLayerName(++FLayerCount);
  FRows.insert(FRows.begin() + at, std::move(row));
  if (FBatch) {
    // The marks wait for the batch's end; where the next row goes does not.
    FSelectedIndex = at;
    return;
  }
  MarkOnly(at);
  RefreshRows();
}

TLayerPanelList::TRowsBatch::~TRowsBatch() {
  // Needs at least one row to mark; FSelectedIndex is where the last row of the batch went.
  FList.FBatch = false;
  if (FList.Count() == 0) return;
  FList.MarkOnly(FList.FSelectedIndex);
  FList.RefreshRows();
}

// The layer must already be in the document: otherwise the new row gets no thumbnail and the
// selected layer stays null.
int TLayerPanelList::CreateBitmapLayerPanel(TBitmapLayer* layer) {
  TLayerRow row;
  row.AssociatedLayer = layer;
  row.BlendModeEvent = GetLayerBlendCombiner(0);
  if (layer) {
    layer->Bitmap.DrawMode = dmCustom;
    // A custom draw without a routine would hide the layer.
    if (!layer->Bitmap.OnPixelCombine) layer->Bitmap.OnPixelCombine = GetLayerBlendCombiner(0);
  }
  const int s = FSelectedIndex;
  // With four rows and row 1 selected the new row goes to 2; with row 0 or row 3 selected it goes
  // to 4. In a batch the row just added is the selected one, so rows append in order.
  const int at = (s > 0 && Count() != s + 1) ? s + 1 : Count();
  AddRow(std::move(row), at);
  // Works by index, so the row has to be in the list first.
  UpdateLayerThumbnail(at);
  return at;
}

void TLayerPanelList::MainPanelSelect(int index) {
  if (index == FSelectedIndex || !ValidRow(index)) return;
  MarkOnly(index);
  RefreshRows();
}

bool TLayerPanelList::RowClick(int index) {
  if (!ValidRow(index) || index == FSelectedIndex || FDocument.SelectionHeld) return false;
  MarkOnly(index);
  RefreshRows();
  // Row 0 passes null here, which leaves the document without a selected layer.
  FDocument.SetSelection(FSelectedLayer);
  return true;
}

bool TLayerPanelList::LayerThumbnailClick(int index) {
  if (!ValidRow(index) || FDocument.SelectionHeld) return false;
  TLayerRow& row = FRows[size_t(index)];
  if (row.LayerProcessStage != lpsLayer) {
    row.LayerProcessStage = lpsLayer;
    FSelectedIndex = index;
    RefreshRows();
  }
  return RowClick(index);
}

bool TLayerPanelList::EyeClick(int index) {
  if (index <= 0) return false;
  TBitmapLayer* layer = LiveLayer(index);
  if (!layer) return false;
  TLayerRow& row = FRows[size_t(index)];
  // The row's flag is flipped and copied to the layer, not the reverse, so it must be current;
  // RefreshRows brings it up to date.
  row.IsLayerVisible = !row.IsLayerVisible;
  layer->Visible = row.IsLayerVisible;
  layer->Bitmap.Changed();
  return true;
}

std::string DeleteLayerQuestion(const std::string& rowName) {
  return TranslatedText("SMsg_Delete1", "Delete the Layer %s ?", "\"" + rowName + "\"");
}

bool TLayerPanelList::DeleteSelectedLayer(const TConfirm& confirm) {
  if (Count() < 2 || FSelectedIndex <= 0 || FSelectedIndex >= Count()) return false;
  if (!confirm || !confirm(DeleteLayerQuestion(FRows[size_t(FSelectedIndex)].LayerName))) return false;
  FRows.erase(FRows.begin() + FSelectedIndex);
  if (!FRows.empty()) {
    // The row below takes the mark, so deleting row 1 selects the background. The document still
    // holds the deleted row's layer at this point.
    MarkOnly(std::max(FSelectedIndex - 1, 0));
    RefreshRows();
  }
  return true;
}

// The layer moved is the document's selection, while the row moved is the selected one, so both
// must stand for the same layer.
void TLayerPanelList::ArrangeSelectedLayer(TArrangeLayerMode mode) {
  const int c = FSelectedIndex;
  if (c <= 0 || c >= Count()) return;
  TBitmapLayer* s = FDocument.Selection();
  if (!s) return;
  const int n = Count();
  const int index = FDocument.IndexOf(s);
  // The collection holds no frame layer: the top of the stack is its last
  // index, and the mask overlay goes back above every bitmap layer after.
  int to = index, b = c;
  switch (mode) {
    case almBringToFront:
      to = FDocument.LayerCount() - 1;
      b = n - 1;
      break;
    case almBringForward:
      to = index + 1;
      b = std::min(c + 1, n - 1);
      break;
    case almSendToBack:
      to = 0;
      b = 1;
      break;
    case almSendBackward:
      to = index - 1;
      b = std::max(c - 1, 1);
      break;
  }
  FDocument.MoveLayer(index, to);
  // With layers A, B, C and a mask, bringing A to the front gives B, C, mask, A; this step makes
  // it B, C, A, mask, which matches A's row going from 1 to 3.
  MLBringToFront(FDocument);
  TLayerRow row = std::move(FRows[size_t(c)]);
  FRows.erase(FRows.begin() + c);
  FRows.insert(FRows.begin() + b, std::move(row));
  // The row carries its own mark along and the selected layer is unchanged, so only the index
  // needs setting.
  FSelectedIndex = b;
}

void TLayerPanelList::SetLayerName(int index, const std::string& name) {
  if (ValidRow(index)) FRows[size_t(index)].LayerName = name;
}

void TLayerPanelList::UpdateLayerThumbnail(int index) {
  if (!ValidRow(index)) return;
  TLayerRow& row = FRows[size_t(index)];
  if (!row.AssociatedLayer) {
    MakeRowThumbnail(row.Thumbnail, FDocument.Background);
  } else if (TBitmapLayer* layer = LiveLayer(index)) {
    // A row whose layer is gone keeps its last thumbnail.
    MakeRowThumbnail(row.Thumbnail, layer->Bitmap);
  }
}

void TLayerPanelList::RefreshRows() {
  for (size_t i = 0; i < FRows.size(); ++i) {
    TLayerRow& row = FRows[i];
    if (row.AssociatedLayer) {
      if (TBitmapLayer* layer = LiveLayer(int(i))) row.IsLayerVisible = layer->Visible;
    } else {
      row.IsLayerVisible = true;
    }
  }
}

// ---------------------------------------------------------------- palette

bool TLayerPaletteModel::InitLayerPalette(TDocument* active, bool flag) {
  if (!FlagFocused) return false;
  if (!active) {
    const bool had = FLayerPanelList != nullptr;
    FLayerPanelList.reset();
    // A later document may live at the same address: forget this one.
    FPaletteDocument = nullptr;
    return had;
  }
  if (active == FPaletteDocument && flag) return false;
  FPaletteDocument = active;
  FLayerPanelList.reset();
  auto list = std::make_unique<TLayerPanelList>(*active);
  bool visited = false;
  {
    TLayerPanelList::TRowsBatch batch(*list);
    list->CreateBitmapLayerPanel(nullptr);
    list->SetLayerName(0, TranslatedText("SLayerBackground", "Background"));
    for (int i = 0; i < active->LayerCount(); ++i) {
      TBitmapLayer* layer = active->Layer(i);
      if (dynamic_cast<TMaskLayer*>(layer)) continue;
      visited = true;
      if (i == active->Selector) continue;
      const int row = list->CreateBitmapLayerPanel(layer);
      auto* plus = dynamic_cast<TBitmapLayerPlus*>(layer);
      // Replaces the numbered name AddRow gave; a layer without a name of its own gets an empty
      // one.
      list->SetLayerName(row, plus ? plus->LayerName : std::string());
    }
  }
  // Under free transform the document has no selection; the row of the
  // layer being transformed is the marked one.
  const TBitmapLayer* s = active->Selection();
  if (!s && active->ERBLayer) s = active->ERBLayer->Target;
  int select = 0;
  // The layer at index 2 has row 3. A pending selection layer has no row, which would break this
  // count, so the background is marked then.
  if (s && active->Selector == -1 && visited) select = active->IndexOf(s) + 1;
  // The batch has ended and marked the last row added; this moves the mark without touching the
  // document's selection.
  list->MainPanelSelect(select);
  FLayerPanelList = std::move(list);
  return true;
}

bool TLayerPaletteModel::UpdateLayerPalette() {
  if (!FlagFocused || !FLayerPanelList || FLayerPanelList->Count() == 0) return false;
  const int index = FLayerPanelList->SelectedIndex();
  if (index < 0) return false;
  FLayerPanelList->UpdateLayerThumbnail(index);
  return true;
}

void TLayerPaletteModel::DocumentClosed(const TDocument* doc) {
  // Only the address is compared, so closing another document leaves the rows alone. The list
  // holds a reference to its document and must go before it does.
  if (!doc || doc != FPaletteDocument) return;
  FLayerPanelList.reset();
  FPaletteDocument = nullptr;
}

// ---------------------------------------------------------------- commands

namespace {
bool SameDocument(const TDocument& doc, const TLayerPanelList& list) { return &list.AssociatedDocument() == &doc; }
}  // namespace

TBitmapLayerPlus* PaletteNewLayer(TDocument& doc, TLayerPanelList& list, const TNewLayerFunc& newLayer) {
  if (doc.Selector != -1 || !SameDocument(doc, list)) return nullptr;
  { ModifyScope undoPoint(doc.UndoRedo()); }
  // The undo scope has already closed, so the undo point is complete before the layer is added.
  TBitmapLayerPlus* layer = newLayer ? newLayer(doc) : NewBitmapLayerAt(doc, -1, -1, 0, 0);
  if (!layer) return nullptr;
  layer->Bitmap.SetSize(doc.Background.Width(), doc.Background.Height());
  layer->Bitmap.Clear(0);
  const int row = list.CreateBitmapLayerPanel(layer);
  // Row 2 means collection index 1. For a top row this also puts the layer below a mask overlay
  // that ends the collection.
  doc.MoveLayer(doc.IndexOf(layer), row - 1);
  return layer;
}

bool PaletteDeleteLayer(TDocument& doc, TLayerPanelList& list, const TLayerPanelList::TConfirm& confirm,
                        const TDeleteLayerFunc& deleteLayer) {
  if (!doc.Selection() || doc.Selector != -1 || !SameDocument(doc, list)) return false;
  // Asking comes before the undo point, so a refused delete leaves none behind.
  if (!list.DeleteSelectedLayer(confirm)) return false;
  // Unlike the main window's delete without a menu item behind it, a delete
  // from the palette can be undone.
  { ModifyScope undoPoint(doc.UndoRedo()); }
  if (deleteLayer) {
    deleteLayer(doc);
  } else {
    // The undo point is already taken above, so the command is told not to take a second one.
    DeleteSelectedLayer(doc, false);
  }
  return true;
}

bool PaletteArrangeLayer(TDocument& doc, TLayerPanelList& list, TArrangeLayerMode mode) {
  if (!doc.Selection() || doc.Selector != -1 || !SameDocument(doc, list)) return false;
  { ModifyScope undoPoint(doc.UndoRedo()); }
  list.ArrangeSelectedLayer(mode);
  return true;
}

bool PaletteRenameLayer(TDocument& doc, TLayerPanelList* list, const std::string& name) {
  TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
  if (!layer || name.empty()) return false;
  { ModifyScope undoPoint(doc.UndoRedo()); }
  layer->LayerName = name;
  // The list may be null or belong to another document; then only the layer is renamed.
  if (list && SameDocument(doc, *list) && list->SelectedIndex() >= 0) list->SetLayerName(list->SelectedIndex(), name);
  return true;
}

}  // namespace qtx
