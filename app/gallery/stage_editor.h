// The stage editor without its tree view: the stages of the gallery's stage
// list as the user edits them, the commands of the editor's buttons and
// popup menu, the conversion between the stages and StageList, and the
// stage list's own undo.
//
// The stages are edited at once; StageList is rebuilt from them
// (SetSourceList) only when the dispatcher starts a run, right after it took
// the undo snapshot (PrepareStageRun). Every command that changes the stages
// ends by running the list, so the snapshot of that run holds the list as it
// was before the command. Commands that change StageList themselves (clear,
// paste, a tool's list, an undo step) take their own snapshot, or none, and
// mark their run to skip it (SkipStageSnapshot).
//
// A stage's Macro is its macro text (a leading "*": switched off), its
// Caption the effect's display name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/undo_store.h"
#include "gallery/gallery_model.h"
#include "textures/stage_list.h"

namespace qtx {

struct TStageNode {
  std::string Macro;
  std::string Caption;
  int ImageIndex = 0;
  bool Selected = false;
  // Switched on: the first column shows the stage's image.
  bool On() const { return Macro.empty() || Macro.front() != '*'; }
};

class TStageEditor : public IState {
 public:
  // The editor of `list` (the program's StageList unless a test gives one).
  TStageEditor(TGalleryModel& model, IGalleryView& view, TStageLines& list = StageList());
  ~TStageEditor() override;
  TStageEditor(const TStageEditor&) = delete;
  TStageEditor& operator=(const TStageEditor&) = delete;

  TStageLines& List() { return FList; }

  // ---------------------------------------------------------------- the stages
  const std::vector<TStageNode>& Nodes() const { return FNodes; }
  int Count() const { return static_cast<int>(FNodes.size()); }
  // The focused stage, -1 for none.
  int Focused() const { return FFocused; }
  // The user moves the focus (nothing is loaded).
  void SetFocused(int index);
  // The focused column: 0 the on/off image, 1 the effect's name.
  int FocusedColumn = 1;
  void Select(int index, bool selected = true);
  void ClearSelection();
  int SelectedCount() const;
  bool AllSelected() const { return !FNodes.empty() && SelectedCount() == Count(); }

  // Stages copied or cut (lines as in StageList); kept while the gallery lives.
  TStageLines Clipboard;
  // The list as it was handed in (InitFilter); Cancel puts it back.
  TStageLines SavedStageList;
  // The next stage run takes no snapshot of the list.
  bool SkipStageSnapshot = false;
  // The next stage run is the gallery's own first run: its snapshot is an
  // undo point, no edit, and leaves the list's modified flag as it was (a
  // close while that run draws asks nothing of a list nobody changed).
  bool FirstRunPoint = false;
  // The tool code the gallery took last: from the tool palette, or as it
  // recomposed the code of the tool it holds (SaveToolSetting, the "Effect"
  // check box). The gallery's tool-palette watch takes a tool whose code
  // differs from it.
  int32_t ToolCodeAtShow = -1;

  // ---------------------------------------------------------------- the list's undo
  // A new undo store over this editor, its snapshots in `folder` (the old
  // store and its files released first); made each time the gallery is shown
  // in stage-edit mode.
  void OpenUndoStore(const std::filesystem::path& folder);
  // Releases the store and its snapshot files (the gallery closes).
  void CloseUndoStore();
  TUndoRedoState* UndoStore() const { return FUndo.get(); }
  // A snapshot of StageList (BeginModify and EndModify back to back); a
  // snapshot that cannot be written throws and leaves the store as it was.
  void Snapshot();

  // IState: StageList into a file, and back (the stages follow).
  void GetState(const std::filesystem::path& file) override;
  void SetState(const std::filesystem::path& file) override;

  // ---------------------------------------------------------------- conversions
  // Fills the stages from StageList (the make-seamless line is not a stage).
  void InitEditTree();
  // The stages' captions again from their macros, in the model's language.
  void RetranslateCaptions();
  // Rebuilds StageList from the stages, the make-seamless line kept last.
  void SetSourceList();
  // Writes the shown effect and its page into the focused stage. Without a
  // new seed the stage keeps its own ("Variant", or a new one when it has
  // none); with one, VariantSeed already holds it.
  void SetNode(std::optional<int32_t> newSeed = std::nullopt);
  // In stage-edit mode, puts the focused stage's values back into the page
  // (not its seed). A stage whose macro cannot be used changes nothing.
  void RefreshFilter();

  // What the dispatcher does with the list when a stage run starts: the
  // snapshot (opened through the user interface, not a Generate run, not
  // skipped), then SetSourceList.
  void PrepareStageRun(bool openedByUser, bool generateRun);

  // ---------------------------------------------------------------- commands
  // A click on the focused stage: loads it into the page (a click on the
  // first column switches it first); runs the list when it switched it or
  // when a command (not the user) clicked.
  void EditTreeClick(bool byUser);
  // A key moved the focus: loads the stage, no run.
  void EditTreeKeyUp();
  void btnNewClick();
  void btnDeleteClick();
  void btnUpClick();
  void btnDownClick();
  // Refused while a run is in progress; a snapshot that cannot be read is
  // reported and changes nothing.
  void btnFUndoClick();
  void btnFRedoClick();
  void mnShowAllClick();
  void mnHideAllClick();
  void mnClearClick();
  void mnCopyAllClick();
  void CutCopySourceList(bool cut);
  void mnCopyClick();
  void mnCutClick();
  bool PasteEnabled() const { return !Clipboard.empty(); }
  void mnPasteClick();

  // ---------------------------------------------------------------- hand-offs
  // Takes the stage list of the tool chosen in the tool palette (families
  // "043" and "044"; any other family changes nothing).
  void PasteFromToolPalette();
  // Before "&Add..." writes the stage list as a tool: the current tool's
  // record (a family-44 seed factor of 0 made 1000) stored as preset "0",
  // the code recomposed with variation 0 and validated, SettingP set and the
  // make-seamless line written into the stage list.
  void SaveToolSetting();
  // The "Effect" check box: checked makes a family-43 tool a family-44 one
  // (its macro parameter moves to P1), unchecked the other way round; each
  // acts only on a tool of the other family.
  // Neither this nor SaveToolSetting is a new tool for the palette watch:
  // the recomposed code of the tool the gallery holds is taken with it. A
  // tool chosen in the palette and not yet taken is still taken.
  void CBEffectClick(bool checked);
  void ConvertToFamily43();
  void ConvertToFamily44();
  // The stage part of InitFilter: keeps StageList in SavedStageList, fills the
  // stages and focuses the first.
  void InitFilterStages();
  // Cancel in stage-edit mode: StageList gets the kept list back (when one
  // was kept).
  void RestoreSavedStageList();
  // The make-seamless line of the option into StageList (stage-edit mode,
  // values not loading).
  void SetMSValue();
  // A "Random" button: a new seed for the focused stage (stage-edit mode) or
  // for the filters' generator, new noise tables, and a run.
  void btnRandomClick();

 private:
  TStageNode NodeOfLine(const std::string& line) const;
  int InsertAfter(int index, TStageNode node);
  void FocusOnly(int index);
  void Toggle(TStageNode& node);
  void LoadStage(const TStageNode& node, bool withSeed);
  std::string FocusedEffect() const;
  // Snapshot; a failure is reported and gives false.
  bool TrySnapshot();
  void UndoStep(bool redo);
  void FinishCommand();
  // After the gallery recomposed the current tool's code, which was `before`:
  // the code it holds follows when it held that tool.
  void TakeRecomposedCode(int32_t before);

  TGalleryModel& FModel;
  IGalleryView& FView;
  TStageLines& FList;
  std::vector<TStageNode> FNodes;
  int FFocused = -1;
  std::unique_ptr<TUndoRedoState> FUndo;
};

}  // namespace qtx
