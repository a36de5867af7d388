/*
 * Checks a fixed-capacity ring of doubles: what it keeps when it is full, resized, cleared or
 * copied, and how it fails on reads outside its values. Most tests push 1, 2, 3, 4 into three
 * slots through one helper, so the ring has already dropped a value before the operation under
 * test. The last test pins the numbering and naming of the smoothing kinds instead.
 */
#include "domain/indicators/rolling/rolling_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "domain/core/errors.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {
namespace {

using Doubles = std::vector<double>;

RollingBuffer filled(std::size_t capacity, const Doubles& values) {
  RollingBuffer b(capacity);
  for (double v : values) b.push(v);
  return b;
}

TEST(RollingBuffer, PushDropsTheOldestAndIndexesFromBothEnds) {
  const auto b = filled(3, {1, 2, 3, 4});
  EXPECT_EQ(b.count(), 3u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b.elementAtFromEnd(0), 4);
  // The offset counts back from the newest value, so with three values offset 2 is the oldest, the
  // same element as b[0].
  EXPECT_EQ(b.elementAtFromEnd(2), 2);
  EXPECT_EQ(b.first(), 2);
  EXPECT_EQ(b.last(), 4);
  EXPECT_EQ(b.sum(), 9);
  EXPECT_EQ(b.min(), 2);
  EXPECT_EQ(b.max(), 4);
}

TEST(RollingBuffer, ReplaceLastOverwritesTheNewestOrPushesOnAnEmptyRing) {
  RollingBuffer empty(3);
  empty.replaceLast(7);
  EXPECT_EQ(empty.count(), 1u);
  EXPECT_EQ(empty.last(), 7);

  auto b = filled(3, {1, 2, 3, 4});
  b.replaceLast(7);
  EXPECT_EQ(b.last(), 7);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b.values().toList(), (Doubles{2, 3, 7}));
}

TEST(RollingBuffer, ResizeKeepsTheNewestValues) {
  auto b = filled(3, {1, 2, 3, 4});
  b.resize(2);
  EXPECT_EQ(b.values().toList(), (Doubles{3, 4}));
  // Growing cannot bring back the 2 that the shrink dropped; it only makes room, so the next push
  // appends without evicting 3.
  b.resize(5);
  EXPECT_EQ(b.values().toList(), (Doubles{3, 4}));
  EXPECT_EQ(b.count(), 2u);
  EXPECT_EQ(b.capacity(), 5u);
  b.push(5);
  EXPECT_EQ(b.values().toList(), (Doubles{3, 4, 5}));
}

// A comparison with NaN is false, so a NaN never displaces the best value so far, but a NaN in
// first place is never displaced either. For 5, NaN, 3 the minimum goes 5, 5, 3.
TEST(RollingBuffer, MinAndMaxReplaceOnlyOnStrictlyBetterValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(filled(3, {5, nan, 3}).min(), 3);
  EXPECT_TRUE(std::isnan(filled(3, {nan, 5, 3}).min()));
  EXPECT_EQ(filled(3, {5, nan, 7}).max(), 7);
  EXPECT_TRUE(std::isnan(filled(3, {nan, 5, 3}).max()));
}

TEST(RollingBuffer, ClearForgetsTheValues) {
  auto b = filled(3, {1, 2, 3, 4});
  b.clear();
  EXPECT_TRUE(b.isEmpty());
  // The sum of an empty ring is zero, whereas first, last, min and max throw on one.
  EXPECT_EQ(b.sum(), 0.0);
  b.push(1);
  EXPECT_EQ(b.count(), 1u);
  EXPECT_EQ(b.first(), 1);
  EXPECT_EQ(b.last(), 1);
}

TEST(RollingBuffer, ReadsOutsideTheValuesFail) {
  const auto b = filled(3, {1, 2});
  EXPECT_THROW(b.elementAtFromEnd(2), IndexError);
  EXPECT_THROW(b[-1], IndexError);
  // Bounds follow the count, not the capacity: index 2 fails here although the ring has three
  // slots.
  EXPECT_THROW(b[2], IndexError);
  try {
    (void)b[5];
    FAIL();
  } catch (const IndexError& e) {
    EXPECT_EQ(e.index(), 5);
    EXPECT_EQ(e.length(), 2);
  }
  const RollingBuffer empty(2);
  // The braced list deduces one pointer type, so the four readers must keep the same signature.
  for (auto read : {&RollingBuffer::first, &RollingBuffer::last, &RollingBuffer::min, &RollingBuffer::max}) {
    try {
      (void)(empty.*read)();
      FAIL();
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "No element");
    }
  }
  // A ring without a slot is refused up front rather than failing on its first push.
  EXPECT_THROW(RollingBuffer(0), ArgumentError);
}

TEST(RollingBuffer, TheIterableIsALiveView) {
  auto b = filled(3, {1, 2, 3, 4});
  const auto view = b.values();
  EXPECT_EQ(view.toList(), (Doubles{2, 3, 4}));
  EXPECT_EQ(view.length(), 3u);
  EXPECT_EQ(view.first(), 2);
  // The view was taken before this push and still shows the new value, unlike a list made by
  // toList.
  b.push(5);
  EXPECT_EQ(view.toList(), (Doubles{3, 4, 5}));
  EXPECT_EQ(view.last(), 5);

  Doubles walked;
  auto it = view.iterator();
  while (it.moveNext()) walked.push_back(it.current());
  EXPECT_EQ(walked, (Doubles{3, 4, 5}));
  EXPECT_FALSE(it.moveNext());
  EXPECT_TRUE(RollingBuffer(2).values().isEmpty());
}

TEST(RollingBuffer, CopyFromSharesNothing) {
  const auto source = filled(3, {1, 2, 3, 4});
  RollingBuffer copy(1);
  copy.copyFrom(source);
  // The copy takes over the source's capacity too, so its own single slot does not limit what it
  // receives.
  EXPECT_EQ(copy.capacity(), 3u);
  copy.push(9);
  EXPECT_EQ(copy.values().toList(), (Doubles{3, 4, 9}));
  EXPECT_EQ(source.values().toList(), (Doubles{2, 3, 4}));
}

TEST(SmoothType, NamesInTheStoredOrder) {
  EXPECT_EQ(enumCount<SmoothType>(), 15u);
  EXPECT_EQ(enumName(SmoothType::sma), "sma");
  EXPECT_EQ(enumName(SmoothType::swma), "swma");
  EXPECT_EQ(enumName(SmoothType::alma), "alma");
  // Inserting or moving a kind ahead of tenkan shifts this number and fails here.
  EXPECT_EQ(static_cast<int>(SmoothType::tenkan), 12);
  EXPECT_EQ(enumText(SmoothType::ehma), "SmoothType.ehma");
  EXPECT_EQ(enumFromName<SmoothType>("tema"), SmoothType::tema);
  EXPECT_FALSE(enumFromName<SmoothType>("SMA").has_value());
}

}  // namespace
}  // namespace zedevid
