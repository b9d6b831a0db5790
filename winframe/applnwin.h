// APPLNWIN: the program's top-level frame window with the status bar along
// its bottom edge: the prompt area on the left (prompts, the prompt of the
// menu item or control under the pointer, an information text) and the status
// box on the right (two status texts and an optional third pane); the message
// functions through which every part of the program talks to the user; the
// prompt table of menu items and controls, and tool tips.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "winframe/basewin.h"

// One row of the editor's prompt table.
struct PROMPTENTRY {
  WORD id;
  WORD sub_id;          // PROMPT_ANY_SUB matches any sub-id
  DWORD value;          // not used by the frame
  const char* prompt;   // or PROMPT_FROM_FRAME
  const char* tooltip;  // null for none, or TOOLTIP_IS_PROMPT
};
constexpr WORD PROMPT_ANY_SUB = 0xFFFF;
// The frame's window procedure supplies the text (MSG_PROMPT_TEXT).
inline const char* const PROMPT_FROM_FRAME = reinterpret_cast<const char*>(3);
// The tool tip shows the prompt text.
inline const char* const TOOLTIP_IS_PROMPT = reinterpret_cast<const char*>(1);

// What the frame needs of the menu binder that handles its commands and menus.
class FRAME_COMMANDS {
 public:
  virtual ~FRAME_COMMANDS() = default;
  virtual void command(int id) = 0;
  virtual void update_popup(HMENU menu) = 0;
};

constexpr UINT_PTR PROMPT_TIMER = 1;
constexpr WPARAM SC_SAVE_WINDOW_POSITION = 0xF800;
constexpr int FRAME_MIN_WIDTH = 512;
constexpr int FRAME_MIN_HEIGHT = 384;
constexpr int FRAME_THIRD_PANE = 0x01;  // constructor option: the third status pane (40 pixels)

// Prompt alignments.
constexpr WORD ALIGN_LEFT = 0;
constexpr WORD ALIGN_CENTRE = 1;
constexpr WORD ALIGN_RIGHT = 2;

// Repaint flags of the prompt area and the status box.
constexpr int PAINT_ALL_PANES = 0x01;
constexpr int PAINT_TEXT = 0x02;
constexpr int PAINT_BACKGROUND = 0x04;
constexpr int PAINT_STATUS_FRAME = 0x10;
constexpr int PAINT_STATUS_LEFT = 0x20;
constexpr int PAINT_STATUS_RIGHT = 0x40;
constexpr int PAINT_STATUS_THIRD = 0x80;

constexpr COLORREF ERROR_BACKGROUND = RGB(192, 0, 0);
constexpr COLORREF THIRD_PANE_COLOUR = RGB(0, 0, 128);
constexpr COLORREF FACE_BACKGROUND = static_cast<COLORREF>(-1);  // show_prompt: the face colour

constexpr int MAX_PANES = 10;
constexpr int PANE_CACHE = 32;

class APPLNWIN : public BASEWIN {
 public:
  // Creates the frame window (class "QX_<name>_DClkNoDC") where it was last
  // saved, records it in the application record and sends it MSG_FRAME_CREATED.
  APPLNWIN(const char* title, int options, int status_format, WORD tooltip_delay);
  ~APPLNWIN() override;

  // The editor's frame handler when installed (frame_handler), else default_proc.
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void make_name() override;
  // The frame's own handling of what the editor's handler leaves alone.
  LRESULT default_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // text null clears the prompt; background FACE_BACKGROUND is the face colour;
  // time in seconds: 0 stays, > 0 clears after it, < 0 clears at the first
  // pointer move after it.
  void show_prompt(char kind, const char* text, WORD alignment, COLORREF text_colour, COLORREF background, int time);
  void set_status_texts(const char* left, const char* right, const char* third, COLORREF left_colour,
                        COLORREF right_colour);
  void set_info_text(WORD alignment, COLORREF colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // Letters: the first 'S' for one box around all panes, then one letter per
  // pane ('R' right, 'C' centre, other left), each with an int width argument.
  void set_pane_layout(const char* letters, ...);
  void vset_pane_layout(const char* letters, va_list widths);
  // The table stays the caller's; it is sorted here by id, then sub-id.
  void set_prompt_table(PROMPTENTRY* table, int count);
  const PROMPTENTRY* find_prompt(WORD id, WORD sub_id) const;
  void set_tooltip_delay(WORD ms);
  void show_tooltip();
  void hide_tooltip();
  // A null DC takes and releases the frame's.
  void paint_prompt_area(HDC dc, int flags);
  void paint_status_panes(HDC dc, int flags);

  RECT prompt_area{};  // client coordinates, set by the editor's layout
  RECT status_box{};
  char info_text[100] = {};
  char prompt_text[100] = {};
  char left_status[32] = {};
  char right_status[32] = {};
  char third_text[32] = {};
  const char* control_prompt = nullptr;
  char prompt_kind = 0;  // 'I', 'S', 'P', 'H', 'E', or 0 when no prompt shows
  COLORREF info_colour = 0;
  COLORREF prompt_colour = 0;
  COLORREF prompt_background = FACE_BACKGROUND;
  COLORREF control_prompt_colour = 0;
  COLORREF left_colour = 0;
  COLORREF right_colour = 0;
  WORD info_align = 0;
  WORD prompt_align = 0;
  WORD status_format = 0;
  WORD prompt_timer_running = 0;
  WORD prompt_expired = 0;
  WORD clear_on_move = 0;
  WORD prompt_has_parts = 0;
  WORD third_width = 0;
  int last_prompt_id = -1;
  int last_prompt_sub = -1;
  PROMPTENTRY* prompt_table = nullptr;
  int prompt_count = 0;
  HWND tool_window = nullptr;
  RECT tool_rect{};
  const char* tooltip_text = nullptr;
  WORD delay = 0;
  WORD quick_delay = 0;
  WORD show_time = 0;
  char pane_cache[MAX_PANES][PANE_CACHE] = {};
  WORD pane_width[MAX_PANES] = {};
  BYTE pane_align[MAX_PANES] = {};
  WORD pane_count = 0;
  WORD single_box = 0;
  FRAME_COMMANDS* menu_binder = nullptr;

 private:
  void prompt_timer_expired();
  void show_control_prompt(HWND window, WORD id, WORD sub_id);
  LRESULT set_cursor(WPARAM wParam, LPARAM lParam);
  LRESULT mouse_activate();
};

// The editor's frame handler: it handles what it needs and passes the rest to
// APPLNWIN::default_proc. Installed before the frame is made, so that it sees
// MSG_FRAME_CREATED.
using FRAME_HANDLER = LRESULT (*)(APPLNWIN* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern FRAME_HANDLER frame_handler;

// Re-runs the control library's set-up when the system colours change. Default: none.
using CONTROLS_SETUP_HOOK = void (*)();
extern CONTROLS_SETUP_HOOK controls_setup_hook;

// set_pane_layout on the frame, when there is one.
void set_status_layout(const char* letters, ...);

// The message functions: printf-style into 256 characters, shown in the
// frame's prompt area; harmless before the frame exists.
void show_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void show_status(const char* format, ...) __attribute__((format(printf, 1, 2)));
void show_progress(const char* format, ...) __attribute__((format(printf, 1, 2)));
void show_help(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Also beeps, and counts the error even without a frame.
void show_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Errors shown since the editor's loop last reset it.
extern int error_count;

// The "Internal Errors" viewer's line sink; the default writes to standard error.
using INTERNAL_ERROR_VIEW = void (*)(const char* line);
extern INTERNAL_ERROR_VIEW internal_error_view;
void log_internal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The progress report of long operations; no operation opens one, so the
// title stays empty and progress_step reports nothing.
struct PROGRESS_REPORT {
  char title[100];
  int total;
  int count;
  int last_percent;
  HWND window;  // a progress window, or null for the status text
};
extern PROGRESS_REPORT progress_report;
constexpr UINT MSG_PROGRESS = 0x515;
int progress_shown_step();
// Inline, as walks over every object of a sheet step once per object.
inline int progress_step() { return progress_report.title[0] ? progress_shown_step() : 0; }

// The text on one line in the box: left, centred or right with one pixel of
// margin, opaque to the box's right edge, the gaps filled with brush when given.
void draw_text_in_box(HDC dc, const RECT& box, WORD alignment, const char* text, int length, HBRUSH brush);
