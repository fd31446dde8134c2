/*
 * Removes entries from the table, grows it and orders entries for a bulk fill. Slot counts are
 * powers of two, so a hash masked with size - 1 gives an entry's home. SortByHome uses the current
 * mask, so Build must reserve room before it sorts.
 */
#include "text/name_table.h"

namespace qtx {

void TNameTable::Erase(TNameSlot& slot) {
  const size_t mask = Slots.size() - 1;
  size_t i = size_t(&slot - Slots.data());
  Slots[i].Index = kFreeSlot;
  --Count;
  // Entries after the gap move into it unless their home lies between the
  // gap and where they are.
  for (size_t j = (i + 1) & mask; Slots[j].Index != kFreeSlot; j = (j + 1) & mask) {
    const size_t home = Slots[j].Hash & mask;
    // The second form handles a probe that wraps: with 16 slots, gap 14, entry at 1 and home 15,
    // the entry stays.
    const bool stays = i < j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    Slots[i] = Slots[j];
    Slots[j].Index = kFreeSlot;
    i = j;
  }
}

void TNameTable::Reserve(size_t count) {
  size_t size = std::max<size_t>(16, Slots.size());
  while (size < 2 * count) size *= 2;
  if (size > Slots.size()) Grow(size);
}

void TNameTable::Grow(size_t size) {
  std::vector<TNameSlot> old = std::exchange(Slots, std::vector<TNameSlot>(size));
  const size_t mask = size - 1;
  for (const TNameSlot& slot : old) {
    if (slot.Index == kFreeSlot) continue;
    size_t i = slot.Hash & mask;
    while (Slots[i].Index != kFreeSlot) i = (i + 1) & mask;
    Slots[i] = slot;
  }
}

void TNameTable::SortByHome(std::vector<TNameSlot>& entries) const {
  const size_t mask = Slots.size() - 1;
  std::vector<TNameSlot> sorted(entries.size());
  for (unsigned shift = 0; (mask >> shift) != 0; shift += 11) {
    std::vector<size_t> start(2049, 0);
    // Counting one place up makes the running sum give each digit's first position.
    for (const TNameSlot& e : entries) ++start[((e.Hash & mask) >> shift & 2047) + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (const TNameSlot& e : entries) sorted[start[(e.Hash & mask) >> shift & 2047]++] = e;
    entries.swap(sorted);
  }
}

}  // namespace qtx
