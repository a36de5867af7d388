/*
 * Sends a feed's events, errors and end through one broadcast, so each listener hears them in
 * order.
 */
#include "app/features/market_data/domain/chart_event_stream.h"

namespace zedevid {

Subscription ChartEventStream::listen(ChartStreamListener listener) {
  if (closed_) {
    if (listener.onDone) listener.onDone();
    return Subscription();
  }
  return items_.listen([listener = std::move(listener)](const Item& item) {
    if (const auto* event = std::get_if<ChartStreamEvent>(&item)) {
      if (listener.onEvent) listener.onEvent(*event);
    } else if (const auto* error = std::get_if<AppExceptionPtr>(&item)) {
      if (listener.onError) listener.onError(*error);
    } else if (listener.onDone) {
      listener.onDone();
    }
  });
}

void ChartEventStream::add(const ChartStreamEvent& event) {
  if (!closed_) items_.emit(Item(event));
}

void ChartEventStream::addError(const AppExceptionPtr& error) {
  if (!closed_) items_.emit(Item(error));
}

// The flag is set before the end goes out: a handler that calls add or close again does nothing,
// and one that listens is told of the end at once.
void ChartEventStream::close() {
  if (closed_) return;
  closed_ = true;
  items_.emit(Item(Done{}));
  items_.close();
}

}  // namespace zedevid
