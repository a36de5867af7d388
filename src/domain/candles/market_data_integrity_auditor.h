#pragma once

// Cleans a downloaded or imported candle list (drops impossible bars, repairs inconsistent ones,
// normalises times to UTC, sorts, removes duplicate times) and measures its quality.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"

namespace zedevid {

class MarketDataIntegrityReport {
 public:
  MarketDataIntegrityReport(std::int64_t total, std::int64_t valid, std::int64_t duplicates, std::int64_t repaired,
                            std::int64_t discarded, double continuity, std::int64_t gaps, std::int64_t outliers)
      : total_(total),
        valid_(valid),
        duplicates_(duplicates),
        repaired_(repaired),
        discarded_(discarded),
        continuity_(continuity),
        gaps_(gaps),
        outliers_(outliers) {}

  // Candles given to the audit.
  std::int64_t total() const { return total_; }
  // Candles returned.
  std::int64_t valid() const { return valid_; }
  // Candles that shared an open time with an earlier one.
  std::int64_t duplicates() const { return duplicates_; }
  // Kept candles whose high or low was corrected.
  std::int64_t repaired() const { return repaired_; }
  // Candles dropped for impossible values.
  std::int64_t discarded() const { return discarded_; }
  // Share of bar-to-bar steps without a gap, 0 to 100.
  double continuity() const { return continuity_; }
  // Steps longer than 1.5 bars.
  std::int64_t gaps() const { return gaps_; }
  // Candles with an abnormal range and no volume (counted, not removed).
  std::int64_t outliers() const { return outliers_; }

  std::string grade() const;
  std::string toString() const;

 private:
  std::int64_t total_;
  std::int64_t valid_;
  std::int64_t duplicates_;
  std::int64_t repaired_;
  std::int64_t discarded_;
  double continuity_;
  std::int64_t gaps_;
  std::int64_t outliers_;
};

class MarketDataIntegrityAuditor {
 public:
  // Returns the sanitised candles, oldest first, with the report. `ignoreWeekendGaps` is for
  // markets that close over the weekend: a step from a Friday to a Sunday or Monday is no gap.
  static std::pair<std::vector<Candle>, MarketDataIntegrityReport> auditAndSanitize(std::span<const Candle> candles,
                                                                                    Resolution resolution,
                                                                                    bool ignoreWeekendGaps);
  // The report `auditAndSanitize` gives for a list it would return unchanged (valid prices, high
  // and low around the body, UTC times, strictly ascending); nothing for any other list. Spares
  // the copy of a list that is already clean.
  static std::optional<MarketDataIntegrityReport> auditClean(std::span<const Candle> candles, Resolution resolution,
                                                             bool ignoreWeekendGaps);
};

}  // namespace zedevid
