// The property assignment tool's dialog by queued input: OK parses the line
// with the chosen action, Cancel leaves no action.
#include <cstring>

#include "editor/pat.h"
#include "tests/editor/prefs_fixture.h"

namespace {

class PAT_DIALOG : public PREFS_FORMS_TEST {
 protected:
  static void replace_text(const std::string& text)
  {
    select_line();
    type(text);
  }
};

TEST_F(PAT_DIALOG, OkParsesTheLineWithTheChosenAction)
{
  PAT p;
  int32_t apply_to = 0;
  // The line has the focus; Hide by its mnemonic, All Objects likewise.
  replace_text("FOO=1");
  alt_key('I');
  alt_key('B');
  alt_key('O');
  ASSERT_EQ(p.run_dialog(&apply_to), 1);
  EXPECT_STREQ(p.text, "FOO=1");
  EXPECT_STREQ(p.name, "FOO");
  EXPECT_EQ(p.action, PAT_ASSIGN) << "Hide assigns a hidden property";
  EXPECT_EQ(p.flags, PAT_OPEN_BRACE | PAT_CLOSE_BRACE);
  EXPECT_EQ(apply_to, 3);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.increment, 1);
}

TEST_F(PAT_DIALOG, CancelLeavesNoAction)
{
  PAT p;
  std::strcpy(p.text, "REF=R#");
  replace_text("VALUE=2");
  key(VK_ESCAPE);
  EXPECT_EQ(p.run_dialog(nullptr), 0);
  EXPECT_EQ(p.action, PAT_NONE);
  EXPECT_STREQ(p.text, "REF=R#") << "the dialog writes on OK only";
}

}  // namespace
