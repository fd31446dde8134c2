#include "document/text_tool.h"

#include <utility>

#include "document/layer_commands.h"
#include "services/app_flags.h"

namespace qtx {

TBitmapLayerPlus* TTextTool::Layer() const {
  // A layer removed meanwhile (an undo rebuilds the layers) is no longer
  // the edit's: its address is only compared, never followed.
  return DocumentOpen() && FDoc->IndexOf(FLayer) >= 0 ? FLayer : nullptr;
}

void TTextTool::CheckStoredLayer(const TBitmapLayerPlus& layer) const {
  if (!layer.IsTextLayer()) return;
  const auto p = TTextParams::FromDataFont(layer.DataFont);
  if (!p) return;
  const bool textured = p->Textured && layer.Texture;
  const int64_t budget = ProgramState().PictureMemoryBudget;
  // The lines counted before they are made: a field of millions of lines
  // would take more memory as lines than as text.
  CheckTextLinesMemory(*p, TextFieldLineCount(layer.Text), textured, AntiAlias, budget);
  CheckedTextLayerSize(*p, LinesOfTextField(layer.Text), textured, AntiAlias, budget);
}

bool TTextTool::BeginEdit() {
  TDocument* doc = Host().ActiveDocument();
  if (!doc || !doc->SelectedBitmapLayer()) return false;
  // A stored layer too large to draw is refused before the edit changes
  // anything: no lock, no undo point, the layer as it was.
  CheckStoredLayer(*doc->SelectedBitmapLayer());
  FlagOK = false;
  DrawEnabled = false;
  FRefused.clear();
  Host().LockForTool(true);
  try {
    if (!TextLayerCreated) ModifyScope undoPoint(doc->UndoRedo());
  } catch (...) {
    Host().LockForTool(false);
    throw;
  }
  // The point Cancel goes back to (the command's, when it created the layer).
  FUndoPoint = doc->UndoRedo().CurrentPoint();
  FDoc = doc;
  FLayer = doc->SelectedBitmapLayer();
  TBitmapLayerPlus* layer = FLayer;
  // Whatever is clicked meanwhile, the edit's layer stays the selected one.
  doc->SelectionHeld = true;
  if (!layer->IsTextLayer() || !LoadDataFont()) {
    // Textured text is filled with what the layer showed before.
    if (!layer->IsTextLayer()) SetTexture(layer->Bitmap);
    InitDataFont();
    SaveDataFont();
  }
  DrawEnabled = true;
  try {
    DrawTextToLayer();
  } catch (...) {
    // An edit whose first drawing fails ends as a cancelled one: the
    // document goes back to the undo point, the program is unlocked.
    FlagOK = false;
    try {
      EndEdit();
    } catch (...) {
    }
    throw;
  }
  return true;
}

void TTextTool::EndEdit() {
  if (!FDoc) return;
  TDocument* doc = FDoc;
  const bool open = DocumentOpen();
  // The layer does not show the settings its last rendering was refused
  // for: they are not kept.
  if (!FRefused.empty()) FlagOK = false;
  FRefused.clear();
  if (open) {
    doc->SelectionHeld = false;
    SaveDataFont();
    FinishTextLayer();
  }
  DrawEnabled = false;
  FlagFocused = false;
  FDoc = nullptr;
  FLayer = nullptr;
  const bool created = TextLayerCreated;
  TextLayerCreated = false;
  Host().LockForTool(false);
  const std::filesystem::path point = std::exchange(FUndoPoint, {});
  if (!open || FlagOK) return;
  // Cancel: the document goes back to the undo point of the edit (or of the
  // command that created the layer), past the points taken meanwhile (a
  // texture generated into the layer); a created layer that is still there
  // goes.
  doc->Mode = tmSelect;
  try {
    if (!doc->UndoRedo().UndoTo(point)) doc->UndoRedo().Undo();
  } catch (...) {
    if (created && doc->SelectedBitmapLayer()) DeleteSelectedLayer(*doc, false);
    Host().LayersChanged(*doc);
    throw;
  }
  if (created && doc->SelectedBitmapLayer()) DeleteSelectedLayer(*doc, false);
  Host().LayersChanged(*doc);
}

void TTextTool::InitDataFont() {
  Params = TTextParams();
  Text.clear();
}

bool TTextTool::LoadDataFont() {
  TBitmapLayerPlus* layer = Layer();
  if (!layer) return false;
  const auto p = TTextParams::FromDataFont(layer->DataFont);
  if (!p) return false;
  Params = *p;
  Text = TextOfLines(LinesOfTextField(layer->Text));
  return true;
}

void TTextTool::SaveDataFont() {
  TBitmapLayerPlus* layer = Layer();
  if (!layer) return;
  layer->DataFont = Params.ToDataFont();
  layer->Text = TextFieldOfLines(LinesOfText(Text));
}

void TTextTool::DrawTextToLayer() {
  if (!DrawEnabled) return;
  TBitmapLayerPlus* layer = Layer();
  if (!layer) return;
  try {
    qtx::DrawTextToLayer(*FDoc, *layer, Params, LinesOfText(Text), AntiAlias, ProgramState().PictureMemoryBudget);
  } catch (const std::exception& e) {
    FRefused = e.what();
    throw;
  }
  FRefused.clear();
  Host().DocumentChanged(*FDoc);
  Host().UpdateLayerPalette();
}

void TTextTool::FinishTextLayer() {
  TBitmapLayerPlus* layer = Layer();
  if (!layer) return;
  if (!layer->DataTransform.empty()) {
    if (!layer->SrcBitmap) layer->SrcBitmap = std::make_unique<TBitmap32>();
    layer->SrcBitmap->Assign(layer->Bitmap);
    Host().ReapplyLayerTransform(*FDoc);
  }
  Host().UpdateLayerPalette();
}

void TTextTool::RefreshTextLayer() {
  TDocument* doc = Host().ActiveDocument();
  if (!doc) return;
  TBitmapLayerPlus* layer = doc->SelectedBitmapLayer();
  if (!layer || !layer->IsTextLayer()) return;
  // An edit of another document or layer keeps its settings.
  if (FDoc && (FDoc != doc || Layer() != layer)) return;
  if (FDoc && FlagFocused) {
    // The open dialog's settings, with the layer's (new) texture.
    if (OnTextureChanged) OnTextureChanged();
    DrawTextToLayer();
    return;
  }
  // The layer's stored settings, rendered once; an open edit keeps its
  // renders going afterwards. The tool's state comes back also when the
  // rendering is refused (a layer too large to draw).
  struct TRestore {
    TTextTool& Tool;
    bool Editing, DrawEnabled;
    ~TRestore() {
      Tool.DrawEnabled = DrawEnabled;
      if (Editing) return;
      Tool.FDoc = nullptr;
      Tool.FLayer = nullptr;
      Tool.FRefused.clear();
    }
  } restore{*this, FDoc != nullptr, DrawEnabled};
  CheckStoredLayer(*layer);
  FDoc = doc;
  FLayer = layer;
  if (LoadDataFont()) {
    DrawEnabled = true;
    DrawTextToLayer();
    FinishTextLayer();
  }
}

void TTextTool::SetTexture(const TBitmap32& picture) {
  // The edit's layer; outside an edit the active document's selected one.
  TBitmapLayerPlus* layer = Layer();
  if (!FDoc) {
    TDocument* doc = Host().ActiveDocument();
    layer = doc ? doc->SelectedBitmapLayer() : nullptr;
  }
  if (!layer) return;
  if (!layer->Texture) layer->Texture = std::make_unique<TBitmap32>();
  if (layer->Texture.get() != &picture) layer->Texture->Assign(picture);
}

TTextTool& TextTool() {
  static TTextTool tool;
  return tool;
}

}  // namespace qtx
