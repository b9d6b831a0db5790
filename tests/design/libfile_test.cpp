// Library files: the exact bytes written, prefixes and aliases, replacing,
// read-only and older versions, byte sums, compaction, the recovery block and
// the corrupt files that are refused with their place.
#include <cstring>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "platform/base/lebytes.h"
#include "platform/kernel/file.h"
#include "tests/design/libfile_fixture.h"

namespace {

using namespace libtest;

TEST_F(LIBRARY_TEST, OneRecordLibraryHasTheseBytes)
{
  std::string path = file("G.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 2, 2);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::uint8_t> rec = record_of("abcdef");
  // The first record lies right behind the tables: 32 header bytes, 2 prefix slots of 8 and 2
  // directory entries of 32 make 112.
  EXPECT_EQ(lib.write_object("R1", rec.data()), 112);
  lib.close();
  std::vector<std::uint8_t> want = {
      'S',  'Y',  'M', 'B', 'O', 'L', ' ', 'L', 'I', 'B', 'R', 'A', 'R', 'Y', 0x1A, 0,  // signature
      0x2C, 0x01, 2,   0,   2,   0,   0,   0,   1,   0,   0,   0,   0,   0,   0,    0,  // 300, P, D, counts
  };
  want.resize(32 + 16, 0);  // two empty prefix slots
  // A 20-byte name, then offset 112, stamp 1000 and byte sum 607 as 32-bit values, low byte first.
  // The sum covers the length prefix too: 10 for the prefix and 597 for the letters.
  const std::uint8_t entry[32] = {'R', '1', 0, 0, 0,   0, 0, 0, 0,    0,    0, 0, 0,    0,    0, 0,
                                  0,   0,   0, 0, 112, 0, 0, 0, 0xE8, 0x03, 0, 0, 0x5F, 0x02, 0, 0};
  want.insert(want.end(), entry, entry + 32);
  // Header, prefix slots and one entry make 80 bytes; the free entry is filled with zeros up to
  // 112.
  want.resize(112, 0);  // the second directory slot
  const std::uint8_t record[10] = {10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'};
  want.insert(want.end(), record, record + 10);
  EXPECT_EQ(file_bytes(path), want);
}

TEST_F(LIBRARY_TEST, PrefixesAreSplitOffUnlessHeld)
{
  std::string path = file("P.LIB");
  LIBFILE::create(path.c_str(), SIG_DEVICE_LIBRARY, 4, 10);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
  const char prefixes[3][8] = {"74", "74LS", "74HC"};
  lib.set_prefixes(prefixes, 3);
  std::vector<std::uint8_t> rec = record_of("quad nand");
  // Both "74" and "74LS" fit the start of the name. The longer is taken off, which leaves "00".
  std::int32_t at = lib.write_object("74LS00", rec.data());
  ASSERT_NE(lib.directory().find("00"), nullptr) << "stored without the longest prefix";
  // Reading splits the name in the same way, so 74HC00 and 7400 both lead to the record stored as
  // "00".
  EXPECT_EQ(lib.offset_of("74HC00"), at);
  EXPECT_EQ(text_of(lib.load_object("7400").get()), "quad nand");
  std::vector<std::uint8_t> bare = record_of("bare");
  lib.write_object("74", bare.data());
  EXPECT_NE(lib.directory().find("74"), nullptr) << "a prefix that is the whole name is none";
  // While the library is held, prefixes are left on. Without this the next name would be stored as
  // "04".
  lib.hold(1);
  lib.write_object("74HC04", bare.data());
  lib.hold(0);
  EXPECT_NE(lib.directory().find("74HC04"), nullptr) << "held: the name is stored whole";
  char slots[4][8];
  lib.get_prefixes(slots, 4);
  lib.lock(0);
  EXPECT_STREQ(slots[0], "74");
  // The prefixes come back in name order, not in the order given, and the fourth slot, never set,
  // reads as empty.
  EXPECT_STREQ(slots[1], "74HC");
  EXPECT_STREQ(slots[2], "74LS");
  EXPECT_STREQ(slots[3], "");
  lib.close();
  // The three entries are "00", "74" and "74HC04".
  EXPECT_EQ(python_reads(path, 3), "good");
}

TEST_F(LIBRARY_TEST, ReplacingANameLeavesTheOldRecordUntilCompaction)
{
  std::string path = file("R.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 2);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::uint8_t> a = record_of("first"), b = record_of("second"), c = record_of("third");
  std::int32_t first = lib.write_object("X", a.data());
  lib.write_object("Y", a.data());
  // The directory has room for 2 names and both are taken, so a third name is refused.
  EXPECT_EQ(ERRTRAP::protect([&] { lib.write_object("Z", a.data()); }), ERR_LIB_FULL);
  EXPECT_STREQ(ERRTRAP::message(), "Library is full");
  EXPECT_EQ(lib.lock_state(), 0) << "a refused write leaves the library unlocked";
  // X already has its entry, so only a record is added and no new slot is needed.
  std::int32_t second = lib.write_object("X", b.data());
  EXPECT_GT(second, first) << "a full library still takes a replacement";
  EXPECT_EQ(text_of(lib.load_object("X").get()), "second");
  std::int64_t before = static_cast<std::int64_t>(file_bytes(path).size());
  // Takes the offset of a record and returns the new one. Y is found there afterwards, so its
  // entry has followed the move.
  std::int32_t moved = lib.rewrite_record(lib.offset_of("Y"), c.data());
  EXPECT_EQ(text_of(lib.load_object("Y").get()), "third");
  EXPECT_EQ(moved, before) << "a rewrite goes to the end";
  lib.close();
  // Tables of 32 + 2 * 32 = 96 bytes, then "first" twice, "second" and "third", each with its
  // 4-byte prefix. The refused Z added nothing.
  EXPECT_EQ(file_bytes(path).size(), 96u + 9 + 9 + 10 + 9) << "every record stays in the file";
}

TEST_F(LIBRARY_TEST, NamesOfOneRecord)
{
  std::string path = file("N.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 3);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::uint8_t> rec = record_of("gate");
  std::int32_t at = lib.write_object("AND", rec.data());
  // Replaces all names of the record at once. The empty name is passed over, so three remain and
  // just fill the directory.
  lib.set_names_at(at, {"AND", "", "AND2", "ANDGATE"});
  std::vector<std::string> names;
  lib.names_at(at, names);
  EXPECT_EQ(names, (std::vector<std::string>{"AND", "AND2", "ANDGATE"}));
  // Four names exceed the capacity of 3 even though the three present ones would be replaced.
  EXPECT_EQ(ERRTRAP::protect([&] { lib.set_names_at(at, {"A", "B", "C", "D"}); }), ERR_LIB_FULL);
  // Returns 1 when the name was found and 0 when it was not; a missing name raises no error.
  EXPECT_EQ(lib.rename("AND2", "ALL"), 1);
  EXPECT_EQ(lib.rename("NONE", "X"), 0);
  // ALL sorts before AND, so the renamed entry has moved to the front.
  EXPECT_EQ(lib.directory().at(0).name, std::string("ALL"));
  EXPECT_EQ(lib.directory().at(0).stamp, 1000u);
  std::string path_copy = path;
  lib.close();
  EXPECT_EQ(python_reads(path_copy, 3), "good");
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  // Removes every name of the record, not just one of them.
  lib.delete_at(at);
  EXPECT_EQ(lib.directory().count(), 0);
}

TEST_F(LIBRARY_TEST, ByteSumsAreChecked)
{
  std::string path = file("S.LIB");
  write_library(path, SIG_SYMBOL_LIBRARY, 0, 2, {{"A", "abc"}, {"B", "abc"}});
  std::vector<std::uint8_t> bytes = file_bytes(path);
  // Turns the final c into b, which lowers the sum of the record by one.
  bytes[bytes.size() - 1] ^= 1;                                  // B's record, the last in the file
  // A is the first entry, at offset 32, and its sum is stored at byte 28 of the entry.
  bytes[32 + 28] = bytes[32 + 29] = 0;                           // A's sum 0: never checked
  // The file has 110 bytes and the last record 7, so the offset is 103 and fits in the low byte.
  bytes[32 + 20] = static_cast<std::uint8_t>(bytes.size() - 7);  // A names B's record
  put_file(path, bytes);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  EXPECT_EQ(lib.load_object("B"), nullptr);
  // Both names now lead to the same damaged record. B's sum gives it away, while A with sum 0
  // reads the altered text.
  EXPECT_EQ(text_of(lib.load_object("A").get()), "abb");
}

TEST_F(LIBRARY_TEST, OlderAndNewerVersions)
{
  // Version 250: 32-byte entries, 16-bit record prefixes, read-only.
  std::vector<std::uint8_t> v250(32 + 32, 0);
  std::memcpy(v250.data(), SIG_DEVICE_LIBRARY, 16);
  // The version is at offset 16, the directory capacity at 20 and the number of entries at 24,
  // each in 16 bits.
  put_le16(&v250[16], 250);
  put_le16(&v250[20], 1);
  put_le16(&v250[24], 1);
  std::memcpy(&v250[32], "OLD", 3);
  put_le32(&v250[32 + 20], 64);
  // The length 5 counts its own two bytes and the three letters. The sum in the entry is left at
  // 0, so it is not checked.
  const std::uint8_t rec16[] = {5, 0, 'x', 'y', 'z'};
  v250.insert(v250.end(), rec16, rec16 + 5);
  put_file(file("V250.LIB"), v250);
  LIBFILE lib;
  lib.open(file("V250.LIB").c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
  EXPECT_TRUE(lib.read_only());
  EXPECT_EQ(lib.prefix_size(), 2);
  auto rec = lib.load_object("OLD");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->size(), 5);
  // The record says that its prefix is narrow, which a reader needs to know to find where the data
  // starts.
  EXPECT_EQ(rec->wide(), 0);
  std::vector<std::uint8_t> r = record_of("new");
  EXPECT_EQ(ERRTRAP::protect([&] { lib.write_object("NEW", r.data()); }), ERR_LIB_READ_ONLY);
  EXPECT_STREQ(ERRTRAP::message(), "Library is read only.");
  lib.close();

  // Version 150: 16-byte entries {name in 12 bytes, offset}.
  std::vector<std::uint8_t> v150(32 + 16, 0);
  std::memcpy(v150.data(), SIG_DEVICE_LIBRARY, 16);
  put_le16(&v150[16], 150);
  put_le16(&v150[20], 1);
  put_le16(&v150[24], 1);
  std::memcpy(&v150[32], "ANCIENT", 7);
  put_le32(&v150[32 + 12], 48);
  v150.insert(v150.end(), rec16, rec16 + 5);
  put_file(file("V150.LIB"), v150);
  // Without a signature to compare, open takes any kind of library.
  lib.open(file("V150.LIB").c_str(), nullptr, LIBOPEN_SHARED);
  ASSERT_NE(lib.find("ANCIENT"), nullptr);
  EXPECT_EQ(lib.find("ANCIENT")->offset, 48);
  EXPECT_NE(lib.load_object("ANCIENT"), nullptr);
  lib.close();

  // Differs from the file that opened above in the version alone, so only the version can be the
  // reason for the refusal.
  std::vector<std::uint8_t> v301 = v250;
  put_le16(&v301[16], 301);
  put_file(file("V301.LIB"), v301);
  EXPECT_EQ(ERRTRAP::protect([&] { lib.open(file("V301.LIB").c_str(), nullptr, LIBOPEN_SHARED); }), ERR_LIB_NEWER);
  EXPECT_EQ(std::string(ERRTRAP::message()), "Library " + file("V301.LIB") + " newer than library manager");
  // A failed open leaves the object closed and not half set up.
  EXPECT_FALSE(lib.is_open());
}

TEST_F(LIBRARY_TEST, PcbSignaturesReadAsOurs)
{
  std::string path = file("PKG.LIB");
  // The 13 characters are filled up with zeros to 16, the length that signatures are compared in.
  const char druv_pkg[16] = "DRUV_PKG_LIB\x1A";
  LIBFILE::create(path.c_str(), druv_pkg, 0, 1);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_PACKAGE_LIBRARY, LIBOPEN_SHARED);
  // The other program's signature is exchanged for ours when the file is read, so callers need to
  // know only one form.
  EXPECT_EQ(std::memcmp(lib.signature(), SIG_PACKAGE_LIBRARY, 16), 0);
  lib.close();
  // Being mapped does not make it fit everywhere: asked for as a device library, the same file is
  // refused.
  EXPECT_EQ(ERRTRAP::protect([&] { lib.open(path.c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED); }), ERR_LIB_CORRUPT);
  EXPECT_EQ(std::string(ERRTRAP::message()), "File " + path + " is corrupted or not a library");
  char druv_sym[16] = "DRUV_SYM_LIB\x1A";
  // Works in place on the 16 bytes it is given.
  map_library_signature(druv_sym);
  EXPECT_EQ(std::memcmp(druv_sym, SIG_SYMBOL_LIBRARY, 16), 0);
}

TEST_F(LIBRARY_TEST, CompactionKeepsNamesStampsAndDamagedRecords)
{
  std::string path = file("C.LIB");
  LIBFILE::create(path.c_str(), SIG_DEVICE_LIBRARY, 2, 8);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
  const char prefixes[1][8] = {"74"};
  lib.set_prefixes(prefixes, 1);
  std::vector<std::uint8_t> a = record_of("gone"), b = record_of("kept"), c = record_of("other");
  // Stored as "X", since "74" is one of the prefixes.
  lib.write_object("74X", a.data());
  std::int32_t at = lib.write_object("74X", b.data());  // the first record is now unnamed
  // Three names share one record and get the stamp 777 in place of the clock's time.
  lib.set_names_at(at, {"X", "Y", "Z"}, 777);
  // Gives W another stamp than the rest, so that a compaction that stamped entries anew would
  // show.
  LIBFILE::set_clock([] { return 2000u; });
  std::int32_t other = lib.write_object("W", c.data());
  lib.close();
  // Damage W's record: compaction copies it as it is and names it.
  std::vector<std::uint8_t> bytes = file_bytes(path);
  // The fifth byte is the first letter behind the prefix. Capital O is 32 less than small o, which
  // takes the sum from 555 to 523.
  bytes[static_cast<size_t>(other) + 4] = 'O';
  put_file(path, bytes);
  std::size_t before = bytes.size();

  lib.open(path.c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::string> damaged;
  EXPECT_EQ(lib.compact(nullptr, &damaged), 1);
  EXPECT_EQ(damaged, std::vector<std::string>{"W"});
  // Compaction leaves the library held, so names are taken whole from here on.
  EXPECT_TRUE(lib.held());
  // Four names but only two records: X, Y and Z still share one after the copy.
  EXPECT_EQ(lib.directory().count(), 4);
  std::vector<std::string> names;
  lib.names_at(lib.directory().find("X")->offset, names);
  EXPECT_EQ(names, (std::vector<std::string>{"X", "Y", "Z"}));
  for (const char* n : {"X", "Y", "Z"}) EXPECT_EQ(lib.directory().find(n)->stamp, 777u) << n;
  EXPECT_EQ(lib.directory().find("W")->stamp, 2000u);
  EXPECT_EQ(text_of(lib.load_object("Y").get()), "kept");
  EXPECT_EQ(lib.load_object("W"), nullptr) << "still damaged, not given a new sum";
  EXPECT_EQ(lib.prefix_count(), 1);
  lib.close();
  // The one dropped record is "gone", 4 bytes of prefix and 4 letters.
  EXPECT_EQ(file_bytes(path).size(), before - 8) << "the unnamed record is gone";
  // The separate reader finds the same: the sum of the bytes is 523, and the entry still has the
  // old 555.
  EXPECT_EQ(python_reads(path, 4), "refused: W: byte sum 523, entry says 555\n") << "the damaged record";
  // The temporary file is gone once compaction has ended; a missing file reads as empty here.
  EXPECT_TRUE(file_bytes(file("C.TMP")).empty());
}

TEST_F(LIBRARY_TEST, BackupCopiesTheFile)
{
  std::string path = file("B.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 4);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::uint8_t> big = record_of(std::string(40000, 'q'));
  lib.write_object("BIG", big.data());
  lib.backup();
  // Compared while the library is still open, so the backup already holds all that was written.
  EXPECT_EQ(file_bytes(file("B.BAK")), file_bytes(path));
  mkdir(file("B.BAK").c_str(), 0700);
  std::remove(file("B.BAK").c_str());
  // A folder cannot be opened for writing as a file, so creating the backup fails whatever rights
  // the user has.
  mkdir(file("B.BAK").c_str(), 0700);  // a folder in the way
  EXPECT_EQ(ERRTRAP::protect([&] { lib.backup(); }), ERR_LIB_CREATE);
}

TEST_F(LIBRARY_TEST, ReadOnlyAttribute)
{
  std::string path = file("RO.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 4);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::uint8_t> rec = record_of("r");
  lib.write_object("A", rec.data());
  EXPECT_EQ(lib.set_read_only(1), 0);
  EXPECT_TRUE(lib.read_only());
  // The attribute changes under an open library, and the caller need not open it again.
  EXPECT_TRUE(lib.is_open());
  EXPECT_EQ(ERRTRAP::protect([&] { lib.rename("A", "B"); }), ERR_LIB_READ_ONLY);
  EXPECT_EQ(ERRTRAP::protect([&] { lib.delete_at(lib.offset_of("A")); }), ERR_LIB_READ_ONLY);
  // The refused changes must not leave a lock behind, or the calls after them would start from a
  // locked library.
  EXPECT_EQ(lib.lock_state(), 0);
  // Reading goes on as before; only changes are refused.
  EXPECT_NE(lib.load_object("A"), nullptr);
  EXPECT_EQ(lib.set_read_only(0), 0);
  EXPECT_FALSE(lib.read_only());
  EXPECT_EQ(lib.rename("A", "B"), 1);
  lib.close();
  // A missing file gives its own error, apart from the one for a file that is there but is no
  // library.
  std::remove(path.c_str());
  LIBFILE gone;
  EXPECT_EQ(ERRTRAP::protect([&] { gone.open(path.c_str(), nullptr, LIBOPEN_SHARED); }), ERR_LIB_OPEN);
  EXPECT_EQ(std::string(ERRTRAP::message()), "Cannot open library " + path);
}

TEST_F(LIBRARY_TEST, CreateLikeTakesSignaturePrefixesAndCapacity)
{
  std::string path = file("T.LIB");
  LIBFILE::create(path.c_str(), SIG_DEVICE_LIBRARY, 3, 5);
  LIBFILE lib;
  lib.open(path.c_str(), nullptr, LIBOPEN_SHARED);
  const char prefixes[2][8] = {"AB", "CD"};
  lib.set_prefixes(prefixes, 2);
  LIBFILE copy;
  // The -2 makes the new directory twice as large as the template's: 5 becomes 10. A plain copy of
  // the capacity would show as 5.
  copy.create_like(file("U.LIB").c_str(), lib, -2);
  EXPECT_TRUE(copy.held());
  EXPECT_EQ(lib.lock_state(), 0) << "the template is unlocked again";
  // Closed and opened again, so the checks below see what is in the file and not what create_like
  // left in memory.
  copy.close();
  copy.open(file("U.LIB").c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
  EXPECT_EQ(copy.directory_capacity(), 10);
  EXPECT_EQ(copy.prefix_capacity(), 3);
  EXPECT_EQ(copy.prefix_count(), 2);
  EXPECT_EQ(ERRTRAP::protect([] { LIBFILE::create("/nonexistent-folder/X.LIB", SIG_DEVICE_LIBRARY, 0, 1); }),
            ERR_LIB_CREATE);
  EXPECT_STREQ(ERRTRAP::message(), "Cannot create library /nonexistent-folder/X.LIB");
}

// Tables appended as a recovery block (a crash after the append and before
// the end of the update) are taken at the next open; a block cut short by
// the crash is cut off.
TEST_F(LIBRARY_TEST, RecoveryBlockCompleteAndCutShort)
{
  std::string path = file("K.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 2);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::uint8_t> rec = record_of("one");
  lib.write_object("ONE", rec.data());
  lib.close();
  std::vector<std::uint8_t> one = file_bytes(path);

  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  std::vector<std::uint8_t> two_rec = record_of("two");
  lib.write_object("TWO", two_rec.data());
  lib.close();
  std::vector<std::uint8_t> two = file_bytes(path);
  // The second update added nothing but the 7-byte record: the tables changed in place, and the
  // recovery block is gone.
  ASSERT_EQ(two.size(), one.size() + 7);

  // The block the second update wrote: marker, prior length, tables, CRC.
  std::vector<std::uint8_t> tables(two.begin(), two.begin() + 96);
  std::vector<std::uint8_t> block(16 + 8);
  std::memcpy(block.data(), "LIBRARY TABLES\x1A", 16);
  // The length the file had before the block was appended, 110 here; cutting back to it removes
  // the block.
  put_le32(&block[16], static_cast<std::uint32_t>(two.size()));
  put_le32(&block[20], 96);
  block.insert(block.end(), tables.begin(), tables.end());
  // The usual reflected CRC-32: it starts with all bits set and is inverted at the end. It covers
  // everything behind the marker, both lengths included.
  std::uint32_t crc = ~0u;
  for (size_t i = 16; i < block.size(); ++i) {
    crc ^= block[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  block.resize(block.size() + 4);
  put_le32(&block[block.size() - 4], ~crc);

  struct CASE {
    const char* name;
    size_t block_bytes;  // how much of the block reached the file
    bool has_two;
  };
  // The whole block has 16 + 8 + 96 + 4 = 124 bytes. Cut at 60, it holds 36 bytes of the tables;
  // two bytes short, it has all tables but half a CRC.
  const CASE cases[] = {{"complete", block.size(), true},
                        {"cut in the tables", 60, false},
                        {"cut before the CRC", block.size() - 2, false}};
  for (const CASE& c : cases) {
    // The old tables in place, the new record and the block behind them.
    std::vector<std::uint8_t> crashed(one.begin(), one.begin() + 96);
    // Both records are there but the tables still name only ONE, so TWO can be found through the
    // block alone.
    crashed.insert(crashed.end(), two.begin() + 96, two.end());
    crashed.insert(crashed.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(c.block_bytes));
    put_file(path, crashed);
    lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
    EXPECT_EQ(lib.find("TWO") != nullptr, c.has_two) << c.name;
    EXPECT_EQ(text_of(lib.load_object("ONE").get()), "one") << c.name;
    lib.close();
    std::vector<std::uint8_t> now = file_bytes(path);
    // In all three cases the file returns to 110 bytes. After a cut block the record of TWO stays
    // behind without a name.
    EXPECT_EQ(now.size(), two.size()) << c.name << ": the block is cut off";
    if (c.has_two) {
      // A complete block is also written into place, so the file equals one whose update ran to
      // its end.
      EXPECT_EQ(now, two) << c.name;
    }
  }

  // A read-only opener takes the block's tables in memory and leaves the file.
  std::vector<std::uint8_t> crashed(one.begin(), one.begin() + 96);
  crashed.insert(crashed.end(), two.begin() + 96, two.end());
  crashed.insert(crashed.end(), block.begin(), block.end());
  put_file(path, crashed);
  // Set while the library is closed, so the next open finds a block that it must not write back.
  ASSERT_TRUE(SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_READONLY));
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  EXPECT_TRUE(lib.read_only());
  EXPECT_EQ(text_of(lib.load_object("TWO").get()), "two");
  lib.close();
  // Not a byte may differ: the block is still there for an opener that can write.
  EXPECT_EQ(file_bytes(path), crashed);
}

// Damaged headers and directories: refused with 201 and the place.
TEST_F(LIBRARY_TEST, CorruptTablesGiveTheirPlace)
{
  std::string path = file("BAD.LIB");
  write_library(path, SIG_SYMBOL_LIBRARY, 1, 2, {{"A", "r"}});
  // Tables of 32 + 8 + 2 * 32 = 104 bytes and a record of 5. The prefix table is at 32 and the
  // directory at 40.
  const std::vector<std::uint8_t> good = file_bytes(path);
  struct CASE {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
    const char* place;
  };
  // Each case changes one thing in the good file. Setting byte 21 to 0x80 turns the 16-bit
  // capacity 2 into 0x8002, which reads as -32766. The name case fills all 20 bytes of the field,
  // which leaves no room for a zero.
  const CASE cases[] = {
      {"header cut short", [](std::vector<std::uint8_t>& b) { b.resize(20); }, "the header is cut short"},
      {"tables cut short", [](std::vector<std::uint8_t>& b) { b.resize(60); },
       "the tables need 104 bytes and the file has 60"},
      {"entry count over capacity", [](std::vector<std::uint8_t>& b) { b[24] = 3; },
       "header at offset 24: 3 entries in a directory of 2"},
      {"prefix count over capacity", [](std::vector<std::uint8_t>& b) { b[22] = 2; },
       "header at offset 22: 2 prefixes in a table of 1"},
      {"negative capacity", [](std::vector<std::uint8_t>& b) { b[21] = 0x80; },
       "header at offset 0: version 300, capacities 1 and -32766"},
      {"name without end", [](std::vector<std::uint8_t>& b) { std::memset(&b[40], 'N', 20); },
       "directory entry 0 at offset 40 has a name without its end"},
      {"prefix without end",
       [](std::vector<std::uint8_t>& b) {
         // The count is raised first, so that slot 0 counts as used and its eight letters without
         // a zero are looked at.
         b[22] = 1;
         std::memset(&b[32], 'P', 8);
       },
       "prefix 0 at offset 32 has no end"},
  };
  for (const CASE& c : cases) {
    // Every case starts from the good bytes, so no damage carries over.
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    put_file(path, bytes);
    LIBFILE lib;
    EXPECT_EQ(ERRTRAP::protect([&] { lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED); }), ERR_LIB_CORRUPT)
        << c.name;
    EXPECT_EQ(std::string(ERRTRAP::message()), "File " + path + " is corrupted or not a library: " + c.place) << c.name;
    EXPECT_FALSE(lib.is_open()) << c.name;
  }
}

// Another program may write its directory in any order, with anything after a name's
// end, and a name twice: it reads in name order, the later entry of a name winning.
TEST_F(LIBRARY_TEST, ADirectoryFromElsewhereReadsInNameOrder)
{
  std::string path = file("ORDER.LIB");
  // Each record holds the name it was written under, so its text tells which entry a lookup ended
  // at, even after names are changed.
  write_library(path, SIG_SYMBOL_LIBRARY, 1, 4, {{"R10", "R10"}, {"R9", "R9"}, {"A", "A"}, {"R9X", "R9X"}});
  const std::vector<std::uint8_t> good = file_bytes(path);
  const std::size_t first = 40, size = 32;  // the directory after header and prefix table
  auto name_at = [&](const std::vector<std::uint8_t>& b, int i) {
    return std::string(reinterpret_cast<const char*>(&b[first + i * size]));
  };
  // The cases below change entries by position, so this order must hold first. Digits sort as
  // numbers: R9 and R9X come before R10.
  ASSERT_EQ(name_at(good, 0) + name_at(good, 1) + name_at(good, 2) + name_at(good, 3), "AR9R9XR10");
  struct CASE {
    const char* name;
    void (*change)(std::vector<std::uint8_t>&);
    std::vector<std::string> names, records;
  };
  const CASE cases[] = {
      {"reversed",
       [](std::vector<std::uint8_t>& b) {
         // Swaps entry 0 with 3 and 1 with 2.
         for (int i = 0; i < 2; i++)
           std::swap_ranges(b.begin() + 40 + i * 32, b.begin() + 40 + (i + 1) * 32, b.begin() + 40 + (3 - i) * 32);
       },
       {"A", "R9", "R9X", "R10"},
       {"A", "R9", "R9X", "R10"}},
      {"bytes after a name's end",
       [](std::vector<std::uint8_t>& b) {
         // Fills bytes 2 to 18 of the field. Byte 1 still ends the name, so what follows it must
         // count neither in sorting nor in lookup.
         std::memset(&b[40 + 2], 'B', 17);                      // "A" then zeros, now B after them
         // Entry 2 is behind the real R9, so its record "R9X" is the one that R9 gives afterwards.
         std::memcpy(&b[40 + 64], "R9\0QQQQQQQQQQQQQQQQ", 19);  // "R9X" becomes a second "R9"
       },
       {"A", "R9", "R10"},
       {"A", "R9X", "R10"}},
      {"a name twice",
       [](std::vector<std::uint8_t>& b) {
         std::swap_ranges(b.begin() + 40, b.begin() + 72, b.begin() + 72 + 64);  // R10 first, A last
         // The copied zero ends the name. A's record is now the later of two R10 entries, so R10
         // reads "A" and only three names remain.
         std::memcpy(&b[40 + 96], "R10", 4);                                     // then A's record named R10
       },
       {"R9", "R9X", "R10"},
       {"R9", "R9X", "A"}},
  };
  for (const CASE& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.change(bytes);
    put_file(path, bytes);
    LIBFILE lib;
    ASSERT_EQ(ERRTRAP::protect([&] { lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED); }), 0) << c.name;
    std::vector<std::string> names, records;
    for (std::int32_t i = 0; i < lib.directory().count(); i++) names.push_back(lib.directory().at(i).name);
    // Goes through load_object, so a lookup in the sorted directory is tested as well as the
    // listing.
    for (const std::string& n : names) records.push_back(text_of(lib.load_object(n.c_str()).get()));
    EXPECT_EQ(names, c.names) << c.name;
    EXPECT_EQ(records, c.records) << c.name;
  }
}

TEST_F(LIBRARY_TEST, RecordsThatDoNotFitReadAsMissing)
{
  std::string path = file("F.LIB");
  write_library(path, SIG_SYMBOL_LIBRARY, 0, 3, {{"A", "abc"}, {"B", "abc"}, {"C", "abc"}});
  std::vector<std::uint8_t> bytes = file_bytes(path);
  // The tables take 32 + 3 * 32 = 128 bytes, so no record can start at offset 5.
  put_le32(&bytes[32 + 20], 5);                                         // A: inside the tables
  put_le32(&bytes[64 + 20], static_cast<std::uint32_t>(bytes.size()));  // B: at the end
  // C's record is the last 7 bytes of the file, and its prefix now claims 9999.
  put_le32(&bytes[bytes.size() - 7], 9999);                             // C: longer than the file
  put_file(path, bytes);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  // The library still opens, since its tables are sound; each bad record only makes its own name
  // read as missing, without an error.
  for (const char* n : {"A", "B", "C"}) EXPECT_EQ(lib.load_object(n), nullptr) << n;
}

}  // namespace
