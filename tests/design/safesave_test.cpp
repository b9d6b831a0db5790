// Safe save: the new bytes replace the file only once complete, the old ones
// become the backup, the mode and a symbolic link survive, a killed save's
// temporary file goes, and a failed write changes nothing.
#include "design/safesave.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include "tests/design/dsnsvc_fixture.h"
#include "tests/support/child_process.h"

namespace {

using namespace dsnsvctest;
using SAFESAVE_TEST = DSNSVC_TEST;

// Runs safe_save on real files in the fixture's folder and checks what is left on disk. Each test
// puts files in place, saves through the small wrapper, then compares the result code, the bytes,
// the permission bits or the folder listing, which would also show a stray temporary file. A save
// that fails must leave file and backup alone, whereas a backup that fails is only flagged beside
// a result of DONE. The mode helper gives 0 for a path that cannot be looked up.
mode_t mode_of(const std::string& path)
{
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An empty backup name is passed on as null, which asks for a save without a backup.
SAVEOUTCOME save(const std::string& path, const std::string& backup, const std::string& bytes)
{
  return safe_save(path.c_str(), backup.empty() ? nullptr : backup.c_str(), bytes.data(), bytes.size());
}

TEST_F(SAFESAVE_TEST, TwoSavesLeaveTheFirstVersionAsBackup)
{
  std::string path = file("D.DSN"), backup = file("Backup of D.DSN");
  // The mask is fixed so that a new file gets 0666 less 022, that is 0644, whatever the caller's
  // mask. It belongs to the whole process and is put back straight after the save.
  mode_t mask = umask(022);
  SAVEOUTCOME first = save(path, backup, "first");
  umask(mask);
  EXPECT_EQ(first.result, SAVERESULT::DONE);
  EXPECT_FALSE(first.backup_failed);
  EXPECT_EQ(file_text(path), "first");
  EXPECT_FALSE(exists(backup));  // nothing to back up yet
  EXPECT_EQ(mode_of(path), 0644u);
  // 0640 is not what the mask would give a new file, so finding it at the end shows the mode was
  // carried over.
  chmod(path.c_str(), 0640);
  EXPECT_EQ(save(path, backup, "second").result, SAVERESULT::DONE);
  EXPECT_EQ(save(path, backup, "third").result, SAVERESULT::DONE);
  EXPECT_EQ(file_text(path), "third");
  EXPECT_EQ(file_text(backup), "second");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(listing(), "Backup of D.DSN\nD.DSN\n");  // no temporary file left
}

TEST_F(SAFESAVE_TEST, ASymbolicLinkIsSavedThroughToItsTarget)
{
  ASSERT_EQ(mkdir(file("real").c_str(), 0700), 0);
  put_file(file("real/R.DSN"), "old");
  ASSERT_EQ(symlink("real/R.DSN", file("L.DSN").c_str()), 0);
  // The link's text is relative and is resolved from the folder the link is in.
  EXPECT_EQ(save_target(file("L.DSN").c_str()), dir + "/real/R.DSN");
  EXPECT_EQ(save(file("L.DSN"), file("Backup of L.DSN"), "new").result, SAVERESULT::DONE);
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and hide a link replaced by a plain file.
  ASSERT_EQ(lstat(file("L.DSN").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(file_text(file("real/R.DSN")), "new");
  // The backup goes to the path given, beside the link, not into the target's folder.
  EXPECT_EQ(file_text(file("Backup of L.DSN")), "old");
}

TEST_F(SAFESAVE_TEST, AKilledSavesTemporaryFileIsRemovedButARunningOnesIsNot)
{
  put_file(file(".D.DSN.k1ll3d.tmp"), "half a design");
  put_file(file(".D.DSN.runnin.tmp"), "a save in progress");
  int fd = open(file(".D.DSN.runnin.tmp").c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  // An open-file-description lock conflicts even within one process, so the save below meets it as
  // if another program held it. An ordinary fcntl lock would not stop its own process. The zeroed
  // start and length cover the whole file.
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);
  put_file(file(".OTHER.DSN.abcdef.tmp"), "another file's");
  EXPECT_EQ(save(file("D.DSN"), "", "design").result, SAVERESULT::DONE);
  EXPECT_EQ(listing(), ".D.DSN.runnin.tmp\n.OTHER.DSN.abcdef.tmp\nD.DSN\n");
  // Closing drops the lock, so it has to wait until the save and the listing are done.
  close(fd);
}

TEST_F(SAFESAVE_TEST, AReadOnlyFileIsRefusedAndUnchanged)
{
  put_file(file("R.DSN"), "kept");
  chmod(file("R.DSN").c_str(), 0444);
  EXPECT_TRUE(is_read_only_file(file("R.DSN").c_str()));
  EXPECT_FALSE(is_read_only_file(file("NONE.DSN").c_str()));
  EXPECT_EQ(save(file("R.DSN"), file("Backup of R.DSN"), "lost").result, SAVERESULT::READ_ONLY);
  put_file(file("ref"), "kept");
  EXPECT_EQ(std::system(("cmp -s '" + file("R.DSN") + "' '" + file("ref") + "'").c_str()), 0);
  EXPECT_EQ(mode_of(file("R.DSN")), 0444u);
  // Neither a backup nor a temporary file was made for the refused save.
  EXPECT_EQ(listing(), "R.DSN\nref\n");
}

TEST_F(SAFESAVE_TEST, AFailedWriteLeavesFileAndBackupAsTheyWere)
{
  std::string path = file("F.DSN"), backup = file("Backup of F.DSN");
  put_file(path, "current");
  put_file(backup, "older");
  std::string big(100000, 'x');
  // The size limit holds for a whole process and a lowered hard limit cannot normally be raised
  // again, so it is set in a child.
  int code = in_child([&] {
    // By default this signal ends the process. Ignored, it lets the write past 4096 bytes fail
    // with an error that safe_save can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    return static_cast<int>(save(path, backup, big).result);
  });
  EXPECT_EQ(code, static_cast<int>(SAVERESULT::WRITE_FAILED));
  EXPECT_EQ(file_text(path), "current");
  EXPECT_EQ(file_text(backup), "older");
  EXPECT_EQ(listing(), "Backup of F.DSN\nF.DSN\n");
}

TEST_F(SAFESAVE_TEST, ABackupThatCannotBeMadeIsSaidAndTheSaveGoesOn)
{
  put_file(file("B.DSN"), "old");
  ASSERT_EQ(mkdir(file("Backup of B.DSN").c_str(), 0700), 0);
  put_file(file("Backup of B.DSN/x"), "");  // a folder nothing can replace
  SAVEOUTCOME outcome = save(file("B.DSN"), file("Backup of B.DSN"), "new");
  EXPECT_EQ(outcome.result, SAVERESULT::DONE);
  EXPECT_TRUE(outcome.backup_failed);
  EXPECT_EQ(file_text(file("B.DSN")), "new");
  EXPECT_FALSE(exists(file("Backup of B.DSN~")));
}

TEST_F(SAFESAVE_TEST, AFolderThatTakesNoFileIsReported)
{
  std::string path = dir + "/missing/M.DSN";
  EXPECT_EQ(save(path, "", "x").result, SAVERESULT::CANNOT_CREATE);
}

}  // namespace
