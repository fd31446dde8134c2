/*
 * Turns the values of a gallery page into one line of text, and such a line back into values.
 * Writing follows the page's fields in MacroFields order and closes with the seed. Reading takes
 * two steps: ParseMacro checks the whole line and throws on a bad one, then ApplyMacro sets the
 * controls, so a refused line changes nothing. The seed functions scale the seed a macro carries
 * or a button draws; the filters' seed has to be in place before ReseedFilterNoise draws from it.
 */
#include "gallery/gallery_macro.h"

#include "effects/noise.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "numerics/random.h"
#include "text/text_codec.h"
#include "engine/gradient_string.h"

namespace qtx {

namespace {

// The line without the quote that wraps it: a leading quote goes, and then
// the first quote left when it is the last character.
std::string_view Unwrapped(std::string_view line) {
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    // The closing quote goes only when no other quote comes before it, so a line with quoted
    // fields inside keeps its last one.
    if (const size_t q = line.find('"'); q != std::string_view::npos && q + 1 == line.size()) line.remove_suffix(1);
  }
  return line;
}

void EraseFirst(std::string& s, char c) {
  if (const size_t p = s.find(c); p != std::string::npos) s.erase(p, 1);
}

}  // namespace

uint32_t FilterSeedOf(int32_t variant, int32_t stageSeedFactor) {
  const double scaled = static_cast<double>(variant) * (static_cast<double>(stageSeedFactor) / 1000.0);
  // The cast keeps the low 32 bits, so a negative product wraps: -1 becomes 4294967295.
  return static_cast<uint32_t>(static_cast<uint64_t>(Round(scaled)));
}

uint32_t RandomSeedOf(int32_t seed, int32_t stageSeedFactor) {
  // Widened first, as two 32-bit numbers can overflow when multiplied. 1500 x 9 stays exactly
  // 13500, and 13.5 then rounds to the even 14.
  const int64_t product = int64_t(seed) * int64_t(stageSeedFactor);
  return static_cast<uint32_t>(static_cast<uint64_t>(Round(static_cast<double>(product) / 1000.0)));
}

namespace {
constexpr uint32_t kNoiseOffsets = 50;
}  // namespace

void ReseedFilterNoise() {
  // NoiseOffsetOf repeats this as the first draw after seeding, so no other draw may come between
  // setting the seed and this line.
  NoiseOffset() = static_cast<int32_t>(RandomInt(kNoiseOffsets));
  ReseedPerlinNoise();
}

int32_t NoiseOffsetOf(uint32_t filterSeed) {
  // A generator of its own, so asking for the offset leaves the filters' shared seed where it was.
  TRandomLcg g{filterSeed};
  return static_cast<int32_t>(g.Next(kNoiseOffsets));
}

std::vector<std::string> SplitMacroItems(std::string_view text) {
  std::vector<std::string> items;
  size_t p = 0;
  while (true) {
    std::string item;
    // Leaves p behind the closing quote, so commas inside the quotes do not split. Text between
    // that quote and the next comma is joined on: "a,b"c,d gives a,bc and d.
    if (p < text.size() && text[p] == '"' && !ReadQuotedText(text, p, item))
      throw EMacroError("A quoted field of the macro is never closed: the line is cut short.");
    const size_t comma = text.find(',', p);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    item += text.substr(p, end - p);
    items.push_back(std::move(item));
    if (comma == std::string_view::npos) break;
    p = comma + 1;
  }
  return items;
}

std::string FilterToMacro(const TGalleryValues& values, const TGalleryList& list, std::string_view effect,
                          std::string_view gradientEffect, int32_t seed) {
  if (effect.empty()) return {};
  std::string macro = std::string(effect) + "=";
  const TGalleryEntry* entry = list.Find(effect);
  const bool withGradient = MacroCarriesGradient(gradientEffect);
  // An unknown effect or a plain command writes no fields, just its name and the seed, as in
  // Name=Variant=7.
  if (entry && entry->Page >= 0) {
    for (const TGalleryControl* c : MacroFields(entry->Page)) {
      const int v = values.Value(c->Name);
      switch (c->Kind) {
        case TControlKind::Slider:
        case TControlKind::CheckBox:
        case TControlKind::RadioButton:
        case TControlKind::ColorButton:
        case TControlKind::RadioGroup: macro += c->Name + "=" + IntToStr(v); break;
        case TControlKind::ComboBox: macro += "\"" + c->Name + "=" + values.ComboText(c->Name) + "\""; break;
        case TControlKind::GradientEditor:
          // With the comma added below this makes Name=,, and ParseMacro takes the two empty parts
          // to mean that the editor keeps its gradient.
          macro += c->Name + "=" + (withGradient ? values.Gradient(c->Name) : std::string(","));
          break;
        default: break;
      }
      macro += ",";
    }
  }
  return macro + "Variant=" + IntToStr(seed);
}

std::string MacroEffect(std::string_view macro) {
  std::string_view name = macro.substr(0, macro.find('='));
  // The quote goes before the star, since the wrapped line of a switched-off stage starts with
  // both in that order.
  if (!name.empty() && name.front() == '"') name.remove_prefix(1);
  if (!name.empty() && name.front() == '*') name.remove_prefix(1);
  return std::string(name);
}

TParsedMacro ParseMacro(std::string_view macro) {
  if (macro.size() > kMaxMacroLength) {
    throw EMacroError("The macro is " + std::to_string(macro.size()) + " characters long; at most " +
                      std::to_string(kMaxMacroLength) + " are read.");
  }
  // An empty stage (one added while no effect was shown) sets nothing.
  if (macro.empty()) return {};
  const size_t eq = macro.find('=');
  if (eq == std::string_view::npos) throw EMacroError("The macro \"" + std::string(macro.substr(0, 80)) +
                                                      "\" holds no \"=\": it is not an effect setting.");
  TParsedMacro parsed;
  parsed.Effect = MacroEffect(macro);
  const std::string_view head = Unwrapped(macro);
  parsed.SwitchedOff = !head.empty() && head.front() == '*';
  // The effect's name is not looked up: a stage of an effect the list does
  // not have still puts its values and its seed in place (its run then
  // dispatches nothing).
  const bool makeSeamless = parsed.Effect == kMakeSeamlessName;
  std::string rest(macro.substr(eq + 1));
  EraseFirst(rest, '"');
  EraseFirst(rest, '"');
  const std::vector<std::string> items = SplitMacroItems(rest);
  if (items.size() > kMaxMacroItems) {
    throw EMacroError("The macro of \"" + parsed.Effect + "\" has " + std::to_string(items.size()) +
                      " fields; at most " + std::to_string(kMaxMacroItems) + " are read.");
  }
  auto number = [&](const std::string& name, const std::string& value) {
    const std::optional<int32_t> v = TryStrToInt(value);
    if (!v) {
      throw EMacroError("The macro of \"" + parsed.Effect + "\" gives \"" + value.substr(0, 80) + "\" for \"" + name +
                        "\": a whole number is expected.");
    }
    return *v;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    const size_t at = item.find('=');
    // The second part of a gradient also comes round as an item of its own, after the editor's
    // case has read it, and is dropped here when it holds no "=".
    if (at == std::string::npos) continue;
    const std::string name = item.substr(0, at);
    const std::string value = item.substr(at + 1);
    if (name == "Variant") {
      parsed.Variant = number(name, value);
      continue;
    }
    const int row = GalleryControlIndex(name);
    if (row < 0) continue;
    const TGalleryControl& c = GalleryControls()[row];
    TMacroItem m;
    m.Row = row;
    switch (c.Kind) {
      case TControlKind::Slider:
      case TControlKind::CheckBox:
      case TControlKind::RadioButton:
      case TControlKind::ColorButton:
      case TControlKind::RadioGroup: m.Value = number(name, value); break;
      case TControlKind::ComboBox: {
        m.Value = -1;
        for (size_t k = 0; k < c.Items.size(); ++k)
          if (SameText(c.Items[k], value)) {
            m.Value = static_cast<int>(k);
            break;
          }
        break;
      }
      case TControlKind::GradientEditor: {
        // Puts back the comma the split took out between the gradient's two parts; a missing
        // second part counts as empty.
        const std::string joined = value + "," + (i + 1 < items.size() ? items[i + 1] : std::string());
        if (joined == ",") {
          m.KeepGradient = true;
        } else {
          TArrayOfColor32 colors;
          TArrayOfSingle stops;
          try {
            DecodeGradient(joined, colors, stops);
          } catch (const EGradientStringError& e) {
            throw EMacroError("The macro of \"" + parsed.Effect + "\" gives \"" + name +
                              "\" a gradient that cannot be read: " + e.what());
          }
          m.Gradient = EncodeGradient(colors, stops);
        }
        break;
      }
      default: continue;  // controls without a value
    }
    parsed.Items.push_back(std::move(m));
  }
  // The seed is written last, so its absence there shows a line cut short. Even a comma after the
  // seed fails, as it adds an empty last item. The make-seamless line needs no seed and is let
  // through.
  if (!makeSeamless && (items.empty() || items.back().rfind("Variant=", 0) != 0)) {
    throw EMacroError("The macro of \"" + parsed.Effect +
                      "\" is cut short: it does not end with its \"Variant\" seed.");
  }
  return parsed;
}

void ApplyMacro(const TParsedMacro& macro, TGalleryValues& values, TGallerySeeds& seeds, bool withSeed) {
  for (const TMacroItem& m : macro.Items) {
    if (GalleryControls()[m.Row].Kind == TControlKind::GradientEditor) {
      if (!m.KeepGradient) values.SetGradientAt(m.Row, m.Gradient);
    } else {
      values.SetValueAt(m.Row, m.Value);
    }
  }
  if (withSeed && macro.Variant) {
    seeds.VariantSeed = *macro.Variant;
    // A seed of 1234 with factor 500 gives the filters 617, while VariantSeed keeps the unscaled
    // 1234.
    FilterSeed() = FilterSeedOf(seeds.VariantSeed, seeds.StageSeedFactor);
    ReseedFilterNoise();
  }
}

void MacroToFilter(std::string_view macro, TGalleryValues& values, TGallerySeeds& seeds, bool withSeed) {
  ApplyMacro(ParseMacro(macro), values, seeds, withSeed);
}

}  // namespace qtx
