// FILESTREAM and MEMSTREAM moving 100 MB in small records, next to plain
// read()/write() of the same bytes in 64 KiB blocks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/filestream.h"
#include "foundation/memstream.h"

namespace {

// Times the stream classes against raw system calls and memcpy, moving 104,857,600 bytes per pass.
// Four helpers drive a STREAM& until that total, the end of the data or a failure; the benchmark
// bodies supply a file or memory stream, and several compare the returned count with the total.
// The file benchmarks share one scratch file: writers truncate it on each pass, and readers first
// make sure it has the full length. The total must stay a multiple of the block and record sizes,
// or the equality checks fail.
constexpr int64_t TOTAL = 100 * 1024 * 1024;
// Size of the record buffers on the stack. The Arg values registered at the end must not exceed
// it, since they are passed on as read and write lengths.
constexpr int32_t MAX_RECORD = 256;
constexpr size_t BLOCK = 64 * 1024;

// One scratch folder for the whole run, removed at exit with its files.
class SCRATCH {
 public:
  SCRATCH()
  {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/talo_bench_XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer with a terminating zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) dir_ = buf.data();
  }
  ~SCRATCH()
  {
    // The file goes first because rmdir removes only an empty directory.
    unlink(file().c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  std::string file() const { return dir_ + "/streams.bin"; }

 private:
  std::string dir_;
};

SCRATCH& scratch()
{
  // Built at the first call, so a run filtered to the memory benchmarks creates no folder.
  static SCRATCH s;
  return s;
}

// The readers and writers of the file formats hold a STREAM&: measure through
// one, so the calls stay virtual as they are there.
__attribute__((noipa)) int64_t write_records(STREAM& s, const char* record, int32_t size)
{
  // The result equals TOTAL only if every record went out whole: 6,553,600 calls at 16 bytes,
  // 409,600 at 256.
  int64_t done = 0;
  for (; done < TOTAL; done += size)
    if (s.write(record, size) != size) break;
  return done;
}

__attribute__((noipa)) int64_t read_records(STREAM& s, char* record, int32_t size)
{
  // A short or failed read ends the loop and its bytes are not counted, so a truncated source
  // gives less than TOTAL.
  int64_t got = 0;
  while (s.read(record, size) == size) got += size;
  return got;
}

__attribute__((noipa)) int64_t put_bytes(STREAM& s)
{
  int64_t done = 0;
  for (; done < TOTAL; ++done)
    if (s.putc(int(done)) != 0) break;
  return done;
}

__attribute__((noipa)) int64_t get_bytes(STREAM& s)
{
  // Summing makes the result depend on each byte read; a negative value from getc ends the loop
  // and stays out of the sum.
  int64_t sum = 0;
  int c;
  while ((c = s.getc()) >= 0) sum += c;
  return sum;
}

int open_for_write() { return open(scratch().file().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600); }

// Makes sure the file holds TOTAL bytes for the readers.
void ensure_file()
{
  // Only the length is checked, so the bytes may be those of whichever benchmark wrote last. When
  // the write benchmarks are filtered out, the file is created here.
  int fd = open(scratch().file().c_str(), O_RDONLY);
  if (fd >= 0 && lseek(fd, 0, SEEK_END) == TOTAL) {
    close(fd);
    return;
  }
  if (fd >= 0) close(fd);
  fd = open_for_write();
  std::vector<char> block(BLOCK, 'r');
  for (int64_t done = 0; done < TOTAL; done += BLOCK)
    if (write(fd, block.data(), BLOCK) != ssize_t(BLOCK)) break;
  close(fd);
}

void BM_PlainWrite(benchmark::State& state)
{
  std::vector<char> block(BLOCK, 'w');
  for (auto _ : state) {
    // Opening, truncating and closing are timed with the writes. Nothing calls fsync, so the data
    // is not forced to disk within the measurement.
    int fd = open_for_write();
    for (int64_t done = 0; done < TOTAL; done += BLOCK)
      if (write(fd, block.data(), BLOCK) != ssize_t(BLOCK)) state.SkipWithError("write failed");
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_FilestreamWriteRecords(benchmark::State& state)
{
  char record[MAX_RECORD];
  std::memset(record, 'f', sizeof record);
  for (auto _ : state) {
    int fd = open_for_write();
    {
      FILESTREAM s(fd);
      // flush runs only when all records were accepted, and inside the timing, so bytes still held
      // by the stream count too. The inner braces end the stream before its descriptor is closed.
      if (write_records(s, record, int32_t(state.range(0))) != TOTAL || s.flush() != 0)
        state.SkipWithError("write failed");
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_FilestreamPutc(benchmark::State& state)
{
  for (auto _ : state) {
    int fd = open_for_write();
    {
      FILESTREAM s(fd);
      if (put_bytes(s) != TOTAL || s.flush() != 0) state.SkipWithError("write failed");
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_PlainRead(benchmark::State& state)
{
  ensure_file();
  std::vector<char> block(BLOCK);
  for (auto _ : state) {
    int fd = open(scratch().file().c_str(), O_RDONLY);
    int64_t got = 0;
    ssize_t n;
    while ((n = read(fd, block.data(), BLOCK)) > 0) got += n;
    close(fd);
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_FilestreamReadRecords(benchmark::State& state)
{
  ensure_file();
  char record[MAX_RECORD];
  for (auto _ : state) {
    int fd = open(scratch().file().c_str(), O_RDONLY);
    {
      FILESTREAM s(fd);
      if (read_records(s, record, int32_t(state.range(0))) != TOTAL) state.SkipWithError("short read");
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_FilestreamGetc(benchmark::State& state)
{
  ensure_file();
  for (auto _ : state) {
    int fd = open(scratch().file().c_str(), O_RDONLY);
    {
      FILESTREAM s(fd);
      benchmark::DoNotOptimize(get_bytes(s));
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_PlainMemcpy(benchmark::State& state)
{
  // Filling both vectors touches their pages before the timing starts, which leaves only the
  // copying in the loop.
  std::vector<char> from(TOTAL, 'm'), to(TOTAL);
  for (auto _ : state) {
    for (int64_t done = 0; done < TOTAL; done += BLOCK) std::memcpy(&to[done], &from[done], BLOCK);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_MemstreamWriteRecords(benchmark::State& state)
{
  char record[MAX_RECORD];
  std::memset(record, 'm', sizeof record);
  for (auto _ : state) {
    MEMSTREAM s;  // a fresh block each time: growth and first touch included
    write_records(s, record, int32_t(state.range(0)));
    benchmark::DoNotOptimize(s.buffer());
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_MemstreamWriteRecordsReused(benchmark::State& state)
{
  char record[MAX_RECORD];
  std::memset(record, 'm', sizeof record);
  MEMSTREAM s;
  // This untimed fill brings the stream to its full size before the loop starts.
  write_records(s, record, int32_t(state.range(0)));
  for (auto _ : state) {
    s.reset();  // as the undo snapshots reuse their block
    write_records(s, record, int32_t(state.range(0)));
    benchmark::DoNotOptimize(s.buffer());
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

void BM_MemstreamReadRecords(benchmark::State& state)
{
  MEMSTREAM s;
  // No record is written here: the seek alone has to give the stream its length, and the check
  // against TOTAL reports a short read if it does not.
  s.seek(TOTAL, 0);
  char record[MAX_RECORD];
  for (auto _ : state) {
    s.rewind();
    if (read_records(s, record, int32_t(state.range(0))) != TOTAL) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * TOTAL);
}

BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilestreamWriteRecords)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilestreamPutc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilestreamReadRecords)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilestreamGetc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemstreamWriteRecords)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemstreamWriteRecordsReused)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemstreamReadRecords)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
