// The program's menu binder: the frame's APPMENU bound to the editor's
// variables, its choices and the APPLNKEYS bindings giving the commands the
// loop runs, the recent files and the frame's title.
#pragma once

#include "platform/base/types.h"

class MENUBINDER;

// Null until the shell made it (and in tests without a frame).
MENUBINDER* program_menus();

// The command of the message just handled, 0 when none.
int menu_take_command();
void menu_set_title(const char* file_name, int flags);
// Null past the count of recent files shown.
const char* menu_recent_file(int index);

// The key that gave the command being taken, 0 for a menu choice: the loop's
// command has it after the key itself was consumed.
extern WORD command_key;
