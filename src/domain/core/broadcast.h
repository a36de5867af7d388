#pragma once

// A synchronous broadcast stream, the one change notification of the program: listeners run
// inside `emit`, in subscription order, before it returns; nothing is buffered.
//
// During delivery a listener may subscribe (the new listener first hears the next event), cancel
// itself or others (a cancelled listener is not called again, not even later in the same
// delivery), close the stream or destroy it (the rest of that delivery is skipped). A listener that
// throws leaves the stream usable. Single-threaded, like the event loop that owns it.
//
// `listen` returns a Subscription that cancels on destruction, safe to outlive the stream;
// `subscribe` and `cancel` are for listeners whose lifetime is tied by other means.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "domain/core/subscription.h"

namespace zedevid {

using SubscriptionId = std::uint64_t;

template <typename T>
class Broadcast {
 public:
  using Listener = std::function<void(const T&)>;

  Broadcast() = default;
  // Listeners and subscriptions refer to this stream; a copy would not be theirs.
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;
  ~Broadcast() {
    close();
    // Destroyed by one of its listeners: the running delivery still walks the state.
    if (state_->depth != 0) state_->self = state_;
  }

  // A listener added to a closed stream is dropped: it could never be called.
  SubscriptionId subscribe(Listener listener) {
    State& state = *state_;
    const SubscriptionId id = ++state.lastId;
    if (!state.closed) state.listeners.push_back(Entry{id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }

  // The listener stays until the returned subscription is destroyed or closed.
  [[nodiscard]] Subscription listen(Listener listener) {
    const SubscriptionId id = subscribe(std::move(listener));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
      if (const auto state = weak.lock()) state->cancel(id);
    });
  }

  void cancel(SubscriptionId id) { state_->cancel(id); }

  // Delivers to every current listener; nothing happens once closed. Takes no reference count:
  // what a listener may end while it runs (itself, the stream) is kept until the delivery ends.
  void emit(const T& value) {
    State& state = *state_;
    if (state.closed) return;
    const Delivery delivery(state);
    const std::size_t count = state.listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Indexed each time: a listener may subscribe, growing the vector.
      if (Listener* listener = state.listeners[i].listener.get()) (*listener)(value);
    }
  }

  void close() {
    State& state = *state_;
    state.closed = true;
    for (auto& e : state.listeners) state.drop(e);
    state.needsCompaction = true;
    state.compactIfIdle();
  }

  bool isClosed() const { return state_->closed; }
  bool hasListeners() const { return listenerCount() > 0; }
  std::size_t listenerCount() const {
    std::size_t count = 0;
    for (const auto& e : state_->listeners) count += e.listener ? 1 : 0;
    return count;
  }

 private:
  struct Entry {
    SubscriptionId id;
    std::shared_ptr<Listener> listener;
  };

  // Shared with the subscriptions (weakly), which may outlive the stream; a delivery keeps it
  // through `self` when the stream is destroyed under it.
  struct State : std::enable_shared_from_this<State> {
    std::vector<Entry> listeners;
    // Listeners ended during a delivery, one of which may be running; destroyed after it.
    std::vector<std::shared_ptr<Listener>> retired;
    // Set when the stream is destroyed during a delivery, which then ends the state.
    std::shared_ptr<State> self;
    SubscriptionId lastId = 0;
    int depth = 0;
    bool closed = false;
    bool needsCompaction = false;

    void cancel(SubscriptionId id) {
      for (auto& e : listeners) {
        if (e.id != id) continue;
        drop(e);
        needsCompaction = true;
        break;
      }
      compactIfIdle();
    }
    void drop(Entry& e) {
      if (depth != 0 && e.listener) {
        retired.push_back(std::move(e.listener));
      } else {
        e.listener.reset();
      }
    }
    // Entries are removed only outside delivery: a running delivery walks them by index.
    void compactIfIdle() {
      if (depth != 0 || !needsCompaction) return;
      std::erase_if(listeners, [](const Entry& e) { return !e.listener; });
      needsCompaction = false;
    }
  };

  // Counts a delivery in progress, also when a listener throws.
  class Delivery {
   public:
    explicit Delivery(State& state) : state_(state) { ++state_.depth; }
    ~Delivery() {
      if (--state_.depth != 0) return;
      if (state_.retired.empty() && !state_.self) {
        state_.compactIfIdle();
        return;
      }
      ended();
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

   private:
    // Out of line: a delivery rarely ends a listener or the stream.
    [[gnu::noinline]] void ended() {
      // Held to the end: the retired listeners' destructors may reach the stream, or destroy it.
      const std::shared_ptr<State> keep = state_.self ? std::move(state_.self) : state_.shared_from_this();
      std::vector<std::shared_ptr<Listener>> retired = std::move(state_.retired);
      state_.retired.clear();
      retired.clear();
      state_.compactIfIdle();
    }

    State& state_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zedevid
