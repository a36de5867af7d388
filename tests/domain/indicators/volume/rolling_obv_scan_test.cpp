// On-balance volume with its smoothing options on random candles with gaps (closes that are no
// number) and replacing ticks, against the published formula by a plain scan of the bars: the
// running signed volume, a simple average of its last `length` values and population-deviation
// bands around it, for lengths from 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/volume/rolling_volume_flows.h"

namespace zedevid::testing {
namespace {

struct Tick {
  bool isNew;
  double close;
  double volume;
};

std::vector<Tick> randomTicks(std::uint32_t seed, int bars) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::uniform_real_distribution<double> volume(0.0, 1000.0);
  std::uniform_int_distribution<int> ticks(0, 2);
  std::uniform_int_distribution<int> gap(0, 15);
  std::vector<Tick> out;
  double price = 100;
  for (int b = 0; b < bars; ++b) {
    const int n = ticks(rng);
    for (int t = 0; t <= n; ++t) {
      const double close = gap(rng) == 0 ? std::nan("") : std::round((price + step(rng)) * 2) / 2;  // equal closes
      out.push_back({t == 0, close, std::round(volume(rng))});
    }
    price += step(rng);
  }
  return out;
}

Candle rollingObvScanCandleOf(std::size_t bar, double close, double volume) {
  const DateTime t = DateTime::utc(2024, 3, 4).add(minutes(static_cast<std::int64_t>(bar)));
  return Candle(t, t.add(minutes(1)), close, close, close, close, volume);
}

bool rollingObvScanNear(std::optional<double> a, std::optional<double> b, double scale) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::abs(*a - *b) <= 1e-9 * scale;
}

TEST(OnBalanceVolume, AgreesWithAScanThroughGapsAndReplacements) {
  for (const std::string& maType : {std::string("None"), std::string("SMA"), std::string("SMA + Bollinger Bands")}) {
    for (const int length : {1, 2, 5, 20}) {
      RollingOBV calc(length, maType, 2.0);
      CandlesFeed feed(1024);
      const std::vector<Tick> ticks = randomTicks(static_cast<std::uint32_t>(length) * 13 + 1, 400);
      std::vector<double> finalObv;  // of the bars before the forming one
      double previousClose = std::nan("");
      double formingClose = std::nan("");
      double formingObv = 0.0;
      std::size_t bar = 0;
      std::size_t bands = 0;
      for (std::size_t i = 0; i < ticks.size(); ++i) {
        const Tick& t = ticks[i];
        if (t.isNew && i > 0) {
          ++bar;
          finalObv.push_back(formingObv);
          previousClose = formingClose;
        }
        feed.onNewCandle(rollingObvScanCandleOf(bar, t.close, t.volume), Resolution::MINUTE);
        const ObvResult& r = calc.add(FeedIndexInput{feed, 0, t.isNew});

        // The scan: the volume signed by the close against the previous bar's close (no number
        // on either side counts as no move), added to the previous bar's line.
        const double base = finalObv.empty() ? 0.0 : finalObv.back();
        double obv = base;
        if (bar > 0 && t.close > previousClose) obv = base + t.volume;
        if (bar > 0 && t.close < previousClose) obv = base - t.volume;
        formingObv = obv;
        formingClose = t.close;
        ASSERT_EQ(r.obv, obv) << maType << " length " << length << " tick " << i;

        std::optional<double> ma, upper, lower;
        const auto len = static_cast<std::size_t>(length);
        if (maType != "None" && finalObv.size() + 1 >= len) {
          std::vector<double> window(finalObv.end() - static_cast<std::ptrdiff_t>(len - 1), finalObv.end());
          window.push_back(obv);
          double mean = 0;
          for (const double v : window) mean += v;
          mean /= static_cast<double>(len);
          ma = mean;
          if (maType == "SMA + Bollinger Bands") {
            double squares = 0;
            for (const double v : window) squares += (v - mean) * (v - mean);
            const double sigma = std::sqrt(squares / static_cast<double>(len));
            upper = mean + 2 * sigma;
            lower = mean - 2 * sigma;
          }
        }
        double scale = 1.0;
        for (const double v : finalObv) scale = std::max(scale, std::abs(v));
        ASSERT_TRUE(rollingObvScanNear(r.smoothingMa, ma, scale)) << maType << " length " << length << " tick " << i;
        ASSERT_TRUE(rollingObvScanNear(r.bbUpper, upper, scale)) << maType << " length " << length << " tick " << i;
        ASSERT_TRUE(rollingObvScanNear(r.bbLower, lower, scale)) << maType << " length " << length << " tick " << i;
        if (upper) ++bands;
      }
      EXPECT_EQ(bands > 0, maType == "SMA + Bollinger Bands") << maType << " length " << length;
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
