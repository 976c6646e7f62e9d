#pragma once

#include <memory>

namespace engine {

namespace detail {
struct CancelState {
  bool cancelled = false;
};
}  // namespace detail

// The reading side of a CancelSource: whether work tied to it should stop. Cheap to copy; a
// default-made token is never cancelled. Main thread only.
class CancelToken {
 public:
  CancelToken() = default;
  bool IsCancelled() const { return state_ != nullptr && state_->cancelled; }
  explicit operator bool() const { return state_ != nullptr; }

 private:
  friend class CancelSource;
  explicit CancelToken(std::shared_ptr<const detail::CancelState> state)
      : state_(std::move(state)) {}
  std::shared_ptr<const detail::CancelState> state_;
};

// Cancels the work tied to its tokens, e.g. a screen's asynchronous tasks when it closes
// (Task::TieTo). Cancelling is for good; a second Cancel does nothing.
class CancelSource {
 public:
  CancelToken Token() const { return CancelToken(state_); }
  void Cancel() { state_->cancelled = true; }
  bool IsCancelled() const { return state_->cancelled; }

 private:
  std::shared_ptr<detail::CancelState> state_ = std::make_shared<detail::CancelState>();
};

}  // namespace engine
