#include "palette/palette_catalogue.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "codecs/bmp_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/picture_loader.h"
#include "ini/ini_file.h"
#include "os/folder_scanner.h"
#include "os/folders.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"
#include "textures/tool_palette_list.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

// The shipped "ToolPal.cfg" as the build found it (generated source).
extern const char* const kBuiltInPaletteListText;

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string AsciiLowered(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), AsciiLower);
  return r;
}

}  // namespace

const std::vector<std::string>& BuiltInPaletteList() {
  static const std::vector<std::string> list = SplitLines(kBuiltInPaletteListText);
  return list;
}

std::vector<std::string> LoadBasePaletteList(const fs::path& programFolder) {
  const fs::path file = programFolder / kToolPaletteFile;
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) {
    try {
      return ReadPaletteList(file);
    } catch (const std::exception&) {
      // An unreadable list counts as a missing one.
    }
  }
  return BuiltInPaletteList();
}

// ---------------------------------------------------------------- user tools

std::string ToolBaseName(std::string_view fileName) {
  return std::string(fileName.substr(0, std::min(fileName.find('.'), fileName.size())));
}

bool IsPaletteName(std::string_view name) {
  return IsSinglePathComponent(name) && name.find(',') == std::string_view::npos;
}

TUserToolScan ScanUserTools(const std::vector<fs::path>& roots, size_t limit) {
  TUserToolScan result;
  for (size_t r = 0; r < roots.size() && !result.Truncated; ++r) {
    std::error_code ec;
    if (!fs::is_directory(roots[r], ec)) continue;
    TScruteDossier scanner;
    scanner.SetDossier(roots[r].string());
    scanner.SetFiltre("*.qvx");
    scanner.SetSousDossier(true);
    // Tools lie two folders down; nothing deeper is walked.
    scanner.SetMaxPenetration(2);
    scanner.OnFichier = [&](TScruteDossier& sender, const std::string& nom) {
      if (sender.GetPenetration() != 2) return;
      if (result.Tools.size() >= limit) {
        result.Truncated = true;
        sender.Stop = true;
        return;
      }
      const fs::path file(nom);
      TUserTool tool;
      tool.File = nom;
      tool.Root = int(r);
      tool.Toolbox = file.parent_path().filename().string();
      tool.Gallery = file.parent_path().parent_path().filename().string();
      tool.BaseName = ToolBaseName(file.filename().string());
      if (!IsPaletteName(tool.Gallery) || !IsPaletteName(tool.Toolbox) || !IsPaletteName(tool.BaseName)) {
        ++result.Refused;
        return;
      }
      result.Tools.push_back(std::move(tool));
    };
    scanner.execute();
  }
  return result;
}

std::string UserToolLine(int index, const std::string& baseName) {
  return "btn,-" + std::to_string(int64_t(kUserTextureBase) + index) + "," + baseName + "," + baseName + ",-1";
}

namespace {

// A button line whose picture field is -1 (its own line's sheet cell) with
// the index written out, so that the line keeps its picture wherever it is
// moved to.
std::string WithPictureIndex(const std::string& line, size_t index) {
  if (PaletteLineKind(line) != TPaletteLineKind::Button) return line;
  const std::vector<std::string> fields = PaletteFields(line);
  if (fields.size() != 5 || fields[4] != "-1") return line;
  return line.substr(0, line.size() - 2) + std::to_string(index);
}

}  // namespace

std::vector<std::string> MergePaletteList(const std::vector<std::string>& base, const std::vector<TUserTool>& tools,
                                          const std::vector<std::string>& searchResults) {
  // The base lines' pictures are cells of the base list: user tools merged
  // in between must not shift them.
  std::vector<std::string> list;
  list.reserve(base.size() + tools.size() * 2 + searchResults.size() + 3);
  for (size_t k = 0; k < base.size(); ++k) list.push_back(WithPictureIndex(base[k], k));
  constexpr size_t kNone = size_t(-1);
  std::string previousGallery, previousToolbox;
  bool first = true;
  size_t i = kNone, g = 0;
  const auto isButton = [&](size_t k) { return StartsWith(list[k], "btn,"); };
  for (size_t j = 0; j < tools.size(); ++j) {
    const TUserTool& tool = tools[j];
    if (first || tool.Gallery != previousGallery) {
      first = false;
      previousGallery = tool.Gallery;
      previousToolbox.clear();
      const std::string line = "gal," + tool.Gallery;
      const auto found = std::find_if(list.begin(), list.end(), [&](const std::string& l) { return SameText(l, line); });
      if (found == list.end()) {
        list.push_back(line);
        i = kNone;
      } else {
        i = g = size_t(found - list.begin());
      }
    }
    if (tool.Toolbox != previousToolbox) {
      previousToolbox = tool.Toolbox;
      const std::string line = "tlx," + tool.Toolbox;
      if (i == kNone) {
        list.push_back(line);
      } else {
        // The toolbox is looked for within its own gallery only, so that a
        // user toolbox never joins a same-named toolbox of a later gallery.
        size_t t = kNone;
        for (size_t k = g + 1; k < list.size() && !StartsWith(list[k], "gal,"); ++k)
          if (SameText(list[k], line)) {
            t = k;
            break;
          }
        if (t != kNone) {
          i = t;
          while (i + 1 < list.size() && isButton(i + 1)) ++i;
        } else {
          size_t k = i + 1;
          while (k < list.size() && isButton(k)) ++k;
          list.insert(list.begin() + long(k), line);
          i = k;
        }
      }
    }
    const std::string button = UserToolLine(int(j), tool.BaseName);
    if (i == kNone) {
      list.push_back(button);
    } else {
      list.insert(list.begin() + long(i + 1), button);
      ++i;
    }
  }
  list.insert(list.end(), 3, " ");
  list.insert(list.end(), searchResults.begin(), searchResults.end());
  return list;
}

// ---------------------------------------------------------------- search

bool AddToSearchHistory(std::vector<std::string>& history, const std::string& text) {
  if (std::any_of(history.begin(), history.end(), [&](const std::string& h) { return SameText(h, text); }))
    return false;
  history.insert(history.begin(), text);
  if (history.size() > kMaxSearchHistory) history.resize(kMaxSearchHistory);
  return true;
}

std::vector<std::string> SearchPaletteList(const std::vector<std::string>& list, const std::string& text) {
  std::vector<std::string> results;
  if (text.empty()) return results;
  const std::string wanted = AsciiLowered(text);
  const std::string stop = std::string("gal,") + kSearchGallery;
  std::string gallery, toolbox;
  for (size_t index = 0; index < list.size(); ++index) {
    const std::string& line = list[index];
    if (line == stop) break;
    // Lines are told apart by their kind, so that a name holding "gal," or
    // "tlx," cannot pass for a gallery or toolbox line.
    switch (PaletteLineKind(line)) {
      // What follows "gal," or "tlx,"; a bare "gal" or "tlx" names nothing.
      case TPaletteLineKind::Gallery:
        gallery = line.substr(std::min<size_t>(4, line.size()));
        break;
      case TPaletteLineKind::Toolbox:
        toolbox = line.substr(std::min<size_t>(4, line.size()));
        break;
      case TPaletteLineKind::Button: {
        const std::vector<std::string> fields = PaletteFields(line);
        if (fields.size() < 3 || AsciiLowered(fields[2]).find(wanted) == std::string::npos) break;
        if (results.empty()) {
          results.push_back(stop);
          results.push_back(std::string("tlx,") + kSearchToolbox);
        }
        // The line as it stands: the merged list has written out the
        // picture of every built-in button already.
        results.push_back(line + "," + gallery + "," + toolbox);
        break;
      }
      case TPaletteLineKind::Other:
        break;
    }
  }
  return results;
}

// ---------------------------------------------------------------- pictures

bool LoadToolIcon(TBitmap32& bitmap, const fs::path& fileName) {
  try {
    const std::string bytes = ReadFileBytes(fileName, ToolFileLimit());
    // The icon part when the file carries its trailer; an older file is
    // read from its start, the decoder stopping at the picture's end.
    std::string_view icon = bytes;
    try {
      icon = SplitToolFile(bytes).Icon;
    } catch (const EToolFileError&) {
    }
    TBitmap32 picture;
    if (icon.substr(0, 3) == "BM6")
      DecodeBmp(icon, picture);
    else
      DecodeJpeg(icon, picture);
    if (picture.Empty()) return false;
    bitmap.Assign(picture);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TThumbnailSheet::Load(const fs::path& programFolder) {
  for (const fs::path& file : {fs::path(kFileName), programFolder / "Data" / kFileName}) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    try {
      TBitmap32 sheet;
      LoadPictureFile(file, sheet);
      FSheet.Assign(sheet);
      return true;
    } catch (const std::exception&) {
    }
  }
  FSheet.Delete();
  return false;
}

bool TThumbnailSheet::Cell(int k, TBitmap32& cell) const {
  if (k < 0 || k >= Cells()) return false;
  const int w = CellWidth(), h = CellHeight();
  const int x = (k % kColumns) * w, y = (k / kColumns) * h;
  cell.SetSize(w, h);
  for (int row = 0; row < h; ++row) std::copy_n(FSheet.PixelPtr(x, y + row), w, cell.ScanLine(row));
  return true;
}

}  // namespace qtx
