// Bases for the hosts of tests, benchmarks and asset tools: every hook of the
// program's host interfaces answered as if nobody were around (nothing shown,
// nothing asked), or with the least a stand-alone run needs (a new layer is
// made, Generate runs the generator). The program's own hosts implement every
// hook themselves; only code outside the program derives from these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/layer_commands.h"
#include "document/tool_session.h"
#include "engine/effect_conventions.h"
#include "engine/engine_host.h"
#include "engine/gradient_map.h"
#include "gallery/gallery_host.h"
#include "gallery/gallery_model.h"
#include "palette/tool_palette_model.h"
#include "textures/texture_driver.h"
#include "textures/texture_parameters_model.h"
#include "textures/variations.h"
#include "tools/colour_form_model.h"

namespace qtx::test {

// The program's side of the parameters dialog, over either interface.
template <class Base>
class TTestParametersProgram : public Base {
 public:
  // Returns false and leaves the string untouched, so whatever path the caller passed in is still
  // there afterwards.
  bool OpenPicture(std::string&) override { return false; }
  bool OpenCliparts(std::vector<std::string>&) override { return false; }
  void ShowMessagePanel(const std::string&) override {}
  void ShowInformation(const std::string&) override {}
  bool VariationsFocused() override { return false; }
  void SetVariationsFocused(bool) override {}
  void EnableVariations(bool) override {}
  void GiveKeyboardToVariations() override {}
  void ShowVariations(uint32_t) override {}
  void SetRecolorEnabled(bool) override {}
  void SetMainMenuShown(bool) override {}
  // Answers false, yet still raises the flag, so ImageSourceActive() reports true from here until
  // SetImageSourceActive(false). A test can thus see that the image source was asked for although
  // no picture was delivered.
  bool TakeImageSource() override {
    FImageSourceActive = true;
    return false;
  }
  bool ImageSourceActive() override { return FImageSourceActive; }
  void SetImageSourceActive(bool active) override { FImageSourceActive = active; }
  bool GalleryFocused() override { return false; }
  void ClearShortcutKey() override {}
  // Runs the generator synchronously inside the call. The call has no argument that depends on
  // Base, so the name is bound where the template is defined, to the free function of qtx; a
  // member of that name in Base would not be considered.
  void Engage() override { GenerateTexture(); }
  void SetFilterAbort(bool) override {}
  void EditTextureFilter() override {}

 private:
  // Kept per host object, so a fresh host starts with the image source off and two hosts do not
  // influence each other.
  bool FImageSourceActive = false;
};

using TTestParametersProgramHost = TTestParametersProgram<IParametersProgramHost>;

// Adds the hooks that only the dialog interface has; the shared answers come from the template, so
// a change there reaches both parameter hosts.
class TTestParametersDialogHost : public TTestParametersProgram<IParametersDialogHost> {
 public:
  // Returns at once without calling the condition even once. Code after the wait must not take the
  // condition as met, and side effects inside the condition do not happen.
  void WaitUntil(const std::function<bool()>&) override {}
  bool CloseDialog() override { return false; }
  bool ShowDialog() override { return false; }
  void KeepTopmost() override {}
  // The false result goes with an unchanged gradient string; no random value is produced, which
  // keeps runs repeatable.
  bool RandomizeGradient(std::string&) override { return false; }
};

class TTestToolPaletteHost : public IToolPaletteHost {
 public:
  TPaletteSurroundings Surroundings() override { return {}; }
  void Beep() override {}
  void BeginPaletteGeneration() override {}
  void EndPaletteGeneration() override {}
  // The qtx:: prefix is required: inside this method the plain name finds the method itself, and
  // the call would recurse without end instead of reaching the generator.
  void GenerateTexture() override { qtx::GenerateTexture(); }
  void ShowError(const std::string&) override {}
  void ProcessMessages() override {}
  void ShowVariations() override {}
  void RefreshVariations() override {}
  void ShowColorMapDialog() override {}
  void ShowClipartDialog() override {}
  void ShowFrameDialog() override {}
  void OpenGalleryForTool(bool) override {}
  void ShowParameters() override {}
  void ShowTexturePackPage() override {}
  void ShowOrganizer() override {}
  TStoredPaletteSelection StoredSelection() override { return {}; }
};

// Holds its own image source flag, separate from the one in the parameters host. Here
// SetImageSource() is the only method that changes it; GetImageSource() leaves it alone, unlike
// TakeImageSource() of the parameters host.
class TTestVariationsHost : public IVariationsHost {
 public:
  void PopupEngageClick() override { GenerateTexture(); }
  void PopupVariationsClick() override {}
  void PopupParametersClick() override {}
  void ToolPalToolBarInit(bool) override {}
  void ToolPalFormDeactivate() override {}
  bool GalleryFocused() override { return false; }
  bool ImageSourceActive() override { return FImageSourceActive; }
  void GetImageSource() override {}
  void SetImageSource(bool active) override { FImageSourceActive = active; }
  void ShowMenu() override {}
  void ClearShortcutKey() override {}
  // One of the few real answers: the names come from the colour form's model, so preset menus
  // built in a test list what that model offers.
  std::vector<std::string> ColorMapPresetNames() override { return ColorFormPresetNames(); }

 private:
  bool FImageSourceActive = false;
};

// Without a window list the active document is the only open one, and a
// layer change refreshes the palette and repaints.
class TTestToolHost : public IToolHost {
 public:
  // Null unless a derived host overrides it. OpenDocuments() asks through this virtual method, so
  // overriding this one hook also fills the list of open documents.
  TDocument* ActiveDocument() override { return nullptr; }
  // Tests the pointer for null and nothing else: it is neither dereferenced nor compared with
  // ActiveDocument(). A test that needs a closed document must override this.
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
  // Without an active document the list is empty rather than holding one null, so callers can
  // dereference each entry. The hook is asked once, and the same pointer is tested and returned.
  std::vector<TDocument*> OpenDocuments() override {
    TDocument* doc = ActiveDocument();
    if (!doc) return {};
    return {doc};
  }
  // Both calls are virtual, so a derived host that counts or records them sees a layer change as a
  // palette update followed by a document change, in that order.
  void LayersChanged(TDocument& doc) override {
    UpdateLayerPalette();
    DocumentChanged(doc);
  }
  void ReapplyLayerTransform(TDocument&) override {}
};

// The program around the gallery, over either interface: no other windows,
// every box answered No; a new layer is made on the document, Undo steps
// the active document back.
template <class Base>
class TTestGalleryProgram : public Base {
 public:
  TDocument* ActiveDocument() override { return nullptr; }
  void DocumentChanged(TDocument&) override {}
  void SetMessagePanel(const std::string&) override {}
  std::string StatusHintText() override { return {}; }
  void SetRunCursor(bool) override {}
  void SetPreviewTimer(int) override {}
  TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) override { return doc.NewBitmapLayer(-1, -1); }
  // Constant: a value given to SetOpacityValue() is dropped and does not read back. A test of the
  // opacity control has to override both.
  int OpacityValue() override { return 100; }
  void SetOpacityValue(int) override {}
  bool TiledViewShown() override { return false; }
  bool TiledViewAvailable() override { return false; }
  void ShowTiledView() override {}
  void EditTextureTiled() override {}
  void SetTiledWindowEnabled(bool) override {}
  // With no document, or nothing to undo, it returns before DocumentChanged(), so no change is
  // announced when none took place. Otherwise the step back comes first, and the notification
  // finds the document already restored.
  void UndoDocument() override {
    TDocument* doc = this->ActiveDocument();
    if (!doc || !doc->UndoRedo().CanUndo()) return;
    doc->UndoRedo().Undo();
    this->DocumentChanged(*doc);
  }
  void UpdateLayerPalette(bool) override {}
  void ReleaseToolLock() override {}
  bool VariationsOpen() override { return false; }
  bool ParametersOpen() override { return false; }
  bool TextToolOpen() override { return false; }
  void EnableVariations() override {}
  void ShowNewVariations() override {}
  void ShowTexturePackWindow(const std::string&) override {}
  void CopyGradient(const std::string&) override {}
  void PasteGradient(const std::string&) override {}
  void RandomizeGradient(const std::string&) override {}
  bool CanPasteGradient() override { return false; }
  void ConvertToLayer() override {}
  void SetToolLock() override {}
  bool AddToToolPalette(const TBitmap32&) override { return false; }
  std::string OpenPicture() override { return {}; }
  // Returns immediately, so a run that pauses before each of four stages takes no extra time here.
  void Wait(int) override {}
  // The stop key never counts as held, so a run that polls it is not cut short.
  bool StopKeyDown() override { return false; }
  bool AskYesNo(const std::string&) override { return false; }
  TYesNoCancel AskYesNoCancel(const std::string&) override { return TYesNoCancel::No; }
  void ShowError(const std::string&) override {}
};

using TTestGalleryProgramHost = TTestGalleryProgram<IGalleryProgramHost>;

class TTestGalleryHost : public TTestGalleryProgram<IGalleryHost> {
 public:
  void CloseGallery() override {}
  void ControlsChanged() override {}
  void PreviewChanged() override {}
  bool ListOrComboFocused() override { return false; }
  void CollapseAll() override {}
  bool AddStageListTool() override { return false; }
  void FocusGallery() override {}
  void ClearLibraryDescription() override {}
  void TimerChanged(TGalleryTimer, bool) override {}
};

class TTestEffectHost : public IEffectHost {
 public:
  void RefreshFilter() override {}
  // Hands out a reference to the host's own member: what a caller writes stays for the next call,
  // and the reference is valid only as long as this host lives.
  TStageState& StageState() override { return FStageState; }
  bool FilterRunForDocument() const override { return false; }
  void ShowErrorMessage(const std::string&) override {}

 private:
  TStageState FStageState;
};

class TTestEngineHost : public IEngineHost {
 public:
  void SetBusyCursor(bool) override {}
  void VisibleResultChanged(const TBitmap32&) override {}
  // The bitmap is left as the caller passed it, neither cleared nor resized.
  void GetImageSource(TBitmap32&) override {}
};

// The texture generator's side of the program, over either interface: no
// document unless a test gives one; layers are made on the document itself.
template <class Base>
class TTestTextureGeneration : public Base {
 public:
  TDocument* ActiveDocument() override { return nullptr; }
  TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) override { return doc.NewBitmapLayer(-1, -1); }
  int OpacityPercent() override { return 100; }
  int BlendModeIndex() override { return 0; }
  void ReapplyLayerTransform(TDocument&) override {}
  void DocumentChanged(TDocument&, bool) override {}
  void SetPreviewTimer(int) override {}
  bool ToolDialogActive() override { return false; }
  // Unlike the empty hooks around it, this really goes to the picture file, so the name must suit
  // AddPictureLayerFromFile(), whose result is returned unchanged.
  TBitmapLayerPlus* NewBitmapLayerFromFile(TDocument& doc, const std::string& FileName) override {
    return AddPictureLayerFromFile(doc, FileName);
  }
  void FlattenSelectedLayer(TDocument& doc) override { FlattenLayer(doc, false); }
};

using TTestTextureGenerationHost = TTestTextureGeneration<ITextureGenerationHost>;

// The colour form's side, over either interface (a host may serve both).
template <class Base>
class TTestColorForm : public Base {
 public:
  // Over the combined interfaces this overrides the method of both bases, and the generator
  // template stacked on top overrides it again. One override in a derived host therefore answers
  // the generator and the colour form alike.
  TDocument* ActiveDocument() override { return nullptr; }
  // Null by default, even though RenderToDocument() and SourceFromDocument() answer true; a test
  // whose form needs an engine or a document supplies them by overriding these hooks.
  TCal* Engine() override { return nullptr; }
  bool RenderToDocument() const override { return true; }
  bool SourceFromDocument() const override { return true; }
  bool PicClipMode() const override { return false; }
  bool TiledViewShown() const override { return false; }
  void ShowTiledView() override {}
};

using TTestColorFormHost = TTestColorForm<IColorFormHost>;

// A host that serves the generator and the colour form at once.
struct TTextureAndColorFormInterfaces : ITextureGenerationHost, IColorFormHost {};
using TTestTextureAndColorFormHost = TTestTextureGeneration<TTestColorForm<TTextureAndColorFormInterfaces>>;

// The gallery window as the stage editor sees it: nothing shown, no run.
class TTestGalleryView : public IGalleryView {
 public:
  void EffectSelected() override {}
  // Starts nothing, which agrees with FilterRunning() staying false: a stage editor test sees the
  // request end without a run in progress.
  void RunEffect() override {}
  bool FilterRunning() const override { return false; }
  void ForgetLastEffect() override {}
  void ShowError(const std::string&) override {}
};

}  // namespace qtx::test
