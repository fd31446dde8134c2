// The plain commands of the Effects menu: the effects of the gallery list
// numbered -1, which run at once on the active document without a parameter
// page, and the names the menu handler reads from an Effects menu caption.
#pragma once

#include <string>
#include <string_view>

namespace qtx {

class TCal;
class TDocument;

// How a plain command reaches the target bitmap (the selected bitmap layer's,
// else the background):
//   Engine  a copy goes through the engine's working bitmap, its operations
//           run in one batch, and the result comes back;
//   Direct  the engine's edge smoothing works on the target in place;
//   Filter  an effect routine works on the target in place;
//   Preset  the colour dialog maps the target through a gradient preset and
//           records its own undo point.
enum class TPlainEffectKind { Engine, Direct, Filter, Preset };

class TBitmap32;

struct TPlainEffect {
  std::string_view Name;  // the effect's name in the gallery list
  TPlainEffectKind Kind;
  void (*Engine)(TCal&);        // Engine: the operations on the engine's `bmap`
  void (*Routine)(TBitmap32&);  // Filter: the routine
};

// The commands in the order the menu handler compares names; nullptr when
// `name` (compared exactly) is none of them.
const TPlainEffect* FindPlainEffect(std::string_view name);
// Every plain command, in that order.
int PlainEffectCount();
const TPlainEffect& PlainEffect(int index);

// Runs the command on the document's target with one undo point taken before
// the pixels change (the Preset kind through the colour dialog, which works on
// its host's active document and takes the undo point itself). The target
// keeps its drawing properties.
void ApplyPlainEffect(const TPlainEffect& effect, TDocument& doc, TCal& cal);

// The display name of an Effects menu caption: without its first character
// (the "&") and without the first "...".
std::string EffectDisplayName(std::string_view caption);
// The name the gallery list knows an effect by, from its untranslated display
// name: "Antialias" reads "Anti-alias", and the first "[" and the first "]"
// are dropped.
std::string EffectListName(std::string_view untranslated);

}  // namespace qtx
