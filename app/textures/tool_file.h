// Tool files (".qvx", and ".qvxl" for the filter library): a user tool of the
// tool palette, a texture or a gallery filter, in one file:
//
//   icon     N bytes   a JPEG file (quality 90) of the 60 x 64 icon; older
//                      tools hold a BMP file there (it starts with "BM6")
//   text     the rest  the tool's INI text, UTF-16 little-endian with its
//                      byte-order mark FF FE, every line ending with CR LF
//   trailer  4 bytes   N, 32-bit little-endian: the icon's length, which is
//                      also where the text begins
//
// The INI text holds, in this order: [Info] Tag (the built-in texture code
// the tool generates), QTX (the program version that wrote it), TPack (the
// texture pack it needs, or empty); [0] and [MAP0], the P and MAP parameter
// records; [Grad] G0, the gradient string; [Data] "0", "1", ... the gallery
// stages (a line without a double quote stored in double quotes); [Filter]
// Infos and Author for a tool of the filter library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gr32/bitmap32.h"
#include "ini/ini_file.h"

namespace qtx {

// A file that is not a readable tool file; the text says which and why.
class EToolFileError : public EFileError {
 public:
  using EFileError::EFileError;
};

// No tool file is larger: an icon of a few kilobytes and a page of settings.
constexpr int64_t kMaxToolFileSize = int64_t(16) << 20;
// kMaxToolFileSize as the limit of the readers of tool files.
TFileLimit ToolFileLimit();

// The icon and the text part of a tool file's bytes. Throws EToolFileError
// (the cause, without a file name) for fewer than 4 bytes, more than
// kMaxToolFileSize bytes or a trailer that points outside the file.
struct TToolFileParts {
  std::string_view Icon;
  std::string_view Text;
};
TToolFileParts SplitToolFile(std::string_view bytes);

// The lines of a tool file's text part, decoded by its byte-order mark
// (UTF-16 either way round, UTF-8; none: 8-bit text). Lines end at CR LF, LF
// or CR; an empty text part (or one of only a byte-order mark) gives no
// lines. Throws EToolFileError (the cause) as SplitToolFile does, and for a
// text part that is no text in its encoding (an odd number of UTF-16 bytes,
// an unpaired surrogate, invalid UTF-8 after a UTF-8 mark, a zero
// character).
std::vector<std::string> ParseToolFileText(std::string_view bytes);

// Reads the text part of the tool file FileName into Lines. Throws
// EToolFileError naming the file when it cannot be read or is no tool file;
// Lines is then unchanged.
void ReadToolFileText(const std::filesystem::path& FileName, std::vector<std::string>& Lines);

// The bytes of a tool file: the icon, the INI text as UTF-16LE with its
// byte-order mark, and the trailer.
std::string ComposeToolFile(std::string_view icon, std::string_view iniText);

// The icon of a tool file: a 60 x 64 nearest-pixel copy of srcRect of the
// picture (pixels outside the picture stay white), as a JPEG of quality 90.
std::string ToolIconJpeg(const TBitmap32& picture, const TRect& srcRect);

// ---------------------------------------------------------------- the writer

// The name of the last tool written from the Add to ToolPalette dialog.
std::string& LastToolName();

constexpr const char* kInvalidFileNameMessage = "Sorry, you indicated an invalid filename.";
constexpr const char* kToolDefaultCategory = "Custom1";
constexpr const char* kToolDefaultGroup = "Group1";
constexpr const char* kToolDefaultName = "Texture 1";

// What the Add to ToolPalette dialog holds when its OK runs.
struct TAddToolRequest {
  std::string EditName, EditCategory, EditGroup;
  // The filter library's mode: the tool goes to FilterFileName + ".qvx" (a
  // path without extension) and carries Description and Author.
  bool FlagSaveFilter = false;
  std::string FilterFileName;
  std::string Description, Author;
  // The dialog's 100 x 100 picture: the preview drawn over light blue.
  TBitmap32 Image;
  // OK was pressed in the dialog (a sender): an existing file is overwritten
  // only when AskOverwrite answers yes (empty: the texture generator's
  // question prompt); called by another form it is overwritten silently.
  bool Interactive = false;
  std::function<bool(const std::string& question)> AskOverwrite;
};

enum class TAddToolResult {
  Written,      // the tool file is written
  Declined,     // the file existed and the user kept it
  InvalidName,  // a name that no tool file can have: nothing written
  InvalidCode,  // the current texture code names no built-in texture
  WriteFailed,  // the file could not be written; the old one stays
};

struct TAddToolOutcome {
  TAddToolResult Result = TAddToolResult::InvalidName;
  std::filesystem::path FileName;  // the tool file (base + ".qvx")
  bool Existed = false;            // it was there before (overwritten or kept)
  // The three edits after their defaults.
  std::string Name, Category, Group;
};

// The OK of the Add to ToolPalette dialog without its window: fills empty
// edits with the default names, checks the names (each one path component of
// its own, without < > " [ ] | and nothing that leaves the user's tool
// folder), asks before overwriting, builds the INI text from the current
// texture (the code, the P and MAP records of the parameters dialog, its
// gradient unless it was set up for an adjustment code, the gallery's stages
// for the families 043 and 044 and for textures drawn from the image source,
// the library texts), cuts the icon from the picture and writes the file
// atomically under PersonalDataFolder() + "My Tools/" + category + "/" +
// group + "/" + name + ".qvx" (its folders created), or FilterFileName +
// ".qvx" in the library mode. Nothing is written before every check passed;
// no work files are made. Refusals and failures show their error box
// through the texture generator's prompts. After a write CurrentSetting
// holds the MAP record, FromImageSource is cleared when the stages were
// stored, and an interactive write sets LastToolName.
TAddToolOutcome WriteToolFile(const TAddToolRequest& request);

}  // namespace qtx
