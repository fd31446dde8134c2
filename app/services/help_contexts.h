// The help contexts of the program's windows: the number each window carries
// (SetHelpContext) and asks the help for when F1 is pressed in it or its Help
// button is clicked. The help's map file (contexts.ini) names the page of each
// number; every number here has a page there.
#pragma once

#include <array>

namespace qtx {

inline constexpr int kHelpMainWindow = 1001;
inline constexpr int kHelpNewImage = 1003;
inline constexpr int kHelpMaskEditor = 1004;
inline constexpr int kHelpAdjustColors = 1005;
inline constexpr int kHelpColorsChange = 1006;
inline constexpr int kHelpReplaceColors = 1007;
inline constexpr int kHelpResizeImage = 1008;
inline constexpr int kHelpVariations = 1009;
inline constexpr int kHelpAdjustment = 1013;  // texture parameters of a texture code
inline constexpr int kHelpAddToPalette = 1014;
inline constexpr int kHelpGlobalViewer = 1015;
inline constexpr int kHelpToolPalette = 1016;
inline constexpr int kHelpOrganizer = 1017;
inline constexpr int kHelpGradient = 1018;  // texture parameters of a gradient code
inline constexpr int kHelpTexturePack = 1020;
inline constexpr int kHelpAbout = 1021;
inline constexpr int kHelpScrolling = 1022;
inline constexpr int kHelpColorBalance = 1024;
inline constexpr int kHelpCurves = 1025;
inline constexpr int kHelpLevels = 1026;
inline constexpr int kHelpFlareFX = 1027;
inline constexpr int kHelpImageOptions = 1028;
inline constexpr int kHelpMakeSeamless = 1029;
inline constexpr int kHelpImageWarping = 1030;
inline constexpr int kHelpDeformation = 1032;
inline constexpr int kHelpResynthesizer = 1033;
inline constexpr int kHelpClipart = 1034;  // texture parameters of a clipart code
inline constexpr int kHelpClipartParameters = 1035;
inline constexpr int kHelpDownloadCenter = 1036;
inline constexpr int kHelpPerspective = 1037;
inline constexpr int kHelpSpherize = 1038;
inline constexpr int kHelpSpread = 1039;
inline constexpr int kHelpNewLayerName = 1040;
inline constexpr int kHelpChangeLayerName = 1041;
inline constexpr int kHelpText = 1042;
inline constexpr int kHelpLayersPalette = 1043;
inline constexpr int kHelpTutorials = 1044;
inline constexpr int kHelpFrameParameters = 1045;
inline constexpr int kHelpExpandCanvas = 1047;
inline constexpr int kHelpEffects = 1048;  // the filter gallery
inline constexpr int kHelpModifyFillColor = 1050;
inline constexpr int kHelpEqualizeBrightness = 1051;
inline constexpr int kHelpPreview3D = 1052;
inline constexpr int kHelpEffectStages = 1054;  // the filter gallery editing stages
inline constexpr int kHelpHostPicture = 1056;   // the main window with a picture of an image editor
inline constexpr int kHelpAddFilter = 1057;
inline constexpr int kHelpFilterLibrary = 1058;

// A help context and the caption of the window (or the command) that asks for it.
struct THelpContextUse {
  int Context;
  const char* Window;
};

// Every help context the program's windows carry.
inline constexpr std::array kHelpContextUses{
    THelpContextUse{kHelpMainWindow, "Pattern Loom"},
    THelpContextUse{kHelpNewImage, "New Image"},
    THelpContextUse{kHelpMaskEditor, "Edit Layer Mask for Transparency"},
    THelpContextUse{kHelpAdjustColors, "Adjust Colors"},
    THelpContextUse{kHelpColorsChange, "Colors Change"},
    THelpContextUse{kHelpReplaceColors, "Replace Colors"},
    THelpContextUse{kHelpResizeImage, "Resize Image"},
    THelpContextUse{kHelpVariations, "Variations"},
    THelpContextUse{kHelpAdjustment, "Texture parameters"},
    THelpContextUse{kHelpAddToPalette, "Add to ToolPalette"},
    THelpContextUse{kHelpGlobalViewer, "Global Viewer"},
    THelpContextUse{kHelpToolPalette, "Tool Palette"},
    THelpContextUse{kHelpOrganizer, "ToolPalette Organizer"},
    THelpContextUse{kHelpGradient, "Texture parameters"},
    THelpContextUse{kHelpTexturePack, "Download Texture Pack"},
    THelpContextUse{kHelpAbout, "About"},
    THelpContextUse{kHelpScrolling, "Scrolling"},
    THelpContextUse{kHelpColorBalance, "Color Balance"},
    THelpContextUse{kHelpCurves, "Curves"},
    THelpContextUse{kHelpLevels, "Levels"},
    THelpContextUse{kHelpFlareFX, "Flare FX"},
    THelpContextUse{kHelpImageOptions, "Optimize Image File"},
    THelpContextUse{kHelpMakeSeamless, "Make Seamless"},
    THelpContextUse{kHelpImageWarping, "Image Warping"},
    THelpContextUse{kHelpDeformation, "Deformation"},
    THelpContextUse{kHelpResynthesizer, "Resynthesizer"},
    THelpContextUse{kHelpClipart, "Texture parameters"},
    THelpContextUse{kHelpClipartParameters, "Clipart Parameters"},
    THelpContextUse{kHelpDownloadCenter, "Download Center"},
    THelpContextUse{kHelpPerspective, "Transforming Perspective"},
    THelpContextUse{kHelpSpherize, "Spherize"},
    THelpContextUse{kHelpSpread, "Spread"},
    THelpContextUse{kHelpNewLayerName, "New Layer Name"},
    THelpContextUse{kHelpChangeLayerName, "Change Layer Name"},
    THelpContextUse{kHelpText, "Text Parameters"},
    THelpContextUse{kHelpLayersPalette, "Layers Palette"},
    THelpContextUse{kHelpTutorials, "Tutorials"},
    THelpContextUse{kHelpFrameParameters, "Frame or Mask Parameters"},
    THelpContextUse{kHelpExpandCanvas, "Expand Canvas"},
    THelpContextUse{kHelpEffects, "Effects Parameters"},
    THelpContextUse{kHelpModifyFillColor, "Modify Fill Color"},
    THelpContextUse{kHelpEqualizeBrightness, "Equalize Brightness"},
    THelpContextUse{kHelpPreview3D, "3D Preview"},
    THelpContextUse{kHelpEffectStages, "Effects Parameters"},
    THelpContextUse{kHelpHostPicture, "image editor"},
    THelpContextUse{kHelpAddFilter, "Add this filter setting into the ToolPalette"},
    THelpContextUse{kHelpFilterLibrary, "Filter Library"},
};

}  // namespace qtx
