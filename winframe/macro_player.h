// What the per-window players share: setting the next event of a command.
#pragma once

#include "platform/base/types.h"
#include "platform/user/user.h"
#include "winframe/macro_file.h"

// A mouse event at a screen point after `delay` ms; `window` null keeps the
// event's window.
void macro_event(MACROCMD& cmd, UINT message, POINT screen, DWORD delay, HWND window);
// A key event of the virtual key with its scan code and a repeat count of 1.
void macro_key_event(MACROCMD& cmd, UINT message, UINT vk, DWORD delay, HWND window);
// A pause of `ms`.
void macro_pause(MACROCMD& cmd, DWORD ms);
POINT window_centre(HWND window);
bool pointer_at(POINT screen);

class MENUBINDER;
// The application's menu binder, through which MENUCMD lines find their menu
// path and run their command; the editor's start-up installs it.
void macro_set_menu_binder(MENUBINDER* binder);

// Runs a menu command instead of the menu binder (tests); null: the binder,
// else the frame gets it as WM_COMMAND.
using MACRO_COMMAND_HOOK = void (*)(int command);
extern MACRO_COMMAND_HOOK macro_command_hook;
