/*
 * Runs the expression evaluator over tables of texts with expected values or error codes. Each
 * call takes a cursor into the text and an optional variable table, and returns the value, while
 * the error code is read separately afterwards. Since that code describes the latest evaluation,
 * it has to be checked before the next call. Other tests look at where the cursor stops and at the
 * texts for error codes.
 */
#include "foundation/expreval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "foundation/sortarray.h"

namespace {

// The wanted value counts only when the error is 0; failing cases fill it with a dummy.
struct CASE {
  const char* text;
  double want;
  int error;
};

void expect_cases(const CASE* begin, const CASE* end, const SORTARRAY* vars)
{
  for (const CASE* c = begin; c != end; c++) {
    // A copy of the pointer, because the evaluator moves the cursor and the failure output still
    // needs the start of the text.
    const char* p = c->text;
    double v = eval_expr(&p, vars);
    EXPECT_EQ(eval_error(), c->error) << c->text;
    if (c->error == 0) {
      EXPECT_DOUBLE_EQ(v, c->want) << c->text;
    }
  }
}

TEST(ExprEval, Arithmetic)
{
  // In 4k7 the letter is both multiplier and decimal point: 4700 / 1000 = 4.7. Prefixed numbers
  // are binary or hexadecimal, 5 + 16 = 21, and wrap as signed 32-bit values, so $FFFFFFFF is -1.
  // Overflow of a double gives infinity, not an error.
  const CASE cases[] = {
      {"1 + 2*3", 7, 0},
      {"(1+2)*3", 9, 0},
      {"-2*3", -6, 0},
      {"8-2-1", 5, 0},
      {"8/2/2", 2, 0},
      {"2* -3", -6, 0},
      {"2*-(3)", -6, 0},
      {"--3", 3, 0},
      {"%101 + $10", 21, 0},
      {"$FFFFFFFF", -1, 0},
      {"%10000000000000000000000000000000", -2147483648.0, 0},
      {"4k7/1k", 4.7, 0},
      {"0/1", 0, 0},
      {" ( 2 + 3 ) * 2 ", 10, 0},
      {"((((((((((1))))))))))", 1, 0},
      {"1e308*10", HUGE_VAL, 0},
  };
  expect_cases(std::begin(cases), std::end(cases), nullptr);
}

TEST(ExprEval, Errors)
{
  // Spacing matters after an operator: "2*-(3)" is accepted in the arithmetic cases, but a space
  // before the minus makes it a bad number. The bracket case nests one pair deeper than the
  // deepest accepted one. Negative zero counts as a zero divisor.
  const CASE cases[] = {
      {"2^3", 0, EVAL_OPERATOR_EXPECTED}, {"", 0, EVAL_BAD_NUMBER},
      {"(1+2", 0, EVAL_NO_CLOSE_BRACKET}, {"1+2)", 0, EVAL_NO_OPEN_BRACKET},
      {"1 2", 0, EVAL_OPERATOR_EXPECTED}, {"(((((((((((1)))))))))))", 0, EVAL_TOO_MANY_BRACKETS},
      {"1/0", 0, EVAL_DIVISION_BY_ZERO},  {"1/(2-2)", 0, EVAL_DIVISION_BY_ZERO},
      {"1/-0", 0, EVAL_DIVISION_BY_ZERO}, {"$", 0, EVAL_BAD_NUMBER},
      {"%2", 0, EVAL_BAD_NUMBER},         {"_x", 0, EVAL_BAD_NUMBER},
      {"2* -(3)", 0, EVAL_BAD_NUMBER},    {"1 - -x", 0, EVAL_BAD_NUMBER},
      {"x", 0, EVAL_VARIABLE_NOT_FOUND},
  };
  expect_cases(std::begin(cases), std::end(cases), nullptr);
}

class ExprVars : public ::testing::Test {
 protected:
  void SetUp() override
  {
    vars.insert("P1", new EXPRVAR("P1", 2.5));
    vars.insert("R10", new EXPRVAR("R10", 10));
    // The key is the first 15 letters, the same part of the 20-letter name that the item keeps.
    vars.insert("ABCDEFGHIJKLMNO", new EXPRVAR("ABCDEFGHIJKLMNOPQRST", 15));
  }
  // The table's own release frees the items.
  void TearDown() override { vars.clear(); }

  SORTARRAY vars{8};
};

TEST_F(ExprVars, Lookup)
{
  const CASE cases[] = {
      {"P1*2", 5, 0},
      {"1--P1", 3.5, 0},
      {"R10/P1", 4, 0},
      {"ABCDEFGHIJKLMNO", 15, 0},
      {"P2", 0, EVAL_VARIABLE_NOT_FOUND},
  };
  expect_cases(std::begin(cases), std::end(cases), &vars);
  // natural_compare falls back to byte order for equal numbers: R010 is no R10.
  const char* p = "R010";
  eval_expr(&p, &vars);
  EXPECT_EQ(eval_error(), EVAL_VARIABLE_NOT_FOUND);
}

TEST_F(ExprVars, UnknownNameLeavesTheCursorOnIt)
{
  // Names are case sensitive, so p1 does not find P1. The cursor stays at offset 4, the start of
  // the name.
  const char* text = "1 + p1";
  const char* p = text;
  eval_expr(&p, &vars);
  EXPECT_EQ(eval_error(), EVAL_VARIABLE_NOT_FOUND);
  EXPECT_EQ(p, text + 4);
  EXPECT_STREQ(eval_error_text(), "Variable not found");
}

TEST_F(ExprVars, NameLongerThanAnyVariableIsNotFound)
{
  // These 16 letters must not be cut to 15 before the lookup, or they would wrongly match the
  // stored name.
  std::string text = "2*ABCDEFGHIJKLMNOP";  // the stored name plus one character
  const char* p = text.c_str();
  eval_expr(&p, &vars);
  EXPECT_EQ(eval_error(), EVAL_VARIABLE_NOT_FOUND);
  EXPECT_EQ(p, text.c_str() + 2);
  std::string very_long = "x" + std::string(5000, 'y');
  p = very_long.c_str();
  eval_expr(&p, &vars);
  EXPECT_EQ(eval_error(), EVAL_VARIABLE_NOT_FOUND);
}

TEST(ExprEval, VariableNameIsCut)
{
  EXPRVAR* v = new EXPRVAR("ABCDEFGHIJKLMNOPQRST", 1);
  EXPECT_STREQ(v->name, "ABCDEFGHIJKLMNO");
  delete v;
}

TEST(ExprEval, ErrorTexts)
{
  // Without an argument the text belongs to the last evaluation, and null means it succeeded.
  // Codes outside the known range, such as 11 and -1, get a fallback text.
  const char* p = "1";
  eval_expr(&p, nullptr);
  EXPECT_EQ(eval_error_text(), nullptr);
  p = "1/0";
  eval_expr(&p, nullptr);
  EXPECT_STREQ(eval_error_text(), "Division by zero");
  EXPECT_STREQ(eval_error_text(4), "Bad syntax");
  EXPECT_STREQ(eval_error_text(10), "Equals expected");
  EXPECT_STREQ(eval_error_text(11), "Unknown parser error code");
  EXPECT_STREQ(eval_error_text(-1), "Unknown parser error code");
}

}  // namespace
