#include "textures/tool_palette_list.h"

#include <algorithm>

#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "text/name_table.h"
#include "text/text_codec.h"

namespace qtx {

namespace {

// Field `k` (1-based) of a line, empty when it has fewer fields; a view
// into the line, so that going through a long list makes no copies.
std::string_view FieldOf(std::string_view line, size_t k) {
  if (k < 1) return {};
  size_t start = 0;
  for (; k > 1; --k) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  return line.substr(start, line.find(',', start) - start);
}

// A decimal integer of 32 bits: an optional "-" and digits, nothing else.
std::optional<int32_t> DecimalInt(std::string_view text) {
  const std::string_view digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return TryStrToInt(text);
}

}  // namespace

std::vector<std::string> PaletteFields(std::string_view line) { return SplitAt(line, ','); }

std::string PaletteFieldShown(std::string_view field) {
  std::string text(field);
  if (!field.empty() && field[0] == '"') {
    size_t p = 0;
    std::string unquoted;
    // An unclosed quote leaves the field as it is.
    if (ReadQuotedText(field, p, unquoted)) text = unquoted;
  }
  if (const size_t at = text.find('@'); at != std::string::npos) text.erase(at);
  return text.empty() ? std::string(" ") : text;
}

TPaletteLineKind PaletteLineKind(std::string_view line) {
  const std::string_view kind = FieldOf(line, 1);
  if (kind == "gal") return TPaletteLineKind::Gallery;
  if (kind == "tlx") return TPaletteLineKind::Toolbox;
  if (kind == "btn") return TPaletteLineKind::Button;
  return TPaletteLineKind::Other;
}

std::optional<TPaletteButton> PaletteButtonAt(const std::vector<std::string>& lines, int line) {
  if (line < 0 || line >= static_cast<int>(lines.size())) return std::nullopt;
  const std::vector<std::string> f = PaletteFields(lines[size_t(line)]);
  if (f.size() < 5 || f[0] != "btn") return std::nullopt;
  const std::optional<int32_t> code = DecimalInt(PaletteFieldShown(f[1]));
  const std::optional<int32_t> picture = DecimalInt(PaletteFieldShown(f[4]));
  if (!code || !picture) return std::nullopt;
  return TPaletteButton{line, *code, PaletteFieldShown(f[2]), PaletteFieldShown(f[3]), *picture};
}

std::vector<TPaletteToolbox> PaletteToolboxes(const std::vector<std::string>& lines) {
  const int n = static_cast<int>(lines.size());
  // Each line's kind once.
  std::vector<TPaletteLineKind> kinds(size_t(n) + 1, TPaletteLineKind::Other);
  for (int i = 0; i < n; ++i) kinds[size_t(i)] = PaletteLineKind(lines[size_t(i)]);
  auto nameOf = [&](int line) { return FieldOf(lines[size_t(line)], 2); };
  // The "gal" lines that open a gallery, and the gallery each names: the
  // first of those lines with its name (letters in any case), whose spelling
  // the gallery keeps.
  std::vector<int> galleryLines;
  for (int i = 0; i < n; ++i)
    if (kinds[size_t(i)] == TPaletteLineKind::Gallery && kinds[size_t(i) + 1] == TPaletteLineKind::Toolbox)
      galleryLines.push_back(i);
  const std::vector<uint32_t> firstGallery =
      FirstOfEachName(galleryLines.size(), [&](size_t g) { return nameOf(galleryLines[g]); });
  // The "tlx" lines that open a toolbox of the gallery above, with the
  // gallery (its first line) and the end of its run of buttons.
  struct TOpened {
    int Line, Gallery, Last;
  };
  std::vector<TOpened> opened;
  int gallery = -1;
  for (int i = 0, g = 0; i < n; ++i) {
    const TPaletteLineKind kind = kinds[size_t(i)];
    if (kind == TPaletteLineKind::Gallery && kinds[size_t(i) + 1] == TPaletteLineKind::Toolbox) {
      gallery = galleryLines[firstGallery[size_t(g++)]];
    } else if (kind == TPaletteLineKind::Toolbox && kinds[size_t(i) + 1] == TPaletteLineKind::Button && gallery >= 0) {
      int j = i + 1;
      while (j < n && kinds[size_t(j)] == TPaletteLineKind::Button) ++j;
      opened.push_back(TOpened{i, gallery, j - 1});
    }
  }
  // A toolbox named again in the same gallery is the same node, where it
  // was first named; it keeps the last run of buttons named so.
  const std::vector<uint32_t> firstBox = FirstOfEachName(
      opened.size(), [&](size_t t) { return nameOf(opened[t].Line); },
      [&](size_t t) { return uint32_t(opened[t].Gallery); });
  std::vector<TPaletteToolbox> boxes;
  std::vector<uint32_t> boxOf(opened.size());
  for (size_t t = 0; t < opened.size(); ++t) {
    if (firstBox[t] == t) {
      boxOf[t] = uint32_t(boxes.size());
      boxes.push_back(TPaletteToolbox{std::string(nameOf(opened[t].Gallery)), std::string(nameOf(opened[t].Line))});
    } else {
      boxOf[t] = boxOf[firstBox[t]];
    }
    TPaletteToolbox& box = boxes[boxOf[t]];
    box.Num = opened[t].Line;
    box.Debut = opened[t].Line + 1;
    box.Fin = opened[t].Last;
  }
  return boxes;
}

std::vector<std::string> PaletteGalleryLines(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines)
    if (PaletteLineKind(line) == TPaletteLineKind::Gallery) names.emplace_back(FieldOf(line, 2));
  return names;
}

std::vector<std::string> ReadPaletteList(const std::filesystem::path& file) {
  return SplitLines(DecodeText(ReadTextFileBytes(file)).Text);
}

}  // namespace qtx
