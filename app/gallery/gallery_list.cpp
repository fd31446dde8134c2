/*
 * Reads the list of effects and derives from it what the gallery and the Effects menu show. Parse
 * turns ini text into categories and entries, checking each value and giving each entry its page
 * and icon number; LoadGalleryList picks the program folder's file or the built-in list. The
 * queries then filter those categories for the gallery, the combo box and the menu, and
 * GetTranslation and GetUnTranslated convert between list names and shown names. The rest works
 * out icon cells, window measures and slider captions and needs no list.
 */
#include "gallery/gallery_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "ini/ini_file.h"
#include "numerics/numerics.h"
#include "numerics/number_text.h"
#include "text/name_table.h"
#include "text/text_codec.h"

namespace qtx {

namespace {

// The list the program carries (its normalized form: 16 categories, 121
// entries, 153 lines).
constexpr std::string_view kBuiltInList =
    "[/Source]\r\n"
    "From Image Source=37000\r\nCopy to Buffer#1=43000\r\nFrom Buffer#1=37000\r\nMix From Buffer#1=52000\r\n"
    "Copy to Buffer#2=43000\r\nFrom Buffer#2=37000\r\nMix From Buffer#2=52000\r\nCopy to Buffer#3=43000\r\n"
    "From Buffer#3=37000\r\nMix From Buffer#3=52000\r\nMerge All=43000\r\n\r\n"
    "[/Generators]\r\n"
    "Cellular=38000\r\nCellular 2=38000\r\nBrownian Motion=39000\r\nCaustics=40000\r\nBrushed Metal=41000\r\n"
    "Wood=42000\r\nPerlin Noise=47000\r\nTexture=55000\r\nPlasma=59000\r\n\r\n"
    "[/Frames]\r\n"
    "Watercolor Frame=65000\r\n\r\n"
    "[Paint Styles]\r\n"
    "Color Emboss=-1\r\nEdge Emboss=-1\r\nEmboss=-1\r\nFind Edges=-1\r\nFind Edges More=-1\r\nGlint=36\r\n"
    "Glowing Edges=27000\r\nHalftone=35000\r\nTrace Edges=-1\r\nOutline=0\r\nDrawing=1\r\nOil Paint=20\r\n"
    "Painting 1=2\r\nPainting 2=32\r\nPainting 3=44000\r\nPainting 4=50000\r\nCircle=19\r\nCrosshatch=17\r\n"
    "Hatching=16\r\nSquared=18\r\nTrace Contour=34\r\nWater Paint=33\r\nColor Emboss 2=43000\r\n"
    "Edge Emboss 2=43000\r\n\r\n"
    "[/Paint Styles 2]\r\n"
    "Watercolor Painting=46000\r\nDraw Edges=48000\r\nArt Fragmentation=57000\r\nMean Shift=58000\r\n"
    "Painterly=60000\r\nPencil Sketch=61000\r\nOil Painting 2=68000\r\n\r\n"
    "[/Brush Stroke]\r\n"
    "Brush Stroke Texture=67000\r\nChroma From Texture=66000\r\n\r\n"
    "[/Processing]\r\n"
    "High Pass=43000\r\nUnsharp Mask 2=62000\r\n\r\n"
    "[Blur]\r\n"
    "Anti-alias=-1\r\nBlur=-1\r\nBlur More=-1\r\nGaussian Blur=3\r\nMaximum=13\r\nMedian=64000\r\nMinimum=14\r\n"
    "Motion Blur=63000\r\nSoften=-1\r\nSoften More=-1\r\n\r\n"
    "[Sharpen]\r\n"
    "Sharpen=-1\r\nSharpen More=-1\r\nUnsharp Mask=-1\r\n\r\n"
    "[Noise]\r\n"
    "Grain=7\r\nDespeckle=15\r\n\r\n"
    "[Pixelate]\r\n"
    "Mosaic=4\r\nMosaic 2=70000\r\nSpray=5\r\nCrystallize=29000\r\nPointillize=30000\r\n\r\n"
    "[Distort]\r\n"
    "Kaleido scope=21\r\nSwizzle=6\r\nGlass=28000\r\nMarble=22000\r\nPolar=23\r\nRefraction=54000\r\n"
    "Ripple=24000\r\nRotate=25\r\nShear=26\r\n\r\n"
    "[Modify Colors]\r\n"
    "Channels Mixer=9\r\nColors Change=45000\r\nEqualize Brightness=53000\r\nGain=8\r\nGrayed=-1\r\n"
    "Grayscale=-1\r\nLevels Adjustment=56000\r\nLinear Auto Level=69000\r\nNegative=-1\r\nOld Photo=-1\r\n"
    "Posterize=10\r\nQuantize Colors=51000\r\nSolarize=-1\r\nStamp=12\r\nThreshold=11\r\nTones Change=49000\r\n\r\n"
    "[Texture 1]\r\n"
    "Bark=31\r\nBrick=31\r\nCanvas 1=31\r\nCanvas 2=31\r\nCanvas 3=31\r\nCanvas 4=31\r\nElectronic=31\r\n"
    "Lines 1=31\r\nLines 2=31\r\nLines 3=31\r\n\r\n"
    "[Texture 2]\r\n"
    "Feathers=31\r\nFrosted Glass=31\r\nGrid=31\r\nPuzzle=31\r\nRough 1=31\r\nRough 2=31\r\nRough 3=31\r\n"
    "Rough 4=31\r\nSnake Skin=31\r\nStrands=31\r\n\r\n"
    "[xxxxxx]\r\n\r\n";

constexpr const char* kGalleryListFile = "presetsfilter.cfg";

std::string WithoutBlanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

// The lines of a CR LF text (the last, empty piece after the final line end left out).
std::vector<std::string_view> TextLines(std::string_view text) {
  // The pieces are views into the text, which must outlive them. Empty lines in the middle are
  // kept, because Parse finds the section headers by them and counts them in its line numbers.
  std::vector<std::string_view> lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find("\r\n", p);
    if (e == std::string_view::npos) e = text.size();
    lines.push_back(text.substr(p, e - p));
    p = e + 2;
  }
  return lines;
}

// Value of "key" in "key=value" lines, keys compared without regard to case.
const std::string* LookUp(const TTranslationTable& table, std::string_view key, std::string& value) {
  const std::optional<std::string_view> found = table.TrimmedValue(key);
  if (!found) return nullptr;
  value = std::string(*found);
  return &value;
}

}  // namespace

// Values above 1000 carry the page in their thousands: 43000 gives page 43, while 31 is page 31
// itself. -1 marks a command, which has no page.
int PageOfValue(int value) {
  if (value == -1) return -1;
  return value > 1000 ? value / 1000 : value;
}

// The first "&" and everything from "..." on are dropped before the lookup, so a menu caption
// finds the same key as the plain name: "&Oil Paint..." looks up "SFOil_Paint". Without a
// translation the cleaned name comes back, not S as it was passed.
std::string GetTranslation(std::string_view S, const TTranslationTable& table) {
  std::string clean(S);
  if (const size_t amp = clean.find('&'); amp != std::string::npos) clean.erase(amp, 1);
  if (const size_t dots = clean.find("..."); dots != std::string::npos) clean.erase(dots);
  if (table.empty()) return clean;
  std::string key = clean;
  std::replace(key.begin(), key.end(), ' ', '_');
  if (key == "Anti-alias") key = "Antialias";
  std::string value;
  return LookUp(table, "SF" + key, value) ? value : clean;
}

// Throws EGalleryListError at the first unusable entry, so a caller gets a complete list or none.
// Page numbers are checked here, which lets PageNames index by them without a test of its own.
TGalleryList TGalleryList::Parse(std::string_view text) {
  TMemIniFile ini;
  ini.LoadFromBytes(text);
  TGalleryList list;
  list.FNormalizedText = ini.GetText();
  // These lines, and the names cut from them below, point into FNormalizedText, which must not
  // change until the icons are assigned.
  const std::vector<std::string_view> lines = TextLines(list.FNormalizedText);
  list.FLineCount = static_cast<int>(lines.size());
  for (const std::string& section : ini.ReadSections()) {
    TGalleryCategory category;
    category.Name = section;
    ini.ForEachValue(section, [&](std::string_view name, std::string_view valueText) {
      TGalleryEntry entry;
      entry.Name = name;
      const bool control = std::any_of(entry.Name.begin(), entry.Name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
      if (entry.Name.empty() || control)
        throw EGalleryListError("The gallery list holds an entry without a usable name in [" + section + "].");
      const std::optional<int32_t> value = TryStrToInt(valueText);
      if (!value) {
        throw EGalleryListError("The gallery list gives \"" + std::string(valueText) + "\" for \"" + entry.Name +
                                "\" in [" + section + "]: a whole number is expected.");
      }
      entry.Value = *value;
      entry.Page = PageOfValue(entry.Value);
      // Negative values other than -1 fail here too, since PageOfValue passes them through
      // unchanged.
      if (entry.Value != -1 && (entry.Page < 0 || entry.Page >= kGalleryPageCount)) {
        throw EGalleryListError("The gallery list gives " + std::string(valueText) + " for \"" + entry.Name +
                                "\" in [" + section + "]: that names no page of the gallery (pages 0 to " +
                                std::to_string(kGalleryPageCount - 1) + ", -1 for a command).");
      }
      category.Entries.push_back(std::move(entry));
    });
    list.FCategories.push_back(std::move(category));
  }
  // The icon of a name: its first entry line, letters in any case. In the
  // normalized text a section's lines are never empty and an empty line
  // ends each section: the lines with "=" that are no header are the
  // entries, in the order read above.
  std::vector<std::string_view> names;
  std::vector<int> lineOfName;
  std::vector<uint32_t> nameOfEntry;
  // True when the line about to be read is a header: the first line, or one after an empty line. A
  // header holding "=" still joins the names, but not nameOfEntry, so it cannot shift the entries
  // against their lines.
  bool header = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool isHeader = std::exchange(header, lines[i].empty());
    const size_t eq = lines[i].find('=');
    if (eq == std::string_view::npos) continue;
    if (!isHeader) nameOfEntry.push_back(uint32_t(names.size()));
    names.push_back(lines[i].substr(0, eq));
    lineOfName.push_back(static_cast<int>(i));
  }
  // Entries of the same name share the line number of the first. Lines count from 0 with headers
  // and empty lines included: in the built-in list "From Image Source" gets 1 and "Cellular",
  // after eleven entries, an empty line and a header, gets 14.
  const std::vector<uint32_t> first = FirstOfEachName(names.size(), [&](size_t i) { return names[i]; });
  size_t k = 0;
  // Walks the entries in the order they were read, k counting across all categories; at() throws
  // if the lines and the entries ever disagree in number.
  for (TGalleryCategory& c : list.FCategories)
    for (TGalleryEntry& e : c.Entries) e.Icon = lineOfName[first[nameOfEntry.at(k++)]];
  // A list without a single effect would leave the gallery and the Effects
  // menu empty.
  if (list.EntryCount() == 0) throw EGalleryListError("The gallery list holds no effect.");
  return list;
}

const TGalleryList& TGalleryList::BuiltIn() {
  // Parsed once, at the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const TGalleryList list = Parse(kBuiltInList);
  return list;
}

int TGalleryList::EntryCount() const {
  int n = 0;
  for (const TGalleryCategory& c : FCategories) n += static_cast<int>(c.Entries.size());
  return n;
}

// The first match in list order wins, letter case ignored. The pointer leads into this list and is
// valid only as long as the list is.
const TGalleryEntry* TGalleryList::Find(std::string_view effect) const {
  for (const TGalleryCategory& c : FCategories)
    for (const TGalleryEntry& e : c.Entries)
      if (SameText(e.Name, effect)) return &e;
  return nullptr;
}

// An unknown effect gives nullopt, which keeps it apart from a command, whose value is -1.
std::optional<int> TGalleryList::ValueOf(std::string_view effect) const {
  const TGalleryEntry* e = Find(effect);
  if (!e) return std::nullopt;
  return e->Value;
}

// The result holds indices into FCategories and its Entries, not copies, so it belongs to this
// list only. A category whose entries are all filtered out is still returned, with no entries.
std::vector<TShownCategory> TGalleryList::Shown(bool stageEditMode) const {
  std::vector<TShownCategory> shown;
  for (size_t c = 0; c < FCategories.size(); ++c) {
    const TGalleryCategory& category = FCategories[c];
    if (category.MenuOnly()) continue;
    if (!stageEditMode && category.StageOnly()) continue;
    TShownCategory s;
    s.Category = static_cast<int>(c);
    for (size_t i = 0; i < category.Entries.size(); ++i) {
      const TGalleryEntry& e = category.Entries[i];
      if (e.IsCommand()) continue;
      const bool listed = stageEditMode ? e.Name != kNotInStageGallery : !e.StageOnly();
      if (listed) s.Entries.push_back(static_cast<int>(i));
    }
    shown.push_back(std::move(s));
  }
  return shown;
}

std::vector<std::string> TGalleryList::ComboItems(bool stageEditMode, const TTranslationTable& table) const {
  std::vector<std::string> items;
  for (const TShownCategory& s : Shown(stageEditMode))
    for (int i : s.Entries) items.push_back(GetTranslation(FCategories[s.Category].Entries[i].Name, table));
  return items;
}

// Component names are built from the untranslated names, so they do not change with the language.
// A category stays in the menu even when none of its entries qualifies.
std::vector<TEffectMenuCategory> TGalleryList::MenuItems() const {
  std::vector<TEffectMenuCategory> menu;
  for (const TGalleryCategory& category : FCategories) {
    if (category.IsEnd() || category.StageOnly()) continue;
    TEffectMenuCategory m;
    m.Name = "mn" + WithoutBlanks(category.Name);
    m.Category = category.Name;
    for (const TGalleryEntry& e : category.Entries) {
      TEffectMenuItem item;
      item.Effect = e.Name;
      if (category.MenuOnly()) {
        item.Name = "mn" + WithoutBlanks(e.Name) + "2";
        item.SharpenCommand = true;
      } else {
        // Effects with values from 1000 up get no menu item; commands, at -1, pass this test.
        if (e.Value >= 1000) continue;
        // "Gaussian Blur" becomes "mnGaussianBlur3" with the suffix "...", and "Anti-alias"
        // becomes "mnAntialias3" without one, being a command.
        std::string stem = WithoutBlanks(e.Name);
        if (const size_t dash = stem.find('-'); dash != std::string::npos) stem.erase(dash, 1);
        item.Name = "mn" + stem + "3";
        if (!e.IsCommand()) item.Suffix = "...";
      }
      m.Items.push_back(std::move(item));
    }
    menu.push_back(std::move(m));
  }
  return menu;
}

// The suffix is added after translating, because GetTranslation would cut "..." off the name.
std::string TGalleryList::MenuCaption(std::string_view name, std::string_view suffix, const TTranslationTable& table) {
  return "&" + GetTranslation(name, table) + std::string(suffix);
}

// Where several entries share a page, the last one in the list names it; a page no entry leads to
// keeps an empty name. Commands are passed over because their page, -1, is no index.
std::vector<std::string> TGalleryList::PageNames() const {
  std::vector<std::string> names(kGalleryPageCount);
  for (const TGalleryCategory& category : FCategories) {
    if (category.StageOnly()) continue;
    for (const TGalleryEntry& e : category.Entries)
      if (!e.IsCommand()) names[e.Page] = WithoutBlanks(e.Name);
  }
  return names;
}

// Works backwards by translating each name and comparing, so the first name in list order wins
// when two translate alike. A category matches without its "/" but is returned with it, as the
// list knows it.
std::string TGalleryList::GetUnTranslated(std::string_view S, const TTranslationTable& table) const {
  if (table.empty() || S == "-") return std::string(S);
  for (const TGalleryCategory& category : FCategories) {
    for (const TGalleryEntry& e : category.Entries)
      if (GetTranslation(e.Name, table) == S) return e.Name;
    std::string bare = category.Name;
    bare.erase(std::remove(bare.begin(), bare.end(), '/'), bare.end());
    if (GetTranslation(bare, table) == S) return category.Name;
  }
  return std::string(S);
}

// A missing file quietly gives the built-in list; a file that cannot be read or parsed gives it
// too, with the reason in error. On success error is left untouched, so the caller should pass it
// in empty. It may be null.
TGalleryList LoadGalleryList(const std::string& programFolder, std::string* error) {
  const std::filesystem::path file = std::filesystem::path(programFolder) / kGalleryListFile;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return TGalleryList::BuiltIn();
  try {
    return TGalleryList::Parse(ReadTextFileBytes(file));
  } catch (const std::exception& e) {
    if (error) {
      *error = "The list of effects \"" + file.string() + "\" cannot be used:\n\r" + e.what() +
               "\n\rThe program's own list of effects is used.";
    }
    return TGalleryList::BuiltIn();
  }
}

std::vector<TBitmap32> IconCells(const TBitmap32& strip) {
  std::vector<TBitmap32> cells;
  if (strip.Empty()) return cells;
  // Leftover rows below the last full cell are dropped, but a strip lower than one cell still
  // yields one. What the strip does not cover stays at 0, fully transparent.
  const int count = std::max(1, strip.Height() / kIconHeight);
  for (int k = 0; k < count; ++k) {
    TBitmap32 cell(kIconWidth, kIconHeight);
    cell.Clear(0);
    for (int y = 0; y < kIconHeight; ++y) {
      const int sy = k * kIconHeight + y;
      if (sy >= strip.Height()) break;
      for (int x = 0; x < std::min(kIconWidth, strip.Width()); ++x) cell.SetPixel(x, y, strip.Pixel(x, sy));
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

int GalleryWindowWidth(bool stageEditMode, int pixelsPerInch) {
  const bool high = pixelsPerInch > 96;
  if (stageEditMode) return high ? 938 : 871;
  return high ? 628 : 561;
}

int CategoryBoxWidth(int pixelsPerInch) { return pixelsPerInch > 96 ? 345 : 281; }
int CategoryBoxLeft(bool stageEditMode) { return stageEditMode ? 318 : 8; }
int HeaderButtonLeft(int pixelsPerInch) { return pixelsPerInch > 96 ? 280 : 216; }
int ListIconSpacing(int pixelsPerInch) { return pixelsPerInch > 96 ? 96 : 78; }

// Rows of three effects, 90 pixels each, a started row counting in full: 3 effects give Round(1.2)
// = 1 row, 4 give Round(1.53) = 2 rows and so 180 pixels. No effects give height 0.
int ListPanelHeight(int effectCount) { return static_cast<int>(Round(effectCount / 3.0 + 0.2)) * 90; }

// Replaces the old value in a caption: "Amount : 50 %" with 75 is cut to "Amount" and becomes
// "Amount : 75 %". A caption without a colon just gets the value appended.
std::string FormatGallerySliderCaption(std::string_view caption, int value) {
  // Character positions of the UTF-8 text (a caption may hold "°").
  std::vector<size_t> starts;
  // Bytes of the form 10xxxxxx continue a UTF-8 character; the others start one, so the cut below
  // never splits a "°".
  for (size_t i = 0; i < caption.size(); ++i)
    if ((static_cast<unsigned char>(caption[i]) & 0xC0) != 0x80) starts.push_back(i);
  std::string text(caption);
  const size_t colon = caption.find(':');
  if (colon != std::string_view::npos) {
    const size_t at = static_cast<size_t>(std::find(starts.begin(), starts.end(), colon) - starts.begin());
    if (at >= 1) {
      // Ten characters go, starting with the one before the colon, which is expected to be a
      // blank; whatever follows them is kept.
      const size_t from = starts[at - 1];
      const size_t to = at - 1 + 10 < starts.size() ? starts[at - 1 + 10] : caption.size();
      text = std::string(caption.substr(0, from)) + std::string(caption.substr(to));
    }
  }
  text += " : " + std::to_string(value);
  // The unit is looked for in the original caption, as the cut has usually removed it from text.
  if (caption.find('%') != std::string_view::npos)
    text += " %";
  else if (caption.find("\xC2\xB0") != std::string_view::npos)
    text += "\xC2\xB0";
  else if (caption.find("px") != std::string_view::npos)
    text += " px";
  return text;
}

}  // namespace qtx
