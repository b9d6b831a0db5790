/*
 * Answers version and memory queries in the Windows form on Linux: the version is fixed at 4.0
 * build 1381, and the memory figures are read from /proc at each call. Byte counts go through
 * saturate because the result fields hold 32 bits.
 */
#include "platform/kernel/sysinfo.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD MAJOR = 4;
constexpr DWORD MINOR = 0;
constexpr DWORD BUILD = 1381;

// 8 GB gives 0xFFFFFFFF, where a plain cast would give 0.
DWORD saturate(unsigned long long bytes) { return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes); }

// A "Name: value kB" figure of a /proc file, in bytes; false when absent.
bool proc_figure(const char* file, const char* name, unsigned long long& bytes)
{
  FILE* f = std::fopen(file, "r");
  if (!f) return false;
  char line[256];
  std::size_t n = std::strlen(name);
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    // The colon keeps a name from matching a longer one that starts with it.
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
      unsigned long long kb = 0;
      if (std::sscanf(line + n + 1, "%llu", &kb) == 1) {
        bytes = kb * 1024;
        found = true;
      }
      break;
    }
  }
  std::fclose(f);
  return found;
}

}  // namespace

// Major is in the low byte, minor in the next and build in the high word: 0x05650004.
DWORD GetVersion() { return MAJOR | (MINOR << 8) | (BUILD << 16); }

BOOL GetVersionEx(OSVERSIONINFO* info)
{
  // The caller sets the size member first; any other size is refused and nothing is written.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
  info->dwMajorVersion = MAJOR;
  info->dwMinorVersion = MINOR;
  info->dwBuildNumber = BUILD;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
  if (!status) return;
  unsigned long long total = 0, avail = 0, swap_total = 0, swap_free = 0, free = 0, vm_size = 0;
  proc_figure("/proc/meminfo", "MemTotal", total);
  if (!proc_figure("/proc/meminfo", "MemAvailable", avail) && proc_figure("/proc/meminfo", "MemFree", free))
    avail = free;
  proc_figure("/proc/meminfo", "SwapTotal", swap_total);
  proc_figure("/proc/meminfo", "SwapFree", swap_free);
  proc_figure("/proc/self/status", "VmSize", vm_size);
  // Keeps the unsigned total - avail below from wrapping.
  if (avail > total) avail = total;
  // A 64-bit process's user address space (47 bits).
  const unsigned long long address_space = 1ull << 47;
  status->dwLength = sizeof(MEMORYSTATUS);
  // 16 GB with 4 GB available gives 75; a total that could not be read gives 0 instead of a
  // division by zero.
  status->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
  status->dwTotalPhys = saturate(total);
  status->dwAvailPhys = saturate(avail);
  status->dwTotalPageFile = saturate(total + swap_total);
  status->dwAvailPageFile = saturate(avail + swap_free);
  status->dwTotalVirtual = saturate(address_space);
  status->dwAvailVirtual = saturate(vm_size < address_space ? address_space - vm_size : 0);
}
