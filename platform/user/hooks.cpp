// Hooks: WH_JOURNALPLAYBACK replaces the input stage, WH_GETMESSAGE sees every
// message GetMessage and PeekMessage hand out. Newest hook first.
#include <algorithm>

#include "platform/user/wm.h"

namespace {
using HOOK = HOOKREC;
auto& hooks = wm_state.hooks;
auto& next_serial = wm_state.lasting.next_hook_serial;

// The handle is the serial, not an address, because records shift as hooks are inserted and
// erased.
HHOOK handle_of(const HOOK& h) { return reinterpret_cast<HHOOK>(h.serial); }
}  // namespace

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE, DWORD)
{
  if (!proc || (id != WH_JOURNALPLAYBACK && id != WH_GETMESSAGE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  hooks.insert(hooks.begin(), HOOK{next_serial++, id, proc});
  // Told only after the list has changed, so journal_active already gives the new answer.
  if (id == WH_JOURNALPLAYBACK) journal_hooks_changed();
  return handle_of(hooks.front());
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const HOOK& h) { return handle_of(h) == hook; });
  if (it == hooks.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  // Read before the erase, which invalidates the iterator.
  bool journal = it->id == WH_JOURNALPLAYBACK;
  hooks.erase(it);
  if (journal) journal_hooks_changed();
  return TRUE;
}

// Looks for the next older hook of the same kind. With serials 3 and 1 for WH_GETMESSAGE and 2 for
// journal playback, passing 3 skips 2 and runs 1. A hook already removed, or the oldest of its
// kind, gets 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const HOOK& h) { return handle_of(h) == hook; });
  if (it == hooks.end()) return 0;
  int id = it->id;
  for (++it; it != hooks.end(); ++it)
    if (it->id == id) return it->proc(code, wParam, lParam);
  return 0;
}

bool has_hooks(int id)
{
  return std::any_of(hooks.begin(), hooks.end(), [&](const HOOK& h) { return h.id == id; });
}

// Runs just the newest hook of the kind; older ones get their turn only if it calls
// CallNextHookEx.
LRESULT call_hooks(int id, int code, WPARAM wParam, LPARAM lParam)
{
  for (const HOOK& h : hooks)
    if (h.id == id) return h.proc(code, wParam, lParam);
  return 0;
}

bool journal_active() { return has_hooks(WH_JOURNALPLAYBACK); }

void remove_journal_hooks()
{
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](const HOOK& h) { return h.id == WH_JOURNALPLAYBACK; }),
              hooks.end());
  journal_hooks_changed();
}
