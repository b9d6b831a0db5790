// The editor's settings work against what it cannot avoid: save_preferences
// with 1, 10 and 50 BOM scripts beside one atomic write (temporary file,
// fsync, rename) of a registry file of the same size, which it should stay
// within 2x of at 50; and apply_colours(2) over 10^3 to 10^5 objects on ten
// sheets beside the sheets' OBJLIST::update_styles alone, which it should
// stay within 1.5x of, growing at most 11x per decade; beside them the walk
// reading only what a restyle reads shows what the memory costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/decade_reporter.h"
#include "design/designdoc.h"
#include "design/graphicobj.h"
#include "design/sheetinst.h"
#include "editor/apply_colours.h"
#include "editor/preferences.h"
#include "foundation/config.h"
#include "foundation/winreg.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxshapes.h"
#include "platform/kernel/registry.h"

namespace {

char scratch_name[] = "/tmp/talo-bench-editor-settings-XXXXXX";

void remove_scratch() { std::filesystem::remove_all(scratch_name); }

const std::string& scratch()
{
  static const std::string dir = [] {
    if (!mkdtemp(scratch_name)) return std::string("/tmp");
    std::atexit(remove_scratch);
    setenv("XDG_CONFIG_HOME", scratch_name, 1);
    return std::string(scratch_name);
  }();
  return dir;
}

void use_scripts(int n)
{
  scratch();
  if (!config_backend()) config_set_backend(new WINREG(HKEY_CURRENT_USER, "Software\\TALO"));
  load_preferences(true);
  const std::string text = std::string(DEFAULT_BOM_SCRIPT) + std::string(600, 'x') + "\n";
  for (int i = 1; i < n; i++) bom_scripts.add(("Script " + std::to_string(i)).c_str(), text.c_str());
}

// The biggest file below the scratch folder: the registry file.
std::uintmax_t registry_file_size()
{
  std::uintmax_t most = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(scratch()))
    if (e.is_regular_file()) most = std::max(most, e.file_size());
  return most;
}

void BM_save_preferences(benchmark::State& state)
{
  use_scripts(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(save_preferences());
  state.counters["file_bytes"] = static_cast<double>(registry_file_size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_save_preferences)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same number of bytes as the registry file of that many scripts, written atomically.
void BM_atomic_file_write(benchmark::State& state)
{
  use_scripts(static_cast<int>(state.range(0)));
  save_preferences();
  const std::string bytes(registry_file_size(), 'r');
  const std::string path = scratch() + "/atomic.dat", temp = path + ".tmp";
  for (auto _ : state) {
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
    fsync(fd);
    close(fd);
    rename(temp.c_str(), path.c_str());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_atomic_file_write)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Ten sheets sharing n graphic objects, each a line following the 2D GRAPHIC style.
void make_sheets(int64_t n)
{
  static int64_t made = -1;
  if (made == n) return;
  made = n;
  load_builtin_styles();
  design().reset("BENCH.DSN");
  for (int s = 0; s < 10; s++) design().add_root_sheet();
  for (int s = 0; s < 10; s++) {
    OBJLIST& list = design().roots[s]->data->objects;
    for (int64_t i = 0; i < n / 10; i++) {
      auto* line = new GFXLINE();
      line->style.flags = GS_FOLLOW_ALL | GS_BIND;
      list.insert(new GRAPHICOBJ(line), 1);
    }
  }
  design().select_sheet(design().roots[0].get());
}

void BM_apply_colours_all_sheets(benchmark::State& state)
{
  make_sheets(state.range(0));
  for (auto _ : state) apply_colours(2);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_apply_colours_all_sheets)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

void BM_update_styles_alone(benchmark::State& state)
{
  make_sheets(state.range(0));
  for (auto _ : state)
    for (auto& root : design().roots) {
      root->data->objects.update_styles();
      root->data->wires.update_styles();
    }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_update_styles_alone)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

// What the memory alone costs: the same walk over the sheets reading each
// holder's primitive and its style's flags, the bytes a restyle reads. Its
// growth per decade is the floor under the two above.
void BM_walk_styles_alone(benchmark::State& state)
{
  make_sheets(state.range(0));
  for (auto _ : state) {
    uint32_t seen = 0;
    for (auto& root : design().roots)
      for (SCHOBJ* o = root->data->objects.first(); o; o = OBJLIST::next(o))
        seen += static_cast<GRAPHICOBJ*>(o)->primitive()->style.flags;
    benchmark::DoNotOptimize(seen);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_walk_styles_alone)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_with_decade_summary(argc, argv); }
