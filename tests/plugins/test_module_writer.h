// Builds small Windows modules (PE files) in memory for the module reader's
// tests and the fuzz seeds: headers, one ".rsrc" section and a resource
// tree of types, names and one language each. The parts the tests spoil
// are reachable through the offsets it reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/pipl.h"

namespace qtx::test {

struct TTestResource {
  std::string TypeName;  // empty: TypeId
  uint32_t TypeId = 0;
  uint32_t NameId = 1;
  std::string Data;
};

class TTestModuleWriter {
 public:
  static constexpr uint32_t kHeaderAt = 64;        // "PE\0\0"
  static constexpr uint32_t kSectionTableAt = kHeaderAt + 24 + 240;
  static constexpr uint32_t kRawAt = 0x200;        // the resource section's bytes
  static constexpr uint32_t kRva = 0x1000;

  std::vector<TTestResource> Resources;

  // The module; the root resource directory lies at kRawAt.
  std::string Write() const {
    const std::string res = ResourceSection();
    std::string f(kRawAt, '\0');
    f[0] = 'M', f[1] = 'Z';
    Put(f, 0x3C, kHeaderAt, 4);
    f.replace(kHeaderAt, 4, std::string("PE\0\0", 4));
    Put(f, kHeaderAt + 4, 0x8664, 2);   // machine
    Put(f, kHeaderAt + 6, 1, 2);        // sections
    Put(f, kHeaderAt + 20, 240, 2);     // optional header size
    const uint32_t opt = kHeaderAt + 24;
    Put(f, opt, 0x20B, 2);              // PE32+
    Put(f, opt + 108, 16, 4);           // data directories
    Put(f, opt + 112 + 16, kRva, 4);    // directory 2: resources
    Put(f, opt + 112 + 20, uint32_t(res.size()), 4);
    const uint32_t s = kSectionTableAt;
    f.replace(s, 5, ".rsrc");
    Put(f, s + 8, uint32_t(res.size()), 4);   // virtual size
    Put(f, s + 12, kRva, 4);                  // virtual address
    Put(f, s + 16, uint32_t(res.size()), 4);  // raw size
    Put(f, s + 20, kRawAt, 4);                // raw offset
    return f + res;
  }

  // A stored description resource: the leading word, then the list.
  static std::string Description(const TPIPLManager& m) {
    std::vector<TPIProperty> list;
    for (int i = 0; i < m.Count(); ++i) list.push_back(m.GetItem(i));
    return std::string("\x01\x00", 2) + WritePropertyList(list);
  }
  static std::string Description(const std::string& name, const std::string& category, const std::string& entry) {
    TPIPLManager m;
    m.AddProperty(PICode("kind"), int32_t(PICode("8BFM")));
    m.SetName(name);
    m.SetCategory(category);
    m.SetEntrypoint(entry);
    return Description(m);
  }

  // A minimal native module (64-bit ELF) whose description section holds
  // the given description resources.
  static std::string NativeModule(const std::vector<std::string>& descriptions) {
    std::string pipl;
    for (const std::string& d : descriptions) {
      Put(pipl, pipl.size(), uint32_t(d.size()), 4);
      pipl += d;
      pipl.resize((pipl.size() + 3) & ~size_t(3), '\0');
    }
    const std::string names("\0.shstrtab\0.pipl\0", 18);
    std::string f(64, '\0');
    f.replace(0, 4, "\x7F" "ELF");
    f[4] = 2, f[5] = 1, f[6] = 1;  // 64-bit, little-endian, version 1
    const uint32_t namesAt = 64, piplAt = namesAt + uint32_t(names.size()),
                   tableAt = (piplAt + uint32_t(pipl.size()) + 7) & ~7u;
    Put(f, 0x28, tableAt, 4);
    Put(f, 0x3A, 64, 2);  // section header size
    Put(f, 0x3C, 3, 2);   // sections: none, names, descriptions
    Put(f, 0x3E, 1, 2);   // names section index
    f += names + pipl;
    f.resize(tableAt + 3 * 64, '\0');
    auto section = [&](int i, uint32_t name, uint32_t type, uint32_t at, uint32_t size) {
      const size_t h = tableAt + 64 * size_t(i);
      Put(f, h, name, 4), Put(f, h + 4, type, 4), Put(f, h + 24, at, 4), Put(f, h + 32, size, 4);
    };
    section(1, 1, 3, namesAt, uint32_t(names.size()));
    section(2, 11, 1, piplAt, uint32_t(pipl.size()));
    return f;
  }

  static void Put(std::string& s, size_t at, uint32_t v, int bytes) {
    if (s.size() < at + size_t(bytes)) s.resize(at + size_t(bytes), '\0');
    for (int i = 0; i < bytes; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  }

 private:
  // Types in first-seen order, named ones first; one name directory per
  // resource with a single language entry.
  std::string ResourceSection() const {
    std::vector<std::vector<const TTestResource*>> types;
    auto sameType = [](const TTestResource& a, const TTestResource& b) {
      return a.TypeName == b.TypeName && (!a.TypeName.empty() || a.TypeId == b.TypeId);
    };
    for (int pass = 0; pass < 2; ++pass)
      for (const TTestResource& r : Resources) {
        if (r.TypeName.empty() == (pass == 0)) continue;
        bool found = false;
        for (auto& t : types)
          if (sameType(*t[0], r)) t.push_back(&r), found = true;
        if (!found) types.push_back({&r});
      }
    // Offsets: root, type directories, name directories, data entries, strings, data.
    uint32_t at = 16 + 8 * uint32_t(types.size());
    std::vector<uint32_t> typeDirs, nameDirs, dataEntries, strings;
    for (auto& t : types) typeDirs.push_back(at), at += 16 + 8 * uint32_t(t.size());
    for (auto& t : types)
      for (size_t k = 0; k < t.size(); ++k) nameDirs.push_back(at), at += 16 + 8;
    for (auto& t : types)
      for (size_t k = 0; k < t.size(); ++k) dataEntries.push_back(at), at += 16;
    for (auto& t : types) {
      strings.push_back(at);
      if (!t[0]->TypeName.empty()) at += 2 + 2 * uint32_t(t[0]->TypeName.size());
    }
    at = (at + 3) & ~3u;
    std::string s(at, '\0');
    uint32_t named = 0;
    for (auto& t : types) named += t[0]->TypeName.empty() ? 0 : 1;
    Put(s, 12, named, 2);
    Put(s, 14, uint32_t(types.size()) - named, 2);
    size_t resource = 0;
    for (size_t i = 0; i < types.size(); ++i) {
      const TTestResource& first = *types[i][0];
      const uint32_t entry = 16 + 8 * uint32_t(i);
      if (first.TypeName.empty()) {
        Put(s, entry, first.TypeId, 4);
      } else {
        Put(s, entry, 0x80000000u | strings[i], 4);
        Put(s, strings[i], uint32_t(first.TypeName.size()), 2);
        for (size_t c = 0; c < first.TypeName.size(); ++c)
          Put(s, strings[i] + 2 + 2 * c, uint8_t(first.TypeName[c]), 2);
      }
      Put(s, entry + 4, 0x80000000u | typeDirs[i], 4);
      Put(s, typeDirs[i] + 14, uint32_t(types[i].size()), 2);
      for (size_t k = 0; k < types[i].size(); ++k, ++resource) {
        const uint32_t nameEntry = typeDirs[i] + 16 + 8 * uint32_t(k);
        Put(s, nameEntry, types[i][k]->NameId, 4);
        Put(s, nameEntry + 4, 0x80000000u | nameDirs[resource], 4);
        Put(s, nameDirs[resource] + 14, 1, 2);
        Put(s, nameDirs[resource] + 16, 0x409, 4);
        Put(s, nameDirs[resource] + 20, dataEntries[resource], 4);
        const uint32_t dataAt = uint32_t(s.size());
        s += types[i][k]->Data;
        s.resize((s.size() + 3) & ~size_t(3), '\0');
        Put(s, dataEntries[resource], kRva + dataAt, 4);
        Put(s, dataEntries[resource] + 4, uint32_t(types[i][k]->Data.size()), 4);
      }
    }
    return s;
  }
};

}  // namespace qtx::test
