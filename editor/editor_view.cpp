#include "editor/editor_view.h"

namespace {

EDITOR_VIEW idle_view;
EDITOR_VIEW* current = &idle_view;

}  // namespace

EDITOR_VIEW& editor_view() { return *current; }

void set_editor_view(EDITOR_VIEW* view) { current = view ? view : &idle_view; }
