#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/animator_controller.h"

namespace eng {

class Animator;

// A parameter named once, for writes and reads made every frame: the animator finds it by name
// the first time and again only when its controller changes, instead of at every call. A name
// the controller lacks, or a parameter of another type, behaves as the same write by name would
// (nothing changes, one warning per controller and name).
//
// One handle serves one animator at a time; handed to another, it finds its place again there.
class AnimatorParameterHandle {
 public:
  AnimatorParameterHandle(std::string_view name, AnimatorParameterType type)
      : name_(name), type_(type) {}

  const std::string& Name() const { return name_; }
  AnimatorParameterType Type() const { return type_; }

 private:
  friend class Animator;

  std::string name_;
  AnimatorParameterType type_;
  // The controller the index was found in, held so that no other controller can come to live at
  // its address while the handle still trusts the index.
  std::shared_ptr<const AnimatorController> resolvedIn_;
  int index_ = -1;
};

}  // namespace eng
