// The design's lock file: another program's OFD lock on the .SDF locks the
// design, a missing or unreachable file does not, and nothing is created by
// the poll; a file made and left empty goes again, a netlist never does.
#include "design/lockfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/kernel/file.h"
#include "tests/design/dsnsvc_fixture.h"
#include "tests/support/pcb_peer.h"

namespace {

using namespace dsnsvctest;
using LOCKFILE_TEST = DSNSVC_TEST;

std::string lslocks()
{
  std::string out;
  FILE* p = popen("lslocks --noheadings --raw -u -o TYPE,MODE,START,END,INODE", "r");
  char line[512];
  while (p && std::fgets(line, sizeof line, p)) out += line;
  if (p) pclose(p);
  return out;
}

TEST_F(LOCKFILE_TEST, AnotherProgramsOfdLockLocksTheDesign)
{
  LOCKFILE lock;
  lock.set_name(file("BOARD.DSN").c_str(), "SDF");
  EXPECT_EQ(lock.path(), file("BOARD.SDF"));
  PCB_PEER holder(lock.path());
  ASSERT_TRUE(holder.locked());
  struct stat st {};
  ASSERT_EQ(stat(lock.path().c_str(), &st), 0);
  EXPECT_NE(lslocks().find("OFDLCK WRITE 0 0 " + std::to_string(st.st_ino) + "\n"), std::string::npos) << lslocks();
  EXPECT_EQ(lock.acquire(0), 0);
  EXPECT_EQ(lock.acquire(1), 0);
  EXPECT_FALSE(lock.is_open());
  EXPECT_EQ(holder.stop(), 0);
  EXPECT_EQ(lock.acquire(0), 1);
  EXPECT_FALSE(lock.is_open());
  EXPECT_TRUE(exists(lock.path()));  // the other program's file stays
}

TEST_F(LOCKFILE_TEST, OurHeldLockKeepsOthersOut)
{
  LOCKFILE held, other;
  held.set_name(file("A.DSN").c_str(), "SDF");
  other.set_name(file("A.DSN").c_str(), "SDF");
  ASSERT_EQ(held.acquire(1), 1);
  EXPECT_TRUE(held.is_open());
  EXPECT_EQ(held.acquire(0), 1);  // already ours
  EXPECT_EQ(other.acquire(0), 0);
  // An open through the platform's share modes sees it as well, and is seen.
  HANDLE h = CreateFile(held.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  held.release();
  EXPECT_FALSE(exists(file("A.SDF")));  // made by us and left empty
  put_file(file("A.SDF"), "netlist");
  h = CreateFile(file("A.SDF").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(other.acquire(0), 0);
  CloseHandle(h);
  EXPECT_EQ(other.acquire(0), 1);
}

TEST_F(LOCKFILE_TEST, ThePollCreatesNothing)
{
  struct CASE {
    const char* name;
    mode_t folder_mode;
  } cases[] = {{"writable folder", 0700}, {"read-only folder", 0500}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = dir + "/f" + std::to_string(c.folder_mode);
    ASSERT_EQ(mkdir(folder.c_str(), c.folder_mode), 0);
    LOCKFILE lock;
    lock.set_name((folder + "/X.DSN").c_str(), "SDF");
    EXPECT_EQ(lock.acquire(0), 1);
    EXPECT_FALSE(lock.is_open());
    EXPECT_FALSE(exists(folder + "/X.SDF"));
    chmod(folder.c_str(), 0700);
  }
}

TEST_F(LOCKFILE_TEST, ReleaseKeepsANetlistAndDropsTheEmptyFileItMade)
{
  LOCKFILE lock;
  lock.set_name(file("N.DSN").c_str(), "SDF");
  ASSERT_EQ(lock.acquire(1), 1);
  put_file(file("N.SDF"), "*PART R1");
  lock.release();
  EXPECT_EQ(file_text(file("N.SDF")), "*PART R1");
  // An empty file that was there before is not ours to delete.
  put_file(file("E.SDF"), "");
  lock.set_name(file("E.DSN").c_str(), "SDF");
  ASSERT_EQ(lock.acquire(1), 1);
  lock.release();
  EXPECT_TRUE(exists(file("E.SDF")));
}

TEST_F(LOCKFILE_TEST, RenameMovesTheLockAndNeverDeletesANetlist)
{
  LOCKFILE lock;
  lock.set_name(file("OLD.DSN").c_str(), "SDF");
  EXPECT_EQ(lock.rename(file("NEW.DSN").c_str()), 1);  // not held: only the name
  EXPECT_EQ(lock.path(), file("NEW.SDF"));
  EXPECT_FALSE(exists(file("NEW.SDF")));

  lock.set_name(file("OLD.DSN").c_str(), "SDF");
  ASSERT_EQ(lock.acquire(1), 1);
  put_file(file("NEW.SDF"), "netlist");
  EXPECT_EQ(lock.rename(file("NEW.DSN").c_str()), 1);
  EXPECT_FALSE(exists(file("OLD.SDF")));
  EXPECT_EQ(file_text(file("NEW.SDF")), "netlist");
  EXPECT_FALSE(lock.is_open());

  // Held by another program under the new name: the rename says so.
  ASSERT_EQ(lock.acquire(1), 1);
  PCB_PEER holder(file("THIRD.SDF"));
  ASSERT_TRUE(holder.locked());
  EXPECT_EQ(lock.rename(file("THIRD.DSN").c_str()), 0);
  EXPECT_EQ(file_text(file("NEW.SDF")), "netlist");
}

}  // namespace
