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

void IGalleryHost::ShowTexturePackWindow(const std::string& pack) {
  ShowError("The texture pack " + pack + " is not installed. Install it to use this effect.");
}

}  // namespace qtx
