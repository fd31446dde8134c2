// Every control of the gallery's parameter pages, declared once.
//
// One row per component, page by page in design order: its component name
// (`Slider6`, `cbg`, `GroupBox2`), its kind, the page it sits on (or the
// window's own options), the group box or sub-page holding it, its caption
// (a slider's label caption as designed, "Smoothness : %"), range, designed
// default and increment, combo items and whether it is among the stored
// properties of the effect defaults and the settings file. The values model,
// the stored settings, the macro text and the page builder all come from
// these rows.
//
// Values by kind: a slider its integer value; a check box or radio button 1
// (checked) or 0; a colour button its Windows colour value ($00BBGGRR, the
// colour dialog's kind); a radio group or combo box its item index (-1 for
// none); a gradient editor its gradient string. Passive rows (labels, group
// boxes, pictures, buttons, page controls and their sheets) hold no value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

enum class TControlKind : uint8_t {
  Slider,
  CheckBox,
  RadioButton,
  ColorButton,
  RadioGroup,
  ComboBox,
  GradientEditor,
  // passive
  GroupBox,
  PageControl,
  TabSheet,
  Label,
  Image,
  Button,
};

// The page index of the window's own controls (the " Options " group).
inline constexpr int kWindowControls = -1;

enum TControlFlag : uint8_t {
  cfNone = 0,
  cfTicksShown = 1,     // a slider that shows its tick marks
  cfHidden = 2,         // never shown
  cfRandomButton = 4,   // a "Random" button: the gallery's random-seed handler
};

struct TGalleryControl {
  std::string Name;          // component name; empty for a label that has none of its own
  TControlKind Kind = TControlKind::Label;
  int Page = kWindowControls;
  std::string Parent;        // the group box or sub-page holding it; empty: the page itself
  std::string Caption;       // label caption, check box text, group caption, button text
  std::string Hint;          // hint of pictures and radio buttons
  std::string LabelName;     // a slider's label when the form names it (`Label69`)
  int MinValue = 0;
  int MaxValue = 100;
  int Default = 0;           // slider value, 0/1, colour value or item index
  int Increment = 10;
  std::string DefaultText;   // a gradient editor's gradient string
  std::vector<std::string> Items;  // radio group and combo box items
  bool Stored = false;       // one of the 274 stored properties
  uint8_t Flags = cfNone;

  bool HoldsValue() const { return Kind <= TControlKind::GradientEditor; }
  // Non-windowed controls (labels, pictures) come first among their siblings.
  bool Windowed() const { return Kind != TControlKind::Label && Kind != TControlKind::Image; }
  // The stored property: "Value", "Checked", "Color" or "ItemIndex".
  std::string_view StoredProperty() const;
};

struct TGalleryPage {
  int Index = 0;
  std::string Caption;   // the page's caption as designed ("GaussianBlur", "Nul")
  // The page's component name before the gallery names it after its effect.
  std::string DesignName() const { return "TabSheet" + std::to_string(Index + 1); }
};

// Every control, page by page (then the window's own), each page in design order.
const std::vector<TGalleryControl>& GalleryControls();
// The 71 pages, by index.
const std::vector<TGalleryPage>& GalleryPages();

// The control of that component name (letters in any case), or nullptr.
const TGalleryControl* FindGalleryControl(std::string_view name);
// Its row number in GalleryControls(), -1 when there is none.
int GalleryControlIndex(std::string_view name);

// The controls of a page in the order its macro visits them: the page's own
// controls, non-windowed first, each group in the reverse of the design
// order; then the controls of the last group box met, in its order
// (non-windowed first, design order); then, for a page control met, each of
// its sheets' controls in the same way. Controls inside sliders (their
// labels) are not rows and are not visited.
std::vector<const TGalleryControl*> MacroFields(int page);

// The stored properties in file order: sliders, check boxes, radio buttons
// and colour buttons by name, then the item indices page by page.
std::vector<const TGalleryControl*> StoredControls();

// The brush-stroke style items: title; credit; painter; brush-set code.
const std::vector<std::string>& BrushStrokeStyles();
// The language constant of a style title's name without its number
// ("Pastels #2" -> "SBrush_Pastels"), and the title in the language in use
// (the name translated, the number kept). The items themselves stay English.
std::string BrushStyleTitleKey(std::string_view title);
std::string TranslatedBrushStyleTitle(std::string_view title);

// Gradient strings the gradient editors start with (and return to with the
// effect defaults).
inline constexpr std::string_view kGradientDefault1 = "$FFC75F00$FF0000F0$FFFFFFFF$FF1C92FF,$0000$0F37$12E2$17D9";
inline constexpr std::string_view kGradientDefault3 = "$FF320800$FF6B4000$FF844F00$FFA16000$FFB28200,$0000$0FC6$13A3$1D4C$2710";
inline constexpr std::string_view kGradientDefault4 = "$FF000000$FFFFFFFF,$0000$2710";

// Effects whose macro carries their gradient editor's gradient.
bool MacroCarriesGradient(std::string_view effect);

}  // namespace qtx
