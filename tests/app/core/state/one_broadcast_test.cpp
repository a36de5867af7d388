// The engine's headers and an app service's in one translation unit: their change streams are the
// one Broadcast, and one kind of Subscription owns a listener of either.

#include "domain/engine/trade_controller.h"

#include "app/core/connectivity/connectivity_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// One template serves a stream of either layer.
template <typename T>
Subscription recordOneBroadcast(Broadcast<T>& stream, std::vector<std::string>& heard,
                                std::function<std::string(const T&)> describe) {
  // The listener keeps a reference to heard, which must outlive the subscription, but takes
  // describe over by move because it runs long after this call has returned.
  return stream.listen([&heard, describe = std::move(describe)](const T& value) { heard.push_back(describe(value)); });
}

// Hour 1 gives a candle from 01:00 to 02:00 with the prices 101, 102, 100 and 101, so consecutive
// hours adjoin and rise.
Candle oneBroadcastCandle(int hour) {
  const double price = 100.0 + hour;
  return Candle(DateTime::utc(2024, 1, 1, hour), DateTime::utc(2024, 1, 1, hour + 1), price, price + 1.0, price - 1.0,
                price, 10.0);
}

TEST(OneBroadcast, AFeedAndAnAppServiceAreHeardThroughTheSameSubscriptions) {
  ManualEventLoop loop;
  testing::FakeInterfaceMonitor monitor;
  testing::FakeSender sender;
  testing::FakeStreamHealth health;
  testing::FakePositions positions;
  testing::RecordingFeedback feedback;
  // The recorder reads its time from the manual loop, so nothing here depends on the real clock.
  IncidentFlightRecorder recorder{[&loop] { return loop.now(); }};
  NetworkConnectivityService network(monitor, sender, loop);
  ConnectivityController connectivity(network, health, positions, recorder, feedback, loop);
  CandlesFeed feed(10);

  // Declared before held, so the subscriptions are destroyed first and no listener is left with a
  // dangling reference.
  std::vector<std::string> heard;
  std::vector<Subscription> held;
  // The type is spelled out because T cannot be deduced from a lambda passed as a std::function.
  held.push_back(recordOneBroadcast<FeedChangeType>(feed.onInfoChanged(), heard, [](const FeedChangeType& change) {
    return "feed " + std::string(enumName(change));
  }));
  held.push_back(recordOneBroadcast<ConnectivityState>(
      connectivity.onStateChanged(), heard,
      [](const ConnectivityState& s) { return "positions " + std::to_string(s.unmonitoredPositionsCount); }));

  const std::vector<Candle> history{oneBroadcastCandle(0), oneBroadcastCandle(1)};
  // Two candles added in one call are one change, hence a single "feed appendedMany".
  feed.addAll(history);
  positions.set(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"feed appendedMany", "positions 2"}));

  // Destroying a Subscription ends its listening; neither stream is told separately.
  held.clear();
  EXPECT_FALSE(feed.onInfoChanged().hasListeners());
  EXPECT_FALSE(connectivity.onStateChanged().hasListeners());
  // The same two actions as before, now unheard, so the list keeps its two entries.
  feed.addAll(history);
  positions.set(3);
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace zedevid
