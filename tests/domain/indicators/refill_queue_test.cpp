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

// Counts the objects made, so a take served by a spare is told from a new one.
struct Made {
  static inline int count = 0;
  Made() { ++count; }
  explicit Made(int v) : value(v) { ++count; }
  Made& operator=(int v) {
    value = v;
    return *this;
  }
  int value = 0;
};

TEST(RefillQueue, SparesServeTakesThatFindNoneFreeThenNewOnesAreMade) {
  RefillQueue<Made> queue;
  std::vector<std::shared_ptr<const Made>> held;
  for (int v = 1; v <= 5; ++v) held.push_back(queue.make(v));
  queue.reserveSpares(2);
  Made::count = 0;
  // Everything held: the two spares, refilled, then new ones.
  std::vector<std::shared_ptr<const Made>> fromSpares{queue.make(6), queue.make(7)};
  EXPECT_EQ(Made::count, 0);
  EXPECT_EQ(fromSpares[0]->value, 6);
  EXPECT_EQ(fromSpares[1]->value, 7);
  EXPECT_NE(fromSpares[0].get(), fromSpares[1].get());
  held.push_back(queue.make(8));
  EXPECT_EQ(Made::count, 1);
  for (int v = 1; v <= 5; ++v) EXPECT_EQ(held[static_cast<std::size_t>(v - 1)]->value, v);
  // Spares handed out are queued like the rest: let go of, the oldest is refilled.
  const Made* firstAt = held.front().get();
  held.erase(held.begin());
  EXPECT_EQ(queue.make(9).get(), firstAt);
}

TEST(RefillQueue, TheOldestComingFreeTwoAtOnceMakesUpTheSpares) {
  RefillQueue<Made> queue;
  std::vector<std::shared_ptr<const Made>> held;
  for (int v = 1; v <= 4; ++v) held.push_back(queue.make(v));
  queue.reserveSpares(1);
  const std::shared_ptr<const Made> spent = queue.make(5);  // the spare, held
  const Made* secondAt = held[1].get();
  held.erase(held.begin(), held.begin() + 2);
  Made::count = 0;
  // The first of the two refilled, the second kept aside: with all else held, it serves the next take.
  const std::shared_ptr<const Made> refilled = queue.make(6);
  const std::shared_ptr<const Made> fromSpare = queue.make(7);
  EXPECT_EQ(Made::count, 0);
  EXPECT_EQ(fromSpare.get(), secondAt);
  EXPECT_EQ(fromSpare->value, 7);
  EXPECT_EQ(held[0]->value, 3);
  EXPECT_EQ(held[1]->value, 4);
  EXPECT_EQ(spent->value, 5);
  // Spares are made up only to the number reserved: none left, so a new one.
  EXPECT_NE(queue.make(8), nullptr);
  EXPECT_EQ(Made::count, 1);
}

}  // namespace
}  // namespace zedevid::testing
