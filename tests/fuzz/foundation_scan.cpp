// Every scanner, the evaluator and the path helpers over arbitrary text:
// none may read or write outside the text or the buffers it is given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/expreval.h"
#include "foundation/numformat.h"
#include "foundation/pathname.h"
#include "foundation/scanner.h"
#include "foundation/sortarray.h"
#include "foundation/strutil.h"

namespace {

// Rotates through eleven scanners that share one pointer, so each starts wherever the one before
// it stopped, even in the middle of a word or number.
void scan_all(const char* text)
{
  // With room for four characters and the NUL, small puts longer tokens and fields to the test at
  // its limit.
  char small[5], field[FIELD_SIZE], ident[EXPRVAR::NAME_SIZE];
  double real;
  std::int32_t length;
  std::uint32_t u;
  std::int32_t i;
  std::int16_t b;
  // Each scanner in turn until the text is used up or nothing reads.
  const char* p = text;
  for (int round = 0; *p && round < 4096; round++) {
    const char* before = p;
    switch (round % 11) {
      case 0:
        scan_real(&p, &real);
        break;
      case 1:
        scan_length(&p, &length, 2540000, 1);
        break;
      case 2:
        scan_token(&p, small, ",=");
        break;
      case 3:
        scan_field(&p, field, '=');
        break;
      case 4:
        scan_ident(&p, ident);
        break;
      case 5:
        scan_int(&p, &i);
        break;
      case 6:
        scan_hex(&p, &u);
        break;
      case 7:
        scan_bool(&p, &b);
        break;
      case 8:
        scan_past(&p, '=');
        break;
      case 9:
        scan_field(&p, small, 0);
        break;
      case 10:
        scan_keyword(&p, "ON");
        break;
    }
    // The step is forced only after the last scanner of a turn, when it moved nothing. The loop
    // test saw a nonzero character at p, so the step cannot pass the terminating NUL.
    if (p == before && round % 11 == 10) p++;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* c = text.c_str();
  scan_all(c);

  static SORTARRAY* vars = [] {
    auto* table = new SORTARRAY(4);
    table->insert("P1", new EXPRVAR("P1", 2.5));
    table->insert("ABCDEFGHIJKLMNO", new EXPRVAR("ABCDEFGHIJKLMNO", 1));
    return table;
  }();
  const char* p = c;
  double v = eval_expr(&p, vars);
  // Stopping on the terminating NUL, at c + size, is allowed.
  if (p < c || p > c + text.size()) __builtin_trap();
  eval_error_text();

  char out[64];
  // The second argument runs from -2 to 17, so negative values are tried too.
  format_eng(v, static_cast<int>(size % 20) - 2, static_cast<int>(size & 1), out, sizeof out);
  // Casting a double outside the int32 range is undefined, hence the test; NaN fails both
  // comparisons and gives 0.
  std::int32_t count = (v > -1e9 && v < 1e9) ? static_cast<std::int32_t>(v) : 0;
  format_length(count, nullptr, static_cast<std::int32_t>(size % 5000), out, sizeof out);
  path_dir(out, c);
  path_join(out, c, "x");
  path_set_ext(out, c, "LIB");
  path_base(out, c);
  // Trimming takes a writable buffer, so it works on a copy and the text behind c stays as it was.
  std::string copy = text;
  wild_match(c, "a.b.lib");
  wild_match("*a*?b**", c);
  text_trim_right(copy.data());
  return 0;
}
