// The property assignment tool: braces and Show/Hide, the running count and
// its "##", Resize's two lengths, and a long expansion near the count's end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/pat.h"

namespace {

// Feeds command lines to PAT without its dialog. accept splits the text at the equals sign into a
// name and a value and settles the action and the brace flags; expand_value then builds the value,
// putting the count in place of each single "#" and adding the increment after it. Each expansion
// therefore changes the object, and the order of calls matters.
PAT accepted(const char* text, int32_t action, int32_t count = 0, int32_t increment = 1)
{
  PAT p;
  p.reset();
  std::strcpy(p.text, text);
  p.action = action;
  p.count = count;
  p.increment = increment;
  EXPECT_TRUE(p.accept()) << text;
  return p;
}

TEST(Pat, ResetKeepsTheText)
{
  PAT p;
  EXPECT_STREQ(p.text, "PROPERTY=VALUE");
  std::strcpy(p.text, "A=1");
  p.flags = 0;
  p.action = PAT_RESIZE;
  p.count = 9;
  p.increment = 3;
  p.reset();
  EXPECT_STREQ(p.text, "A=1");
  EXPECT_EQ(p.flags, PAT_VISIBLE);
  EXPECT_EQ(p.action, PAT_NONE);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.increment, 1);
  EXPECT_STREQ(p.name, "");
}

TEST(Pat, BracesShowAndHide)
{
  const struct {
    const char* text;
    int32_t action;
    int32_t want_action;
    uint32_t want_flags;
    const char* name;
    const char* value;
  } cases[] = {
      {"REF=R1", PAT_ASSIGN, PAT_ASSIGN, PAT_VISIBLE, "REF", "R1"},
      {"{MODEL=X}", PAT_ASSIGN, PAT_ASSIGN, 3, "MODEL", "X"},
      {"{MODEL=X", PAT_ASSIGN, PAT_ASSIGN, 1, "MODEL", "X"},
      {"MODEL=X}", PAT_ASSIGN, PAT_ASSIGN, 2, "MODEL", "X"},
      {"FOO=1", PAT_HIDE, PAT_ASSIGN, 3, "FOO", "1"},
      {"FOO=1", PAT_SHOW, PAT_ASSIGN, 0, "FOO", "1"},
      {"NAME  =  spaced", PAT_RENAME, PAT_RENAME, PAT_VISIBLE, "NAME", "spaced"},
  };
  for (const auto& c : cases) {
    // The flags hold one bit for the opening brace and one for the closing brace: "{MODEL=X" gives
    // 1, "MODEL=X}" gives 2, both give 3. Hide ends as an assignment with 3, Show as one with 0.
    PAT p = accepted(c.text, c.action);
    EXPECT_EQ(p.action, c.want_action) << c.text;
    EXPECT_EQ(p.flags, c.want_flags) << c.text;
    EXPECT_STREQ(p.name, c.name) << c.text;
    EXPECT_STREQ(p.expand_value(), c.value) << c.text;
  }
}

TEST(Pat, TextWithoutEqualsIsRefused)
{
  for (const char* text : {"JUSTANAME", "", "{}"}) {
    PAT p;
    std::strcpy(p.text, text);
    p.action = PAT_HIDE;
    EXPECT_FALSE(p.accept()) << text;
    EXPECT_EQ(p.action, PAT_HIDE) << "Show and Hide change only for a name";
  }
}

TEST(Pat, CountRunsInVisitingOrder)
{
  PAT p = accepted("REF=R#", PAT_ASSIGN, 1, 1);
  EXPECT_STREQ(p.expand_value(), "R1");
  EXPECT_STREQ(p.expand_value(), "R2");
  EXPECT_STREQ(p.expand_value(), "R3");
  // A doubled "#" stands for one literal "#" and uses up no count, so 7 stays.
  PAT q = accepted("VALUE=##5", PAT_ASSIGN, 7, 1);
  EXPECT_STREQ(q.expand_value(), "#5");
  EXPECT_EQ(q.count, 7);
  // The first "#" gives 10 and the second 10 - 5 = 5; the dash between them is plain text. One
  // more step leaves 0.
  PAT r = accepted("N=#-#", PAT_ASSIGN, 10, -5);
  EXPECT_STREQ(r.expand_value(), "10-5");
  EXPECT_EQ(r.count, 0);
}

TEST(Pat, ManyCountsNearTheEndOfTheRangeGrowTheValueAndWrap)
{
  PAT p = accepted("A=#-#-#-#-#-#-#-#-#-#-#", PAT_ASSIGN, 2147483000, 100);
  const std::string v = p.expand_value();
  EXPECT_EQ(v.rfind("2147483000-2147483100-", 0), 0u) << v;
  // The eighth count would be 2147483700, which wraps to -2147483596; the second dash is its minus
  // sign.
  EXPECT_NE(v.find("2147483600--2147483596"), std::string::npos) << v;
  EXPECT_EQ(p.count, static_cast<int32_t>(2147483000u + 1100u));
  // Forty-eight counts of eleven characters each.
  std::strcpy(p.text, "A=################################################");
  p.text[PAT::TEXT_MAX] = 0;
  p.accept();
  p.count = -2147483000;
  // The 48 marks are read as 24 pairs, so no count appears.
  EXPECT_EQ(p.expand_value(), std::string(24, '#'));
  std::strcpy(p.text, "A=#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#,#");
  p.accept();
  // 24 counts of eleven characters, sign included, and 23 commas make 287.
  EXPECT_EQ(std::strlen(p.expand_value()), 24u * 11 + 23);
}

TEST(Pat, ResizeReadsTwoLengths)
{
  PAT p = accepted("SIZE=100,50", PAT_RESIZE);
  int32_t h = 0, w = 0;
  ASSERT_TRUE(p.get_size(&h, &w));
  // A bare number is in thousandths of an inch, 2540 units each, and the first length is the
  // height.
  EXPECT_EQ(h, 254000);
  EXPECT_EQ(w, 127000);
  PAT q = accepted("SIZE=1in,0.5in", PAT_RESIZE);
  ASSERT_TRUE(q.get_size(&h, &w));
  EXPECT_EQ(h, 2540000);
  EXPECT_EQ(w, 1270000);
  for (const char* text : {"SIZE=100", "SIZE=100,", "SIZE=,50", "SIZE=x,50"}) {
    PAT r = accepted(text, PAT_RESIZE);
    // The marker 7 shows that a refused line changes neither length, even when one of the two is
    // valid.
    h = w = 7;
    EXPECT_FALSE(r.get_size(&h, &w)) << text;
    EXPECT_EQ(h, 7) << text;
    EXPECT_EQ(w, 7) << text;
  }
}

TEST(Pat, IsActionComparesTheNameWithoutCase)
{
  PAT p = accepted("Value=1", PAT_REMOVE);
  // A null name matches whatever name was parsed; the action must still agree.
  EXPECT_TRUE(p.is_action(PAT_REMOVE, nullptr));
  EXPECT_TRUE(p.is_action(PAT_REMOVE, "VALUE"));
  EXPECT_FALSE(p.is_action(PAT_REMOVE, "REF"));
  EXPECT_FALSE(p.is_action(PAT_ASSIGN, nullptr));
}

}  // namespace
