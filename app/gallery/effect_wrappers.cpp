/*
 * Keeps one process-wide map from effect name to wrapper and hands out wrappers by name. Whichever
 * registration, lookup or listing comes first fills the map with the built-in groups, so no
 * separate setup call is needed. A fixed list of the dispatch names stands beside the map and does
 * not follow changes made to it.
 */
#include "gallery/effect_wrappers.h"

#include <map>

namespace qtx {

namespace {

// Every group of wrappers, registered once when the table is first used.
void InstallEffectWrappers() {
  // Order matters only if two groups register the same name: the later call then replaces the
  // earlier row.
  RegisterPixelFilterWrappers();
  RegisterEngineChainWrappers();
  RegisterTextureOverlayWrappers();
  RegisterStageLayerWrappers();
  RegisterCompositeWrappers();
  RegisterGeneratorWrappers();
  RegisterSingleRoutineWrappers();
}

using TTable = std::map<std::string, TEffectWrapper, std::less<>>;

// Installing re-enters this function through RegisterEffectWrapper. The flag is therefore set
// first; set afterwards, the nested call would start installing again without end.
TTable& Table() {
  static TTable table;
  static bool installed = false;
  if (!installed) {
    installed = true;  // the groups register through this function
    InstallEffectWrappers();
  }
  return table;
}

}  // namespace

// Fetching the table first puts the built-in rows in before this change. So removing "Grain" as
// the very first call installs it, then erases it, and it stays gone. Removing an unknown name
// does nothing.
void RegisterEffectWrapper(std::string_view name, TEffectWrapper wrapper) {
  auto& table = Table();
  if (wrapper)
    table.insert_or_assign(std::string(name), std::move(wrapper));
  else if (auto it = table.find(name); it != table.end())
    table.erase(it);
}

// Returns a copy, so a wrapper already fetched stays callable after its row is replaced or
// removed.
TEffectWrapper EffectWrapperFor(std::string_view name) {
  const auto& table = Table();
  const auto it = table.find(name);
  return it == table.end() ? TEffectWrapper() : it->second;
}

std::vector<std::string> RegisteredEffectNames() {
  std::vector<std::string> names;
  for (const auto& [name, wrapper] : Table()) names.push_back(name);
  return names;
}

// A name listed here can lack a wrapper once its row is removed.
const std::vector<std::string>& DispatchTableNames() {
  static const std::vector<std::string> names = {
      // engine chains
      "Outline", "Drawing", "Painting 1", "Gaussian Blur", "Mosaic", "Mosaic 2", "Spray", "Swizzle", "Color Emboss 2",
      "Edge Emboss 2", "High Pass",
      // texture overlays
      "Brick", "Puzzle", "Bark", "Electronic", "Canvas 1", "Lines 1", "Lines 2", "Canvas 2", "Canvas 3", "Canvas 4",
      "Feathers", "Rough 4", "Frosted Glass", "Grid", "Lines 3", "Rough 1", "Rough 2", "Snake Skin", "Strands",
      "Rough 3", "Mix From Buffer#1", "Mix From Buffer#2", "Mix From Buffer#3",
      // pixel filters and distortions
      "Grain", "Gain", "Channels Mixer", "Posterize", "Tones Change", "Threshold", "Stamp", "Maximum", "Median",
      "Minimum", "Despeckle", "Crosshatch", "Hatching", "Squared", "Circle", "Oil Paint", "Kaleido scope", "Marble",
      "Polar", "Ripple", "Rotate", "Shear", "Glowing Edges", "Glass", "Refraction",
      // generators and gradient pages
      "Crystallize", "Pointillize", "Cellular", "Cellular 2", "Brownian Motion", "Texture", "Caustics",
      "Brushed Metal", "Wood", "Colors Change",
      // single-routine wrappers
      "Painting 2", "Water Paint", "Painting 3", "Trace Contour", "Halftone", "Glint", "Perlin Noise", "Painting 4",
      "Quantize Colors", "Equalize Brightness", "Levels Adjustment", "Mean Shift", "Plasma", "Pencil Sketch",
      "Unsharp Mask 2", "Motion Blur", "Oil Painting 2", "Linear Auto Level",
      // composite effects
      "Watercolor Painting", "Draw Edges", "Art Fragmentation", "Painterly", "Watercolor Frame",
      "Chroma From Texture", "Brush Stroke Texture",
      // work buffers and stage layers
      "From Image Source", "Copy to Buffer#1", "From Buffer#1", "Copy to Buffer#2", "From Buffer#2",
      "Copy to Buffer#3", "From Buffer#3", "Merge All"};
  return names;
}

}  // namespace qtx
