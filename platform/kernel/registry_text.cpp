#include "platform/kernel/registry_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/kernel/registry_pieces.h"
#include "platform/kernel/registry_threads.h"

namespace {

const char HEX[] = "0123456789abcdef";

// ---- writing ----------------------------------------------------------------------------

void put_name(std::string& out, std::string_view name)
{
  out += '"';
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '%') {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void put_values(std::string& out, const REGNODE& node)
{
  for (const REGVALUE& v : node.values.all()) {
    out += "value ";
    put_name(out, v.name());
    out += ' ';
    out += std::to_string(v.type);
    out += ' ';
    std::string_view data = v.data();
    if (data.empty()) out += '-';
    if (v.hex) {
      // The file's digits, in lower case as every file is written.
      for (char c : data) out += static_cast<char>(c | 0x20);
    } else {
      for (unsigned char c : data) {
        out += HEX[c >> 4];
        out += HEX[c & 15];
      }
    }
    out += '\n';
  }
}

void put_keys(std::string& out, const REGNODE& node, std::string& path)
{
  for (const REGNODE* key : node.keys) {
    std::size_t mark = path.size();
    path += ' ';
    put_name(path, key->name);
    out += "key";
    out += path;
    out += '\n';
    put_values(out, *key);
    put_keys(out, *key, path);
    path.resize(mark);
  }
}

// ---- reading ----------------------------------------------------------------------------

// Files from this size are read in pieces on several threads.
constexpr std::size_t PIECES_FROM = 256 * 1024;
constexpr unsigned MAX_THREADS = 8;
// A file is cut into this many stretches of bytes, more than the threads, so that a
// thread that starts late leaves less to the others.
constexpr std::size_t RANGES = 2 * MAX_THREADS;
constexpr std::size_t NO_CUT = SIZE_MAX;

std::size_t chosen_range_size(std::size_t size, std::size_t piece_size)
{
  if (piece_size) return piece_size;
  return size < PIECES_FROM ? size + 1 : size / RANGES + 1;
}

// The file is cut into ranges of bytes, each read once, by the first thread to need it;
// a piece starts at the first key line inside a range and ends where the next piece
// starts. Each range's cut is found in its own bytes before the range is marked read,
// so no thread looks at another piece's bytes, which that piece may be changing.
class PIECE_JOB {
 public:
  PIECE_JOB(char* base, std::size_t size, std::size_t range_size, int fd)
      : base_(base),
        size_(size),
        range_(range_size),
        count_(size == 0 ? 1 : (size - 1) / range_size + 1),
        fd_(fd),
        ranges_(std::make_unique<RANGE[]>(count_)),
        pieces_(std::make_unique<PIECE[]>(count_))
  {
  }

  std::size_t count() const { return count_; }
  PIECE* piece(std::size_t i) { return i == 0 || ranges_[i].cut != NO_CUT ? &pieces_[i] : nullptr; }
  int error() const { return error_.load(); }
  bool short_read() const { return short_.load(); }

  // Called on each thread: takes pieces in turn until none is left.
  void work()
  {
    for (std::size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count_;) take_piece(i);
  }

 private:
  enum { UNREAD, READING, READ };
  struct alignas(64) RANGE {
    std::atomic<int> state{UNREAD};
    std::size_t cut = NO_CUT;  // where the first key line inside it starts
  };

  void take_piece(std::size_t i)
  {
    have(i);
    if (i > 0 && ranges_[i].cut == NO_CUT) return;  // the range is inside the piece before
    PIECE& piece = pieces_[i];
    piece.begin = i == 0 ? 0 : ranges_[i].cut;
    piece.end = size_;
    for (std::size_t k = i + 1; k < count_; k++) {
      have(k);
      if (ranges_[k].cut != NO_CUT) {
        piece.end = ranges_[k].cut;
        break;
      }
    }
    ::read_piece(base_, size_, piece);
  }

  // Range i read, by this thread if no other has taken it.
  void have(std::size_t i)
  {
    RANGE& range = ranges_[i];
    int state = range.state.load(std::memory_order_acquire);
    if (state == READ) return;
    if (state == UNREAD && range.state.compare_exchange_strong(state, READING, std::memory_order_acquire)) {
      std::size_t begin = i * range_, end = std::min(size_, begin + range_);
      if (fd_ >= 0) read_bytes(begin, end);
      range.cut = first_key_line(begin, end);
      range.state.store(READ, std::memory_order_release);
      range.state.notify_all();
      return;
    }
    while ((state = range.state.load(std::memory_order_acquire)) != READ) range.state.wait(state);
  }

  void read_bytes(std::size_t begin, std::size_t end)
  {
    while (begin < end) {
      ssize_t n = pread(fd_, base_ + begin, end - begin, static_cast<off_t>(begin));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error_.store(errno);
        return;
      }
      if (n == 0) {
        short_.store(true);  // the file is shorter than it was
        return;
      }
      begin += static_cast<std::size_t>(n);
    }
  }

  std::size_t first_key_line(std::size_t begin, std::size_t end) const
  {
    while (begin < end) {
      const void* nl = std::memchr(base_ + begin, '\n', end - begin);
      if (!nl) break;
      std::size_t line = static_cast<std::size_t>(static_cast<const char*>(nl) - base_) + 1;
      if (end - line >= 4 && std::memcmp(base_ + line, "key ", 4) == 0) return line;
      begin = line;
    }
    return NO_CUT;
  }

  char* base_;
  std::size_t size_, range_, count_;
  int fd_;
  std::unique_ptr<RANGE[]> ranges_;
  std::unique_ptr<PIECE[]> pieces_;
  std::atomic<std::size_t> next_{0};
  std::atomic<int> error_{0};
  std::atomic<bool> short_{false};
};

unsigned thread_count(std::size_t count) { return static_cast<unsigned>(std::min<std::size_t>(count, MAX_THREADS)); }

// Reads the pieces of the job on the threads, and the tree from them.
bool read_tree(REGTREE& tree, PIECE_JOB& job, std::string* error, const std::function<void()>& first = {})
{
  run_on_threads(
      thread_count(job.count()) - 1, [&] { job.work(); }, first);
  if (job.error() || job.short_read()) return false;
  // The first fault in the file is the one reported, as though it had been read in one go.
  int lines = 0;
  for (std::size_t i = 0; i < job.count(); i++) {
    PIECE* piece = job.piece(i);
    if (!piece) continue;
    if (piece->fault) {
      if (error) *error = "line " + std::to_string(lines + piece->lines) + ": " + piece->fault;
      return false;
    }
    lines += piece->lines;
  }
  PIECE_JOIN join(tree);
  for (std::size_t i = 0; i < job.count(); i++)
    if (PIECE* piece = job.piece(i)) join.add(*piece);
  if (std::optional<std::string_view> twice = join.finish()) {
    if (error) *error = "the value \"" + std::string(*twice) + "\" is named twice in one key";
    return false;
  }
  return true;
}

}  // namespace

unsigned registry_read_threads(std::size_t size, std::size_t piece_size)
{
  std::size_t range = chosen_range_size(size, piece_size);
  return thread_count(size == 0 ? 1 : (size - 1) / range + 1);
}

bool read_registry_text(REGTREE& tree, std::string* error, std::size_t piece_size)
{
  std::size_t size = tree.text.size();
  PIECE_JOB job(tree.text.data(), size, chosen_range_size(size, piece_size), -1);
  return read_tree(tree, job, error);
}

STORE_READ_RESULT read_registry_file(const std::string& path, REGTREE& tree, std::size_t limit, std::string* reason,
                                     std::string* damage, std::size_t piece_size)
{
  // What the tree held goes while the other threads start; its text is room for the new.
  REGTREE old;
  old.swap(tree);
  tree.text.swap(old.text);
  STORE_READ_RESULT failure;
  int fd = open_store_file(path, &failure, reason);
  if (fd < 0) return failure;
  struct stat st;
  std::size_t size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  std::size_t range = chosen_range_size(size, piece_size);
  if (size > 0 && size <= limit && range <= size) {
    // Each range's bytes are read by the thread that reads its lines, into their place.
    tree.text.resize(size);
    PIECE_JOB job(tree.text.data(), size, range, fd);
    bool read = read_tree(tree, job, damage, [&] { old.clear(); });
    char more;
    bool whole = !job.short_read() && pread(fd, &more, 1, static_cast<off_t>(size)) == 0;
    int failed = job.error();
    close(fd);
    if (failed) {
      if (reason) *reason = std::strerror(failed);
      tree.text.clear();
      return STORE_UNREADABLE;
    }
    if (whole) {
      if (read) damage->clear();
      return STORE_READ;
    }
    // The file changed while it was read: read it again, in one go.
    tree.clear();
  } else {
    close(fd);
  }
  old.clear();
  STORE_READ_RESULT got = read_store_file(path, tree.text, limit, reason);
  if (got != STORE_READ) return got;
  if (tree.text.size() > limit) {
    *damage = "it is too large";
  } else if (read_registry_text(tree, damage)) {
    damage->clear();
  }
  return STORE_READ;
}

std::string registry_text(const REGNODE& root)
{
  std::string out = REGISTRY_SIGNATURE;
  out += '\n';
  put_values(out, root);
  std::string path;
  put_keys(out, root, path);
  out += "end\n";
  return out;
}
