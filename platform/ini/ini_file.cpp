#include "ini/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>

#include <limits>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "numerics/number_text.h"
#include "progress/progress.h"

namespace qtx {

namespace fs = std::filesystem;

TFileKind FileKindOf(const fs::path& file) {
  std::error_code ec;
  switch (fs::status(file, ec).type()) {
    case fs::file_type::regular:
      return TFileKind::Regular;
    case fs::file_type::directory:
      return TFileKind::Folder;
    case fs::file_type::fifo:
      return TFileKind::Pipe;
    case fs::file_type::block:
    case fs::file_type::character:
      return TFileKind::Device;
    case fs::file_type::socket:
      return TFileKind::Socket;
    case fs::file_type::not_found:
    case fs::file_type::none:
      return TFileKind::Missing;
    default:
      return ec ? TFileKind::Missing : TFileKind::Other;
  }
}

namespace {

const char* WhatItIs(TFileKind kind) {
  switch (kind) {
    case TFileKind::Folder:
      return "it is a folder";
    case TFileKind::Pipe:
      return "it is a named pipe, not a file";
    case TFileKind::Device:
      return "it is a device, not a file";
    case TFileKind::Socket:
      return "it is a socket, not a file";
    default:
      return "it is not a file";
  }
}

}  // namespace

ENotAFileError::ENotAFileError(const fs::path& file, TFileKind kind)
    : EFileError("Cannot read \"" + file.string() + "\": " + WhatItIs(kind)), File(file), Kind(kind) {}

#if defined(__unix__) || defined(__APPLE__)

namespace {

TFileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return TFileKind::Regular;
  if (S_ISDIR(mode)) return TFileKind::Folder;
  if (S_ISFIFO(mode)) return TFileKind::Pipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return TFileKind::Device;
  if (S_ISSOCK(mode)) return TFileKind::Socket;
  return TFileKind::Other;
}

}  // namespace

TReadFile::TReadFile(const fs::path& file) : FFile(file) {
  // Refused before the open when the path shows what it is; a missing file
  // gets the system's own reason from the open.
  const TFileKind kind = FileKindOf(file);
  if (kind != TFileKind::Regular && kind != TFileKind::Missing) throw ENotAFileError(file, kind);
  // Opened without waiting (a pipe put in the file's place meanwhile has no
  // writer to wait for), then looked at again.
  FHandle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (FHandle < 0) throw EFileError("Cannot open \"" + file.string() + "\": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(FHandle, &st) != 0) {
    const int err = errno;
    ::close(FHandle);
    throw EFileError("Cannot read \"" + file.string() + "\": " + std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(FHandle);
    throw ENotAFileError(file, KindOfMode(st.st_mode));
  }
  const int flags = ::fcntl(FHandle, F_GETFL);
  if (flags >= 0) ::fcntl(FHandle, F_SETFL, flags & ~O_NONBLOCK);
  FSize = uint64_t(st.st_size);
  // A file that tells no size (those the system makes up, as in /proc) may
  // still refuse to be read: its first byte is tried, so that the failure
  // shows here with the system's reason instead of as an empty file.
  if (FSize == 0) {
    char first;
    ssize_t n;
    do n = ::pread(FHandle, &first, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      const int err = errno;
      ::close(FHandle);
      throw EFileError("Cannot read \"" + file.string() + "\": " + std::strerror(err));
    }
  }
}

TReadFile::~TReadFile() { ::close(FHandle); }

size_t TReadFile::ReadInto(uint64_t offset, void* to, size_t count) const {
  char* const bytes = static_cast<char*>(to);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(FHandle, bytes + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EFileError("Cannot read \"" + FFile.string() + "\": " + std::strerror(errno));
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

#else

TReadFile::TReadFile(const fs::path& file) : FFile(file) {
  const TFileKind kind = FileKindOf(file);
  if (kind != TFileKind::Regular && kind != TFileKind::Missing) throw ENotAFileError(file, kind);
  FHandle = ::_wopen(file.c_str(), _O_RDONLY | _O_BINARY);
  if (FHandle < 0) throw EFileError("Cannot open \"" + file.string() + "\": " + std::strerror(errno));
  struct _stat64 st {};
  if (::_fstat64(FHandle, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    ::_close(FHandle);
    throw ENotAFileError(file, TFileKind::Other);
  }
  FSize = uint64_t(st.st_size);
}

TReadFile::~TReadFile() { ::_close(FHandle); }

size_t TReadFile::ReadInto(uint64_t offset, void* to, size_t count) const {
  char* const bytes = static_cast<char*>(to);
  if (::_lseeki64(FHandle, int64_t(offset), SEEK_SET) < 0)
    throw EFileError("Cannot read \"" + FFile.string() + "\": " + std::strerror(errno));
  size_t done = 0;
  while (done < count) {
    const unsigned chunk = unsigned(std::min<size_t>(count - done, size_t(1) << 30));
    const int n = ::_read(FHandle, bytes + done, chunk);
    if (n < 0) throw EFileError("Cannot read \"" + FFile.string() + "\": " + std::strerror(errno));
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

#endif

std::string TReadFile::Read(uint64_t offset, size_t count) const {
  std::string bytes(count, '\0');
  bytes.resize(ReadInto(offset, bytes.data(), count));
  return bytes;
}

std::string MemorySizeText(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t(1) << 20;
  if (bytes < kMiB) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes / kMiB + (bytes % kMiB != 0 ? 1 : 0)) + " MiB";
}

EFileError TooLargeForMemory(const fs::path& file) {
  return EFileError("\"" + file.string() + "\" is too large to be held in memory");
}

void CheckFileSize(const TReadFile& in, const TFileLimit& limit) {
  if (in.Size() > limit.Bytes)
    throw EFileError("Cannot read \"" + in.File().string() + "\": the file holds " + MemorySizeText(in.Size()) +
                     ", more than " + limit.Text);
}

namespace {

// The whole of an open file whose size was checked.
std::string ReadWhole(const TReadFile& in) {
  if (in.Size() > std::numeric_limits<size_t>::max()) throw EFileError("Cannot read \"" + in.File().string() + "\"");
  std::string bytes = in.Read(0, size_t(in.Size()));
  // Shortened while it was read: not the file that was measured.
  if (bytes.size() != in.Size()) throw EFileError("Cannot read \"" + in.File().string() + "\"");
  return bytes;
}

}  // namespace

std::string ReadFileBytes(const TReadFile& in, const TFileLimit& limit) {
  CheckFileSize(in, limit);
  return ReadWhole(in);
}

std::string ReadFileBytes(const fs::path& file, const TFileLimit& limit) { return ReadFileBytes(TReadFile(file), limit); }

std::string ReadFileBytes(const fs::path& file) { return ReadWhole(TReadFile(file)); }

std::string ReadFileHead(const fs::path& file, size_t count) {
  try {
    return TReadFile(file).Read(0, count);
  } catch (const EFileError&) {
    return {};
  }
}

void WriteFileAtomic(const fs::path& file, std::string_view bytes) {
  const std::string_view runs[] = {bytes};
  WriteFileAtomic(file, runs);
}

void WriteFileAtomic(const fs::path& file, std::span<const std::string_view> runs, IProgress* progress) {
  constexpr size_t kChunk = size_t(8) << 20;
  fs::path tmp = file;
  tmp += ".tmp~";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw EFileError("Cannot write \"" + file.string() + "\": " + std::strerror(errno));
    size_t written = 0;
    for (std::string_view run : runs) {
      while (!run.empty() && out) {
        // Up to the next multiple of the chunk size, where the progress steps.
        const size_t n = std::min(run.size(), kChunk - written % kChunk);
        out.write(run.data(), static_cast<std::streamsize>(n));
        run.remove_prefix(n);
        written += n;
        if (progress && written % kChunk == 0) progress->StepIt();
      }
    }
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignore;
      fs::remove(tmp, ignore);
      throw EFileError("Cannot write \"" + file.string() + "\" (disk full?)");
    }
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) {
    std::error_code ignore;
    fs::remove(tmp, ignore);
    throw EFileError("Cannot replace \"" + file.string() + "\": " + ec.message());
  }
}

#if defined(__unix__) || defined(__APPLE__)

TMappedFile::TMappedFile(const fs::path& file) {
  const TReadFile in(file);
  const int fd = in.Handle();
  const size_t size = static_cast<size_t>(in.Size());
  if (size > 0) {
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // every page mapped by one call instead of a fault per page
#endif
    void* map = ::mmap(nullptr, size, PROT_READ, flags, fd, 0);
    if (map == MAP_FAILED) throw EFileError("Cannot read \"" + file.string() + "\": " + std::strerror(errno));
    FMap = map;
    FBytes = std::string_view(static_cast<const char*>(map), size);
  }
}

TMappedFile::~TMappedFile() {
  if (FMap) ::munmap(FMap, FBytes.size());
}

#else

TMappedFile::TMappedFile(const fs::path& file) : FCopy(ReadFileBytes(file)) { FBytes = FCopy; }

TMappedFile::~TMappedFile() = default;

#endif

namespace {

// Throws EFileError when a line of the bytes is longer than a text line may
// be; `what` names the text in the error. A line is counted in the bytes of
// its text's encoding without its line end (LF or CR LF alike, as the readers
// take both; a CR at the very end too) and without a byte-order mark.
void CheckTextLines(std::string_view bytes, const std::string& what) {
  // After a UTF-16 byte-order mark the text is of two-byte units: a line
  // ends at the unit 10 (the byte 10 beside a 0), and a CR before it is the
  // unit 13. Line ends are found through the byte 10 all the same, so that
  // the check needs no decoding.
  size_t unit = 1, begin = 0;
  bool bigEndian = false;
  if (bytes.starts_with("\xFF\xFE")) {
    unit = begin = 2;
  } else if (bytes.starts_with("\xFE\xFF")) {
    unit = begin = 2;
    bigEndian = true;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    begin = 3;
  }
  // Whether the unit at `at` (inside the text) is the character c.
  auto isUnit = [&](size_t at, char c) {
    if (unit == 1) return bytes[at] == c;
    return bigEndian ? bytes[at] == 0 && bytes[at + 1] == c : bytes[at] == c && bytes[at + 1] == 0;
  };
  size_t line = 1;
  for (size_t p = begin; p < bytes.size(); ++line) {
    // The line's end: the first LF unit at or after p (else the text's end).
    size_t end = bytes.size();
    for (size_t from = p; from < bytes.size();) {
      const size_t b = bytes.find('\n', from);
      if (b == std::string_view::npos) break;
      const size_t at = bigEndian ? b - 1 : b;  // where that byte's unit would start
      if (b >= p + (bigEndian ? 1 : 0) && (at - begin) % unit == 0 && at + unit <= bytes.size() && isUnit(at, '\n')) {
        end = at;
        break;
      }
      from = b + 1;
    }
    size_t length = end - p;
    if (length >= unit && isUnit(end - unit, '\r')) length -= unit;
    if (length > kMaxTextLineBytes)
      throw EFileError("Cannot read " + what + ": line " + std::to_string(line) + " is longer than the " +
                       std::to_string(kMaxTextLineBytes >> 10) + " KB a line of text may hold");
    p = end + unit;
  }
}

}  // namespace

TFileLimit TextFileLimit() { return {kMaxTextFileBytes, "the " + MemorySizeText(kMaxTextFileBytes) + " a text file may hold"}; }

TFileLimit SettingsFileLimit() {
  return {kMaxSettingsFileBytes, "the " + MemorySizeText(kMaxSettingsFileBytes) + " a settings file may hold"};
}

std::string ReadTextFileBytes(const fs::path& file, const TFileLimit& limit) {
  std::string bytes = ReadFileBytes(file, limit);
  CheckTextLines(bytes, "\"" + file.string() + "\"");
  return bytes;
}

namespace {

uint32_t SectionHash(std::string_view name) { return NameTableHash(name); }

uint32_t NameHash(std::string_view name) { return uint32_t(TSameTextHash()(name)); }

uint32_t KeyHash(uint32_t section, uint32_t nameHash) { return GroupedNameHash(section, nameHash); }

}  // namespace

TMemIniFile::TMemIniFile(fs::path fileName) : FFileName(std::move(fileName)) {
  std::error_code ec;
  if (!fs::exists(FFileName, ec)) return;
  try {
    LoadFromBytes(ReadTextFileBytes(FFileName, SettingsFileLimit()));
  } catch (const std::bad_alloc&) {
    throw TooLargeForMemory(FFileName);
  }
}

void TMemIniFile::LoadFromBytes(std::string_view bytes) {
  TDecodedText d = DecodeText(bytes);
  FEncoding = d.Encoding;
  SetText(d.Text);
}

void TMemIniFile::LoadFromBytes(std::string&& bytes) {
  TDecodedText d = DecodeText(std::move(bytes));
  FEncoding = d.Encoding;
  SetText(d.Text);
}

namespace {

// Calls visit(line) for every line of the text, blanks trimmed; blank lines
// and comment lines are skipped.
template <typename Visit>
void ForEachIniLine(std::string_view text, Visit visit) {
  size_t p = 0;
  while (p <= text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string_view::npos) e = text.size();
    const std::string_view line = TrimBlanks(text.substr(p, e - p));
    p = e + 1;
    if (!line.empty() && line[0] != ';') visit(line);
  }
}

bool IsSectionLine(std::string_view line) { return line[0] == '[' && line.back() == ']'; }

// A section line's name, blanks trimmed.
std::string_view SectionLineName(std::string_view line) { return TrimBlanks(line.substr(1, line.size() - 2)); }

}  // namespace

void ForEachIniValue(std::string_view text, std::string_view section,
                     const std::function<void(std::string_view name, std::string_view value)>& visit) {
  bool inside = false;
  ForEachIniLine(text, [&](std::string_view line) {
    if (IsSectionLine(line)) {
      inside = SameText(SectionLineName(line), section);
      return;
    }
    const size_t eq = line.find('=');
    if (inside && eq != std::string_view::npos) visit(TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)));
  });
}

void TMemIniFile::SetText(std::string_view text) {
  Clear();
  // The text is read in three passes, each in the order of its memory: the
  // lines into sections as they come, then the section table, then the key
  // table. The tables are filled in the order of their slots, so that even
  // a text of millions of names costs no cache miss per name.
  std::vector<TNameSlot> headers;
  ForEachIniLine(text, [&](std::string_view line) {
    if (IsSectionLine(line)) {
      const std::string_view name = SectionLineName(line);
      headers.push_back(TNameSlot{SectionHash(name), uint32_t(FSections.size()), 0});
      FSections.push_back(Section{std::string(name), {}, false, false, false});
      return;
    }
    if (FSections.empty()) return;
    size_t eq = line.find('=');
    Line l;
    if (eq == std::string_view::npos) {
      l.Value.assign(line);
    } else {
      l.Name.assign(TrimBlanks(line.substr(0, eq)));
      l.Value.assign(TrimBlanks(line.substr(eq + 1)));
      l.IsKey = true;
      l.NameHash = NameHash(l.Name);
    }
    FSections.back().Lines.push_back(std::move(l));
  });

  // A section that appears again is merged into its first appearance (the
  // sort keeps the order of the sections of one name); the later one stays
  // as an erased mark.
  FSectionIndex.Build(
      std::move(headers),
      [&](const TNameSlot& held, const TNameSlot& h) {
        return SameText(FSections[held.Index].Name, FSections[h.Index].Name);
      },
      [&](const TNameSlot& held, const TNameSlot& h) {
        Section& again = FSections[h.Index];
        std::vector<Line>& first = FSections[held.Index].Lines;
        first.insert(first.end(), std::make_move_iterator(again.Lines.begin()),
                     std::make_move_iterator(again.Lines.end()));
        again.Lines = {};
        again.Erased = true;
      });

  // The keys of long sections, the first line of each name.
  std::vector<TNameSlot> keys;
  for (uint32_t s = 0; s < FSections.size(); ++s) {
    Section& sec = FSections[s];
    if (sec.Erased || sec.Lines.size() <= kScannedLines) continue;
    sec.Indexed = true;
    for (uint32_t i = 0; i < sec.Lines.size(); ++i) {
      if (sec.Lines[i].IsKey) keys.push_back(TNameSlot{KeyHash(s, sec.Lines[i].NameHash), s, i});
    }
  }
  FKeyIndex.Build(
      std::move(keys),
      [&](const TNameSlot& held, const TNameSlot& k) {
        const std::vector<Line>& lines = FSections[k.Index].Lines;
        return held.Index == k.Index && SameText(lines[held.Sub].Name, lines[k.Sub].Name);
      },
      [&](const TNameSlot&, const TNameSlot& k) { FSections[k.Index].HasDuplicateKeys = true; });
}

std::string TMemIniFile::GetText() const {
  size_t size = 0;
  for (const Section& s : FSections) {
    size += s.Name.size() + 6;
    for (const Line& l : s.Lines) size += l.Name.size() + l.Value.size() + 3;
  }
  std::string out;
  out.reserve(size);
  for (const Section& s : FSections) {
    if (s.Erased) continue;
    out += '[';
    out += s.Name;
    out += "]\r\n";
    for (const Line& l : s.Lines) {
      if (l.Deleted) continue;
      if (l.IsKey) {
        out += l.Name;
        out += '=';
      }
      out += l.Value;
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

std::string TMemIniFile::ToBytes() const { return EncodeText(GetText(), FEncoding, true); }

void TMemIniFile::UpdateFile() const {
  if (FFileName.empty()) throw EFileError("The settings text has no file name");
  WriteFileAtomic(FFileName, ToBytes());
}

int64_t TMemIniFile::FindSection(std::string_view name) const {
  // Names of the sections that are not erased differ: the one of that name
  // is the one the table gives.
  const uint64_t hint = FSectionHint.Value.load(std::memory_order_relaxed);
  for (uint64_t i : {hint, hint + 1}) {
    if (i < FSections.size() && !FSections[i].Erased && SameText(FSections[i].Name, name)) {
      FSectionHint.Value.store(i, std::memory_order_relaxed);
      return int64_t(i);
    }
  }
  const TNameSlot* slot = FSectionIndex.Find(
      SectionHash(name), [&](const TNameSlot& s) { return SameText(FSections[s.Index].Name, name); });
  if (!slot) return -1;
  FSectionHint.Value.store(slot->Index, std::memory_order_relaxed);
  return int64_t(slot->Index);
}

uint32_t TMemIniFile::AddSection(std::string_view name) {
  const uint32_t index = uint32_t(FSections.size());
  FSections.push_back(Section{std::string(name), {}, false, false, false});
  const uint32_t hash = SectionHash(name);
  TNameSlot& slot = FSectionIndex.Probe(hash, [](const TNameSlot&) { return false; });
  slot = TNameSlot{hash, index, 0};
  ++FSectionIndex.Count;
  return index;
}

const TMemIniFile::Line* TMemIniFile::FindKey(int64_t section, std::string_view key) const {
  if (section < 0) return nullptr;
  const uint32_t s = uint32_t(section);
  const Section& sec = FSections[s];
  const std::vector<Line>& lines = sec.Lines;
  const uint32_t nameHash = NameHash(key);
  auto matches = [&](const Line& l) { return l.IsKey && !l.Deleted && l.NameHash == nameHash && SameText(l.Name, key); };
  if (!sec.Indexed) {
    for (const Line& l : lines) {
      if (matches(l)) return &l;
    }
    return nullptr;
  }
  // Without duplicates, a line of the name is the one the table gives.
  const uint64_t hint = FKeyHint.Value.load(std::memory_order_relaxed);
  if (!sec.HasDuplicateKeys && hint >> 32 == s) {
    const size_t at = uint32_t(hint);
    const size_t from = at > kNearLines ? at - kNearLines : 0, to = std::min(lines.size(), at + kNearLines + 1);
    for (size_t i = from; i < to; ++i) {
      if (matches(lines[i])) {
        FKeyHint.Value.store(uint64_t(s) << 32 | i, std::memory_order_relaxed);
        return &lines[i];
      }
    }
  }
  const TNameSlot* slot = FKeyIndex.Find(KeyHash(s, nameHash), [&](const TNameSlot& k) {
    return k.Index == s && SameText(lines[k.Sub].Name, key);
  });
  if (!slot) return nullptr;
  FKeyHint.Value.store(uint64_t(s) << 32 | slot->Sub, std::memory_order_relaxed);
  return &lines[slot->Sub];
}

void TMemIniFile::AddLine(uint32_t section, Line line) {
  Section& sec = FSections[section];
  std::vector<Line>& lines = sec.Lines;
  const uint32_t index = uint32_t(lines.size());
  if (line.IsKey) line.NameHash = NameHash(line.Name);
  lines.push_back(std::move(line));
  if (!sec.Indexed) {
    if (lines.size() > kScannedLines) IndexSection(section);
    return;
  }
  const Line& added = lines.back();
  if (!added.IsKey) return;
  const uint32_t hash = KeyHash(section, added.NameHash);
  TNameSlot& slot = FKeyIndex.Probe(hash, [&](const TNameSlot& k) {
    return k.Index == section && SameText(lines[k.Sub].Name, added.Name);
  });
  if (slot.Index != kFreeSlot) {
    sec.HasDuplicateKeys = true;
    return;
  }
  slot = TNameSlot{hash, section, index};
  ++FKeyIndex.Count;
}

void TMemIniFile::IndexSection(uint32_t section) {
  Section& sec = FSections[section];
  const std::vector<Line>& lines = sec.Lines;
  sec.Indexed = true;
  for (uint32_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (!l.IsKey || l.Deleted) continue;
    const uint32_t hash = KeyHash(section, l.NameHash);
    TNameSlot& slot = FKeyIndex.Probe(hash, [&](const TNameSlot& k) {
      return k.Index == section && SameText(lines[k.Sub].Name, l.Name);
    });
    if (slot.Index != kFreeSlot) {
      sec.HasDuplicateKeys = true;
      continue;
    }
    slot = TNameSlot{hash, section, i};
    ++FKeyIndex.Count;
  }
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
  const Line* l = FindKey(FindSection(section), key);
  return l ? l->Value : std::string(def);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string_view k = TrimBlanks(key);
  // A line break would end the line early and let the rest pose as a key of
  // its own: it is written as a blank instead.
  std::string v(TrimBlanks(value));
  for (char& c : v) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // Found by the name it is stored under: looked up with its blanks, a
  // section name would miss its section and add a second one of that name.
  const std::string_view name = TrimBlanks(section);
  int64_t s = FindSection(name);
  if (s < 0) s = AddSection(name);
  if (const Line* l = FindKey(s, k)) {
    const_cast<Line*>(l)->Value = std::move(v);
    return;
  }
  AddLine(uint32_t(s), Line{std::string(k), std::move(v), true, false});
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  const Line* l = FindKey(FindSection(section), key);
  return l ? StrToIntDef(l->Value, def) : def;
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const Line* l = FindKey(FindSection(section), key);
  return l ? StrToFloatDef(l->Value, def) : def;
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FloatToStr(value));
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const Line* l = FindKey(FindSection(section), key);
  if (!l) return def;
  auto v = TryStrToInt(l->Value);
  return v ? *v != 0 : def;
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TMemIniFile::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(FindSection(section), key) != nullptr;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> r;
  for (const Section& s : FSections) {
    if (!s.Erased) r.push_back(s.Name);
  }
  return r;
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> r;
  if (const int64_t s = FindSection(section); s >= 0) {
    for (const Line& l : FSections[size_t(s)].Lines) {
      if (l.IsKey && !l.Deleted) r.push_back(l.Name);
    }
  }
  return r;
}

std::vector<std::string> TMemIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> r;
  ForEachValue(section, [&](std::string_view name, std::string_view value) {
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append(1, '=').append(value);
    r.push_back(std::move(line));
  });
  return r;
}

void TMemIniFile::EraseSection(std::string_view section) {
  const int64_t found = FindSection(section);
  if (found < 0) return;
  const uint32_t s = uint32_t(found);
  Section& erased = FSections[s];
  for (const Line& l : erased.Lines) {
    if (!erased.Indexed || !l.IsKey || l.Deleted) continue;
    TNameSlot& slot = FKeyIndex.Probe(KeyHash(s, l.NameHash), [&](const TNameSlot& k) {
      return k.Index == s && &erased.Lines[k.Sub] == &l;
    });
    if (slot.Index != kFreeSlot) FKeyIndex.Erase(slot);
  }
  TNameSlot& slot = FSectionIndex.Probe(SectionHash(erased.Name), [&](const TNameSlot& k) { return k.Index == s; });
  FSectionIndex.Erase(slot);
  erased.Erased = true;
  erased.Lines.clear();
  erased.Lines.shrink_to_fit();
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  const int64_t found = FindSection(section);
  if (found < 0) return;
  const uint32_t s = uint32_t(found);
  std::vector<Line>& lines = FSections[s].Lines;
  if (!FSections[s].Indexed) {
    // The first line of the name goes; a later one then comes first.
    if (const Line* l = FindKey(s, key)) const_cast<Line*>(l)->Deleted = true;
    return;
  }
  const uint32_t hash = KeyHash(s, NameHash(key));
  TNameSlot& slot = FKeyIndex.Probe(hash, [&](const TNameSlot& k) { return k.Index == s && SameText(lines[k.Sub].Name, key); });
  if (slot.Index == kFreeSlot) return;
  const uint32_t index = slot.Sub;
  lines[index].Deleted = true;
  // A later line of the same name now comes first.
  if (FSections[s].HasDuplicateKeys) {
    for (uint32_t next = index + 1; next < lines.size(); ++next) {
      if (lines[next].IsKey && !lines[next].Deleted && SameText(lines[next].Name, key)) {
        slot.Sub = next;
        return;
      }
    }
  }
  FKeyIndex.Erase(slot);
}

void TMemIniFile::Clear() {
  FSections.clear();
  FSectionHint = Hint();
  FKeyHint = Hint();
  FSectionIndex = TNameTable();
  FKeyIndex = TNameTable();
}

}  // namespace qtx
