// The captions of the texture parameters dialog's sliders, without a window.
//
// Each P and MAP slider is captioned with what its parameter does for the
// current texture ("Wave peak : 25 %"). The texts come from the dialog's
// caption list (`ListString`, 55 entries numbered from 1); the caption table
// `presetstab.cfg` in the program folder picks an entry for each slider of a
// texture family:
//
//   001=18,38            the P sliders of family 1 (three digits, leading zeros)
//   MAP3=31,,10,11       the MAP sliders of MAP family 3 ("MAP" + number)
//
// The captions are given in the language in use: the list's entries, the
// fallback and the gradient sliders' captions are texts of the language
// table (SParameterCaption1 .. SParameterCaption55, SParameterFallback,
// SSmoothness, SStripes, SIntertwist, SColorOpacity).
//
// A value is comma text: items are separated by commas and, outside double
// quotes, by blanks; item k belongs to slider k. An item is a caption-list
// entry number, optionally followed by a comma and a suffix that is appended
// after a blank (such an item is quoted: "13,left" gives "Horizontal scroll
// left"). A slider whose item is empty, a single blank, missing, not a number
// or a number outside the list gets the fallback caption "Modify parameter
// B<k> " (P sliders) or "Modify parameter A<k> " (MAP sliders). Keys match
// without regard to case and the first line of a key counts; lines of any
// other form are never matched. Without the file every slider takes its
// fallback caption.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

constexpr const char* kCaptionTableFile = "presetstab.cfg";
// A larger caption table is refused as not being one.
constexpr uintmax_t kCaptionTableMaxBytes = uintmax_t(1) << 20;

// The design texts of the relief and light sliders' labels (`LabelR1` ..
// `LabelR3`); FormatSliderCaption (textures/format_slider_caption.h) puts the
// value in: "R&elief : -40 %", "&Light : 60 %", "&Angle : 135°".
constexpr const char* kLabelR1Text = "R&elief : %";
constexpr const char* kLabelR2Text = "&Light : %";
constexpr const char* kLabelR3Text = "&Angle : \xC2\xB0";
// The mode slider's label: "&Mode : 12".
constexpr const char* kLabelModeText = "&Mode : %s";

// One item of the caption table: a caption-list entry number and the suffix
// (a blank and the text after the item's first comma; empty without a comma).
struct TCaptionItem {
  int Number = 0;
  std::string Suffix;
};

// Nothing for an empty item, a single blank, or an item whose number part is
// not an integer. The number is not checked against the caption list.
std::optional<TCaptionItem> ParseCaptionItem(std::string_view item);

// The lines of a caption table file (CR LF or LF ends, blank lines dropped;
// UTF-8, UTF-16 or 8-bit text by the byte-order mark). A missing file gives
// no lines. Throws EFileError when the file exists but cannot be read, is
// not a plain file or is larger than kCaptionTableMaxBytes.
std::vector<std::string> ReadCaptionTable(const std::filesystem::path& file);

class TSliderCaptions {
 public:
  // The caption list holds its 55 entries; the table and the selections are empty.
  TSliderCaptions();

  // The caption list, entry 1 first (the dialog's form texts, which the
  // language layer may replace).
  std::vector<std::string> ListString;
  // The lines of the caption table file.
  std::vector<std::string> CaptionTable;
  // The items of the current code's entries for the P and the MAP sliders.
  std::vector<std::string> PCaptions, MapCaptions;

  // CaptionTable := the lines of kCaptionTableFile in programFolder (none
  // when the file is missing). On EFileError (see ReadCaptionTable) the
  // table stays as it was and the error propagates.
  void LoadCaptionTable(const std::filesystem::path& programFolder);
  // The value of the first line of CaptionTable named `key`; empty when none.
  std::string CaptionTableValue(std::string_view key) const;
  // The captions of a texture code: PCaptions := the items of the entry
  // `familyText` (the family's three digits), MapCaptions := those of
  // "MAP" + mapFamily.
  void SelectCaptions(std::string_view familyText, int mapFamily);

  // The caption of slider n: 1..9 are SliderP1..SliderP9, 10..18 are
  // SliderMAP1..SliderMAP9 ("Modify parameter B3 ", "Horizontal scroll left").
  std::string ParameterName(int n) const;
  // The text of the caption label `name` for a slider value: Label1..Label18
  // take ParameterName(1..18), Label19..Label22 the Smoothness, Stripes,
  // Intertwist and Color Opacity texts. "Label20" reads "&Stripes : 3", every
  // other label carries a per-cent sign ("Wave peak : 25 %"). An unknown name
  // has an empty caption (" : 5 %").
  std::string ParameterCaption(std::string_view name, int value) const;
};

}  // namespace qtx
