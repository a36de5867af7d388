/*
 * Checks the ring buffer that keeps a bounded number of elements, is indexed from the newest and
 * drops the oldest when full. Small rings of strings make order and wrapping visible, and address
 * comparisons show where elements are stored without being copied or moved. A ring can be filled
 * by appending, take over a vector, or read a span in place until its first change, and the three
 * must behave alike. The last test runs random operations on the ring and on a deque and compares
 * them after each step.
 */
#include "domain/candles/circular_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

using Strings = std::vector<std::string>;

// Copies the elements out newest first, the order in which the ring iterates.
template <typename T>
std::vector<T> contents(const CircularBuffer<T>& b) {
  return std::vector<T>(b.begin(), b.end());
}

// The last string added is the newest, so `contents` shows the list reversed: a, b, c reads as c,
// b, a.
CircularBuffer<std::string> filled(std::size_t capacity, const Strings& added) {
  CircularBuffer<std::string> b(capacity);
  for (const auto& s : added) b.add(s);
  return b;
}

TEST(CircularBuffer, NewestFirstIndexingAndDroppingTheOldest) {
  // Four into three slots: d overwrites a, and `first` is the newest, d.
  const auto b = filled(3, {"a", "b", "c", "d"});
  EXPECT_EQ(b.length(), 3u);
  EXPECT_EQ(b[0], "d");
  EXPECT_EQ(b[1], "c");
  EXPECT_EQ(b[2], "b");
  EXPECT_EQ(b.first(), "d");
  EXPECT_EQ(b.last(), "b");
  EXPECT_EQ(contents(b), (Strings{"d", "c", "b"}));
  EXPECT_FALSE(b.contains("a"));
  EXPECT_TRUE(b.contains("b"));
}

// Reading oldest first over a ring that wraps: `run` hands out only elements that lie in one piece
// of storage, `skip` lands where as many `next` calls would.
TEST(CircularBuffer, AnOldestFirstReaderSkipsAndRunsAsItsNextCallsRead) {
  // Capacity 5, seven added: storage holds f g c d e, oldest c.
  const auto b = filled(5, {"a", "b", "c", "d", "e", "f", "g"});
  // `from` counts from the newest, and reading then moves towards newer elements. Skips go up to
  // the full length, past the newest for starts near it, and both readers must still agree.
  // Addresses are compared, so the very same slot has to be reached.
  for (std::size_t from = 0; from < 5; ++from) {
    for (std::size_t skipped = 0; skipped <= 5; ++skipped) {
      auto stepped = b.readFromOldest(static_cast<std::int64_t>(from));
      auto skipping = stepped;
      for (std::size_t k = 0; k < skipped; ++k) stepped.next();
      skipping.skip(skipped);
      EXPECT_EQ(&skipping.next(), &stepped.next()) << "from " << from << ", " << skipped << " skipped";
    }
  }
  // From the oldest (c, three slots before the end of storage), three in a row, not four.
  auto oldest = b.readFromOldest(4);
  // `run` only looks ahead and does not move the reader, so it can be asked repeatedly. `skip(3)`
  // then moves on to f, at the start of storage, where f and g lie side by side.
  ASSERT_NE(oldest.run(3), nullptr);
  EXPECT_EQ(oldest.run(3)[2], "e");
  EXPECT_EQ(oldest.run(4), nullptr);
  oldest.skip(3);
  ASSERT_NE(oldest.run(2), nullptr);
  EXPECT_EQ(oldest.run(2)[1], "g");
}

TEST(CircularBuffer, ReplaceLiveAndIndexedWrite) {
  auto b = filled(4, {"a", "b"});
  // Overwrites the newest element b and leaves the length at 2, where `add` would have made it 3.
  b.replaceLive("x");
  EXPECT_EQ(contents(b), (Strings{"x", "a"}));
  b.set(1, "y");
  b[0] = "z";
  EXPECT_EQ(contents(b), (Strings{"z", "y"}));
  EXPECT_EQ(b.length(), 2u);
}

TEST(CircularBuffer, InsertOldestFillsBehindTheOldest) {
  CircularBuffer<std::string> empty(5);
  // The argument is newest first, so x becomes the newest element of a ring that was empty.
  EXPECT_EQ(empty.insertOldest(Strings{"x", "y"}), 2u);
  EXPECT_EQ(contents(empty), (Strings{"x", "y"}));
  // head is still unset after inserting into an empty ring: the live item is the first inserted.
  empty.replaceLive("w");
  EXPECT_EQ(contents(empty), (Strings{"w", "y"}));
  // An append after such an insert must go in front of w and not overwrite a filled slot.
  empty.add("z");
  EXPECT_EQ(contents(empty), (Strings{"z", "w", "y"}));

  // Three of five slots are used, so the first two of the four strings fit and the rest are left
  // out. The return value is the number taken, and a full ring takes none.
  auto partly = filled(5, {"c", "b", "a"});
  EXPECT_EQ(partly.insertOldest(Strings{"1", "2", "3", "4"}), 2u);
  EXPECT_EQ(contents(partly), (Strings{"a", "b", "c", "1", "2"}));
  EXPECT_EQ(partly.insertOldest(Strings{"5"}), 0u);
  EXPECT_EQ(partly.insertOldest(Strings{}), 0u);
  EXPECT_EQ(contents(partly), (Strings{"a", "b", "c", "1", "2"}));
}

TEST(CircularBuffer, ErrorsCarryTheDocumentedTexts) {
  auto b = filled(3, {"a", "b"});
  // The limit is the length, not the capacity: 2 is refused although the ring has three slots.
  // `set` has to apply the same limit.
  for (std::int64_t bad : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{1'000'000}}) {
    SCOPED_TRACE(bad);
    try {
      (void)b[bad];
      ADD_FAILURE() << "no error";
    } catch (const IndexError& e) {
      EXPECT_STREQ(e.what(), "Reverse relative index out of bounds");
      EXPECT_EQ(e.name(), "index");
      EXPECT_EQ(e.index(), bad);
      EXPECT_EQ(e.length(), 2);
    }
    EXPECT_THROW(b.set(bad, "x"), IndexError);
  }
  EXPECT_EQ(b[1], "a");  // length - 1 is the oldest

  // Even 2, the current length, is refused, and the check after the loop shows that the elements
  // were left alone.
  for (std::size_t n : {0u, 2u, 3u}) {
    try {
      b.setLength(n);
      ADD_FAILURE() << "no error";
    } catch (const UnsupportedError& e) {
      EXPECT_STREQ(e.what(), "Cannot manually resize a CircularBuffer. Use capacity limit.");
    }
  }
  EXPECT_EQ(contents(b), (Strings{"b", "a"}));

  // On an empty ring the index operator reports an index error, while `replaceLive` and `first`
  // report a state error. The failed replace must not leave an element behind.
  CircularBuffer<std::string> empty(2);
  EXPECT_THROW((void)empty[0], IndexError);
  try {
    empty.replaceLive("x");
    ADD_FAILURE() << "no error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Cannot replace live item on an empty buffer. Add an item first.");
  }
  EXPECT_EQ(empty.length(), 0u);
  EXPECT_THROW((void)empty.first(), StateError);
  EXPECT_THROW(CircularBuffer<int>(0), ArgumentError);
}

TEST(CircularBuffer, ClearReleasesEveryElement) {
  CircularBuffer<std::shared_ptr<int>> b(4);
  auto held = std::make_shared<int>(1);
  // Six adds into four slots leave four copies, which with `held` itself makes 5, so overwriting a
  // slot has to release what it held.
  for (int i = 0; i < 6; ++i) b.add(held);
  EXPECT_EQ(held.use_count(), 5);
  b.clear();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(b.length(), 0u);
  EXPECT_EQ(b.capacity(), 4u);
  // After clearing, the ring keeps its capacity and can be filled again.
  b.add(std::make_shared<int>(7));
  EXPECT_EQ(b.length(), 1u);
  EXPECT_EQ(*b[0], 7);
}

// Counts default constructions: a ring must not build slots it has not written.
struct CircularBufferCountedSlot {
  // Shared by all instances, so a test has to reset it before counting. Construction from an int
  // is not counted.
  static inline int defaultBuilt = 0;
  CircularBufferCountedSlot() { ++defaultBuilt; }
  explicit CircularBufferCountedSlot(int v) : value(v) {}
  int value = 0;
};

TEST(CircularBuffer, BuildsSlotsOnlyAsWrittenAndNeverReallocates) {
  CircularBufferCountedSlot::defaultBuilt = 0;
  // Building all the slots up front would count 50,000 default constructions here, where 0 are
  // expected.
  CircularBuffer<CircularBufferCountedSlot> ring(50'000);
  for (int i = 0; i < 3; ++i) ring.add(CircularBufferCountedSlot(i));
  EXPECT_EQ(CircularBufferCountedSlot::defaultBuilt, 0);

  // The oldest element stays where it is while the ring (and a copy of it) fills up to capacity.
  CircularBuffer<int> small(64);
  for (int i = 0; i < 10; ++i) small.add(i);
  // Copied while only 10 of the 64 slots are written, so the copy needs room for all 64 too, or
  // its elements would move as it grows.
  CircularBuffer<int> copy = small;
  // Index 9 is the oldest of ten elements. After 54 more it is index 63, and it must still be at
  // this address.
  const int* oldest = &small[9];
  const int* copyOldest = &copy[9];
  for (int i = 10; i < 64; ++i) {
    small.add(i);
    copy.add(100 + i);
  }
  EXPECT_EQ(&small[63], oldest);
  EXPECT_EQ(&copy[63], copyOldest);
  EXPECT_EQ(small[0], 63);
  EXPECT_EQ(copy[0], 163);
  // The 54 later appends hold indexes 0 to 53, so index 54 is 9, the newest element at the time of
  // copying.
  EXPECT_EQ(copy[54], 9);
  copy.add(200);
  EXPECT_EQ(copy[63], 1) << "a full copy drops its oldest";
  EXPECT_EQ(small[63], 0) << "appending to the copy left the original alone";
}

// Random operations against a deque that holds the same elements newest first.
// A ring that takes a history as its storage holds what appending it element by element gives.
TEST(CircularBuffer, TakingAHistoryEqualsAppendingIt) {
  struct Case {
    std::size_t history;
    std::size_t capacity;
  };
  // Covers an empty history, one that is shorter than the capacity, one that fits exactly, one
  // that is too long by one, and one more than twice as long. Of 12 into 5 only c7 to c11 remain.
  for (const Case c : {Case{0, 1}, Case{0, 4}, Case{1, 1}, Case{3, 5}, Case{5, 5}, Case{6, 5}, Case{12, 5}}) {
    SCOPED_TRACE(std::to_string(c.history) + " into " + std::to_string(c.capacity));
    Strings history;
    for (std::size_t i = 0; i < c.history; ++i) history.push_back("c" + std::to_string(i));
    Strings reserved = history;
    reserved.reserve(c.capacity);
    // Noted before the move: moving a vector hands over its storage, so the address stays valid
    // for the comparison below.
    const std::string* storage = reserved.data();

    CircularBuffer<std::string> taken(std::move(reserved), c.capacity);
    CircularBuffer<std::string> appended = filled(c.capacity, history);
    EXPECT_EQ(taken.length(), appended.length());
    EXPECT_EQ(taken.capacity(), c.capacity);
    EXPECT_EQ(contents(taken), contents(appended));
    // Holds only for a history that fits; its oldest element, at index length - 1, is then still
    // the first in storage.
    if (c.history > 0 && c.history <= c.capacity) {
      EXPECT_EQ(&taken[static_cast<std::int64_t>(taken.length()) - 1], storage) << "copied";
    }
    // A ring that reads the history where it lies holds the same, in place, until it changes.
    CircularBuffer<std::string> borrowed(std::span<const std::string>(history), c.capacity);
    EXPECT_EQ(borrowed.length(), appended.length());
    EXPECT_EQ(contents(borrowed), contents(appended));
    if (c.history > 0) {
      // `as_const` picks the reading operator. The writable one is what `indexed[0]` uses below,
      // and it makes the ring copy the history.
      EXPECT_EQ(&std::as_const(borrowed)[0], &history.back()) << "copied";
      // Starts at the highest index, the oldest element, so the reader moves forward as the index
      // counts down.
      auto reader = borrowed.readFromOldest(static_cast<std::int64_t>(borrowed.length()) - 1);
      for (std::int64_t i = static_cast<std::int64_t>(borrowed.length()) - 1; i >= 0; --i) EXPECT_EQ(reader.next(), appended[i]);
    }
    CircularBuffer<std::string> copyOfBorrowed = borrowed;
    EXPECT_EQ(contents(copyOfBorrowed), contents(appended));
    const Strings before = history;
    // Later appends, replacements and older inserts behave as on the appended ring.
    for (auto* b : {&taken, &appended, &borrowed, &copyOfBorrowed}) {
      b->add("n1");
      b->replaceLive("n1'");
      b->add("n2");
      b->insertOldest(Strings{"o1", "o2"});
    }
    EXPECT_EQ(contents(taken), contents(appended));
    EXPECT_EQ(contents(borrowed), contents(appended));
    EXPECT_EQ(contents(copyOfBorrowed), contents(appended));
    EXPECT_EQ(history, before) << "a change of the ring copies the history first";
    // Each change copies a ring that still reads where the history lies, and clearing lets it go.
    const auto fresh = [&] { return CircularBuffer<std::string>(std::span<const std::string>(history), c.capacity); };
    if (c.history > 0) {
      auto set = fresh();
      set.set(0, "s");
      auto indexed = fresh();
      indexed[0] = "i";
      // The history must not come back after clearing: only x is left.
      auto cleared = fresh();
      cleared.clear();
      cleared.add("x");
      EXPECT_EQ(set[0], "s");
      EXPECT_EQ(indexed[0], "i");
      EXPECT_EQ(contents(cleared), Strings{"x"});
      EXPECT_EQ(history, before);
    }
  }
  EXPECT_THROW(CircularBuffer<int>(std::vector<int>{1}, 0), ArgumentError);
}

TEST(CircularBuffer, BehavesLikeABoundedDequeUnderRandomOperations) {
  // The fixed seed repeats the same operations on each run, so a failing step can be reproduced.
  std::mt19937_64 rng(20240710);
  for (std::size_t capacity : {1u, 2u, 3u, 7u, 64u, 5u, 9u}) {
    SCOPED_TRACE(capacity);
    // Half the rings start from a history.
    std::vector<int> history(capacity % 2 == 1 ? rng() % (capacity + 3) : 0);
    int next = 0;
    // Each value is used once, so a misplaced element cannot pass for another.
    for (int& v : history) v = ++next;
    // The history is oldest first and the model newest first, hence the reversal. The cut below
    // then removes the oldest from the back.
    std::deque<int> model(history.rbegin(), history.rend());
    if (model.size() > capacity) model.resize(capacity);
    // The last two read their history where it lies.
    const std::vector<int> lying = history;
    CircularBuffer<int> buffer = capacity == 5 || capacity == 9 ? CircularBuffer<int>(std::span<const int>(lying), capacity)
                                                   : CircularBuffer<int>(std::move(history), capacity);
    for (int step = 0; step < 6000; ++step) {
      // Out of 100: 40 appends, 20 replacements, 10 older inserts, 2 clears, 8 indexed writes and
      // 20 reads. On an empty ring the indexed writes become reads, as there is no valid index to
      // write to.
      const auto op = rng() % 100;
      if (op < 40) {
        buffer.add(++next);
        model.push_front(next);
        if (model.size() > capacity) model.pop_back();
      } else if (op < 60) {
        const int value = ++next;
        if (model.empty()) {
          EXPECT_THROW(buffer.replaceLive(value), StateError);
        } else {
          buffer.replaceLive(value);
          model.front() = value;
        }
      } else if (op < 70) {
        // Up to capacity + 1 elements, so a batch can be larger than the free room; `expected`
        // counts those that fit.
        std::vector<int> older(rng() % (capacity + 2));
        for (int& v : older) v = ++next;
        std::size_t expected = 0;
        for (int v : older) {
          if (model.size() >= capacity) break;
          model.push_back(v);
          ++expected;
        }
        ASSERT_EQ(buffer.insertOldest(older), expected);
      } else if (op < 72) {
        buffer.clear();
        model.clear();
      } else if (op < 80 && !model.empty()) {
        const auto i = static_cast<std::int64_t>(rng() % model.size());
        buffer.set(i, ++next);
        model[static_cast<std::size_t>(i)] = next;
      } else {
        // Runs from -2 to length + 1, so both sides of the valid range are tried: with three
        // elements, -2 to 4, of which 0 to 2 are valid.
        const auto i = static_cast<std::int64_t>(rng() % (model.size() + 4)) - 2;
        if (i < 0 || i >= static_cast<std::int64_t>(model.size())) {
          ASSERT_THROW((void)buffer[i], IndexError) << i;
        } else {
          ASSERT_EQ(buffer[i], model[static_cast<std::size_t>(i)]) << i;
        }
      }
      ASSERT_EQ(buffer.length(), model.size()) << "step " << step;
      // The whole content is compared only at every 50th step, the length at each one.
      if (step % 50 == 0) {
        ASSERT_EQ(contents(buffer), std::vector<int>(model.begin(), model.end()));
      }
    }
  }
}

}  // namespace
}  // namespace zedevid
