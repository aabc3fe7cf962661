/*
 * Runs a child process and exchanges lines with it over pipes. Start forks, and BecomeWorker puts
 * the pipe ends on the child's standard streams and executes the program; a third pipe tells the
 * parent when that call fails. Send and ReadLines then carry the lines, and Wait reaps the child
 * and records how it ended. A descriptor of -1 means closed, and reaped_ keeps the pid from being
 * signalled once the system may have given it to another process.
 */
#include "app/worker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>

namespace gunrush {
namespace {

// Both ends close on exec; the child's copies on its standard streams do not.
bool MakePipe(std::array<int, 2>& ends) { return pipe2(ends.data(), O_CLOEXEC) == 0; }

// Setting -1 makes a second call harmless; the old number could by then belong to another open
// file.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeWorker(const char* program, char* const argv[], int input, int output,
                               int failure, pid_t parent) {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent ended before the line above
#else
  (void)parent;
#endif
  // Ignored signals stay ignored across exec, so these two settings reach the new program. For the
  // same reason SIGPIPE goes back to its default below: the parent may be ignoring it at the fork.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0) _exit(127);
  execv(program, argv);
  const int code = errno;
  [[maybe_unused]] const ssize_t written = write(failure, &code, sizeof code);
  _exit(127);
}

// "SIGSEGV" for the signals a crashed or killed worker usually ends by.
std::string SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGKILL:
      return "SIGKILL";
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    case SIGPIPE:
      return "SIGPIPE";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace

std::unique_ptr<WorkerProcess> WorkerProcess::Start(const std::filesystem::path& program,
                                                    std::string& error) {
  std::array<int, 2> toChild{-1, -1};
  std::array<int, 2> fromChild{-1, -1};
  std::array<int, 2> execFailure{-1, -1};
  const auto closeAll = [&] {
    for (auto* ends : {&toChild, &fromChild, &execFailure}) {
      for (int& fd : *ends) CloseFd(fd);
    }
  };
  // Close-on-exec matters between workers too: a later one that kept a copy of this one's input
  // end would keep CloseInput from ending that input.
  if (!MakePipe(toChild) || !MakePipe(fromChild) || !MakePipe(execFailure)) {
    error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
    closeAll();
    return nullptr;
  }
  // Prepared before the fork, since allocating memory in the child could hang on a lock another
  // thread held.
  const std::string path = program.string();
  std::string flag = "--run-worker";
  char* const argv[] = {const_cast<char*>(path.c_str()), flag.data(), nullptr};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    closeAll();
    return nullptr;
  }
  if (pid == 0) BecomeWorker(path.c_str(), argv, toChild[0], fromChild[1], execFailure[1], parent);

  std::unique_ptr<WorkerProcess> worker(new WorkerProcess);
  worker->pid_ = pid;
  worker->input_ = toChild[1];
  worker->output_ = fromChild[0];
  // The worker owns these two now; -1 makes closeAll pass over them.
  toChild[1] = -1;
  fromChild[0] = -1;
  // The parent's copy has to go before the read, or the read would never see the pipe end. A
  // successful exec closes the child's copy and gives 0 bytes; a failed one delivers its errno.
  CloseFd(execFailure[1]);
  int code = 0;
  ssize_t got = 0;
  do {
    got = read(execFailure[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  // This also closes the parent's copy of the output's write end, without which ReadLines would
  // never see the output end.
  closeAll();
  if (got == static_cast<ssize_t>(sizeof code)) {
    error = "cannot run " + path + " as a worker: " + std::strerror(code);
    worker->Wait();
    return nullptr;
  }
  return worker;
}

WorkerProcess::~WorkerProcess() {
  CloseFd(input_);
  CloseFd(output_);
  if (!reaped_) {
    // SIGKILL cannot be caught or ignored, so the Wait that follows does not depend on the
    // worker's cooperation.
    kill(pid_, SIGKILL);
    Wait();
  }
}

bool WorkerProcess::Send(std::string_view line) {
  std::string bytes(line);
  bytes += '\n';
  std::size_t sent = 0;
  // write may take only part of the line, so each pass goes on from sent.
  while (input_ >= 0 && sent < bytes.size()) {
    const ssize_t wrote = write(input_, bytes.data() + sent, bytes.size() - sent);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;  // EPIPE: the worker is gone (SIGPIPE is ignored meanwhile)
    sent += static_cast<std::size_t>(wrote);
  }
  return input_ >= 0;
}

void WorkerProcess::CloseInput() { CloseFd(input_); }

void WorkerProcess::Signal(int signal) const {
  if (!reaped_) kill(pid_, signal);
}

bool WorkerProcess::ReadLines(std::vector<std::string>& lines) {
  if (output_ < 0) return false;
  char buffer[65536];
  // One read per call, so a caller that polled first is not left waiting for more output.
  const ssize_t got = read(output_, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0) {
    CloseFd(output_);
    return false;
  }
  // A line may be split between reads: with ab left over, reading c, a newline and de yields the
  // line abc and leaves de.
  pending_.append(buffer, static_cast<std::size_t>(got));
  std::size_t start = 0;
  for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(pending_.substr(start, end - start));
  }
  pending_.erase(0, start);
  return true;
}

std::string WorkerProcess::Wait() {
  int status = 0;
  // Only the first call waits; later ones build the same text from the saved fields.
  if (!reaped_) {
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    endedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    killedBy_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
  }
  if (killedBy_ != 0) return "was killed by " + SignalName(killedBy_);
  return "exited with status " + std::to_string(exitStatus_);
}

}  // namespace gunrush
