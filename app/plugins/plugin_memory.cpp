/*
 * Keeps plug-in memory as pairs of a small header and a separately allocated byte array, with the
 * headers of live blocks in one set under one mutex. Creating a block enters it there, disposing
 * takes it out, and the other calls look the handle up before touching it. A handle is the
 * header's address, so it stays valid when a resize moves the bytes.
 */
#include "plugins/plugin_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace qtx {

namespace {

// The block's address comes first, so that the handle (the address of this
// field) dereferences to the bytes.
struct TPluginBlock {
  char* Bytes = nullptr;
  int32_t Size = 0;
  int32_t Locks = 0;
};

// Held for each use of the set and of a block's fields. It is not recursive, so the exported
// functions must not call one another while holding it.
std::mutex gBlocksLock;
std::unordered_set<TPluginBlock*>& Blocks() {
  static std::unordered_set<TPluginBlock*> blocks;
  return blocks;
}

// Call with gBlocksLock held. The address is only compared, not read through, until the set has
// confirmed it.
TPluginBlock* Find(const void* h) {
  auto* block = static_cast<TPluginBlock*>(const_cast<void*>(h));
  return h && Blocks().count(block) ? block : nullptr;
}

}  // namespace

PIHandle NewPluginHandle(int32_t size) {
  if (size < 0) return nullptr;
  // One byte at least, so that a locked empty block still has an address.
  char* bytes = static_cast<char*>(std::calloc(size_t(size) + 1, 1));
  if (!bytes) return nullptr;
  auto* block = new TPluginBlock{bytes, size, 0};
  std::lock_guard<std::mutex> lock(gBlocksLock);
  Blocks().insert(block);
  return &block->Bytes;
}

void DisposePluginHandle(PIHandle h) {
  std::lock_guard<std::mutex> lock(gBlocksLock);
  TPluginBlock* block = Find(h);
  if (!block) return;
  Blocks().erase(block);
  std::free(block->Bytes);
  delete block;
}

bool IsPluginHandle(const void* h) {
  std::lock_guard<std::mutex> lock(gBlocksLock);
  return Find(h) != nullptr;
}

int32_t PluginHandleSize(PIHandle h) {
  std::lock_guard<std::mutex> lock(gBlocksLock);
  const TPluginBlock* block = Find(h);
  return block ? block->Size : 0;
}

bool SetPluginHandleSize(PIHandle h, int32_t size) {
  if (size < 0) return false;
  std::lock_guard<std::mutex> lock(gBlocksLock);
  TPluginBlock* block = Find(h);
  if (!block) return false;
  char* bytes = static_cast<char*>(std::realloc(block->Bytes, size_t(size) + 1));
  if (!bytes) return false;
  // Clears the spare byte too: growing from 4 to 10 zeroes 10 - 4 + 1 = 7 bytes.
  if (size > block->Size) std::memset(bytes + block->Size, 0, size_t(size - block->Size) + 1);
  block->Bytes = bytes;
  block->Size = size;
  return true;
}

char* LockPluginHandle(PIHandle h) {
  std::lock_guard<std::mutex> lock(gBlocksLock);
  TPluginBlock* block = Find(h);
  if (!block) return nullptr;
  ++block->Locks;
  return block->Bytes;
}

void UnlockPluginHandle(PIHandle h) {
  std::lock_guard<std::mutex> lock(gBlocksLock);
  TPluginBlock* block = Find(h);
  if (block && block->Locks > 0) --block->Locks;
}

int LivePluginHandles() {
  std::lock_guard<std::mutex> lock(gBlocksLock);
  return int(Blocks().size());
}

}  // namespace qtx
