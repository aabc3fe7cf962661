#pragma once

#include <memory>

namespace eng::gl {

// A batch's hold on a GL resource several batches may share (the frame's stream, the view
// uniforms): the one it was given, which must outlive it, or a fresh one of its own when given
// none, so a batch also works alone, as tests use them.
template <typename T>
class SharedOrOwn {
 public:
  explicit SharedOrOwn(T* shared)
      : own_(shared == nullptr ? std::make_unique<T>() : nullptr),
        used_(shared == nullptr ? own_.get() : shared) {}

  T& operator*() const { return *used_; }
  T* operator->() const { return used_; }
  bool IsOwn() const { return own_ != nullptr; }

 private:
  std::unique_ptr<T> own_;
  T* used_;
};

}  // namespace eng::gl
