// Graphic object records (wide and narrow), symbol definitions, labels, text
// blocks and object text lines from outside data: each reader takes its input
// or refuses it with the stream error, never reads past it, and what it took
// writes back to bytes that read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "graphics/label.h"
#include "graphics/libobj.h"

namespace {

void check(bool ok)
{
  if (!ok) std::abort();
}

using BYTES = std::vector<uint8_t>;

template <class READ>
int32_t read_held(const uint8_t* data, size_t size, int32_t wide, READ&& read)
{
  return ERRTRAP::protect([&] {
    RECCURSOR cursor(data, wide, int64_t(size));
    cursor.take(wide ? 4 : 2);
    read(cursor);
  });
}

// The bytes written inside a wide record of their own.
template <class WRITE>
BYTES held(WRITE&& write)
{
  BYTEBUF buf(64, 1);
  buf.append(4);
  write(buf);
  const uint32_t n = uint32_t(buf.size());
  uint8_t* b = buf.begin();
  b[0] = uint8_t(n), b[1] = uint8_t(n >> 8), b[2] = uint8_t(n >> 16), b[3] = uint8_t(n >> 24);
  return BYTES(b, b + n);
}

void object_record(const uint8_t* data, size_t size, int32_t wide)
{
  std::unique_ptr<GFXOBJ> object;
  if (read_held(data, size, wide, [&](RECCURSOR& c) { object.reset(GFXOBJ::create_from_record(c)); }) != 0) return;
  if (!object) return;
  const BYTES once = held([&](BYTEBUF& b) { object->store_record(b); });
  std::unique_ptr<GFXOBJ> back;
  check(read_held(once.data(), once.size(), 1, [&](RECCURSOR& c) { back.reset(GFXOBJ::create_from_record(c)); }) == 0);
  check(back != nullptr);
  check(held([&](BYTEBUF& b) { back->store_record(b); }) == once);
  IBOX box;
  back->bounds(box);
  int32_t limit = 100;
  back->hit_test(IPOINT{0, 0}, limit);
}

void definition(const uint8_t* data, size_t size, int32_t wide)
{
  SYMBOLDEF d("FUZZ");
  if (read_held(data, size, wide, [&](RECCURSOR& c) { d.load(c); }) != 0) return;
  const BYTES once = held([&](BYTEBUF& b) { d.store(b); });
  SYMBOLDEF back("FUZZ");
  check(read_held(once.data(), once.size(), 1, [&](RECCURSOR& c) { back.load(c); }) == 0);
  check(held([&](BYTEBUF& b) { back.store(b); }) == once);
}

BYTES written(MEMSTREAM& s)
{
  BYTES out;
  s.rewind();
  for (int c; (c = s.getc()) >= 0;) out.push_back(uint8_t(c));
  return out;
}

template <class T>
void stream_form(const uint8_t* data, size_t size)
{
  BYTES bytes(data, data + size);
  MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
  T value;
  if (ERRTRAP::protect([&] { value.read(in); }) != 0) return;
  MEMSTREAM out;
  value.write(out);
  BYTES once = written(out);
  MEMSTREAM again(once.data(), int32_t(once.size()));
  T back;
  check(ERRTRAP::protect([&] { back.read(again); }) == 0);
  MEMSTREAM out2;
  back.write(out2);
  check(written(out2) == once);
}

std::string text_of(const GFXOBJ& object)
{
  char* buffer = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&buffer, &n);
  object.write_text(f);
  std::fclose(f);
  std::string s(buffer, n);
  std::free(buffer);
  return s;
}

// Symbol lines carry their members in sheet coordinates; a turn that is not
// a quarter turn (or mirror bits other than x and y) rounds them on the way
// into the symbol's frame, so only texts whose symbols are placed by quarter
// turns come back digit for digit.
bool turns_exactly(const std::string& text)
{
  size_t at = 0;
  while ((at = text.find("SYMBOL ", at)) != std::string::npos) {
    int x = 0, y = 0, rotation = 0, mirror = 0;
    if (std::sscanf(text.c_str() + at, "SYMBOL %d %d %d %d", &x, &y, &rotation, &mirror) == 4 &&
        (rotation % 900 != 0 || rotation < -2700 || rotation > 2700 || mirror < 0 || mirror > 3))
      return false;
    at += 7;
  }
  return true;
}

// A text may hold line breaks, which the line-wise comparison below cannot
// tell from the line ends; quotes delimit names and texts and never occur in them.
bool breaks_only_lines(const std::string& text)
{
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == '\n' && quoted) return false;
  }
  return true;
}

// The symbol cache names a definition read from text after the versions it
// holds ("R#2"), so a name may come back numbered otherwise; what it draws may not.
std::string without_names(const std::string& text)
{
  std::string out;
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(line, end - line);
    if (l.rfind("SYMBOL ", 0) == 0 || l.rfind("MARKER ", 0) == 0) {
      const size_t open = l.find('"'), close = l.find('"', open == std::string::npos ? 0 : open + 1);
      if (open != std::string::npos && close != std::string::npos) l.erase(open + 1, close - open - 1);
    }
    out += l + "\n";
    line = end + 1;
  }
  return out;
}

void text_line(const uint8_t* data, size_t size)
{
  std::string input(reinterpret_cast<const char*>(data), size);
  FILE* f = fmemopen(input.data(), input.size() ? input.size() : 1, "r");
  if (!f) return;
  std::unique_ptr<GFXOBJ> object;
  const int32_t code = ERRTRAP::protect([&] { object.reset(GFXOBJ::create_from_text(f)); });
  std::fclose(f);
  if (code != 0 || !object) return;
  std::string once = text_of(*object);
  FILE* g = fmemopen(once.data(), once.size(), "r");
  std::unique_ptr<GFXOBJ> back(GFXOBJ::create_from_text(g));
  std::fclose(g);
  check(back != nullptr);
  if (turns_exactly(once) && breaks_only_lines(once)) check(without_names(text_of(*back)) == without_names(once));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static bool loaded = [] {
    load_builtin_styles();
    gfx_message_hook = [](char, const char*) {};
    return true;
  }();
  (void)loaded;
  if (size < 1 || size > 1 << 16) return 0;
  const uint8_t* rest = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 8) {
    case 0:
      object_record(rest, n, 1);
      break;
    case 1:
      object_record(rest, n, 0);
      break;
    case 2:
      definition(rest, n, 1);
      break;
    case 3:
      definition(rest, n, 0);
      break;
    case 4:
      stream_form<LABEL>(rest, n);
      break;
    case 5:
      stream_form<TEXTBLOCK>(rest, n);
      break;
    default:
      text_line(rest, n);
      break;
  }
  // Placeholders and text versions stay per input.
  memory_symbol_cache().clear();
  return 0;
}
