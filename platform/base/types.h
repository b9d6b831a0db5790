// The Win32-shaped base types that TALO's code is written against.
// Handles are opaque pointers; message parameters are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Each handle name gets its own incomplete struct, so passing an HDC where an HWND is wanted does
// not compile, and no handle can be dereferenced. HGDIOBJ is separate as well: an HPEN needs a
// cast to become one.
#define TALO_DECLARE_HANDLE(name) \
  struct name##__;                \
  using name = name##__*

TALO_DECLARE_HANDLE(HWND);
TALO_DECLARE_HANDLE(HDC);
TALO_DECLARE_HANDLE(HINSTANCE);
TALO_DECLARE_HANDLE(HMENU);
TALO_DECLARE_HANDLE(HCURSOR);
TALO_DECLARE_HANDLE(HICON);
TALO_DECLARE_HANDLE(HGDIOBJ);
TALO_DECLARE_HANDLE(HPEN);
TALO_DECLARE_HANDLE(HBRUSH);
TALO_DECLARE_HANDLE(HFONT);
TALO_DECLARE_HANDLE(HBITMAP);
TALO_DECLARE_HANDLE(HRGN);
TALO_DECLARE_HANDLE(HMETAFILE);
TALO_DECLARE_HANDLE(HENHMETAFILE);
TALO_DECLARE_HANDLE(HHOOK);
TALO_DECLARE_HANDLE(HMODULE);
TALO_DECLARE_HANDLE(HACCEL);
TALO_DECLARE_HANDLE(HKEY);
TALO_DECLARE_HANDLE(HGLOBAL);

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
  // Both halves are cut to 16 bits first, so a negative low half cannot spill into the high one:
  // MAKELPARAM(-1, 2) gives 0x0002FFFF. Going through DWORD keeps the upper half of a 64-bit
  // LPARAM zero even when bit 31 is set.
  return static_cast<LPARAM>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi)
{
  return static_cast<WPARAM>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed 16-bit halves, as pointer coordinates are packed into an LPARAM.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
// The narrowing to 16 bits brings the sign back: 0xFFF60005 unpacks to x = 5 and y = -10, where
// HIWORD would give 65526.
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

constexpr COLORREF RGB(int r, int g, int b)
{
  // Red is the lowest byte: RGB(255, 128, 0) is 0x000080FF. A component beyond 255 loses its upper
  // bits and cannot carry into its neighbour.
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
  LONG x;
  LONG y;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

// Right and bottom are exclusive, as in Win32.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using HANDLE = void*;
using DWORD_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;

// Resource and atom names that are small integers travel in a name pointer.
inline LPCSTR MAKEINTRESOURCE(std::uintptr_t id) { return reinterpret_cast<LPCSTR>(id & 0xFFFF); }
inline LPCSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(atom)); }
// Looks at the pointer's value only. Null counts as an integer name too, so a false answer is what
// allows reading the name as text.
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
