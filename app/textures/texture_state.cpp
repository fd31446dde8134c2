/*
 * Keeps the generator's one state object and its prompt handlers as file-local globals; the
 * wrappers test each handler first, since calling an empty std::function throws.
 */
#include "textures/texture_state.h"

#include "engine/texture_parameters_state.h"

namespace qtx {

namespace {
TTextureState gState;
TTexturePrompts gPrompts;
}  // namespace

TTextureState& TextureState() { return gState; }
// The installed prompts live outside the state, so they survive a reset.
void ResetTextureState() { gState = TTextureState(); }

void SetTexturePrompts(TTexturePrompts prompts) { gPrompts = std::move(prompts); }

void TextureShowError(const std::string& text) {
  if (gPrompts.ShowError) gPrompts.ShowError(text);
}

bool TextureAskYesNo(const std::string& text) { return gPrompts.AskYesNo ? gPrompts.AskYesNo(text) : false; }

void TextureOpenUrl(const std::string& url) {
  if (gPrompts.OpenUrl) gPrompts.OpenUrl(url);
}

void TextureDisableDialogControls(const std::vector<std::string>& controls) {
  ParametersForm().ControlsOffByRecipe.insert(controls.begin(), controls.end());
}

}  // namespace qtx
