// The back-annotation file beside a design reaches the import hook as text;
// without a file, or without a hook, nothing happens.
#include "design/designdoc.h"
#include "tests/design/dsnsvc_fixture.h"

namespace {

using namespace dsnsvctest;
using BACKANNOTATION_TEST = DSNSVC_TEST;

std::vector<std::string> applied;

void take_text(DESIGNDOC&, std::istream& text, const char* path)
{
  std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  applied.push_back(std::string(path) + "|" + all);
}

TEST_F(BACKANNOTATION_TEST, TheFileBesideTheDesignIsAppliedAsText)
{
  EXPECT_EQ(backannotation_path("/d/board.dsn"), "/d/board.BAF");
  DESIGNDOC doc;
  doc.file_name = file("board.dsn");
  applied.clear();
  backannotation_hook = take_text;
  read_backannotation(doc);
  EXPECT_TRUE(applied.empty());
  put_file(file("board.BAF"),
           "*BACKANNOTATE 3\r\nR1 R7\r\n\x1A"
           "after the end");
  read_backannotation(doc);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], file("board.BAF") + "|*BACKANNOTATE 3\nR1 R7\n");
  backannotation_hook = nullptr;
  read_backannotation(doc);
  EXPECT_EQ(applied.size(), 1u);
}

}  // namespace
