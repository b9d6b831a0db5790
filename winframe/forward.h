// The window core's classes, for the layers above.
#pragma once

class BASEWIN;
class APPLNWIN;
class TRACKER;
struct APPLNDATA;
struct MACROCMD;
