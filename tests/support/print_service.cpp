/*
 * Runs a private cupsd for a test and reads back what became of its jobs. start() lays out the
 * folder tree, the backend script and cups-files.conf, then launch() writes cupsd.conf, forks the
 * daemon and polls its socket until a connection succeeds. Queues are changed by running lpadmin,
 * while job states come through the CUPS client library, which launch() points at the same socket.
 * stop() by default deletes the folder and clears dir, so logs and job output have to be read
 * before it.
 */
#include "tests/support/print_service.h"

#include <cups/cups.h>
#include <sys/un.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

bool accepting(const std::string& path)
{
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  // Only a completed connection proves that the daemon listens; the socket's file alone would not.
  // The connection is a mere probe and is closed at once.
  bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) close(s);
  return ok;
}

// Runs a program with its output captured; the output when it fails, else empty.
std::string run(const std::vector<std::string>& argv)
{
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  int e = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child holds its own copies of the write end. Were this one left open, the read loop below
  // would not see end of file.
  close(fds[1]);
  if (e != 0) {
    close(fds[0]);
    return argv[0] + ": cannot be run";
  }
  std::string out;
  char buf[512];
  // The pipe is drained before waiting for the child, which would otherwise block on a full pipe
  // and not exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // An empty result means success, so a program that fails silently still needs some words here.
  return ok ? "" : (out.empty() ? argv[0] + " failed" : out);
}

// How long the service may take to listen or to finish a job: on a machine with every core
// busy it takes many times what it takes alone.
constexpr std::chrono::seconds SERVICE_WAIT{120};

// cupsd in the background, stopped by the system should this program die
// before stopping it; every signal as the system sets it, so that it reaps
// its own backends.
pid_t start_daemon(const std::vector<std::string>& argv)
{
  // The argument array is built before the fork, so that the child need not allocate memory before
  // execv. Its pointers borrow from argv.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  pid_t pid = fork();
  // The parent returns here with the child's id, or with -1 when the fork failed; the rest runs in
  // the child.
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // A parent that died before the prctl call sends no death signal any more. The changed parent id
  // reveals that case.
  if (getppid() != parent) _exit(1);
  sigset_t none;
  sigemptyset(&none);
  // A blocked signal mask and ignored signals both survive execv, so they are reset here. An
  // inherited ignored SIGCHLD, for one, would keep the daemon from collecting its children's exit
  // statuses.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 1);
  dup2(null, 2);
  execv(args[0], args.data());
  _exit(127);
}

void write_file(const std::string& path, const std::string& text, mode_t mode)
{
  // The stream is a temporary, closed at the end of this statement, so the text is written out
  // before the mode changes.
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

}  // namespace

std::string file_text(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string shell_output(const std::string& command)
{
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[512];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  return out;
}

std::string PRINT_SERVICE::log() const { return file_text(dir + "/log/error_log"); }

std::string PRINT_SERVICE::server() const { return dir + "/cups.sock"; }

bool PRINT_SERVICE::start()
{
  // Services run side by side, each in its own folder. The service's user reaches its
  // backend through the temp folder: a backend failing with status 113 (100 + EACCES) means
  // that folder was closed to other users.
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the six X characters in place, so base holds the real name afterwards.
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/talo-cups-XXXXXX";
  if (!mkdtemp(base.data())) {
    reason = "no temporary folder";
    return false;
  }
  // Set only once the folder exists, so stop() has nothing to delete after a failed mkdtemp. Later
  // failures leave the folder for stop() or the destructor.
  dir = base;
  chmod(dir.c_str(), 0755);  // the service's user reaches its backend and output through it
  namespace fs = std::filesystem;
  for (const char* d : {"conf", "bin", "bin/backend", "spool", "cache", "state", "log", "out"})
    fs::create_directory(dir + "/" + d);
  // The backend may run as another user than this program, and must be able to create its output
  // files here.
  chmod((dir + "/out").c_str(), 0777);
  chmod((dir + "/spool").c_str(), 0777);
  // ServerBin points at our own bin folder, so the installed helpers are linked into it. The
  // backend folder is left out of this list because it holds the script written below.
  for (const char* d : {"filter", "daemon", "cgi-bin", "driver", "monitor", "notifier"})
    if (fs::exists(std::string("/usr/lib/cups/") + d))
      fs::create_directory_symlink(std::string("/usr/lib/cups/") + d, dir + "/bin/" + d);
  // Each job is copied to the file its device URI names, with the job's number after a dot.
  write_file(dir + "/bin/backend/tofile",
             "#!/bin/sh\n"
             "if [ $# -eq 0 ]; then echo 'direct tofile \"Unknown\" \"Job to a file\"'; exit 0; fi\n"
             "out=\"${DEVICE_URI#tofile:}.$1\"\n"
             "if [ $# -ge 6 ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n",
             0755);
  std::string files = "ServerRoot " + dir + "/conf\nServerBin " + dir + "/bin\nRequestRoot " + dir +
                      "/spool\nTempDir " + dir + "/spool\nCacheDir " + dir + "/cache\nStateDir " + dir +
                      "/state\nErrorLog " + dir + "/log/error_log\nAccessLog " + dir + "/log/access_log\nPageLog " +
                      dir + "/log/page_log\n";
  // Only root can switch to another user, so these lines are left out otherwise.
  if (geteuid() == 0) files += "User lp\nGroup lp\n";
  write_file(dir + "/conf/cups-files.conf", files, 0644);
  if (!fs::exists("/usr/sbin/cupsd")) {
    reason = "cupsd is not installed";
    return false;
  }
  return launch();
}

bool PRINT_SERVICE::launch()
{
  // The policy asks for no authentication, so lpadmin can change queues without a password.
  write_file(dir + "/conf/cupsd.conf",
             "Listen " + server() +
                 "\nLogLevel warn\nBrowsing No\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                 "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n"
                 "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n",
             0644);
  // With -f cupsd stays in the foreground, so the forked process remains the daemon itself and pid
  // is right for waitpid and kill.
  pid = start_daemon({"/usr/sbin/cupsd", "-f", "-c", dir + "/conf/cupsd.conf", "-s", dir + "/conf/cups-files.conf"});
  if (pid < 0) {
    reason = "cupsd cannot be started";
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + SERVICE_WAIT;
  while (!accepting(server())) {
    int status = 0;
    // Notices a daemon that exited early, for instance over its configuration, without waiting for
    // the deadline. It has been reaped by this call, so pid is reset lest stop() signal an
    // unrelated process that got the same number.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      std::ifstream log(dir + "/log/error_log");
      std::string words((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      reason = "cupsd stopped: " + words;
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      reason = "cupsd did not listen";
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The variable reaches programs started later by this process; the call below sets the server
  // for the library inside it.
  setenv("CUPS_SERVER", server().c_str(), 1);
  cupsSetServer(server().c_str());
  return true;
}

void PRINT_SERVICE::stop(bool remove)
{
  // The check makes a second stop() harmless. It also matters because kill with -1 would signal
  // every process this user may signal.
  if (pid > 0) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
  }
  if (remove && !dir.empty()) {
    std::error_code ec;
    // The error_code form reports failure without throwing a filesystem error, which matters as
    // the destructor comes through here.
    std::filesystem::remove_all(dir, ec);
    dir.clear();
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }
}

std::string PRINT_SERVICE::lpadmin(const std::vector<std::string>& args)
{
  // Naming the socket sends the change to this service rather than to the machine's usual one.
  std::vector<std::string> argv{"lpadmin", "-h", server()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out = run(argv);
  return out;
}

std::string PRINT_SERVICE::add_queue(const std::string& name, const std::string& description, bool make_default)
{
  // Placed after -p, -E enables the queue and lets it accept jobs; before it, the option would ask
  // for encryption. The raw model passes the data on unfiltered.
  std::string e = lpadmin({"-p", name, "-E", "-v", "tofile:" + dir + "/out/" + name, "-m", "raw", "-D", description});
  if (e.empty() && make_default) e = lpadmin({"-d", name});
  return e;
}

std::string PRINT_SERVICE::remove_queue(const std::string& name) { return lpadmin({"-x", name}); }

std::string PRINT_SERVICE::out_file(const std::string& queue, int job) const
{
  return dir + "/out/" + queue + "." + std::to_string(job);
}

int PRINT_SERVICE::final_job_state(const std::string& queue, int job) const
{
  auto deadline = std::chrono::steady_clock::now() + SERVICE_WAIT;
  while (std::chrono::steady_clock::now() < deadline) {
    cups_job_t* jobs = nullptr;
    // A failed query returns -1, so the loop below is skipped and the next round asks again.
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    // IPP numbers the final states from 7 (cancelled) to 9 (completed). A pending job (3) or a
    // processing one (5) leaves state at 0 and the polling goes on.
    for (int i = 0; i < n; ++i)
      if (jobs[i].id == job && jobs[i].state >= IPP_JSTATE_CANCELED) state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    if (state) return state;
    // A backend that failed leaves the job queued for good: say so now rather than keep the
    // machine's one print service until the deadline.
    if (log().find("[Job " + std::to_string(job) + "] Backend returned status") != std::string::npos) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

int PRINT_SERVICE::completed_jobs(const std::string& queue) const
{
  cups_job_t* jobs = nullptr;
  // CUPS counts cancelled and aborted jobs in this list too, hence the check of each job's state
  // below.
  int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
  int done = 0;
  for (int i = 0; i < n; ++i)
    if (jobs[i].state == IPP_JSTATE_COMPLETED) ++done;
  cupsFreeJobs(n, jobs);
  return n < 0 ? 0 : done;
}
