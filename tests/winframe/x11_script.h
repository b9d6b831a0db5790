// Input for a modal form on a real X server, sent from inside the form's own
// loop: a timer takes the steps in order, each once its condition holds, so
// nothing is typed before the window it is meant for has the focus.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/x11.h"
#include "platform/user/user.h"
#include "tests/support/xvfb.h"

struct X11_STEP {
  std::function<bool()> ready;  // null: at once
  std::function<void()> act;
};

class X11_SCRIPT {
 public:
  // Starts taking `steps`; the form's loop runs them.
  static void start(const std::string& display, std::vector<X11_STEP> steps)
  {
    state().display = display;
    state().steps = std::move(steps);
    state().next = 0;
    state().timer = SetTimer(nullptr, 0, 20, tick);
  }
  // Steps taken so far; stop() ends the timer.
  static std::size_t taken() { return state().next; }
  static bool finished() { return state().next == state().steps.size(); }
  static void stop()
  {
    if (state().timer) KillTimer(nullptr, state().timer);
    state().timer = 0;
  }

  static void xdotool(std::vector<std::string> args)
  {
    args.insert(args.begin(), "xdotool");
    TOOL_RESULT r = run_x_tool(args, state().display);
    EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
  }
  // Gives the X focus to a top-level window and waits until the server has.
  static void focus(HWND top) { xdotool({"windowfocus", "--sync", std::to_string(x11_window_id(top))}); }
  // A click in the middle of a window (a control's, or a point of it).
  static void click(HWND window) { click_at(window, middle(window)); }
  static void click_at(HWND window, POINT client)
  {
    HWND top = window;
    while (GetParent(top) && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    MapWindowPoints(window, top, &client, 1);
    xdotool({"mousemove", "--window", std::to_string(x11_window_id(top)), std::to_string(client.x),
             std::to_string(client.y)});
    xdotool({"click", "1"});
  }
  static POINT middle(HWND window)
  {
    RECT r;
    GetClientRect(window, &r);
    return POINT{r.right / 2, r.bottom / 2};
  }

 private:
  struct STATE {
    std::string display;
    std::vector<X11_STEP> steps;
    std::size_t next = 0;
    UINT_PTR timer = 0;
    bool busy = false;
  };
  static STATE& state()
  {
    static STATE s;
    return s;
  }
  static void tick(HWND, UINT, UINT_PTR, DWORD)
  {
    STATE& s = state();
    // An alert opened by a step runs its own loop, which brings more ticks.
    if (s.busy) return;
    s.busy = true;
    // One step a tick, so that what it sent is taken before the next looks.
    if (s.next < s.steps.size() && (!s.steps[s.next].ready || s.steps[s.next].ready())) {
      X11_STEP& step = s.steps[s.next++];
      if (step.act) step.act();
    }
    if (s.next == s.steps.size()) stop();
    s.busy = false;
  }
};
