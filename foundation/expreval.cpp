/*
 * Evaluates an arithmetic expression by recursive descent: expression adds and subtracts terms,
 * term multiplies and divides factors, and factor reads a number, a variable or a bracketed
 * expression. They share the caller's cursor, which moves on as text is consumed. The error code,
 * bracket depth and variable table are file-wide and set afresh by eval_expr, so evaluations must
 * not overlap. Errors are not thrown; check eval_error before using the value.
 */
#include "foundation/expreval.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/charclass.h"
#include "foundation/scanner.h"
#include "foundation/sortarray.h"
#include "foundation/strutil.h"

EXPRVAR::EXPRVAR(const char* text, double v) : value(v) { text_copy_n(name, text ? text : "", NAME_SIZE - 1); }

// Calls malloc directly, so a failure throws bad_alloc without running the installed new-handler;
// the matching delete must use free.
void* EXPRVAR::operator new(std::size_t size)
{
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void EXPRVAR::operator delete(void* p) noexcept { std::free(p); }

namespace {

constexpr int MAX_DEPTH = 10;

int error_code = 0;
int depth = 0;
const SORTARRAY* table = nullptr;

double expression(const char** p);

void fail(int code)
{
  // The first error wins; later ones met on the way out are dropped.
  if (error_code == 0) error_code = code;
}

double variable(const char** p)
{
  const char* start = *p;
  char name[EXPRVAR::NAME_SIZE];
  if (!scan_ident(p, name)) {
    fail(EVAL_VARIABLE_EXPECTED);
    return 0;
  }
  // A longer name than any variable holds cannot be one of them.
  const EXPRVAR* var = nullptr;
  if (!is_ident_char(**p) && table) var = static_cast<const EXPRVAR*>(table->find(name));
  if (!var) {
    // The cursor goes back to the name's first character, so it marks the unknown name.
    fail(EVAL_VARIABLE_NOT_FOUND);
    *p = start;
    return 0;
  }
  return var->value;
}

double integer(const char** p, bool (*scan)(const char**, std::uint32_t*))
{
  (*p)++;
  std::uint32_t bits = 0;
  if (!scan(p, &bits)) {
    fail(EVAL_BAD_NUMBER);
    return 0;
  }
  // The 32 bits are read as signed: 0xFFFFFFFF gives -1.
  return static_cast<std::int32_t>(bits);
}

double factor(const char** p)
{
  bool negate = false;
  if (**p == '-') {
    (*p)++;
    negate = true;
  }
  double value = 0;
  if (error_code == 0) {
    skip_blanks(p);
    char c = **p;
    if (c == '(') {
      // Bounds the recursion: ten nested brackets are accepted, the eleventh fails.
      if (depth >= MAX_DEPTH) {
        fail(EVAL_TOO_MANY_BRACKETS);
      } else {
        (*p)++;
        depth++;
        value = expression(p);
        if (error_code != 0 || **p == ')') {
          depth--;
          if (**p) (*p)++;
        } else {
          fail(EVAL_NO_CLOSE_BRACKET);
        }
      }
    } else if (c == '%') {
      value = integer(p, scan_binary);
    } else if (c == '$') {
      value = integer(p, scan_hex);
    } else if (is_letter(c)) {
      value = variable(p);
    } else if (!scan_real(p, &value)) {
      fail(EVAL_BAD_NUMBER);
    }
    // Leaves the cursor on the next operator, bracket or end, which the callers test without
    // skipping blanks themselves.
    skip_blanks(p);
  }
  return negate ? -value : value;
}

double term(const char** p)
{
  double value = factor(p);
  // Works left to right: 12/3*2 is 4*2, giving 8.
  while (error_code == 0) {
    if (**p == '*') {
      (*p)++;
      value *= factor(p);
    } else if (**p == '/') {
      (*p)++;
      double divisor = factor(p);
      if (error_code == 0) {
        if (divisor == 0)  // +0 and -0 alike
          fail(EVAL_DIVISION_BY_ZERO);
        else
          value /= divisor;
      }
    } else {
      break;
    }
  }
  skip_blanks(p);
  return value;
}

double expression(const char** p)
{
  double value = term(p);
  // Each term is complete before it is added, so 2+3*4 gives 14, and 10-4-3 gives 3.
  while (error_code == 0) {
    if (**p == '+') {
      (*p)++;
      value += term(p);
    } else if (**p == '-') {
      (*p)++;
      value -= term(p);
    } else {
      break;
    }
  }
  return value;
}

}  // namespace

double eval_expr(const char** cursor, const SORTARRAY* variables)
{
  error_code = 0;
  depth = 0;
  table = variables;
  double value = expression(cursor);
  if (error_code == 0) {
    // Text left after a complete expression is an error: a stray bracket as in "2)", or anything
    // else as in "2 x".
    if (**cursor == ')')
      error_code = EVAL_NO_OPEN_BRACKET;
    else if (**cursor)
      error_code = EVAL_OPERATOR_EXPECTED;
  }
  return value;
}

int eval_error() { return error_code; }

const char* eval_error_text() { return eval_error_text(error_code); }

const char* eval_error_text(int code)
{
  // Indexed by error code, so the order must match the EVAL_ codes; code 0 gives null.
  static const char* const texts[] = {
      nullptr,
      "No open bracket",
      "No close bracket",
      "Too many brackets",
      "Bad syntax",
      "Division by zero",
      "Variable expected",
      "Variable not found",
      "Bad number value",
      "Operator expected",
      "Equals expected",
  };
  if (code < 0 || code > EVAL_EQUALS_EXPECTED) return "Unknown parser error code";
  return texts[code];
}
