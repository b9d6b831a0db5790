#include "platform/kernel/registry_pieces.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/kernel/registry.h"

namespace {

// What lies between a value's name and its data fits its 16-bit gap even when every
// byte of the name was escaped.
static_assert(3 * REG_MAX_VALUE_NAME + 16 < 65536 && 2 * REG_MAX_DATA < (std::uint64_t{1} << 32));

// The value of each byte as a hex digit, -1 for any other.
constexpr auto HEX_VALUE = [] {
  std::array<signed char, 256> t{};
  for (int c = 0; c < 256; c++)
    t[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                           : -1);
  return t;
}();

int hex_digit(char c) { return HEX_VALUE[static_cast<unsigned char>(c)]; }

// Eight bytes at a time: the common lines are scanned a word at a time rather than a
// byte at a time. Each mask below flags (0x80) the matching bytes of a word, exactly
// up to its lowest flag, which is all the scans use.
constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr std::uint64_t HIGHS = 0x8080808080808080u;

std::uint64_t load_word(const char* p)
{
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

std::uint64_t bytes_equal(std::uint64_t w, unsigned char c)
{
  std::uint64_t x = w ^ (ONES * c);
  return (x - ONES) & ~x & HIGHS;
}

std::uint64_t bytes_below(std::uint64_t w, unsigned char c) { return (w - ONES * c) & ~w & HIGHS; }

// Bytes b with lo < b < hi, for lo and hi at most 127; exact in every byte.
std::uint64_t bytes_between(std::uint64_t w, unsigned lo, unsigned hi)
{
  std::uint64_t low7 = w & (ONES * 127);
  return (ONES * (127 + hi) - low7) & ~w & (low7 + ONES * (127 - lo)) & HIGHS;
}

// What ends a name's plain run: a quote, an escape, a backslash (which no key name
// may hold), a control byte or DEL.
bool special_byte(unsigned char c) { return c == '"' || c == '%' || c == '\\' || c < 0x20 || c == 0x7F; }

#if defined(__SSE2__)
// Sixteen bytes at a time where the processor has the vector instructions for it.
__m128i load_16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

unsigned special_16(__m128i v)
{
  __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  __m128i quote_or_escape = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('%')));
  __m128i backslash_or_del =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote_or_escape, backslash_or_del))));
}

unsigned hex_16(__m128i v)
{
  __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  __m128i l = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
}
#endif

[[gnu::always_inline]] inline const char* plain_run(const char* p, const char* end)
{
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16)
    if (unsigned m = special_16(load_16(p))) return p + std::countr_zero(m);
#endif
  for (; end - p >= 8; p += 8) {
    std::uint64_t w = load_word(p);
    std::uint64_t m =
        bytes_equal(w, '"') | bytes_equal(w, '%') | bytes_equal(w, '\\') | bytes_below(w, 0x20) | bytes_equal(w, 0x7F);
    if (m) return p + std::countr_zero(m) / 8;
  }
  while (p < end && !special_byte(static_cast<unsigned char>(*p))) p++;
  return p;
}

[[gnu::always_inline]] inline const char* hex_run(const char* p, const char* end)
{
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16)
    if (unsigned m = ~hex_16(load_16(p)) & 0xFFFF) return p + std::countr_zero(m);
#endif
  for (; end - p >= 8; p += 8) {
    std::uint64_t w = load_word(p);
    std::uint64_t hex = bytes_between(w, '0' - 1, '9' + 1) | bytes_between(w | (ONES * 0x20), 'a' - 1, 'f' + 1);
    if (hex != HIGHS) return p + std::countr_zero(~hex & HIGHS) / 8;
  }
  while (p < end && hex_digit(*p) >= 0) p++;
  return p;
}

// Runs of up to this many values are checked for a name given twice as they are read.
constexpr std::size_t CHECKED_RUN = 32;

// Reads the lines of one piece into its tree, the usual lines through the word scans
// above and any other through the careful reader below, which names what is wrong.
class PIECE_READER {
 public:
  PIECE_READER(char* base, std::size_t file_size, PIECE& piece)
      : piece_(piece), tree_(piece.part), base_(base), size_(piece.end), file_size_(file_size), at_(piece.begin)
  {
  }

  void read()
  {
    if (!read_lines()) return;
    // What the pieces after this one may add to stays open; the rest is put in order here.
    REGNODE& root = tree_.root;
    root.open = true;
    for_first_keys(root, [](std::size_t, REGNODE* key) { key->open = true; });
    for (REGNODE* key : piece_.path) key->open = true;
    sort_closed(root);
    order_.check_values(piece_.twice);
  }

 private:
  bool read_lines()
  {
    if (at_ == 0 && (!next_line() || line_ != REGISTRY_SIGNATURE)) return fail("not a registry file");
    current_ = &tree_.root;
    while (at_ < size_) {
      line_no_++;
      if (value_line() || key_line()) continue;
      line_no_--;
      next_line();
      if (!careful_line()) return false;
      if (ended_) break;
    }
    piece_.lines = line_no_;
    if (ended_) return true;
    keep_values();
    if (size_ == file_size_) return fail("the file ends before its end mark");
    return true;
  }

  void sort_closed(REGNODE& node)
  {
    if (!node.open) {
      order_.sort_tree(node);
      return;
    }
    for (REGNODE* key : node.keys) sort_closed(*key);
  }

  // ---- the usual lines ----

  // value "NAME" TYPE HEX: a plain name, a short type, hex digits or "-".
  bool value_line()
  {
    const char* p = base_ + at_;
    const char* end = base_ + size_;
    if (end - p < 8 || std::memcmp(p, "value \"", 7) != 0) return false;
    const char* name = p + 7;
    p = plain_run(name, end);
    if (end - p < 3 || p[0] != '"' || p[1] != ' ' || static_cast<std::size_t>(p - name) > REG_MAX_VALUE_NAME)
      return false;
    std::string_view value_name(name, static_cast<std::size_t>(p - name));
    p += 2;
    DWORD type = 0;
    const char* digits = p;
    while (p < end && p - digits < 9 && static_cast<unsigned char>(*p - '0') < 10) type = type * 10 + (*p++ - '0');
    if (p == digits || p >= end || *p != ' ') return false;
    const char* data = ++p;
    p = hex_run(p, end);
    std::size_t n = static_cast<std::size_t>(p - data);
    if (n == 0 && p < end && *p == '-') p++;
    if ((p < end && *p != '\n') || (n == 0 && p == data) || n % 2 != 0 || n / 2 > REG_MAX_DATA) return false;
    add_value(value_name, static_cast<std::size_t>(data - value_name.data()) - value_name.size(), n, type);
    at_ = static_cast<std::size_t>(p - base_) + 1;
    return true;
  }

  // key "NAME" "NAME" ...: plain names, not too many.
  bool key_line()
  {
    const char* p = base_ + at_;
    const char* end = base_ + size_;
    if (end - p < 6 || std::memcmp(p, "key \"", 5) != 0) return false;
    p += 3;
    // Left uninitialised: only the names read are used.
    const char* names[16];
    std::size_t sizes[16];
    std::size_t depth = 0;
    while (p < end && *p != '\n') {
      if (end - p < 3 || p[0] != ' ' || p[1] != '"' || depth == std::size(names)) return false;
      const char* name = p + 2;
      p = plain_run(name, end);
      std::size_t n = static_cast<std::size_t>(p - name);
      if (p >= end || *p != '"' || n == 0 || n > REG_MAX_KEY_NAME) return false;
      names[depth] = name;
      sizes[depth++] = n;
      p++;
    }
    if (depth == 0) return false;
    keep_values();
    current_ = &tree_.root;
    for (std::size_t d = 0; d < depth; d++) current_ = step(d, std::string_view(names[d], sizes[d]));
    at_ = static_cast<std::size_t>(p - base_) + 1;
    return true;
  }

  // ---- keys and values ----

  // The key of that name below the current one at depth d of a key line. Lines mostly
  // go on from the path of the line before; a key that comes again later is made
  // again and joined with the first when keys are put in order, so no line searches.
  REGNODE* step(std::size_t d, std::string_view name)
  {
    std::vector<REGNODE*>& path = piece_.path;
    if (d < path.size() && same_name(path[d]->name, name)) return path[d];
    path.resize(d);
    REGNODE* key = tree_.read_node();
    key->name = name;
    // The order is seen while the names are at hand, not in a pass over them all later.
    std::vector<REGNODE*>& keys = current_->keys;
    if (!keys.empty()) {
      int r = compare_names(keys.back()->name, name);
      if (r >= 0) current_->ascending = false;
      if (r <= 0) current_->descending = false;
    }
    keys.push_back(key);
    path.push_back(key);
    return key;
  }

  void add_value(std::string_view name, std::size_t gap, std::size_t data_size, DWORD type)
  {
    // A small bit set of the run's names, folded to lower case, finds a name given twice
    // without comparing every pair.
    if (run_ <= CHECKED_RUN) {
      std::uint64_t tail = 0;
      std::size_t n = name.size();
      // A name read from the file follows `value "`, so the word ending with a short name
      // holds only that name and the same prefix.
      if (n > 0) std::memcpy(&tail, name.data() + n - 8, 8);
      std::uint64_t h = ((tail | ONES * 0x20) ^ n) * 0x9E3779B97F4A7C15u;
      std::uint64_t bit = std::uint64_t{1} << (h >> 58);
      if ((seen_ & bit) && !piece_.twice) {
        for (const REGVALUE& earlier : piece_.values.current_run())
          if (same_name(earlier.name(), name)) piece_.twice = name;
      }
      seen_ |= bit;
    }
    piece_.values.add(name.data(), name.size(), gap, data_size, type);
    run_++;
  }

  // The values read since the last key line go to the key that line named.
  void keep_values()
  {
    std::span<const REGVALUE> run = piece_.values.end_run();
    bool checked = run_ <= CHECKED_RUN;
    run_ = 0;
    seen_ = 0;
    if (run.empty()) return;
    if (current_->values.empty()) {
      current_->values.take_run(run.data(), run.size());
    } else {
      for (const REGVALUE& v : run) current_->values.append(v);
      checked = false;
    }
    if (!checked) order_.recheck.push_back(current_);
  }

  // ---- any other line, read with care ----

  bool next_line()
  {
    if (at_ >= size_) return false;
    const void* nl = std::memchr(base_ + at_, '\n', size_ - at_);
    std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base_) : size_;
    line_ = std::string_view(base_ + at_, end - at_);
    line_start_ = at_;
    at_ = end + 1;
    line_no_++;
    return true;
  }

  bool careful_line()
  {
    pos_ = 0;
    std::string_view word = take_word();
    if (word == "end") {
      keep_values();
      if (pos_ != line_.size()) return fail("text after the end mark");
      if (at_ < file_size_) return fail("lines after the end mark");
      ended_ = true;
      return true;
    }
    if (word == "key") {
      keep_values();
      current_ = &tree_.root;
      std::size_t depth = 0;
      while (pos_ < line_.size()) {
        std::string_view name;
        if (!take_space() || !take_name(name, REG_MAX_KEY_NAME)) return false;
        if (name.empty() || name.find('\\') != std::string_view::npos) return fail("bad key name");
        if (++depth > REG_MAX_DEPTH) return fail("keys nested too deeply");
        current_ = step(depth - 1, name);
      }
      if (depth == 0) return fail("key line without a name");
      return true;
    }
    if (word == "value") {
      std::string_view name, data;
      DWORD type = REG_NONE;
      if (!take_space() || !take_name(name, REG_MAX_VALUE_NAME) || !take_space() || !take_type(type) || !take_space() ||
          !take_data(data))
        return false;
      if (pos_ != line_.size()) return fail("text after the value");
      // An empty value's data is the "-" in the file, of no bytes.
      const char* at = data.empty() ? line_.data() + pos_ : data.data();
      add_value(name, static_cast<std::size_t>(at - name.data()) - name.size(), data.size(), type);
      return true;
    }
    return fail("unknown line");
  }

  bool fail(const char* what)
  {
    piece_.fault = what;
    piece_.lines = line_no_;
    return false;
  }

  std::string_view take_word()
  {
    std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ') pos_++;
    return line_.substr(start, pos_ - start);
  }

  bool take_space()
  {
    if (pos_ >= line_.size() || line_[pos_] != ' ') return fail("missing field");
    pos_++;
    return true;
  }

  // Escapes are decoded in place: the name then lies where it was written, shorter.
  bool take_name(std::string_view& name, std::size_t limit)
  {
    if (pos_ >= line_.size() || line_[pos_] != '"') return fail("name not quoted");
    pos_++;
    char* out = base_ + line_start_ + pos_;
    std::size_t size = 0;
    for (;;) {
      std::size_t run = pos_;
      while (run < line_.size()) {
        auto c = static_cast<unsigned char>(line_[run]);
        if (c == '"' || c == '%' || c < 0x20 || c == 0x7F) break;
        run++;
      }
      if (size + (run - pos_) > limit) return fail("name too long");
      std::memmove(out + size, line_.data() + pos_, run - pos_);
      size += run - pos_;
      pos_ = run;
      if (pos_ >= line_.size()) return fail("unterminated name");
      auto c = static_cast<unsigned char>(line_[pos_++]);
      if (c == '"') break;
      if (c < 0x20 || c == 0x7F) return fail("control character in a name");
      int hi = pos_ + 1 < line_.size() ? hex_digit(line_[pos_]) : -1;
      int lo = hi >= 0 ? hex_digit(line_[pos_ + 1]) : -1;
      if (lo < 0) return fail("bad escape in a name");
      pos_ += 2;
      c = static_cast<unsigned char>(hi * 16 + lo);
      if (c == 0) return fail("NUL in a name");
      if (size >= limit) return fail("name too long");
      out[size++] = static_cast<char>(c);
    }
    name = std::string_view(out, size);
    return true;
  }

  bool take_type(DWORD& type)
  {
    std::string_view word = take_word();
    if (word.empty() || word.size() > 10) return fail("bad value type");
    unsigned long long t = 0;
    for (char c : word) {
      if (c < '0' || c > '9') return fail("bad value type");
      t = t * 10 + static_cast<unsigned>(c - '0');
    }
    if (t > 0xFFFFFFFFull) return fail("bad value type");
    type = static_cast<DWORD>(t);
    return true;
  }

  bool take_data(std::string_view& data)
  {
    std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ') pos_++;
    std::size_t n = pos_ - start;
    if (n == 1 && line_[start] == '-') return true;
    if (n == 0 || n % 2 != 0 || n / 2 > REG_MAX_DATA) return fail("bad value data");
    for (std::size_t i = start; i < pos_; i++)
      if (hex_digit(line_[i]) < 0) return fail("bad value data");
    data = line_.substr(start, n);
    return true;
  }

  PIECE& piece_;
  REGTREE& tree_;
  char* base_;
  std::size_t size_;       // where the piece ends: no byte past it is read
  std::size_t file_size_;  // where the file ends
  std::size_t at_;
  int line_no_ = 0;
  // The careful reader's line.
  std::string_view line_;
  std::size_t line_start_ = 0;
  std::size_t pos_ = 0;
  bool ended_ = false;
  // Keys and values as they are read.
  REGNODE* current_ = nullptr;
  std::size_t run_ = 0;
  std::uint64_t seen_ = 0;
  KEY_ORDER order_;
};

}  // namespace

void read_piece(char* base, std::size_t file_size, PIECE& piece) { PIECE_READER(base, file_size, piece).read(); }
