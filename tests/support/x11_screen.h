// What the X server shows of a top-level window against the window's backing
// image, for the tests that wait until the screen has caught up.
#pragma once

#include <functional>
#include <string>

#include "platform/base/types.h"
#include "tests/support/xvfb.h"

// Pixels where `shot` differs from top-level `window`'s backing image; -1 when
// the window has none or its size differs.
int backing_differs(HWND window, const RGB_IMAGE& shot);

// A screenshot of top-level `window` left in `shot`, and the pixels where it
// differs from the backing image; -1 when no screenshot of its size came.
int screen_differs_once(const std::string& display, HWND window, RGB_IMAGE& shot);

// How a wait takes the program's messages: one taken and dispatched, false
// when none was queued. A layer with a pump of its own passes that.
using TAKE_MESSAGE = std::function<bool()>;
bool take_and_dispatch();

// Takes messages until none is queued and the server shows top-level `window`
// as its backing image holds it, or a minute passes (a loaded machine takes its
// time; the wait ends as soon as the screen has caught up). The pixels that
// still differ, -1 when no screenshot of its size came; the last screenshot in
// `shot` when given. With no `take` it only presents, so that no timer or loop
// of the caller's runs meanwhile.
int settle_screen(const std::string& display, HWND window, const TAKE_MESSAGE& take = take_and_dispatch,
                  RGB_IMAGE* shot = nullptr);
