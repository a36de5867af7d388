/*
 * Exercises Broadcast, which calls its listeners one after another inside emit, and the two ways
 * to hold a listener: by the id from subscribe or by the Subscription object from listen. Several
 * tests change the listeners, or end the stream itself, from within a callback and compare a log
 * of who heard which event. The others cover the order in which a subscription and its stream end,
 * and a listener that throws.
 */
#include "domain/core/broadcast.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zedevid {
namespace {

TEST(Broadcast, DeliversSynchronouslyInSubscriptionOrder) {
  Broadcast<int> b;
  std::vector<std::string> log;
  b.subscribe([&](const int& v) { log.push_back("a" + std::to_string(v)); });
  const auto id = b.subscribe([&](const int& v) { log.push_back("b" + std::to_string(v)); });
  EXPECT_EQ(b.listenerCount(), 2u);
  b.emit(1);
  b.cancel(id);
  b.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2"}));
  b.close();
  b.emit(3);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_FALSE(b.hasListeners());
  b.subscribe([&](const int&) { log.push_back("late"); });  // a closed stream keeps nobody
  b.emit(4);
  EXPECT_EQ(b.listenerCount(), 0u);
  EXPECT_EQ(log.size(), 3u);
}

TEST(Broadcast, ListenersMaySubscribeAndCancelDuringDelivery) {
  Broadcast<int> b;
  std::vector<int> heard;
  SubscriptionId self = 0;
  // The callback captures self by reference, since its id exists only after subscribe returns; the
  // first emit comes later, so the id is set by then.
  self = b.subscribe([&](const int& v) {
    heard.push_back(v);
    b.cancel(self);  // cancels itself while running
    // If the listeners sit in a growing container, this many additions move it while the callback
    // is still running, and the callback must survive that.
    for (int i = 0; i < 50; ++i) b.subscribe([&](const int& w) { heard.push_back(w * 100); });
  });
  b.emit(1);
  EXPECT_EQ(heard, (std::vector<int>{1}));  // listeners added during delivery wait for the next event
  b.emit(2);
  // One entry comes from event 1 and fifty from event 2, each 2 * 100 = 200; the first listener
  // has cancelled itself and adds nothing.
  EXPECT_EQ(heard.size(), 51u);
  EXPECT_EQ(heard.back(), 200);
}

// Listeners a, b and c, in that order; b does one thing on its first call. a and c are held by
// subscriptions, b by its id. Two events are emitted (the second only while the stream exists).
enum class DuringDelivery {
  nothing,
  subscribeD,
  cancelSelfById,
  closeEarlierSubscription,
  closeLaterSubscription,
  replaceLaterSubscription,
  emitNested,
  closeStream,
  destroyStream,
};

struct DeliveryCase {
  const char* name;
  DuringDelivery action;
  std::string heard;
};

class BroadcastDuringDelivery : public testing::TestWithParam<DeliveryCase> {};

TEST_P(BroadcastDuringDelivery, ChangesTakeEffectAtOnce) {
  // Held by pointer so that the callback can destroy the stream in the middle of its own emit.
  auto stream = std::make_unique<Broadcast<int>>();
  std::string heard;
  auto note = [&heard](const char* who) {
    return [&heard, who](const int& v) { heard += std::string(heard.empty() ? "" : " ") + who + std::to_string(v); };
  };
  Subscription a = stream->listen(note("a"));
  // Declared before b's callback, which refers to it, but filled after b subscribes, so that the
  // order stays a, b, c.
  Subscription c;
  SubscriptionId b = 0;
  bool acted = false;
  b = stream->subscribe([&](const int& v) {
    note("b")(v);
    // The exchange returns the old flag and sets it before the action runs. With emitNested, b is
    // called again inside its own action, and the flag already being true stops an endless
    // recursion.
    if (std::exchange(acted, true)) return;
    switch (GetParam().action) {
      case DuringDelivery::nothing: break;
      case DuringDelivery::subscribeD: stream->subscribe(note("d")); break;
      case DuringDelivery::cancelSelfById: stream->cancel(b); break;
      case DuringDelivery::closeEarlierSubscription: a.close(); break;
      case DuringDelivery::closeLaterSubscription: c.close(); break;
      // The assignment ends the listen of c and adds e, which counts as new: event 1 reaches
      // neither of them, and event 2 reaches e.
      case DuringDelivery::replaceLaterSubscription: c = stream->listen(note("e")); break;
      case DuringDelivery::emitNested: stream->emit(10); break;
      case DuringDelivery::closeStream: stream->close(); break;
      case DuringDelivery::destroyStream: stream.reset(); break;
    }
  });
  c = stream->listen(note("c"));

  stream->emit(1);
  // After destroyStream the pointer is null, so there is no second event.
  if (stream) stream->emit(2);
  EXPECT_EQ(heard, GetParam().heard);
}

// A listener removed before its turn misses the current event, and one added waits for the next.
// In closeEarlierSubscription a has already heard 1, so only a2 is missing. In emitNested the
// event 10 reaches all three listeners before c gets event 1, hence "a10 b10 c10 c1".
INSTANTIATE_TEST_SUITE_P(
    Cases, BroadcastDuringDelivery,
    testing::Values(DeliveryCase{"nothing", DuringDelivery::nothing, "a1 b1 c1 a2 b2 c2"},
                    DeliveryCase{"subscribeD", DuringDelivery::subscribeD, "a1 b1 c1 a2 b2 c2 d2"},
                    DeliveryCase{"cancelSelfById", DuringDelivery::cancelSelfById, "a1 b1 c1 a2 c2"},
                    DeliveryCase{"closeEarlierSubscription", DuringDelivery::closeEarlierSubscription,
                                 "a1 b1 c1 b2 c2"},
                    DeliveryCase{"closeLaterSubscription", DuringDelivery::closeLaterSubscription, "a1 b1 a2 b2"},
                    DeliveryCase{"replaceLaterSubscription", DuringDelivery::replaceLaterSubscription,
                                 "a1 b1 a2 b2 e2"},
                    DeliveryCase{"emitNested", DuringDelivery::emitNested, "a1 b1 a10 b10 c10 c1 a2 b2 c2"},
                    DeliveryCase{"closeStream", DuringDelivery::closeStream, "a1 b1"},
                    DeliveryCase{"destroyStream", DuringDelivery::destroyStream, "a1 b1"}),
    [](const testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

// The owner of a listen against every order of ending: the subscription first, the stream first
// (the subscription must then end harmlessly), or a close of the stream first.
enum class EndFirst { subscription, closedStream, destroyedStream };

class BroadcastSubscriptionLifetime : public testing::TestWithParam<EndFirst> {};

TEST_P(BroadcastSubscriptionLifetime, EndsTheListenOnceWhateverEndsFirst) {
  auto stream = std::make_unique<Broadcast<int>>();
  int calls = 0;
  // Held by pointer so that its destructor can run at a chosen point, before or after the stream
  // ends.
  auto subscription = std::make_unique<Subscription>(stream->listen([&](const int&) { ++calls; }));
  Subscription other = stream->listen([](const int&) {});
  stream->emit(1);
  EXPECT_TRUE(subscription->active());
  switch (GetParam()) {
    case EndFirst::subscription:
      subscription.reset();
      EXPECT_EQ(stream->listenerCount(), 1u);  // the other listener stays
      break;
    case EndFirst::closedStream: stream->close(); break;
    case EndFirst::destroyedStream: stream.reset(); break;
  }
  if (stream) stream->emit(2);
  // Closing and then destroying ends the same listen twice; the second time must have no effect.
  if (subscription) subscription->close();
  subscription.reset();
  // Assigning an empty Subscription ends the listen that was held here.
  other = Subscription();
  if (stream) {
    EXPECT_EQ(stream->listenerCount(), 0u);
    stream->emit(3);
  }
  EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, BroadcastSubscriptionLifetime,
                         testing::Values(EndFirst::subscription, EndFirst::closedStream, EndFirst::destroyedStream));

TEST(Broadcast, StaysUsableAfterAListenerThrows) {
  Broadcast<int> b;
  std::vector<int> heard;
  SubscriptionId thrower = 0;
  thrower = b.subscribe([&](const int& v) {
    b.cancel(thrower);
    throw std::runtime_error("listener failed on " + std::to_string(v));
  });
  Subscription after = b.listen([&](const int& v) { heard.push_back(v); });
  // The exception leaves emit at once, so event 1 does not reach the second listener. The stream
  // must still deliver event 2 and drop both listeners, although the first one was cancelled in a
  // delivery that never finished.
  EXPECT_THROW(b.emit(1), std::runtime_error);
  b.emit(2);
  after.close();
  b.emit(3);
  EXPECT_EQ(heard, (std::vector<int>{2}));
  EXPECT_FALSE(b.hasListeners());
}

}  // namespace
}  // namespace zedevid
