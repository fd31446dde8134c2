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
//    key that appears twice the first is read and updated;
//  - missing or malformed values read as the caller's default;
//  - the text is written back with CR LF line ends and one empty line after
//    each section, in the encoding it was read in (or the one set).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_codec.h"

namespace qtx {

class IProgress;

// A file could not be read or written; the text names the file and the cause.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TMemIniFile {
 public:
  TMemIniFile() = default;
  // Reads the file when it exists; a missing file gives an empty text.
  // Throws EFileError when the file exists but cannot be read.
  explicit TMemIniFile(std::filesystem::path fileName);

  const std::filesystem::path& FileName() const { return FFileName; }
  TTextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TTextEncoding e) { FEncoding = e; }

  // Replaces the content by the parsed text of file bytes (encoding by the
  // byte-order mark) or of UTF-8 text.
  void LoadFromBytes(std::string_view bytes);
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
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);
  void Clear();

 private:
  struct Line {
    std::string Name;   // empty for a line without '='
    std::string Value;  // the whole line when Name is empty
    bool IsKey = false;
  };
  struct Section {
    std::string Name;
    std::vector<Line> Lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  Section& AddSection(std::string_view name);
  const Line* FindKey(std::string_view section, std::string_view key) const;

  std::filesystem::path FFileName;
  TTextEncoding FEncoding = TTextEncoding::Ansi;
  std::vector<Section> FSections;
};

// Whole-file helpers shared by every reader and writer of files.
// ReadFileBytes throws EFileError when the file cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);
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
