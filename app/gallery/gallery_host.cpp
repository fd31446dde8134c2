#include "gallery/gallery_host.h"

#include "document/document.h"

namespace qtx {

TBitmapLayerPlus* IGalleryHost::NewBitmapLayer(TDocument& doc) { return doc.NewBitmapLayer(-1, -1); }

void IGalleryHost::UndoDocument() {
  TDocument* doc = ActiveDocument();
  if (!doc || !doc->UndoRedo().CanUndo()) return;
  doc->UndoRedo().Undo();
  DocumentChanged(*doc);
}

}  // namespace qtx
