/*
 * Runs the effects that need no parameters on a document's target bitmap. FindPlainEffect looks a
 * name up in one fixed table, and ApplyPlainEffect branches on the entry's kind, taking the undo
 * point before it touches a pixel and announcing the change last. EffectDisplayName and then
 * EffectListName turn a menu caption into the name the table uses.
 */
#include "shell/effect_commands.h"

#include <array>

#include "document/document.h"
#include "effects/colour_filters.h"
#include "engine/cal.h"
#include "engine/gradient_map.h"

namespace qtx {

namespace {

// An entry fills only the pointer its kind calls, and ApplyPlainEffect calls it without a null
// test, so kind and pointer must agree. Keep the array size equal to the number of rows: a spare
// row would be an Engine entry with an empty name and a null pointer.
constexpr std::array<TPlainEffect, 19> kPlainEffects{{
    {"Color Emboss", TPlainEffectKind::Engine, [](TCal& c) { c.ColorEmboss(); }, nullptr},
    {"Edge Emboss", TPlainEffectKind::Engine, [](TCal& c) { c.EdgeEmbossMore(); }, nullptr},
    {"Emboss", TPlainEffectKind::Engine,
     [](TCal& c) {
       // The order counts: the grey conversion works on the embossed result.
       c.EmBoss(250);
       c.GrayScale();
     },
     nullptr},
    {"Find Edges", TPlainEffectKind::Engine, [](TCal& c) { c.FindEdges(); }, nullptr},
    {"Find Edges More", TPlainEffectKind::Engine, [](TCal& c) { c.FindEdgesLaplace(); }, nullptr},
    {"Trace Edges", TPlainEffectKind::Engine, [](TCal& c) { c.Laplace(); }, nullptr},
    {"Grayscale", TPlainEffectKind::Engine, [](TCal& c) { c.GrayScale(); }, nullptr},
    {"Negative", TPlainEffectKind::Engine, [](TCal& c) { c.Negative(); }, nullptr},
    {"Old Photo", TPlainEffectKind::Preset, nullptr, nullptr},
    {"Anti-alias", TPlainEffectKind::Direct, nullptr, nullptr},
    {"Blur", TPlainEffectKind::Engine, [](TCal& c) { c.Blur(); }, nullptr},
    {"Blur More", TPlainEffectKind::Engine,
     [](TCal& c) {
       for (int i = 0; i < 3; ++i) c.Blur();
     },
     nullptr},
    {"Soften", TPlainEffectKind::Engine, [](TCal& c) { c.SoftenLess(); }, nullptr},
    {"Soften More", TPlainEffectKind::Engine, [](TCal& c) { c.SoftenMore(); }, nullptr},
    {"Sharpen", TPlainEffectKind::Engine, [](TCal& c) { c.Sharpen(); }, nullptr},
    {"Sharpen More", TPlainEffectKind::Engine, [](TCal& c) { c.SharpenMore(); }, nullptr},
    {"Unsharp Mask", TPlainEffectKind::Engine, [](TCal& c) { c.UnshapMask(); }, nullptr},
    {"Grayed", TPlainEffectKind::Filter, nullptr, [](TBitmap32& b) { GrayedFilter(b); }},
    {"Solarize", TPlainEffectKind::Filter, nullptr, [](TBitmap32& b) { SolarizeFilter(b); }},
}};

}  // namespace

const TPlainEffect* FindPlainEffect(std::string_view name) {
  // The loop variable is a reference, so the returned pointer is into the static table and stays
  // valid.
  for (const TPlainEffect& e : kPlainEffects)
    if (e.Name == name) return &e;
  return nullptr;
}

int PlainEffectCount() { return int(kPlainEffects.size()); }

// A negative index becomes a huge size_t, so at() throws std::out_of_range for it as for one past
// the end.
const TPlainEffect& PlainEffect(int index) { return kPlainEffects.at(size_t(index)); }

void ApplyPlainEffect(const TPlainEffect& effect, TDocument& doc, TCal& cal) {
  // This leaves before the undo scope opens, as the command would otherwise record two undo
  // points.
  if (effect.Kind == TPlainEffectKind::Preset) {
    ColorForm().ApplyGradientPreset(effect.Name);
    return;
  }
  ModifyScope undoPoint(doc.UndoRedo());
  TBitmap32& target = doc.TargetBitmap();
  switch (effect.Kind) {
    case TPlainEffectKind::Engine: {
      // One batch: the steps neither repaint nor publish on their own, and
      // the batch ends on every way out (an operation that throws included).
      TDrawBatch batch(cal, TDrawBatch::TEnd::Layers);
      cal.bmap.AssignPixels(target);
      effect.Engine(cal);
      // Ended by hand so that the batch is over before the result is copied back.
      batch.End();
      target.AssignPixels(cal.bmap);
      break;
    }
    case TPlainEffectKind::Direct:
      cal.AntiAliasPicture(target, nullptr);
      break;
    case TPlainEffectKind::Filter:
      effect.Routine(target);
      break;
    // Not reached, because this kind returned above; it keeps the switch complete.
    case TPlainEffectKind::Preset:
      break;
  }
  target.Changed();
}

std::string EffectDisplayName(std::string_view caption) {
  // The empty test is needed because substr(1) throws on an empty string. "&Blur More..." gives
  // "Blur More".
  std::string name(caption.empty() ? caption : caption.substr(1));
  if (const size_t dots = name.find("..."); dots != std::string::npos) name.erase(dots, 3);
  return name;
}

std::string EffectListName(std::string_view untranslated) {
  std::string name(untranslated);
  // Compared before the brackets go, so only the bare word is renamed.
  if (name == "Antialias") name = "Anti-alias";
  if (const size_t open = name.find('['); open != std::string::npos) name.erase(open, 1);
  if (const size_t close = name.find(']'); close != std::string::npos) name.erase(close, 1);
  return name;
}

}  // namespace qtx
