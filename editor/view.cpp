#include "editor/view.h"

SGDVC* edit_window = nullptr;
SGDVC* overview_window = nullptr;
TRACKER* edit_tracker = nullptr;
TRACKER* overview_tracker = nullptr;
IBOX edit_rect = IBOX_EMPTY;
IBOX overview_rect = IBOX_EMPTY;
