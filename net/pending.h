#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace net {

// The result of an asynchronous runner operation: poll IsDone() once a frame, or give Then() a
// callback. It completes inside SessionRunner::Poll() (or at once when nothing is to be waited
// for), on the caller's thread; there is no other thread.
template <class T>
class Pending {
 public:
  Pending() : state_(std::make_shared<State>()) {}

  bool IsDone() const { return state_->value.has_value(); }
  // Valid once IsDone().
  const T& Value() const { return *state_->value; }
  // Runs `callback` with the value when it comes; at once when it already has.
  void Then(std::function<void(const T&)> callback) const {
    if (IsDone()) {
      callback(*state_->value);
    } else {
      state_->callbacks.push_back(std::move(callback));
    }
  }

  // For the runner: completes once; a later call is ignored.
  void Complete(T value) const {
    if (IsDone()) return;
    state_->value = std::move(value);
    auto callbacks = std::move(state_->callbacks);
    for (auto& callback : callbacks) callback(*state_->value);
  }

 private:
  struct State {
    std::optional<T> value;
    std::vector<std::function<void(const T&)>> callbacks;
  };
  std::shared_ptr<State> state_;
};

}  // namespace net
