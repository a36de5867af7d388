// The ring of committed window values against a plain deque, and the running sums built on it
// against plain scans: through warm-up, wrap-around, gaps, live replacements, resizes and the
// periodic re-add, at window lengths from 1 to a few hundred.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <vector>

#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "window_scans.h"

namespace zedevid::testing {
namespace {

const std::size_t kRingLengths[] = {1, 2, 3, 20, 200};

bool sameRingBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every read of the ring against the deque that holds the same values, oldest first.
void expectRingHolds(const rolling_detail::ValueRing& ring, const std::deque<double>& model, std::size_t capacity) {
  ASSERT_EQ(ring.capacity(), capacity);
  ASSERT_EQ(ring.size(), model.size());
  ASSERT_EQ(ring.empty(), model.empty());
  ASSERT_EQ(ring.full(), model.size() == capacity);
  // A filling ring's next slot is unused and holds +0.0, which running sums rely on.
  const double out = ring.nextOut();
  if (ring.full()) {
    ASSERT_TRUE(sameRingBits(out, model.front()));
  } else {
    ASSERT_TRUE(sameRingBits(out, 0.0));
  }
  if (!model.empty()) {
    ASSERT_EQ(ring.oldest(), model.front());
  }
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(ring.fromOldest(i), model[i]) << i;
    ASSERT_EQ(ring.fromNewest(i), model[model.size() - 1 - i]) << i;
  }
  for (std::size_t from = 0; from <= model.size() + 1; ++from) {
    std::vector<double> seen;
    ring.forEachFromOldest(from, [&seen](double v) { seen.push_back(v); });
    const std::vector<double> expected(model.begin() + static_cast<std::ptrdiff_t>(std::min(from, model.size())),
                                       model.end());
    ASSERT_EQ(seen, expected) << "from " << from;
  }
  double total = 0.0;
  for (double v : model) total += v;
  ASSERT_TRUE(sameRingBits(ring.sum(), total));
}

TEST(ValueRing, AgreesWithAPlainDequeThroughPushesResizesAndClears) {
  for (const std::size_t capacity : kRingLengths) {
    SCOPED_TRACE(capacity);
    std::mt19937 rng(static_cast<std::uint32_t>(capacity));
    std::normal_distribution<double> value(0.0, 1e3);
    rolling_detail::ValueRing ring(capacity);
    std::deque<double> model;
    std::size_t current = capacity;
    auto push = [&](int count) {
      for (int k = 0; k < count; ++k) {
        const double v = value(rng);
        ring.push(v);
        model.push_back(v);
        if (model.size() > current) model.pop_front();
        expectRingHolds(ring, model, current);
        if (::testing::Test::HasFatalFailure()) return;
      }
    };
    // Filling, then several times round so that the oldest sits at every slot.
    push(static_cast<int>(3 * capacity + 5));
    // A larger ring keeps every value and fills on; a smaller one keeps the newest.
    for (const std::size_t next : {capacity + 7, std::max<std::size_t>(capacity / 2, 1), capacity}) {
      ring.resize(next);
      current = next;
      while (model.size() > current) model.pop_front();
      expectRingHolds(ring, model, current);
      push(static_cast<int>(2 * current + 3));
    }
    ring.clear();
    model.clear();
    expectRingHolds(ring, model, current);
    push(static_cast<int>(current + 2));
  }
}

TEST(ValueRing, ResizingAFilledRingLeavesTheSlotsBeyondItsValuesAtZero) {
  rolling_detail::ValueRing ring(4);
  for (double v : {5.0, -6.0, 7.0, 8.0, 9.0}) ring.push(v);
  ring.resize(8);
  EXPECT_TRUE(sameRingBits(ring.nextOut(), 0.0));
  for (double v : {1.0, 2.0, 3.0, 4.0}) {
    ring.push(v);
    if (!ring.full()) {
      EXPECT_TRUE(sameRingBits(ring.nextOut(), 0.0));
    }
  }
  EXPECT_TRUE(ring.full());
  EXPECT_EQ(ring.nextOut(), -6.0);
}

// The calculators' bar protocol around a plain scan: a new bar (or a replacement before any bar)
// commits the held value when it was finite; the value is the sum of the newest committed values
// and the held one, `length` of them at most.
class RingSumByScan {
 public:
  explicit RingSumByScan(std::size_t length) : length_(length) {}

  void add(bool isNew, double x) {
    if (isNew || !open_) {
      if (pending_) committed_.push_back(*pending_);
      open_ = true;
    }
    pending_ = std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
  }
  std::optional<double> sum() const {
    if (!pending_) return std::nullopt;
    double s = 0.0;
    const std::size_t k = std::min(committed_.size(), length_ - 1);
    for (std::size_t i = committed_.size() - k; i < committed_.size(); ++i) s += committed_[i];
    return s + *pending_;
  }
  std::size_t count() const { return std::min(committed_.size() + (pending_ ? 1 : 0), length_); }

 private:
  std::size_t length_;
  std::vector<double> committed_;
  std::optional<double> pending_;
  bool open_ = false;
};

// Quarters near 100 add up exactly, so the running sums (corrected by differences, re-added now
// and then) must give the scan's sums bit for bit at every bar.
TEST(RollingSum, QuartersGiveTheScannedSumThroughGapsAndReplacements) {
  for (const std::size_t length : kRingLengths) {
    SCOPED_TRACE(length);
    const int n = static_cast<int>(length);
    RollingSum sum(n);
    RollingSMA sma(n);
    RollingMeanStDev bands(n);
    RingSumByScan scan(length);
    const std::vector<Add> adds = randomAdds(static_cast<std::uint32_t>(40 + length), 3000);
    for (std::size_t i = 0; i < adds.size(); ++i) {
      const ValueInput in{adds[i].isNew, adds[i].value};
      sum.add(in);
      sma.add(in);
      bands.add(in);
      scan.add(in.isNewCandle, in.value);
      const std::optional<double> expected = scan.sum();
      ASSERT_EQ(sum.currentValue().has_value(), expected.has_value()) << i;
      ASSERT_EQ(sum.count(), scan.count()) << i;
      const bool full = expected && scan.count() == length;
      ASSERT_EQ(sma.currentValue().has_value(), full) << i;
      ASSERT_EQ(sma.meanReading().present, full) << i;
      ASSERT_EQ(bands.mean().has_value(), full) << i;
      if (!expected) continue;
      ASSERT_TRUE(sameRingBits(*sum.currentValue(), *expected)) << i;
      if (!full) continue;
      const double mean = *expected / static_cast<double>(length);
      ASSERT_TRUE(sameRingBits(*sma.currentValue(), mean)) << i;
      ASSERT_TRUE(sameRingBits(sma.meanReading().value, mean)) << i;
      ASSERT_TRUE(sameRingBits(*bands.mean(), mean)) << i;
    }
  }
}

// While 1e17 is in the window the small values round away; corrections by difference keep that
// error after it has left, until the window is re-added on the commit that completes
// max(length, 1024) commits. From that bar on the sums are the scan's again.
TEST(RollingSum, AReAddOnItsClockEndsTheErrorAHugeValueLeft) {
  for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{20}, std::size_t{200},
                                   std::size_t{1500}}) {
    SCOPED_TRACE(length);
    const std::size_t interval = std::max<std::size_t>(length, 1024);
    // The first re-add whose window no longer holds the huge first value: bar i commits bar i - 1
    // and then holds bars i - length to i - 1.
    std::size_t clean = interval;
    while (clean <= length) clean += interval;
    RollingSum sum(static_cast<int>(length));
    RingSumByScan scan(length);
    const std::size_t bars = clean + 2 * length + 10;
    for (std::size_t i = 0; i < bars; ++i) {
      const double x = i == 0 ? 1e17 : static_cast<double>(i % 7 + 1) + 0.25 * static_cast<double>(i % 3);
      sum.add(ValueInput{true, x});
      scan.add(true, x);
      const bool exact = sameRingBits(*sum.currentValue(), *scan.sum());
      if (i >= clean) {
        ASSERT_TRUE(exact) << i;
      } else if (i > length && length >= 2) {
        // Between the huge value's leaving and the re-add the lost values stay lost.
        ASSERT_FALSE(exact) << i;
      }
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
