// The editor's settings forms on the headless display: the dialog templates
// and handlers installed, a frame, a view that records what the commands ask
// of it, and keys queued for the next modal form.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "editor/editor_view.h"
#include "editor/handlers.h"
#include "editor/messages.h"
#include "platform/res/res.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/alert.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

// Gives form tests a headless frame with its dialog resources, an editor view that logs its calls
// and a message sink that logs its texts. SetUp installs these in global hooks and TearDown takes
// them out again, so a derived fixture has to call both. Tests queue keys with select_line and
// type first, then run the command whose modal form consumes them, and compare the logs.
extern const unsigned char talo_res_prefs[];
extern const std::size_t talo_res_prefs_size;
extern const unsigned char talo_res_winframe[];
extern const std::size_t talo_res_winframe_size;
extern const unsigned char talo_res_graphics[];
extern const std::size_t talo_res_graphics_size;

class RECORDING_VIEW : public EDITOR_VIEW {
 public:
  void redraw_all() override { calls.push_back("redraw_all"); }
  void pan_to(IPOINT c, int32_t zoom, bool redraw) override
  {
    // For example "pan_to 0,0 96"; " redraw" follows only when the flag is true.
    calls.push_back("pan_to " + std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(zoom) +
                    (redraw ? " redraw" : ""));
  }
  void update_enabled_commands() override { calls.push_back("update_enabled_commands"); }
  void set_mru_size(int n) override { calls.push_back("set_mru_size " + std::to_string(n)); }
  void set_tooltip_delay(int ms) override { calls.push_back("set_tooltip_delay " + std::to_string(ms)); }
  std::vector<std::string> calls;
};

// At namespace scope because the sink lambda captures nothing; inline lets several test files
// include this header and share one vector.
inline std::vector<std::string> prefs_messages;

class PREFS_FORMS_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_prefs, talo_res_prefs_size);
    register_resources(nullptr, talo_res_winframe, talo_res_winframe_size);
    register_resources(nullptr, talo_res_graphics, talo_res_graphics_size);
    find_dialog_handler = find_editor_dialog_handler;
    open_frame_with_controls();
    set_editor_view(&view);
    prefs_messages.clear();
    editor_message_sink = [](char kind, const char* text) { prefs_messages.push_back(std::string(1, kind) + text); };
  }
  void TearDown() override
  {
    editor_message_sink = standard_editor_message;
    // view is a member, so the global must let go of it before the fixture is destroyed.
    set_editor_view(nullptr);
    set_alerts_modal_when_headless(false);
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // Selects the focused field's line, so what is typed next replaces it.
  static void select_line()
  {
    key(VK_HOME);
    headless_key(VK_SHIFT, true);
    key(VK_END);
    headless_key(VK_SHIFT, false);
  }
  // Letters (small or capital), digits, '=', ',', '/' and newlines.
  static void type(const std::string& text)
  {
    for (char c : text) {
      if (c == '\n') {
        key(VK_RETURN);
      } else if (c == '=') {
        key(0xBB);
      } else if (c == ',') {
        key(0xBC);
      } else if (c == '/') {
        key(0xBF);
      } else if (std::isupper(static_cast<unsigned char>(c))) {
        headless_key(VK_SHIFT, true);
        key(static_cast<UINT>(c));
        headless_key(VK_SHIFT, false);
      } else {
        // Key codes of letters and digits equal their capital ASCII codes, so 'a' is sent as 'A'
        // without Shift. Other characters need a branch of their own above.
        key(static_cast<UINT>(std::toupper(static_cast<unsigned char>(c))));
      }
    }
  }
  RECORDING_VIEW view;
};
