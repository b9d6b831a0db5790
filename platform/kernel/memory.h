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

// Clipboard data comes back as a plain HANDLE, as in Win32.
inline LPVOID GlobalLock(HANDLE handle) { return GlobalLock(static_cast<HGLOBAL>(handle)); }
inline BOOL GlobalUnlock(HANDLE handle) { return GlobalUnlock(static_cast<HGLOBAL>(handle)); }
inline std::size_t GlobalSize(HANDLE handle) { return GlobalSize(static_cast<HGLOBAL>(handle)); }
inline HGLOBAL GlobalFree(HANDLE handle) { return GlobalFree(static_cast<HGLOBAL>(handle)); }
