#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Subscription;

// A multicast event with the semantics of a delegate list:
// - a handler added twice runs twice;
// - Remove takes away one registration (the most recent with that id or key);
// - Raise calls the handlers registered when it began: a change made during a raise, by a
//   handler or anyone else, affects the next raise only.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Registers the handler; `key` (optional, e.g. the listener's address) lets RemoveKey find it.
  Id Add(Handler handler, const void* key = nullptr) {
    auto next = std::make_shared<List>(*state_->handlers);
    Id id = ++state_->lastId;
    next->push_back({id, key, std::make_shared<Handler>(std::move(handler))});
    state_->handlers = std::move(next);
    return id;
  }

  // Removes the registration with this id; false when there is none.
  bool Remove(Id id) {
    return state_->RemoveLast([id](const Entry& e) { return e.id == id; });
  }
  // Removes the most recent registration made with this key; false when there is none.
  bool RemoveKey(const void* key) {
    return key != nullptr && state_->RemoveLast([key](const Entry& e) { return e.key == key; });
  }
  void Clear() { state_->handlers = std::make_shared<List>(); }

  // Registers the handler for as long as the returned subscription lives.
  [[nodiscard]] Subscription Subscribe(Handler handler);

  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot = state_->handlers;
    for (const Entry& entry : *snapshot) (*entry.handler)(args...);
  }

  std::size_t Count() const { return state_->handlers->size(); }

 private:
  struct Entry {
    Id id;
    const void* key;
    std::shared_ptr<Handler> handler;
  };
  using List = std::vector<Entry>;

  struct State {
    std::shared_ptr<const List> handlers = std::make_shared<List>();
    Id lastId = 0;

    template <class Match>
    bool RemoveLast(Match match) {
      const List& current = *handlers;
      auto it = std::find_if(current.rbegin(), current.rend(), match);
      if (it == current.rend()) return false;
      auto next = std::make_shared<List>(current);
      next->erase(next->begin() + (std::distance(it, current.rend()) - 1));
      handlers = std::move(next);
      return true;
    }
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Ends a registration when destroyed; harmless if the event went first.
class Subscription {
 public:
  Subscription() = default;
  template <class State, class Id>
  Subscription(std::weak_ptr<State> state, Id id)
      : unsubscribe_([state = std::move(state), id] {
          if (auto alive = state.lock())
            alive->RemoveLast([id](const auto& e) { return e.id == id; });
        }) {}
  Subscription(Subscription&& other) noexcept
      : unsubscribe_(std::exchange(other.unsubscribe_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      unsubscribe_ = std::exchange(other.unsubscribe_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (unsubscribe_) std::exchange(unsubscribe_, {})();
  }
  bool Active() const { return static_cast<bool>(unsubscribe_); }

 private:
  std::function<void()> unsubscribe_;
};

template <class... Args>
Subscription Event<Args...>::Subscribe(Handler handler) {
  Id id = Add(std::move(handler));
  return Subscription(std::weak_ptr<State>(state_), id);
}

}  // namespace engine
