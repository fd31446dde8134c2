// Reading plug-in modules as data. Plug-in descriptions are found without
// loading or running the module: a Windows module (PE) is walked through its
// headers, section table and resource directory; a native module (ELF) keeps
// its descriptions in a section of its own. Every offset, size and count is
// checked against the file before it is used; a file whose structure does
// not hold is refused (EModuleFormatError), a single resource whose data lie
// outside the file is left out.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

class EModuleFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TModuleKind { Unknown, Windows, Native };

// What kind of module the file's first bytes announce.
TModuleKind ModuleKindOf(std::string_view head);

// One resource of a Windows module. A type or name given by a string has it
// in upper-case ASCII (characters outside ASCII as '?') and a zero id;
// otherwise the string is empty and the id holds.
struct TModuleResource {
  std::string TypeName;
  uint32_t TypeId = 0;
  std::string Name;
  uint32_t NameId = 0;
  uint32_t Language = 0;
  std::string_view Data;  // inside the file's bytes
};

// The most entries one resource directory tree may have in all.
inline constexpr int kMaxResourceEntries = 65536;

// Every resource of a Windows module in directory order (type, name,
// language). A module without a resource directory has none.
std::vector<TModuleResource> ReadWindowsResources(std::string_view file);

// The machine field of a Windows module's header.
inline constexpr uint16_t kMachineI386 = 0x14C;
inline constexpr uint16_t kMachineX64 = 0x8664;
uint16_t WindowsModuleMachine(std::string_view file);

// The most names one export directory may list.
inline constexpr uint32_t kMaxExportNames = 65536;
// The names a Windows module exports, in the order of its name table; none
// when it has no export directory.
std::vector<std::string> ReadWindowsExports(std::string_view file);

// The section of a native module that holds its descriptions: records of a
// 32-bit little-endian size and that many bytes (one stored description
// resource), each starting at a multiple of 4 from the section's start.
inline constexpr const char* kNativeDescriptionSection = ".pipl";
// The description resources of a native module, in section order; none when
// it has no such section. A record that runs past the section ends the list.
std::vector<std::string_view> ReadNativeDescriptions(std::string_view file);

// Modules larger than this are not read.
inline constexpr size_t kMaxModuleFileSize = size_t(256) << 20;

}  // namespace qtx
