// Set Design Defaults and Set Graph Colours: the block's face and colours.
#include <cstdio>
#include <vector>

#include "editor/apply_colours.h"
#include "editor/cfg_commands.h"
#include "editor/designcfg_block.h"
#include "editor/editor_view.h"
#include "platform/user/dialog.h"
#include "winframe/appldata.h"
#include "winframe/basectrl.h"
#include "winframe/form.h"

namespace {

constexpr int ID_SHOW_HIDDEN = 0x102;
constexpr int ID_HIDDEN_COLOUR = 0x801;

void enable_hidden_colour(FORM* form)
{
  const bool on = IsDlgButtonChecked(form->hwnd, ID_SHOW_HIDDEN) != 0;
  EnableWindow(GetDlgItem(form->hwnd, ID_HIDDEN_COLOUR), on);
}

bool accepted(const FORM_OPENED& o) { return o.result && o.result->accepted; }

}  // namespace

int design_defaults_form(FORM* form, UINT message, WPARAM wParam, LPARAM)
{
  // The first message sets the state that matches the initial tick, the second follows each later
  // click on that box; without the first, the field would open in whatever state the form gave it.
  if (message == MSG_FORM_INIT || (message == MSG_BUTTON_NOTE && static_cast<int>(wParam) == ID_SHOW_HIDDEN))
    enable_hidden_colour(form);
  return 0;
}

namespace {

// A modal run of a form with a handler of its own; true when accepted.
bool run_form_with(const char* name, FORMHANDLER handler, const FORMARGS& args)
{
  // A form already open becomes the owner, so the new one stays above it; otherwise the frame
  // does.
  HWND owner = appln_data.active_form ? appln_data.active_form : appln_data.frame_window;
  FORM form(owner, name, false, handler, &args);
  if (!form.hwnd) return false;
  form.start(0);
  // Both IDCANCEL and -1 count as not accepted, so the caller then leaves its follow-up work
  // undone.
  const int code = form.message_loop(0);
  form.end();
  return code != IDCANCEL && code != -1;
}

}  // namespace

// The slots are matched by position, so their order must stay that of the form. They point into
// the block, the face buffer and the choice, which must all outlive the form and keep their
// storage in place while it runs.
FORMARGS design_defaults_args(DESIGNBLOCK& b, char* face, std::size_t size, FACE_CHOICE& choice)
{
  return FORMARGS{FORMARG::text(face, size),
                  FORMARG::pointer(choice.table.data()),
                  FORMARG::pointer(&choice.count),
                  FORMARG::pointer(&b.show_hidden),
                  FORMARG::pointer(&b.paper),
                  FORMARG::pointer(&b.grid_colours[0]),
                  FORMARG::pointer(&b.work_box),
                  FORMARG::pointer(&b.world_box),
                  FORMARG::pointer(&b.highlight),
                  FORMARG::pointer(&b.drag),
                  FORMARG::pointer(&b.hidden_colours[0])};
}

void design_defaults_command(EDITCTX&)
{
  DESIGNBLOCK& b = design_block;
  FACE_CHOICE choice(false);
  char face[sizeof b.default_face] = {};
  std::snprintf(face, sizeof face, "%s", b.default_face);
  const FORMARGS args = design_defaults_args(b, face, sizeof face, choice);
  if (!run_form_with("cfg_escf", design_defaults_form, args)) return;
  // An empty face keeps the old default. Both buffers have the same size, so the copy cannot cut
  // the name short.
  if (face[0]) std::snprintf(b.default_face, sizeof b.default_face, "%s", face);
  apply_colours(2);
  editor_view().redraw_all();
}

void graph_colours_command(EDITCTX&)
{
  DESIGNBLOCK& b = design_block;
  FORMARGS args;
  // Four named rows go first, then the tagged flag, then the traces from GRAPH_TRACE1 up to but
  // not including GRAPH_TABLES; each slot gets the address of its row's first entry.
  for (int k : {GRAPH_OUTLINE, GRAPH_BACKGROUND, GRAPH_TITLE, GRAPH_TEXT})
    args.slots.push_back(FORMARG::pointer(&b.graph_colours[k][0]));
  args.slots.push_back(FORMARG::pointer(&b.graph_tagged));
  for (int k = GRAPH_TRACE1; k < GRAPH_TABLES; k++) args.slots.push_back(FORMARG::pointer(&b.graph_colours[k][0]));
  if (!accepted(open_form("cfg_gccf", args))) return;
  // Scope 0 refreshes the shared styles but restyles no placed objects, unlike the design
  // defaults, which reach every sheet.
  apply_colours(0);
  editor_view().redraw_all();
}
