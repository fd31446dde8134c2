// The movable memory blocks a plug-in gets from its host: the handles and
// buffers of the filter record's procedures, its parameter block and its
// private data. Every block is zero-filled and known to the host's table,
// so a handle a plug-in passes back is checked before it is used: an unknown
// or freed handle is ignored (sizes read as 0, locks give none).
//
// A handle points at its block's address (*handle is the block's bytes), as
// plug-ins written for movable memory expect.
#pragma once

#include <cstdint>

#include "plugins/plugin_api.h"

namespace qtx {

// A new zero-filled block; nullptr for a negative size or when memory is short.
PIHandle NewPluginHandle(int32_t size);
// Frees a block (unlocking it first); nothing for an unknown handle.
void DisposePluginHandle(PIHandle h);
// True for a live block of the table.
bool IsPluginHandle(const void* h);
// Its size; 0 for an unknown handle.
int32_t PluginHandleSize(PIHandle h);
// Resizes a block, keeping its bytes and zero-filling new ones; false (block
// unchanged) when it cannot be done.
bool SetPluginHandleSize(PIHandle h, int32_t size);
// The block's address (counting the lock); nullptr for an unknown handle.
char* LockPluginHandle(PIHandle h);
void UnlockPluginHandle(PIHandle h);
// Number of live blocks (for tests).
int LivePluginHandles();

}  // namespace qtx
