// The document container (.qtx) read from memory, and as an undo snapshot
// read back by Undo: the document saves a snapshot, the input takes the
// snapshot file's place, and Undo restores from it. A snapshot that cannot be
// read leaves the document as it was. A document is also opened as the
// program opens one: read, then shown in the layer palette's rows, in time
// linear in its layers (the step gives this target a short time limit).
#include "document/document.h"
#include "fuzz_targets.h"
#include "document/document_container.h"
#include "document/file_errors.h"
#include "document/layer_palette_model.h"
#include "stream/byte_stream.h"

namespace qtx::fuzz {

void FuzzContainer(std::string_view input) {
  TDocument doc(Scratch().Path);
  try {
    DecodeContainer(input, doc);
  } catch (const EStreamError&) {
  }
}

void FuzzDocumentOpen(std::string_view input) {
  TDocument doc(Scratch().Path);
  try {
    if (DecodeContainer(input, doc) != TLoadResult::Loaded) return;
  } catch (const EStreamError&) {
    return;
  }
  TLayerPaletteModel palette;
  palette.FlagFocused = true;
  Expect(palette.InitLayerPalette(&doc, false));
  const TLayerPanelList& rows = *palette.LayerPanelList();
  // The background's row, then one per layer but the mask overlay.
  Expect(rows.Count() >= 1 && rows.Count() <= doc.LayerCount() + 1);
  Expect(rows.SelectedIndex() >= 0 && rows.SelectedIndex() < rows.Count());
}

// The old container (a BMP preview first): read whole into a temporary, then
// adopted by a document that had layers of its own.
void FuzzOldContainer(std::string_view input) {
  TOldContainer old;
  try {
    old = DecodeOldContainer(input);
  } catch (const EStreamError&) {
    return;
  }
  TDocument doc(Scratch().Path);
  doc.Background.SetSize(2, 2);
  doc.NewBitmapLayer(1, 1);
  AdoptOldContainer(doc, std::move(old));
}

void FuzzUndoSnapshot(std::string_view input) {
  TDocument doc(Scratch().Path);
  doc.Background.SetSize(3, 2);
  doc.Background.Clear(0xFF102030u);
  doc.UndoRedo().BeginModify();
  doc.UndoRedo().EndModify();
  Scratch().Write(doc.UndoRedo().Snapshots().back().filename().string(), input);
  try {
    doc.UndoRedo().Undo();
  } catch (const ELoadError&) {
    Expect(doc.Background.Width() == 3 && doc.Background.Pixel(2, 1) == 0xFF102030u);
  }
}

}  // namespace qtx::fuzz
