// Filter plug-in descriptions: the property lists ("PiPL" resources) that a
// plug-in module carries, the table of known property keys, and one
// filter's description with its module path.
//
// A property list is outside data: it is read within its own bytes only.
// Every property must fit in what remains of the list; a list that does not
// add up is refused as a whole (EPiPLFormatError) and its filter is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

// Four-character code, first character in the top byte ('8BIM').
using TPIType = uint32_t;
constexpr TPIType PICode(std::string_view code) {
  TPIType v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | (i < code.size() ? uint8_t(code[i]) : uint8_t(' '));
  return v;
}
std::string PITypeText(TPIType code);

enum TPIPropertyKind { pkNone, pkInteger, pkString, pkStringEx, pkVersion, pkType, pkFlags, pkFICI };

// Size of a default (zero) property's data, by kind.
int DefaultPropertySize(TPIPropertyKind kind);

// One property: vendor code, key and id as the list stores them, and its data.
struct TPIProperty {
  TPIType VendorID = 0;
  TPIType PropertyKey = 0;
  int32_t PropertyID = 0;
  std::string Data;  // the L data bytes
};

// A property list that cannot be read.
class EPiPLFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The properties of a property list as stored (version, count, properties,
// each at the next multiple of 4 bytes), all little-endian. Throws
// EPiPLFormatError when the count or a length leaves the bytes.
std::vector<TPIProperty> ParsePropertyList(std::string_view list, int32_t* version = nullptr);
// The stored form of a property list (for tests and seeds).
std::string WritePropertyList(const std::vector<TPIProperty>& properties, int32_t version = 0);

// The table of known keys: display name and value kind of each.
class TSimpleRegister {
 public:
  struct TEntry {
    TPIType Key;
    std::string Name;
    TPIPropertyKind Kind;
  };
  void AddEntry(TPIType key, std::string name, TPIPropertyKind kind);
  int IndexOfKey(TPIType key) const;
  // pkNone for an unknown key.
  TPIPropertyKind GetKind(TPIType key) const;
  // The display name; empty for an unknown key.
  std::string GetValue(TPIType key) const;
  int Count() const { return int(FEntries.size()); }
  const TEntry& Entry(int index) const { return FEntries.at(size_t(index)); }

 private:
  std::vector<TEntry> FEntries;
};

// The program-wide key table, filled on first use.
const TSimpleRegister& KeyTable();

// The key under which a description names its entry function: '8664' in a
// 64-bit build, 'wx86' in a 32-bit one.
constexpr TPIType kEntrypointKey = sizeof(void*) == 8 ? PICode("8664") : PICode("wx86");

// One filter: its properties in list order and the path of its module.
class TPIPLManager {
 public:
  // Replaces the properties with those of a stored list (EPiPLFormatError
  // leaves the manager as it was).
  void LoadPropertyList(std::string_view list);

  int Count() const { return int(FList.size()); }
  const TPIProperty& GetItem(int index) const { return FList.at(size_t(index)); }
  void SetItem(int index, TPIProperty property) { FList.at(size_t(index)) = std::move(property); }

  // The first property with that key (vendor and id are not compared), -1 if none.
  int IndexOf(TPIType key) const;
  const TPIProperty* FindProperty(TPIType key) const;
  const char* PropertyPtr(TPIType key) const;
  // The data as a length-prefixed string (held to the data's length).
  std::string PropertyAsString(TPIType key) const;
  // The data as a zero-terminated string (up to its first zero byte).
  std::string PropertyAsStringEx(TPIType key) const;
  // The first four data bytes as a 32-bit value; 0 when shorter or missing.
  int32_t PropertyAsInteger(TPIType key) const;
  TPIType PropertyAsPIType(TPIType key) const { return TPIType(PropertyAsInteger(key)); }

  // Adds a property with vendor '8BIM' and id 0, replacing one of that key.
  void AddProperty(TPIType key, std::string_view value);       // length-prefixed (255 bytes at most)
  void AddProperty(TPIType key, int32_t value);                // 32-bit integer
  void AddPropertyEx(TPIType key, std::string_view value);     // zero-terminated
  void AddProperty(TPIType key, const std::array<uint8_t, 28>& fici);
  // Adds a zero property of the key's kind when the key is missing ('kind'
  // defaults to '8BFM', 'host' to '8BIM').
  void AddDefaultProperty(TPIType key);
  void RemoveProperty(TPIType key);
  void DeleteProperty(int index);
  void Clear() { FList.clear(); }
  // 16 + the data length.
  int PropertySize(int index) const;
  // The sum of the property sizes, each rounded up to a multiple of 4.
  int GetDataSize() const;

  std::string Name() const { return PropertyAsString(PICode("name")); }
  void SetName(std::string_view v) { AddProperty(PICode("name"), v); }
  std::string Category() const { return PropertyAsString(PICode("catg")); }
  void SetCategory(std::string_view v) { AddProperty(PICode("catg"), v); }
  std::string Entrypoint() const { return PropertyAsStringEx(kEntrypointKey); }
  void SetEntrypoint(std::string_view v) { AddPropertyEx(kEntrypointKey, v); }
  std::string EnableInfo() const { return PropertyAsStringEx(PICode("enbl")); }
  void SetEnableInfo(std::string_view v) { AddPropertyEx(PICode("enbl"), v); }
  int32_t Modes() const { return PropertyAsInteger(PICode("mode")); }
  void SetModes(int32_t v) { AddProperty(PICode("mode"), v); }
  int32_t Version() const { return PropertyAsInteger(PICode("vers")); }
  void SetVersion(int32_t v) { AddProperty(PICode("vers"), v); }
  TPIType Host() const { return PropertyAsPIType(PICode("host")); }
  void SetHost(TPIType v) { AddProperty(PICode("host"), int32_t(v)); }

  // The full path of the plug-in module.
  const std::string& PluginName() const { return FPluginName; }
  void SetPluginName(std::string v) { FPluginName = std::move(v); }
  // The plug-in's private data word, handed to it on every call and kept
  // between calls; 0 at creation.
  intptr_t PluginData = 0;

 private:
  void SetProperty(TPIType key, std::string data);

  std::vector<TPIProperty> FList;
  std::string FPluginName;
};

}  // namespace qtx
