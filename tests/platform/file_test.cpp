// Files with share modes and byte locks: exclusive opens keep other handles
// and other processes out, LockFile conflicts between handles and survives
// the close of an unrelated descriptor, the read-only attribute, renames.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/kernel/file.h"

namespace {

// Checks file handles, byte locks, attributes and renames on a real file. SetUp makes a folder
// named after the process and the test and writes A.LIB into it; TearDown removes the folder.
// open_file() opens that file with a given share mode, and in_child() repeats an attempt from a
// forked process, since share modes and locks must hold between processes as well as between
// handles. The children report through their exit status, where 0 means that all went as expected.
class FILE_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    dir = ::testing::TempDir() + "talo-file-" + std::to_string(getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir.c_str(), 0700);
    path = dir + "/A.LIB";
    // 19 bytes on which the offsets below rest: digits at 0 to 9, "a" to "f" at 10 to 15, "XYZ" at
    // 16 to 18.
    write_text(path, "0123456789abcdefXYZ");
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Uses stdio and not the calls under test, so a fault in those cannot hide itself here.
  static void write_text(const std::string& p, const std::string& text)
  {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  static std::string read_text(const std::string& p)
  {
    std::string text;
    FILE* f = std::fopen(p.c_str(), "rb");
    // Keeps a file that cannot be opened apart from an empty one.
    if (!f) return "<missing>";
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  }
  HANDLE open_file(DWORD share, DWORD access = GENERIC_READ | GENERIC_WRITE, DWORD creation = OPEN_EXISTING)
  {
    return CreateFile(path.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // Runs `work` in a child process; its result is the child's exit status.
  template <class WORK>
  static int in_child(WORK work)
  {
    pid_t pid = fork();
    // _exit ends the child on the spot: it must not return into the test and run TearDown on the
    // parent's folder, nor flush output buffers copied from the parent.
    if (pid == 0) _exit(work());
    int status = 0;
    waitpid(pid, &status, 0);
    // 100 stands for a child that did not exit normally; the work functions return 0 to 3.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }

  std::string dir, path;
};

constexpr DWORD SHARED = FILE_SHARE_READ | FILE_SHARE_WRITE;

TEST_F(FILE_TEST, ShareModesAgainstEachOther)
{
  struct CASE {
    const char* name;
    DWORD first_access, first_share, second_access, second_share;
    bool second_opens;
  };
  const DWORD RW = GENERIC_READ | GENERIC_WRITE;
  // An open succeeds when each side's access is allowed by the other's share mode. A first handle
  // sharing only reading admits a reader but no writer. In the last row the newcomer forbids
  // writing, which is no conflict, as the first handle only reads.
  const CASE cases[] = {
      {"shared and shared", RW, SHARED, RW, SHARED, true},
      {"exclusive then shared", RW, 0, RW, SHARED, false},
      {"shared then exclusive", RW, SHARED, RW, 0, false},
      {"exclusive reader then reader", GENERIC_READ, 0, GENERIC_READ, SHARED, false},
      {"read-share then reader", RW, FILE_SHARE_READ, GENERIC_READ, SHARED, true},
      {"read-share then writer", RW, FILE_SHARE_READ, RW, SHARED, false},
      {"reader then a write-denier that reads", GENERIC_READ, SHARED, GENERIC_READ, FILE_SHARE_READ, true},
  };
  for (const CASE& c : cases) {
    HANDLE a = open_file(c.first_share, c.first_access);
    ASSERT_NE(a, INVALID_HANDLE_VALUE) << c.name;
    HANDLE b = open_file(c.second_share, c.second_access);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens) << c.name;
    if (b == INVALID_HANDLE_VALUE)
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << c.name;
    else
      CloseHandle(b);
    CloseHandle(a);
    // An exclusive open tolerates no other handle, so it also shows that a refused open left no
    // claim behind.
    HANDLE again = open_file(0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << c.name << ": closing frees the file";
    CloseHandle(again);
  }
}

TEST_F(FILE_TEST, ExclusiveOpenKeepsAnotherProcessOutAndIsNotTruncatedByIt)
{
  HANDLE a = open_file(0);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  std::string p = path;
  int child = in_child([&] {
    // CREATE_ALWAYS empties an existing file, so the sharing check has to come before the
    // truncation; the size of 19 below shows that it does.
    HANDLE b = CreateFile(p.c_str(), GENERIC_READ | GENERIC_WRITE, SHARED, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (b != INVALID_HANDLE_VALUE) return 1;
    return GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 2;
  });
  EXPECT_EQ(child, 0);
  EXPECT_EQ(GetFileSize(a, nullptr), 19u);
  CloseHandle(a);
  // Once the handle is closed, another process can even open the file exclusively.
  EXPECT_EQ(in_child([&] {
              HANDLE b = CreateFile(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
              return b == INVALID_HANDLE_VALUE ? 1 : 0;
            }),
            0);
}

TEST_F(FILE_TEST, LockFileConflictsBetweenHandlesAndProcesses)
{
  HANDLE a = open_file(SHARED);
  HANDLE b = open_file(SHARED);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  // Offset and length each come as a low and a high half: this locks 16 bytes, 0 to 15.
  ASSERT_TRUE(LockFile(a, 0, 0, 16, 0));
  EXPECT_FALSE(LockFile(b, 0, 0, 16, 0));
  EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
  EXPECT_FALSE(LockFile(b, 15, 0, 1, 0)) << "one byte of the range is enough to conflict";
  // Bytes 16 to 19. The file ends after byte 18, so a lock may reach past its end.
  EXPECT_TRUE(LockFile(b, 16, 0, 4, 0)) << "bytes beyond the range are free";
  // The system's own open-file-description locks would let one description lock the same bytes
  // again; here the overlap is refused.
  EXPECT_FALSE(LockFile(a, 4, 0, 2, 0)) << "locks of one handle do not nest";

  // A classic POSIX lock would go with the close of any descriptor of the file.
  int other = open(path.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  close(other);
  std::string p = path;
  // The child inherits the descriptors of `a` and `b`, and with them their locks, so it has to
  // open a handle of its own to meet a conflict.
  EXPECT_EQ(in_child([&] {
              HANDLE c =
                  CreateFile(p.c_str(), GENERIC_READ | GENERIC_WRITE, SHARED, nullptr, OPEN_EXISTING, 0, nullptr);
              if (c == INVALID_HANDLE_VALUE) return 3;
              if (LockFile(c, 0, 0, 16, 0)) return 1;
              return GetLastError() == ERROR_LOCK_VIOLATION ? 0 : 2;
            }),
            0);

  EXPECT_FALSE(UnlockFile(a, 0, 0, 8, 0)) << "only a range as it was locked is unlocked";
  EXPECT_TRUE(UnlockFile(a, 0, 0, 16, 0));
  // `b` can now take the range that `a` gave up, while it still holds 16 to 19.
  EXPECT_TRUE(LockFile(b, 0, 0, 16, 0));
  CloseHandle(b);  // closing drops its locks
  EXPECT_TRUE(LockFile(a, 0, 0, 16, 0));
  CloseHandle(a);
}

TEST_F(FILE_TEST, LslocksShowsTheHeaderLockAsAnOfdLock)
{
  HANDLE a = open_file(SHARED);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(LockFile(a, 0, 0, 16, 0));
  std::string out = dir + "/locks.txt";
  // An OFD lock belongs to no process, so lslocks names no path for it: the inode tells the file.
  std::string cmd = "lslocks --noheadings --raw -u -o TYPE,MODE,START,END,INODE > '" + out + "'";
  // Zero means that lslocks was found and ran without an error.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  std::string text = read_text(out);
  // The end is inclusive, so 16 bytes show as 0 to 15. The line break after the inode keeps a
  // longer number with the same beginning from matching.
  EXPECT_NE(text.find("OFDLCK WRITE 0 15 " + std::to_string(st.st_ino) + "\n"), std::string::npos) << text;
  CloseHandle(a);
}

TEST_F(FILE_TEST, ReadOnlyAttributeHoldsForRoot)
{
  EXPECT_EQ(GetFileAttributes(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  // The superuser passes over permission bits, so the refusal below has to come from CreateFile
  // itself.
  ASSERT_TRUE(SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributes(path.c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(open_file(SHARED), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Reading stays allowed; only a request for write access is turned down.
  HANDLE r = open_file(SHARED, GENERIC_READ);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(r, "x", 1, &done, nullptr)) << "a read handle never writes";
  CloseHandle(r);
  ASSERT_TRUE(SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributes((dir + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FILE_TEST, ReadWriteSeekTruncateAndFlush)
{
  HANDLE a = open_file(0);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  char buf[8] = {};
  DWORD done = 0;
  // Reading 8 bytes from 10 covers 10 to 17, that is "abcdef" and "XY".
  ASSERT_EQ(SetFilePointer(a, 10, nullptr, FILE_BEGIN), 10u);
  ASSERT_TRUE(ReadFile(a, buf, 8, &done, nullptr));
  EXPECT_EQ(done, 8u);
  EXPECT_EQ(std::string(buf, 8), "abcdefXY");
  EXPECT_EQ(SetFilePointer(a, 0, nullptr, FILE_END), 19u);
  // Written at the end, so the file grows from 19 to 21 bytes and the pointer stands at the new
  // end.
  ASSERT_TRUE(WriteFile(a, "!!", 2, &done, nullptr));
  ASSERT_TRUE(FlushFileBuffers(a));
  // The end of the file is no error: the call succeeds and the count is 0.
  ASSERT_TRUE(ReadFile(a, buf, 8, &done, nullptr));
  EXPECT_EQ(done, 0u) << "reading at the end gives nothing";
  ASSERT_EQ(SetFilePointer(a, 4, nullptr, FILE_BEGIN), 4u);
  // Takes no length but cuts at the file pointer, hence the seek to 4 before it.
  ASSERT_TRUE(SetEndOfFile(a));
  EXPECT_EQ(GetFileSize(a, nullptr), 4u);
  CloseHandle(a);
  EXPECT_EQ(read_text(path), "0123");
  EXPECT_FALSE(CloseHandle(a)) << "a closed handle is no handle";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FILE_TEST, CreationDispositions)
{
  std::string fresh = dir + "/B.LIB";
  HANDLE n = CreateFile(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(n, INVALID_HANDLE_VALUE);
  CloseHandle(n);
  // CREATE_NEW never opens an existing file, not even one that nobody holds.
  EXPECT_EQ(CreateFile(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(CreateFile((dir + "/C.LIB").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE t = open_file(SHARED, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(t, INVALID_HANDLE_VALUE);
  // The last error is set although the open succeeded, so the handle and not the error tells
  // success.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(t, nullptr), 0u);
  CloseHandle(t);
}

// An existing file is opened before it is looked at; a failed open still says why.
TEST_F(FILE_TEST, OpeningAnExistingFileTellsWhyItFails)
{
  // A missing last part and a missing way to it are different errors: A.LIB is a file, so nothing
  // can lie below it and the path itself is wrong.
  const struct {
    const char* name;
    std::string path;
    DWORD access;
    DWORD error;
  } cases[] = {
      {"missing", dir + "/C.LIB", GENERIC_READ, ERROR_FILE_NOT_FOUND},
      {"below a file", path + "/C.LIB", GENERIC_READ, ERROR_PATH_NOT_FOUND},
      {"a folder, to read", dir, GENERIC_READ, ERROR_ACCESS_DENIED},
      {"a folder, to write", dir, GENERIC_READ | GENERIC_WRITE, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    // Clears the error of the row before; the two folder rows expect the same one, and a stale
    // value would pass.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateFile(c.path.c_str(), c.access, SHARED, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST_F(FILE_TEST, APositionedReadLeavesTheFilePointer)
{
  HANDLE a = open_file(SHARED, GENERIC_READ);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_EQ(SetFilePointer(a, 2, nullptr, FILE_BEGIN), 2u);
  char buf[8] = {};
  DWORD done = 0;
  OVERLAPPED at;
  // From 16 only 3 of the 8 bytes asked for are left.
  at.Offset = 16;
  ASSERT_TRUE(ReadFile(a, buf, 8, &done, &at));
  EXPECT_EQ(std::string(buf, done), "XYZ") << "a read past the end gives what there is";
  // The pointer still stands at 2, so this reads bytes 2 to 5.
  ASSERT_TRUE(ReadFile(a, buf, 4, &done, nullptr));
  EXPECT_EQ(std::string(buf, done), "2345");
  CloseHandle(a);
}

TEST_F(FILE_TEST, MoveReplacesOnlyWhenAsked)
{
  std::string other = dir + "/A.TMP";
  write_text(other, "new");
  // The refused move must leave the source in place, since the next one uses it again.
  EXPECT_FALSE(MoveFileEx(other.c_str(), path.c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(MoveFileEx(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(read_text(path), "new");
  // A move leaves nothing under the old name.
  EXPECT_EQ(read_text(other), "<missing>");
  EXPECT_TRUE(DeleteFile(path.c_str()));
  EXPECT_FALSE(DeleteFile(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
