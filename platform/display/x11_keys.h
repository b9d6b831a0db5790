// X key symbols to the Windows virtual-key codes the program expects.
#pragma once

#include "platform/base/types.h"

struct X11_KEY {
  UINT vk = 0;            // 0 when the key means nothing to the program
  bool extended = false;  // the lParam extended-key bit (right-hand Ctrl/Alt, the cursor block, ...)
};

// `sym` is the key's unshifted symbol (level 0), so Shift+1 is still VK '1'.
// `shifted` is the symbol for the current modifiers, used for the keypad,
// whose keys change meaning with Num Lock.
X11_KEY x11_key_from_keysym(unsigned long sym, unsigned long shifted);
