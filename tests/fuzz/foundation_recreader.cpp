// The record reader over outside data, from a block and from a stream: every
// read either gives what the bytes hold or raises one of the reader's errors,
// never reads past the data; both sources agree on the values and the error;
// records written back through RECWRITER read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/recreader.h"
#include "foundation/recwriter.h"

namespace {

void check(bool ok)
{
  if (!ok) std::abort();
}

// Walks the data letting its own bytes choose each step; what was read goes
// to the trace, which the other source must reproduce.
void walk(RECREADER& in, std::string& trace, int depth)
{
  for (int steps = 0; steps < 4096 && !in.at_end(); ++steps) {
    const std::uint8_t op = in.u8("operation");
    char text[256];
    switch (op % 10) {
      case 0:
        trace += std::to_string(in.i16("short")) + ",";
        break;
      case 1:
        trace += std::to_string(in.u32("long")) + ",";
        break;
      case 2:
        trace += std::to_string(in.i64("wide")) + ",";
        break;
      case 3:
        in.pstring(text, "name");
        trace += text;
        trace += ",";
        break;
      case 4:
        in.cstring(text, op / 10 + 1, "note");
        trace += text;
        trace += ",";
        break;
      case 5: {
        const std::uint32_t n = in.count16("count", op / 10 + 1);
        in.skip(n * (op / 10 + 1), "elements");
        trace += "n" + std::to_string(n) + ",";
        break;
      }
      case 6:
      case 7:
        if (depth < 16) {
          in.begin_record("item", steps, static_cast<RECPREFIX>(op / 10 % 4));
          trace += "{";
          walk(in, trace, depth + 1);
          in.end_record();
          trace += "}";
        }
        break;
      case 8: {
        const std::uint8_t* p = in.view(op / 10, "block");
        for (int i = 0; i < op / 10; ++i) trace += char('a' + p[i] % 26);
        break;
      }
      default:
        in.move_to(in.offset() + (op / 10) % 3, "offset");
        break;
    }
  }
}

std::int32_t run(RECREADER& in, std::string& trace, std::string& message)
{
  const std::int32_t code = ERRTRAP::protect([&] { walk(in, trace, 0); });
  message = code ? ERRTRAP::message() : "";
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 1 << 16) return 0;
  std::string block_trace, block_message;
  std::int32_t block_code;
  {
    RECREADER in(data, static_cast<std::int64_t>(size), "FUZZ.DAT");
    block_code = run(in, block_trace, block_message);
  }
  check(block_code == 0 || block_code == ERR_STREAM_DATA);

  std::vector<std::uint8_t> copy(data, data + size);
  MEMSTREAM stream(copy.data(), static_cast<std::int32_t>(size));
  stream.set_name("FUZZ.DAT");
  std::string stream_trace, stream_message;
  std::int32_t stream_code;
  {
    RECREADER in(stream);
    stream_code = run(in, stream_trace, stream_message);
  }
  check(stream_code == block_code && stream_trace == block_trace && stream_message == block_message);

  // The bytes as one record of each prefix kind read back whole.
  for (int p = 0; p < 4; ++p) {
    RECWRITER out;
    out.begin_record(static_cast<RECPREFIX>(p));
    out.bytes(data, static_cast<std::int64_t>(size < 60000 ? size : 60000));
    out.end_record();
    std::string back;
    const std::int32_t code = ERRTRAP::protect([&] {
      RECREADER in(out.data(), out.size(), "BACK.DAT");
      in.begin_record("all", 1, static_cast<RECPREFIX>(p));
      const std::int64_t n = in.left();
      back.assign(reinterpret_cast<const char*>(in.view(n, "bytes")), static_cast<std::size_t>(n));
      in.end_record();
      check(in.at_end());
    });
    check(code == 0 && back.size() == (size < 60000 ? size : 60000) &&
          std::memcmp(back.data(), data, back.size()) == 0);
  }
  return 0;
}
