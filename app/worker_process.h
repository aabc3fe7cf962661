#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gunrush {

// A child process that runs `program --run-worker`, talking in lines over two pipes: its standard
// input and output; its standard error is this process's. The child ignores SIGINT and SIGHUP,
// which a terminal sends to the whole process group, so the parent alone decides when it stops
// (with Signal), and it dies with the parent, so a parent ended at once leaves no worker behind.
// The destructor kills and reaps a child still running.
class WorkerProcess {
 public:
  // Nullptr, with the reason in `error`, when the pipes cannot be made or the program not run.
  static std::unique_ptr<WorkerProcess> Start(const std::filesystem::path& program,
                                              std::string& error);
  ~WorkerProcess();
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  // Writes `line` and a newline to the child's input; false when the child is gone.
  bool Send(std::string_view line);
  // The child reads the end of its input, which asks it to finish.
  void CloseInput();
  void Signal(int signal) const;

  // The child's output, for poll(); -1 once it has ended.
  int OutputFd() const { return output_; }
  // Reads what the child has written and appends each whole line to `lines`; false once its
  // output has ended (the pipe is then closed).
  bool ReadLines(std::vector<std::string>& lines);

  // Waits for the child to end and says how: "exited with status 1", "was killed by SIGSEGV".
  std::string Wait();
  bool EndedCleanly() const { return endedCleanly_; }
  bool KilledBy(int signal) const { return killedBy_ == signal; }
  pid_t Pid() const { return pid_; }

 private:
  WorkerProcess() = default;

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;  // output after the last newline
  bool reaped_ = false;
  bool endedCleanly_ = false;
  int killedBy_ = 0;
  int exitStatus_ = 0;
};

}  // namespace gunrush
