// The headless display: a virtual screen of fixed size and resolution, no
// server. Tests drive it by queueing raw input exactly as a device would.
#pragma once

#include "platform/display/backend.h"

constexpr int HEADLESS_SCREEN_WIDTH = 1280;
constexpr int HEADLESS_SCREEN_HEIGHT = 1024;
constexpr int HEADLESS_DPI = 96;

// Queues a device event that happens `delay_ms` after now on the program's
// clock (the test clock when one is set). The event's own time is ignored.
// Key events keep the pointer's position; move and button events set it.
void headless_queue_input(RAW_EVENT event, DWORD delay_ms = 0);

// Shorthands over headless_queue_input.
void headless_key(UINT vk, bool down, DWORD delay_ms = 0);
void headless_button(MOUSE_BUTTON button, bool down, POINT screen, DWORD delay_ms = 0);
void headless_move(POINT screen, DWORD delay_ms = 0);

// How often a top-level window's image has been presented (tests of the
// "shown by the next queue call" rule).
int headless_present_count(HWND hwnd);
// The shape last set over a window (null when hidden or never set).
const CURSOR_SHAPE* headless_cursor();
// The window the last grab_input named (null when released).
HWND headless_grab();
// Makes the headless screen an 8-bit palette screen (8) or a full-colour one
// (32, as it starts): device contexts report it (gdi_set_screen_bits).
void headless_set_screen_bits(int bits);
