// LISTPANEL: a captioned panel beside the drawing area that lists the names
// of a sorted collection (a common prefix cut off) under a caption with up to
// three one-letter buttons. Presses and list activity are collected as they
// happen and handed to the editor by apply_buttons, so the panel never runs an
// editor command from inside its window procedure.
#pragma once

#include <cstdint>

#include "foundation/ibox.h"
#include "winframe/basewin.h"

class GRAPHICBTN;
class SELECTOR;
class SORTARRAY;
class TRACKER;

// Paints the caption through a window DC.
constexpr UINT MSG_PANEL_PAINT = 0x502;
// The tracker's button state after apply_buttons when the panel saw activity.
constexpr std::int16_t PANEL_ACTIVITY_STATE = 13;

// The graphics layer sets a tracker's 16-bit button state through this
// (installed at start-up); null leaves the tracker alone.
using TRACKER_BUTTON_STATE_HOOK = void (*)(TRACKER* tracker, std::int16_t state);
extern TRACKER_BUTTON_STATE_HOOK tracker_button_state_hook;

class LISTPANEL : public BASEWIN {
 public:
  // `box` in frame-client coordinates; one button per letter, at most three.
  LISTPANEL(const IBOX& box, const char* letters, int id, const char* title, const char* prefix, SORTARRAY* collection);
  ~LISTPANEL() override;

  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual bool owns_collection(const SORTARRAY* other);
  // Bit i set for each pending button whose button_action answered true.
  virtual int apply_buttons(TRACKER* tracker);
  virtual bool button_action(TRACKER* tracker, int index);

  // True when the name was new to the collection.
  bool add_name(const char* name, bool show);
  // The index selected, or a negative value.
  int select_name(const char* name, bool refill);
  void* selected_item();
  void refresh(const SORTARRAY* other);
  // The text the list shows for a key: the key without the prefix when it begins with it.
  const char* shown_text(const char* key) const;

  SORTARRAY* collection = nullptr;
  const char* prefix = nullptr;
  std::uint16_t pending[3] = {0, 0, 0};
  SELECTOR* list = nullptr;
  int prefix_length = 0;
  GRAPHICBTN* buttons[3] = {nullptr, nullptr, nullptr};
  int button_count = 0;
  std::uint16_t activity = 0;
  std::uint16_t highlight = 0;

 private:
  int caption_height();
  void layout(int width, int height);
  void paint_caption(HDC dc);
  void refill(int mode);
  void set_extent();
  HFONT font = nullptr;  // the application font
};
