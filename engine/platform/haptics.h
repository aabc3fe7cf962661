#pragma once

namespace eng {

// The device's vibration motor. The base does nothing, which is what a desktop (or a phone
// browser without the feature) gets; a backend that can vibrate overrides Vibrate.
class Haptics {
 public:
  virtual ~Haptics() = default;
  // One buzz of about `milliseconds`; a new buzz cuts the running one short.
  virtual void Vibrate(int /*milliseconds*/) {}
};

}  // namespace eng
