// The tool palette's lists: the base list beside the program (ToolPal.cfg)
// with user tools merged into it, and the scan of the user tool folders,
// whose folder and file names become fields of the list.
#include <algorithm>
#include <fstream>

#include "fuzz_targets.h"
#include "palette/palette_catalogue.h"
#include "textures/tool_palette_list.h"

namespace qtx::fuzz {

namespace {

// Everything the palette makes of a merged list.
void ReadList(const std::vector<std::string>& list) {
  PaletteToolboxes(list);
  PaletteGalleryLines(list);
  for (int i = 0; i < std::min(int(list.size()), 64); ++i) PaletteButtonAt(list, i);
}

}  // namespace

void FuzzBasePaletteList(std::string_view input) {
  Scratch().Write(kToolPaletteFile, input);
  const std::vector<std::string> base = LoadBasePaletteList(Scratch().Path);
  const std::vector<TUserTool> tools = {{"a.qvx", 0, "Textures", "Mixable", "Mine"},
                                        {"b.qvx", 1, "Own", "Box", "Other"}};
  const std::vector<std::string> list = MergePaletteList(base, tools, SearchPaletteList(base, "a"));
  Expect(list.size() >= base.size() + tools.size());
  ReadList(list);
}

// Each input line names a file to make under the scanned folder (lines that
// would leave it are skipped); the scan finds those two folders down.
void FuzzUserTools(std::string_view input) {
  namespace fs = std::filesystem;
  const fs::path root = Scratch().Path / "tools";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root);
  int made = 0;
  for (size_t p = 0; p < input.size() && made < 32;) {
    const size_t e = std::min(input.find('\n', p), input.size());
    const std::string_view line = input.substr(p, e - p);
    p = e + 1;
    if (line.empty() || line.size() > 200 || line.find('\0') != std::string_view::npos) continue;
    const fs::path relative = fs::path(std::string(line)).lexically_normal();
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") continue;
    fs::create_directories((root / relative).parent_path(), ec);
    std::ofstream(root / relative) << "x";
    ++made;
  }
  const TUserToolScan scan = ScanUserTools({root}, 16);
  Expect(scan.Tools.size() <= 16);
  for (const TUserTool& tool : scan.Tools)
    Expect(IsPaletteName(tool.Gallery) && IsPaletteName(tool.Toolbox) && IsPaletteName(tool.BaseName));
  ReadList(MergePaletteList(BuiltInPaletteList(), scan.Tools, {}));
}

}  // namespace qtx::fuzz
