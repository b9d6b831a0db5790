// The report viewer: nothing to view before the first report, then one
// viewer reused with each new title and text, offering the design's name
// with the report's extension.
#include "design/designdoc.h"
#include "editor/report.h"
#include "foundation/dynstr.h"
#include "foundation/textstream.h"
#include "tests/editor/prefs_fixture.h"
#include "winframe/textpane.h"
#include "winframe/textview.h"

namespace {

class REPORT_VIEWER : public PREFS_FORMS_TEST {
 protected:
  void SetUp() override
  {
    PREFS_FORMS_TEST::SetUp();
    reset_text_viewers();
    design().reset("/designs/amp.dsn");
    design().file_name = "/designs/amp.dsn";
  }
  void TearDown() override
  {
    delete report_viewer();
    design().clear();
    PREFS_FORMS_TEST::TearDown();
  }
  // The modal viewer's loop takes this and closes.
  static void close_viewer() { key(VK_ESCAPE); }
};

TEST_F(REPORT_VIEWER, NothingToViewBeforeTheFirstReport)
{
  view_text("Netlist", nullptr, nullptr, nullptr);
  EXPECT_EQ(prefs_messages, (std::vector<std::string>{"ENo text to view!"}));
  EXPECT_EQ(report_viewer(), nullptr);
}

TEST_F(REPORT_VIEWER, OneViewerTakesEachNewTitleAndText)
{
  close_viewer();
  view_text("Netlist", "R1 1 2 10k\nC1 2 0 1u\n", nullptr, "SDF");
  TEXTVIEWER* first = report_viewer();
  ASSERT_NE(first, nullptr);
  // The pane counts the empty line after the last line end.
  EXPECT_EQ(first->pane->line_count(), 3);
  EXPECT_EQ(first->save_name, "amp.SDF");
  EXPECT_EQ(first->save_folder, "/designs");
  EXPECT_FALSE(IsWindowVisible(first->hwnd)) << "closed, and kept";

  close_viewer();
  view_text("Bill of Materials", "one line\n", nullptr, nullptr);
  EXPECT_EQ(report_viewer(), first);
  EXPECT_EQ(first->pane->line_count(), 2);
  EXPECT_EQ(first->save_name, "amp.TXT");
  char caption[80] = {};
  GetWindowText(first->hwnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "TALO for Windows - Bill of Materials");

  // Without a text the last one shows again.
  close_viewer();
  view_text(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(first->pane->line_count(), 2);
  EXPECT_TRUE(prefs_messages.empty());
}

TEST_F(REPORT_VIEWER, StreamsAreShownThenEmptied)
{
  DYNSTR text;
  TEXTSTREAM stream(&text);
  stream << "line 1\nline 2\nline 3\n";
  close_viewer();
  view_stream("Errors", stream, text, nullptr, "ERR");
  ASSERT_NE(report_viewer(), nullptr);
  EXPECT_EQ(report_viewer()->pane->line_count(), 4);
  EXPECT_TRUE(!text.text() || !text.text()[0]);
  stream << "again\n";
  stream.flush();
  EXPECT_STREQ(text.text(), "again\n");
}

}  // namespace
