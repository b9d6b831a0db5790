/*
 * Hands out heap blocks behind opaque handles. A handle is the address of a small header that
 * points to a separate data buffer, so the buffer can be replaced while the handle stays valid.
 * Functions taking a handle check its magic first and return their failure value on a mismatch.
 */
#include "platform/kernel/memory.h"

#include <cstring>
#include <new>

#include "platform/base/clock.h"
#include "platform/base/constants.h"

namespace {
constexpr std::uint32_t block_magic = 0x474D454D;  // "GMEM"

struct BLOCK {
  std::uint32_t magic = block_magic;
  std::size_t size = 0;
  int locks = 0;
  char* data = nullptr;
};

BLOCK* block_of(HGLOBAL handle)
{
  auto* b = reinterpret_cast<BLOCK*>(handle);
  if (!b || b->magic != block_magic) return nullptr;
  return b;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
  auto* b = new (std::nothrow) BLOCK;
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Zero bytes still allocates one, so null means only failure; the trailing () zeroes the buffer.
  b->data = new (std::nothrow) char[bytes ? bytes : 1]();
  if (!b->data) {
    delete b;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->size = bytes;
  return reinterpret_cast<HGLOBAL>(b);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, UINT)
{
  BLOCK* b = block_of(handle);
  if (!b) return nullptr;
  char* data = new (std::nothrow) char[bytes ? bytes : 1]();
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Growing 4 bytes to 10 copies 4 and leaves 6 zero. Pointers from an earlier GlobalLock end with
  // the old buffer.
  std::memcpy(data, b->data, b->size < bytes ? b->size : bytes);
  delete[] b->data;
  b->data = data;
  b->size = bytes;
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle)
{
  BLOCK* b = block_of(handle);
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
  BLOCK* b = block_of(handle);
  if (!b || b->locks == 0) return FALSE;
  // After two locks, the first unlock returns TRUE and the second FALSE.
  return --b->locks > 0;
}

std::size_t GlobalSize(HGLOBAL handle)
{
  BLOCK* b = block_of(handle);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
  BLOCK* b = block_of(handle);
  if (!b) return handle;
  b->magic = 0;
  delete[] b->data;
  delete b;
  return nullptr;
}
