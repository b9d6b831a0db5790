// Converters by library name: a fake that converts, one that fails with its
// message, one lacking an entry, a missing library, and one run per load.
#include "design/converter.h"

#include "design/designdoc.h"
#include "foundation/memstream.h"
#include "tests/design/dsnsvc_fixture.h"

namespace {

using namespace dsnsvctest;
using CONVERTER_TEST = DSNSVC_TEST;

// Raised by both fakes, so a count of 0 shows that the conversion function was never entered.
int runs = 0;
std::string seen_path;

// Reads until getc goes negative and returns 1 for success. Subtracting 32 turns an ASCII small
// letter into its capital: 'o', 111, becomes 'O', 79.
int16_t upper_case(const char* path, STREAM& in, STREAM& out)
{
  ++runs;
  seen_path = path;
  for (int c; (c = in.getc()) >= 0;) out.putc(c >= 'a' && c <= 'z' ? c - 32 : c);
  return 1;
}
// Counts the call, then reports failure with 0 and writes nothing.
int16_t refuse(const char*, STREAM&, STREAM&) { return ++runs, 0; }
// Supplies the reason that ends the "Conversion failed" message.
const char* why() { return "Sheet 3 unreadable"; }

std::string output_of(MEMSTREAM& out)
{
  std::string text;
  out.rewind();
  for (int c; (c = out.getc()) >= 0;) text += static_cast<char>(c);
  return text;
}

TEST_F(CONVERTER_TEST, EachOutcomeGivesItsResultAndMessages)
{
  const CONVERTER good{upper_case, why};
  const CONVERTER failing{refuse, why};
  // Without the message function the table is refused before upper_case can run, hence 0 runs in
  // its row.
  const CONVERTER no_endmsg{upper_case, nullptr};
  // Success gives 0 and each of the three failures gives 4, so only the messages and the run count
  // tell the failures apart.
  struct CASE {
    const char* name;
    const CONVERTER* table;
    int result;
    int runs;
    std::vector<std::string> messages;
    std::string output;
  } cases[] = {
      {"converts",
       &good,
       0,
       1,
       {"S:Converting TALO 3.50 design using DSNCVT40.DLL", "S:Conversion completed."},
       "OLD DESIGN"},
      {"fails",
       &failing,
       4,
       1,
       {"S:Converting TALO 3.50 design using DSNCVT40.DLL", "A:Conversion failed:\n\nSheet 3 unreadable"},
       ""},
      {"lacks an entry",
       &no_endmsg,
       4,
       0,
       {"S:Converting TALO 3.50 design using DSNCVT40.DLL",
        "A:Cannot locate functions in DLL: DSNCVT40.DLL\n\nConversion aborted..."},
       ""},
      {"missing",
       nullptr,
       4,
       0,
       {"S:Converting TALO 3.50 design using DSNCVT40.DLL",
        "A:Cannot load file converter (Error=0000007Eh):\n/opt/talo/bin/DSNCVT40.DLL"},
       ""},
  };
  converter_folder = "/opt/talo/bin";
  DESIGNDOC doc;
  doc.file_name = "/home/me/old.dsn";
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row replaces the previous table under the same name; a null table plays the library
    // that is not there.
    register_converter("dsncvt40.dll", c.table);
    // Starts a new load for each row; otherwise the once-per-load rule would refuse the rows that
    // follow the first run.
    begin_conversions();
    messages().clear();
    runs = 0;
    std::string old = "old design";
    MEMSTREAM in(old.data(), static_cast<int32_t>(old.size()));
    MEMSTREAM out;
    EXPECT_EQ(run_converter(doc, DESIGN_CONVERTER, in, out, 350), c.result);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(output_of(out), c.output);
  }
  EXPECT_EQ(seen_path, "/home/me/old.dsn");
  // The tables are locals registered by address, so the entry is withdrawn before they go out of
  // scope.
  register_converter(DESIGN_CONVERTER, nullptr);
  converter_folder.clear();
}

TEST_F(CONVERTER_TEST, ALibraryRunsAtMostOncePerLoad)
{
  const CONVERTER good{upper_case, why};
  register_converter(DESIGN_CONVERTER, &good);
  register_converter(VENTOR_CONVERTER, &good);
  DESIGNDOC doc;
  begin_conversions();
  runs = 0;
  // The first round converts; the second is refused with 4 although the converter is still
  // registered.
  for (int round = 0; round < 2; ++round) {
    MEMSTREAM in, out;
    EXPECT_EQ(run_converter(doc, DESIGN_CONVERTER, in, out, 350), round == 0 ? 0 : 4);
  }
  MEMSTREAM in, out;
  EXPECT_EQ(run_converter(doc, VENTOR_CONVERTER, in, out, 200), 0);  // another library
  // One run for each library; the refused round did not count.
  EXPECT_EQ(runs, 2);
  begin_conversions();
  EXPECT_EQ(run_converter(doc, DESIGN_CONVERTER, in, out, 350), 0);
  EXPECT_EQ(runs, 3);
  register_converter(DESIGN_CONVERTER, nullptr);
  register_converter(VENTOR_CONVERTER, nullptr);
}

}  // namespace
