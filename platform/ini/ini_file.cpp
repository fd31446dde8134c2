#include "ini/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "numerics/number_text.h"
#include "progress/progress.h"

namespace qtx {

namespace fs = std::filesystem;

std::string ReadFileBytes(const fs::path& file) {
  // A folder opens as a stream on some systems and reports a nonsense size.
  std::error_code ec;
  if (fs::is_directory(file, ec)) throw EFileError("Cannot read \"" + file.string() + "\": it is a folder");
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw EFileError("Cannot open \"" + file.string() + "\": " + std::strerror(errno));
  const std::streamoff size = in.tellg();
  if (size < 0) throw EFileError("Cannot read \"" + file.string() + "\"");
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) throw EFileError("Cannot read \"" + file.string() + "\"");
  return bytes;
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
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFileError("Cannot open \"" + file.string() + "\": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw EFileError("Cannot read \"" + file.string() + "\": " + std::strerror(err));
  }
  const size_t size = static_cast<size_t>(st.st_size);
  if (size > 0) {
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // every page mapped by one call instead of a fault per page
#endif
    void* map = ::mmap(nullptr, size, PROT_READ, flags, fd, 0);
    if (map == MAP_FAILED) {
      const int err = errno;
      ::close(fd);
      throw EFileError("Cannot read \"" + file.string() + "\": " + std::strerror(err));
    }
    FMap = map;
    FBytes = std::string_view(static_cast<const char*>(map), size);
  }
  ::close(fd);
}

TMappedFile::~TMappedFile() {
  if (FMap) ::munmap(FMap, FBytes.size());
}

#else

TMappedFile::TMappedFile(const fs::path& file) : FCopy(ReadFileBytes(file)) { FBytes = FCopy; }

TMappedFile::~TMappedFile() = default;

#endif

std::string ReadTextFileBytes(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > kMaxTextFileBytes)
    throw EFileError("Cannot read \"" + file.string() + "\": the file holds " + std::to_string(size >> 20) +
                     " MB, more than the " + std::to_string(kMaxTextFileBytes >> 20) + " MB a text file may hold");
  std::string bytes = ReadFileBytes(file);
  // The size may have changed between the two looks.
  if (bytes.size() > kMaxTextFileBytes)
    throw EFileError("Cannot read \"" + file.string() + "\": the file holds more than the " +
                     std::to_string(kMaxTextFileBytes >> 20) + " MB a text file may hold");
  CheckTextLines(bytes, "\"" + file.string() + "\"");
  return bytes;
}

void CheckTextLines(std::string_view bytes, const std::string& what) {
  // Line ends are found in the bytes themselves: a UTF-16 line end holds the
  // byte 10 as well, so the check needs no decoding.
  size_t line = 1;
  for (size_t p = 0; p < bytes.size(); ++line) {
    const size_t e = std::min(bytes.find('\n', p), bytes.size());
    if (e - p > kMaxTextLineBytes)
      throw EFileError("Cannot read " + what + ": line " + std::to_string(line) + " is longer than the " +
                       std::to_string(kMaxTextLineBytes >> 10) + " KB a line of text may hold");
    p = e + 1;
  }
}

void TMemIniFile::Section::AddLine(Line line) {
  Lines.push_back(std::move(line));
  const auto it = std::prev(Lines.end());
  if (it->IsKey && !Keys.try_emplace(it->Name, it).second) HasDuplicateKeys = true;
}

TMemIniFile::Line* TMemIniFile::Section::FindKey(std::string_view key) {
  const auto it = Keys.find(key);
  return it == Keys.end() ? nullptr : &*it->second;
}

const TMemIniFile::Line* TMemIniFile::Section::FindKey(std::string_view key) const {
  const auto it = Keys.find(key);
  return it == Keys.end() ? nullptr : &*it->second;
}

TMemIniFile::TMemIniFile(fs::path fileName) : FFileName(std::move(fileName)) {
  std::error_code ec;
  if (fs::exists(FFileName, ec)) LoadFromBytes(ReadTextFileBytes(FFileName));
}

// The tables point into the lists: a copy builds its own.
TMemIniFile::TMemIniFile(const TMemIniFile& other) : FFileName(other.FFileName), FEncoding(other.FEncoding) {
  for (const Section& s : other.FSections) {
    Section& copy = AddSection(s.Name);
    for (const Line& l : s.Lines) copy.AddLine(l);
  }
}

TMemIniFile& TMemIniFile::operator=(const TMemIniFile& other) {
  if (this != &other) *this = TMemIniFile(other);
  return *this;
}

void TMemIniFile::LoadFromBytes(std::string_view bytes) {
  TDecodedText d = DecodeText(bytes);
  FEncoding = d.Encoding;
  SetText(d.Text);
}

void TMemIniFile::SetText(std::string_view text) {
  Clear();
  // Room for every section at once: a table that grew step by step would
  // visit its entries again at each step.
  size_t headers = text.substr(0, 1) == "[" ? 1 : 0;
  for (size_t p = text.find("\n["); p != std::string_view::npos; p = text.find("\n[", p + 2)) ++headers;
  FSectionIndex.reserve(headers);
  Section* current = nullptr;
  size_t p = 0;
  while (p <= text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = TrimBlanks(text.substr(p, e - p));
    p = e + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      std::string_view name = TrimBlanks(line.substr(1, line.size() - 2));
      current = FindSection(name);
      if (!current) current = &AddSection(name);
      continue;
    }
    if (!current) continue;
    size_t eq = line.find('=');
    Line l;
    if (eq == std::string_view::npos) {
      l.Value.assign(line);
    } else {
      l.Name.assign(TrimBlanks(line.substr(0, eq)));
      l.Value.assign(TrimBlanks(line.substr(eq + 1)));
      l.IsKey = true;
    }
    current->AddLine(std::move(l));
  }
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
    out += '[';
    out += s.Name;
    out += "]\r\n";
    for (const Line& l : s.Lines) {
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

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  const auto it = FSectionIndex.find(name);
  return it == FSectionIndex.end() ? nullptr : &*it->second;
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) {
  const auto it = FSectionIndex.find(name);
  return it == FSectionIndex.end() ? nullptr : &*it->second;
}

TMemIniFile::Section& TMemIniFile::AddSection(std::string_view name) {
  FSections.push_back(Section{std::string(name), {}, {}, false});
  const auto it = std::prev(FSections.end());
  FSectionIndex.emplace(it->Name, it);
  return *it;
}

const TMemIniFile::Line* TMemIniFile::FindKey(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s ? s->FindKey(key) : nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
  const Line* l = FindKey(section, key);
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
  Section* s = FindSection(section);
  if (!s) s = &AddSection(TrimBlanks(section));
  if (Line* l = s->FindKey(k)) {
    l->Value = std::move(v);
    return;
  }
  s->AddLine(Line{std::string(k), std::move(v), true});
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  const Line* l = FindKey(section, key);
  return l ? StrToIntDef(l->Value, def) : def;
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const Line* l = FindKey(section, key);
  return l ? StrToFloatDef(l->Value, def) : def;
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FloatToStr(value));
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const Line* l = FindKey(section, key);
  if (!l) return def;
  auto v = TryStrToInt(l->Value);
  return v ? *v != 0 : def;
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TMemIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != nullptr;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> r;
  for (const Section& s : FSections) r.push_back(s.Name);
  return r;
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> r;
  if (const Section* s = FindSection(section)) {
    for (const Line& l : s->Lines) {
      if (l.IsKey) r.push_back(l.Name);
    }
  }
  return r;
}

std::vector<std::string> TMemIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> r;
  if (const Section* s = FindSection(section)) {
    for (const Line& l : s->Lines) {
      if (l.IsKey) r.push_back(l.Name + "=" + l.Value);
    }
  }
  return r;
}

void TMemIniFile::EraseSection(std::string_view section) {
  const auto it = FSectionIndex.find(section);
  if (it == FSectionIndex.end()) return;
  const auto node = it->second;
  FSectionIndex.erase(it);
  FSections.erase(node);
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (!s) return;
  const auto it = s->Keys.find(key);
  if (it == s->Keys.end()) return;
  const auto line = it->second;
  s->Keys.erase(it);
  // A later line of the same name now comes first.
  if (s->HasDuplicateKeys) {
    for (auto next = std::next(line); next != s->Lines.end(); ++next) {
      if (next->IsKey && SameText(next->Name, line->Name)) {
        s->Keys.emplace(next->Name, next);
        break;
      }
    }
  }
  s->Lines.erase(line);
}

void TMemIniFile::Clear() {
  FSectionIndex.clear();
  FSections.clear();
}

}  // namespace qtx
