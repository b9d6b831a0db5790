// The program's own resources (editor/res/talo.rc): the menu "APPMENU" and
// the key bindings "APPLNKEYS".
#pragma once

// Under the program's instance; again when that instance has changed.
void register_editor_resources();
