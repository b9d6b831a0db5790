// Loading large settings stores against reading their bytes: a 30 MB TALO.DAT and a
// registry of 10^5 values, their names in reverse order. Loading should stay within a
// small factor of the read. A large registry file is read on several threads, so its
// load is timed by the clock, and its CPU time is that of all the process's threads.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/diskreg.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/registry_text.h"
#include "platform/kernel/storefile.h"

namespace {

// A folder of its own, removed at exit; its name is kept in plain storage, which outlives
// every exit handler.
char scratch_name[] = "/tmp/talo-bench-settings-XXXXXX";

void remove_scratch() { std::filesystem::remove_all(scratch_name); }

const std::string& scratch()
{
  static const std::string dir = [] {
    if (!mkdtemp(scratch_name)) return std::string("/tmp");
    std::atexit(remove_scratch);
    return std::string(scratch_name);
  }();
  return dir;
}

void put_u32(std::string& out, std::uint32_t v)
{
  for (int i = 0; i < 4; i++) out += static_cast<char>(v >> (8 * i));
}

// One key of string items, names in reverse order, about 30 MB.
const std::string& settings_file()
{
  static const std::string path = [] {
    const std::string value(63, 'x');
    const std::uint32_t count = 30u * 1000 * 1000 / (1 + 1 + 10 + 4 + 64);
    std::string out("REGISTRY FILE\x1A\0\0", 16);
    put_u32(out, count);
    char name[16];
    for (std::uint32_t i = count; i-- > 0;) {
      std::snprintf(name, sizeof name, "v%09u", i);
      out += static_cast<char>(REGTYPE_STRING);
      out += static_cast<char>(10);
      out.append(name, 10);
      put_u32(out, 64);
      out += value;
      out += '\0';
    }
    std::string file = scratch() + "/TALO.DAT";
    std::ofstream(file, std::ios::binary) << out;
    return file;
  }();
  return path;
}

// 10^4 keys of 10 values each, the keys in reverse order, in two folders: a load from the
// other one each time makes the registry read its file again.
const std::string& registry_home(int which)
{
  static const std::string homes[2] = {scratch() + "/a", scratch() + "/b"};
  static const bool made = [] {
    std::string text = "TALO REGISTRY 1\n";
    char line[96];
    for (int k = 10000; k-- > 0;) {
      std::snprintf(line, sizeof line, "key \"Designs\" \"d%05d\"\n", k);
      text += line;
      for (int v = 0; v < 10; v++) {
        std::snprintf(line, sizeof line, "value \"Setting%d\" 1 %s00\n", v, "433a5c54414c4f5c4c4942");
        text += line;
      }
    }
    text += "end\n";
    for (const std::string& home : homes) {
      std::filesystem::create_directories(home + "/talo");
      std::ofstream(home + "/talo/HKEY_CURRENT_USER.reg", std::ios::binary) << text;
    }
    return true;
  }();
  (void)made;
  return homes[which];
}

void BM_SettingsFileRead(benchmark::State& state)
{
  std::string bytes;
  for (auto _ : state) {
    read_store_file(settings_file(), bytes, std::size_t{1} << 30, nullptr);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SettingsFileRead)->Unit(benchmark::kMillisecond);

void BM_SettingsFileLoad(benchmark::State& state)
{
  // The loader's trace line goes to the standard output; keep it out of the results.
  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  std::size_t items = 0;
  for (auto _ : state) {
    auto reg = std::make_unique<DISKREG>();
    dup2(null, 1);
    reg->load(settings_file().c_str());
    std::fflush(stdout);
    dup2(saved, 1);
    items = static_cast<std::size_t>(reg->list.count);
    // Releasing the tree is no part of loading it.
    state.PauseTiming();
    reg.reset();
    state.ResumeTiming();
  }
  close(null);
  close(saved);
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_SettingsFileLoad)->Unit(benchmark::kMillisecond);

void BM_RegistryRead(benchmark::State& state)
{
  std::string bytes;
  std::string file = registry_home(0) + "/talo/HKEY_CURRENT_USER.reg";
  for (auto _ : state) {
    read_store_file(file, bytes, std::size_t{1} << 30, nullptr);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_RegistryRead)->Unit(benchmark::kMillisecond);

void BM_RegistryLoad(benchmark::State& state)
{
  std::string file = registry_home(0) + "/talo/HKEY_CURRENT_USER.reg";
  state.counters["threads"] = registry_read_threads(std::filesystem::file_size(file));
  int which = 0;
  char name[64];
  for (auto _ : state) {
    setenv("XDG_CONFIG_HOME", registry_home(which).c_str(), 1);
    which ^= 1;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Designs", 0, KEY_READ, &key) != ERROR_SUCCESS ||
        RegEnumKey(key, 0, name, sizeof name) != ERROR_SUCCESS) {
      state.SkipWithError("the registry did not load");
      break;
    }
    RegCloseKey(key);
  }
  unsetenv("XDG_CONFIG_HOME");
}
BENCHMARK(BM_RegistryLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
