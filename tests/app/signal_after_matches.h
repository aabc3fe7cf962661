#pragma once

#include <csignal>
#include <sstream>
#include <string>

namespace gunrush {

// An error stream that raises `signal` once its text shows `matches` finished matches, as a
// signal from outside would arrive while the next match plays.
class SignalAfterMatches : public std::stringbuf {
 public:
  SignalAfterMatches(int signal, int matches)
      : signal_(signal), mark_("] " + std::to_string(matches) + "/") {}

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

}  // namespace gunrush
