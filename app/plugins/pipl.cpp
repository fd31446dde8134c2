/*
 * Converts stored property lists to and from vectors of properties, and keeps one filter's list
 * editable by key. ParsePropertyList builds its result apart, so a list that throws midway leaves
 * the manager's FList untouched. The typed getters find a property by linear search and decode its
 * raw bytes on each call, while the typed setters encode their value first and pass it to
 * SetProperty. The key table serves here only to choose the size of a default property.
 */
#include "plugins/pipl.h"

#include <algorithm>
#include <cstring>

namespace qtx {

namespace {

// The caller must have checked that four bytes exist at this offset, since indexing a string_view
// is unchecked. Going through uint8_t keeps a byte such as 0x80 from being sign-extended over the
// higher bytes.
uint32_t ReadLE32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

void PutLE32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

constexpr size_t kPropertyHeader = 16;

size_t RoundUp4(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

std::string PITypeText(TPIType code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
  return s;
}

int DefaultPropertySize(TPIPropertyKind kind) {
  // Indexed by the enum's value, so the order must follow TPIPropertyKind. The single byte for
  // pkString is a zero length prefix, which reads back as an empty string.
  static constexpr int kSizes[] = {0, 4, 1, 0, 4, 4, 4, 28};
  return kSizes[kind];
}

std::vector<TPIProperty> ParsePropertyList(std::string_view list, int32_t* version) {
  if (list.size() < 8) throw EPiPLFormatError("The property list is shorter than its header.");
  const int32_t v = int32_t(ReadLE32(list, 0));
  const int32_t count = int32_t(ReadLE32(list, 4));
  // Each property takes at least its 16-byte header, so the count is held
  // to what the bytes can hold before anything is reserved.
  if (count < 0 || size_t(count) > (list.size() - 8) / kPropertyHeader)
    throw EPiPLFormatError("The property count does not fit the property list.");
  std::vector<TPIProperty> out;
  out.reserve(size_t(count));
  size_t at = 8;
  for (int32_t i = 0; i < count; ++i) {
    // The offset may exceed the size when the preceding property lacks its padding, so that is
    // tested first; otherwise the unsigned subtraction would wrap. With 5 data bytes in a 29-byte
    // list, the offset moves from 8 to 32.
    if (at > list.size() || list.size() - at < kPropertyHeader)
      throw EPiPLFormatError("A property header lies past the end of the property list.");
    TPIProperty p;
    p.VendorID = ReadLE32(list, at);
    p.PropertyKey = ReadLE32(list, at + 4);
    p.PropertyID = int32_t(ReadLE32(list, at + 8));
    const uint32_t length = ReadLE32(list, at + 12);
    // Comparing with what remains, rather than adding the length to the offset, cannot overflow.
    if (length > list.size() - at - kPropertyHeader)
      throw EPiPLFormatError("A property's data lies past the end of the property list.");
    p.Data.assign(list.substr(at + kPropertyHeader, length));
    out.push_back(std::move(p));
    // The next property starts at the next multiple of 4 (the last one may
    // end without its padding).
    at += RoundUp4(kPropertyHeader + length);
  }
  // Set only once the whole list has been read, so a refused list leaves the caller's variable
  // unchanged. Bytes after the last counted property are ignored.
  if (version) *version = v;
  return out;
}

std::string WritePropertyList(const std::vector<TPIProperty>& properties, int32_t version) {
  std::string s;
  PutLE32(s, uint32_t(version));
  PutLE32(s, uint32_t(properties.size()));
  for (const TPIProperty& p : properties) {
    PutLE32(s, p.VendorID);
    PutLE32(s, p.PropertyKey);
    PutLE32(s, uint32_t(p.PropertyID));
    PutLE32(s, uint32_t(p.Data.size()));
    s += p.Data;
    // The stored length excludes this padding. Rounding the whole string works because the 8-byte
    // list header and each padded property are multiples of 4.
    s.resize(RoundUp4(s.size()), '\0');
  }
  return s;
}

// --- key table ---

void TSimpleRegister::AddEntry(TPIType key, std::string name, TPIPropertyKind kind) {
  if (name.size() > 255) name.resize(255);
  FEntries.push_back({key, std::move(name), kind});
}

int TSimpleRegister::IndexOfKey(TPIType key) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Key == key) return int(i);
  return -1;
}

// pkNone is also the kind of some known keys, such as '8BFM'; IndexOfKey tells the two cases
// apart.
TPIPropertyKind TSimpleRegister::GetKind(TPIType key) const {
  const int i = IndexOfKey(key);
  return i < 0 ? pkNone : FEntries[size_t(i)].Kind;
}

std::string TSimpleRegister::GetValue(TPIType key) const {
  const int i = IndexOfKey(key);
  return i < 0 ? std::string() : FEntries[size_t(i)].Name;
}

const TSimpleRegister& KeyTable() {
  static const TSimpleRegister table = [] {
    TSimpleRegister t;
    static constexpr struct {
      const char* Key;
      const char* Name;
      TPIPropertyKind Kind;
    } kKeys[] = {
        {"kind", "Kind", pkType},
        {"name", "Name", pkString},
        {"catg", "Category", pkString},
        {"prty", "Priority", pkInteger},
        {"vers", "Required version", pkVersion},
        {"host", "Required host", pkType},
        {"prog", "Handle progress bar updates", pkString},
        {"mode", "Supported modes", pkFlags},
        {"enbl", "Enable-info", pkStringEx},
        {"wx86", "Entrypoint", pkStringEx},
        {"fici", "Filter Case Info", pkFICI},
        {"pnme", "Color picker ID", pkInteger},
        {"expf", "Export-flags", pkFlags},
        {"RdEx", "Supported extensions", pkStringEx},
        {"fftE", "Filtered extensions", pkStringEx},
        {"fmtf", "File format flags", pkFlags},
        {"mxsz", "Maximum image size", pkInteger},
        {"mxch", "Maximum number of channels", pkInteger},
        {"hstm", "Has terminology", pkNone},
        {"8BFM", "Filter Module", pkNone},
        {"8BSM", "Selection Module", pkNone},
        {"8BAM", "Import Module", pkNone},
        {"8BEM", "Export Module", pkNone},
        {"8BIF", "Format Module", pkNone},
        {"8BCM", "Color Picker Module", pkNone},
        {"8BIM", "Adobe Photoshop", pkNone},
        {"PSP9", "Paint Shop Pro 9", pkNone},
        {"TSLN", "Tessaline Host", pkNone},
    };
    for (const auto& k : kKeys) t.AddEntry(PICode(k.Key), k.Name, k.Kind);
    return t;
  }();
  return table;
}

// --- one filter's description ---

void TPIPLManager::LoadPropertyList(std::string_view list) { FList = ParsePropertyList(list); }

int TPIPLManager::IndexOf(TPIType key) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].PropertyKey == key) return int(i);
  return -1;
}

const TPIProperty* TPIPLManager::FindProperty(TPIType key) const {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : &FList[size_t(i)];
}

// The pointer refers to bytes owned by FList, so don't keep it across a change to the list.
const char* TPIPLManager::PropertyPtr(TPIType key) const {
  const TPIProperty* p = FindProperty(key);
  return p ? p->Data.data() : nullptr;
}

std::string TPIPLManager::PropertyAsString(TPIType key) const {
  const TPIProperty* p = FindProperty(key);
  if (!p || p->Data.empty()) return {};
  // A prefix of 5 followed by only 4 bytes yields those 4.
  const size_t length = std::min<size_t>(uint8_t(p->Data[0]), p->Data.size() - 1);
  return p->Data.substr(1, length);
}

std::string TPIPLManager::PropertyAsStringEx(TPIType key) const {
  const TPIProperty* p = FindProperty(key);
  if (!p) return {};
  // Without a zero byte find gives npos, and the minimum then takes all the data.
  return p->Data.substr(0, std::min(p->Data.size(), p->Data.find('\0')));
}

int32_t TPIPLManager::PropertyAsInteger(TPIType key) const {
  const TPIProperty* p = FindProperty(key);
  if (!p || p->Data.size() < 4) return 0;
  return int32_t(ReadLE32(p->Data, 0));
}

// A replacement keeps its place in the list but also resets vendor and id. Only the first property
// with the key is replaced; later duplicates stay.
void TPIPLManager::SetProperty(TPIType key, std::string data) {
  TPIProperty p{PICode("8BIM"), key, 0, std::move(data)};
  const int i = IndexOf(key);
  if (i >= 0)
    FList[size_t(i)] = std::move(p);
  else
    FList.push_back(std::move(p));
}

void TPIPLManager::AddProperty(TPIType key, std::string_view value) {
  // The length must fit the one-byte prefix: 300 bytes are cut to 255.
  value = value.substr(0, 255);
  std::string data(1, char(value.size()));
  data += value;
  SetProperty(key, std::move(data));
}

void TPIPLManager::AddProperty(TPIType key, int32_t value) {
  std::string data;
  PutLE32(data, uint32_t(value));
  SetProperty(key, std::move(data));
}

void TPIPLManager::AddPropertyEx(TPIType key, std::string_view value) {
  // Cutting at the first zero stores exactly what PropertyAsStringEx will return.
  std::string data(value.substr(0, value.find('\0')));
  data.push_back('\0');
  SetProperty(key, std::move(data));
}

void TPIPLManager::AddProperty(TPIType key, const std::array<uint8_t, 28>& fici) {
  SetProperty(key, std::string(reinterpret_cast<const char*>(fici.data()), fici.size()));
}

void TPIPLManager::AddDefaultProperty(TPIType key) {
  // A property that is present stays as it is, even when its data are empty or zero.
  if (IndexOf(key) >= 0) return;
  if (key == PICode("kind")) return AddProperty(key, int32_t(PICode("8BFM")));
  if (key == PICode("host")) return AddProperty(key, int32_t(PICode("8BIM")));
  // A key of kind pkNone, or one unknown to the table, gets a property without data.
  SetProperty(key, std::string(size_t(DefaultPropertySize(KeyTable().GetKind(key))), '\0'));
}

// Removes the first match only, so a later duplicate then becomes the one that lookups find.
void TPIPLManager::RemoveProperty(TPIType key) {
  const int i = IndexOf(key);
  if (i >= 0) DeleteProperty(i);
}

void TPIPLManager::DeleteProperty(int index) {
  if (index >= 0 && size_t(index) < FList.size()) FList.erase(FList.begin() + index);
}

int TPIPLManager::PropertySize(int index) const { return int(kPropertyHeader + GetItem(index).Data.size()); }

// Leaves out the 8-byte list header: data of 5 and 4 bytes give 24 + 20 = 44, while
// WritePropertyList produces 52 bytes.
int TPIPLManager::GetDataSize() const {
  size_t total = 0;
  for (const TPIProperty& p : FList) total += RoundUp4(kPropertyHeader + p.Data.size());
  return int(total);
}

}  // namespace qtx
