// TEXTVIEWER: a sizeable window for reading long plain text (reports,
// netlists, logs, the internal-error log): a TEXTPANE and the Clipboard,
// Save As and Close buttons. Modal viewers disable their owner and run their
// own loop until hidden; modeless ones stay until closed.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ibox.h"
#include "platform/gdi/gdi.h"
#include "winframe/basewin.h"

class FILESELECTOR;
class GRAPHICBTN;
class TEXTPANE;

// The flag word of a viewer.
constexpr std::uint16_t TV_CLOSE = 0x02;
constexpr std::uint16_t TV_SAVE = 0x04;
constexpr std::uint16_t TV_CLIPBOARD = 0x08;
constexpr std::uint16_t TV_DELETE_ON_CLOSE = 0x10;
constexpr std::uint16_t TV_TOPMOST = 0x20;
constexpr std::uint16_t TV_TOP_LEVEL = 0x40;
constexpr std::uint16_t TV_MODAL = 0x80;

// The system-menu commands a viewer adds.
constexpr UINT TV_CMD_FONT = 0xF800;
constexpr UINT TV_CMD_BACKGROUND = 0xF801;
constexpr UINT TV_CMD_TOPMOST = 0xF802;
constexpr UINT TV_CMD_SAVE_POSITION = 0xF803;

constexpr int TV_ID_CLIPBOARD = 0x8F;
constexpr int TV_ID_SAVE = 0x90;
constexpr int TV_ID_CLOSE = 0x91;

class TEXTVIEWER : public BASEWIN {
 public:
  TEXTVIEWER(const char* title, const char* text, FILESELECTOR* chooser, std::uint16_t flags);
  ~TEXTVIEWER() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // printf-style, as every window's set_text; the result is the title.
  void set_text(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  // The caption "TALO for Windows - <title>"; the title is taken as it is.
  void set_title(const char* title);
  // Title (null keeps it), the whole text (null: no lines) and the Save As chooser.
  void set_text(const char* title, const char* text, FILESELECTOR* chooser);
  // The folder and name Save As offers; the folder defaults to the path's.
  void set_file_names(const char* folder, const char* path);
  void show();
  void hide();
  void choose_font();
  void choose_background();
  void save_as();
  void copy_to_clipboard();
  void paste();
  // `*slot` becomes null when the viewer goes.
  void hold(TEXTVIEWER** slot) { holder = slot; }

  TEXTPANE* pane = nullptr;
  GRAPHICBTN* close_button = nullptr;
  GRAPHICBTN* save_button = nullptr;
  GRAPHICBTN* clipboard_button = nullptr;
  FILESELECTOR* chooser = nullptr;  // not owned
  std::string save_folder;          // empty: none
  std::string save_name;
  std::uint16_t flags = 0;

 private:
  void lay_out(int width, int height);
  void detach_children();
  GRAPHICBTN* make_button(const char* text, int id);
  HWND owner_window() const;

  TEXTVIEWER** holder = nullptr;
  bool* alive = nullptr;  // the modal loop's flag, cleared by the destructor
  int depth = 0;          // window_proc calls running
  bool doomed = false;    // delete once they have returned
};

// The process-wide state of the viewers.
struct TEXTVIEWER_SHARED {
  LOGFONT font;
  COLORREF text_colour;
  COLORREF back_colour;
  IBOX last_box;
  COLORREF custom[16];
  int live = 0;  // viewers alive
};
extern TEXTVIEWER_SHARED text_viewers;
// The defaults the program starts with (tests).
void reset_text_viewers();

// The "Internal Errors" viewer: made on first use (modeless, top-level, kept
// when closed), a line per error appended at the end, shown when hidden.
// Without a frame window the line goes to standard error.
void view_internal_error(const char* line);
// Makes log_internal_error write there.
void install_internal_error_viewer();
// The viewer, once made (tests).
TEXTVIEWER* internal_errors_viewer();
