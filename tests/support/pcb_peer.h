// The PCB-layout program as the design's lock file sees it: another process
// (python3) that opens the design's netlist file, creating it when missing,
// and holds an OFD write lock on the whole of it until it is stopped.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class PCB_PEER {
 public:
  explicit PCB_PEER(const std::string& path)
  {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0) return;
    if (pipe(from_child) != 0) {
      close(to_child[0]);
      close(to_child[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      const char* script =
          "import fcntl, os, struct, sys\n"
          "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT)\n"
          "fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi', fcntl.F_WRLCK, 0, 0, 0, 0))\n"
          "print('locked', flush=True)\n"
          "sys.stdin.read()\n";
      execlp("python3", "python3", "-c", script, path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    FILE* out = fdopen(from_child[0], "r");
    char line[32] = {};
    locked_ = out && std::fgets(line, sizeof line, out) && std::string(line) == "locked\n";
    if (out) std::fclose(out);
  }
  ~PCB_PEER() { stop(); }
  PCB_PEER(const PCB_PEER&) = delete;
  PCB_PEER& operator=(const PCB_PEER&) = delete;

  // Whether it holds the lock now.
  bool locked() const { return locked_ && input_ >= 0; }
  // Closes its input and waits for it to end: its lock goes with it. Its exit code.
  int stop()
  {
    if (input_ >= 0) close(input_), input_ = -1;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool locked_ = false;
};
