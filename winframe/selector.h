// SELECTOR: the framework's list control over a system list box. It fills
// itself from tables and collections, keeps its selection across refills,
// binds the selection (single or multiple) to a caller's variable, and tells
// its parent of selection changes, clicks, keys and focus.
#pragma once

#include <cstdint>

#include "winframe/basectrl.h"

class SORTARRAY;

// Private notices to the parent (wParam the control's id).
constexpr UINT MSG_LIST_SELCHANGE = 0x610;  // lParam new caret | old caret << 16, or 0xFFFFFFFF for a multiple list
constexpr UINT MSG_LIST_FOCUS = 0x614;      // lParam the list's window
constexpr UINT MSG_LIST_CLICK = 0x615;      // a click that changed nothing: lParam the mouse message
constexpr UINT MSG_LIST_KEY = 0x616;        // a key that changed nothing: lParam the key code

// Refill select modes (n >= 0 selects item n).
constexpr int SEL_NONE = -1;
constexpr int SEL_SAVED = -2;           // the saved text's item, else none
constexpr int SEL_SAVED_OR_FIRST = -3;  // the saved text's item, else item 0
constexpr int SEL_SAVED_OR_OLD = -4;    // the saved text's item, else the old index when valid, else item 0

class SELECTOR : public BASECTRL {
 public:
  SELECTOR();  // for create()
  explicit SELECTOR(HWND window);
  SELECTOR(FORM* form, HWND window, const char* text);
  ~SELECTOR() override;

  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;
  virtual int find_text(const char* text, bool ignore_case = true);
  virtual const char* item_text(int index);
  void macro_play(MACROCMD& cmd) override;
  // Plays a SELCHANGE: the item's text or index, scrolled into view with the
  // arrow held, then clicked.
  void macro_select(MACROCMD& cmd);

  bool create(HWND parent, int id, DWORD control_flags, DWORD style);
  void bind_index(int* variable);
  // Texts at base + table[i], or the table's own addresses with a null base.
  void set_items(const std::uintptr_t* table, int count, const char* base, int mode);
  void set_items_from(const SORTARRAY& collection, int mode);
  // Fixed-length texts when item_length > 0, else each ended by its
  // terminator; a count below 0: up to an empty text.
  void set_items_packed(const char* texts, int item_length, int count, int mode);
  int caret_index();
  bool set_selection(int index);
  bool select_text(const char* text);
  int select_all(bool on);
  int count();
  int selected_count();
  // Allocates count + 1 ints when *indices is null (delete[] it).
  int selected_indices(int** indices);
  int selected_flags(std::uint16_t* flags16);
  int item_position(int index, POINT* centre);
  int max_text_width();
  bool multiple();

  char* text_buffer = nullptr;
  int buffer_max = 15;
  char kind = 0;
  void* var = nullptr;

 private:
  void setup();
  void refill(const char* const* texts, int n, int mode);
  LRESULT after_step(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int pressed_caret = -1;
  int pressed_count = 0;
};
