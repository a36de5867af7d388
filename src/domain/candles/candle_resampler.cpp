#include "domain/candles/candle_resampler.h"

#include <algorithm>
#include <optional>

namespace zedevid {
namespace {

struct Bar {
  DateTime openTime;
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  double volume = 0;
  std::optional<double> ask;
  std::optional<double> bid;

  void take(const Candle& c) {
    if (c.high() > high) high = c.high();
    if (c.low() < low) low = c.low();
    close = c.close();
    ask = c.ask();
    bid = c.bid();
    volume += c.volume();
  }
};

bool earlier(const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); }

}  // namespace

std::vector<Candle> CandleResampler::resample(std::span<const Candle> candles, Resolution resolution,
                                              bool isForexOrCfd) {
  if (candles.empty()) return {};

  // Downloads and caches are nearly always in order already; only a disordered input is copied.
  std::vector<Candle> sortedCopy;
  std::span<const Candle> sorted = candles;
  if (!std::is_sorted(candles.begin(), candles.end(), earlier)) {
    sortedCopy.assign(candles.begin(), candles.end());
    std::stable_sort(sortedCopy.begin(), sortedCopy.end(), earlier);
    sorted = sortedCopy;
  }

  // Bars of sorted input are contiguous and their keys ascend, so a candle belongs to the current
  // bar or opens a new one. Only the forex rule can step a key back (at the spring clock change);
  // such a key is looked up among the earlier bars.
  std::vector<Bar> bars;
  std::size_t current = 0;
  auto openBar = [&bars](const DateTime& key, const Candle& c) {
    Bar bar;
    bar.openTime = key;
    bar.open = c.open();
    bar.high = c.high();
    bar.low = c.low();
    bar.close = c.close();
    bar.volume = 0.0 + c.volume();
    bar.ask = c.ask();
    bar.bid = c.bid();
    bars.push_back(bar);
  };
  DateTime latestKey;
  for (const Candle& c : sorted) {
    const DateTime key = anchorCandleTime(resolution, c.openTime(), isForexOrCfd);
    if (!bars.empty() && bars[current].openTime == key) {
      bars[current].take(c);
    } else if (bars.empty() || key.isAfter(latestKey)) {
      latestKey = key;
      current = bars.size();
      openBar(key, c);
    } else {
      auto it = std::find_if(bars.rbegin(), bars.rend(), [&key](const Bar& b) { return b.openTime == key; });
      if (it != bars.rend()) {
        current = static_cast<std::size_t>(bars.rend() - it) - 1;
        bars[current].take(c);
      } else {
        current = bars.size();
        openBar(key, c);
      }
    }
  }

  // Keys normally appear in ascending order; the result is oldest first in any case.
  if (!std::is_sorted(bars.begin(), bars.end(),
                      [](const Bar& a, const Bar& b) { return a.openTime.isBefore(b.openTime); })) {
    std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.openTime.isBefore(b.openTime); });
  }

  const Duration length = resolutionDuration(resolution);
  std::vector<Candle> out;
  out.reserve(bars.size());
  for (const Bar& b : bars) {
    out.emplace_back(b.openTime, b.openTime.add(length), b.open, b.high, b.low, b.close, b.volume, b.ask, b.bid);
  }
  return out;
}

std::vector<Candle> CandleResampler::resampleWholeBuckets(std::span<const Candle> candles, Resolution resolution,
                                                          bool isForexOrCfd, const DateTime& now) {
  std::vector<Candle> buckets = resample(candles, resolution, isForexOrCfd);
  if (buckets.empty()) return buckets;
  const auto first = std::min_element(candles.begin(), candles.end(), earlier);
  if (!first->openTime().isAtSameMomentAs(buckets.front().openTime())) buckets.erase(buckets.begin());
  if (!buckets.empty()) {
    // Half a bar past the last bucket's length lands inside the next bucket, also for months of 28 to 31 days.
    const Duration length = resolutionDuration(resolution);
    const DateTime next =
        anchorCandleTime(resolution, buckets.back().openTime().add(length + length / 2), isForexOrCfd);
    if (now.isBefore(next)) buckets.pop_back();
  }
  return buckets;
}

}  // namespace zedevid
