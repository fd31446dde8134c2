// A hash table of names held elsewhere (the lines of a text, the entries of a
// list): each entry is the name's hash and indexes that say where the name
// is; the caller's match compares the names themselves. Open addressing with
// linear probing, at most half full.
//
// A table of many names is best filled in bulk (Build): the entries go in in
// the order of their slots, so that even millions of names cost no cache miss
// each; entries of one name keep the order they were given in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "text/text_codec.h"

namespace qtx {

inline constexpr uint32_t kFreeSlot = UINT32_MAX;

// Twelve bytes: a table of millions of names stays as small as it can, so
// that a lookup in it costs one cache line and not more.
struct TNameSlot {
  uint32_t Hash = 0;
  uint32_t Index = kFreeSlot;  // kFreeSlot: an empty slot
  uint32_t Sub = 0;
};

// Spreads the bits of a hash over the whole word, so that the table's low
// bits are as good as its high ones.
inline uint64_t MixNameHash(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// The hash of a name as SameText compares names, ready for a table.
inline uint32_t NameTableHash(std::string_view name) { return uint32_t(MixNameHash(TSameTextHash()(name))); }
// The hash of a name within a group (a section, a gallery) given by its index.
inline uint32_t GroupedNameHash(uint32_t group, uint32_t nameHash) {
  return uint32_t(MixNameHash(nameHash + (uint64_t(group) + 1) * 0x9E3779B97F4A7C15ull));
}

class TNameTable {
 public:
  std::vector<TNameSlot> Slots;
  size_t Count = 0;

  // The slot holding an entry the match accepts, or the empty slot where an
  // entry of that hash goes (the table grows first when it must).
  template <typename Match>
  TNameSlot& Probe(uint32_t hash, Match match) {
    if ((Count + 1) * 2 > Slots.size()) Grow(std::max<size_t>(16, Slots.size() * 2));
    const size_t mask = Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      TNameSlot& slot = Slots[i];
      if (slot.Index == kFreeSlot || (slot.Hash == hash && match(slot))) return slot;
    }
  }
  template <typename Match>
  const TNameSlot* Find(uint32_t hash, Match match) const {
    if (Slots.empty()) return nullptr;
    const size_t mask = Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const TNameSlot& slot = Slots[i];
      if (slot.Index == kFreeSlot) return nullptr;
      if (slot.Hash == hash && match(slot)) return &slot;
    }
  }
  // Removes the entry in the slot, moving later entries back into place.
  void Erase(TNameSlot& slot);
  // Room for `count` entries without growing again.
  void Reserve(size_t count);
  void Grow(size_t size);

  // Puts the entries in, in the order of their slots. An entry whose name is
  // there already (match(held slot, entry) says so) is not put in: again(held
  // slot, entry) is called instead, for the entries of a name in the order
  // they were given.
  template <typename Match, typename Again>
  void Build(std::vector<TNameSlot> entries, Match match, Again again) {
    Reserve(Count + entries.size());
    SortByHome(entries);
    for (const TNameSlot& e : entries) {
      TNameSlot& slot = Probe(e.Hash, [&](const TNameSlot& held) { return match(held, e); });
      if (slot.Index == kFreeSlot) {
        slot = e;
        ++Count;
      } else {
        again(slot, e);
      }
    }
  }

 private:
  // Sorts entries by the slot where each belongs, keeping their order
  // otherwise (radix sort, eleven bits a pass).
  void SortByHome(std::vector<TNameSlot>& entries) const;
};

// For `count` names (name(i) gives each), the index of the first name equal
// to each without regard to case: first[i] == i for the first of a name.
// `group(i)`, when given, sets names apart: equal names of different groups
// differ.
template <typename Name, typename Group>
std::vector<uint32_t> FirstOfEachName(size_t count, Name name, Group group) {
  std::vector<uint32_t> first(count);
  std::vector<TNameSlot> entries(count);
  for (size_t i = 0; i < count; ++i) {
    first[i] = uint32_t(i);
    entries[i] = TNameSlot{GroupedNameHash(group(i), uint32_t(TSameTextHash()(name(i)))), uint32_t(i), 0};
  }
  TNameTable table;
  table.Build(
      std::move(entries),
      [&](const TNameSlot& held, const TNameSlot& e) {
        return group(held.Index) == group(e.Index) && SameText(name(held.Index), name(e.Index));
      },
      [&](const TNameSlot& held, const TNameSlot& e) { first[e.Index] = held.Index; });
  return first;
}

template <typename Name>
std::vector<uint32_t> FirstOfEachName(size_t count, Name name) {
  return FirstOfEachName(count, name, [](size_t) { return uint32_t(0); });
}

}  // namespace qtx
