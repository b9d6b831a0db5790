/*
 * Plays a macro file back as input through a journal playback hook. When playproc is asked for an
 * event, get_next repeats the one still pending, continues a pointer move, or runs play_commands,
 * which reads lines until a player leaves an event in macro_cmd. hand_out puts that event in the
 * journal's form with a scaled delay, and it stays pending until HC_SKIP releases it. The engine's
 * own steps (start, stop, suspend, next command, next move) go through playproc too. Playback
 * starts with HC_INIT and ends with HC_TERM; engine and macro_cmd carry the state between calls.
 */
#include "winframe/macro_play.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/ipoint.h"
#include "foundation/linestep.h"
#include "foundation/segment.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/process.h"
#include "platform/user/sysparams.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/basewin.h"
#include "winframe/filesel.h"
#include "winframe/macro_record.h"
#include "winframe/messages.h"
#include "winframe/pump.h"
#include "winframe/sysutil_win.h"
#include "winframe/winlist.h"

// The one command record, shared by the engine and the window players. It keeps its state between
// hook calls, so a player can spread a command over several events and set done with the last.
MACROCMD macro_cmd;

namespace {
constexpr int BUSY_STATUS_MS = 5000;
// A pause handed to the frame when the pointer is over none of our windows.
constexpr UINT MSG_MACRO_TICK = 0x589;

// Playback state lives at file level because a hook procedure is given no context pointer of its
// own.
struct ENGINE {
  MACROFILE file;
  std::string line;  // the line read last
  BASEWIN* target = nullptr;
  // Above zero while a player or a dialogue box is running. get_next then hands out waits instead
  // of reading the next command into a record still in use.
  int busy = 0;
  int sysmodal = 0;
  // Milliseconds a dialogue stays up per character of its text, when the command gives no time
  // itself.
  DWORD dlgchartime = 50;
  DWORD movetimestep = 10;
  // Percentage applied to each delay in hand_out: 200 makes playback half as fast, 50 twice as
  // fast.
  DWORD speed = 100;
  DWORD flags = 0;
  int end_state = 0;
  // A pause to produce before anything else, used once at the start and after a resume.
  DWORD pending_tick = 0;
  // The event handed out and not yet skipped: asked for again, it is given
  // again at once.
  bool pending = false;
  EVENTMSG event{};
  LPARAM extra = 0;
  // A pointer move in progress.
  bool moving = false;
  // Kept apart from macro_cmd.event, whose coordinates are overwritten by each intermediate point
  // of the move.
  IPOINT move_end;
  LINESTEP walker;
  int pixels_per_step = 1;
  DWORD step_delay = 0;
  BOOL saver_active = TRUE;
  HHOOK play_hook = nullptr;
  HHOOK message_hook = nullptr;
  // Busy ticks: since when only they were produced, and whether the status said so.
  bool busy_ticking = false;
  DWORD busy_since = 0;
  bool busy_told = false;
};
ENGINE engine;

// Counts a command being played, also when its player raises.
struct BUSY {
  BUSY() { ++engine.busy; }
  ~BUSY() { --engine.busy; }
  BUSY(const BUSY&) = delete;
  BUSY& operator=(const BUSY&) = delete;
};

HWND frame_window() { return appln_data.frame_window; }

// Posts rather than sends, so the hook procedure can return before the frame reacts to the new
// state.
void post_state(int state)
{
  if (HWND f = frame_window()) PostMessage(f, MSG_MACRO_STATE, 0, state);
}

void tick(MACROEVENT& ev, DWORD ms)
{
  ev.message = EV_TICK;
  ev.time = ms;
}

// Accepts plain decimal digits that fit 32 bits. Ten digits at most keep v from overflowing before
// the range test: 4294967295 passes, 4294967296 is refused, and so is an 11-digit number with
// leading zeros.
bool unsigned_value(const std::string& text, DWORD* out)
{
  if (text.empty() || text.size() > 10) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  *out = static_cast<DWORD>(v);
  return true;
}

// Takes one optional sign and leaves the rest to unsigned_value, so "-" alone and "--5" are
// refused. The result is 64 bits wide because -4294967295 has to fit.
bool signed_value(const std::string& text, long long* out)
{
  std::string digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.erase(0, 1);
  }
  DWORD v = 0;
  if (!unsigned_value(digits, &v)) return false;
  *out = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  return true;
}

bool boolean_value(const std::string& name, const std::string& value)
{
  if (strcasecmp(value.c_str(), "TRUE") == 0) return true;
  if (strcasecmp(value.c_str(), "FALSE") == 0) return false;
  macro_error("Boolean value expected for %s property.", name.c_str());
}

// The program name EXEC waits on: the first word's base name without extension.
std::string program_of(const char* command_line)
{
  // For "/opt/bin/edit.exe -r" the result is "edit". Just the last extension goes, so "a.b.exe"
  // gives "a.b", and a leading dot is kept as part of the name.
  std::vector<std::string> words = split_command_line(command_line);
  if (words.empty()) return "";
  std::string w = words[0];
  std::size_t slash = w.find_last_of("/\\");
  if (slash != std::string::npos) w.erase(0, slash + 1);
  std::size_t dot = w.rfind('.');
  if (dot != std::string::npos && dot > 0) w.erase(dot);
  return w;
}

// Skips to the line ":" + label; at the end of the file when none has it.
void skip_to_label(const std::string& label)
{
  std::string l;
  // The search runs forward from the current line and never rewinds. Without a match the file is
  // used up, so the next read fails and playback completes.
  while (engine.file.read_line(l)) {
    engine.line = l;
    if (l.size() == label.size() + 1 && l[0] == ':' && strcasecmp(l.c_str() + 1, label.c_str()) == 0) return;
  }
}

// A property line; true when it was TERMINATE (the command is then a pause).
bool apply_property(const std::string& text)
{
  std::string name, value;
  int line = engine.file.line_number;
  if (!macro_parse_property(text.c_str(), name, value)) macro_error("Unable to parse property at line %d.", line);
  const char* n = name.c_str();
  DWORD number = 0;
  auto need_number = [&] {
    if (!unsigned_value(value, &number)) macro_error("Integer value expected for property '%s' at line %d.", n, line);
  };
  if (strcasecmp(n, "DLGCHARTIME") == 0) {
    need_number();
    engine.dlgchartime = number;
  } else if (strcasecmp(n, "SPEED") == 0) {
    long long speed = 0;
    if (!signed_value(value, &speed)) macro_error("Integer value expected for property '%s' at line %d.", n, line);
    if (speed < 0) macro_error("A negative SPEED cannot be played (line %d).", line);
    engine.speed = static_cast<DWORD>(speed);
  } else if (strcasecmp(n, "MOVETIMESTEP") == 0) {
    need_number();
    engine.movetimestep = number;
  } else if (strcasecmp(n, "LOAD") == 0) {
  } else if (strcasecmp(n, "SLEEP") == 0) {
    need_number();
    // Blocks the thread here and now instead of producing a pause event, so SPEED does not affect
    // it.
    macro_delay(number);
  } else if (strcasecmp(n, "SKIPDIALOGS") == 0) {
    engine.flags =
        boolean_value(name, value) ? (engine.flags | MACRO_SKIPDIALOGS) : (engine.flags & ~MACRO_SKIPDIALOGS);
  } else if (strcasecmp(n, "SKIPMOVES") == 0) {
    engine.flags = boolean_value(name, value) ? (engine.flags | MACRO_SKIPMOVES) : (engine.flags & ~MACRO_SKIPMOVES);
  } else if (strcasecmp(n, "CURSOR") == 0) {
    ShowCursor(boolean_value(name, value) ? TRUE : FALSE);
  } else if (strcasecmp(n, "NEXT") == 0) {
    skip_to_label(value);
  } else if (strcasecmp(n, "EXEC") == 0) {
    macro_execute(value.c_str(), program_of(value.c_str()).c_str());
  } else if (strcasecmp(n, "TERMINATE") == 0) {
    // Any value other than ABORT or CANCEL counts as normal completion. The state is only noted
    // here; skip() ends playback once the current event has been taken.
    engine.end_state = strcasecmp(value.c_str(), "ABORT") == 0    ? MACRO_ABORTED
                       : strcasecmp(value.c_str(), "CANCEL") == 0 ? MACRO_CANCELLED
                                                                  : MACRO_COMPLETED;
    return true;
  } else {
    macro_error("Unknown property name '%s' at line %d.", n, line);
  }
  return false;
}

// Defaults for a command that names no window or fails to parse: events go to the frame, and the
// direct flag follows the start mode.
void clear_command()
{
  macro_cmd = MACROCMD{};
  macro_cmd.event.hwnd = frame_window();
  macro_cmd.direct = (engine.flags & MACRO_DIRECT) ? 1 : 0;
}

// Reads on until a command line is found, applying properties on the way, and returns 0 at the end
// of the file. Blank lines, ";" comments and ":" labels are passed over.
int next_command()
{
  clear_command();
  engine.target = nullptr;
  std::string text;
  for (;;) {
    if (!engine.file.read_line(text)) return 0;
    engine.line = text;
    if (text.empty() || text[0] == ';' || text[0] == ':') continue;
    if (text[0] == '@') {
      if (apply_property(text)) {
        clear_command();
        macro_cmd.cmd = MACRO_TICK;
        engine.target = window_object(frame_window());
        // This count has no matching decrement in the BUSY scope, so it stays raised after the
        // pause has been played.
        ++engine.busy;  // nothing more is played: only ticks until the end
        return 1;
      }
      continue;
    }
    break;
  }
  char name[MACRO_NAME_SIZE];
  macro_parse_command(text.c_str(), engine.file.line_number, macro_cmd, name);
  // Names are refreshed for each command, since the one before may have opened or closed windows.
  // The lookup below depends on them.
  name_all_windows();
  BASEWIN* w = find_window_by_name(name);
  if (!w) macro_error("Cannot find window class instance:\n%s.", name);
  engine.target = w;
  return 1;
}

// Turns one WM_MOUSEMOVE from a player into a timed path. With start set it plans the path from
// the pointer's present position; later calls each produce the next point until moving is cleared.
void next_move(bool start)
{
  MACROEVENT& ev = macro_cmd.event;
  IPOINT target{static_cast<std::int32_t>(static_cast<int>(ev.param_l)),
                static_cast<std::int32_t>(static_cast<int>(ev.param_h))};
  DWORD t = macro_cmd.time;
  if (start) {
    // The player's event is left as it is, a single jump to the target.
    if ((engine.flags & MACRO_SKIPMOVES) || t == 0) {
      engine.moving = false;
      ev.time = 1;
      return;
    }
    POINT p;
    GetCursorPos(&p);
    IPOINT from{p.x, p.y};
    SEGMENT seg{from, target};
    std::int32_t length = segment_length(seg);
    // Pixels per step such that the whole path takes t ms. For 300 pixels in 500 ms with a 10 ms
    // step, 300 * 10 / 500 gives 6 pixels every 10 ms.
    std::int64_t pps = static_cast<std::int64_t>(length) * engine.movetimestep / t;
    // The time is no longer than one step, so the path is covered in a single step lasting t. A
    // path of length 0 also lands here, which keeps it away from the division below.
    if (pps >= length) {
      engine.step_delay = t;
    } else if (pps == 0) {
      pps = 1;
      // Slower than one pixel per step: move one pixel at a time and stretch the delay. For 20
      // pixels in 400 ms that is 20 ms each.
      engine.step_delay = t / static_cast<DWORD>(length);
    } else {
      engine.step_delay = engine.movetimestep;
    }
    engine.pixels_per_step = static_cast<int>(std::max<std::int64_t>(pps, 1));
    engine.walker.init(seg);
    engine.move_end = target;
    engine.moving = true;
    // The first event repeats the present position; the walk itself begins with the next request.
    ev.message = WM_MOUSEMOVE;
    ev.param_l = static_cast<UINT>(p.x);
    ev.param_h = static_cast<UINT>(p.y);
    ev.time = 1;
    return;
  }
  IPOINT q = engine.walker.point;
  IPOINT end = engine.move_end;
  ev.message = WM_MOUSEMOVE;
  // The last step may be a third longer than the others, so no tiny leftover move follows. At 6
  // pixels per step, a remainder of 8 or less is covered in one go.
  if (q.distance(end) > engine.pixels_per_step * 4 / 3) {
    while (engine.walker.running && q.distance(engine.walker.point) < engine.pixels_per_step) engine.walker.step();
    ev.param_l = static_cast<UINT>(engine.walker.point.x);
    ev.param_h = static_cast<UINT>(engine.walker.point.y);
    engine.moving = engine.walker.running;
  } else {
    ev.param_l = static_cast<UINT>(end.x);
    ev.param_h = static_cast<UINT>(end.y);
    engine.moving = false;
  }
  ev.time = engine.step_delay;
}

// Played here and not by a window because the title and text are further lines of the macro file.
// The first call yields just a short pause; the second reads the lines and shows the box.
void play_dialog()
{
  MACROCMD& c = macro_cmd;
  if (c.state == 0) {
    tick(c.event, 50);
    c.state = 1;
    return;
  }
  std::string l;
  if (!engine.file.read_line(l)) macro_error("Dialogue text line expected at line %d.", engine.file.line_number);
  std::string title = l.substr(0, 99);  // the title never spills into the text
  std::string text;
  for (;;) {
    if (!engine.file.read_line(l)) macro_error("Dialogue text line expected at line %d.", engine.file.line_number);
    std::size_t first = l.find_first_not_of(" \t");
    // A line whose first non-blank character is "^" closes the text and is not part of it.
    if (first != std::string::npos && l[first] == '^') break;
    if (text.size() + l.size() + 1 >= 1024) macro_error("Dialogue text too big for internal buffer.");
    text += l;
    text += '\n';
  }
  if (!text.empty()) text.pop_back();
  // The lines are read even when dialogues are skipped, otherwise they would be taken for
  // commands.
  if (!(engine.flags & MACRO_SKIPDIALOGS)) {
    // With the default 50 ms per character, 100 characters stay for 5000 ms; 30 would give 1500
    // and are raised to the 2000 ms minimum.
    DWORD shown = c.args[3] ? static_cast<DWORD>(c.args[3]) : static_cast<DWORD>(text.size()) * engine.dlgchartime;
    shown = std::max<DWORD>(shown, 2000);
    if (macro_message_box(c, title.c_str(), text.c_str(), shown)) {
      if (GlobalFindAtom("QX_MACRO_SEQUENCE")) GlobalAddAtom("QX_MACRO_ABORT");
      engine.end_state = MACRO_CANCELLED;
    }
  }
  tick(c.event, 50);
  c.done = 1;
}

// Steps 3 to 5 of producing an event: the next command's next event.
void play_commands()
{
  for (int idle = 0;; ++idle) {
    if (macro_cmd.done) {
      // No command is left. One last pause is produced so that its HC_SKIP can end playback with
      // the state set here.
      if (!playproc(HC_NEXTCMD, 0, 0)) {
        tick(macro_cmd.event, 100);
        engine.end_state = MACRO_COMPLETED;
        return;
      }
    }
    {
      BUSY busy;
      // Cleared before each call, because a message of 0 afterwards means the player produced
      // nothing and the loop must go on.
      macro_cmd.event.message = 0;
      if (macro_cmd.cmd == MACRO_DIALOG) {
        play_dialog();
      } else if (engine.target) {
        engine.target->macro_play(macro_cmd);
      } else if (macro_cmd.cmd == MACRO_TICK) {
        tick(macro_cmd.event, macro_cmd.time);
        macro_cmd.done = 1;
      } else {
        macro_cmd.done = 1;
      }
      // Replaces the player's target position with the first point of the path. The player is not
      // called again until get_next has finished the move.
      if (macro_cmd.event.message == WM_MOUSEMOVE) playproc(HC_NEXTMOVE, 1, 0);
    }
    if (macro_cmd.event.message != 0) return;
    // A player that neither produces nor finishes would hold playback for ever.
    if (!macro_cmd.done && idle > 10000)
      macro_error("The command at line %d produces no event.", engine.file.line_number);
  }
}

// Hands the event out: a pause is a move to where the pointer is; the delay is
// scaled by SPEED.
LRESULT hand_out(MACROEVENT& ev, EVENTMSG* out)
{
  if (ev.message == EV_TICK) {
    POINT p;
    GetCursorPos(&p);
    ev.message = WM_MOUSEMOVE;
    ev.param_l = static_cast<UINT>(p.x);
    ev.param_h = static_cast<UINT>(p.y);
    // Over no window of ours a move would reach nobody, and what travels with
    // it (a key command's key) would be lost: the frame takes the pause.
    if (!WindowFromPoint(p) && frame_window()) {
      ev.message = MSG_MACRO_TICK;
      ev.param_l = ev.param_h = 0;
      ev.hwnd = frame_window();
    }
  }
  // Computed in 64 bits so a long delay times SPEED cannot wrap. A delay of 50 at SPEED 200
  // becomes 100; at SPEED 0 it becomes 0 and is raised to 1 below.
  std::uint64_t scaled = static_cast<std::uint64_t>(ev.time) * engine.speed / 100;
  DWORD delay = static_cast<DWORD>(std::min<std::uint64_t>(scaled, 0x7FFFFFFF));
  if (delay == 0 && ev.time != 0) delay = 1;
  // The event carries an absolute tick count, while the return value is the relative delay the
  // hook's caller waits.
  engine.event = EVENTMSG{ev.message, ev.param_l, ev.param_h, GetTickCount() + delay, ev.hwnd};
  engine.pending = true;
  if (out) *out = engine.event;
  set_played_extra_info(engine.extra);
  return static_cast<LRESULT>(delay);
}

// The command's Ctrl and Shift reach GetKeyState and the MK_ bits of its
// mouse events.
void apply_command_keys(UINT message)
{
  bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
  if (!mouse) return;
  // Sets or clears just the top bit, the "down" state, and keeps the toggle bit and all other
  // keys.
  BYTE keys[256];
  GetKeyboardState(keys);
  auto set = [&](int vk, bool down) { keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80)); };
  set(VK_SHIFT, macro_cmd.shift & SHIFT_DOWN);
  set(VK_CONTROL, macro_cmd.shift & CTRL_DOWN);
  SetKeyboardState(keys);
}

// The hook may be asked for the same event several times before it is skipped. Nothing may advance
// while pending is set, and 0 is returned because the delay was already reported.
LRESULT get_next(EVENTMSG* out)
{
  if (engine.pending) {
    if (out) *out = engine.event;
    set_played_extra_info(engine.extra);
    return 0;
  }
  if (engine.busy > 0) {
    // Entered again while a command plays (a box or a form pumps): only wait.
    if (!engine.busy_ticking) {
      engine.busy_ticking = true;
      engine.busy_since = GetTickCount();
    } else if (!engine.busy_told && GetTickCount() - engine.busy_since >= BUSY_STATUS_MS) {
      engine.busy_told = true;
      show_status("Macro waiting on a dialogue: press Ctrl+Break to stop playback.");
    }
    // A local event, since macro_cmd still belongs to the player that is running further up the
    // stack.
    MACROEVENT wait;
    wait.hwnd = frame_window();
    tick(wait, 10);
    engine.extra = played_state(static_cast<WORD>(macro_cmd.shift), 0, 0);
    return hand_out(wait, out);
  }
  engine.busy_ticking = false;
  engine.busy_told = false;
  // Cleared so that only what this event's player sets is packed into extra. The guard puts the
  // old values back, also when a player raises.
  WORD saved_key = last_key, saved_replayed = replayed_pointer;
  last_key = 0;
  replayed_pointer = 0;
  struct RESTORE {
    WORD key, replayed;
    ~RESTORE()
    {
      last_key = key;
      replayed_pointer = replayed;
    }
  } restore{saved_key, saved_replayed};
  if (engine.pending_tick) {
    tick(macro_cmd.event, engine.pending_tick);
    engine.pending_tick = 0;
  } else if (engine.moving) {
    playproc(HC_NEXTMOVE, 0, 0);
  } else {
    play_commands();
  }
  // What the player set for this event travels with its message.
  engine.extra = played_state(static_cast<WORD>(macro_cmd.shift), last_key, replayed_pointer);
  // hand_out may turn a pause into a pointer move, so the modifiers are prepared as for one.
  apply_command_keys(macro_cmd.event.message == EV_TICK ? WM_MOUSEMOVE : macro_cmd.event.message);
  // A copy, because hand_out rewrites the event it is given and the record stays as the player
  // left it.
  MACROEVENT ev = macro_cmd.event;
  return hand_out(ev, out);
}

// Does nothing unless a playback is running, so a second call is harmless to the saved settings.
// hook_gone says the system has already removed the playback hook.
void end_playback(bool hook_gone, int state)
{
  if (macro_state != MACRO_PLAYING) return;
  if (engine.play_hook && !hook_gone) UnhookWindowsHookEx(engine.play_hook);
  engine.play_hook = nullptr;
  if (engine.message_hook) UnhookWindowsHookEx(engine.message_hook);
  engine.message_hook = nullptr;
  engine.file.close();
  engine.pending = false;
  engine.moving = false;
  macro_error_place(nullptr, nullptr);
  SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, engine.saver_active, nullptr, 0);
  // The modifiers the commands held go back to the keyboard's.
  BYTE keys[256];
  GetKeyboardState(keys);
  for (int vk : {VK_SHIFT, VK_CONTROL}) {
    // The asynchronous state shows whether the key is held at this moment, unlike the thread's
    // table that the commands changed.
    bool down = (GetAsyncKeyState(vk) & 0x8000) != 0;
    keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
  }
  SetKeyboardState(keys);
  macro_state = state;
  post_state(state);
}

// Resets the engine, then opens the file. A missing name or a failed open returns 0 before the
// screen saver, the hooks or macro_state are touched.
LRESULT start_playback(int mode, const char* name)
{
  engine.file.close();
  engine.line.clear();
  engine.dlgchartime = 50;
  engine.movetimestep = 10;
  engine.pending = false;
  engine.sysmodal = 0;
  engine.moving = false;
  // The first request yields a 10 ms pause, before any line is read.
  engine.pending_tick = 10;
  engine.end_state = 0;
  engine.busy = 0;
  engine.busy_ticking = false;
  // The low 16 bits of the mode are the speed percentage and the high 16 bits are the flags.
  engine.speed = static_cast<DWORD>(mode) & 0xFFFF;
  engine.flags = static_cast<DWORD>(mode) & 0xFFFF0000u;
  clear_command();
  // Marks the empty record as finished, so the first play_commands fetches a line.
  macro_cmd.done = 1;
  engine.target = nullptr;
  if (!name || !engine.file.open(name)) return 0;
  SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &engine.saver_active, 0);
  SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
  post_state(MACRO_PLAYING);
  engine.play_hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, playproc, appln_data.instance, 0);
  engine.message_hook = SetWindowsHookEx(WH_GETMESSAGE, macro_getmsg_hook, appln_data.instance, 0);
  macro_state = MACRO_PLAYING;
  macro_error_place(engine.file.name.c_str(), &engine.file.line_number);
  // The call also reports a press since the previous call; making it here discards an old one.
  GetAsyncKeyState(VK_CANCEL);  // only a later press counts
  return engine.play_hook ? 1 : 0;
}

// The current event has been taken. Ending is decided here rather than where end_state is set, so
// the last event is still delivered.
void skip()
{
  engine.pending = false;
  if (engine.end_state) {
    int state = engine.end_state;
    playproc(HC_TERM, 0, state);
    show_info(state == MACRO_CANCELLED ? "Macro playback cancelled." : "Macro playback completed.");
  } else if (GetAsyncKeyState(VK_CANCEL)) {
    playproc(HC_TERM, 0, MACRO_CANCELLED);
    show_error("Macro playback aborted (user cancelled playback).");
  }
}
}  // namespace

// During a system-modal box all codes are passed down the hook chain and playback stands still;
// the count allows for nested boxes.
LRESULT playproc(int code, WPARAM wParam, LPARAM lParam)
{
  if (code == HC_SYSMODALON) ++engine.sysmodal;
  if (code == HC_SYSMODALOFF && engine.sysmodal > 0) --engine.sysmodal;
  if (code < 0 || engine.sysmodal > 0 || code == HC_SYSMODALON || code == HC_SYSMODALOFF)
    return CallNextHookEx(engine.play_hook, code, wParam, lParam);
  switch (code) {
    case HC_INIT:
      return start_playback(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    case HC_TERM:
      end_playback(wParam != 0, static_cast<int>(lParam));
      return 0;
    case HC_NEXTMOVE:
      next_move(wParam != 0);
      return 1;
    case HC_NEXTCMD:
      return next_command();
    case HC_SUSPEND:
      // Nonzero takes both hooks out and drops the pending event; zero installs them again and
      // starts with a 100 ms pause. The file position and the current command are kept.
      if (wParam) {
        if (engine.play_hook) UnhookWindowsHookEx(engine.play_hook);
        if (engine.message_hook) UnhookWindowsHookEx(engine.message_hook);
        engine.play_hook = engine.message_hook = nullptr;
        engine.pending = false;
      } else {
        engine.play_hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, playproc, appln_data.instance, 0);
        engine.message_hook = SetWindowsHookEx(WH_GETMESSAGE, macro_getmsg_hook, appln_data.instance, 0);
        engine.pending_tick = 100;
      }
      return 0;
    case HC_GETNEXT:
      return get_next(reinterpret_cast<EVENTMSG*>(lParam));
    case HC_SKIP:
      skip();
      return 0;
    default:
      return 0;
  }
}

// The system posts WM_CANCELJOURNAL without a window, so no window procedure would see it. Acting
// on PM_REMOVE alone avoids handling a message that is merely peeked at.
LRESULT macro_getmsg_hook(int code, WPARAM wParam, LPARAM lParam)
{
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  // Saved first, because HC_TERM clears engine.message_hook before the call to the next hook.
  HHOOK self = engine.message_hook;
  if (code >= 0 && m && m->message == WM_CANCELJOURNAL && wParam == PM_REMOVE && macro_state == MACRO_PLAYING) {
    show_error("Macro playback aborted (user switched away).");
    playproc(HC_TERM, 1, MACRO_CANCELLED);
  }
  return CallNextHookEx(self, code, wParam, lParam);
}

void macro_play_start(const char* file_name, int start_mode)
{
  std::string name = file_name ? file_name : "";
  if (name.empty()) {
    const char* chosen = choose_file_simple("Macro Playback", "Macro files/*.mac", nullptr, nullptr, 1 | 4);
    if (!chosen || !*chosen) return;
    name = chosen;
  }
  // A recording or an earlier playback has to end first, as both share macro_state and the latter
  // the engine.
  macro_stop();
  if (HWND f = frame_window()) SetForegroundWindow(f);
  if (appln_data.frame) appln_data.frame->set_tooltip_delay(0);
  if (!playproc(HC_INIT, static_cast<WPARAM>(static_cast<unsigned>(start_mode)),
                reinterpret_cast<LPARAM>(name.c_str())))
    alert_error("Unable to open macro file for playback:\n%.400s", name.c_str());
}

void macro_stop()
{
  if (macro_state == MACRO_RECORDING) macro_record_stop();
  if (macro_state == MACRO_PLAYING) playproc(HC_TERM, 0, MACRO_COMPLETED);
  engine.busy = 0;
  macro_state = MACRO_IDLE;
}

void macro_delay(DWORD ms) { Sleep(ms); }

// Milliseconds since waits alone began to be handed out, or 0 when commands are advancing.
DWORD macro_busy_time() { return engine.busy_ticking ? GetTickCount() - engine.busy_since : 0; }

const char* macro_last_line() { return engine.line.c_str(); }

// Runs a program and waits until its window or its process is gone. Playback is suspended
// meanwhile, because real mouse and keyboard input is held off while a journal playback hook is
// installed.
void macro_execute(const char* command_line, const char* program_name)
{
  if (macro_state != MACRO_RECORDING && macro_state != MACRO_PLAYING)
    macro_error("macro_execute() valid only during record or playback.");
  // TERMINATE's own count does not stop a program started by a property.
  if (engine.busy > 0 && macro_state == MACRO_PLAYING)
    macro_error("Cannot suspend playback whilst macro subsystem is busy!");
  bool playing = macro_state == MACRO_PLAYING;
  if (playing) playproc(HC_SUSPEND, 1, 0);
  PROCESS_START start;
  start.argv = split_command_line(command_line ? command_line : "");
  long pid = start.argv.empty() ? -1 : spawn_process(start);
  if (pid < 0) {
    show_error("Cannot execute (%d): %.200s", errno == ENOENT ? 2 : 0, command_line ? command_line : "");
  } else {
    char class_name[128];
    // For the program name "edit" the class looked for is "QX_edit_DClkNoDC".
    std::snprintf(class_name, sizeof class_name, "QX_%.100s_DClkNoDC", program_name ? program_name : "");
    macro_delay(500);
    HWND other = nullptr;
    DWORD started = GetTickCount();
    for (;;) {
      other = find_app_window(nullptr, class_name);
      // Gives up early when the process has ended, otherwise after 30 seconds of looking every 100
      // ms.
      if (other || !process_running(pid) || GetTickCount() - started >= 30000) break;
      macro_delay(100);
    }
    if (!other) {
      wait_process(pid, 0);
      // Resumed before the error is raised, since raising bypasses the resume at the end of the
      // function.
      if (playing) playproc(HC_SUSPEND, 0, 0);
      macro_error("Cannot find top-level window for class '%s'.", class_name);
    }
    while (IsWindow(other) && process_running(pid)) {
      char title[100] = {};
      GetWindowText(other, title, sizeof title);
      show_status("Waiting on application: %s ...", title[0] ? title : program_name);
      // Waits at most 100 ms, so the conditions are tested again even without messages; handling
      // messages in between keeps our own windows painted.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      MSG m;
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    wait_process(pid, 1000);
  }
  if (!playing) {
    macro_record_restart_clock();
    return;
  }
  if (HWND f = frame_window()) {
    BringWindowToTop(f);
    UpdateWindow(f);
    SetFocus(f);
  }
  playproc(HC_SUSPEND, 0, 0);
}
