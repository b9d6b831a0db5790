#include "winframe/macro_record.h"

void macro_record(BASEWIN*, int, const char*, const char*, ...) {}
