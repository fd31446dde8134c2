#include "textures/tool_palette_list.h"

#include <algorithm>
#include <unordered_map>

#include "ini/ini_file.h"
#include "numerics/number_text.h"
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
  std::vector<TPaletteToolbox> boxes;
  // The first spelling of each gallery, and each toolbox's place in boxes,
  // found by their upper-case names.
  std::unordered_map<std::string, std::string> galleries;
  std::unordered_map<std::string, size_t> boxIndex;
  std::string gallery;
  bool inGallery = false;
  const int n = static_cast<int>(lines.size());
  // Each line's kind once, and room in the tables for every gallery and
  // toolbox line: the tables never grow while the list is read.
  std::vector<TPaletteLineKind> kinds(size_t(n) + 1, TPaletteLineKind::Other);
  size_t named = 0;
  for (int i = 0; i < n; ++i) {
    kinds[size_t(i)] = PaletteLineKind(lines[size_t(i)]);
    named += kinds[size_t(i)] == TPaletteLineKind::Gallery || kinds[size_t(i)] == TPaletteLineKind::Toolbox;
  }
  galleries.reserve(named);
  boxIndex.reserve(named);
  auto kindAt = [&](int i) { return kinds[size_t(i)]; };
  for (int i = 0; i < n; ++i) {
    const TPaletteLineKind kind = kindAt(i), next = kindAt(i + 1);
    if (kind == TPaletteLineKind::Other || kind == TPaletteLineKind::Button) continue;
    const std::string name(FieldOf(lines[size_t(i)], 2));
    if (kind == TPaletteLineKind::Gallery && next == TPaletteLineKind::Toolbox) {
      // A gallery named before is that gallery again.
      gallery = galleries.try_emplace(UpperCase(name), name).first->second;
      inGallery = true;
    } else if (kind == TPaletteLineKind::Toolbox && next == TPaletteLineKind::Button && inGallery) {
      int j = i + 1;
      while (j < n && kindAt(j) == TPaletteLineKind::Button) ++j;
      const auto [at, added] = boxIndex.try_emplace(UpperCase(gallery) + '\n' + UpperCase(name), boxes.size());
      if (added) boxes.push_back(TPaletteToolbox{gallery, name});
      TPaletteToolbox* known = &boxes[at->second];
      known->Num = i;
      known->Debut = i + 1;
      known->Fin = j - 1;
    }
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
