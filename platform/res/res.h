// Resources compiled into the program: .rc scripts built by windres into .res
// images at build time, embedded as byte arrays and registered here under an
// instance (the platform's own set, with the alert icons and OBM_CLOSE, under
// null). Names and types compare without regard to ASCII case, as windres
// upper-cases names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

TALO_DECLARE_HANDLE(HRSRC);

inline const LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline const LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline const LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline const LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline const LPCSTR RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline const LPCSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

inline const LPCSTR OBM_CLOSE = MAKEINTRESOURCE(32754);
inline const LPCSTR OBM_CHECK = MAKEINTRESOURCE(32760);
// The check mark of a disabled box (lighter), for the stock check boxes.
inline const LPCSTR OBM_LIGHTCHECK = MAKEINTRESOURCE(32761);

// One resource of a .res image: type and name each an ordinal or a name
// (ordinal 0), the data inside the image.
struct RES_ENTRY {
  WORD type_id = 0;
  std::string type_name;
  WORD name_id = 0;
  std::string name;
  WORD language = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// Walks a 32-bit .res image. A header or data that runs past the end, or a
// header size that does not hold its fields, refuses the whole set: false,
// with `error` naming the offset.
bool read_res(const BYTE* image, std::size_t size, std::vector<RES_ENTRY>& out, std::string& error);

// Registers an image under an instance; the bytes must live as long as the
// program (the generated arrays do). A refused image registers nothing.
bool register_resources(HINSTANCE instance, const BYTE* image, std::size_t size, std::string* error = nullptr);
// Registers a set of the program's own (the platform's, the framework's) once under
// the instance: again with the same image and instance it does nothing.
bool register_program_resources(HINSTANCE instance, const BYTE* image, std::size_t size);
// Forgets every image registered under the instance by register_resources (tests);
// the program's own sets stay.
void unregister_resources(HINSTANCE instance);

// The platform's own set, registered under null on first use of any lookup.
void register_platform_resources();

// The module of a resource is the instance it was registered under.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
// The entry behind a found resource (its data and size), or null.
const RES_ENTRY* resource_entry(HRSRC resource);

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// A bitmap resource by name or number; a 1-bit DIB whose two colours are black
// and white becomes a monochrome bitmap (BitBlt then colours it with the text
// and background colours), any other a colour bitmap. The caller deletes it.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// A bitmap from the bytes of a DIB (BITMAPINFOHEADER, colour table, rows), or null.
HBITMAP bitmap_from_dib(const BYTE* dib, std::size_t size);

// Icons of the resources: shared for the program, DestroyIcon of one is harmless.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
// Size and ARGB pixels (top row first, alpha 0 where the mask is set) of an
// icon, for the display's window icon; false for no icon.
bool icon_pixels(HICON icon, int* width, int* height, std::vector<DWORD>* argb);
