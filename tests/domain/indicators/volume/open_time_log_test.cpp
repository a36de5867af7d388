// The append-only log of open times and its views: every size across the chunk boundaries reads
// back what was pushed, a view keeps what it held while the log grows, is cleared or is copied, and
// a copy appends without touching the original's slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "domain/indicators/volume/open_time_log.h"

namespace zedevid::testing {
namespace {

std::vector<std::int64_t> itemsOf(const OpenTimeSet& set) { return std::vector<std::int64_t>(set.begin(), set.end()); }

std::vector<std::int64_t> ramp(std::int64_t from, std::size_t count) {
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(from + 10 * static_cast<std::int64_t>(i));
  return out;
}

// Sizes around the ends of the first chunks (64, 64 + 128, 64 + 128 + 256 times).
const std::vector<std::size_t> kSizes{0, 1, 63, 64, 65, 191, 192, 193, 447, 448, 449, 1000};

TEST(OpenTimeLog, ViewsOfEverySizeReadBackWhatWasPushedAndKeepIt) {
  const std::vector<std::int64_t> times = ramp(1'000, 1000);
  OpenTimeLog log;
  std::vector<OpenTimeSet> views;
  std::size_t pushed = 0;
  for (const std::size_t size : kSizes) {
    while (pushed < size) log.push(times[pushed++]);
    ASSERT_EQ(log.size(), size);
    views.push_back(log.view());
  }
  for (std::size_t v = 0; v < kSizes.size(); ++v) {
    const std::vector<std::int64_t> expected(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(kSizes[v]));
    EXPECT_EQ(itemsOf(views[v]), expected) << kSizes[v];
    ASSERT_EQ(views[v].end() - views[v].begin(), static_cast<std::ptrdiff_t>(kSizes[v]));
    // Random access, as the readers' binary searches use it.
    if (kSizes[v] > 0) {
      EXPECT_EQ(views[v].back(), expected.back()) << kSizes[v];
      const std::int64_t probe = expected[expected.size() / 2];
      EXPECT_TRUE(std::binary_search(views[v].begin(), views[v].end(), probe)) << kSizes[v];
      EXPECT_FALSE(std::binary_search(views[v].begin(), views[v].end(), probe + 1)) << kSizes[v];
    }
  }
}

TEST(OpenTimeLog, TheFormingTimeLivesInTheViewOnly) {
  OpenTimeLog log;
  log.push(5);
  const OpenTimeSet withTail = log.view(9);
  EXPECT_EQ(itemsOf(withTail), (std::vector<std::int64_t>{5, 9}));
  EXPECT_EQ(log.size(), 1u);
  log.push(7);  // the forming time was withdrawn and another committed
  EXPECT_EQ(itemsOf(withTail), (std::vector<std::int64_t>{5, 9}));
  EXPECT_EQ(itemsOf(log.view()), (std::vector<std::int64_t>{5, 7}));
  EXPECT_EQ(withTail, (OpenTimeSet{5, 9}));
  EXPECT_FALSE(withTail == log.view());
}

TEST(OpenTimeLog, ACopyAndItsOriginalAppendApart) {
  // At a chunk's end, inside a chunk and inside a later one; with room made ahead for both or neither.
  for (const std::size_t size : {std::size_t{0}, std::size_t{64}, std::size_t{100}, std::size_t{300}}) {
    for (const std::size_t reserved : {std::size_t{0}, std::size_t{1000}}) {
      SCOPED_TRACE(reserved);
      OpenTimeLog original;
      for (const std::int64_t t : ramp(0, size)) original.push(t);
      original.reserve(reserved);
      const OpenTimeSet before = original.view();
      OpenTimeLog copy = original;
      copy.reserve(reserved);
      for (const std::int64_t t : ramp(1'000'000, 200)) original.push(t);
      for (const std::int64_t t : ramp(2'000'000, 200)) copy.push(t);

      std::vector<std::int64_t> expectedOriginal = ramp(0, size);
      std::vector<std::int64_t> expectedCopy = expectedOriginal;
      for (const std::int64_t t : ramp(1'000'000, 200)) expectedOriginal.push_back(t);
      for (const std::int64_t t : ramp(2'000'000, 200)) expectedCopy.push_back(t);
      EXPECT_EQ(itemsOf(original.view()), expectedOriginal) << size;
      EXPECT_EQ(itemsOf(copy.view()), expectedCopy) << size;
      EXPECT_EQ(itemsOf(before), ramp(0, size)) << size;
    }
  }
}

TEST(OpenTimeLog, ClearingLeavesEarlierViewsWhole) {
  OpenTimeLog log;
  for (const std::int64_t t : ramp(0, 70)) log.push(t);
  const OpenTimeSet before = log.view();
  log.clear();
  EXPECT_TRUE(log.view().empty());
  EXPECT_FALSE(log.back().has_value());
  for (const std::int64_t t : ramp(500, 70)) log.push(t);
  EXPECT_EQ(itemsOf(before), ramp(0, 70));
  EXPECT_EQ(itemsOf(log.view()), ramp(500, 70));
  EXPECT_EQ(log.back(), std::optional<std::int64_t>(500 + 690));
}

}  // namespace
}  // namespace zedevid::testing
