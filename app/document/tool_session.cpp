#include "document/tool_session.h"

#include "document/document.h"
#include "progress/progress.h"

namespace qtx {

namespace {

// No program around the tools: no document, nothing to show.
class TNoToolHost final : public IToolHost {
 public:
  TDocument* ActiveDocument() override { return nullptr; }
  bool IsOpen(const TDocument* doc) override { return doc != nullptr; }
  void DocumentChanged(TDocument&) override {}
  void UpdateLayerPalette() override {}
  void ProgressComplete() override {}
  void FocusDocument(TDocument&) override {}
  void LockForTool(bool) override {}
  void SetPickerCursor(bool) override {}
  bool TiledViewShown() override { return false; }
  void ShowTiledView() override {}
  void EditTextureTiled() override {}
  void SetTiledWindowEnabled(bool) override {}
  void DocumentResized(TDocument&) override {}
  std::vector<TDocument*> OpenDocuments() override { return {}; }
  void LayersChanged(TDocument&) override {}
  void ReapplyLayerTransform(TDocument&) override {}
};

TNoToolHost gNoHost;
IToolHost* gHost = nullptr;

}  // namespace

IToolHost& ToolHost() { return gHost ? *gHost : gNoHost; }
void SetToolHost(IToolHost* host) { gHost = host; }

bool TToolSession::Begin() {
  TDocument* doc = Host().ActiveDocument();
  return doc && Begin(*doc);
}

bool TToolSession::Begin(TDocument& doc) {
  Close();
  // The undo point first: when it cannot be written the session does not start.
  doc.UndoRedo().BeginModify();
  doc.UndoRedo().EndModify();
  FDoc = &doc;
  FSaved = doc.TargetBitmap();
  FRestoreOnClose = true;
  return true;
}

TBitmap32* TToolSession::Target() const { return FDoc ? &FDoc->TargetBitmap() : nullptr; }

bool TToolSession::Preview(const std::function<void(const TBitmap32&, TBitmap32&)>& op) {
  TBitmap32* target = Target();
  if (!target) return true;
  target->Assign(FSaved);
  FStopped = false;
  try {
    // Its long operations let the program answer the user as they go, and
    // stop half-way when asked to.
    TStoppableWork stoppable;
    op(FSaved, *target);
  } catch (const EAbort&) {
    // Stopped half-way: no half-made picture stays on the screen.
    // (What the user did meanwhile waits for the op's end: the document
    // and the session are still there.)
    FStopped = true;
    target->Assign(FSaved);
  }
  target->Changed();
  Host().DocumentChanged(*FDoc);
  return !FStopped;
}

void TToolSession::ShowSaved() {
  Preview([](const TBitmap32&, TBitmap32&) {});
}

void TToolSession::Close() {
  if (!FDoc) return;
  TDocument* doc = FDoc;
  if (Host().IsOpen(doc)) {
    if (FRestoreOnClose) {
      doc->TargetBitmap().Assign(FSaved);
      doc->TargetBitmap().Changed();
    }
    Host().DocumentChanged(*doc);
  }
  FDoc = nullptr;
  FSaved.SetSize(10, 10);
}

}  // namespace qtx
