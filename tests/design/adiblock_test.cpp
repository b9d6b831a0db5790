// Import scripts: whole logs of scripts good and bad, IF conditions, DATA
// tables with numeric keys, applied to a plain property object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "design/adiblock.h"

namespace {

// Property object that stands in for a real design object. Tests fill props directly, let a
// block's apply work through the three overrides, then read props back to see the effect.
struct OBJECT : PROPTARGET {
  struct VALUE {
    std::string text;
    std::int32_t flags;
  };
  std::map<std::string, VALUE> props;
  // Copy of the text last returned by get_property. The pointer handed out survives a change or
  // removal of that property, but the next successful lookup overwrites it, so a caller must copy
  // one value before asking for another.
  std::string scratch;

  const char* get_property(const char* name) override
  {
    auto it = props.find(name);
    if (it == props.end()) return nullptr;
    scratch = it->second.text;
    return scratch.c_str();
  }
  int set_property(const char* name, const char* value, std::int32_t flags) override
  {
    // Indexing creates a missing property with empty text and zero flags, so a new property set
    // with PROP_VISIBILITY_UNCHANGED ends up with flags 0, while an existing one keeps what it
    // had.
    VALUE& v = props[name];
    v.text = value ? value : "";
    if (flags != PROP_VISIBILITY_UNCHANGED) v.flags = flags;
    return 1;
  }
  int delete_property(const char* name) override { return props.erase(name) ? 1 : 0; }
};

struct PARSED {
  int result;
  std::string log;
  ADIBLOCKLIST blocks;
};

// Runs a script held in memory through the stream parser and keeps the result, log and blocks
// together, since a failed parse may still leave usable blocks.
PARSED parse(const std::string& script, ADIFACTORY factory = nullptr)
{
  PARSED p;
  std::istringstream in(script);
  std::ostringstream log;
  p.result = adi_parse_stream(in, log, p.blocks, factory);
  p.log = log.str();
  return p;
}

// Applies the blocks in script order, so a later block sees what an earlier one changed. The sum
// counts what each apply returns; a block that its filter turns down adds nothing.
int apply_all(ADIBLOCKLIST& blocks, OBJECT& o)
{
  int done = 0;
  for (auto& b : blocks)
    if (b->filter(0)) done += b->apply(o);
  return done;
}

// Compares whole logs, because the layout matters: the offending line is echoed and "Line N:"
// follows it with no break between. A result of 1 means no errors, not that a block was found, as
// the lone END shows.
TEST(ADIBLOCK_TEST, ScriptsAndTheirLogs)
{
  struct CASE {
    const char* name;
    const char* script;
    const char* log;
    int result;
    size_t blocks;
  };
  const std::string long_line(1024, 'x');
  const CASE cases[] = {
      {"good", "IF TRUE\nA = 1\nEND\n", "Done: No Errors.\n", 1, 1},
      {"content before a block", "A = 1\n", "A = 1Line 1: Line not in a block.\nDone: 1 Errors.\n", 0, 0},
      {"no END", "DATA REF : VALUE\nR1 : 10k\n", "Unexpected end of file.\nDone: 1 Errors.\n", 0, 0},
      {"comments and blanks", "; a comment\n\n  IF TRUE ; why\n A=1 ;set it\nEND\n", "Done: No Errors.\n", 1, 1},
      {"END outside a block is ignored", "END\n", "Done: No Errors.\n", 1, 0},
      {"bad header", "IF A B\nEND\n", "IF A BLine 1: Operator Expected.\nDone: 1 Errors.\n", 0, 0},
      {"bad line drops the block", "IF TRUE\nA = 1, FLY\nB = 2\nEND\n",
       "A = 1, FLYLine 2: Command Expected.\nDone: 1 Errors.\n", 0, 0},
      {"an open block is dropped silently by the next", "IF TRUE\nA=1\nIF TRUE\nB=2\nEND\n", "Done: No Errors.\n", 1,
       1},
      {"CR LF lines", "IF TRUE\r\nA=1\r\nEND\r\n", "Done: No Errors.\n", 1, 1},
      {"Ctrl-Z ends the text", "IF TRUE\nA=1\nEND\n\x1A garbage\n", "Done: No Errors.\n", 1, 1},
  };
  for (const CASE& c : cases) {
    PARSED p = parse(c.script);
    EXPECT_EQ(p.log, c.log) << c.name;
    EXPECT_EQ(p.result, c.result) << c.name;
    EXPECT_EQ(p.blocks.size(), c.blocks) << c.name;
  }
}

TEST(ADIBLOCK_TEST, OverlongLineIsAnErrorOfItsLineAndReadingGoesOn)
{
  std::string line(1100, 'x');
  PARSED p = parse("IF TRUE\n" + line + "\nEND\nIF TRUE\nA=1\nEND\n");
  // Of the 1100 characters only the first 1023 are echoed, and the rest must not count as a
  // further line or error. The END after it then falls outside any block and is ignored, which
  // keeps the total at one error.
  EXPECT_EQ(p.log, line.substr(0, 1023) + "Line 2: Line Too Long.\nDone: 1 Errors.\n");
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.blocks.size(), 1u) << "the block around the dropped line is discarded, the next is kept";
}

TEST(ADIBLOCK_TEST, HeaderAndLineErrors)
{
  struct CASE {
    const char* line;  // inside an IF TRUE block unless it is a header
    bool header;
    const char* message;
  };
  // These strings are named locals because the table stores only their c_str() pointers, which
  // must stay valid until the loop is done.
  const std::string long_name(65, 'N');
  const std::string long_action = "A, " + std::string(16, 'R');
  const std::string long_value = "A=" + std::string(131, 'v');
  const CASE cases[] = {
      {"IF", true, "Property Name Expected."},          {"IF A=", true, "Property Value Expected."},
      {"IF A)", true, "Unexpected Close Bracket."},     {"IF ((A OR B))", true, "Operator Expected."},
      {"IF (A OR B", true, "Close Bracket Expected."},  {"IF TRUE x", true, "End-Of-Line Expected."},
      {"DATA REF VALUE", true, "Colon Expected."},      {"DATA (VALUE : REF", true, "Close Bracket Expected."},
      {"DATA REF : ", true, "Property Name Expected."}, {"DATA REF : VALUE x", true, "End-Of-Line Expected."},
      {"= 1", false, "Property Name Expected."},        {"A =", false, "Property Value Expected."},
      {"A = 1 2", false, "End-Of-Line Expected."},      {"A, HIDE X", false, "End-Of-Line Expected."},
      {long_name.c_str(), false, "Text Too Long."},     {long_action.c_str(), false, "Text Too Long."},
      {long_value.c_str(), false, "Text Too Long."},
  };
  for (const CASE& c : cases) {
    std::string script = c.header ? std::string(c.line) + "\nEND\n" : "IF TRUE\n" + std::string(c.line) + "\nEND\n";
    PARSED p = parse(script);
    std::string expected =
        std::string(c.line) + "Line " + (c.header ? "1" : "2") + ": " + c.message + "\nDone: 1 Errors.\n";
    EXPECT_EQ(p.log, expected) << c.line;
  }
  // Counterpart to the bracket failures above: one bracketed group followed by another operator
  // parses, while a doubled bracket does not.
  EXPECT_EQ(parse("IF (A OR B) AND C\nEND\n").result, 1);
}

TEST(ADIBLOCK_TEST, ConditionsLeftToRight)
{
  struct CASE {
    const char* condition;
    bool applies;
  };
  const CASE cases[] = {
      {"A=1* OR B", true},
      {"NOT A", false},
      {"B", false},
      {"A", true},
      {"A=12", false},
      {"A=1?3", true},
      {"A=123 AND B", false},
      {"B AND A OR C", true},
      {"A OR B AND C", true},  // (A OR B) AND C: C is set
      {"(B OR D) AND A", false},
      {"(NOT B OR D) AND A", true},
      {"A=\"1 3\"", false},
  };
  for (const CASE& c : cases) {
    PARSED p = parse(std::string("IF ") + c.condition + "\nX = done\nEND\n");
    ASSERT_EQ(p.result, 1) << c.condition << "\n" << p.log;
    OBJECT o;
    // A is "123", so 1* and 1?3 match it and 12 does not. C is present but empty and still counts
    // as set: with B missing, "B AND A OR C" can hold only through C.
    o.props["A"] = {"123", 0};
    o.props["C"] = {"", 0};
    // Checks the count and the effect separately: a rejected block must neither be counted nor
    // leave X behind.
    EXPECT_EQ(apply_all(p.blocks, o) == 1, c.applies) << c.condition;
    EXPECT_EQ(o.props.count("X") == 1, c.applies) << c.condition;
  }
}

TEST(ADIBLOCK_TEST, AssignmentsAndActions)
{
  PARSED p =
      parse("IF TRUE\nVALUE = \"4k7;x\"\nOLD, remove\nID, HIDE\nV, HIDEKWD\nW, hideval\nS, SHOW\nMISSING, HIDE\nEND\n");
  ASSERT_EQ(p.result, 1) << p.log;
  OBJECT o;
  o.props = {{"OLD", {"x", 0}}, {"ID", {"R1", 0}}, {"V", {"v", 0}}, {"W", {"w", 0}}, {"S", {"s", 3}}};
  // One block counts once, however many of its seven lines changed something.
  EXPECT_EQ(apply_all(p.blocks, o), 1);
  EXPECT_EQ(o.props["VALUE"].text, "4k7;x") << "a ';' inside quotes is kept";
  // Uses count because indexing props would create the very entry whose absence is being checked.
  EXPECT_EQ(o.props.count("OLD"), 0u);
  EXPECT_EQ(o.props["ID"].flags, PROP_BOTH_HIDDEN);
  EXPECT_EQ(o.props["V"].flags, PROP_NAME_HIDDEN);
  EXPECT_EQ(o.props["W"].flags, PROP_VALUE_HIDDEN);
  EXPECT_EQ(o.props["S"].flags, PROP_SHOWN);
  EXPECT_EQ(o.props.count("MISSING"), 0u) << "hiding a property that is not there sets nothing";
}

TEST(ADIBLOCK_TEST, DataRows)
{
  // Rows build on each other, later ones over earlier ones. For R1 with 10000, the keyless row
  // first gives ANY, 1% and "all rows", then the R1 10k row replaces all three. R2 gives no second
  // key and so matches the value 1; its [SKIP] leaves PART at ANY from the keyless row.
  PARSED p = parse(
      "DATA REF + (VALUE) : PART+, TOL-, NOTE\n"
      ": ANY, 1% \"all rows\"\n"
      "R1 10k : RC0805 5% ok\n"
      "R2 : [SKIP], [REMOVE] [null]\n"
      "C? 1u : CAP, 10%, cap\n"
      "END\n");
  ASSERT_EQ(p.result, 1) << p.log;
  struct CASE {
    const char* ref;
    const char* value;
    const char* part;
    const char* tol;  // null: removed
    const char* note;
  };
  const CASE cases[] = {
      {"R1", "10000", "RC0805", "5%", "ok"},   // numeric key: 10k matches 10000
      {"R1", "4k7", "ANY", "1%", "all rows"},  // only the keyless row
      {"R2", "1", "ANY", nullptr, ""},         // skips PART, removes TOL, empties NOTE
      {"C3", "1e-6", "CAP", "10%", "cap"},
  };
  for (const CASE& c : cases) {
    // Each case starts from a fresh object while the parsed blocks are reused. TOL begins as 20%
    // with flags 0, so both its replacement and its hiding show up.
    OBJECT o;
    o.props = {{"REF", {c.ref, 0}}, {"VALUE", {c.value, 0}}, {"TOL", {"20%", 0}}};
    EXPECT_EQ(apply_all(p.blocks, o), 1) << c.ref;
    EXPECT_EQ(o.props["PART"].text, c.part) << c.ref;
    EXPECT_EQ(o.props["PART"].flags, PROP_SHOWN) << c.ref;
    if (c.tol) {
      EXPECT_EQ(o.props["TOL"].text, c.tol) << c.ref;
      EXPECT_EQ(o.props["TOL"].flags, PROP_BOTH_HIDDEN) << c.ref;
    } else {
      EXPECT_EQ(o.props.count("TOL"), 0u) << c.ref;
    }
    EXPECT_EQ(o.props["NOTE"].text, c.note) << c.ref;
  }
}

// The header names two keys and two columns. A third word before the colon is an error, and so is
// a missing second value, even after a comma; words beyond the last column are ignored. A null
// message marks a line that must parse.
TEST(ADIBLOCK_TEST, DataLineErrors)
{
  struct CASE {
    const char* line;
    const char* message;
  };
  const CASE cases[] = {
      {"R1 R2 R3 : A, B", "Colon Expected."},    {"R1 A B", "Colon Expected."},
      {"R1 : A", "Property Value Expected."},    {"R1 : A,", "Property Value Expected."},
      {"R1 : A B extra words ignored", nullptr},
  };
  for (const CASE& c : cases) {
    PARSED p = parse(std::string("DATA REF + VALUE : X, Y\n") + c.line + "\nEND\n");
    if (c.message)
      EXPECT_EQ(p.log, std::string(c.line) + "Line 2: " + c.message + "\nDone: 1 Errors.\n") << c.line;
    else
      EXPECT_EQ(p.log, "Done: No Errors.\n") << c.line;
  }
}

// A block kind of the caller's: its keyword, header and lines.
struct COUNTBLOCK : ADIBLOCK {
  int parse_header(const char* rest) override
  {
    return guarded([&] {
      // An empty rest is the only header accepted. The name passed here appears in square brackets
      // in the logged message.
      if (*rest) adi_error(*this, ADI_CANNOT_ACCESS, "HEAD");
    });
  }
  int parse_line(const char*) override { return 1; }
  int apply(PROPTARGET&) override { return 1; }
};

// Returns null and leaves the cursor alone when the keyword is not its own; on a match it moves
// the cursor past the three letters, so parse_header gets only what follows. The comparisons stop
// at the first mismatch and so never read beyond the end of a short line.
ADIBLOCK* count_factory(const char** cursor)
{
  const char* p = *cursor;
  if (p[0] != 'C' || p[1] != 'N' || p[2] != 'T') return nullptr;
  *cursor = p + 3;
  // Ownership of the new block passes to the caller.
  return new COUNTBLOCK;
}

TEST(ADIBLOCK_TEST, FactoryBlocks)
{
  PARSED good = parse("CNT\nanything at all\nEND\n", count_factory);
  EXPECT_EQ(good.result, 1);
  ASSERT_EQ(good.blocks.size(), 1u);
  PARSED bad = parse("CNT x\nEND\n", count_factory);
  EXPECT_EQ(bad.log, "CNT xLine 1: Cannot Access Property [HEAD].\nDone: 1 Errors.\n");
}

TEST(ADIBLOCK_TEST, LoadFileAsNamedOrOnThePath)
{
  // The process id keeps test processes running at the same time out of each other's directory.
  std::string dir = ::testing::TempDir() + "talo-adi-" + std::to_string(getpid());
  std::string path = dir + "/S.ADI";
  std::system(("mkdir -p '" + dir + "'").c_str());
  // Binary mode writes the CR LF pairs exactly as given.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("IF TRUE\r\nA=1\r\nEND\r\n", f);
  std::fclose(f);
  ADIBLOCKLIST blocks;
  std::ostringstream log;
  // The search path is a list separated by semicolons; the file is found in its second directory.
  EXPECT_EQ(adi_load_file(("/nowhere;" + dir).c_str(), "S.ADI", log, blocks, nullptr), 1);
  EXPECT_EQ(log.str(), "Loading ADI file...\nDone: No Errors.\n");
  std::ostringstream missing;
  EXPECT_EQ(adi_load_file("", "NONE.ADI", missing, blocks, nullptr), 0);
  // A file that cannot be opened ends the log there, without a "Done" line.
  EXPECT_EQ(missing.str(), "Loading ADI file...\nUnable to open file [NONE.ADI].\n");
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
