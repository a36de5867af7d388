#include "domain/candles/market_data_integrity_auditor.h"

#include <algorithm>
#include <cmath>

#include "domain/core/number_text.h"

namespace zedevid {
namespace {

// Non-finite values are as impossible as non-positive prices.
bool isPositivePrice(double v) { return std::isfinite(v) && v > 0; }

// Continuity, gaps and outliers of a sanitised list (ascending, one candle per open time).
MarketDataIntegrityReport measure(std::span<const Candle> kept, Resolution resolution, bool ignoreWeekendGaps,
                                  std::int64_t total, std::int64_t duplicates, std::int64_t repaired,
                                  std::int64_t discarded) {
  const auto valid = static_cast<std::int64_t>(kept.size());
  std::int64_t gaps = 0;
  if (valid >= 2) {
    const double limitMs = 1.5 * static_cast<double>(resolutionDuration(resolution).count() / 1000);
    for (std::size_t i = 1; i < kept.size(); ++i) {
      const DateTime& from = kept[i - 1].openTime();
      const DateTime& to = kept[i].openTime();
      const std::int64_t stepMs = to.millisecondsSinceEpoch() - from.millisecondsSinceEpoch();
      if (static_cast<double>(stepMs) <= limitMs) continue;
      if (ignoreWeekendGaps && from.weekday() == 5 && (to.weekday() == 7 || to.weekday() == 1)) continue;
      ++gaps;
    }
  }
  const double steps = static_cast<double>(std::max<std::int64_t>(valid - 1, 1));
  const double continuity = std::clamp((steps - static_cast<double>(gaps)) / steps * 100.0, 0.0, 100.0);

  std::int64_t outliers = 0;
  if (valid >= 10) {
    std::vector<double> ranges;
    ranges.reserve(kept.size());
    for (const Candle& c : kept) ranges.push_back(c.high() - c.low());
    // The element a full sort would put at count / 2 (the upper middle for an even count).
    const auto middle = ranges.begin() + static_cast<std::ptrdiff_t>(ranges.size() / 2);
    std::nth_element(ranges.begin(), middle, ranges.end());
    const double median = *middle;
    if (median > 0) {
      for (const Candle& c : kept) {
        if (c.high() - c.low() > 10 * median && c.volume() <= 0.01) ++outliers;
      }
    }
  }

  return MarketDataIntegrityReport(total, valid, duplicates, repaired, discarded, continuity, gaps, outliers);
}

}  // namespace

std::string MarketDataIntegrityReport::grade() const {
  if (valid_ == 0) return "Empty";
  if (continuity_ >= 99.5 && repaired_ == 0 && outliers_ == 0) return "Tier 1 (Institutional A+)";
  if (continuity_ >= 98) return "Tier 2 (High Quality A)";
  if (continuity_ >= 95) return "Tier 3 (Acceptable B)";
  return "Tier 4 (Irregular Gaps)";
}

std::string MarketDataIntegrityReport::toString() const {
  return "MarketDataIntegrityReport(total: " + std::to_string(total_) + ", valid: " + std::to_string(valid_) +
         ", duplicates: " + std::to_string(duplicates_) + ", repaired: " + std::to_string(repaired_) +
         ", discarded: " + std::to_string(discarded_) + ", outliers: " + std::to_string(outliers_) +
         ", continuity: " + toStringAsFixed(continuity_, 1) + "%, gaps: " + std::to_string(gaps_) +
         ", grade: " + grade() + ")";
}

std::pair<std::vector<Candle>, MarketDataIntegrityReport> MarketDataIntegrityAuditor::auditAndSanitize(
    std::span<const Candle> candles, Resolution resolution, bool ignoreWeekendGaps) {
  if (candles.empty()) return {std::vector<Candle>{}, MarketDataIntegrityReport(0, 0, 0, 0, 0, 100.0, 0, 0)};

  std::int64_t discarded = 0;
  std::int64_t repaired = 0;
  std::vector<Candle> kept;
  kept.reserve(candles.size());
  for (const Candle& c : candles) {
    if (!isPositivePrice(c.open()) || !isPositivePrice(c.high()) || !isPositivePrice(c.low()) ||
        !isPositivePrice(c.close()) || !std::isfinite(c.volume()) || c.volume() < 0) {
      ++discarded;
      continue;
    }
    double hi = c.high();
    double lo = c.low();
    bool corrected = false;
    if (hi < lo) {
      std::swap(hi, lo);
      corrected = true;
    }
    const double bodyTop = std::max(c.open(), c.close());
    const double bodyBottom = std::min(c.open(), c.close());
    if (hi < bodyTop) {
      hi = bodyTop;
      corrected = true;
    }
    if (lo > bodyBottom) {
      lo = bodyBottom;
      corrected = true;
    }
    if (corrected) ++repaired;
    if (!corrected && c.openTime().isUtc() && c.closeTime().isUtc()) {
      kept.push_back(c);  // the same candle; the copy spares recomputing its shape
    } else {
      kept.emplace_back(c.openTime().toUtc(), c.closeTime().toUtc(), c.open(), hi, lo, c.close(), c.volume(), c.ask(),
                        c.bid());
    }
  }

  const auto earlier = [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); };
  if (!std::is_sorted(kept.begin(), kept.end(), earlier)) std::stable_sort(kept.begin(), kept.end(), earlier);

  // In place: `taken` candles at the front, the last of them compared with the next.
  std::int64_t duplicates = 0;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (taken > 0 && kept[taken - 1].openTime() == kept[i].openTime()) {
      ++duplicates;
      if (kept[i].volume() >= kept[taken - 1].volume()) kept[taken - 1] = kept[i];
    } else {
      if (taken != i) kept[taken] = kept[i];
      ++taken;
    }
  }
  kept.resize(taken);

  MarketDataIntegrityReport report =
      measure(kept, resolution, ignoreWeekendGaps, static_cast<std::int64_t>(candles.size()), duplicates, repaired, discarded);
  return {std::move(kept), report};
}

std::optional<MarketDataIntegrityReport> MarketDataIntegrityAuditor::auditClean(std::span<const Candle> candles,
                                                                                Resolution resolution,
                                                                                bool ignoreWeekendGaps) {
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const Candle& c = candles[i];
    if (!isPositivePrice(c.open()) || !isPositivePrice(c.high()) || !isPositivePrice(c.low()) ||
        !isPositivePrice(c.close()) || !std::isfinite(c.volume()) || c.volume() < 0) {
      return std::nullopt;
    }
    if (c.high() < std::max(c.open(), c.close()) || c.low() > std::min(c.open(), c.close())) return std::nullopt;
    if (!c.openTime().isUtc() || !c.closeTime().isUtc()) return std::nullopt;
    if (i > 0 && !candles[i - 1].openTime().isBefore(c.openTime())) return std::nullopt;
  }
  const auto total = static_cast<std::int64_t>(candles.size());
  return measure(candles, resolution, ignoreWeekendGaps, total, 0, 0, 0);
}


}  // namespace zedevid
