// Global memory blocks, the currency of the clipboard: a handle owns a block
// that GlobalLock makes addressable. Blocks never move here, but callers still
// lock and unlock them.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL handle);
BOOL GlobalUnlock(HGLOBAL handle);
std::size_t GlobalSize(HGLOBAL handle);
HGLOBAL GlobalFree(HGLOBAL handle);  // null on success
