// The output area of a print or export command and the output loop that
// draws a design through a device. The editor fills both hooks; until it
// does, a stand-in draws a list of graphic objects on one page.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "winframe/form.h"

class GFXDVC;
class GFXOBJ;

enum : int16_t { SCOPE_MARKED_AREA = 0, SCOPE_CURRENT_GRAPH = 1, SCOPE_CURRENT_SHEET = 2, SCOPE_ALL_SHEETS = 3 };

struct OUTPUTAREA {
  int16_t set_up = 0;
  IBOX box{0, 0, 0, 0};  // the marked area
  IPOINT origin{0, 0};   // the sheet origin
  int16_t pass = 0;
  int16_t scale = 0;       // index into output_scales
  int16_t rotation = 0;    // 1: turned by 90 degrees
  int16_t reflection = 0;  // mirror bits
  int16_t colour = 0;      // print, metafile: on or off; bitmap: depth index 0-3
  int16_t scope = SCOPE_CURRENT_SHEET;
  int16_t scope_mask = 0;  // bit n: scope n is available
  char file_name[256] = "";
  float x_compensation = 1.0f, y_compensation = 1.0f;
  int16_t to_file = 0;
};

// Scale n draws at numerator / denominator.
struct OUTPUTSCALE {
  int32_t numerator, denominator;
};
extern const OUTPUTSCALE output_scales[5];

// What the editor provides; `context` is its editor context.
using FILL_OUTPUT_AREA = void (*)(void* context, OUTPUTAREA& area);
using OUTPUT_DESIGN = void (*)(void* context, OUTPUTAREA& area, GFXDVC& device, const char* text_file);
struct OUTPUT_LOOP {
  FILL_OUTPUT_AREA fill_output_area;
  OUTPUT_DESIGN output_design;
  FORMHANDLER output_scope_handler;
};
// After a run, the text output file's code: Escape in the prompt area, the
// others in a warning alert.
void report_output_error();
// Binds the dialog's SCOPE group to the area's scope at the start message and
// offers only the area's scopes.
int bind_output_scope(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// The hooks in use; the editor replaces them, null restores the stand-in.
const OUTPUT_LOOP& output_loop();
void set_output_loop(const OUTPUT_LOOP* loop);

// The stand-in's page: the objects (not owned) and the sheet box they are drawn in.
void set_standin_page(const std::vector<const GFXOBJ*>* objects, const IBOX& sheet);
