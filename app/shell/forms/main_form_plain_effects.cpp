// The plain commands of the Effects menu, each under its own handler; the
// work is RunPlainCommand's (shell/effect_commands.h holds the table).
#include "shell/forms/main_form.h"

namespace qtx {

// Passes a fixed command name from a menu handler to RunPlainCommand; nothing is checked, stored
// or returned here. The handlers are independent of one another and can run in any order. What
// sets one apart from the next is the string alone, so a changed literal changes what is requested
// even if the method keeps its name.
void TMainFormQTX::mnColorEmbossClick() { RunPlainCommand("Color Emboss"); }
void TMainFormQTX::mnEdgeEmbossClick() { RunPlainCommand("Edge Emboss"); }
void TMainFormQTX::mnEmbossClick() { RunPlainCommand("Emboss"); }
void TMainFormQTX::mnFindEdgesClick() { RunPlainCommand("Find Edges"); }
void TMainFormQTX::mnFindEdgesMoreClick() { RunPlainCommand("Find Edges More"); }
void TMainFormQTX::mnTraceEdgesClick() { RunPlainCommand("Trace Edges"); }
// The literal is spelled "Grayscale", with a small s, unlike the method name; RunPlainCommand
// receives only the literal.
void TMainFormQTX::mnGrayScaleClick() { RunPlainCommand("Grayscale"); }
void TMainFormQTX::mnNegativeClick() { RunPlainCommand("Negative"); }
void TMainFormQTX::mnOldPhotoClick() { RunPlainCommand("Old Photo"); }
void TMainFormQTX::mnAntiAliasClick() { RunPlainCommand("Anti-alias"); }
void TMainFormQTX::mnBlurClick() { RunPlainCommand("Blur"); }
void TMainFormQTX::mnBlurMoreClick() { RunPlainCommand("Blur More"); }
void TMainFormQTX::mnSoftenClick() { RunPlainCommand("Soften"); }
void TMainFormQTX::mnSoftenMoreClick() { RunPlainCommand("Soften More"); }
void TMainFormQTX::mnSharpenClick() { RunPlainCommand("Sharpen"); }
void TMainFormQTX::mnSharpenMoreClick() { RunPlainCommand("Sharpen More"); }
void TMainFormQTX::mnUnshapMaskClick() { RunPlainCommand("Unsharp Mask"); }
void TMainFormQTX::mnGrayed() { RunPlainCommand("Grayed"); }
void TMainFormQTX::mnSolarize() { RunPlainCommand("Solarize"); }

}  // namespace qtx
