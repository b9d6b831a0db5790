// A private print service for one test program: cupsd with its own
// configuration in a temporary folder, listening on a socket there (a port
// picked as free can be taken by a parallel test's service before ours binds it),
// with a backend that copies each job to a file, raw queues made by lpadmin,
// and the CUPS client library pointed at it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// What the printing tests read back: a file's bytes, and a shell command's
// output with its error stream.
std::string file_text(const std::string& path);
std::string shell_output(const std::string& command);

class PRINT_SERVICE {
 public:
  PRINT_SERVICE() = default;
  ~PRINT_SERVICE() { stop(); }
  PRINT_SERVICE(const PRINT_SERVICE&) = delete;
  PRINT_SERVICE& operator=(const PRINT_SERVICE&) = delete;

  // False with why() set when cupsd cannot be started here.
  bool start();
  // Stops cupsd (keeping its folder) or, with remove, also deletes the folder.
  void stop(bool remove = true);
  const std::string& why() const { return reason; }
  // The service's error log, for a failure's message.
  std::string log() const;
  std::string server() const;  // the service's socket

  // A raw queue whose jobs land in out_file(name, job id). Empty when made, else lpadmin's words.
  std::string add_queue(const std::string& name, const std::string& description, bool make_default = false);
  std::string remove_queue(const std::string& name);
  std::string out_file(const std::string& queue, int job) const;
  // The job states the service ends with (IPP's numbers).
  static constexpr int JOB_CANCELLED = 7, JOB_ABORTED = 8, JOB_COMPLETED = 9;
  // The job's state once it has stopped changing (completed, cancelled,
  // aborted), or 0 when it has not within the deadline or its backend failed.
  int final_job_state(const std::string& queue, int job) const;
  // How many jobs of the queue completed.
  int completed_jobs(const std::string& queue) const;

 private:
  bool launch();
  std::string lpadmin(const std::vector<std::string>& args);
  std::string dir;
  std::string reason;
  pid_t pid = -1;
};
