#pragma once
// Shared set-up of the graphic object tests: records built by hand, cursors
// over them, a global style to bind to, and the messages objects show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"
#include "graphics/designcfg.h"
#include "graphics/gfxobj.h"
#include "graphics/libobj.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"

using BYTES = std::vector<uint8_t>;

// Little-endian record building.
struct RECBUILDER {
  BYTES bytes;
  RECBUILDER& u8(uint32_t v)
  {
    bytes.push_back(uint8_t(v));
    return *this;
  }
  RECBUILDER& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  RECBUILDER& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  RECBUILDER& text(const char* s, size_t n)
  {
    for (size_t i = 0; i < n; ++i) u8(i < std::strlen(s) ? uint8_t(s[i]) : 0);
    return *this;
  }
  RECBUILDER& zeros(size_t n)
  {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // A style block following no parent: 25 bytes.
  RECBUILDER& plain_style() { return u32(25).u8(0).u32(40640).u32(0x123456).u8(1).u32(0).u32(0).u16(0x7F00).u8(0); }
  // The first byte's length field (wide: 4 bytes, narrow: 2) made to the size.
  BYTES done(int wide = 1)
  {
    BYTES out = bytes;
    if (wide)
      put_le32(out.data(), uint32_t(out.size()));
    else
      put_le16(out.data(), uint32_t(out.size()));
    return out;
  }
};

// Records held inside an outer record, as a file's block holds them; the
// cursor stands on the first.
struct HELD {
  BYTES bytes;
  RECCURSOR cursor;
  HELD(const BYTES& inner, int wide) : bytes(wrap(inner, wide)), cursor(bytes.data(), wide, int64_t(bytes.size()))
  {
    cursor.take(wide ? 4 : 2);
  }
  static BYTES wrap(const BYTES& inner, int wide)
  {
    BYTES out(wide ? 4 : 2, 0);
    out.insert(out.end(), inner.begin(), inner.end());
    if (wide)
      put_le32(out.data(), uint32_t(out.size()));
    else
      put_le16(out.data(), uint32_t(out.size()));
    return out;
  }
};

inline BYTES record_of(const GFXOBJ& object)
{
  BYTEBUF buffer(64, 1);
  object.store_record(buffer);
  return BYTES(buffer.begin(), buffer.end());
}

// The object read from the bytes, or null with the trap's code in code.
inline GFXOBJ* read_record(const BYTES& bytes, int wide, int32_t* code = nullptr)
{
  GFXOBJ* object = nullptr;
  int32_t c = ERRTRAP::protect([&] {
    HELD held(bytes, wide);
    object = GFXOBJ::create_from_record(held.cursor);
  });
  if (code) *code = c;
  return object;
}

// Text through a temporary FILE.
struct TEXTFILE {
  FILE* file = std::tmpfile();
  ~TEXTFILE() { std::fclose(file); }
  void put(const std::string& s)
  {
    std::fputs(s.c_str(), file);
    std::rewind(file);
  }
  std::string all()
  {
    std::fflush(file);
    std::rewind(file);
    std::string s;
    for (int c; (c = std::fgetc(file)) != EOF;) s += char(c);
    return s;
  }
};

inline std::string text_of(const GFXOBJ& object)
{
  TEXTFILE t;
  object.write_text(t.file);
  return t.all();
}

// Catches what objects tell the user, and starts each test with an empty
// symbol cache, the default configuration and one global style "PARENT7".
class GFXOBJTEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    messages().clear();
    saved_hook_ = gfx_message_hook;
    gfx_message_hook = [](char kind, const char* text) { messages().push_back(std::string(1, kind) + text); };
    memory_symbol_cache().clear();
    set_symbol_cache(nullptr);
    design_config().reset();
    text_format_version = TEXT_FORMAT_CURRENT;
    global_gstyles().clear();
    GSTYLE s;
    s.init_fill(40640, 0x000080, -1);
    global_gstyles().define("PARENT7", s);
    parent = global_gstyles().find("PARENT7");
  }
  void TearDown() override
  {
    gfx_message_hook = saved_hook_;
    memory_symbol_cache().clear();
    global_gstyles().clear();
  }
  static std::vector<std::string>& messages()
  {
    static std::vector<std::string> m;
    return m;
  }
  GSTYLEDEF* parent = nullptr;

 private:
  GFX_MESSAGE_HOOK saved_hook_ = nullptr;
};
