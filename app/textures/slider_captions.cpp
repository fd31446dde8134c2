/*
 * Turns a dialog label's name and a slider value into the caption text, using a numbered caption
 * list and a key=value table read from disk. Loading keeps the table as plain lines, selecting a
 * family splits two of those lines into one item per slider, and building a caption looks up the
 * slider's item. Captions read only the split items, so the order is load, then select, and select
 * again after every reload or change of family. If either step is skipped, the sliders get stale
 * or fallback captions, not an error.
 */
#include "textures/slider_captions.h"

#include <array>
#include <system_error>

#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "services/translated_text.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// An entry's position is its identity: the table file and the SParameterCaption keys both use it,
// so inserting or reordering entries would change the captions of existing tables. The array size
// must equal the number of texts, because a missing one would be a null pointer from which the
// constructor builds a std::string.
constexpr std::array<const char*, 55> kCaptionList = {
    "Wave peak",              // 1
    "Wave height",            // 2
    "Horizontal wave peak",   // 3
    "Horizontal wave height", // 4
    "Vertical wave peak",     // 5
    "Vertical wave height",   // 6
    "Diagonal wave peak",     // 7
    "Diagonal wave height",   // 8
    "Deformation",            // 9
    "Horizontal deformation", // 10
    "Vertical deformation",   // 11
    "Scroll",                 // 12
    "Horizontal scroll",      // 13
    "Vertical scroll",        // 14
    "Pinch level",            // 15
    "Horizontal pinch level", // 16
    "Vertical pinch level",   // 17
    "Blobs generator",        // 18
    "Blobs thickness",        // 19
    "Blobs pitch",            // 20
    "Pattern generator",      // 21
    "Pattern iteration",      // 22
    "Pattern amplitude",      // 23
    "Stripe generator",       // 24
    "Stripe iteration",       // 25
    "Stripe frequency",       // 26
    "Stripe intensity",       // 27
    "Marble graininess",      // 28
    "Marble scale",           // 29
    "Marble turbulence",      // 30
    "Sharpen edge",           // 31
    "Sharpen",                // 32
    "Smoothness",             // 33
    "Smooth",                 // 34
    "Lens effect",            // 35
    "Circle mosaic",          // 36
    "Spray",                  // 37
    "Brightness",             // 38
    "Brighten",               // 39
    "Lighten",                // 40
    "Intensity",              // 41
    "Mix level",              // 42
    "Mixed color",            // 43
    "Colour Rotation",        // 44
    "Horizontal weave peak",  // 45
    "Horizontal weave height",// 46
    "Vertical weave peak",    // 47
    "Vertical weave height",  // 48
    "Gamma",                  // 49
    "Stripes",                // 50
    "Intertwist",             // 51
    "Variant",                // 52
    "",                       // 53
    "",                       // 54
    " ",                      // 55
};

// A slider whose family gives it no caption: "Modify parameter B3 ".
constexpr const char* kParameterFallback = "Modify parameter %s ";

// The captions of the gradient page's sliders: language texts (key, English
// default) of the labels Label19..Label22.
struct TLanguageCaption {
  const char* Key;
  const char* Default;
};
// Indexed by label number minus 19, so the order must follow Label19 to Label22; Label20 takes
// index 1.
constexpr std::array<TLanguageCaption, 4> kGradientSliderCaptions = {{
    {"SSmoothness", "Smoo&thness"},
    {"SStripes", "&Stripes"},
    {"SIntertwist", "&Intertwist"},
    {"SColorOpacity", "Color &Opacity"},
}};

// The number of "Label<n>", n written without leading zeros; 0 for any other name.
int LabelNumber(std::string_view name) {
  constexpr std::string_view prefix = "Label";
  if (name.substr(0, prefix.size()) != prefix) return 0;
  const std::string_view digits = name.substr(prefix.size());
  // Two digits at most keep the result within 1 to 99, so the sum below cannot overflow. "Label07"
  // and "Label123" both give 0.
  if (digits.empty() || digits.size() > 2 || digits[0] < '1' || digits[0] > '9') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<TCaptionItem> ParseCaptionItem(std::string_view item) {
  if (item.empty() || item == " ") return std::nullopt;
  TCaptionItem out;
  std::string_view number = item;
  const size_t comma = item.find(',');
  // Only the first comma splits: "13,left" gives 13 and " left", while "13,a,b" gives 13 and "
  // a,b".
  if (comma != std::string_view::npos) {
    number = item.substr(0, comma);
    out.Suffix = " " + std::string(item.substr(comma + 1));
  }
  const std::optional<int32_t> n = TryStrToInt(number);
  if (!n) return std::nullopt;
  out.Number = *n;
  return out;
}

std::vector<std::string> ReadCaptionTable(const fs::path& file) {
  std::error_code ec;
  // With an error code passed in, a path whose status cannot be determined also counts as missing
  // and does not throw.
  if (!fs::exists(file, ec)) return {};
  if (!fs::is_regular_file(file, ec)) throw EFileError("Cannot read \"" + file.string() + "\": it is not a file");
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) throw EFileError("Cannot read \"" + file.string() + "\": " + ec.message());
  // Checked before the read, so an oversized file is never loaded into memory.
  if (size > kCaptionTableMaxBytes) throw EFileError("\"" + file.string() + "\" is too large for a caption table");
  return NonEmptyLines(DecodeText(ReadTextFileBytes(file)).Text);
}

TSliderCaptions::TSliderCaptions() : ListString(kCaptionList.begin(), kCaptionList.end()) {}

void TSliderCaptions::LoadCaptionTable(const fs::path& programFolder) {
  // The assignment happens only after the read has succeeded. The items already selected still
  // come from the old table until SelectCaptions runs again.
  CaptionTable = ReadCaptionTable(programFolder / kCaptionTableFile);
}

std::string TSliderCaptions::CaptionTableValue(std::string_view key) const {
  for (const std::string& line : CaptionTable) {
    const size_t eq = line.find('=');
    // The key is everything before the first '=', with no trimming here; later '=' signs stay in
    // the value.
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), key)) return line.substr(eq + 1);
  }
  return {};
}

void TSliderCaptions::SelectCaptions(std::string_view familyText, int mapFamily) {
  PCaptions = SplitCommaText(CaptionTableValue(familyText));
  MapCaptions = SplitCommaText(CaptionTableValue("MAP" + std::to_string(mapFamily)));
}

std::string TSliderCaptions::ParameterName(int n) const {
  const std::vector<std::string>& items = n < 10 ? PCaptions : MapCaptions;
  // MAP sliders count from 1 again: n = 12 is k = 3, which in "31,,10,11" picks entry 10,
  // "Horizontal deformation".
  const int k = n < 10 ? n : n - 9;
  if (k >= 1 && k <= int(items.size())) {
    const std::optional<TCaptionItem> item = ParseCaptionItem(items[size_t(k - 1)]);
    // The number comes from a file, so it is checked against the list's current size before it is
    // used as an index.
    if (item && item->Number >= 1 && item->Number <= int(ListString.size())) {
      const std::string& english = ListString[size_t(item->Number - 1)];
      const std::string key = "SParameterCaption" + std::to_string(item->Number);
      // A blank entry (53 to 55) is used as it stands, without a language lookup, and its suffix
      // is still appended.
      return (english.find_first_not_of(' ') == std::string::npos ? english : TranslatedText(key, english)) +
             item->Suffix;
    }
  }
  return TranslatedText("SParameterFallback", kParameterFallback, (n < 10 ? "B" : "A") + std::to_string(k));
}

std::string TSliderCaptions::ParameterCaption(std::string_view name, int value) const {
  const int n = LabelNumber(name);
  std::string caption;
  if (n >= 1 && n <= 18)
    caption = ParameterName(n);
  else if (n >= 19 && n <= 22)
    caption = TranslatedText(kGradientSliderCaptions[size_t(n - 19)].Key, kGradientSliderCaptions[size_t(n - 19)].Default);
  // Label20 shows a plain number; an unknown name has n = 0 and so keeps the per-cent sign.
  return caption + " : " + std::to_string(value) + (n == 20 ? "" : " %");
}

}  // namespace qtx
