// Global atoms: small numbers (0xC000-0xFFFF) for strings, shared by this
// user's TALO-layer processes through a table in the per-user runtime
// directory. Names compare without regard to case. An atom lives until it has
// been deleted as often as it was added; it outlives the process that added it
// (the demo launcher reads an atom that TALO added before it closed). Integer
// atoms written "#123" or given as MAKEINTATOM below 0xC000 are their own value.
#pragma once

#include "platform/base/types.h"

ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom);  // 0 on success, the atom otherwise
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
