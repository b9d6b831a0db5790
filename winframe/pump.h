// pump_message: the one message pump through which the editor's loop, the
// pointer trackers and every long operation take their input, and the
// program-wide variables it keeps about the latest message taken.
#pragma once

#include "foundation/ipoint.h"
#include "platform/base/types.h"

// Flags of pump_message.
constexpr int PUMP_YIELD = 0x01;     // GetMessage, or PeekMessage without PM_NOYIELD
constexpr int PUMP_WAIT = 0x02;      // wait for a message
constexpr int PUMP_TRACKERS = 0x04;  // feed the pointer trackers
constexpr int PUMP_DISPATCH = 0x08;
constexpr int PUMP_KEEP_KEYS = 0x10;   // leave key-down messages undispatched
constexpr int PUMP_KEEP_MOUSE = 0x20;  // leave mouse messages undispatched

// shift_state bits.
constexpr WORD SHIFT_DOWN = 0x8000;
constexpr WORD CTRL_DOWN = 0x2000;
constexpr WORD ALT_DOWN = 0x4000;

// macro_state values; 5, 7 and 8 (the end states of a playback) count as idle.
constexpr int MACRO_IDLE = 0;
constexpr int MACRO_RECORDING = 2;
constexpr int MACRO_PLAYING = 4;
constexpr int MACRO_COMPLETED = 5;
constexpr int MACRO_CANCELLED = 7;
constexpr int MACRO_ABORTED = 8;

// What the pump keeps about the latest message taken, in one record that
// reset_pump_state starts over; the program-wide names below stand for its
// fields.
struct PUMPSTATE {
  WORD shift_state = 0;
  WORD last_key = 0;    // shift_state | virtual key of the latest key-down; 0 when none
  POINT pointer_pos{};  // frame client coordinates
  WORD pointer_in_frame = 0;
  WORD button_left = 0;
  WORD button_right = 0;
  WORD button_middle = 0;
  WORD replayed_pointer = 0;  // the macro player supplied the pointer position
  // The world point the macro player supplies while replayed_pointer is set;
  // pointer trackers take it unchanged.
  IPOINT replayed_point{};
  int macro_state = MACRO_IDLE;
};

// What the macro player sets for a played event travels with its message
// (GetMessageExtraInfo); the pump applies it when it takes the message.
constexpr LPARAM PLAYED_STATE_MARK = static_cast<LPARAM>(1) << 40;
inline LPARAM played_state(WORD shift, WORD key, WORD replayed)
{
  return PLAYED_STATE_MARK | static_cast<LPARAM>(shift) | (static_cast<LPARAM>(key) << 16) |
         (static_cast<LPARAM>(replayed ? 1 : 0) << 32);
}

extern PUMPSTATE pump_state;
void reset_pump_state();

extern WORD& shift_state;
extern WORD& last_key;
extern POINT& pointer_pos;
extern WORD& pointer_in_frame;
extern WORD& button_left;
extern WORD& button_right;
extern WORD& button_middle;
extern WORD& replayed_pointer;
extern IPOINT& replayed_point;
extern int& macro_state;

// Takes at most one message; returns its id, or 0 when none was taken.
UINT pump_message(int flags, DWORD timeout_ms);

UINT wait_message();
void wait_buttons_released();
void drain_messages();
int escape_pressed();
int escape_pressed_yield();

// Called once per step by the editor's drawing loops and the trackers'
// auto-scroll loops.
void empty_loop_hook();
void empty_scroll_hook();
