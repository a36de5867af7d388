// Window extremes against a plain scan from the oldest value (which keeps the oldest of equal
// values): the block extreme and the history pass's chunked extreme on their own, pushed values with many ties and both zeros, and the
// highest-high and lowest-low calculators (apart and over one window, of one value or of highs and
// lows) on random bars with gaps (values that are no number) and replacements of the forming bar,
// for lengths from 1; the block pair against both scans.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "domain/indicators/rolling/chunked_extreme.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "window_scans.h"

namespace zedevid::testing {
namespace {

// Same value and, for zeros, same sign.
::testing::AssertionResult sameValueAndSign(double a, double b) {
  if (a == b && std::signbit(a) == std::signbit(b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " (sign " << std::signbit(a) << ") vs " << b << " (sign "
                                       << std::signbit(b) << ")";
}

template <typename Better>
void blockAgreesWithTheScan(std::size_t window, std::uint32_t seed, const char* name) {
  std::mt19937 rng(seed);
  // Few distinct values, so that ties are everywhere; -0.0 and 0.0 tell which of a tie is kept.
  const double choices[] = {-1.0, -0.0, 0.0, 1.0, 2.0, 2.0};
  std::uniform_int_distribution<int> pick(0, 5);
  rolling_detail::BlockExtreme<Better> block(window);
  std::vector<double> pushed;
  for (int i = 0; i < 400; ++i) {
    const double probe = choices[pick(rng)];
    // The window's extreme combined with a newer value, as the calculators ask it.
    std::vector<double> withProbe;
    const std::size_t held = std::min(pushed.size(), window);
    withProbe.assign(pushed.end() - static_cast<std::ptrdiff_t>(held), pushed.end());
    withProbe.push_back(probe);
    ASSERT_TRUE(sameValueAndSign(block.with(probe), scanExtreme<Better>(withProbe, 0))) << name << " window " << window << " push " << i;
    ASSERT_EQ(block.empty(), held == 0) << name << " window " << window << " push " << i;
    if (held > 0) {
      ASSERT_TRUE(sameValueAndSign(block.extreme(), scanExtreme<Better>(pushed, pushed.size() - held)))
          << name << " window " << window << " push " << i;
    }
    const double v = choices[pick(rng)];
    block.push(v);
    pushed.push_back(v);
    if (i == 250) {
      // A cleared block starts over.
      block.clear();
      pushed.clear();
    }
  }
}

TEST(BlockExtreme, AgreesWithTheScanForEveryWindow) {
  for (const std::size_t window : {0u, 1u, 2u, 3u, 7u, 19u, 64u}) {
    blockAgreesWithTheScan<rolling_detail::Greater>(window, 7 + static_cast<std::uint32_t>(window), "highest");
    blockAgreesWithTheScan<rolling_detail::Less>(window, 11 + static_cast<std::uint32_t>(window), "lowest");
  }
}

template <typename Better>
void chunkedAgreesWithTheScan(std::size_t window, std::uint32_t seed, const char* name) {
  std::mt19937 rng(seed);
  // Ties everywhere, both zeros, and values that are no number (as the oldest one, the result).
  const double choices[] = {-1.0, -0.0, 0.0, 1.0, 2.0, 2.0, std::nan("")};
  std::uniform_int_distribution<int> pick(0, 6);
  rolling_detail::ChunkedExtreme<Better> chunked(window);
  std::vector<double> pushed;
  for (int i = 0; i < 400; ++i) {
    const double v = choices[pick(rng)];
    pushed.push_back(v);
    const double got = chunked.push(v);
    if (pushed.size() < window) continue;
    const double expected = scanExtreme<Better>(pushed, pushed.size() - window);
    if (std::isnan(expected)) {
      ASSERT_TRUE(std::isnan(got)) << name << " window " << window << " push " << i;
    } else {
      ASSERT_TRUE(sameValueAndSign(got, expected)) << name << " window " << window << " push " << i;
    }
  }
}

TEST(ChunkedExtreme, AgreesWithTheScanForEveryWindow) {
  for (const std::size_t window : {1u, 2u, 3u, 7u, 19u, 64u}) {
    chunkedAgreesWithTheScan<rolling_detail::Greater>(window, 5 + static_cast<std::uint32_t>(window), "highest");
    chunkedAgreesWithTheScan<rolling_detail::Less>(window, 13 + static_cast<std::uint32_t>(window), "lowest");
  }
}

// Both sides of one block pair against their scans, with highs and lows that differ and ties on
// each side (zeros of both signs among them).
TEST(BlockRange, BothSidesAgreeWithTheirScansForEveryWindow) {
  const double choices[] = {-1.0, -0.0, 0.0, 1.0, 2.0, 2.0};
  for (const std::size_t window : {0u, 1u, 2u, 3u, 7u, 19u, 64u}) {
    std::mt19937 rng(23 + static_cast<std::uint32_t>(window));
    std::uniform_int_distribution<int> pick(0, 5);
    rolling_detail::BlockRange block(window);
    std::vector<double> highs;
    std::vector<double> lows;
    for (int i = 0; i < 400; ++i) {
      const double probeHigh = choices[pick(rng)];
      const double probeLow = choices[pick(rng)];
      const std::size_t held = std::min(highs.size(), window);
      std::vector<double> h(highs.end() - static_cast<std::ptrdiff_t>(held), highs.end());
      std::vector<double> l(lows.end() - static_cast<std::ptrdiff_t>(held), lows.end());
      h.push_back(probeHigh);
      l.push_back(probeLow);
      ASSERT_EQ(block.empty(), held == 0) << "window " << window << " push " << i;
      ASSERT_TRUE(sameValueAndSign(block.highestWith(probeHigh), scanExtreme<rolling_detail::Greater>(h, 0)))
          << "window " << window << " push " << i;
      ASSERT_TRUE(sameValueAndSign(block.lowestWith(probeLow), scanExtreme<rolling_detail::Less>(l, 0)))
          << "window " << window << " push " << i;
      const double high = choices[pick(rng)];
      const double low = choices[pick(rng)];
      block.push(high, low);
      highs.push_back(high);
      lows.push_back(low);
      if (i == 250) {
        block.clear();
        highs.clear();
        lows.clear();
      }
    }
  }
}

template <typename Calc, typename Better>
void calculatorAgreesWithTheScan(const char* name) {
  for (const int length : {1, 2, 3, 5, 20}) {
    Calc calc(length);
    ExtremeByScan<Better> scan(length);
    const std::vector<Add> adds = randomAdds(static_cast<std::uint32_t>(length) * 31, 600);
    std::size_t withValue = 0;
    for (std::size_t i = 0; i < adds.size(); ++i) {
      calc.add(ValueInput{adds[i].isNew, adds[i].value});
      const std::optional<double> expected = scan.add(adds[i].isNew, adds[i].value);
      ASSERT_EQ(calc.currentValue(), expected) << name << " length " << length << " add " << i;
      if (expected) ++withValue;
    }
    EXPECT_GT(withValue, adds.size() / 2) << name << " length " << length;  // not vacuous
  }
}

TEST(WindowExtremes, HighestAndLowestAgreeWithTheScanThroughGapsAndReplacements) {
  calculatorAgreesWithTheScan<RollingHighestHigh, rolling_detail::Greater>("highest high");
  calculatorAgreesWithTheScan<RollingLowestLow, rolling_detail::Less>("lowest low");
}

// One window for both extremes gives what the two scans give, and a copy continues as the original.
TEST(WindowExtremes, OneWindowRangeAgreesWithBothScansThroughGapsAndReplacements) {
  for (const int length : {1, 2, 3, 5, 20, 50}) {
    RollingWindowRange range(length);
    ExtremeByScan<rolling_detail::Greater> highest(length);
    ExtremeByScan<rolling_detail::Less> lowest(length);
    const std::vector<Add> adds = randomAdds(static_cast<std::uint32_t>(length) * 17 + 3, 800);
    std::size_t withValue = 0;
    for (std::size_t i = 0; i < adds.size(); ++i) {
      range.add(ValueInput{adds[i].isNew, adds[i].value});
      const std::optional<double> high = highest.add(adds[i].isNew, adds[i].value);
      const std::optional<double> low = lowest.add(adds[i].isNew, adds[i].value);
      ASSERT_EQ(range.highest(), high) << "length " << length << " add " << i;
      ASSERT_EQ(range.lowest(), low) << "length " << length << " add " << i;
      if (high && low && *high != *low) ++withValue;
      if (i == 500) {
        RollingWindowRange copy = range;
        copy.add(ValueInput{true, 1.5});
        range.add(ValueInput{true, 1.5});
        highest.add(true, 1.5);
        lowest.add(true, 1.5);
        ASSERT_EQ(copy.highest(), range.highest()) << "length " << length;
        ASSERT_EQ(copy.lowest(), range.lowest()) << "length " << length;
      }
    }
    if (length > 1) {
      EXPECT_GT(withValue, adds.size() / 3) << "length " << length;  // not vacuous
    }
    range.clear();
    EXPECT_FALSE(range.highest());
    EXPECT_FALSE(range.lowest());
  }
}

// The pair form: the highest of the highs and the lowest of the lows, as the two calculators fed
// them apart give them, a bar where either is no number being a gap for both.
TEST(WindowExtremes, TheRangeOfHighsAndLowsAgreesWithBothScansThroughGapsAndReplacements) {
  for (const int length : {1, 2, 3, 5, 20, 50}) {
    RollingWindowRange range(length);
    ExtremeByScan<rolling_detail::Greater> highest(length);
    ExtremeByScan<rolling_detail::Less> lowest(length);
    const std::vector<Add> adds = randomAdds(static_cast<std::uint32_t>(length) * 13 + 5, 800);
    std::mt19937 rng(static_cast<std::uint32_t>(length));
    std::uniform_int_distribution<int> spread(0, 3);
    std::size_t withValue = 0;
    for (std::size_t i = 0; i < adds.size(); ++i) {
      // Quarter steps above and below, so that the highest high and the lowest low come from
      // different bars; now and then only one side is no number.
      double high = adds[i].value + 0.25 * spread(rng);
      double low = adds[i].value - 0.25 * spread(rng);
      const int oneSide = spread(rng);
      if (i % 37 == 0) (oneSide < 2 ? high : low) = std::nan("");
      const bool gap = !std::isfinite(high) || !std::isfinite(low);
      range.add(adds[i].isNew, high, low);
      const std::optional<double> h = highest.add(adds[i].isNew, gap ? std::nan("") : high);
      const std::optional<double> l = lowest.add(adds[i].isNew, gap ? std::nan("") : low);
      ASSERT_EQ(range.highest(), h) << "length " << length << " add " << i;
      ASSERT_EQ(range.lowest(), l) << "length " << length << " add " << i;
      ASSERT_EQ(range.ready(), h.has_value()) << "length " << length << " add " << i;
      if (h && l && *h != *l) ++withValue;
    }
    EXPECT_GT(withValue, adds.size() / 3) << "length " << length;  // not vacuous
  }
}

}  // namespace
}  // namespace zedevid::testing
