// Objects handed out in turn: the oldest is refilled only once no one else holds it, one held for
// good does not stop the newer ones from coming back, and a copy refills nothing of its source's.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "domain/indicators/refill_queue.h"

namespace zedevid::testing {
namespace {

TEST(RefillQueue, RefillsTheOldestOnlyOnceNoOneHoldsIt) {
  RefillQueue<int> queue;
  std::shared_ptr<const int> first = queue.make(1);
  std::shared_ptr<const int> second = queue.make(2);
  const int* firstAt = first.get();
  // Both held: a new one, and neither held one changes.
  std::shared_ptr<const int> third = queue.make(3);
  EXPECT_NE(third.get(), firstAt);
  EXPECT_EQ(*first, 1);
  EXPECT_EQ(*second, 2);

  // The oldest let go of: refilled in place.
  first.reset();
  const std::shared_ptr<const int> fourth = queue.make(4);
  EXPECT_EQ(fourth.get(), firstAt);
  EXPECT_EQ(*fourth, 4);
  EXPECT_EQ(*second, 2);
  EXPECT_EQ(*third, 3);
}

TEST(RefillQueue, OneHeldForGoodLetsTheNewerOnesComeBack) {
  RefillQueue<int> queue;
  const std::shared_ptr<const int> kept = queue.make(1);
  std::vector<std::shared_ptr<const int>> held;
  for (int v = 2; v <= 4; ++v) held.push_back(queue.make(v));
  const int* nextAt = held.front().get();
  held.clear();
  // The kept one is passed over for the free one behind it, and stays as it was.
  const std::shared_ptr<const int> refilled = queue.make(9);
  EXPECT_EQ(refilled.get(), nextAt);
  EXPECT_EQ(*kept, 1);
  EXPECT_EQ(*refilled, 9);
}

TEST(RefillQueue, RefillsOneOfTheNewestLetGoOfWhileTheOldestIsHeld) {
  RefillQueue<int> queue;
  const std::shared_ptr<const int> oldest = queue.make(1);
  const std::shared_ptr<const int> held = queue.make(2);
  std::shared_ptr<const int> dropped = queue.make(3);
  const std::shared_ptr<const int> newest = queue.make(4);
  const int* droppedAt = dropped.get();
  dropped.reset();
  const std::shared_ptr<const int> refilled = queue.make(5);
  EXPECT_EQ(refilled.get(), droppedAt);
  EXPECT_EQ(*oldest, 1);
  EXPECT_EQ(*held, 2);
  EXPECT_EQ(*newest, 4);
  // None free: a new one.
  EXPECT_NE(queue.make(6).get(), droppedAt);
}

TEST(RefillQueue, ACopyStartsEmpty) {
  RefillQueue<int> queue;
  std::shared_ptr<const int> first = queue.make(1);
  const int* firstAt = first.get();
  RefillQueue<int> copy = queue;
  first.reset();
  // The source's object is still queued there (its copy in `copy` would be a second holder).
  const std::shared_ptr<const int> fromCopy = copy.make(2);
  EXPECT_NE(fromCopy.get(), firstAt);
  EXPECT_EQ(queue.make(3).get(), firstAt);
}

}  // namespace
}  // namespace zedevid::testing
