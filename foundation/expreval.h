// A small evaluator of arithmetic expressions over real numbers and named
// variables: + - * /, unary minus, brackets, numbers in the scanner's syntax
// (4k7, 10m, 1.5E3), %binary and $hexadecimal integers. It leaves an error
// code behind that the caller asks for afterwards. One evaluation at a time.
#pragma once

#include <cstddef>

class SORTARRAY;

// One variable. The name comes first, so an item is its own key in a
// SORTARRAY (compared with natural_compare by the callers). Items live on the
// plain heap, so the table's base delete_item releases them.
struct EXPRVAR {
  static constexpr int NAME_SIZE = 16;  // at most 15 characters and a NUL

  char name[NAME_SIZE];
  double value;

  // Keeps at most the first 15 characters of name.
  EXPRVAR(const char* name, double value);

  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

enum EVALERROR {
  EVAL_OK = 0,
  EVAL_NO_OPEN_BRACKET = 1,
  EVAL_NO_CLOSE_BRACKET = 2,
  EVAL_TOO_MANY_BRACKETS = 3,
  EVAL_BAD_SYNTAX = 4,  // no evaluator path sets it
  EVAL_DIVISION_BY_ZERO = 5,
  EVAL_VARIABLE_EXPECTED = 6,
  EVAL_VARIABLE_NOT_FOUND = 7,  // also a name too long to be any variable's
  EVAL_BAD_NUMBER = 8,
  EVAL_OPERATOR_EXPECTED = 9,
  EVAL_EQUALS_EXPECTED = 10,  // no evaluator path sets it
};

// Evaluates the expression at the cursor and advances it over what was read.
// The value that comes with an error is meaningless. variables may be null.
double eval_expr(const char** cursor, const SORTARRAY* variables);
// The error code of the last eval_expr.
int eval_error();
// Its text; null for no error. Constant texts: give them to a formatted
// message as a "%s" argument.
const char* eval_error_text();
// The text of any code; "Unknown parser error code" outside 0..10.
const char* eval_error_text(int code);
