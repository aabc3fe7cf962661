#pragma once

#include <csignal>
#include <sstream>
#include <string>
#include <utility>

namespace gunrush {

// An error stream that raises `signal` once its text shows `mark`, as a signal from outside
// would arrive while the program goes on after writing it.
class SignalAfterText : public std::stringbuf {
 public:
  SignalAfterText(int signal, std::string mark) : signal_(signal), mark_(std::move(mark)) {}

 protected:
  int sync() override {
    if (!raised_ && str().find(mark_) != std::string::npos) {
      raised_ = true;
      std::raise(signal_);
    }
    return std::stringbuf::sync();
  }

 private:
  int signal_;
  std::string mark_;
  bool raised_ = false;
};

// The same once the progress bar shows `matches` finished matches, so the signal arrives while
// the next match plays.
class SignalAfterMatches : public SignalAfterText {
 public:
  SignalAfterMatches(int signal, int matches)
      : SignalAfterText(signal, "] " + std::to_string(matches) + "/") {}
};

}  // namespace gunrush
