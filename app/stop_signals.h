#pragma once

namespace gunrush {

// Turns SIGINT, SIGTERM and SIGHUP into a request to stop, for a long run that must finish its
// current frame and write what it has instead of dying with nothing written. While an object of
// this class lives, the first of those signals is only noted; the handler then puts the default
// action back, so a second one ends the program at once as usual. The destructor restores the
// handlers that were there before. A signal the program was started to ignore stays ignored.
// One object at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked to stop, or 0 while none has.
  static int Received();
  // The status a program stopped by `signal` exits with, as a shell reports a program the signal
  // ended: 128 + its number (SIGHUP 129, SIGINT 130, SIGTERM 143).
  static int ExitStatus(int signal) { return 128 + signal; }
  // "SIGINT", "SIGTERM", "SIGHUP", or "a signal" for another.
  static const char* Name(int signal);
};

}  // namespace gunrush
