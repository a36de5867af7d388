#include "domain/core/broadcast.h"

#include <gtest/gtest.h>

#include <vector>

namespace zedevid {
namespace {

TEST(Broadcast, DeliversSynchronouslyInSubscriptionOrder) {
  Broadcast<int> b;
  std::vector<std::string> log;
  b.subscribe([&](const int& v) { log.push_back("a" + std::to_string(v)); });
  const auto id = b.subscribe([&](const int& v) { log.push_back("b" + std::to_string(v)); });
  b.emit(1);
  b.cancel(id);
  b.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2"}));
  b.close();
  b.emit(3);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_FALSE(b.hasListeners());
}

TEST(Broadcast, ListenersMaySubscribeAndCancelDuringDelivery) {
  Broadcast<int> b;
  std::vector<int> heard;
  SubscriptionId self = 0;
  self = b.subscribe([&](const int& v) {
    heard.push_back(v);
    b.cancel(self);  // cancels itself while running
    for (int i = 0; i < 50; ++i) b.subscribe([&](const int& w) { heard.push_back(w * 100); });
  });
  b.emit(1);
  EXPECT_EQ(heard, (std::vector<int>{1}));  // listeners added during delivery wait for the next event
  b.emit(2);
  EXPECT_EQ(heard.size(), 51u);
  EXPECT_EQ(heard.back(), 200);
}

}  // namespace
}  // namespace zedevid
