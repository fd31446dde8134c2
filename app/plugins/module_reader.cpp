/*
 * Reads resources, export names and the machine type from Windows modules, and description records
 * from native ones, by parsing the file's bytes without loading the module. For a Windows module,
 * ReadHeaders checks the headers and collects the sections, and MapRva then turns addresses of the
 * loaded module into file offsets for the export and resource readers. Offsets and counts from the
 * file are checked before they are used. A broken structure ends in EModuleFormatError, while
 * single resources that cannot be used are left out.
 */
#include "plugins/module_reader.h"

#include <algorithm>
#include <unordered_set>

namespace qtx {

namespace {

// Little-endian reads; the caller has checked that the bytes are there.
uint16_t LE16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
uint32_t LE32(std::string_view b, size_t at) { return uint32_t(LE16(b, at)) | uint32_t(LE16(b, at + 2)) << 16; }
uint64_t LE64(std::string_view b, size_t at) { return uint64_t(LE32(b, at)) | uint64_t(LE32(b, at + 4)) << 32; }

// [at, at + n) lies inside a buffer of `size` bytes.
bool Fits(size_t size, uint64_t at, uint64_t n) { return at <= size && n <= size - at; }

[[noreturn]] void Refuse(const char* why) { throw EModuleFormatError(why); }

// VirtualSize is the section's size in memory, RawSize its size in the file. They may differ, and
// addresses past RawSize have no bytes in the file.
struct TSection {
  uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

// One object answers one question: ReadHeaders appends to FSections, and the walk's visited set
// and entry count are not reset. The file's bytes must outlive the object, which keeps only a view
// of them.
class TPeReader {
 public:
  explicit TPeReader(std::string_view file) : FFile(file) {}

  uint16_t Machine() {
    ReadHeaders();
    return FMachine;
  }

  std::vector<std::string> Exports() {
    ReadHeaders();
    std::vector<std::string> names;
    if (FExportRva == 0 || FExportSize == 0) return names;
    uint64_t dir = 0;
    // The directory has a fixed size of 40 bytes, so the reads at 24 (number of names) and 32
    // (address of the name table) are covered by this check. Functions exported by ordinal alone
    // do not appear in that table.
    if (!MapRva(FExportRva, 40, dir)) Refuse("The export directory lies outside the module's sections.");
    const uint32_t count = LE32(FFile, size_t(dir + 24));
    const uint32_t table = LE32(FFile, size_t(dir + 32));
    if (count > kMaxExportNames) Refuse("The module claims more exported names than allowed.");
    uint64_t tableAt = 0;
    // Each table entry is a 4-byte address, so 10 names need 40 bytes. With no names the table's
    // address is not looked at.
    if (count > 0 && !MapRva(table, uint64_t(count) * 4, tableAt)) Refuse("The export name table lies outside the file.");
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t nameRva = LE32(FFile, size_t(tableAt + 4 * uint64_t(i)));
      uint64_t at = 0;
      if (!MapRva(nameRva, 1, at)) Refuse("An exported name lies outside the file.");
      // The search for the end stops after 4096 bytes or where the file's share of the section
      // ends, so a name has at most 4095 characters.
      const std::string_view rest = FFile.substr(size_t(at), size_t(std::min<uint64_t>(AvailableFrom(nameRva), 4096)));
      const size_t end = rest.find('\0');
      if (end == std::string_view::npos) Refuse("An exported name has no end.");
      names.emplace_back(rest.substr(0, end));
    }
    return names;
  }

  std::vector<TModuleResource> Resources() {
    const auto [rva, size] = ReadHeaders();
    std::vector<TModuleResource> out;
    if (rva == 0 || size == 0) return out;
    uint64_t base = 0, length = 0;
    // One byte is enough here, since the claimed size is cut to what is present just below.
    if (!MapRva(rva, 1, base)) Refuse("The resource directory lies outside the module's sections.");
    // The resource data directory may claim more than its section holds:
    // the walk keeps to what the file has of it.
    length = std::min<uint64_t>(size, AvailableFrom(rva));
    FResBase = base;
    FResSize = length;
    WalkDirectory(0, 0, TModuleResource{}, out);
    return out;
  }

 private:
  // Gives the address and size of the resource directory, or zeros when the module has none. The
  // machine, the sections and the export directory are left in the fields.
  std::pair<uint32_t, uint32_t> ReadHeaders() {
    // 64 bytes cover the 4-byte read at 0x3C, which ends exactly at 64.
    if (FFile.size() < 64 || FFile[0] != 'M' || FFile[1] != 'Z') Refuse("The file is not a Windows module.");
    const uint64_t pe = LE32(FFile, 0x3C);
    // 24 bytes are the 4-byte signature and the 20-byte file header after it. The literal needs
    // its explicit length because it holds zero bytes.
    if (!Fits(FFile.size(), pe, 24) || FFile.substr(size_t(pe), 4) != std::string_view("PE\0\0", 4))
      Refuse("The module's header lies outside the file.");
    FMachine = LE16(FFile, size_t(pe) + 4);
    const uint16_t sections = LE16(FFile, size_t(pe) + 6);
    const uint16_t optionalSize = LE16(FFile, size_t(pe) + 20);
    const uint64_t optional = pe + 24;
    if (!Fits(FFile.size(), optional, optionalSize) || optionalSize < 2)
      Refuse("The module's optional header lies outside the file.");
    const uint16_t magic = LE16(FFile, size_t(optional));
    uint64_t countAt = 0, dirsAt = 0;
    // 0x10B marks the 32-bit optional header and 0x20B the 64-bit one, whose wider fields move the
    // directory count from 92 to 108.
    if (magic == 0x10B) {
      countAt = 92, dirsAt = 96;
    } else if (magic == 0x20B) {
      countAt = 108, dirsAt = 112;
    } else {
      Refuse("The module's optional header is of an unknown kind.");
    }
    // The section table: within the file and of a size the format allows.
    if (sections > 96) Refuse("The module claims more sections than the format allows.");
    // The section table follows the optional header at the size the file states, not at a size
    // derived from its kind.
    const uint64_t table = optional + optionalSize;
    if (!Fits(FFile.size(), table, uint64_t(sections) * 40)) Refuse("The section table lies past the end of the file.");
    for (uint16_t i = 0; i < sections; ++i) {
      const size_t at = size_t(table + 40 * uint64_t(i));
      // The values go in the order of TSection's fields, not of the file: the address stands at
      // 12, after the memory size at 8.
      FSections.push_back({LE32(FFile, at + 12), LE32(FFile, at + 8), LE32(FFile, at + 16), LE32(FFile, at + 20)});
    }
    // Data directory 0 is the export directory, 2 the resource directory.
    if (optionalSize < countAt + 4) return {0, 0};
    const uint32_t dirCount = LE32(FFile, size_t(optional + countAt));
    if (dirCount >= 1 && optionalSize >= dirsAt + 8) {
      FExportRva = LE32(FFile, size_t(optional + dirsAt));
      FExportSize = LE32(FFile, size_t(optional + dirsAt + 4));
    }
    // Directory 2 needs three entries of 8 bytes: a 32-bit header must have at least 96 + 24 = 120
    // bytes. The export fields set above stay valid when this returns zeros.
    if (dirCount <= 2 || optionalSize < dirsAt + 3 * 8) return {0, 0};
    return {LE32(FFile, size_t(optional + dirsAt + 16)), LE32(FFile, size_t(optional + dirsAt + 20))};
  }

  // The file offset of `n` bytes at an address of the loaded module, when
  // the file holds them.
  bool MapRva(uint32_t rva, uint64_t n, uint64_t& offset) const {
    for (const TSection& s : FSections) {
      if (rva < s.VirtualAddress) continue;
      const uint64_t inside = uint64_t(rva) - s.VirtualAddress;
      // A section reaches as far as the larger of its two sizes. For address 0x1000, memory size
      // 0x300, raw size 0x200 and raw offset 0x400, address 0x1010 maps to offset 0x410, while
      // 0x1250 belongs to the section but fails the next check, having no bytes in the file.
      if (inside >= std::max(s.VirtualSize, s.RawSize)) continue;
      if (!Fits(s.RawSize, inside, n)) return false;
      // Added in 64 bits, since two 32-bit values can overflow before the check against the file's
      // size.
      offset = uint64_t(s.RawOffset) + inside;
      return Fits(FFile.size(), offset, n);
    }
    return false;
  }

  // How many bytes of the file follow an address inside its section.
  uint64_t AvailableFrom(uint32_t rva) const {
    for (const TSection& s : FSections) {
      if (rva < s.VirtualAddress) continue;
      const uint64_t inside = uint64_t(rva) - s.VirtualAddress;
      if (inside >= std::max(s.VirtualSize, s.RawSize) || inside >= s.RawSize) continue;
      const uint64_t offset = uint64_t(s.RawOffset) + inside;
      if (offset >= FFile.size()) return 0;
      // The section's end or the file's end, whichever comes first: 0x10 into a section of 0x200
      // raw bytes leaves 0x1F0 unless the file is cut short.
      return std::min<uint64_t>(s.RawSize - inside, FFile.size() - offset);
    }
    return 0;
  }

  // A string of the resource directory: a 16-bit length, then UTF-16 units.
  std::string DirectoryString(uint32_t at) const {
    if (!Fits(FResSize, at, 2)) Refuse("A resource name lies outside the resource directory.");
    const uint16_t length = LE16(FFile, size_t(FResBase + at));
    if (!Fits(FResSize, uint64_t(at) + 2, uint64_t(length) * 2))
      Refuse("A resource name lies outside the resource directory.");
    std::string s;
    s.reserve(length);
    for (uint16_t i = 0; i < length; ++i) {
      const uint16_t u = LE16(FFile, size_t(FResBase + at + 2 + 2 * uint64_t(i)));
      // Units outside ASCII become '?' and letters are upper-cased, so "Ab" and "AB" give the same
      // name. One character is stored per unit, so a surrogate pair yields two question marks.
      char c = u < 0x80 ? char(u) : '?';
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      s.push_back(c);
    }
    return s;
  }

  // Level 0: types, 1: names, 2: languages, each entry of the last level
  // pointing at a data entry.
  void WalkDirectory(uint32_t at, int level, TModuleResource path, std::vector<TModuleResource>& out) {
    // An offset is accepted once in the whole walk, so a directory shared by two parents is
    // refused just like a loop.
    if (!FVisited.insert(at).second) Refuse("The resource directory refers to itself.");
    if (!Fits(FResSize, at, 16)) Refuse("A resource directory lies outside the resource section.");
    const size_t dir = size_t(FResBase + at);
    // Named and numbered entries are counted separately but stand in one array. The sum of two
    // 16-bit counts needs the wider type.
    const uint32_t entries = uint32_t(LE16(FFile, dir + 12)) + LE16(FFile, dir + 14);
    if (!Fits(FResSize, uint64_t(at) + 16, uint64_t(entries) * 8))
      Refuse("A resource directory's entries lie outside the resource section.");
    // Counts over the whole tree, so many small directories cannot get past the limit together.
    FEntries += entries;
    if (FEntries > kMaxResourceEntries) Refuse("The resource directory has too many entries.");
    for (uint32_t i = 0; i < entries; ++i) {
      const size_t entry = dir + 16 + 8 * size_t(i);
      const uint32_t id = LE32(FFile, entry);
      const uint32_t target = LE32(FFile, entry + 4);
      // A fresh copy for each entry: the type and name found higher up travel down, and siblings
      // do not see each other's values.
      TModuleResource here = path;
      // The high bit says that the rest is the offset of a name: 0x80000120 means the string at
      // 0x120, while 0x0000000A is plainly the number 10. In the target the same bit marks a
      // subdirectory.
      const bool named = (id & 0x80000000u) != 0;
      const std::string name = named ? DirectoryString(id & 0x7FFFFFFFu) : std::string();
      const uint32_t number = named ? 0 : id;
      if (level == 0) {
        here.TypeName = name, here.TypeId = number;
      } else if (level == 1) {
        here.Name = name, here.NameId = number;
      } else {
        here.Language = number;
      }
      const bool subdirectory = (target & 0x80000000u) != 0;
      if (level < 2) {
        if (subdirectory) WalkDirectory(target & 0x7FFFFFFFu, level + 1, std::move(here), out);
        continue;  // data where a directory belongs: a malformed resource, left out
      }
      if (subdirectory || !Fits(FResSize, target, 16)) continue;
      const size_t data = size_t(FResBase + target);
      uint64_t offset = 0;
      const uint32_t size = LE32(FFile, data + 4);
      // Unlike the offsets used so far, which count from the resource base, the data entry holds
      // an address of the loaded module and has to go through the sections.
      if (!MapRva(LE32(FFile, data), size, offset)) continue;  // its bytes are not in the file
      here.Data = FFile.substr(size_t(offset), size);
      out.push_back(std::move(here));
    }
  }

  std::string_view FFile;
  uint16_t FMachine = 0;
  uint32_t FExportRva = 0, FExportSize = 0;
  std::vector<TSection> FSections;
  uint64_t FResBase = 0, FResSize = 0;
  std::unordered_set<uint32_t> FVisited;
  uint32_t FEntries = 0;
};

}  // namespace

TModuleKind ModuleKindOf(std::string_view head) {
  if (head.size() >= 2 && head[0] == 'M' && head[1] == 'Z') return TModuleKind::Windows;
  // The literal is split because "\x7FE" would take the E as another hex digit.
  if (head.size() >= 4 && head.substr(0, 4) == std::string_view("\x7F" "ELF", 4)) return TModuleKind::Native;
  return TModuleKind::Unknown;
}

std::vector<TModuleResource> ReadWindowsResources(std::string_view file) {
  if (file.size() > kMaxModuleFileSize) Refuse("The module is too large.");
  return TPeReader(file).Resources();
}

uint16_t WindowsModuleMachine(std::string_view file) {
  if (file.size() > kMaxModuleFileSize) Refuse("The module is too large.");
  return TPeReader(file).Machine();
}

std::vector<std::string> ReadWindowsExports(std::string_view file) {
  if (file.size() > kMaxModuleFileSize) Refuse("The module is too large.");
  return TPeReader(file).Exports();
}

// Finds the section named kNativeDescriptionSection and returns its records as views into file,
// which must outlive them. A module without that section gives an empty list.
std::vector<std::string_view> ReadNativeDescriptions(std::string_view file) {
  if (file.size() > kMaxModuleFileSize) Refuse("The module is too large.");
  // 52 bytes is the size of the 32-bit header, enough for the class and byte order; the 64-bit
  // header is checked for its 64 bytes below.
  if (ModuleKindOf(file) != TModuleKind::Native || file.size() < 52) Refuse("The file is not a native module.");
  const uint8_t elfClass = uint8_t(file[4]);
  if (uint8_t(file[5]) != 1) Refuse("The module's byte order is not little-endian.");
  uint64_t tableAt = 0;
  uint16_t entrySize = 0, count = 0, namesIndex = 0;
  size_t minEntry = 0;
  if (elfClass == 2) {
    if (file.size() < 64) Refuse("The module's header lies outside the file.");
    tableAt = LE64(file, 0x28), entrySize = LE16(file, 0x3A), count = LE16(file, 0x3C), namesIndex = LE16(file, 0x3E);
    minEntry = 64;
  } else if (elfClass == 1) {
    tableAt = LE32(file, 0x20), entrySize = LE16(file, 0x2E), count = LE16(file, 0x30), namesIndex = LE16(file, 0x32);
    minEntry = 40;
  } else {
    Refuse("The module's class is unknown.");
  }
  std::vector<std::string_view> out;
  if (count == 0) return out;
  // Entries may be larger than the known layout, since the stated entry size is the stride, but
  // not smaller. This check covers the reads made by the section lambda for indexes below count.
  if (entrySize < minEntry || !Fits(file.size(), tableAt, uint64_t(entrySize) * count))
    Refuse("The section table lies past the end of the file.");
  if (namesIndex >= count) Refuse("The section names lie outside the section table.");
  struct TElfSection {
    uint32_t Name, Type;
    uint64_t Offset, Size;
  };
  auto section = [&](uint16_t i) {
    const size_t at = size_t(tableAt + uint64_t(entrySize) * i);
    if (elfClass == 2) return TElfSection{LE32(file, at), LE32(file, at + 4), LE64(file, at + 24), LE64(file, at + 32)};
    return TElfSection{LE32(file, at), LE32(file, at + 4), LE32(file, at + 16), LE32(file, at + 20)};
  };
  const TElfSection names = section(namesIndex);
  if (!Fits(file.size(), names.Offset, names.Size)) Refuse("The section names lie outside the file.");
  const std::string_view nameBytes = file.substr(size_t(names.Offset), size_t(names.Size));
  const std::string_view wanted(kNativeDescriptionSection);
  constexpr uint32_t kNoBits = 8;
  for (uint16_t i = 0; i < count; ++i) {
    const TElfSection s = section(i);
    if (s.Name >= nameBytes.size()) continue;
    const std::string_view rest = nameBytes.substr(s.Name);
    // A name without a terminator runs to the end of the name table. A section of the no-bits type
    // takes no space in the file, so its offset and size describe nothing to read.
    if (rest.substr(0, rest.find('\0')) != wanted || s.Type == kNoBits) continue;
    if (!Fits(file.size(), s.Offset, s.Size)) Refuse("The description section lies outside the file.");
    const std::string_view bytes = file.substr(size_t(s.Offset), size_t(s.Size));
    // Each record is a 4-byte length, its bytes, and padding to a multiple of 4. A length of 5 at
    // offset 0 puts the data at 4 to 8 and the next record at 12. An empty record adds nothing but
    // still moves on by 4, and a record cut off by the section's end stops the reading with the
    // earlier ones kept.
    for (size_t at = 0; Fits(bytes.size(), at, 4);) {
      const uint32_t size = LE32(bytes, at);
      if (!Fits(bytes.size(), at + 4, size)) break;
      if (size > 0) out.push_back(bytes.substr(at + 4, size));
      at += (4 + uint64_t(size) + 3) & ~uint64_t(3);
    }
    // Only the first section of that name is read.
    break;
  }
  return out;
}

}  // namespace qtx
