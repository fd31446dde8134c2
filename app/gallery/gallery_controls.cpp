/*
 * Builds one constant table of rows describing the controls of the gallery pages and the window's
 * own options, and answers lookups against it. TRows gives each new row the current page and
 * parent, so the order of calls in BuildControls is itself data: it fixes the nesting and the
 * order from which MacroFields and StoredControls start. The table is made on first use and then
 * stays unchanged, which is why the name index can hold positions and the field lists can hold
 * plain pointers. The brush styles live here too, as the items of one combo row.
 */
#include "gallery/gallery_controls.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "effects/brush_stroke_texture.h"
#include "effects/effect_blend_modes.h"
#include "services/translated_text.h"
#include "text/text_codec.h"

namespace qtx {

namespace {

// Windows colour values ($00BBGGRR) of the designed colours.
constexpr int clBlack = 0x000000;
constexpr int clWhite = 0xFFFFFF;
constexpr int clYellow = 0x00FFFF;
constexpr int clAqua = 0xFFFF00;
constexpr int clBlue = 0xFF0000;
// The lowest byte is red, the reverse of the usual RRGGBB notation: 0x4080FF is red 255, green
// 128, blue 64. A value copied from an RRGGBB source has to have its outer bytes swapped first.
constexpr int clOrange = 0x4080FF;      // $004080FF
constexpr int clCausticsBack = 0xFF9E79;  // $00FF9E79
constexpr int clMetal = 0x888888;       // $00888888

// The combos that use this list are stored by item index, so position is meaning: 0 is the image
// source and 1 to 3 are the buffers. New entries belong at the end, or a saved index would select
// a different source.
const std::vector<std::string> kSourceItems = {"Image Source", "From Buffer#1", "From Buffer#2", "From Buffer#3"};

// Returns 24 items: three sources, then Glass002 to Glass022. The number is padded by hand, so i =
// 2 gives "Glass002" and i = 10 gives "Glass010". Glass number i sits at item index i + 1, because
// the three sources come first and the numbering starts at 2.
std::vector<std::string> GlassItems() {
  std::vector<std::string> items = {"Image Source", "From Buffer#1", "From Buffer#2"};
  for (int i = 2; i <= 22; ++i) items.push_back(std::string("Glass0") + (i < 10 ? "0" : "") + std::to_string(i));
  return items;
}

// These numbers are not padded, unlike the glass names: the items run from "Halftone1" at index 0
// to "Halftone24" at index 23.
std::vector<std::string> HalftoneItems() {
  std::vector<std::string> items;
  for (int i = 1; i <= 24; ++i) items.push_back("Halftone" + std::to_string(i));
  return items;
}

// Appends rows page by page; Group/Sheet make the following rows children.
class TRows {
 public:
  // Rows in the order they were added. Lookups refer to a row by its position here once the table
  // is finished.
  std::vector<TGalleryControl> Rows;

  // Starts a new page at its top level. Clearing the parent means a group or sheet left open on
  // the previous page cannot adopt rows of this one. The page control's name is not cleared, so a
  // page with sheets must call PageControl before its first Sheet.
  void Page(int page) {
    FPage = page;
    FParent.clear();
  }
  // The returned reference points into the vector and is valid only until the next Add, which may
  // move the rows. Callers therefore finish filling in one row before they add another. The page
  // and parent are copied from the current state, so they must be set beforehand.
  TGalleryControl& Add(TControlKind kind, std::string name, std::string caption = {}) {
    TGalleryControl c;
    c.Kind = kind;
    c.Name = std::move(name);
    c.Caption = std::move(caption);
    c.Page = FPage;
    c.Parent = FParent;
    Rows.push_back(std::move(c));
    return Rows.back();
  }
  // The range and the default are taken as given, without a check that min <= def <= max; the
  // caller keeps them consistent. Sliders are stored without exception, since there is no
  // parameter to turn that off.
  void Slider(std::string name, std::string caption, int min, int max, int def, int inc, uint8_t flags = cfNone) {
    TGalleryControl& c = Add(TControlKind::Slider, std::move(name), std::move(caption));
    c.MinValue = min;
    c.MaxValue = max;
    c.Default = def;
    c.Increment = inc;
    c.Stored = true;
    c.Flags = flags;
  }
  // Check boxes are stored unless the caller says otherwise. Passing false for `stored` keeps a
  // box out of StoredControls while it can still be found by name.
  void Check(std::string name, std::string caption, bool checked = false, bool stored = true, uint8_t flags = cfNone) {
    TGalleryControl& c = Add(TControlKind::CheckBox, std::move(name), std::move(caption));
    c.MinValue = 0;
    c.MaxValue = 1;
    c.Default = checked ? 1 : 0;
    c.Stored = stored;
    c.Flags = flags;
  }
  // The caption is just a short number; the hint carries the readable meaning. Nothing here
  // enforces a single choice, so the caller must pass true for exactly one button of a set.
  void Radio(std::string name, std::string caption, std::string hint, bool checked) {
    TGalleryControl& c = Add(TControlKind::RadioButton, std::move(name), std::move(caption));
    c.Hint = std::move(hint);
    c.MinValue = 0;
    c.MaxValue = 1;
    c.Default = checked ? 1 : 0;
    c.Stored = true;
  }
  // A colour button after its label.
  void Colour(std::string name, std::string label, int colour) {
    // The label has to be added before the button for two reasons: it precedes the button in row
    // order, and adding it afterwards could invalidate the reference `c`.
    Label(std::move(label));
    TGalleryControl& c = Add(TControlKind::ColorButton, std::move(name));
    c.Default = colour;
    c.Stored = true;
  }
  // The default index is not set here, so the row keeps the one TGalleryControl starts with. The
  // stored value is the item's index, which ties saved settings to the order of `items`.
  void RadioGroup(std::string name, std::string caption, std::vector<std::string> items) {
    TGalleryControl& c = Add(TControlKind::RadioGroup, std::move(name), std::move(caption));
    c.Items = std::move(items);
    c.Stored = true;
  }
  // As with the radio group, the item order matters when `stored` is true. The glass and halftone
  // combos pass false, so their selection does not travel with the stored controls.
  void Combo(std::string name, std::vector<std::string> items, bool stored) {
    TGalleryControl& c = Add(TControlKind::ComboBox, std::move(name));
    c.Items = std::move(items);
    c.Stored = stored;
  }
  // A gradient's default is text, so it goes into DefaultText and not into the numeric Default.
  // StoredProperty returns an empty name for this kind.
  void Gradient(std::string name, std::string_view gradient) {
    TGalleryControl& c = Add(TControlKind::GradientEditor, std::move(name));
    c.DefaultText = std::string(gradient);
  }
  // The name is copied into Add and moved only afterwards, because it is needed twice: as the
  // box's own name and as the parent of the rows that follow. The box itself still gets the parent
  // that was current before the call.
  void Group(std::string name, std::string caption) {
    Add(TControlKind::GroupBox, name, std::move(caption));
    FParent = std::move(name);
  }
  // Goes back to the page's top level, not to an enclosing container, since no stack of parents is
  // kept. It also ends a run of tab sheets.
  void EndGroup() { FParent.clear(); }
  // Only remembers the name for Sheet. The parent stays as it was, so a row added directly after
  // this call would be a sibling of the page control and not its child.
  void PageControl(std::string name) {
    Add(TControlKind::PageControl, name);
    FPageControl = std::move(name);
  }
  // The parent is set back to the page control before the sheet is added, so a second sheet
  // becomes a sibling of the first. TabSheetPainterly2, for example, follows rows whose parent is
  // TabSheetPainterly1, yet its own parent is PageControlPainterly. Rows added after it then
  // belong to the new sheet.
  void Sheet(std::string name, std::string caption) {
    FParent = FPageControl;
    Add(TControlKind::TabSheet, name, std::move(caption));
    FParent = std::move(name);
  }
  // Labels have an empty name, which keeps them out of the name index; they can be reached only by
  // walking the rows.
  void Label(std::string caption) { Add(TControlKind::Label, {}, std::move(caption)); }
  void Image(std::string name, std::string hint) { Add(TControlKind::Image, std::move(name)).Hint = std::move(hint); }
  void Button(std::string name, std::string caption, uint8_t flags = cfNone) {
    Add(TControlKind::Button, std::move(name), std::move(caption)).Flags = flags;
  }
  // The flag is what marks a random button, not its caption or name: the names range from
  // "btnRandom" to "Button23".
  void Random(std::string name) { Button(std::move(name), "Random", cfRandomButton); }

 private:
  int FPage = kWindowControls;
  std::string FParent;
  std::string FPageControl;
};

// Each page number must equal the position of that page's caption in GalleryPages. Names must be
// unique without regard to case, because the index keeps only the first row of a name. Slider
// numbers do not follow the pages (Slider18 is on page 8, Slider126 on page 30), so a new control
// needs a number that is free in the whole table.
std::vector<TGalleryControl> BuildControls() {
  TRows r;
  // The degree sign is written as its two UTF-8 bytes, so the captions do not depend on the
  // encoding the source file is compiled with.
  const std::string deg = "\xC2\xB0";  // "°"

  r.Page(0);  // "Outline"
  r.Slider("Slider1", "Smoothness : %", 0, 100, 15, 5);
  r.Page(1);  // "Drawing"
  r.Slider("Slider2", "Smoothness : %", 0, 100, 15, 5);
  r.Slider("Slider3", "Soften Pen : %", 0, 100, 50, 5);
  r.Page(2);  // "Painting"
  r.Slider("Slider4", "Spray Radius : %", 0, 100, 50, 5);
  r.Slider("Slider5", "Smoothness : %", 0, 100, 30, 5);
  r.Random("btnRandom");
  r.Page(3);  // "GaussianBlur"
  r.Slider("Slider6", "Radius : %", 0, 100, 50, 5);
  r.Page(4);  // "Mosaic"
  r.Slider("Slider7", "Cell Size :", 0, 100, 10, 5);
  r.Page(5);  // "Spray"
  r.Slider("Slider8", "Spray Radius :", 0, 100, 15, 5);
  r.Random("Button1");
  r.Page(6);  // "Swizzle"
  r.Slider("Slider9", "Amount : %", 0, 100, 10, 5);
  r.Page(7);  // "Noise"
  r.Slider("Slider10", "Amount : %", 0, 100, 10, 5);
  r.RadioGroup("RadioGroup1", " Grain Distribution ", {"Uniform", "Gaussian"});
  r.Check("CheckBox1", "Monochromatic");
  r.Random("Button2");
  r.Page(8);  // "Gain"
  r.Slider("Slider11", "Gain : %", 0, 100, 75, 5);
  r.Slider("Slider18", "Bias : %", 0, 100, 25, 5);
  r.Page(9);  // "ChannelMix"
  r.Slider("Slider12", "Blue/Green :", 0, 255, 128, 16);
  r.Slider("Slider13", "Into Red :", 0, 255, 128, 16);
  r.Slider("Slider14", "Red/Blue :", 0, 255, 128, 16);
  // The numbers on this page run 12, 13, 14, 17, 16, 15. MacroFields works from this row order,
  // while StoredControls sorts the same sliders by number, so reordering the calls changes the
  // first result and not the second.
  r.Slider("Slider17", "Into Blue :", 0, 255, 128, 16);
  r.Slider("Slider16", "Green/Red :", 0, 255, 128, 16);
  r.Slider("Slider15", "Into Green :", 0, 255, 128, 16);
  r.Page(10);  // "Posterize"
  r.Slider("Slider19", "Number of Levels :", 0, 20, 6, 1);
  r.Page(11);  // "Threshold"
  r.Slider("Slider20", "LowerThreshold :", 0, 255, 128, 16);
  r.Slider("Slider21", "UpperThreshold :", 0, 255, 128, 16);
  r.Colour("cb1", "Lower Color", clBlack);
  r.Colour("cb2", "Upper Color", clWhite);
  r.Page(12);  // "Stamp"
  r.Slider("Slider22", "Radius : %", 0, 100, 5, 5);
  r.Slider("Slider23", "Threshold : %", 0, 100, 50, 5);
  r.Slider("Slider24", "Softness : %", 0, 100, 20, 5);
  r.Colour("cb3", "Lower Color", clBlack);
  r.Colour("cb4", "Upper Color", clWhite);
  r.Page(13);  // "Maximum"
  r.Slider("Slider25", "Amount :", 0, 20, 3, 1);
  r.Page(14);  // "Minimum"
  r.Slider("Slider26", "Amount :", 0, 20, 3, 1);
  r.Page(15);  // "Despeckle"
  r.Slider("Slider27", "Amount :", 0, 40, 10, 2);
  r.Page(16);  // "SmearHatching"
  r.Slider("Slider28", "Density : %", 0, 100, 50, 5);
  r.Slider("Slider29", "Length :", 1, 40, 9, 2);
  r.Slider("Slider30", "Mix Colors : %", 0, 100, 50, 5);
  r.Slider("Slider31", "Angle : " + deg, 0, 180, 45, 45);
  r.Random("Button3");
  r.Page(17);  // "SmearCrosshatch"
  r.Slider("Slider32", "Density : %", 0, 100, 50, 5);
  r.Slider("Slider33", "Length :", 1, 40, 9, 2);
  r.Slider("Slider34", "Mix Colors : %", 0, 100, 50, 5);
  r.Random("Button4");
  r.Page(18);  // "SmearSquared"
  r.Slider("Slider35", "Density : %", 0, 100, 50, 5);
  r.Slider("Slider36", "Length :", 1, 40, 9, 2);
  r.Slider("Slider37", "Mix Colors : %", 0, 100, 50, 5);
  r.Random("Button5");
  r.Page(19);  // "SmearCircle"
  r.Slider("Slider38", "Density : %", 0, 100, 50, 5);
  r.Slider("Slider39", "Radius :", 1, 40, 9, 2);
  r.Slider("Slider40", "Mix Colors : %", 0, 100, 50, 5);
  r.Random("Button6");
  r.Page(20);  // "Oil"
  r.Slider("Slider41", "Width of Brush :", 1, 10, 3, 1);
  r.Slider("Slider42", "Levels : %", 1, 100, 100, 20);
  r.Page(21);  // "Kaleidoscope"
  r.Slider("Slider43", "Centre X : %", 0, 100, 50, 5);
  r.Slider("Slider44", "Centre Y : %", 0, 100, 50, 5);
  r.Slider("Slider45", "Angle 1 : " + deg, -360, 360, 0, 45);
  r.Slider("Slider46", "Angle 2 : " + deg, -360, 360, 0, 45);
  r.Slider("Slider47", "Radius :", 0, 200, 0, 10);
  r.Slider("Slider48", "Sides :", 0, 25, 6, 1);
  r.Check("CheckBox8", "Clamped to the edges.", true);
  r.Check("CheckBox13", "Auto expand the layer.", true);
  r.Page(22);  // "Marble"
  r.Slider("Slider49", "Scale :", 1, 100, 20, 5);
  r.Slider("Slider50", "Turbulence :", 1, 15, 1, 1);
  r.Check("CheckBox9", "Clamped to the edges.", true);
  r.Random("Button7");
  r.Page(23);  // "Polar"
  r.Slider("Slider51", "Polar Mode :", 1, 3, 1, 1);
  r.Check("CheckBox10", "Clamped to the edges.", true);
  r.Page(24);  // "Ripple"
  r.Slider("Slider52", "X Amplitude : %", 0, 100, 10, 5);
  r.Slider("Slider53", "X Wavelength : %", 1, 100, 10, 5);
  r.Slider("Slider54", "Y Amplitude : %", 0, 100, 10, 5);
  r.Slider("Slider55", "Y Wavelength : %", 1, 100, 10, 5);
  r.Slider("Slider56", "Ripple Mode :", 1, 4, 1, 1);
  r.Check("CheckBox11", "Clamped to the edges.", true);
  r.Random("Button8");
  r.Page(25);  // "Rotate"
  r.Slider("Slider57", "Angle : " + deg, 0, 360, 45, 15);
  r.Page(26);  // "Shear"
  r.Slider("Slider58", "X Angle : " + deg, 0, 360, 45, 15);
  r.Slider("Slider59", "Y Angle : " + deg, 0, 360, 45, 15);
  r.Slider("Slider60", "X Offset : %", 0, 100, 10, 5);
  r.Slider("Slider61", "Y Offset : %", 0, 100, 10, 5);
  r.Page(27);  // "Edge"
  r.Slider("Slider62", "Edge Brightness : %", 1, 400, 100, 20);
  r.Page(28);  // "Glass"
  r.Slider("Slider63", "Distortion : %", 0, 100, 10, 5);
  r.Slider("Slider64", "Smoothness : %", 0, 100, 5, 5);
  // The rows up to EndGroup become children of the box. MacroFields then lists them after the
  // page's top-level rows, so CheckBox12, although added last, comes before Slider65.
  r.Group("GroupBox2", " Texture :");
  r.Image("Image1", "Load texture from file.");
  r.Combo("cbg", GlassItems(), false);
  r.Slider("Slider65", "Scaling : %", 50, 200, 100, 10);
  // Applies to the row added last, so it has to stay directly below its slider.
  r.Rows.back().LabelName = "Label69";
  r.Check("CheckBox2", "Invert");
  r.EndGroup();
  r.Check("CheckBox12", "Clamped to the edges.", true);
  r.Page(29);  // "Crystallize"
  r.Slider("Slider66", "Size :", 1, 100, 20, 5);
  r.Slider("Slider67", "Angle : " + deg, 0, 360, 0, 15);
  r.Slider("Slider68", "Randomness : %", 0, 100, 40, 5);
  r.Slider("Slider69", "Edge : %", 1, 100, 35, 5);
  r.Slider("Slider70", "Shape Mode :", 1, 5, 1, 1);
  r.Check("CheckBox3", "Fade Edges");
  r.Colour("cb5", "Edge Color", clBlack);
  r.Random("Button9");
  r.Page(30);  // "Pointillize"
  r.Slider("Slider71", "Size :", 1, 100, 20, 5);
  r.Slider("Slider72", "Random : %", 0, 100, 40, 5);
  r.Slider("Slider73", "Dot Size : %", 1, 100, 35, 5);
  r.Slider("Slider74", "Fuzziness : %", 1, 100, 35, 5);
  r.Slider("Slider75", "Shape Mode :", 1, 5, 1, 1);
  r.Check("CheckBox4", "Fill Shapes");
  r.Colour("cb6", "Edge Color", clBlack);
  r.Slider("Slider126", "Power : ", 10, 30, 20, 1);
  r.Random("Button10");
  r.Page(31);  // "Texture"
  r.Slider("Slider76", "Size :", 1, 10, 10, 1);
  r.Slider("Slider77", "Relief : %", 0, 100, 100, 5);
  r.Slider("Slider78", "Light Direction : " + deg, 0, 360, 135, 45, cfTicksShown);
  r.Slider("Slider79", "Light Intensity : %", 1, 100, 50, 5);
  r.Check("CheckBox5", "Invert");
  r.Image("Image2", "Load texture from file.");
  r.Page(32);  // "Kuwahara1"
  r.Slider("Slider81", "Brush Size :", 2, 10, 4, 1);
  r.Page(33);  // "Kuwahara2"
  r.Slider("Slider82", "Water Amount : ", 2, 10, 4, 1);
  r.Page(34);  // "Contour"
  r.Slider("Slider83", "Levels : ", 2, 30, 5, 3);
  r.Slider("Slider84", "Scale : %", 1, 100, 100, 10);
  r.Slider("Slider85", "Offset : ", 0, 100, 0, 10);
  r.Colour("cb34", "Coutour Color", clBlack);
  r.Page(35);  // "Halftone"
  r.Slider("Slider86", "Softness : %", 0, 100, 10, 5);
  r.Group("GroupBox1", " Mask : ");
  r.Combo("cbh", HalftoneItems(), false);
  r.Image("Image4", "Load mask from file.");
  r.Slider("Slider87", "Scaling : %", 50, 200, 100, 10);
  r.Check("CheckBox14", "Invert");
  r.EndGroup();
  r.Check("CheckBox15", "Monochrome");
  r.Page(36);  // "Glint"
  r.Slider("Slider88", "Threshold : %", 0, 100, 95, 5);
  r.Slider("Slider89", "Amount : %", 0, 100, 10, 5);
  r.Slider("Slider90", "Length : %", 0, 50, 5, 5);
  r.Slider("Slider91", "Glint Mask Blur : %", 0, 100, 0, 5);
  r.Colour("cb36b", "Begin Color", clYellow);
  r.Colour("cb36m1", "Mean 1 Color", clOrange);
  r.Colour("cb36m2", "Mean 2 Color", clAqua);
  r.Colour("cb36e", "End Color", clBlue);
  r.Page(37);  // "AddLayer"
  r.Slider("Slider92", "Opacity : %", 0, 100, 100, 5);
  r.Label("Blend Mode :");
  // The saved value is an index into BlendModeNames, so a change to the order of that list changes
  // what a stored setting selects.
  r.Combo("cbBlendMode1", BlendModeNames(), true);
  r.Page(38);  // "Cellular"
  r.Slider("Slider93", "Size : %", 1, 100, 20, 5);
  r.Slider("Slider94", "Angle : " + deg, 0, 360, 0, 15);
  r.Slider("Slider95", "Random : %", 0, 100, 40, 5);
  r.Slider("Slider96", "Chaos : ", 0, 24, 0, 3, cfTicksShown);
  r.Slider("Slider97", "Mode :", 1, 5, 1, 1);
  r.Check("CheckBox16", "Monochrome");
  r.Colour("cb37b", "Begin Color", clYellow);
  r.Colour("cb37m1", "Mean 1 Color", clOrange);
  r.Colour("cb37m2", "Mean 2 Color", clAqua);
  r.Colour("cb37e", "End Color", clBlue);
  r.Slider("Slider98", "Stretch : %", 0, 100, 0, 5);
  r.Slider("Slider99", "Amount : % ", 1, 100, 1, 10);
  r.Check("CheckBox17", "Transparent");
  r.Gradient("GradientEditor1", kGradientDefault1);
  r.Slider("Slider127", "Power : ", 10, 30, 20, 1);
  r.Random("Button11");
  r.Page(39);  // "Fractal"
  r.Slider("Slider100", "Scale : %", 1, 200, 30, 10);
  r.Slider("Slider101", "Angle : " + deg, 0, 360, 0, 15);
  r.Slider("Slider102", "Lacunarity : %", 0, 300, 200, 20);
  r.Slider("Slider103", "H : %", 0, 200, 100, 10);
  r.Slider("Slider104", "Octaves : % ", 30, 100, 100, 10);
  r.Slider("Slider105", "Stretch : %", 0, 100, 0, 5);
  r.Slider("Slider106", "Mode :", 1, 5, 1, 1);
  r.Gradient("GradientEditor2", kGradientDefault1);
  r.Check("CheckBox18", "Monochrome");
  r.Check("CheckBox19", "Transparent");
  r.Random("Button12");
  r.Page(40);  // "Caustics"
  r.Slider("Slider107", "Scale : %", 1, 300, 30, 15);
  r.Slider("Slider108", "Brightness : ", 0, 40, 20, 2);
  r.Slider("Slider109", "Dispersion : %", 0, 100, 0, 5);
  r.Slider("Slider110", "Samples : ", 1, 10, 10, 1);
  r.Slider("Slider111", "Time : ", 0, 100, 0, 10);
  r.Slider("Slider112", "Focus : %", 0, 100, 100, 10);
  r.Slider("Slider113", "Chaos : ", 0, 8, 0, 1);
  r.Colour("cb38", "Background Color", clCausticsBack);
  r.Check("CheckBox20", "Transparent");
  r.Random("Button13");
  r.Page(41);  // "BrushedMetal"
  r.Slider("Slider114", "Blur : %", 0, 100, 30, 5);
  r.Slider("Slider115", "Amount : %", 0, 100, 80, 5);
  r.Slider("Slider116", "Shine : %", 0, 100, 50, 5);
  r.Colour("cb39", "Metal Color", clMetal);
  r.Check("CheckBox21", "Monochrome Effect");
  r.Random("Button14");
  r.Page(42);  // "Wood"
  r.Slider("Slider117", "Scale : %", 1, 300, 210, 15);
  r.Slider("Slider118", "Angle : " + deg, 0, 360, 90, 15);
  r.Slider("Slider119", "Turbulence : %", 0, 100, 50, 5);
  r.Slider("Slider120", "Rings : %", 0, 100, 50, 10);
  r.Slider("Slider121", "Fibres : % ", 0, 100, 20, 10);
  r.Slider("Slider122", "Gain : %", 0, 100, 80, 10);
  r.Slider("Slider123", "Stretch : %", 1, 50, 10, 5);
  r.Check("CheckBox22", "Monochrome");
  r.Gradient("GradientEditor3", kGradientDefault3);
  r.Check("CheckBox23", "Transparent");
  r.Random("Button15");
  r.Page(43);  // "Nul"
  r.Label("No option...");
  r.Page(44);  // "Painting3"
  r.Slider("Slider124", "Brush Size :", 2, 10, 4, 1);
  r.Slider("Slider125", "Paint Levels : ", 2, 30, 26, 2);
  r.Colour("cb40", "Paper Color", clWhite);
  r.Page(45);  // "ReColor"
  r.Label("Gradient");
  r.Gradient("GradientEditor4", kGradientDefault4);
  // Added through Button and not Random, so this row does not carry cfRandomButton even though its
  // caption is similar.
  r.Button("Button22", "Randomize");
  r.Page(46);  // "WatercolorPainting"
  r.Slider("Slider128", "LowerThreshold : %", 0, 100, 0, 5);
  r.Slider("Slider129", "UpperThreshold : %", 0, 100, 100, 2);
  r.Slider("Slider130", "Grainess : %", 0, 100, 80, 5);
  r.Slider("Slider131", "Noise Blend : %", 0, 100, 70, 5);
  r.Slider("Slider134", "Distortion : %", 0, 100, 55, 5);
  r.Slider("Slider136", "Paint Opacity : %", 0, 100, 35, 5);
  // Hidden and not stored, yet still present in the table, so looking up "CheckBox26" finds a row
  // with default 0.
  r.Check("CheckBox26", "Clamp", false, false, cfHidden);
  r.Radio("RadioButton1", "0", "No Colors Alteration", true);
  r.Radio("RadioButton2", "1", "Colors Alteration 1", false);
  r.Radio("RadioButton3", "2", "Colors Alteration 2", false);
  r.Random("Button16");
  r.Page(47);  // "PerlinNoiseTab"
  r.Slider("Slider132", "Grainess : %", 0, 100, 50, 5);
  r.Slider("Slider133", "Perlin Mode : ", 0, 7, 0, 1);
  r.Check("CheckBox24", "Monochrome");
  r.Check("CheckBox25", "Smoothen", true);
  r.Random("Button17");
  r.Page(48);  // "TraceEdges"
  r.Slider("Slider135", "Drawing Level : %", 0, 100, 15, 5);
  r.Page(49);  // "Tone"
  r.Slider("Slider137", "Number of Levels :", 0, 20, 6, 1);
  r.Page(50);  // "SNN"
  r.Slider("Slider138", "Number of Levels :", 0, 20, 6, 1);
  r.Page(51);  // "Quantize"
  r.Slider("Slider139", "Number of Levels :", 0, 23, 15, 1);
  r.Page(52);  // "MixBuffer"
  r.Slider("Slider140", "Size :", 1, 10, 10, 1);
  r.Slider("Slider141", "Relief : %", 0, 100, 100, 5);
  r.Slider("Slider142", "Light Direction : " + deg, 0, 360, 135, 45, cfTicksShown);
  r.Slider("Slider143", "Light Intensity : %", 1, 100, 50, 5);
  r.Check("CheckBox27", "Invert");
  r.Page(53);  // "Brightness"
  r.Slider("Slider144", "Correction Level : %", 0, 100, 40, 5);
  r.Slider("Slider145", "Light Variance : %", 0, 100, 80, 5);
  r.Page(54);  // "Refraction"
  r.Label("Height :");
  r.Combo("cbr", kSourceItems, true);
  r.Check("CheckBox28", "Invert the Height");
  r.Check("CheckBox29", "Clamped to the edges.", true);
  r.Slider("Slider146", "Refraction : %", 0, 250, 100, 5);
  r.Page(55);  // "Texture2"
  r.Slider("Slider147", "Scale : %", 1, 100, 20, 5);
  r.Slider("Slider148", "Stretch : %", 0, 100, 0, 5);
  r.Slider("Slider149", "Angle : " + deg, 0, 180, 0, 10);
  r.Slider("Slider150", "Amount : %", 0, 100, 100, 5);
  r.Slider("Slider151", "Turbulence : %", 0, 100, 100, 5);
  r.Random("Button18");
  r.Page(56);  // "Levels"
  r.Slider("Slider152", "Value : %", -100, 100, -30, 10);
  r.Slider("Slider153", "Red : %", -100, 100, 10, 10);
  r.Slider("Slider154", "Green : %", -100, 100, -10, 10);
  r.Slider("Slider155", "Blue : %", -100, 100, 10, 10);
  r.Page(57);  // "ArtFragment"
  r.Slider("Slider156", "Value : %", -100, 100, -30, 10);
  r.Slider("Slider157", "Red : %", -100, 100, 10, 10);
  r.Slider("Slider158", "Green : %", -100, 100, -10, 10);
  r.Slider("Slider159", "Blue : %", -100, 100, 10, 10);
  r.Slider("Slider160", "Border : %", 0, 100, 5, 5);
  r.Slider("Slider161", "Stroke : px", 0, 100, 1, 1);
  r.Slider("Slider162", "Blur Border : %", 0, 150, 80, 10);
  r.Colour("cb57", "Stroke Color", clWhite);
  r.Label("Border : ");
  r.Combo("cbaf", kSourceItems, true);
  r.Check("CheckBox30", "Auto Stroke");
  r.Check("CheckBox31", "Colors Alteration");
  r.Check("CheckBox32", "Blend with Border");
  r.Page(58);  // "MeanShiftTab"
  r.Slider("Slider163", "Spacial Radius : %", 0, 20, 8, 1);
  r.Slider("Slider164", "Colors Distance : %", 0, 70, 25, 5);
  r.Slider("Slider165", "Mode : ", 1, 2, 1, 1);
  r.Page(59);  // "Plasma"
  r.Random("Button19");
  r.Page(60);  // "Painterly"
  r.PageControl("PageControlPainterly");
  r.Sheet("TabSheetPainterly1", "General Settings");
  r.Slider("Slider166", "Blur : %", 0, 150, 5, 5);
  r.Slider("Slider167", "Grid Size : %", 5, 40, 10, 5);
  r.Slider("Slider168", "Curvature : %", 1, 20, 10, 1);
  r.Slider("Slider169", "Threshold : ", 100, 400, 100, 10);
  r.Slider("Slider170", "Maximum : ", 0, 26, 16, 2);
  r.Slider("Slider171", "Minimum : ", 0, 26, 4, 2);
  r.Slider("Slider172", "Brush Size : ", 3, 26, 5, 2);
  r.Slider("Slider173", "Opacity : %", 0, 100, 100, 5);
  r.Colour("cb60", "Paper Color", clWhite);
  r.Check("CheckBox36", "Transparent Paper");
  r.Sheet("TabSheetPainterly2", "Color Settings");
  r.Slider("Slider174", "Hue : %", 0, 100, 0, 5);
  r.Slider("Slider175", "Red : %", 0, 100, 0, 5);
  r.Slider("Slider176", "Saturation : %", 0, 100, 0, 5);
  r.Slider("Slider177", "Green : %", 0, 100, 0, 5);
  r.Slider("Slider178", "Value : %", 0, 100, 0, 5);
  r.Slider("Slider179", "Blue : %", 0, 100, 0, 5);
  r.Slider("Slider180", "Edge Threshold : %", 3, 100, 100, 5);
  r.Check("CheckBox33", "Draw Edges");
  // Leaves the second sheet, so the random button belongs to the page itself and not to the colour
  // settings.
  r.EndGroup();
  r.Random("Button20");
  r.Page(61);  // "PencilSketch"
  r.Slider("Slider181", "Radius : ", 1, 20, 6, 1);
  r.Slider("Slider182", "Value : %", -100, 100, -70, 10);
  r.Page(62);  // "UnsharpMask"
  r.Slider("Slider183", "Amount : %", 0, 50, 30, 1);
  r.Slider("Slider184", "Radius : px", 0, 250, 1, 5);
  r.Slider("Slider185", "Threshold : ", 0, 255, 0, 5);
  r.Page(63);  // "MotionBlur"
  r.Slider("Slider186", "Radius : ", 0, 50, 10, 1);
  r.Slider("Slider187", "Angle : " + deg, -90, 90, 45, 15);
  r.Page(64);  // "Median"
  r.Slider("Slider188", "Amount :", 0, 10, 5, 1);
  r.Page(65);  // "WatercolorFrame"
  r.Slider("Slider189", "Number of Layers : ", 1, 10, 5, 1);
  r.Slider("Slider190", "Frame Width : %", 1, 25, 4, 1);
  r.Slider("Slider191", "Roughness : %", 0, 250, 150, 5);
  r.Label("Source : ");
  r.Combo("cbwf", kSourceItems, true);
  r.Colour("cb65", "Paper Color", clWhite);
  r.Check("CheckBox34", "Draw into Alpha Channel");
  r.Check("CheckBox35", "Draw with Original Image");
  r.Random("Button21");
  r.Page(66);  // "ChromaTex"
  r.PageControl("PageControlChromaTex");
  r.Sheet("TabSheetChromaTex1", "General Settings");
  r.Slider("Slider193", "Relief : %", 0, 100, 100, 5);
  r.Slider("Slider194", "Light Direction : " + deg, 0, 360, 135, 45);
  r.Slider("Slider195", "Light Intensity : %", 1, 100, 100, 5);
  r.Check("CheckBox37", "Invert");
  r.Label("Source : ");
  r.Combo("cbct", kSourceItems, true);
  r.Check("CheckBox38", "Draw Relief");
  r.Sheet("TabSheetChromaTex2", "Color Settings");
  r.Slider("Slider196", "Hue : %", 0, 100, 0, 5);
  r.Slider("Slider197", "Saturation : %", 0, 100, 0, 5);
  r.Slider("Slider198", "Value : %", 0, 100, 0, 5);
  r.Slider("Slider199", "Red : %", 0, 100, 0, 5);
  r.Slider("Slider200", "Green : %", 0, 100, 0, 5);
  r.Slider("Slider201", "Blue : %", 0, 100, 0, 5);
  r.Slider("Slider202", "Amount : %", 0, 200, 100, 10);
  r.EndGroup();
  r.Page(67);  // "BrushStroke"
  r.Slider("Slider192", "Scale Factor : %", 20, 200, 100, 10);
  r.Label("Brush Stroke Style:");
  // The item texts are the full style entries, four parts joined by semicolons, and the stored
  // value is the position in that list.
  r.Combo("cbbs", BrushStrokeStyles(), true);
  r.Random("Button23");
  r.Page(68);  // "OilPainting2"
  r.Slider("Slider203", "Radius : ", 1, 20, 5, 1);
  r.Slider("Slider204", "Intensity Level : %", 0, 100, 10, 5);
  r.Page(69);  // "LinearAutoLevel"
  r.Slider("Slider205", "Shadows Clip : %", 0, 100, 50, 5);
  r.Slider("Slider206", "Highlights Clip : %", 0, 100, 50, 5);
  r.Page(70);  // "Mosaic2"
  r.Slider("Slider207", "Cell Size :", 0, 100, 10, 5);
  r.Slider("Slider208", "Scale : %", 100, 1000, 200, 100);

  // The window's own options.
  r.Page(kWindowControls);
  // These rows belong to the window and not to an effect page, so GalleryPages has no entry for
  // them. The three check boxes are passed as not stored, but Slider80 is added through Slider and
  // so does appear in StoredControls.
  r.Group("GroupBox3", " Options ");
  r.Check("CheckBox6", "Full Screen Edit mode.", false, false);
  r.Check("CheckBox7", "Make Seamless.", false, false);
  r.Slider("Slider80", "Amount : %", 2, 20, 5, 1);
  r.Rows.back().LabelName = "Label86";
  r.Check("CBEffect", "Effect", false, false);
  r.EndGroup();
  // Rows is a member of a local object, so it is not moved automatically on return; without
  // std::move the whole table would be copied.
  return std::move(r.Rows);
}

// Maps the upper-case name to the row's position and is built once, on the first lookup. Building
// it calls GalleryControls, so BuildControls must not look up a control by name: that would
// re-enter the table's own initialisation.
const std::map<std::string, int>& IndexByName() {
  static const std::map<std::string, int> index = [] {
    std::map<std::string, int> m;
    const std::vector<TGalleryControl>& rows = GalleryControls();
    // emplace leaves an existing key alone, so if two names differ only in case, the earlier row
    // wins and the later one cannot be found by name.
    for (size_t i = 0; i < rows.size(); ++i)
      if (!rows[i].Name.empty()) m.emplace(UpperCase(rows[i].Name), static_cast<int>(i));
    return m;
  }();
  return index;
}

// Non-windowed rows first, each group in `rows` order.
void AppendSiblings(std::vector<const TGalleryControl*>& out, std::vector<const TGalleryControl*> rows) {
  // `rows` is a copy of the caller's list, so only pointers in that copy are rearranged. The
  // stable form is needed to keep the incoming order inside both halves; a plain partition could
  // shuffle them.
  std::stable_partition(rows.begin(), rows.end(), [](const TGalleryControl* c) { return !c->Windowed(); });
  out.insert(out.end(), rows.begin(), rows.end());
}

// An empty parent selects the page's top-level rows. Only direct children are returned: rows on a
// sheet are not found by asking for the page control's name. The pointers refer to the static
// table and stay valid until the program ends.
std::vector<const TGalleryControl*> ChildrenOf(int page, const std::string& parent) {
  std::vector<const TGalleryControl*> rows;
  for (const TGalleryControl& c : GalleryControls())
    if (c.Page == page && c.Parent == parent) rows.push_back(&c);
  return rows;
}

// "Slider12" sorts after "Slider9": the trailing digits compare as a number.
bool NaturalLess(const std::string& a, const std::string& b) {
  // Splits at the first run of digits into prefix, number and remainder, and the tuples are
  // compared in that order. "Slider9" gives ("Slider", 9, "") and sorts before ("Slider", 12, ""),
  // where plain text order would reverse them. "cb36m1" gives ("cb", 36, "m1"), so its last digit
  // is compared as text.
  auto split = [](const std::string& s) {
    size_t d = s.find_first_of("0123456789");
    // A name without digits counts as number 0. The 0L is needed because std::stol returns long
    // and all returns of the lambda must have the same tuple type.
    if (d == std::string::npos) return std::make_tuple(s, 0L, std::string());
    size_t e = s.find_first_not_of("0123456789", d);
    if (e == std::string::npos) e = s.size();
    return std::make_tuple(s.substr(0, d), std::stol(s.substr(d, e - d)), s.substr(e));
  };
  return split(a) < split(b);
}

}  // namespace

// Depends on the kind alone, not on whether the row is stored: an unstored combo such as cbg still
// answers "ItemIndex". Callers that save settings must therefore test Stored as well. Labels,
// buttons, images, gradients and containers give an empty name. The views refer to string literals
// and never expire.
std::string_view TGalleryControl::StoredProperty() const {
  switch (Kind) {
    case TControlKind::Slider: return "Value";
    case TControlKind::CheckBox:
    case TControlKind::RadioButton: return "Checked";
    case TControlKind::ColorButton: return "Color";
    case TControlKind::RadioGroup:
    case TControlKind::ComboBox: return "ItemIndex";
    default: return {};
  }
}

// The table is built on the first call and shared by later ones. Pointers and positions taken from
// it remain valid because nothing can add rows afterwards.
const std::vector<TGalleryControl>& GalleryControls() {
  static const std::vector<TGalleryControl> rows = BuildControls();
  return rows;
}

const std::vector<TGalleryPage>& GalleryPages() {
  static const std::vector<TGalleryPage> pages = [] {
    // The position in this list becomes the page number, from 0 for "Outline" to 70 for "Mosaic2".
    // Inserting a caption in the middle would shift the pages after it away from the numbers used
    // in BuildControls, so a new page goes at the end.
    const char* captions[] = {
        "Outline", "Drawing", "Painting", "GaussianBlur", "Mosaic", "Spray", "Swizzle", "Noise", "Gain",
        "ChannelMix", "Posterize", "Threshold", "Stamp", "Maximum", "Minimum", "Despeckle", "SmearHatching",
        "SmearCrosshatch", "SmearSquared", "SmearCircle", "Oil", "Kaleidoscope", "Marble", "Polar", "Ripple",
        "Rotate", "Shear", "Edge", "Glass", "Crystallize", "Pointillize", "Texture", "Kuwahara1", "Kuwahara2",
        "Contour", "Halftone", "Glint", "AddLayer", "Cellular", "Fractal", "Caustics", "BrushedMetal", "Wood", "Nul",
        "Painting3", "ReColor", "WatercolorPainting", "PerlinNoiseTab", "TraceEdges", "Tone", "SNN", "Quantize",
        "MixBuffer", "Brightness", "Refraction", "Texture2", "Levels", "ArtFragment", "MeanShiftTab", "Plasma",
        "Painterly", "PencilSketch", "UnsharpMask", "MotionBlur", "Median", "WatercolorFrame", "ChromaTex",
        "BrushStroke", "OilPainting2", "LinearAutoLevel", "Mosaic2"};
    std::vector<TGalleryPage> p;
    for (size_t i = 0; i < std::size(captions); ++i) p.push_back({static_cast<int>(i), captions[i]});
    return p;
  }();
  return pages;
}

// Returns nullptr for an empty or unknown name, so the result has to be tested before use.
const TGalleryControl* FindGalleryControl(std::string_view name) {
  const int i = GalleryControlIndex(name);
  return i < 0 ? nullptr : &GalleryControls()[i];
}

// Ignores case, since both the index keys and the name asked for are converted to upper case. It
// gives -1 both for an unknown name and for an empty one, which is how unnamed labels are kept
// from matching.
int GalleryControlIndex(std::string_view name) {
  if (name.empty()) return -1;
  const auto& index = IndexByName();
  const auto it = index.find(UpperCase(name));
  return it == index.end() ? -1 : it->second;
}

// Lists a page's rows with the top level first, in reverse order of creation, and the contents of
// containers after it in creation order; within each batch the non-windowed rows lead. For page 60
// that means the random button and the page control, then the first sheet's rows, then the
// second's. Labels, buttons and the group box or page control itself are in the list too, so a
// caller must be ready for rows without a stored property.
std::vector<const TGalleryControl*> MacroFields(int page) {
  std::vector<const TGalleryControl*> out;
  std::vector<const TGalleryControl*> own = ChildrenOf(page, "");
  std::reverse(own.begin(), own.end());
  AppendSiblings(out, own);
  const TGalleryControl* group = nullptr;
  const TGalleryControl* pages = nullptr;
  // The containers are only noted here and expanded after the loop, because appending to `out`
  // while walking it could invalidate the iteration. If a page had several group boxes, only the
  // last one met would be expanded; of several page controls, only the first.
  for (const TGalleryControl* c : out) {
    if (c->Kind == TControlKind::GroupBox) group = c;
    if (c->Kind == TControlKind::PageControl && !pages) pages = c;
  }
  if (group) AppendSiblings(out, ChildrenOf(page, group->Name));
  if (pages) {
    // Each sheet is appended as a batch of its own, so the windowed rows of the first sheet still
    // come before the non-windowed rows of the second.
    for (const TGalleryControl* sheet : ChildrenOf(page, pages->Name))
      if (sheet->Kind == TControlKind::TabSheet) AppendSiblings(out, ChildrenOf(page, sheet->Name));
  }
  return out;
}

// Collects the stored rows of all pages in one fixed order: sliders, check boxes, radio buttons
// and colour buttons, each sorted by name, then the remaining kinds. Slider80 is added last, with
// the window's options, yet lands between Slider79 and Slider81. Among the colours, cb36e comes
// before cb36m1, although its row is added after it.
std::vector<const TGalleryControl*> StoredControls() {
  std::vector<const TGalleryControl*> stored;
  for (const TGalleryControl& c : GalleryControls())
    if (c.Stored) stored.push_back(&c);
  auto group = [](const TGalleryControl* c) {
    switch (c->Kind) {
      case TControlKind::Slider: return 0;
      case TControlKind::CheckBox: return 1;
      case TControlKind::RadioButton: return 2;
      case TControlKind::ColorButton: return 3;
      default: return 4;
    }
  };
  std::stable_sort(stored.begin(), stored.end(), [&](const TGalleryControl* a, const TGalleryControl* b) {
    if (group(a) != group(b)) return group(a) < group(b);
    // Answering false in both directions makes these rows equal, and the stable sort then leaves
    // them as they were: RadioGroup1, cbBlendMode1, cbr, cbaf, cbwf, cbct, cbbs.
    if (group(a) == 4) return false;  // item indices keep page order
    return NaturalLess(a->Name, b->Name);
  });
  return stored;
}

// Builds each entry as title, an "Inspired by:" text, a name and a brush code, joined by
// semicolons, so none of the parts may contain a semicolon. The list is made once and shared. Its
// order is fixed by three things at once: the codes paired by position, the positions tested for
// `wide`, and the index stored for the combo.
const std::vector<std::string>& BrushStrokeStyles() {
  static const std::vector<std::string> styles = [] {
    struct TStyle {
      std::string Title;
      const char* Painter;
    };
    std::vector<TStyle> s;
    const char* postimp[] = {"Vincent van Gogh", "Paul Cezanne", "Paul Gauguin", "Georges Seurat", "Paul Signac",
                             "Henri de Toulouse-Lautrec"};
    for (int i = 1; i <= 6; ++i) s.push_back({"Postimpressionist Brush Stroke #" + std::to_string(i), postimp[i - 1]});
    const char* impress[] = {"Claude Monet", "Pierre-Auguste Renoir", "Camille Pissarro"};
    for (int i = 1; i <= 3; ++i) s.push_back({"Impressionist Brush Stroke #" + std::to_string(i), impress[i - 1]});
    s.push_back({"Rough and Large brush stroke #1", "Chaim Soutine"});
    s.push_back({"Rough and Large brush stroke #2", "Lovis Corinth"});
    s.push_back({"Pastels #1", "Edgar Degas"});
    const char* postimp2[] = {"Emile Bernard", "Henri-Edmond Cross", "Maximilien Luce", "Theo van Rysselberghe",
                              "Louis Anquetin"};
    // The title numbers go on from the first batch, so 7 is subtracted to reach the array: #7
    // takes element 0 and #11 takes element 4. The loop bounds and the array length have to change
    // together.
    for (int i = 7; i <= 11; ++i) s.push_back({"Postimpressionist Brush Stroke #" + std::to_string(i), postimp2[i - 7]});
    s.push_back({"Impressionist Brush Stroke #4", "Alfred Sisley"});
    s.push_back({"Art Nouveau Brush Stroke #1", "Alphonse Mucha"});
    s.push_back({"Large brush stroke #1", "Franz Kline"});
    s.push_back({"Rough and Large brush stroke #3", "Oskar Kokoschka"});
    s.push_back({"Felt Tip #1", "Keith Haring"});
    s.push_back({"Pencil #1", "Jean-Auguste-Dominique Ingres"});
    s.push_back({"Tempera #1", "Sandro Botticelli"});
    const char* postimp3[] = {"Vincent van Gogh", "Paul Cezanne", "Paul Gauguin", "Georges Seurat", "Paul Signac",
                              "Emile Bernard", "Henri-Edmond Cross", "Maximilien Luce", "Louis Anquetin"};
    // The same scheme with an offset of 12: #12 takes element 0 and #20 takes element 8. These
    // titles start at list position 24, so the number in a title is not its position in the list.
    for (int i = 12; i <= 20; ++i)
      s.push_back({"Postimpressionist Brush Stroke #" + std::to_string(i), postimp3[i - 12]});
    s.push_back({"Impressionist Brush Stroke #5", "Berthe Morisot"});
    s.push_back({"Impressionist Brush Stroke #6", "Mary Cassatt"});
    s.push_back({"Chalk #1", "Jean-Antoine Watteau"});
    s.push_back({"Modern Brush #1", "Henri Matisse"});
    s.push_back({"Watercolor #1", "William Turner"});
    s.push_back({"Fine brush stroke #1", "Johannes Vermeer"});
    std::vector<std::string> items;
    const auto& codes = BrushSetCodes();
    // Stops at the shorter of the two lists, so a title without a matching code is dropped from
    // the end instead of reading past the codes.
    for (size_t i = 0; i < s.size() && i < codes.size(); ++i) {
      // Positions, not titles, choose the text with two spaces. Inserting a style earlier in the
      // list would move that spacing to other entries unless these numbers are adjusted too.
      const bool wide = i == 12 || i == 13 || i == 17 || i == 18 || i == 32 || i == 33 || i == 34;
      items.push_back(s[i].Title + ";" + (wide ? "Inspired  by:" : "Inspired by:") + ";" + s[i].Painter + ";" +
                      std::string(codes[i]));
    }
    return items;
  }();
  return styles;
}

namespace {
// A style title's name without its " #n".
std::string_view BrushStyleTitleName(std::string_view title) {
  // The last " #" is the one that counts, and a title without one is returned whole. The view
  // points into the caller's text, so it must not outlive it.
  const size_t hash = title.rfind(" #");
  return hash == std::string_view::npos ? title : title.substr(0, hash);
}
}  // namespace

// Numbered variants share one key: "Rough and Large brush stroke #1" and "#2" both give
// "SBrush_Rough_and_Large_brush_stroke". A translation is therefore needed once per name and not
// once per number.
std::string BrushStyleTitleKey(std::string_view title) {
  std::string key = "SBrush_" + std::string(BrushStyleTitleName(title));
  std::replace(key.begin(), key.end(), ' ', '_');
  return key;
}

// Only the name is translated; the number is put back unchanged. Because the name is a prefix of
// the title, cutting at its length leaves exactly the rest: for "Pencil #1" that is " #1", and for
// a title without a number it is nothing.
std::string TranslatedBrushStyleTitle(std::string_view title) {
  const std::string_view name = BrushStyleTitleName(title);
  return TranslatedText(BrushStyleTitleKey(title), name) + std::string(title.substr(name.size()));
}

// Compares effect names, not page captions, and does so exactly: unlike the control lookup, "wood"
// in lower case does not match. An effect that gains a gradient has to be added here, since
// StoredProperty reports nothing for a gradient row.
bool MacroCarriesGradient(std::string_view effect) {
  return effect == "Cellular 2" || effect == "Brownian Motion" || effect == "Wood" || effect == "Colors Change";
}

}  // namespace qtx
