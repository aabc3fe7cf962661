#include "app/stop_signals.h"

#include <signal.h>

#include <array>
#include <csignal>

namespace gunrush {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, read by the run between frames: a lock-free flag is all a handler may
// touch.
volatile std::sig_atomic_t receivedSignal = 0;
std::array<struct sigaction, kStopSignals.size()> previousActions{};

extern "C" void NoteStopSignal(int signal) { receivedSignal = signal; }

}  // namespace

StopSignals::StopSignals() {
  receivedSignal = 0;
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: a second signal takes the default action, so a run that hangs can still be
  // ended. SA_RESTART: a write cut by the signal goes on rather than failing.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], nullptr, &previousActions[i]);
    // A signal the program was started to ignore (nohup's SIGHUP) stays ignored.
    if (previousActions[i].sa_handler == SIG_IGN) continue;
    sigaction(kStopSignals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], &previousActions[i], nullptr);
  }
}

int StopSignals::Received() { return receivedSignal; }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace gunrush
