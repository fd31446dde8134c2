/*
 * Host hooks answered with the document's own functions and the host's other hooks.
 */
#include "gallery/gallery_host.h"

#include "document/document.h"
#include "services/translated_text.h"

namespace qtx {

TBitmapLayerPlus* IGalleryHost::NewBitmapLayer(TDocument& doc) { return doc.NewBitmapLayer(-1, -1); }

void IGalleryHost::UndoDocument() {
  TDocument* doc = ActiveDocument();
  // No document or an empty undo list ends here, so the view is not repainted for nothing.
  if (!doc || !doc->UndoRedo().CanUndo()) return;
  doc->UndoRedo().Undo();
  DocumentChanged(*doc);
}

void IGalleryHost::ShowTexturePackWindow(const std::string& pack) {
  ShowError(TranslatedText("SMsg_Gallery3", "The texture pack %s is not installed. Install it to use this effect.", pack));
}

}  // namespace qtx
