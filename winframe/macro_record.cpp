// Macro recording: each user action that matters for playing it back becomes
// one command line in the record file, timed from the line before.
#include "winframe/macro_record.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/coordio.h"
#include "foundation/fileutil.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/basewin.h"
#include "winframe/filesel.h"
#include "winframe/form.h"
#include "winframe/hooks.h"
#include "winframe/macro_play.h"
#include "winframe/messages.h"
#include "winframe/pump.h"
#include "winframe/winlist.h"

namespace {
// Open only while recording; null makes macro_record return without writing.
FILE* record_file = nullptr;
DWORD last_line_clock = 0;

BASEWIN* frame_object()
{
  // The frame's own object if it is set, else the object registered for the frame window;
  // macro_record uses it when called with a null window.
  return appln_data.frame ? static_cast<BASEWIN*>(appln_data.frame) : window_object(appln_data.frame_window);
}

// The object of a window, or of its nearest ancestor that has one (the edit
// child of a combo box records on the combo).
BASEWIN* object_or_ancestor(HWND window)
{
  for (HWND h = window; h; h = GetParent(h))
    if (BASEWIN* w = window_object(h)) return w;
  return nullptr;
}

// The tracker whose cross follows the pointer, with its window and position.
bool active_tracker(HWND* window, IPOINT* world)
{
  TRACKER_RING& ring = tracker_ring();
  TRACKER* t = ring.active();
  if (!t) return false;
  *window = ring.device_window(t);
  return *window && ring.world_position(t, world);
}

// Design units to thou, for the comments.
double thou(std::int32_t v) { return static_cast<double>(v) * program_unit_divisor / 2540.0; }

void modifier_letters(char out[4])
{
  // Three letters and a terminator: Ctrl and Alt held give "-CA".
  out[0] = (shift_state & SHIFT_DOWN) ? 'S' : '-';
  out[1] = (shift_state & CTRL_DOWN) ? 'C' : '-';
  out[2] = (shift_state & ALT_DOWN) ? 'A' : '-';
  out[3] = 0;
}

void record_input(const MSG& m) { macro_record_input(m); }
}  // namespace

void macro_record(BASEWIN* window, int command, const char* comment, const char* types, ...)
{
  // Taken first, so the work of writing the line counts towards the next line's time and not this
  // one's. The unsigned difference also holds when the tick count wraps: from 0xFFFFFFF0 to 0x10
  // is 32 ms.
  DWORD now = GetTickCount();
  if (!record_file) return;
  BASEWIN* w = window ? window : frame_object();
  // Done before macro_name is read below, since the line is addressed by that name.
  name_all_windows();
  std::vector<MACROARG> args;
  va_list list;
  va_start(list, types);
  // The arguments must match types one for one; '%' and 'B' both read an int, so a truth value is
  // passed as an int.
  for (const char* t = types ? types : ""; *t; ++t) {
    MACROARG a;
    if (*t == '%' || *t == 'B') {
      a.value = va_arg(list, int);
    } else if (*t == '$') {
      a.text = va_arg(list, const char*);
    } else {
      // The list is closed before the error call, whatever that call does.
      va_end(list);
      macro_error("Unknown macro argument type: '%c'.", *t);
    }
    args.push_back(a);
  }
  va_end(list);
  std::string line =
      macro_format_line(w && w->macro_name ? w->macro_name : "", w ? w->macro_code() : 0, command,
                        now - last_line_clock, shift_state, types, args.data(), static_cast<int>(args.size()), comment);
  std::fprintf(record_file, "%s\n", line.c_str());
  // Flushed at each line, so the lines written so far are in the file if the program ends
  // abruptly.
  std::fflush(record_file);
  last_line_clock = now;
}

void macro_record_start(const char* file_name)
{
  std::string name = file_name ? file_name : "";
  if (name.empty()) {
    const char* chosen = choose_file_simple("Macro Record", "Macro files/*.mac", nullptr, nullptr, 2);
    // A cancelled choice returns before macro_stop, so a recording or playback already running
    // goes on.
    if (!chosen || !*chosen) return;
    name = chosen;
  }
  // Ends the earlier recording before the backups are made, as its file may be the very one chosen
  // now.
  macro_stop();
  // Must come before the fopen, which empties an existing file.
  rotate_backups(name.c_str(), "MB", 5);
  record_file = std::fopen(name.c_str(), "w");
  if (!record_file) {
    alert_error("Unable to open macro file for recording:\n%.400s", name.c_str());
    // The state and the input hook are set only after a successful open.
    return;
  }
  last_line_clock = GetTickCount();
  record_input_hook = record_input;
  macro_state = MACRO_RECORDING;
  if (appln_data.frame_window) PostMessage(appln_data.frame_window, MSG_MACRO_STATE, 0, MACRO_RECORDING);
}

void macro_record_stop()
{
  if (record_file) std::fclose(record_file);
  record_file = nullptr;
  // macro_stop also ends playbacks, so a state other than recording is left alone.
  if (macro_state == MACRO_RECORDING) macro_state = MACRO_IDLE;
}

void macro_record_restart_clock() { last_line_clock = GetTickCount(); }

void macro_record_command(int command, WORD key)
{
  if (macro_state != MACRO_RECORDING) return;
  // Without a key the command came from a menu and is recorded as MENUCMD; with one it becomes
  // KEYCMD, with the tracker's position if there is one.
  if (last_key == 0) {
    macro_record(nullptr, MACRO_MENUCMD, nullptr, "%%BB", command, static_cast<int>(key), 1, 1);
    return;
  }
  HWND window = nullptr;
  IPOINT world;
  if (active_tracker(&window, &world)) {
    BASEWIN* w = object_or_ancestor(window);
    char mods[4];
    modifier_letters(mods);
    // Only the low byte goes into the comment, quoted if printable: 0x41 gives 'A' and 0x0D gives
    // 0D. The line's argument keeps the whole key.
    WORD code = static_cast<WORD>(key & 0xFF);
    char key_text[8];
    if (code >= 0x20 && code <= 0x7E)
      std::snprintf(key_text, sizeof key_text, "'%c'", static_cast<char>(code));
    else
      std::snprintf(key_text, sizeof key_text, "%02X", code);
    char comment[128];
    std::snprintf(comment, sizeof comment, "KEY %s (%s) at (%.0f,%.0f).", key_text, mods, thou(world.x), thou(world.y));
    macro_record(w, MACRO_KEYCMD, comment, "%%%B", static_cast<int>(key), world.x, world.y, 0);
    return;
  }
  // Without an active tracker the line goes to the frame with position 0,0.
  macro_record(nullptr, MACRO_KEYCMD, nullptr, "%%%B", static_cast<int>(key), 0, 0, 0);
}

void macro_record_input(const MSG& m)
{
  if (macro_state != MACRO_RECORDING || !record_file) return;
  // A modal loop of its own does not sample the modifiers: the keys as of
  // this message do.
  WORD shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= SHIFT_DOWN;
  if (GetKeyState(VK_CONTROL) < 0) shift |= CTRL_DOWN;
  if (GetKeyState(VK_MENU) < 0) shift |= ALT_DOWN;
  // Stored globally because macro_record and modifier_letters read it from there.
  shift_state = shift;
  if (appln_data.active_form) {
    // Leaves key down and key up with their system forms. The character messages are made from the
    // key downs, so recording them too would double the input.
    if (m.message < WM_KEYDOWN || m.message > WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_DEADCHAR) return;
    BASEWIN* w = object_or_ancestor(m.hwnd);
    if (!w) macro_error("Cannot find BASEWIN instance from HWND!");
    char key_name[100] = {};
    GetKeyNameText(static_cast<LONG>(m.lParam), key_name, sizeof key_name);
    char comment[160];
    int vk = static_cast<int>(m.wParam & 0xFFFF);
    std::snprintf(comment, sizeof comment, "%-6s (0x%04X) %s", key_name, static_cast<unsigned>(vk),
                  macro_message_name(static_cast<int>(m.message)));
    macro_record(w, MACRO_KEY, comment, "%%", static_cast<int>(m.message), vk);
    return;
  }
  // In the main windows only button messages count; pointer moves lie below this range and the
  // wheel above it.
  if (m.message < WM_LBUTTONDOWN || m.message > WM_MBUTTONDBLCLK) return;
  HWND window = nullptr;
  IPOINT world;
  // Without a tracker there is no world position to record, so the click is dropped.
  if (!active_tracker(&window, &world)) return;
  char mods[4];
  modifier_letters(mods);
  char comment[128];
  std::snprintf(comment, sizeof comment, "%-16s (%s) at (%.0f,%.0f).", macro_message_name(static_cast<int>(m.message)),
                mods, thou(world.x), thou(world.y));
  macro_record(object_or_ancestor(window), MACRO_MOUSE, comment, "%%%", static_cast<int>(m.message), world.x, world.y);
}

void macro_mark_position()
{
  if (macro_state != MACRO_RECORDING || !record_file) return;
  // Written past macro_record, so the clock is not restarted and the next line's time still counts
  // from the last command.
  std::fputs("\n;*** Position marked by user.\n\n", record_file);
  std::fflush(record_file);
}

void macro_window_size()
{
  // The form writes the choice into this variable through the pointer. 3, the preset, maximises; 0
  // to 2 pick a size from the table.
  WORD size = 3;
  FORMARGS args{FORMARG::pointer(&size)};
  FORM form(appln_data.frame_window, "MACRO_SWAF", false, nullptr, &args);
  if (!form.hwnd || form.run_modal() != IDOK) return;
  HWND frame = appln_data.frame_window;
  if (!frame) return;
  if (size == 3) {
    ShowWindow(frame, SW_MAXIMIZE);
    return;
  }
  static const SIZE sizes[] = {{640, 480}, {800, 600}, {1024, 768}};
  SIZE s = sizes[size < 3 ? size : 0];
  // A maximised frame is restored first, so that the size applies to a normal window.
  if (IsZoomed(frame)) ShowWindow(frame, SW_RESTORE);
  // The preset is widened by the borders on both sides: 640 with a border of 4 gives 648, centred
  // at x = 188 on a screen 1024 wide.
  int w = s.cx + 2 * GetSystemMetrics(SM_CXFRAME), h = s.cy + 2 * GetSystemMetrics(SM_CYFRAME);
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  SetWindowPos(frame, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void macro_filter_commands(int* commands, int count)
{
  bool busy = macro_state == MACRO_RECORDING || macro_state == MACRO_PLAYING;
  for (int i = 0; i < count; ++i) {
    int id = commands[i];
    if (id < 0xFF0 || id > 0xFF9) continue;
    bool keep;
    // While recording 0xFF3 and 0xFF8 stay, during playback only 0xFF3; otherwise the range stays
    // except 0xFF3, 0xFF6 and 0xFF8.
    switch (id) {
      case 0xFF3:
        keep = busy;
        break;
      case 0xFF6:
        keep = false;
        break;
      case 0xFF8:
        keep = macro_state == MACRO_RECORDING;
        break;
      default:
        keep = !busy;
        break;
    }
    if (!keep) commands[i] = 0;
  }
}

void macro_trace(int, const char*, ...) {}
