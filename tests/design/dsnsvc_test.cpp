// Loading and saving designs: the round trip with the editor's state, the
// backup of the first version, a read-only design and a failing save that
// change nothing, the back-annotation and lock files after a save, the
// alerts of each kind of refused file, and the save-changes decision.
#include "design/dsnsvc.h"

#include <signal.h>
#include <sys/resource.h>

#include "design/autosave.h"
#include "design/converter.h"
#include "design/designdoc.h"
#include "design/dotobj.h"
#include "design/dsnfile.h"
#include "design/lockfile.h"
#include "design/scriptobj.h"
#include "foundation/memstream.h"
#include "platform/base/lebytes.h"
#include "tests/design/dsnsvc_fixture.h"
#include "tests/support/child_process.h"

namespace {

using namespace dsnsvctest;

uint32_t fixed_clock() { return 1700000000u; }

// The base SetUp comes first, as it makes the folder and installs the message catcher. TearDown
// runs the other way round, so the document and the lock's name are released while the folder
// still exists.
struct DSNSVC_FILES : DSNSVC_TEST {
  void SetUp() override
  {
    DSNSVC_TEST::SetUp();
    saved_clock = DESIGNDOC::clock;
    DESIGNDOC::clock = fixed_clock;
    // Gives the document its first sheet, without which fill would have no current data to insert
    // into.
    reset_new_design(doc);
  }
  void TearDown() override
  {
    doc.clear();
    // The lock object is shared by the whole process, so a name left in it would reach the next
    // test.
    design_lock().set_name(nullptr, "SDF");
    DESIGNDOC::clock = saved_clock;
    DSNSVC_TEST::TearDown();
  }
  // n dots and a script block on the current sheet.
  void fill(int n)
  {
    // The dots step diagonally, so no two of one call share a position. With the script block the
    // sheet gains n + 1 objects.
    for (int i = 0; i < n; ++i) doc.current_data()->objects.insert(new DOTOBJ(IPOINT{i * 25400, -i * 25400}), 1);
    doc.current_data()->objects.insert(new SCRIPTOBJ(IPOINT{0, 0}, "*DEFINE\nN=1\n"), 1);
  }
  std::string saved(const std::string& path)
  {
    // The last message is added only when the save fails, and the empty list is handled because
    // front and back need an element.
    EXPECT_EQ(save_file(doc, path.c_str(), nullptr, 0, 1), 1) << (messages().empty() ? "" : messages().back());
    return file_text(path);
  }

  DESIGNDOC doc;
  uint32_t (*saved_clock)() = nullptr;
};

TEST_F(DSNSVC_FILES, ASavedDesignLoadsBackWithTheEditorsState)
{
  fill(3);
  uint8_t state[EDITOR_STATE_SIZE];
  // The values wrap at 256 but stay distinct within the block: byte 1 is 7 and byte 67 is 469 -
  // 256 = 213. A shifted or shortened block would not compare equal.
  for (int i = 0; i < EDITOR_STATE_SIZE; ++i) state[i] = uint8_t(i * 7);
  ASSERT_EQ(save_file(doc, file("ROUND").c_str(), state, EDITOR_STATE_SIZE, 1), 1);
  // The save adds the extension and stores the completed name in the document.
  EXPECT_EQ(doc.file_name, file("ROUND.DSN"));
  EXPECT_TRUE(messages().empty());
  const std::string first = file_text(file("ROUND.DSN"));

  DESIGNDOC copy;
  uint8_t view[EDITOR_STATE_SIZE] = {};
  EXPECT_EQ(load_file(copy, file("ROUND").c_str(), view, EDITOR_STATE_SIZE, 1), DESIGN_READ);
  EXPECT_EQ(copy.file_name, file("ROUND.DSN"));
  EXPECT_EQ(std::vector<uint8_t>(view, view + EDITOR_STATE_SIZE),
            std::vector<uint8_t>(state, state + EDITOR_STATE_SIZE));
  ASSERT_NE(copy.current_data(), nullptr);
  EXPECT_EQ(copy.current_data()->objects.count(), 4);
  EXPECT_EQ(design_lock().path(), file("ROUND.SDF"));
  // Without the state asked for, the block is left alone.
  uint8_t untouched[EDITOR_STATE_SIZE] = {};
  EXPECT_EQ(load_file(copy, file("ROUND.DSN").c_str(), untouched, 0, 1), DESIGN_READ);
  // Byte 1 is checked because its saved value is 7. Byte 0 was saved as 0 and could not show a
  // stray write.
  EXPECT_EQ(untouched[1], 0);
  // Written again, the same bytes.
  ASSERT_EQ(save_file(copy, file("AGAIN.DSN").c_str(), state, EDITOR_STATE_SIZE, 1), 1);
  // The second file has another name and the same bytes, so the name is not part of the format.
  EXPECT_EQ(file_text(file("AGAIN.DSN")), first);
  copy.clear();
}

TEST_F(DSNSVC_FILES, TwoSavesLeaveTheFirstVersionAsBackup)
{
  fill(1);
  const std::string first = saved(file("TWO.DSN"));
  fill(1);
  const std::string second = saved(file("TWO.DSN"));
  EXPECT_NE(first, second);
  // The first save had nothing to keep. The second moved the old file aside before the new one
  // took its place.
  EXPECT_EQ(file_text(file("Backup of TWO.DSN")), first);
  EXPECT_EQ(file_text(file("TWO.DSN")), second);
}

TEST_F(DSNSVC_FILES, ABackupThatCannotBeMadeIsSaidAndTheSaveGoesOn)
{
  const std::string first = saved(file("B.DSN"));
  ASSERT_EQ(mkdir(file("Backup of B.DSN").c_str(), 0700), 0);
  // A folder with something in it cannot be replaced by renaming a file over it, which makes the
  // backup step fail reliably.
  put_file(file("Backup of B.DSN/kept"), "");
  fill(1);
  messages().clear();
  EXPECT_EQ(save_file(doc, file("B.DSN").c_str(), nullptr, 0, 1), 1);
  // Kind 'E' goes with a save that still returns 1, whereas the refusals in the next tests use 'A'
  // and return 0.
  EXPECT_EQ(messages(),
            std::vector<std::string>{"E:Could not keep the old file as '" + file("Backup of B.DSN") + "'."});
  EXPECT_NE(file_text(file("B.DSN")), first);
}

TEST_F(DSNSVC_FILES, AReadOnlyDesignIsRefusedAndUnchanged)
{
  const std::string before = saved(file("RO.DSN"));
  put_file(file("ref"), before);
  chmod(file("RO.DSN").c_str(), 0444);
  // The document now differs from the file, so a write that slipped through would show in the byte
  // comparison.
  fill(2);
  messages().clear();
  EXPECT_EQ(save_file(doc, file("RO.DSN").c_str(), nullptr, 0, 1), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"A:File '" + file("RO.DSN") + "' is read only!"});
  EXPECT_EQ(std::system(("cmp -s '" + file("RO.DSN") + "' '" + file("ref") + "'").c_str()), 0);
  // Only one save had succeeded before, so a backup here would mean the old file was moved before
  // the read-only check.
  EXPECT_FALSE(exists(file("Backup of RO.DSN")));
}

TEST_F(DSNSVC_FILES, AFailingSaveLeavesDesignBackupAndBackAnnotationAsTheyWere)
{
  // Saved twice so that a backup exists. The back-annotation file is put in place afterwards,
  // because a successful save deletes it.
  saved(file("FULL.DSN"));
  const std::string design = saved(file("FULL.DSN"));
  const std::string backup = file_text(file("Backup of FULL.DSN"));
  put_file(file("FULL.BAF"), "*BACKANNOTATE 1\n");
  // Enough objects to take the new file past the 8192-byte limit set below.
  fill(2000);
  const std::string name = doc.file_name;
  // The limit and the ignored signal apply to a whole process, so they are confined to a child.
  // Its memory is separate too: messages and the document are checked inside, and the exit code
  // says which check failed (10 to 12).
  int code = in_child([&] {
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the save can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{8192, 8192};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    messages().clear();
    int result = save_file(doc, file("FULL.DSN").c_str(), nullptr, 0, 1);
    if (messages() != std::vector<std::string>{"A:Filing error... disk may be full!"}) return 11;
    return result == 0 && doc.file_name == name ? 0 : 12;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file_text(file("FULL.DSN")), design);
  EXPECT_EQ(file_text(file("Backup of FULL.DSN")), backup);
  EXPECT_EQ(file_text(file("FULL.BAF")), "*BACKANNOTATE 1\n");
  // The full listing also proves that no partly written file stays behind.
  EXPECT_EQ(listing(), "Backup of FULL.DSN\nFULL.BAF\nFULL.DSN\n");
}

TEST_F(DSNSVC_FILES, ASaveDeletesTheBackAnnotationAndRenamesTheLockFile)
{
  put_file(file("NEW.BAF"), "*BACKANNOTATE 1\n");
  saved(file("NEW.DSN"));
  EXPECT_FALSE(exists(file("NEW.BAF")));
  EXPECT_EQ(design_lock().path(), file("NEW.SDF"));
  // Saved under another name while holding the lock: it moves along, and
  // the netlist beside the old name stays.
  put_file(file("NEW.SDF"), "netlist");
  ASSERT_EQ(design_lock().acquire(1), 1);
  saved(file("MOVED.DSN"));
  // The lock follows the design's new name, but the old path is not touched, since the file there
  // holds something else.
  EXPECT_EQ(design_lock().path(), file("MOVED.SDF"));
  EXPECT_EQ(file_text(file("NEW.SDF")), "netlist");
  EXPECT_FALSE(exists(file("MOVED.SDF")));
}

TEST_F(DSNSVC_FILES, EachRefusedFileHasItsAlertAndLeavesAnEmptyDesignOfThatName)
{
  fill(1);
  const std::string good = saved(file("GOOD.DSN"));
  auto with_version = [&](int version) {
    std::string b = good;
    // The header starts at byte 21 of the file and the version is the word at 148 inside it.
    // Changing just that word turns a good file into an older or newer one.
    put_le16(reinterpret_cast<uint8_t*>(&b[21 + 148]), uint32_t(version));
    return b;
  };
  // In the messages %s stands for the file's path, and each is compared only up to its own length.
  // For the cut file that means just "A:" and the path, as the rest depends on where the data
  // ends.
  struct CASE {
    const char* name;
    std::string bytes;
    int result;
    std::vector<std::string> messages;
  } cases[] = {
      {"NOTDSN.DSN", "plain text", DESIGN_CORRUPT, {"A:File '%s' is corrupt or not an TALO schematic file!"}},
      {"OLD.DSN",
       with_version(299),
       DESIGN_TOO_OLD,
       {"A:File '%s' is too old for this version of TALO - use appropriate converter!"}},
      {"LATER.DSN", with_version(402), DESIGN_NEWER, {"A:File '%s' has a later version than this copy of TALO!"}},
      {"CONV.DSN",
       with_version(350),
       DESIGN_CONVERT_FAILED,
       {"S:Converting TALO 3.50 design using DSNCVT40.DLL",
        "A:Cannot load file converter (Error=0000007Eh):\n/opt/talo/DSNCVT40.DLL",
        "A:Failed to load design file '%s'."}},
      {"CUT.DSN", good.substr(0, good.size() / 2), ERR_STREAM_DATA, {"A:%s: "}},
  };
  // This folder is part of the expected alert, and being global it is cleared again after the
  // loop.
  converter_folder = "/opt/talo";
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name);
    put_file(path, c.bytes);
    messages().clear();
    DESIGNDOC copy;
    // A trapped stream error comes back as the return value here: the cut file gives
    // ERR_STREAM_DATA, where read_design would raise it.
    EXPECT_EQ(load_file(copy, path.c_str(), nullptr, 0, 1), c.result);
    ASSERT_EQ(messages().size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      std::string expected = c.messages[i];
      std::string::size_type at = expected.find("%s");
      // The conversion notices name no design file, so they are compared as they stand.
      if (at != std::string::npos) expected.replace(at, 2, path);
      EXPECT_EQ(messages()[i].substr(0, expected.size()), expected);
    }
    EXPECT_EQ(copy.file_name, path);
    // After a refusal the document is still usable: one root with an empty sheet, under the name
    // that was asked for.
    ASSERT_EQ(copy.roots.size(), 1u);
    EXPECT_TRUE(copy.current_data()->objects.empty());
    copy.clear();
  }
  converter_folder.clear();
}

TEST_F(DSNSVC_FILES, AMissingNameIsANewDesignAndAForcedExtensionIgnoresCase)
{
  DESIGNDOC copy;
  // A missing file is not an error: the result is LOAD_NEW_FILE, and the document takes the name
  // with its extension added.
  EXPECT_EQ(load_file(copy, file("nothing").c_str(), nullptr, 0, 1), LOAD_NEW_FILE);
  EXPECT_EQ(messages(), std::vector<std::string>{"A:New design file: '" + file("nothing.DSN") + "'!"});
  EXPECT_EQ(copy.file_name, file("nothing.DSN"));
  EXPECT_EQ(copy.roots.size(), 1u);
  fill(1);
  // ".dsn" already counts as the extension, so nothing is appended. The load by the bare name then
  // finds this file and keeps its lower-case spelling.
  saved(file("lower.dsn"));
  EXPECT_EQ(load_file(copy, file("lower").c_str(), nullptr, 0, 1), DESIGN_READ);
  EXPECT_EQ(copy.file_name, file("lower.dsn"));
  copy.clear();
}

TEST_F(DSNSVC_FILES, TheSaveChangesAnswerDecidesWhetherToGoOn)
{
  // The result is 1 when the caller may go on. An unmodified design goes on even with the cancel
  // answer, and -1 for a box that could not be shown counts as cancel, so changes are not lost.
  struct CASE {
    const char* name;
    int16_t modified;
    int answer;
    bool save_succeeds;
    int result;
    int16_t modified_after;
    int saves;
  } cases[] = {
      {"unmodified", 0, ANSWER_CANCEL, true, 1, 0, 0},
      {"yes, saved", 1, ANSWER_YES, true, 1, 0, 1},
      {"yes, the save failed", 1, ANSWER_YES, false, 0, 1, 1},
      {"no", 1, ANSWER_NO, true, 1, 0, 0},
      {"cancel", 1, ANSWER_CANCEL, true, 0, 1, 0},
      {"the box could not be shown", 1, -1, true, 0, 1, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is shared with the callback, which returns nothing: a flag still at 1 after the
    // save is the only sign that it failed. Answering no clears it without any save.
    int16_t modified = c.modified;
    int saves = 0;
    EXPECT_EQ(decide_save_changes(modified, c.answer,
                                  [&] {
                                    ++saves;
                                    if (c.save_succeeds) modified = 0;
                                  }),
              c.result);
    EXPECT_EQ(modified, c.modified_after);
    EXPECT_EQ(saves, c.saves);
  }
}

TEST_F(DSNSVC_FILES, TheAutosaveRecordNamesItsDesignAndRecovers)
{
  fill(2);
  // Set directly and not by a save, so no WORK.DSN exists on disk and the recovery has to take
  // everything from the record.
  doc.file_name = file("WORK.DSN");
  MEMSTREAM record;
  ASSERT_EQ(write_autosave_record(doc, record), 1);
  EXPECT_EQ(autosave_name(record), file("WORK.DSN"));
  const uint8_t* b = record.buffer();
  const int32_t size = record.size();
  // The last 4 bytes hold the position of the name, which takes its length plus one byte and ends
  // just before them. With a 32-character path and a record of 1000 bytes, the position would be
  // 1000 - 4 - 33 = 963.
  EXPECT_EQ(int32_t(get_le32(b + size - 4)) + 1 + int32_t(file("WORK.DSN").size()), size - 4);

  record.rewind();
  DESIGNDOC copy;
  EXPECT_EQ(recover_from_autosave(copy, file("WORK.DSN").c_str(), record), 0);
  EXPECT_EQ(copy.file_name, file("WORK.DSN"));
  // Two dots and the script block.
  EXPECT_EQ(copy.current_data()->objects.count(), 3);
  // Recovery leaves the lock held under the recovered design's name, and releasing it removes the
  // file.
  EXPECT_TRUE(design_lock().is_open());
  EXPECT_EQ(design_lock().path(), file("WORK.SDF"));
  design_lock().release();
  EXPECT_FALSE(exists(file("WORK.SDF")));
  copy.clear();

  // After a new design the file holds a lone 0; damage gives no name.
  uint8_t zero[4] = {};
  MEMSTREAM empty(zero, 4);
  EXPECT_EQ(autosave_name(empty), "");
  std::vector<uint8_t> bad(b, b + size);
  // A position equal to the record's size points past its end, so no name can be read there. The
  // change is made in a copy, which leaves the record as it was.
  put_le32(&bad[bad.size() - 4], uint32_t(size));
  MEMSTREAM damaged(bad.data(), int32_t(bad.size()));
  EXPECT_EQ(autosave_name(damaged), "");
}

}  // namespace
