// System utilities about windows, the screen, the clipboard and text on it:
// placement (centring, fitting into the work area, positions kept in the
// settings under "Window Positions"), finding the program's windows, and
// measuring and shortening texts in a window's font.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

// The top-left corner that centres window over reference (the screen when
// null), kept on the screen; sizes are taken inclusively (right - left + 1).
void centre_window_pos(HWND window, HWND reference, int* x, int* y);
// Moves or shrinks the rectangle into the work area; 1 when it was inside already.
int fit_rect_to_screen(RECT* rect);
// Unless the window is minimised, keeps its screen rectangle under "Window
// Positions", named by the title's letters and digits.
void save_window_pos(HWND window, const char* title);
// Puts the window where it was saved (fitted to the screen, without activating
// it or changing its z-order); false when nothing was saved for the title.
bool restore_window_pos(HWND window, const char* title);
// The value name a title is kept under: its letters and digits.
void window_pos_name(char* out, std::size_t size, const char* title);
// The child's window rectangle in the parent's client coordinates.
void child_window_rect(HWND parent, HWND child, RECT* rect);
// The first top-level window of the instance (when given) and class (when given).
HWND find_app_window(HINSTANCE instance, const char* class_name);
// Hands one data handle to the clipboard in the format, with the frame window
// as the owner; false when a step failed (the clipboard is closed again).
bool put_clipboard_data(UINT format, HANDLE data);

// Whether a DC made from the driver, device and port named in the DEVNAMES
// block takes the device mode; false when either handle is null or the block
// does not hold its three names.
bool printer_setup_valid(HGLOBAL names, HGLOBAL mode);

// 2 to the power of bits per pixel times planes (a screen information context
// when dc is null); 64 bits, as a 32-bit screen has 2^32 colours.
std::uint64_t dc_colour_count(HDC dc);

// The width and height of text on one line, no prefix processing, in the font
// given, else the window's, else the system font; "ABCpq^" for a null text.
SIZE measure_text(const char* text, HFONT font, HWND window, bool external_leading);
// The path, shortened to fit the width in the window's font by putting "..."
// for folders after the first separator; false when even the shortest form
// does not fit (out then holds that form). out holds size bytes.
bool fit_path_text(HWND window, char* out, std::size_t size, const char* path, int width);
