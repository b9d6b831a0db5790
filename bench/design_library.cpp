// Library files of 1,000 and 10,000 objects with prefixes and aliases:
// opening and finding every name, and compacting, beside reading the file's
// bytes and copying them (read, write, fsync). Goals: open-and-find within 3x
// of the read, compaction within 3x of the copy, and growth per decade of at
// most 14x (n log n gives 13.3x).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "design/libfile.h"
#include "foundation/errtrap.h"

namespace {

// Record i takes entry i % 5. Each must fit, with its ending zero, in the 8-byte slots given to
// set_prefixes.
const char* const PREFIXES[] = {"74", "74LS", "74HC", "CD", "LM"};

// names holds what the find benchmark looks up: each full name with its prefix, and the aliases.
struct FIXTURE {
  std::string dir;
  std::string path;
  std::vector<std::string> names;
  // The folder goes with the fixture, at the program's exit.
  ~FIXTURE()
  {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

// Makes 200 to 299 bytes that begin with their own length, low byte first. For i = 60 the length
// is 260, so the first four bytes are 4, 1, 0, 0; the rest hold the low byte of i.
std::vector<std::uint8_t> record(int i)
{
  std::vector<std::uint8_t> r(200 + i % 100, static_cast<std::uint8_t>(i));
  std::uint32_t n = static_cast<std::uint32_t>(r.size());
  r[0] = n & 0xFF;
  r[1] = (n >> 8) & 0xFF;
  r[2] = 0;
  r[3] = 0;
  return r;
}

// One library per size, made once: every tenth record also has an alias.
const FIXTURE& fixture(int n)
{
  // Entries keep their address in a std::map, so the returned reference lasts. At exit the map's
  // destruction removes the folders.
  static std::map<int, FIXTURE> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  FIXTURE& f = made[n];
  char dir[] = "/tmp/talo-bench-lib-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  f.dir = dir;
  f.path = f.dir + "/BENCH.LIB";
  ERRTRAP::protect([&] {
    // The last argument covers the names stored below with ten to spare: n = 1000 gives 1000 + 100
    // + 10 = 1110.
    LIBFILE::create(f.path.c_str(), SIG_DEVICE_LIBRARY, 8, static_cast<std::int32_t>(n + n / 10 + 10));
    LIBFILE lib;
    lib.open(f.path.c_str(), nullptr, LIBOPEN_SHARED);
    char slots[5][8] = {};
    for (int i = 0; i < 5; ++i) std::snprintf(slots[i], 8, "%s", PREFIXES[i]);
    lib.set_prefixes(slots, 5);
    lib.close();
    // Held, names are stored whole: store what a split would leave.
    lib.open(f.path.c_str(), nullptr, LIBOPEN_HELD);
    // For i = 7 the prefix is 74HC: the library stores 7, while names keeps 74HC7, so a later find
    // has to go through the prefixes.
    for (int i = 0; i < n; ++i) {
      std::string prefix = PREFIXES[i % 5];
      std::string rest = std::to_string(i);
      f.names.push_back(prefix + rest);
      std::vector<std::uint8_t> r = record(i);
      std::int32_t at = lib.write_object(rest.c_str(), r.data());
      if (i % 10 == 0) {
        std::string alias = "ALIAS" + std::to_string(i);
        // The list passed holds the record's own name as well as the alias.
        lib.set_names_at(at, {rest, alias});
        f.names.push_back(alias);
      }
    }
    lib.close();
  });
  return f;
}

// Reads until the full size is in, since one read may return less. An error or early end stops the
// loop and leaves the remaining bytes zero.
std::vector<char> read_file(const std::string& path)
{
  std::vector<char> bytes;
  int fd = open(path.c_str(), O_RDONLY);
  struct stat st {};
  fstat(fd, &st);
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  return bytes;
}

// Times the open, a find for every name and the close. With n = 1000 there are 1100 names, and a
// single miss marks the run as failed.
void BM_LibraryOpenFindAll(benchmark::State& state)
{
  const FIXTURE& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LIBFILE lib;
    ERRTRAP::protect([&] { lib.open(f.path.c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED); });
    int found = 0;
    for (const std::string& name : f.names) found += lib.find(name.c_str()) != nullptr;
    if (found != static_cast<int>(f.names.size())) state.SkipWithError("a name was not found");
    lib.close();
  }
}

void BM_LibraryReadBytes(benchmark::State& state)
{
  const FIXTURE& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(read_file(f.path));
}

// Compacting changes the file, so each iteration starts from a fresh copy made off the clock. The
// open and close around it are timed too.
void BM_LibraryCompact(benchmark::State& state)
{
  const FIXTURE& f = fixture(static_cast<int>(state.range(0)));
  const std::string work = f.dir + "/WORK.LIB";
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<char> bytes = read_file(f.path);
    FILE* out = std::fopen(work.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    state.ResumeTiming();
    LIBFILE lib;
    ERRTRAP::protect([&] {
      lib.open(work.c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_EXCLUSIVE);
      lib.compact(nullptr);
      lib.close();
    });
  }
}

// The floor for compaction: read everything, write it to a second file and wait for the disk with
// fsync, all on the clock.
void BM_LibraryCopyBytes(benchmark::State& state)
{
  const FIXTURE& f = fixture(static_cast<int>(state.range(0)));
  const std::string copy = f.dir + "/COPY.LIB";
  for (auto _ : state) {
    std::vector<char> bytes = read_file(f.path);
    int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write");
    fsync(fd);
    close(fd);
  }
}

BENCHMARK(BM_LibraryOpenFindAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryReadBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryCompact)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryCopyBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
