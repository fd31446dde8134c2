// What the texture generator keeps between calls: the current texture code
// and its split, the state of the user texture last read, and the flags and
// sizes of the generation driver. One instance lives for the whole run; tests
// start from a fresh one with ResetTextureState().
//
// The generator talks to the user through TTexturePrompts: the main window
// installs handlers that show its boxes; headless, boxes are dropped and
// questions answered "No".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/version.h"

namespace qtx {

// The program version a user tool is compared with (`ProgramVersion`, 12120
// for 12.12.0): the same number as the document container's.
constexpr int32_t kProgramVersion = QtxFormatVersion;
// A user tool's code is this plus its index in UserToolFiles (either sign).
constexpr int32_t kUserTextureBase = 1000000000;

struct TTextureState {
  // ---- the texture code and its split (ValidateTextureCode)
  int32_t CurrentTextureCode = 0;
  std::string TextureCodeText;  // the code in ten digits
  std::string GroupText;        // digits 2-4: the MAP number
  std::string FamilyText;       // digits 5-7: the P recipe or special code
  std::string PresetText;       // digits 8-10 without leading zeros: the P preset section
  // The hint of the tool last chosen in the tool palette (shown while the
  // gallery generates).
  std::string CurrentToolName;
  int MapFamily = 0;            // GroupText div 10: the MAP recipe

  // ---- the user texture last read (ReadCustomTexture)
  bool UserTextureActive = false;
  bool ToolForOtherProduct = false;
  bool VersionMessageOpen = false;
  bool FromImageSource = false;
  std::string RequiredTexturePack;
  std::string ToolInfoText;
  // The tool palette's list of user tool files; a user code's index points here.
  std::vector<std::string> UserToolFiles;

  // ---- the generation driver (GenerateTexture)
  bool GenerateIntoDocument = true;  // false: preview into the engine only
  bool GenerateIntoLayer = true;     // false: into the background image
  bool GenerationRunning = false;
  // The last generation was stopped by the user before its end.
  bool GenerationStopped = false;
  bool NewLayerCreated = false;
  // The gallery made a new layer for the result of a family "043" stage
  // list; its OK then rebuilds the layer palette.
  bool NewLayerAdded = false;
  // The texture parameters window was opened from the Variations window.
  bool ParametersFromVariations = false;
  bool NoSaveValue = false;
  int TextureWidth = 0;
  int TextureHeight = 0;
  // The variations window prepares its tiles or the parameters dialog is
  // open: the MAP recipes read the working sections "MAP0".."MAP9".
  bool VariationsActive = false;
  // The parameters dialog keeps one seed while the user changes a value.
  bool KeepSeed = false;
  uint32_t SavedSeed = 0;
  // Code 999 ends with MapTexture unless the image MAP fell back to grey.
  bool ApplyMapTexture999 = true;
};

TTextureState& TextureState();
void ResetTextureState();

// The user-facing side of the generator.
struct TTexturePrompts {
  // An error box with OK.
  std::function<void(const std::string& text)> ShowError;
  // A question with Yes and No; true for Yes.
  std::function<bool(const std::string& text)> AskYesNo;
  // Opens an address in the default web browser.
  std::function<void(const std::string& url)> OpenUrl;
};

// Installs the handlers (empty members fall back to the headless answers).
void SetTexturePrompts(TTexturePrompts prompts);
void TextureShowError(const std::string& text);
bool TextureAskYesNo(const std::string& text);
void TextureOpenUrl(const std::string& url);
// Greys out the named controls of the texture parameters dialog (see
// TParametersFormState::ControlsOffByRecipe).
void TextureDisableDialogControls(const std::vector<std::string>& controls);

// Where the program's update page is (the version message's Yes).
constexpr const char* kUpdatePageUrl = "https://www.corvalin.com/download/";

}  // namespace qtx
