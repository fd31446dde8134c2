// The texture generation driver: a texture code becomes pixels.
//
// GenerateTexture validates and splits TextureState().CurrentTextureCode,
// prepares the active document (one undo point, a new layer when none is
// selected), fixes the texture size (square: the larger side of the image)
// and the random seed, runs the P recipe of the family digits, which first
// draws the MAP recipe of the MAP number (DrawTextureMap), and puts the
// engine's visible result (`Prima`) into the selected layer with the tool
// bar's opacity and blend mode. In preview mode (GenerateIntoDocument false)
// the texture is drawn at the size of `Prima` and the document is untouched.
//
// The recipes are chains of engine operations on the program's engine
// (Cal()) driven by CurrentSetting(); they draw from the main random
// generator, which the driver seeds (or reseeds from SavedSeed while KeepSeed
// is set, so a regeneration shows the same pattern).
#pragma once

#include <functional>
#include <string>

#include "gr32/bitmap32.h"

namespace qtx {

class TDocument;
class TBitmapLayer;
class TBitmapLayerPlus;

// What the driver needs of the main window. Without a host installed there
// is no document: GenerateTexture returns at once and previews still work.
class ITextureGenerationHost {
 public:
  virtual ~ITextureGenerationHost() = default;
  // The active document, or nullptr.
  virtual TDocument* ActiveDocument() = 0;
  // A new layer of the image's size, selected (the Layers menu's new layer
  // without its undo point).
  virtual TBitmapLayerPlus* NewBitmapLayer(TDocument& doc) = 0;
  // The main tool bar's layer opacity (0..100) and blend mode index.
  virtual int OpacityPercent() = 0;
  virtual int BlendModeIndex() = 0;
  // The selected layer's transform is applied again to its source bitmap.
  virtual void ReapplyLayerTransform(TDocument& doc) = 0;
  // The document changed: the view repaints, the tiled view too when shown,
  // the layer palette is rebuilt (layersAdded) or its row refreshed.
  virtual void DocumentChanged(TDocument& doc, bool layersAdded) = 0;
  // The gallery's preview timer of families 43 and 44: interval in ms, 0 = off.
  virtual void SetPreviewTimer(int intervalMs) = 0;
  // A tool dialog (clipart, frame, colour map) is running the generation.
  virtual bool ToolDialogActive() = 0;
  // A new layer holding the picture of a file, selected (the Layers menu's
  // layer from a file). Throws when the picture cannot be read (no layer is
  // added then); nullptr when the program is busy.
  virtual TBitmapLayerPlus* NewBitmapLayerFromFile(TDocument& doc, const std::string& FileName) = 0;
  // The selected layer alone merged into the background, without an undo point.
  virtual void FlattenSelectedLayer(TDocument& doc) = 0;
};

// A new selected layer holding the picture of a file, centred on the
// document (its .cvx, .png, .gif or .qtx reading as the generator's
// pictures read). Throws when the picture cannot be read; no layer is added.
TBitmapLayerPlus* AddPictureLayerFromFile(TDocument& doc, const std::string& FileName);

void SetTextureGenerationHost(ITextureGenerationHost* host);
ITextureGenerationHost& TextureGenerationHost();

// A P recipe or special generator: it receives the P preset section.
using TTextureRecipe = std::function<void(const std::string& section)>;
// The recipe of a family code (1..44, 400..999); an empty recipe removes it.
void RegisterTextureRecipe(int family, TTextureRecipe recipe);
// The recipe of a family code, or an empty function when there is none.
TTextureRecipe TextureRecipeFor(int family);

void GenerateTexture();

// Draws the MAP of the current code: the MAP recipe of MapFamily with the
// section "MAP" + group (or the working section "MAP" + group mod 10 while
// VariationsActive or UserTextureActive); for MapFamily 0 the image MAP with
// `Map` as its section. A family without a recipe draws nothing.
void DrawTextureMap(const std::string& Map);
// The image MAP: the picture the section's Map names, stretched over the
// texture (a grey picture when it names none or cannot be loaded).
void MapRecipe00(const std::string& Section);

// The engine's result into the selected layer (or, for a texture drawn over
// the image source, over the background).
void ApplyTextureToLayer();

int TextureWidth();
int TextureHeight();
// Round(TextureWidth x X), halves to even, held to the 32-bit range.
int ScaleToTextureWidth(double X);

// Texture packs are looked for under the texture-pack folder (a setting whose
// default is the program folder).
void SetInstallPath();
const std::string& InstallFolder();
// "TP/name": the texture-pack folder's Data\Textures\name; a name holding a
// backslash (or a native absolute path): unchanged; any other name: the
// program folder's Data\Textures\name. The result is a native path.
std::string ResolveTexturePath(const std::string& Name);
std::string ResolveClipartPath(const std::string& Name);

// Loads a picture by its upper-case extension (.cvx scrambled pictures in
// memory, .png with alpha, .gif, .qtx as its leading picture made opaque, any
// other picture format); its draw mode becomes opaque. A missing file shows
// "This Texture use a file '<name>'." and "This file is not found." and gives
// false; a file that cannot be read throws EPictureError. The bitmap is
// replaced only on success.
bool LoadImageByExtension(const std::string& FileName, TBitmap32& Bitmap);
// The box of a picture file that is not there: Lead formatted with
// "'<FileName>'." ("This Texture use a file %s", "This Clipart use a file %s",
// "This Frame use a file %s"), then "This file is not found.".
void ShowMissingPicture(const std::string& Lead, const std::string& FileName);

// Layers over the engine's visible image (`Prima`'s layer collection): each
// layer's bitmap is drawn into its location (stretched by the bitmap's
// resampler when the sizes differ) by its draw mode, bottom first.
// AddBlendLayer adds one at (0, 0) of `Prima`'s size, drawn by the layer
// blend routine "Normal"; it becomes the current layer.
void AddBlendLayer();
// The current blend layer takes a copy of `Prima` at that moment, with master
// alpha Round(Opacity / 100 x 255) and the layer blend routine `blendIndex`.
void FillBlendLayer(int Opacity, int blendIndex);
// `Prima` := the layers blended in order over transparent black (made opaque
// without KeepAlpha); the layers are removed.
void FlattenBlendLayers(bool KeepAlpha);
// The last layer added and not yet flattened or freed, or nullptr.
TBitmapLayer* CurrentBlendLayer();
// A new empty layer on top of the collection; it becomes the current one.
TBitmapLayer& PushBlendLayer();
// Removes a layer from the collection.
void FreeBlendLayer(TBitmapLayer* layer);
// Draws the layers in order onto `target` and removes them.
void RenderBlendLayers(TBitmap32& target);
// Removes every layer unrendered (a generation that failed half-way).
void ClearBlendLayers();
// The number of layers waiting.
int BlendLayerCount();

// Grey out parts of the texture parameters dialog while a recipe ignores them.
void DisableGradientControls();
void DisableTwistSmoothControls();
void DisableSmoothControl();

}  // namespace qtx
