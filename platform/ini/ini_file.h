// In-memory INI text: the settings file, the preset stores, the key section of
// the document container and of tool files all go through this one class.
//
// Rules:
//  - section and key names are compared without regard to (ASCII) case;
//  - the order of sections and of the lines in a section is kept; an existing
//    key is updated in place, a new key goes to the end of its section, a new
//    section to the end of the text;
//  - blank lines, comment lines (";") and lines before the first section are
//    dropped; blanks around names and values are trimmed; a line of a section
//    without '=' is kept as it is but never read as a key;
//  - a section that appears twice is merged into its first appearance; of a
//    key that appears twice the first is read, updated and deleted (the next
//    then comes first), the others are kept in the text;
//  - sections and keys are found through hash tables (the keys of a section
//    of a few lines by going through them): loading costs in proportion to
//    the text, a lookup does not grow with the sections or keys;
//  - missing or malformed values read as the caller's default;
//  - the text is written back with CR LF line ends and one empty line after
//    each section, in the encoding it was read in (or the one set).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/name_table.h"
#include "text/text_codec.h"

namespace qtx {

class IProgress;

// A file could not be read or written; the text names the file and the cause.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a path names, by the file it leads to (a link is followed).
enum class TFileKind { Missing, Regular, Folder, Pipe, Device, Socket, Other };
// Found without opening anything, so it never waits.
TFileKind FileKindOf(const std::filesystem::path& file);

// The path names something other than a regular file (a folder, a named
// pipe, a device, a socket): nothing was read from it.
class ENotAFileError : public EFileError {
 public:
  ENotAFileError(const std::filesystem::path& file, TFileKind kind);
  std::filesystem::path File;
  TFileKind Kind;
};

// A regular file open for reading. Every reader of files opens them through
// here: what is not a regular file is refused with ENotAFileError before
// anything waits on it (the path is looked at before the open, and the open
// file again after it, the open itself never blocking), so that no reader
// hangs on a pipe without a writer or reads a device that never ends.
// Throws EFileError, with the system's reason, when the file cannot be opened.
class TReadFile {
 public:
  explicit TReadFile(const std::filesystem::path& file);
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // The file's size when it was opened.
  uint64_t Size() const { return FSize; }
  // Up to `count` bytes from `offset`: fewer only where the file ends.
  // Throws EFileError when reading fails.
  std::string Read(uint64_t offset, size_t count) const;
  // The same into `to`; gives the number of bytes read.
  size_t ReadInto(uint64_t offset, void* to, size_t count) const;
  // The system's handle of the open file (a descriptor on POSIX systems).
  int Handle() const { return FHandle; }
  const std::filesystem::path& File() const { return FFile; }

 private:
  std::filesystem::path FFile;
  int FHandle = -1;
  uint64_t FSize = 0;
};

class TMemIniFile {
 public:
  TMemIniFile() = default;
  // Reads the file when it exists; a missing file gives an empty text.
  // Throws EFileError when the file exists but cannot be read, is longer
  // than a settings file may be (SettingsFileLimit, before it is read) or
  // takes more memory than the system gives (TooLargeForMemory).
  explicit TMemIniFile(std::filesystem::path fileName);

  const std::filesystem::path& FileName() const { return FFileName; }
  TTextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TTextEncoding e) { FEncoding = e; }

  // Replaces the content by the parsed text of file bytes (encoding by the
  // byte-order mark) or of UTF-8 text.
  void LoadFromBytes(std::string_view bytes);
  void LoadFromBytes(std::string&& bytes);
  void SetText(std::string_view utf8);
  // The content as UTF-8 text, and as file bytes in Encoding().
  std::string GetText() const;
  std::string ToBytes() const;

  // Writes the content to FileName(): to a temporary file beside it that is
  // then renamed over the old one, so a failed write leaves the old file as it
  // was. Throws EFileError.
  void UpdateFile() const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Decimal, or hexadecimal after "$" or "0x".
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // Number text with '.'.
  double ReadFloat(std::string_view section, std::string_view key, double def) const;
  void WriteFloat(std::string_view section, std::string_view key, double value);
  // "0" is false, any other number true; anything else gives the default.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  void WriteBool(std::string_view section, std::string_view key, bool value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSections() const;
  // The key names of a section, in order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // The "name=value" lines of a section, in order.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;
  // Calls visit(name, value) for those lines in the same order, without
  // copying them (both const std::string&, held as long as the text is not
  // changed).
  template <typename Visit>
  void ForEachValue(std::string_view section, Visit visit) const {
    const int64_t s = FindSection(section);
    if (s < 0) return;
    for (const Line& l : FSections[size_t(s)].Lines) {
      if (l.IsKey && !l.Deleted) visit(l.Name, l.Value);
    }
  }
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  void Clear();

 private:
  struct Line {
    std::string Name;   // empty for a line without '='
    std::string Value;  // the whole line when Name is empty
    bool IsKey = false;
    bool Deleted = false;
    uint32_t NameHash = 0;  // of a key's name, without regard to case
  };
  struct Section {
    std::string Name;
    std::vector<Line> Lines;
    bool Erased = false;
    // Whether a key name appears on more than one line: deleting the first
    // then uncovers the next. Kept for indexed sections only.
    bool HasDuplicateKeys = false;
    // Whether the section's keys are in the key table. A section of a few
    // lines is searched line by line instead: its lines sit together in
    // memory, where a table entry would cost a cache miss of its own.
    bool Indexed = false;
  };
  // Sections of more lines than this are indexed.
  static constexpr size_t kScannedLines = 8;
  // The name tables hold a section by its name (Index: the section), and the
  // first line of a key name in a section (Index: the section, Sub: the line).
  // Indexes, not pointers: the text may grow and be copied freely.

  // Where the last lookup of a section or a key ended (a key's as section
  // and line). Readers mostly go through a text in its order: the next
  // section or a key near the last one is checked before the tables, whose
  // entries lie far apart in memory. Only a hint: any value is safe, and a
  // copy starts afresh.
  struct Hint {
    std::atomic<uint64_t> Value{0};
    Hint() = default;
    Hint(const Hint&) {}
    Hint& operator=(const Hint&) {
      Value.store(0, std::memory_order_relaxed);
      return *this;
    }
  };
  // Lines around the hinted one that a key lookup checks.
  static constexpr uint32_t kNearLines = 12;

  int64_t FindSection(std::string_view name) const;
  uint32_t AddSection(std::string_view name);
  const Line* FindKey(int64_t section, std::string_view key) const;
  void AddLine(uint32_t section, Line line);
  // Puts the keys of a section into the key table, the first of each name.
  void IndexSection(uint32_t section);

  std::filesystem::path FFileName;
  TTextEncoding FEncoding = TTextEncoding::Ansi;
  // Sections in order; an erased one stays as a mark, as does a deleted line.
  std::vector<Section> FSections;
  TNameTable FSectionIndex;
  TNameTable FKeyIndex;
  mutable Hint FSectionHint;
  mutable Hint FKeyHint;
};

// Calls visit(name, value) for the key lines of every section of the text
// named `section` (without regard to case), in the order of the text: the
// lines TMemIniFile::ForEachValue gives once the text is loaded, where a
// section that appears again continues its first appearance. Nothing is
// held: a reader that wants a few keys of a long text keeps only those.
void ForEachIniValue(std::string_view text, std::string_view section,
                     const std::function<void(std::string_view name, std::string_view value)>& visit);

// Whole MiB (rounded up), bytes below one: "20480 MiB", "512 bytes".
std::string MemorySizeText(uint64_t bytes);

// Why a file was not read: it asked for more memory than the system gave:
// ""<name>" is too large to be held in memory". Readers of files turn
// std::bad_alloc into it, so that no reader lets std::bad_alloc out.
EFileError TooLargeForMemory(const std::filesystem::path& file);

// The most bytes a reader of whole files takes from one file, and the words
// that name the limit in the refusal: "the 128 MiB a text file may hold".
struct TFileLimit {
  uint64_t Bytes;
  std::string Text;
};

// Throws EFileError, naming the file, its size and the limit, when the open
// file is longer than the limit: "Cannot read "<file>": the file holds
// 20480 MiB, more than the 128 MiB a text file may hold". Every reader that
// takes a whole file checks it so before it reads (and allocates) anything.
void CheckFileSize(const TReadFile& in, const TFileLimit& limit);

// Whole-file helpers shared by every reader and writer of files. They read
// through TReadFile and throw EFileError when the file cannot be read
// (ENotAFileError when it is no regular file).
// The whole file, refused by CheckFileSize when it is longer than the limit:
// what readers of outside files use.
std::string ReadFileBytes(const std::filesystem::path& file, const TFileLimit& limit);
std::string ReadFileBytes(const TReadFile& in, const TFileLimit& limit);
// The whole file, however long: only for files whose bound is their own
// content (a document the program saved holds any number of pictures) and
// the program's own files; such a reader turns std::bad_alloc into its own
// error.
std::string ReadFileBytes(const std::filesystem::path& file);
// The first `count` bytes of a file, fewer when it is shorter; empty when it
// cannot be read (missing, unreadable, no regular file).
std::string ReadFileHead(const std::filesystem::path& file, size_t count);

// The most a text file from outside (settings, preset stores, language files,
// lists) may hold, and the longest line it may have (the line's text in the
// file's bytes, without its LF or CR LF end): far above anything the program
// writes, low enough that a hostile file costs little to refuse.
inline constexpr uint64_t kMaxTextFileBytes = uint64_t(128) << 20;
inline constexpr size_t kMaxTextLineBytes = size_t(1) << 20;
// kMaxTextFileBytes as a file limit.
TFileLimit TextFileLimit();
// The most a settings file (an INI file the program keeps settings in, read
// by TMemIniFile(path)) may hold: thousands of times what the program
// writes, and what its text takes once read (about four times the file)
// stays small.
inline constexpr uint64_t kMaxSettingsFileBytes = uint64_t(16) << 20;
TFileLimit SettingsFileLimit();
// Reads a text file's bytes for decoding. Throws EFileError, naming the file
// and the limit, when the file is longer than the limit (before it is read;
// a text file of its own kind may have a lower one) or one of its lines
// longer than kMaxTextLineBytes (before it is decoded), and when it cannot be
// read.
std::string ReadTextFileBytes(const std::filesystem::path& file, const TFileLimit& limit = TextFileLimit());
// Writes to a temporary file in the same folder, then renames it over the
// target; on failure the target stays as it was. Throws EFileError.
void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes);
// The same for a file made of several runs of bytes, written in turn without
// joining them first. With a progress sink, each 8 MiB written steps it once.
void WriteFileAtomic(const std::filesystem::path& file, std::span<const std::string_view> runs,
                     IProgress* progress = nullptr);

// A whole file mapped read-only into memory (read into memory where the
// system cannot map it). Only for files the program itself keeps: another
// program that shortens a mapped file makes reading it fail hard.
class TMappedFile {
 public:
  // Throws EFileError when the file cannot be opened or mapped.
  explicit TMappedFile(const std::filesystem::path& file);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  std::string_view Bytes() const { return FBytes; }

 private:
  std::string_view FBytes;
  void* FMap = nullptr;
  std::string FCopy;
};

}  // namespace qtx
