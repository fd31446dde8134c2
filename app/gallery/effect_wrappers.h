// The dispatch table of the filter gallery: effect name -> wrapper.
//
// The dispatcher knows 102 effect names, each the effect's own (untranslated)
// name, matched in full and case-sensitively. Each group of wrappers
// registers its rows from one function that InstallEffectWrappers calls
// when the table is first used; a test or benchmark may register its own
// rows, or remove one, at any time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

class TGalleryContext;

using TEffectWrapper = std::function<void(TGalleryContext&)>;

// A percentage slider value as a factor.
inline float Percent(int v) { return static_cast<float>(v / 100.0); }

// Sets the wrapper of an effect name (an empty wrapper removes the row).
void RegisterEffectWrapper(std::string_view name, TEffectWrapper wrapper);
// The wrapper of a name, compared in full and case-sensitively; an empty
// function when the table has no such row.
TEffectWrapper EffectWrapperFor(std::string_view name);
// The names that have a wrapper now, in name order.
std::vector<std::string> RegisteredEffectNames();

// The 102 names of the dispatch table, grouped as their wrappers are.
const std::vector<std::string>& DispatchTableNames();

// The groups of the table, each in its own source file:
// engine chains ("Outline" .. "High Pass"), engine_chain_wrappers.cpp;
void RegisterEngineChainWrappers();
// the texture overlays ("Brick" .. "Rough 3", "Mix From Buffer#1" .. "#3"),
// texture_overlay_wrappers.cpp;
void RegisterTextureOverlayWrappers();
// the pixel filters and distortions ("Grain" .. "Refraction"),
// pixel_filter_wrappers.cpp;
void RegisterPixelFilterWrappers();
// the generators and gradient pages ("Crystallize" .. "Colors Change"),
// generator_wrappers.cpp;
void RegisterGeneratorWrappers();
// the single-routine wrappers ("Painting 2" .. "Linear Auto Level"),
// single_routine_wrappers.cpp;
void RegisterSingleRoutineWrappers();
// the composite effects ("Watercolor Painting" .. "Brush Stroke Texture"),
// composite_wrappers.cpp;
void RegisterCompositeWrappers();
// The rows of the buffer and layer effects of a stage list ("From Image
// Source", "Copy to Buffer#1" .. "#3", "From Buffer#1" .. "#3", "Merge
// All"); stage_layers.cpp.
void RegisterStageLayerWrappers();

}  // namespace qtx
