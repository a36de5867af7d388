#include "domain/candles/market_data_integrity_auditor.h"

#include <algorithm>
#include <cmath>

#include "domain/core/number_text.h"

namespace zedevid {
namespace {

// Non-finite values are as impossible as non-positive prices.
bool isPositivePrice(double v) { return std::isfinite(v) && v > 0; }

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
    kept.emplace_back(c.openTime().toUtc(), c.closeTime().toUtc(), c.open(), hi, lo, c.close(), c.volume(), c.ask(),
                      c.bid());
  }

  std::stable_sort(kept.begin(), kept.end(),
                   [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); });

  std::int64_t duplicates = 0;
  std::vector<Candle> unique;
  unique.reserve(kept.size());
  for (const Candle& c : kept) {
    if (!unique.empty() && unique.back().openTime() == c.openTime()) {
      ++duplicates;
      if (c.volume() >= unique.back().volume()) unique.back() = c;
    } else {
      unique.push_back(c);
    }
  }

  const auto valid = static_cast<std::int64_t>(unique.size());
  std::int64_t gaps = 0;
  if (valid >= 2) {
    const double limitMs = 1.5 * static_cast<double>(resolutionDuration(resolution).count() / 1000);
    for (std::size_t i = 1; i < unique.size(); ++i) {
      const DateTime& from = unique[i - 1].openTime();
      const DateTime& to = unique[i].openTime();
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
    ranges.reserve(unique.size());
    for (const Candle& c : unique) ranges.push_back(c.high() - c.low());
    std::sort(ranges.begin(), ranges.end());
    const double median = ranges[ranges.size() / 2];
    if (median > 0) {
      for (const Candle& c : unique) {
        if (c.high() - c.low() > 10 * median && c.volume() <= 0.01) ++outliers;
      }
    }
  }

  MarketDataIntegrityReport report(static_cast<std::int64_t>(candles.size()), valid, duplicates, repaired, discarded,
                                   continuity, gaps, outliers);
  return {std::move(unique), report};
}

}  // namespace zedevid
