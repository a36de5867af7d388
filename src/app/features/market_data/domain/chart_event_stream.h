#pragma once

// The live stream of one chart feed: candle and indicator events, failures (an `AppException`; a
// feed that gives up sends one and stays open) and its end. Like every stream of the program it
// delivers synchronously to the listeners present and buffers nothing: a listener hears only what
// happens after it listens. Listening to a stream that has ended runs the listener's done handler
// at once. Loop thread only.

#include <functional>
#include <variant>

#include "domain/core/broadcast.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/subscription.h"
#include "domain/models/stream/chart_stream_event.h"

namespace zedevid {

struct ChartStreamListener {
  std::function<void(const ChartStreamEvent&)> onEvent;
  std::function<void(const AppExceptionPtr&)> onError;
  std::function<void()> onDone;
};

class ChartEventStream {
 public:
  ChartEventStream() = default;
  ChartEventStream(const ChartEventStream&) = delete;
  ChartEventStream& operator=(const ChartEventStream&) = delete;

  [[nodiscard]] Subscription listen(ChartStreamListener listener);

  // Nothing happens once the stream has ended.
  void add(const ChartStreamEvent& event);
  void addError(const AppExceptionPtr& error);
  // Runs every done handler once, then drops the listeners.
  void close();

  bool isClosed() const { return closed_; }
  bool hasListeners() const { return items_.hasListeners(); }

 private:
  struct Done {};
  using Item = std::variant<ChartStreamEvent, AppExceptionPtr, Done>;
  Broadcast<Item> items_;
  bool closed_ = false;
};

}  // namespace zedevid
