// System parameters beyond the metrics: the work area, the part of the screen
// that top-level windows are placed in.
#pragma once

#include "platform/base/types.h"

constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr int SM_DEBUG = 22;  // GetSystemMetrics: the system is a debugging build (never here)

// SPI_GETWORKAREA fills a RECT with the work area: the whole screen, as no
// task bar of this layer takes part of it. SPI_GETSCREENSAVEACTIVE fills a
// BOOL; SPI_SETSCREENSAVEACTIVE takes it in uiParam (on X11 the server's
// screen saver goes off, and its settings come back with TRUE). Other
// actions are refused.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);
