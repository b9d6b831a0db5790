#include "graphics/outarea.h"

#include "graphics/gfxdvc.h"
#include "graphics/gfxobj.h"
#include "graphics/outfile.h"
#include "winframe/alert.h"
#include "winframe/button.h"
#include "winframe/applnwin.h"

const OUTPUTSCALE output_scales[5] = {{1, 1}, {2, 3}, {1, 2}, {1, 3}, {1, 4}};

namespace {
const std::vector<const GFXOBJ*>* standin_objects = nullptr;
IBOX standin_sheet{0, 0, 0, 0};

void report_warning(const char* text) { alert_warning("%s", text); }

// Settings get their defaults only on the first fill, so the user's choices last from one run to
// the next; box, origin and scopes are reset each time. The mask comes to 4 + 8 = 12, current
// sheet and all sheets.
void standin_fill(void*, OUTPUTAREA& a)
{
  if (!a.set_up) {
    a.set_up = 1;
    a.scale = a.rotation = a.reflection = a.colour = a.pass = 0;
    a.x_compensation = a.y_compensation = 1.0f;
  }
  a.box = IBOX{0, 0, 0, 0};
  a.origin = IPOINT{0, 0};
  a.scope_mask = (1 << SCOPE_CURRENT_SHEET) | (1 << SCOPE_ALL_SHEETS);
  a.scope = SCOPE_CURRENT_SHEET;
}

void standin_output(void*, OUTPUTAREA& a, GFXDVC& device, const char* text_file)
{
  set_outfile_reporter(report_warning);
  open_output_file(text_file);
  device.begin_document();
  // An index outside 0-4 falls back to entry 0, full size.
  const OUTPUTSCALE& s = output_scales[a.scale >= 0 && a.scale < 5 ? a.scale : 0];
  device.set_scale(s.numerator, s.numerator, s.denominator, a.rotation ? 900 : 0, static_cast<uint16_t>(a.reflection));
  device.readable_text = 1;
  device.colour_mask = a.colour ? 0xFFFFFF : 0;
  IBOX page = a.scope == SCOPE_MARKED_AREA && !a.box.is_empty() ? a.box : standin_sheet;
  device.begin_page(page, IPOINT{0, 0});
  // A device may need several passes over one page, so the whole object list is drawn again until
  // page_done is nonzero.
  do {
    if (standin_objects)
      for (const GFXOBJ* o : *standin_objects) o->draw(PLACEMENT_IDENTITY, device, a.colour ? 0 : 0x10000000);
  } while (!device.page_done());
  device.end_page();
  device.end_document();
  close_output_file();
  report_output_error();
}

const OUTPUT_LOOP standin{standin_fill, standin_output, bind_output_scope};
const OUTPUT_LOOP* current = &standin;
}  // namespace

const OUTPUT_LOOP& output_loop() { return *current; }
void set_output_loop(const OUTPUT_LOOP* loop) { current = loop ? loop : &standin; }

void set_standin_page(const std::vector<const GFXOBJ*>* objects, const IBOX& sheet)
{
  standin_objects = objects;
  standin_sheet = sheet;
}

void report_output_error()
{
  switch (outfile_error()) {
    case 0:
      break;
    case OUTFILE_ABORTED:
      show_error("Output Aborted!");
      break;
    case OUTFILE_DISK_FULL:
      alert_warning("Disk Full!");
      break;
    default:
      alert_warning("Output Failed!");
      break;
  }
}

int bind_output_scope(FORM* form, UINT message, WPARAM, LPARAM lParam)
{
  if (message != MSG_FORM_INIT) return 0;
  auto* area = reinterpret_cast<OUTPUTAREA*>(lParam);
  auto* scope = dynamic_cast<CHECKGROUP*>(form->control_by_name("SCOPE"));
  if (!area || !scope) return 0;
  scope->var = &area->scope;
  scope->width = 'W';
  scope->flags |= CF_D;
  scope->exchange(1);
  scope->enable_buttons(static_cast<WORD>(scope->enable_mask & area->scope_mask));
  return 0;
}
