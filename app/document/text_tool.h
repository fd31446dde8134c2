// The text tool's work on a document, without its window: one edit of the
// selected layer as a text layer (start, renders, end with OK or Cancel)
// and the re-rendering of a stored text layer.
//
// An edit binds to the document that was active when it started and to the
// layer that was selected there, and works on that layer alone until it
// ends, also when another window comes to the front or something else is
// clicked meanwhile (the document's selection is held on the layer); a
// document closed during the edit ends it quietly.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/text_layer.h"
#include "document/tool_session.h"

namespace qtx {

class TTextTool {
 public:
  explicit TTextTool(IToolHost* host = nullptr) : FHost(host) {}

  // The settings of the edit (the dialog mirrors them), the memo's text and
  // the smoothing of the finished layer.
  TTextParams Params;
  std::string Text;
  bool AntiAlias = false;
  // Renders run only while set.
  bool DrawEnabled = false;
  // The edit ends with OK.
  bool FlagOK = false;
  // The dialog has been activated since it was shown.
  bool FlagFocused = false;
  // The Text Layer command made the layer for this edit (undo point taken
  // before the layer existed).
  bool TextLayerCreated = false;

  // Starts an edit on the active document: the program is locked, an undo
  // point is taken (unless the layer was created for the edit); an ordinary
  // layer's pixels become its texture and the layer is turned into an empty
  // text layer with the default settings; a text layer's settings are
  // loaded. Renders once. False (nothing done) without a document or a
  // selected bitmap layer. A stored text layer too large to draw is refused
  // first (EPictureError, nothing done); a first rendering that fails
  // otherwise ends the edit as Cancel does and throws.
  bool BeginEdit();
  // Ends the edit: the settings are stored, the layer finished; without
  // FlagOK the document goes back to the undo point the edit began at, also
  // past points taken during the edit (and a layer created for the edit is
  // removed). The program is unlocked. An edit whose last rendering failed
  // (Refused) ends as without FlagOK: the layer never showed its settings.
  void EndEdit();
  bool Editing() const { return FDoc != nullptr; }
  TDocument* Document() const { return FDoc; }
  // The layer the edit works on: the one selected when it began, while it is
  // still a layer of the bound document.
  TBitmapLayerPlus* Layer() const;

  // Defaults into Params and Text (the memo is emptied).
  void InitDataFont();
  // The layer's record and lines into Params and Text; false when the layer
  // holds no valid record (Params then keep their values).
  bool LoadDataFont();
  // Params and the lines of Text into the layer.
  void SaveDataFont();
  // Renders the layer from Params and Text (only while DrawEnabled), within
  // ProgramState().PictureMemoryBudget: a rendering refused (EPictureError)
  // leaves the layer as it was and an open edit open.
  void DrawTextToLayer();
  // Why the edit's last rendering failed (a layer too large to draw), until
  // one succeeds; empty while the layer shows the edit's settings.
  const std::string& Refused() const { return FRefused; }
  // After a render that ends an edit: a transformed layer gets its new
  // source and its transform again; the layer palette follows.
  void FinishTextLayer();

  // Re-renders the active document's selected text layer from its stored
  // settings (the texture generator and the transform commit call it). While
  // an edit of that layer is open it renders the edit's settings instead; an
  // edit of another layer keeps its settings and the layer is left alone.
  // A layer too large to draw is refused (EPictureError) and left as it was.
  void RefreshTextLayer();

  // Throws EPictureError when a text layer's stored record and lines ask
  // for a layer whose drawing would not fit the picture memory budget
  // (ProgramState().PictureMemoryBudget); nothing for another layer.
  void CheckStoredLayer(const TBitmapLayerPlus& layer) const;

  // Any texture picture becomes the layer's texture (a copy).
  void SetTexture(const TBitmap32& picture);
  // Told when the layer's texture was replaced from outside during an edit
  // (the dialog's preview follows).
  std::function<void()> OnTextureChanged;

 private:
  IToolHost& Host() const { return FHost ? *FHost : ToolHost(); }
  bool DocumentOpen() const { return FDoc && Host().IsOpen(FDoc); }

  IToolHost* FHost;
  TDocument* FDoc = nullptr;
  TBitmapLayerPlus* FLayer = nullptr;
  // The undo point the edit began at.
  std::filesystem::path FUndoPoint;
  std::string FRefused;
};

// The program's text tool.
TTextTool& TextTool();

}  // namespace qtx
