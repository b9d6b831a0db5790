// The notices a form's handler is given, kept for the tests of what a control
// tells its form.
#pragma once

#include <vector>

#include "winframe/form.h"

struct NOTE {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<NOTE> notes;

// A form handler keeping the notices from `FIRST` to `LAST`.
template <UINT FIRST, UINT LAST>
int note_handler(FORM*, UINT m, WPARAM w, LPARAM l)
{
  if (m >= FIRST && m <= LAST) notes.push_back(NOTE{m, w, l});
  return 0;
}
