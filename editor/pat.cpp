/*
 * Parses one property line and expands its value anew on every call. run_dialog resets the state,
 * lets the form edit the line and passes it to accept, which works on a copy so that the typed
 * text is still there next time. The later calls read the action, the name and that copy, and the
 * running count carries over from one expansion to the next.
 */
#include "editor/pat.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "editor/lefields.h"
#include "foundation/scanner.h"
#include "winframe/form.h"

PAT pat;

void PAT::reset()
{
  name[0] = 0;
  value.clear();
  flags = PAT_VISIBLE;
  action = PAT_NONE;
  count = 0;
  increment = 1;
}

int PAT::run_dialog(int32_t* apply_to)
{
  reset();
  action = PAT_ASSIGN;
  int32_t ignored = 0;
  // In the template's order: the line, the action, apply-to, count and increment.
  const FORMARGS args{FORMARG::text(text, sizeof text), FORMARG::pointer(&action),
                      FORMARG::pointer(apply_to ? apply_to : &ignored), FORMARG::pointer(&count),
                      FORMARG::pointer(&increment)};
  FORM_OPENED o = open_form("pat_edit", args);
  if (!o.result || !o.result->accepted) {
    action = PAT_NONE;
    return 0;
  }
  return accept();
}

int PAT::accept()
{
  std::memcpy(work, text, sizeof work);
  work[TEXT_MAX] = 0;
  const char* start = work;
  if (work[0] == '{') {
    flags = (flags & ~PAT_VISIBLE) | PAT_OPEN_BRACE;
    start++;
  }
  const size_t n = std::strlen(work);
  // The length covers the opening brace too, so n - 1 indexes work and not start: "{R=1}" has n =
  // 5 and loses work[4].
  if (n > 0 && work[n - 1] == '}') {
    flags = (flags & ~PAT_VISIBLE) | PAT_CLOSE_BRACE;
    work[n - 1] = 0;
  }
  if (!scan_field(&start, name, '=')) return 0;
  if (action == PAT_SHOW) {
    action = PAT_ASSIGN;
    // Show and Hide override whatever braces were typed.
    flags = 0;
  } else if (action == PAT_HIDE) {
    action = PAT_ASSIGN;
    flags = PAT_OPEN_BRACE | PAT_CLOSE_BRACE;
  }
  return 1;
}

bool PAT::is_action(int32_t wanted, const char* property) const
{
  return action == wanted && (!property || strcasecmp(property, name) == 0);
}

const char* PAT::expand_value()
{
  value.clear();
  const char* p = std::strchr(work, '=');
  if (!p) return value.c_str();
  p++;
  skip_blanks(&p);
  for (; *p; p++) {
    if (*p != '#') {
      value += *p;
    } else if (p[1] == '#') {
      value += '#';
      p++;
    } else {
      // With count 9 and increment 1, "D#-#" gives "D9-10" and leaves count at 11.
      char number[16];
      std::snprintf(number, sizeof number, "%d", count);
      value += number;
      // The count wraps in 32 bits.
      count = static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(increment));
    }
  }
  return value.c_str();
}

bool PAT::get_size(int32_t* height, int32_t* width)
{
  // Expanding moves the count on even when the lengths then fail to read.
  const char* p = expand_value();
  int32_t h = 0, w = 0;
  if (!scan_length(&p, &h, THOU, 1) || !scan_char(&p, ',') || !scan_length(&p, &w, THOU, 1)) return false;
  *height = h;
  *width = w;
  return true;
}
