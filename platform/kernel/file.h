// Files with Win32 share modes and byte-range locks, over open-file-description
// (OFD) locks. A handle's share mode is a set of OFD locks on bytes far beyond
// any file's end, so an exclusive open keeps every other open out, in this
// process and in others. LockFile takes a non-blocking OFD write lock: two
// handles of one process conflict, as on Windows, and closing some other
// descriptor of the file does not drop it, as a classic POSIX lock would.
// Programs that take no OFD locks see none of this.
#pragma once

#include <cstdint>

#include "platform/base/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Opens or creates a file. share 0 is exclusive: the open fails with
// ERROR_SHARING_VIOLATION while another handle has the file open, and every
// later open fails while this one lives. A file with the read-only attribute
// is refused for writing (ERROR_ACCESS_DENIED), also for root.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, void* security, DWORD creation, DWORD flags,
                  HANDLE template_file);
BOOL CloseHandle(HANDLE file);

// A read at a place of its own. Only the offset is used: handles are synchronous.
struct OVERLAPPED {
  std::uintptr_t Internal = 0;
  std::uintptr_t InternalHigh = 0;
  DWORD Offset = 0;
  DWORD OffsetHigh = 0;
  HANDLE hEvent = nullptr;
};

// With an OVERLAPPED the read starts at its offset in one positioned read, and the
// handle's file pointer stays where it was.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
// The position moves by distance (high: the upper 32 bits, in and out, or null).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, DWORD* high);
// Data and metadata reach the disk before it returns.
BOOL FlushFileBuffers(HANDLE file);

// Non-blocking: ERROR_LOCK_VIOLATION while another handle holds any byte of the range.
BOOL LockFile(HANDLE file, DWORD offset_low, DWORD offset_high, DWORD count_low, DWORD count_high);
BOOL UnlockFile(HANDLE file, DWORD offset_low, DWORD offset_high, DWORD count_low, DWORD count_high);

// The read-only attribute is the absence of write permission: no write bit in
// the mode, or access() refusing a write (root passes access(), hence both).
DWORD GetFileAttributes(LPCSTR name);
// FILE_ATTRIBUTE_READONLY clears every write bit; without it the owner may write.
BOOL SetFileAttributes(LPCSTR name, DWORD attributes);

BOOL DeleteFile(LPCSTR name);
// Renames over an existing file only with MOVEFILE_REPLACE_EXISTING; with
// MOVEFILE_WRITE_THROUGH the folder is flushed so the new name survives a crash.
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);

// The descriptor behind a handle (for tests and memory-file readers), -1 when invalid.
int file_descriptor(HANDLE file);
// A handle over an open descriptor (a memfd, a pipe), which it takes over;
// shared, with the given access.
HANDLE handle_from_descriptor(int fd, DWORD access);
