/*
 * Recognises finished English messages by their wording and rebuilds them in the language in use.
 * MessageTexts pairs each wording with its key, and Patterns cuts the wordings into literal pieces
 * and orders them so that the most specific is tried first. TMessageTranslator splits a message
 * into lines, takes the first pattern that fits each line, treats the unquoted parts as further
 * messages and fills the translated wording with the results. The table and the patterns are built
 * on first use and then only read, while the translator's cache and budgets last for one call of
 * TranslatedMessage.
 */
#include "services/message_texts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <stdexcept>

#include "services/translated_text.h"

namespace qtx {

// An entry can be recognised only if its English text has no line break, since Translate matches
// one line at a time, and if some text stands between two neighbouring "%s", since MatchLine
// refuses empty parts. It may hold at most kMaxParts "%s". Where two entries share the same
// English text, the earlier key is the one used.
const std::vector<TMessageText>& MessageTexts() {
  // Never changed once built, so a position in it can serve as TPattern::Index and as the slot
  // number in FTranslations.
  static const std::vector<TMessageText> texts = {
      {"SMsg_LoadUnknownFormat", "Load Error : File \"%s\" is unknown format."},
      {"SMsg_LoadCorrupted", "Load Error : File \"%s\" is corrupted."},
      {"SMsg_LoadFileError", "Load Error : File %s"},
      {"SMsg_LoadError", "Load Error : %s"},
      {"SMsg_LoadNotDocument", "Load Error : File \"%s\" is not a Corvalin Pattern Loom document."},
      {"SMsg_LoadPictureNotDocument", "Load Error : File \"%s\" is a %s picture, not a Corvalin Pattern Loom document."},
      {"SMsg_SaveError", "System Error : File \"%s\" is not saved."},
      {"SMsg_FileFormatError", "File format error"},
      {"SMsg_CannotReadFolder", "Cannot read \"%s\": it is a folder"},
      {"SMsg_CannotReadPipe", "Cannot read \"%s\": it is a named pipe, not a file"},
      {"SMsg_CannotReadDevice", "Cannot read \"%s\": it is a device, not a file"},
      {"SMsg_CannotReadSocket", "Cannot read \"%s\": it is a socket, not a file"},
      {"SMsg_CannotReadNotFile", "Cannot read \"%s\": it is not a file"},
      {"SMsg_CannotReadBecause", "Cannot read \"%s\": %s"},
      {"SMsg_CannotRead", "Cannot read \"%s\""},
      {"SMsg_CannotOpen", "Cannot open \"%s\": %s"},
      {"SMsg_CannotWriteDiskFull", "Cannot write \"%s\" (disk full?)"},
      {"SMsg_CannotWrite", "Cannot write \"%s\": %s"},
      {"SMsg_CannotReplace", "Cannot replace \"%s\": %s"},
      {"SMsg_CannotCreateFolder", "Cannot create the folder \"%s\": %s"},
      {"SMsg_PictureUnknownFormat", "%s is of an unknown picture format (\"%s\")"},
      {"SMsg_PictureUnknownFormatNoExtension", "%s is of an unknown picture format (no extension)"},
      {"SMsg_PictureTooLargeMemory", "%s is too large to be held in memory"},
      {"SMsg_PictureTooLargeMemorySize", "%s is too large to be held in memory (%s)"},
      {"SMsg_ErrorReading", "Error in reading file '%s'."},
      {"SMsg_ErrorWriting", "Error in writing file '%s'."},
      {"SMsg_SelectionTooSmall", "The selection is too small, please enlarge it."},
      {"SMsg_SelectLayer", "Select a layer and try again."},
      {"SMsg_TransformData", "The layer's transform data are not valid."},
      {"SMsg_ImageSquare", "Image must be square.  Resize and try again."},
      {"SMsg_FontSize", "'%s' is not a valid font size (%s to %s)."},
      {"SMsg_Gamma", "'%s' is not a valid gamma (0.10 to 10.00)."},
      {"SMsg_GradientPresetCorrupted", "The gradient preset \"%s\" is corrupted."},
      {"SMsg_InputTooSmall", "The input texture is too small."},
      {"SMsg_OutputTooSmall", "The output image is too small."},
      {"SMsg_Wallpaper", "The desktop wallpaper cannot be set from here; the picture is saved as %s."},
      {"SMsg_HiddenSequence", "Woven pixel by pixel, one tile at a time."},
      {"SMsg_3dsVersion", "This file is from a later version of 3DS. It may not load correctly."},
      {"SMsg_3dsVersionCaption", "Incorrect Version"},
      {"SMsg_3dsLoadCaption", "3DS Loading Error"},
      {"SMsg_PixelFormat", "Error setting pixel format."},
      {"SMsg_LoadErrorShort", "Load Error."},
      {"SMsg_ErrorShort", "Error."},
      {"SMsg_MeshNotFound", "File not found!"},
      {"SMsg_MeshFormat", "Bad format - Photoshop .msh expected!"},
      {"SMsg_MeshShort", "The mesh file %s is damaged: it is shorter than the mesh its header announces."},
      {"SMsg_ToolFileUnreadable", "The tool file \"%s\" cannot be read: %s"},
      {"SMsg_ToolFileMissing", "it is missing or not a file."},
      {"SMsg_ToolFileTooLarge", "it is too large to be a tool file."},
      {"SMsg_ToolFileTooShort", "it is too short to be a tool file."},
      {"SMsg_ToolFileIcon", "its icon length points outside the file."},
      {"SMsg_ToolFileOddText", "its settings text ends in the middle of a character."},
      {"SMsg_ToolFileZero", "its settings text holds a zero character."},
      {"SMsg_ToolFileBroken", "its settings text holds a broken character."},
      {"SMsg_ToolFileUtf8", "its settings text is not valid UTF-8."},
      {"SMsg_ToolFileDamaged", "The tool file \"%s\" is damaged: %s"},
      {"SMsg_ToolFileVersion", "its version \"%s\" is not a number."},
      {"SMsg_ToolFileCode", "its texture code \"%s\" is not a number."},
      {"SMsg_NoUserTool", "There is no user tool %s in the tool palette."},
      {"SMsg_InvalidFileName", "Sorry, you indicated an invalid filename."},
      {"SMsg_CannotAddTexture", "The current texture cannot be added to the tool palette."},
      {"SMsg_OtherProduct", "This filter is not compatible with Corvalin Pattern Loom."},
      {"SMsg_OtherProductOnly", "Work only with Corvalin Motif Bench."},
      {"SMsg_ProcessAborted", "An error is occurred. The process is aborted."},
      {"SMsg_FilterFileCorrupted", "This filter file is probably corrupted."},
      {"SMsg_IncreaseMemory", "Please, increase your system memory capacity."},
      {"SMsg_AddFilterQuestion", "Do you want to add this filter into the ToolPalette ?"},
      {"SMsg_AddFilterExists", "This filter exists already. Overwrite?"},
      {"SMsg_ToolExists", "File \"%s\"  exists, Overwrite?"},
      {"SMsg_FolderExists", "The folder \"%s\" exists already."},
      {"SMsg_FolderNotMade", "The folder \"%s\" cannot be made: %s"},
      {"SMsg_FolderNotRenamed", "The folder cannot be renamed: %s"},
      {"SMsg_FileExistsIn", "The file \"%s\" exists already in \"%s\"."},
      {"SMsg_FileExists", "The file \"%s\" exists already."},
      {"SMsg_FileNotRenamed", "The file cannot be renamed: %s"},
      {"SMsg_FolderMissing", "The folder \"%s\" does not exist."},
      {"SMsg_NotMoved", "\"%s\" cannot be moved: %s"},
      {"SMsg_TrashMissing", "\"%s\" does not exist."},
      {"SMsg_TrashNotMoved", "\"%s\" cannot be moved to the trash."},
      {"SMsg_TrashNotMovedBecause", "\"%s\" cannot be moved to the trash: %s."},
      {"SMsg_TrashFolder", "The trash folder \"%s\" cannot be made."},
      {"SMsg_TrashName", "The trash has no free name for \"%s\"."},
      {"SMsg_SisterMissing", "Corvalin Motif Bench is not installed: the image is left unchanged."},
      {"SMsg_SisterFailed", "Corvalin Motif Bench could not be started: the image is left unchanged."},
      {"SMsg_WebError1", "An error is occurred, verify your web connection and try again."},
      {"SMsg_HelpNotFound", "The help file is not found!"},
      {"SMsg_ThemeRestart", "Corvalin Pattern Loom must be restarted so that the theme change is applied."},
      {"SMsg_File1", "This Texture use a file %s"},
      {"SMsg_File2", "This file is not found."},
      {"SMsg_File3", "This Frame use a file %s"},
      {"SMsg_File4", "This Clipart use a file %s"},
      {"SMsg_PluginProperty", "A requested property could not be found."},
      {"SMsg_PluginHostInsufficient", "The plug-in requires services not provided by this host."},
      {"SMsg_PluginBadMode", "The plug-in does not support the current color mode."},
      {"SMsg_PluginBadParameters", "The plug-in received an erroneous parameter block."},
      {"SMsg_PluginFreeBlock", "Attempted to operate on a free block; GetHandleSize failson baseText or substitutionText [WhichZone failed (applied to free block)]"},
      {"SMsg_PluginNilHandle", "GetHandleSize fails on baseText or substitutionText; NIL master pointer [handle was NIL in HandleZone or other]"},
      {"SMsg_PluginMemFull", "Ran out of memory [not enough room in heap zone]"},
      {"SMsg_PluginParam", "Error in user parameter list"},
      {"SMsg_PluginVolumeLocked", "Volume is locked through software"},
      {"SMsg_PluginFileLocked", "File is locked"},
      {"SMsg_PluginNotFound", "File not found; Folder not found; Edition container not found; Target not found"},
      {"SMsg_PluginEndOfFile", "End of file; no additional data in the format"},
      {"SMsg_PluginIo", "I/O error"},
      {"SMsg_PluginDiskFull", "Disk full"},
      {"SMsg_PluginPermission", "Requested read/write permission doesn't match driver's open permission, or Attempt to open RAM serial Driver failed"},
      {"SMsg_PluginWrite", "Driver can't respond to Write call"},
      {"SMsg_PluginRead", "Driver can't respond to Read call"},
      {"SMsg_PluginUnknown", "Unknown plug-in error."},
      {"SMsg_PluginImageTooLarge", "The image is too large for a filter plug-in (at most 32767 pixels a side)."},
      {"SMsg_PluginBadRequest", "The plug-in asked for image data the host cannot give."},
      {"SMsg_PluginRunaway", "The plug-in did not finish its work."},
      {"SMsg_GalleryListUnusable", "The list of effects \"%s\" cannot be used:"},
      {"SMsg_GalleryListBuiltIn", "The program's own list of effects is used."},
      {"SMsg_GalleryListNoName", "The gallery list holds an entry without a usable name in [%s]."},
      {"SMsg_GalleryListNumber", "The gallery list gives \"%s\" for \"%s\" in [%s]: a whole number is expected."},
      {"SMsg_GalleryListPage", "The gallery list gives %s for \"%s\" in [%s]: that names no page of the gallery (pages 0 to %s, -1 for a command)."},
      {"SMsg_GalleryListEmpty", "The gallery list holds no effect."},
      {"SMsg_EffectDefaultsMissing", "The effect defaults \"%s\" are missing."},
      {"SMsg_MacroQuote", "A quoted field of the macro is never closed: the line is cut short."},
      {"SMsg_MacroLength", "The macro is %s characters long; at most %s are read."},
      {"SMsg_MacroNoSetting", "The macro \"%s\" holds no \"=\": it is not an effect setting."},
      {"SMsg_MacroFields", "The macro of \"%s\" has %s fields; at most %s are read."},
      {"SMsg_MacroNumber", "The macro of \"%s\" gives \"%s\" for \"%s\": a whole number is expected."},
      {"SMsg_MacroGradient", "The macro of \"%s\" gives \"%s\" a gradient that cannot be read: %s"},
      {"SMsg_MacroVariant", "The macro of \"%s\" is cut short: it does not end with its \"Variant\" seed."},
      {"SMsg_StageUnreadable", "Stage %s of the list cannot be read. %s"},
      {"SMsg_StageListLong", "The stage list \"%s\" holds a line longer than the gallery reads."},
      {"SMsg_StageListMany", "The stage list \"%s\" holds more stages than the gallery reads."},
      {"SMsg_NotAnInteger", "'%s' is not a valid integer value"},
      {"SMsg_GradientNoComma", "gradient text without its ','"},
      {"SMsg_GradientNoStops", "gradient text without stops"},
      {"SMsg_GradientCounts", "gradient text with unequal colour and position counts"},
      {"SMsg_PresetNoFolder", "There is no folder to write the presets to."},
      {"SMsg_CaptionTableTooLarge", "\"%s\" is too large for a caption table"},
      {"SMsg_CannotWriteToolFile", "Cannot write the tool file \"%s\""},
      {"SMsg_CannotRename", "Cannot rename \"%s\": %s"},
      {"SMsg_SnapshotFile", "Cannot create a snapshot file in \"%s\""},
      {"SMsg_SliderRange", "Value must be between %s and %s"},
      {"SMsg_CircularSquare", "Circular only works correctly with a 256 x 256 image. OK?"},
      {"SMsg_DownloadListUnreadable", "The download list is not readable."},
      {"SMsg_SettingsNoFile", "The settings text has no file name"},
      {"SMsg_TextLineTooLong", "Cannot read %s: line %s is longer than the %s KB a line of text may hold"},
      {"SMsg_FileTooLarge", "Cannot read \"%s\": the file holds %s, more than %s"},
      {"SMsg_FileLimitText", "the %s a text file may hold"},
      {"SMsg_FileLimitSettings", "the %s a settings file may hold"},
      {"SMsg_FileLimitLanguage", "the %s a language file may hold"},
      {"SMsg_FileLimitMailAttachment", "the %s a mail attachment may hold"},
      {"SMsg_FileLimitToolFile", "the %s a tool file may hold"},
      {"SMsg_FileLimit3ds", "the %s a 3DS object may hold"},
      {"SMsg_FileLimitPicture", "the %s a picture file may hold (the memory limit for a picture is %s)"},
      {"SMsg_ImageTooLarge", "An image of %s x %s pixels is too large."},
      {"SMsg_ImageNoMemory", "Not enough memory for an image of %s x %s pixels."},
      {"SMsg_MapTooLarge", "A map of %s x %s pixels is too large."},
      {"SMsg_MapNoMemory", "Not enough memory for a map of %s x %s pixels."},
      {"SMsg_PictureTooLargeLoad", "%s is too large (%s; at most %s pixels a side and %s pixels in all can be loaded)"},
      {"SMsg_PictureTooLargeDraw", "%s is too large (%s; at most %s pixels a side and %s pixels in all can be drawn)"},
      {"SMsg_PictureOverBudget", "%s is too large (%s take %s; the memory limit for a picture is %s)"},
      {"SMsg_PictureOverBudgetDraw", "%s is too large (%s take %s to draw; the memory limit for a picture is %s)"},
      {"SMsg_PictureClaims", "%s claims %s, more than its %s bytes of picture data can hold"},
      {"SMsg_PictureCutShort", "%s is damaged (the file ends before its image is complete)"},
      {"SMsg_DocumentLayers", "%s holds %s layers, more than the %s a document may have"},
      {"SMsg_DocumentKeyText", "%s holds %s of layer settings, more than the %s a document may hold"},
      {"SMsg_DocumentKeyLines", "%s holds more lines of layer settings than the %s a document may have"},
      {"SMsg_SizeMiB", "%s MiB"},
      {"SMsg_SizeBytes", "%s bytes"},
      {"SMsg_PictureData", "The picture data"},
      {"SMsg_TextLayer", "The text layer"},
      {"SMsg_TextLayerTooLarge", "%s. A smaller font or shadow, or fewer or shorter lines, make it smaller."},
      {"SMsg_EmptyPicture", "An empty picture cannot be saved as %s"},
      {"SMsg_GifTooLarge", "A picture of more than 65535 pixels a side cannot be saved as GIF"},
      {"SMsg_GifEncode", "The picture could not be encoded as GIF (%s)"},
      {"SMsg_GifNoColourTable", "no colour table"},
      {"SMsg_PngStart", "The PNG library could not start"},
      {"SMsg_3dsError", "Error While loading 3DS file!"},
      {"SMsg_3dsSegment", "Last Processed File Segment: %s"},
      {"SMsg_3dsMessage", "Msg: %s"},
      {"SMsg_3dsChunk", "chunk %s at byte %s: %s"},
      {"SMsg_3dsHeader", "a chunk header at byte %s does not fit in the %s bytes left of its parent"},
      {"SMsg_3dsShort", "its length %s is shorter than its 6-byte header"},
      {"SMsg_3dsPastFile", "its length %s reaches past the end of the file"},
      {"SMsg_3dsPastParent", "its length %s reaches past the end of its parent"},
      {"SMsg_3dsDeep", "chunks are nested deeper than %s"},
      {"SMsg_3dsObjects", "more than %s objects"},
      {"SMsg_3dsLights", "more than %s lights"},
      {"SMsg_3dsGroups", "more than %s material groups in one object"},
      {"SMsg_3dsMaterials", "more than %s materials"},
      {"SMsg_3dsNeed", "%s need %s bytes at byte %s, but the chunk holds only %s more"},
      {"SMsg_3dsVertices", "%s vertices"},
      {"SMsg_3dsFaces", "%s faces"},
      {"SMsg_3dsTextureCoordinates", "%s texture coordinates"},
      {"SMsg_3dsFaceIndices", "%s face indices"},
      {"SMsg_3ds16Bit", "a 16-bit number"},
      {"SMsg_3ds32Bit", "a 32-bit number"},
      {"SMsg_3dsName", "a name at byte %s has no terminating zero"},
      {"SMsg_3dsFaceVertex", "face %s of object \"%s\" names vertex %s, but the object has %s vertices"},
      {"SMsg_3dsGroupFace", "material group \"%s\" of object \"%s\" names face %s, but the object has %s faces"},
      {"SMsg_3dsFileSize", "the file has %s bytes, more than the %s a 3DS object may have here"},
      {"SMsg_3dsFacePast", "object \"%s\" has a face past its vertex list"},
      {"SMsg_OutOfMemory", "Out of memory."},
  };
  return texts;
}

namespace {

// The program's messages hold others a few deep (a reason inside a load
// error inside a list's error); parts deeper than this stay as they are, so
// that a name that reads as a message inside a message, over and over, costs
// no more than a few passes over it.
constexpr int kMaxMessageDepth = 6;
// The most "%s" a message text holds.
constexpr size_t kMaxParts = 8;

// A message text taken apart once: the literal pieces around its "%s", and
// which of them stand between quotes (a name, which stays as it is).
struct TPattern {
  // The position before sorting. It is the way back from a sorted pattern to its key and to its
  // slot in FTranslations.
  size_t Index;  // in MessageTexts()
  // A view of the string literal in the table, as the pieces in Literals are too, so sorting or
  // moving a pattern leaves them valid.
  std::string_view English;
  // Part i stands between Literals[i] and Literals[i + 1]. The first or last piece is empty when
  // the text begins or ends with "%s".
  std::vector<std::string_view> Literals;  // one more than the parts
  std::array<bool, kMaxParts> Quoted{};
  size_t OwnLength;  // the text without its "%s"
};

// The patterns with the most of their own words first: of the texts a line
// reads as, the first that matches wins ("Cannot read "%s": it is a folder"
// over "Cannot read "%s": %s"); among texts as long, the first in the table.
const std::vector<TPattern>& Patterns() {
  // Built by the first message that needs it. Should the lambda throw, the static stays unset and
  // the next call builds it again.
  static const std::vector<TPattern> patterns = [] {
    std::vector<TPattern> list;
    const std::vector<TMessageText>& texts = MessageTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
      TPattern p{i, texts[i].English, {}, {}, 0};
      for (size_t from = 0;;) {
        const size_t at = p.English.find("%s", from);
        // After the last "%s" the rest of the text is taken, even when nothing is left. "Load
        // Error : %s" thus gives "Load Error : " and an empty piece, which keeps the pieces one
        // more than the parts.
        p.Literals.push_back(p.English.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        p.OwnLength += p.Literals.back().size();
        if (at == std::string_view::npos) break;
        // The piece just added stands before this "%s", so its index is also the number of the
        // part.
        const size_t part = p.Literals.size() - 1;
        // The part arrays in MatchLine and Put have a fixed size and are indexed without a further
        // check, so a ninth "%s" has to stop here.
        if (part >= kMaxParts) throw std::logic_error("a message text with too many parts");
        const char before = at > 0 ? p.English[at - 1] : '\0';
        // The same quote mark must stand on both sides. In "Cannot read "%s": %s" the first part
        // is quoted and the second, with a space before it, is not, so only the second is looked
        // at as a message.
        p.Quoted[part] = (before == '"' || before == '\'') && at + 2 < p.English.size() && p.English[at + 2] == before;
        from = at + 2;
      }
      list.push_back(std::move(p));
    }
    // "Cannot read "%s": it is a folder" has 13 + 17 = 30 bytes of its own and "Cannot read "%s":
    // %s" has 13 + 3 + 0 = 16, so the folder text is tried first. The other way round, the general
    // text would take the line and "it is a folder" would be left as a mere reason. The sort has
    // to be stable to keep the table's order among equals.
    std::stable_sort(list.begin(), list.end(),
                     [](const TPattern& a, const TPattern& b) { return a.OwnLength > b.OwnLength; });
    return list;
  }();
  return patterns;
}

// The parts `line` gives for the "%s" of the pattern when it reads as the
// pattern (each part up to the first place the text after it is found, none
// empty); their number, or -1 when it does not read so. Nothing is made.
int MatchLine(std::string_view line, const TPattern& p, std::array<std::string_view, kMaxParts>& parts) {
  // The first and last pieces are anchored to the ends of the line, and only the pieces between
  // them are searched for.
  const std::string_view first = p.Literals.front(), last = p.Literals.back();
  // A text without "%s" has to equal the whole line; it then matches with 0 parts, which is why
  // callers test for >= 0.
  if (p.Literals.size() == 1) return line == first ? 0 : -1;
  // The length test keeps the two ends from sharing bytes. For the pattern "\"%s\" does not
  // exist." the line "\" does not exist." begins and ends rightly, but has 17 bytes where 1 + 17
  // are needed, and the subtraction below would wrap round.
  if (line.size() < first.size() + last.size() || !line.starts_with(first) || !line.ends_with(last)) return -1;
  // With "Cannot rename "%s": %s" and the line "Cannot rename "a.txt": Disk full", the middle is
  // "a.txt": Disk full". The piece "": "" is found at 5, so part 0 is "a.txt", the search goes on
  // at 8 and part 1 is "Disk full".
  const std::string_view middle = line.substr(first.size(), line.size() - first.size() - last.size());
  const size_t count = p.Literals.size() - 1;
  size_t at = 0;
  for (size_t i = 1; i < count; ++i) {
    // The first place found is final; no later place is tried if the rest then fails to match.
    // This keeps the cost of a pattern in proportion to the line.
    const size_t found = middle.find(p.Literals[i], at);
    if (found == std::string_view::npos || found == at) return -1;
    // The parts are views into the line, so they are valid only as long as its text is. Those
    // written before a later failure stay in the array and mean nothing.
    parts[i - 1] = middle.substr(at, found - at);
    at = found + p.Literals[i].size();
  }
  // Nothing is left for the last part, and an empty part does not count as a match.
  if (at == middle.size()) return -1;
  parts[count - 1] = middle.substr(at);
  return int(count);
}

// Puts the lines of one message into the language in use. The whole message
// made, all lines and all levels of messages inside messages, is bounded as
// one text of the language file is (MaxTranslatedMessageBytes), and is cut
// beyond. Each line costs in proportion to its length: its texts are matched
// without making anything, each text's translation is looked up once a
// message, and the texts filled in all may not be much longer than the
// message may grow.
class TMessageTranslator {
 public:
  // Both limits come from the length of the whole incoming message, not of a single line, so many
  // short lines share one allowance.
  explicit TMessageTranslator(size_t messageBytes)
      : FCap(MaxTranslatedMessageBytes(messageBytes)), FWorkLeft(kWorkFactor * FCap) {}

  // Handles the message line by line and copies the line breaks from the source, so only the
  // wording between them can change. An empty text gives an empty result.
  std::string Translate(std::string_view text) {
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
      // Either character ends a line, and a run of them is taken as one. For "A\r\n\r\nB" the line
      // is "A", the four break bytes from 1 to 5 are copied as they are, and the next line starts
      // at 5.
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = text.size();
      size_t next = end;
      while (next < text.size() && (text[next] == '\r' || text[next] == '\n')) ++next;
      // The line goes first and its breaks only follow if it was not cut. The breaks count against
      // FCap as well, so a message made of nothing but breaks is bounded too.
      if (Put(out, text.substr(start, end - start), 0, FCap) == TPut::Cut ||
          !AppendWithin(out, text.substr(end, next - end), FCap)) {
        MarkCutText(out);
        break;
      }
      // The text ended with this line or with its breaks, so there is no further line to put.
      if (next == text.size()) break;
      start = next;
    }
    return out;
  }

 private:
  // How many bytes of the language's texts may be filled for each byte the
  // message may make.
  static constexpr size_t kWorkFactor = 16;
  // Cut tells the caller to end the message here. Whole lets it go on, and is also the answer for
  // a line shortened at its own bound.
  enum class TPut { Whole, Cut };

  // Appends `part` as it is; false when it had to be cut at `cap`.
  static bool AppendWithin(std::string& out, std::string_view part, size_t cap) {
    // Taking the smaller value first gives 0 when out is already at or past the cap; a plain
    // subtraction of unsigned sizes would wrap to a huge room.
    const size_t room = cap - std::min(cap, out.size());
    out += part.substr(0, room);
    return part.size() <= room;
  }

  // The text of pattern p in the language in use, none when the table has none.
  std::optional<std::string_view> TextOf(const TPattern& p) {
    // The outer optional says whether the key has been looked up, the inner one whether the table
    // has a text for it. A missing translation is therefore remembered too and not looked up
    // again.
    auto& known = FTranslations[p.Index];
    if (!known) known = TranslationOf(MessageTexts()[p.Index].Key);
    return *known;
  }

  // Appends `line` in the language in use to `out`, never past `cap` bytes.
  TPut Put(std::string& out, std::string_view line, int depth, size_t cap) {
    // Works from the inside out: it finds the pattern, translates the parts by calling itself,
    // then fills the pattern's wording with them. Everything is appended to out, so cap counts
    // what earlier lines have put there.
    const TPattern* best = nullptr;
    std::array<std::string_view, kMaxParts> parts;
    int count = -1;
    // The loop must stop at the first match, both because the order of the patterns ranks them and
    // because a further MatchLine call would overwrite the parts just found.
    for (const TPattern& p : Patterns())
      if ((count = MatchLine(line, p, parts)) >= 0) {
        best = &p;
        break;
      }
    // Text that fits no pattern, such as a reason worded by the system or a plain name, is copied
    // unchanged.
    if (!best) return AppendWithin(out, line, cap) ? TPut::Whole : TPut::Cut;
    // A quoted part is a name (a file, a preset, a font size typed by the
    // user) and stays as it is; the others are reasons, messages themselves,
    // made within what is left of the room.
    std::array<std::string, kMaxParts> made;
    bool partCut = false;
    for (int i = 0; i < count; ++i) {
      // A skipped part keeps its view into the original line. At depth 6 a message is still
      // matched and translated itself, but its own parts are taken over as they stand.
      if (best->Quoted[size_t(i)] || depth >= kMaxMessageDepth) continue;
      // Each part may use all the room left, not a share of it. The parts together can exceed it,
      // and the cap given to AppendFilledText settles that.
      const size_t room = cap - std::min(cap, out.size());
      if (Put(made[size_t(i)], parts[size_t(i)], depth + 1, room) == TPut::Cut) partCut = true;
      // The view is taken only after Put has finished, because appending to the string may move
      // its bytes.
      parts[size_t(i)] = made[size_t(i)];
    }
    const std::span<const std::string_view> arguments(parts.data(), size_t(count));
    // Without a translation the English wording is used, yet its parts may have been translated,
    // so a line can mix the two languages.
    const std::optional<std::string_view> translated = TextOf(*best);
    const std::string_view pattern = translated.value_or(best->English);
    // Charged by the length of the wording before it is filled, at every depth. With an FCap of
    // 1000 bytes, 16000 bytes of wording may be used in the whole message; the text that would
    // exceed this is not appended at all.
    if (pattern.size() > FWorkLeft) return TPut::Cut;
    FWorkLeft -= pattern.size();
    // A language file's text makes at most kMaxTranslatedTextBytes more than
    // the English text of the same parts; what it would make beyond is cut
    // and marked, and the message goes on.
    const size_t bound = translated ? out.size() + FilledLength(best->English, arguments) + kMaxTranslatedTextBytes
                                    : std::string::npos;
    // The line's own bound is used only if it leaves space for an ellipsis before the cap;
    // otherwise the cap decides and a cut ends the message. The first test also keeps cap - bound
    // from wrapping.
    const bool lineBound = bound < cap && cap - bound >= std::string_view("\u2026").size();
    // A part cut short at the room left cuts the message there too.
    if (!AppendFilledText(out, pattern, translated.has_value(), arguments, lineBound ? bound : cap))
      return partCut ? TPut::Cut : TPut::Whole;
    // A true result above means the text was cut, the reverse of AppendWithin. Here it was cut at
    // the cap, so there is no room for later lines either.
    if (!lineBound) return TPut::Cut;
    MarkCutText(out);
    return TPut::Whole;
  }

  // Has to be declared before FWorkLeft: members are initialised in the order of declaration, and
  // FWorkLeft is computed from FCap.
  const size_t FCap;
  // Shared by all lines and depths and never refilled, so a message nesting many long wordings
  // uses it up sooner than a flat one.
  size_t FWorkLeft;
  // One slot for each entry of MessageTexts, addressed by TPattern::Index. It holds views and not
  // copies, so the language table must not change while a message is being translated.
  std::vector<std::optional<std::optional<std::string_view>>> FTranslations =
      std::vector<std::optional<std::optional<std::string_view>>>(MessageTexts().size());
};

}  // namespace

std::string TranslatedMessage(std::string_view text) {
  // With no language table loaded the text is returned as it is, without building the patterns and
  // without applying any length limit.
  if (TranslationTable().empty()) return std::string(text);
  // A new translator for each call starts with full budgets and an empty cache, so translations
  // found under one language are not carried over to the next.
  return TMessageTranslator(text.size()).Translate(text);
}

}  // namespace qtx
