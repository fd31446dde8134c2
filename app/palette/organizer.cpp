/*
 * Carries out the organizer's commands directly on the folders under My Tools, each call standing
 * alone and taking paths rather than nodes. The folder and file commands check names and clashes
 * first, then touch the disk, and hand back a TOrganizerResult whose Error is ready to show. The
 * palette's own tree is not updated by them; OrganizerDeleteNodes does that as a separate step
 * after a folder is gone. Only the import works on shared state, which it borrows and puts back.
 */
#include "palette/organizer.h"

#include <algorithm>
#include <system_error>

#include "os/folders.h"
#include "os/trash.h"
#include "palette/palette_catalogue.h"
#include "palette/palette_tree.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "text/text_codec.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

TOrganizerResult Refused(const std::string& text) { return TOrganizerResult{false, text}; }

// Looks at the entry itself and not at what a link points to, so a dangling link still counts as
// occupying its name.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

fs::path OrganizerRoot() { return PersonalDataFolder() / kOrganizerRootCaption; }

TBitmap32 OrganizerIcon(const TBitmap32& picture, TColor32 face) {
  TBitmap32 icon(kOrganizerIconSize, kOrganizerIconSize);
  icon.Clear(face);
  icon.RaiseRectTS(0, 0, kOrganizerIconSize, kOrganizerIconSize, 40);
  if (picture.Empty()) return icon;
  const int w = picture.Width(), h = picture.Height();
  // The longer side fills the frame and the shorter one is scaled against 74, keeping the picture
  // at the bottom right. A 200 x 100 picture gets Top = 74 - 37 = 37, a 100 x 200 one Left = 37. A
  // square one would get Left = 0, which the clamp below lifts to 6 so that the raised edge stays
  // free.
  TRect r{6, 6, 74, 74};
  if (w > h)
    r.Top = 74 - h * 74 / w;
  else
    r.Left = 74 - w * 74 / h;
  r.Top = std::max(r.Top, 6);
  r.Left = std::max(r.Left, 6);
  TBitmap32 opaque;
  // The picture is const, so the draw mode is set on a copy.
  opaque.Assign(picture);
  opaque.DrawMode = dmOpaque;
  icon.Draw(r, opaque.BoundsRect(), opaque);
  return icon;
}

std::vector<TOrganizerItem> OrganizerListFolder(const fs::path& folder, TColor32 face,
                                                const std::function<void(size_t)>& every10) {
  std::vector<TOrganizerItem> items;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    Progress().Pump();
    std::error_code ignore;
    if (!it->is_regular_file(ignore)) continue;
    const std::string ext = UpperCase(it->path().extension().string());
    if (ext != ".QVX" && ext != ".BMP") continue;
    TBitmap32 picture;
    if (!LoadToolIcon(picture, it->path())) continue;  // left out without a message
    items.push_back({it->path().filename().string(), OrganizerIcon(picture, face)});
    // Stands after the push, so skipped files cannot report the same count twice; 25 items report
    // 10 and 20.
    if (items.size() % 10 == 0 && every10) every10(items.size());
  }
  return items;
}

TOrganizerResult OrganizerNewFolder(const fs::path& parent, const std::string& name) {
  // IsPaletteName also refuses commas: they separate the fields of a palette list line, so a name
  // holding one would break its line apart.
  if (!IsPaletteName(name)) return Refused(kInvalidFileNameMessage);
  const fs::path folder = parent / name;
  if (Exists(folder)) return Refused("The folder \"" + name + "\" exists already.");
  std::error_code ec;
  if (!fs::create_directory(folder, ec)) return Refused("The folder \"" + name + "\" cannot be made: " + ec.message());
  return {};
}

TOrganizerResult OrganizerRenameFolder(const fs::path& folder, const std::string& newName) {
  if (!IsPaletteName(newName)) return Refused(kInvalidFileNameMessage);
  fs::path from = folder;
  // A path ending in a separator has no file name: "My Tools/A/" becomes "My Tools/A" here.
  // Without this the new name would land inside the folder instead of beside it.
  if (!from.has_filename()) from = from.parent_path();
  // Only the last folder of the path changes, whatever the names above it.
  const fs::path to = from.parent_path() / newName;
  if (from == to) return {};
  // Changing only the case, "wood" to "Wood", finds the folder itself where the file system
  // ignores case; that is no clash.
  if (Exists(to) && !SameText(from.filename().string(), newName))
    return Refused("The folder \"" + newName + "\" exists already.");
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return Refused("The folder cannot be renamed: " + ec.message());
  return {};
}

TOrganizerResult OrganizerRenameFile(const fs::path& folder, const std::string& oldCaption, const std::string& newText,
                                     std::string& newCaption) {
  if (!IsSinglePathComponent(oldCaption)) return Refused(kInvalidFileNameMessage);
  // Drops the last extension the user typed, so "Oak.bmp" and "Oak" both give "Oak.qvx".
  const std::string base = fs::path(newText).replace_extension().string();
  if (!IsPaletteName(base)) return Refused(kInvalidFileNameMessage);
  const std::string caption = base + ".qvx";
  const fs::path from = folder / oldCaption, to = folder / caption;
  if (from == to) {
    newCaption = caption;
    return {};
  }
  // Must precede the rename, which may silently replace an existing file.
  if (Exists(to) && !SameText(oldCaption, caption)) return Refused("The file \"" + caption + "\" exists already.");
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return Refused("The file cannot be renamed: " + ec.message());
  newCaption = caption;
  return {};
}

TOrganizerResult OrganizerDelete(const std::vector<fs::path>& paths) {
  std::string error;
  if (MoveToTrash(paths, &error) != paths.size()) return Refused(error);
  return {};
}

TOrganizerResult OrganizerMove(const std::vector<fs::path>& files, const fs::path& target) {
  std::error_code ec;
  if (!fs::is_directory(target, ec)) return Refused("The folder \"" + target.string() + "\" does not exist.");
  // Checks the whole batch before moving anything, so a clash with the target's contents leaves
  // every file in place. A file already in the target is not a clash with itself.
  for (const fs::path& f : files)
    if (Exists(target / f.filename()) && !fs::equivalent(f.parent_path(), target, ec))
      return Refused("The file \"" + f.filename().string() + "\" exists already in \"" + target.string() + "\".");
  for (const fs::path& f : files) {
    const fs::path to = target / f.filename();
    if (fs::equivalent(f.parent_path(), target, ec)) continue;
    fs::rename(f, to, ec);
    // A rename cannot cross file systems, so the file is copied and the source removed only once
    // the copy succeeded. If the removal fails, both files remain and the error is reported.
    if (ec == std::errc::cross_device_link) {
      ec.clear();
      fs::copy_file(f, to, ec);
      if (!ec) fs::remove(f, ec);
    }
    // Files moved before this one stay in the target; nothing is rolled back.
    if (ec) return Refused("\"" + f.filename().string() + "\" cannot be moved: " + ec.message());
  }
  return {};
}

TOrganizerProperties OrganizerPropertiesOf(const fs::path& folder, const std::string& caption,
                                           const std::string& category, const std::string& group) {
  TOrganizerProperties p;
  p.Name = caption;
  const std::string upper = UpperCase(caption);
  // Only ".qvx", in any case, is cut off; a bitmap keeps its ".bmp" in the shown name.
  if (const size_t at = upper.find(".QVX"); at != std::string::npos) p.Name.erase(at, 4);
  p.Category = category;
  p.Group = group;
  std::string location = folder.string();
  while (location.size() > 1 && (location.back() == '/' || location.back() == '\\')) location.pop_back();
  p.Location = (fs::path(location) / caption).string();
  return p;
}

TOrganizerMenu OrganizerMenuState(const TOrganizerMenuInput& in) {
  TOrganizerMenu m;
  if (!in.MyToolsExists) return m;
  m.NewFolder = true;
  // MoveTo and Import are settled before the early return below, so they keep their values there.
  m.MoveTo = in.ListActive && in.SelectedItems > 0;
  const bool remembered = in.Remembered != TFolderLevel::None;
  m.Import = remembered && !in.RememberedHasSubfolders;
  if ((in.TreeActive && !remembered) || (in.ListActive && in.SelectedItems == 0)) {
    m.NewFolder = false;
    return m;
  }
  // A group holding only tools is Deeper without subfolders: with one tool selected in the list it
  // gets everything except NewFolder.
  m.NewFolder = remembered && (in.RememberedHasSubfolders || in.Remembered == TFolderLevel::Root ||
                               in.Remembered == TFolderLevel::Category);
  // With nothing selected, the My Tools folder itself offers no Rename, Delete or Properties.
  if (in.Remembered == TFolderLevel::Root && in.SelectedItems == 0) return m;
  m.Rename = m.Delete = m.Properties = true;
  return m;
}

void OrganizerDeleteNodes(TPaletteTree& tree, const std::string& folderName, const std::string& parentName,
                          bool isCategory, bool keepCategory) {
  if (isCategory) {
    tree.Delete(tree.FindChildNode(folderName, nullptr));
    return;
  }
  TPaletteNode* node = tree.FindToolboxNode(folderName, parentName);
  if (!node) return;
  // The last toolbox takes its gallery along, so no empty gallery stays in the palette.
  if (!keepCategory && node->Parent && node->Parent->Children.size() == 1)
    tree.Delete(node->Parent);
  else
    tree.Delete(node);
}

std::string ImportPictureName(const std::string& file, const fs::path& programFolder) {
  // The empty last part adds the separator, so "/opt/app/Data/Cliparts/Wood/Oak.jpg" becomes
  // "Wood/Oak.jpg" without a leading slash.
  const std::string cliparts = (programFolder / "Data" / "Cliparts" / "").string();
  if (const size_t at = file.find(cliparts); at != std::string::npos) return file.substr(at + cliparts.size());
  // The pack's own folder is lost: "/media/Pack/TP3/Oak.jpg" becomes "TP/Oak.jpg".
  if (file.find("/Pack/TP") != std::string::npos || file.find("\\Pack\\TP") != std::string::npos)
    return "TP/" + fs::path(file).filename().string();
  return file;
}

std::string ImportToolName(const std::string& file) { return fs::path(file).stem().string(); }

int OrganizerImport(const std::vector<std::string>& files, const std::string& category, const std::string& group,
                    const fs::path& programFolder,
                    const std::function<bool(const std::string&, const std::string&, const std::string&,
                                             const std::string&)>& addTool) {
  TTextureState& s = TextureState();
  // The members take the current values when `restore` is constructed, so it has to stand before
  // the first change below. Its destructor puts them back on every way out, including an exception
  // from addTool.
  struct TRestore {
    int32_t Code = TextureState().CurrentTextureCode;
    bool IntoDocument = TextureState().GenerateIntoDocument;
    bool Lock = ProgramState().ToolLock;
    ~TRestore() {
      TextureState().CurrentTextureCode = Code;
      TextureState().GenerateIntoDocument = IntoDocument;
      ProgramState().ToolLock = Lock;
      Progress().Complete();
    }
  } restore;
  TBusyScope busy;
  s.GenerateIntoDocument = false;
  ProgramState().ToolLock = true;
  int written = 0;
  for (const std::string& file : files) {
    const std::string name = ImportToolName(file);
    // A picture whose name cannot be a tool name is passed over and not counted; the others go on.
    if (!IsPaletteName(name)) continue;
    // Set again for each file, so that nothing an earlier addTool call left in the flag or the
    // code reaches this one.
    s.GenerateIntoDocument = false;
    s.CurrentTextureCode = 999000;
    if (addTool(ImportPictureName(file, programFolder), name, category, group)) ++written;
    Progress().StepIt();
    Progress().Pump();
  }
  return written;
}

}  // namespace qtx
