// Working arrays beside the pixels in the pixels' own kind of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "gr32/bitmap32.h"

namespace qtx {

// Memory for large working arrays beside the pixels (a record per pixel, a
// list of points): pixel memory, in huge pages where the system has them,
// not a page fault per 4 KiB on its first touch (on a virtual machine each
// an exit to the host). Its pages come as they are first written, so that
// a loop that fills a large array a piece at a time, answering the user in
// between, also takes its memory a piece at a time.
template <class T>
struct TPixelMemoryAllocator {
  using value_type = T;
  TPixelMemoryAllocator() = default;
  template <class U>
  TPixelMemoryAllocator(const TPixelMemoryAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocatePixelMemory(n * sizeof(T), true));
  }
  void deallocate(T* p, size_t n) { FreePixelMemory(p, n * sizeof(T)); }
  friend bool operator==(const TPixelMemoryAllocator&, const TPixelMemoryAllocator&) { return true; }
};

}  // namespace qtx
