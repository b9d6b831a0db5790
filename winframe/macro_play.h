// Macro playback: the engine reads a macro file one command at a time, asks
// the named window's macro_play for one input event at a time and feeds the
// events to the window layer through a journal-playback hook, so that the
// program reacts to them as to a user.
#pragma once

#include "platform/base/types.h"
#include "platform/user/user.h"
#include "winframe/macro_file.h"

// playproc's own codes, beside the journal's HC_GETNEXT, HC_SKIP,
// HC_SYSMODALON and HC_SYSMODALOFF.
constexpr int HC_INIT = 0x400;      // wParam start mode, lParam file name; 1 when playing
constexpr int HC_TERM = 0x401;      // wParam 1: the hook is already gone; lParam end state
constexpr int HC_NEXTMOVE = 0x403;  // wParam 1 starts a pointer move, 0 goes on with it
constexpr int HC_NEXTCMD = 0x404;   // 1, or 0 at the end of the file
constexpr int HC_SUSPEND = 0x405;   // wParam 1 removes both hooks, 0 puts them back

// Start modes: the low 16 bits are the SPEED percentage.
constexpr int MACRO_SKIPDIALOGS = 0x10000;
constexpr int MACRO_SKIPMOVES = 0x20000;
constexpr int MACRO_DIRECT = 0x40000;
constexpr int MACRO_START_NORMAL = 100;
// The fast command: at once, without boxes or moves, menus and lists direct.
constexpr int MACRO_START_FAST = MACRO_SKIPDIALOGS | MACRO_SKIPMOVES | MACRO_DIRECT;

// The one command record the players fill.
extern MACROCMD macro_cmd;

LRESULT playproc(int code, WPARAM wParam, LPARAM lParam);
LRESULT macro_getmsg_hook(int code, WPARAM wParam, LPARAM lParam);

// Null asks with the file chooser; a file that cannot be opened is reported.
void macro_play_start(const char* file_name, int start_mode);
// Ends a recording or a playback; macro_state becomes 0.
void macro_stop();
// Runs another program (by argument vector, never a shell) during recording
// or playback and waits until its frame window has closed.
void macro_execute(const char* command_line, const char* program_name);
// Waits; on the test clock the clock moves.
void macro_delay(DWORD ms);
// The DIALOG box: 1 when the user ended it with Escape.
WORD macro_message_box(MACROCMD& cmd, const char* title, const char* text, DWORD display_ms);

// How long the engine has produced only busy ticks (a modal form inside a
// played command waits for input that cannot come); 0 when it is not.
DWORD macro_busy_time();
// The line of the macro file read last, for a report of where playback stood.
const char* macro_last_line();
