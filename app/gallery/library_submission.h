// Sending a filter setting to the online filter library: the names and
// checks of the submission window, the files it writes into the work
// folder, the mail body, the before/after picture's pan and zoom and the
// icon's quadrant. The window (TLibraryForm) only binds these to its
// controls; the mail itself goes out through library_mail.h.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gr32/bitmap32.h"
#include "gr32/geometry.h"

namespace qtx {

inline constexpr const char* kLibraryAuthorMessage = "You have to specify your author name.";
inline constexpr const char* kLibraryFilterNameMessage = "You have to specify a name for this filter.";
inline constexpr const char* kLibraryConfirmMessage =
    "Your filter setting will be sent to the Corvalin Filter Library.\n\rDo you want to continue?";
inline constexpr const char* kLibrarySentMessage =
    "The filter is correctly transmitted.\n\rYou will receive a message of confirmation when your sending will be "
    "approved.";
inline constexpr const char* kLibraryFailedMessage =
    "An error is occurred. The process is aborted.\n\rPlease, verify your web connection.";
// "This email address : "<address>" is not valid."
std::string LibraryInvalidEmailMessage(std::string_view address);
inline constexpr const char* kLibraryNoAccountMessage =
    "An error is occurred. The process is aborted.\n\rThe Filter Library's mail server or recipient is not set. "
    "Please, set them in the section [Library] of %s.";
// The submission failed because no mail server or recipient is set: the
// message above, in the language in use, naming the settings file.
std::string LibraryNoAccountMessage(const std::filesystem::path& settings);

// The background of the before/after picture and of the icon ($00FFD09F).
inline constexpr TColor32 kLibraryPictureColor = 0xFF9FD0FF;
inline constexpr int kLibraryPictureSize = 256;
inline constexpr int kLibraryIconSize = 120;

// The group lists: for a texture or a filter that makes its own picture,
// and for an effect applied to a picture ("Effect" checked).
const std::vector<std::string>& LibraryGroups(bool effect);
const char* LibraryDefaultGroup(bool effect);
// A group as the list shows it, in the language in use (the library knows
// it by its own name), and its key in the language table.
std::string LibraryGroupKey(const std::string& group);
std::string LibraryGroupShown(const std::string& group);

// Windows-1252 bytes: ! # $ % & ' ( ) * + . = @ [ \ ] ^ { } become blanks;
// the accented a, e, c, i, o, u (either case) become the plain lower-case
// letter.
std::string FoldAccents(std::string ansi);
// A name part of the file-name base, as UTF-8: "@" and "_" become blanks,
// the text is taken to Windows-1252 and folded; characters that no file
// name may hold (/ : * ? " < > | and control characters) become blanks as
// well, so the base is always one file name.
std::string CleanNamePart(std::string_view text);
// The author name is usable: in Windows-1252 (a character it cannot hold
// would be "?"), trimmed, not empty and without "?".
bool ValidAuthorName(std::string_view author);
// "@" at position 2 or later, a "." somewhere, and the first "." not the
// last character.
bool ValidEmail(std::string_view address);
// The lines joined with single blanks.
std::string JoinLines(const std::vector<std::string>& lines);

struct TLibraryNames {
  std::string Filter, Group, Author;  // cleaned
  std::string Base;                   // Filter + "@" + Group + "@" + Author
};
TLibraryNames MakeFileName(std::string_view filter, std::string_view group, std::string_view author);

// What the window holds when "Send" is pressed.
struct TLibraryEntry {
  std::string FilterName;   // as typed
  std::string Group;
  std::string Description;  // the summary's description (one line)
  std::string AuthorName;
  std::string Email;
  bool PublishEmail = true;
  std::string Site;
  bool Effect = false;      // the gallery's "Effect" check box
  // The name under which the user is known to the library: a setting of
  // the user's account; the author name when none is set.
  std::string LibraryAuthor;
};

// The files of one submission in the work folder W, with B the base.
struct TLibraryFiles {
  std::filesystem::path Ini, NameTxt, Qvxl, Jpg, Icon, Src;  // Src only with Effect
};
TLibraryFiles LibraryFiles(const std::filesystem::path& workFolder, const std::string& base, bool effect);
// The mail's attachments in their order: .ini, .qvxl, .jpg, icon_, src_
// (with Effect), name.txt.
std::vector<std::filesystem::path> LibraryAttachments(const TLibraryFiles& files);

// W + B + ".ini": section Data with filter, group, description, author,
// email (empty unless the address may be published) and web, in
// Windows-1252. Throws EFileError.
void MakeFilterFileIni(const std::filesystem::path& file, const TLibraryNames& names, const TLibraryEntry& entry);
// W + "name.txt": section Data, key author, UTF-16LE with its byte-order
// mark. Throws EFileError.
void MakeAuthorFile(const std::filesystem::path& file, std::string_view libraryAuthor);
// The mail body, one entry per line.
std::vector<std::string> MakeMessage(const TLibraryNames& names, const TLibraryEntry& entry);
// A JPEG of quality 90 (alpha dropped). Throws EFileError / EPictureError.
void SaveBitmapAsJpeg(const TBitmap32& bitmap, const std::filesystem::path& file);

// ---------------------------------------------------------------- pictures

// The before/after picture's view of the sample (or result) picture: the
// view rectangle, the pending pan offset, the zoom Z (1 or 2) and the
// icon's quadrant.
struct TLibraryView {
  TRect View;
  TPoint Pan{0, 0};
  int Z = 1;
  int IconQuadrant = 0;
  TPoint IconOffset{0, 0};

  // The whole picture, or with "Image Zoomed" a 256 x 256 window round its
  // centre (a side falls back to the picture's edge where the picture is
  // below 256 pixels in that direction); the pan offset is cleared.
  void ResetImageView(int width, int height, bool zoomed);
  // Moves the view by the pan offset, keeping the old position in a
  // direction where a side would go below 0 or the far edge times Z beyond
  // the bitmap; clears the offset, stores the view and returns it times Z.
  TRect PanZoomRect(int bitmapWidth, int bitmapHeight);
  // The next quadrant of the picture for the icon: top-left, top-right,
  // bottom-right, bottom-left, and round again.
  void StepIcon(int pictureWidth, int pictureHeight);
};

// The 256 x 256 before/after picture (SetImage): the picture's colour,
// then, without "Effect" and without zoom, the gallery's preview stretched
// over all of it; otherwise the view's part of the result (showAfter) or
// of the sample picture, stretched. Sets view.Z.
TBitmap32 RenderLibraryPicture(TLibraryView& view, bool effect, bool zoomed, bool showAfter, const TBitmap32& preview,
                               const TBitmap32& result, const TBitmap32& sample);
// The 120 x 120 icon: the quadrant of the picture at the view's icon
// offset, stretched over the picture's colour.
TBitmap32 RenderLibraryIcon(const TLibraryView& view, const TBitmap32& picture);
// The sample picture's view stretched to 256 x 256 ("src_" picture).
TBitmap32 RenderLibrarySource(TLibraryView& view, const TBitmap32& sample);

// The sample pictures of the sample buttons, by image index 0 to 11: the
// scrambled picture "<index>.cvx" in the folder Img of the program folder.
inline constexpr int kLibrarySampleCount = 12;
std::filesystem::path LibrarySampleFile(const std::filesystem::path& programFolder, int index);
// The picture a sample button shows: its sample shrunk by box averaging to
// at most kLibrarySampleButtonSide pixels either way, its proportions kept.
inline constexpr int kLibrarySampleButtonSide = 32;
TBitmap32 LibrarySampleButtonPicture(const TBitmap32& sample);

// ---------------------------------------------------------------- the files

struct TLibraryPictures {
  TBitmap32 After;   // the 256 x 256 picture showing the result
  TBitmap32 Icon;    // 120 x 120
  TBitmap32 Source;  // 256 x 256, with Effect only
};

// Writes the submission's files: the .ini, name.txt, the tool (through
// writeTool, which writes base + ".qvx" for the path base it is given and
// answers whether it did; the file is then renamed to ".qvxl"), the
// pictures. Throws EFileError when a file cannot be written.
TLibraryFiles WriteLibraryFiles(const std::filesystem::path& workFolder, const TLibraryNames& names,
                                const TLibraryEntry& entry, const TLibraryPictures& pictures,
                                const std::function<bool(const std::filesystem::path& base)>& writeTool);

}  // namespace qtx
