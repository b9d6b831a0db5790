// Key tables: scan codes, key names and the characters of a US keyboard.
#pragma once

#include "platform/base/types.h"

UINT scan_code_of(UINT vk);
bool extended_by_default(UINT vk);
// The character a key gives with the given modifiers, 0 for none.
unsigned char key_char(UINT vk, bool shift, bool ctrl, bool alt, bool caps);
const char* key_name(UINT scan, bool extended, bool ignore_side);
UINT vk_of_scan(UINT scan, bool extended);
