// What the program asks about the system it runs on: the version (the layer
// presents itself as Windows NT 4.0) and the memory figures (from Linux's
// /proc/meminfo, in the 32-bit fields of the time, saturated).
#pragma once

#include "platform/base/types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};

// Major version in the low byte, minor in the next, the build in the high
// word (top bit clear: not Win32s).
DWORD GetVersion();
// False when dwOSVersionInfoSize is not the record's size.
BOOL GetVersionEx(OSVERSIONINFO* info);

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;  // physical memory and swap together: what can be committed
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);
