#pragma once

// The candle history the rest of the program asks for: charts (first page, older pages, gaps after
// a reconnection) and backtests. It never fails; a series made up for want of any source is flagged
// `synthetic`, and callers show "no data" or refuse it rather than treat it as prices.

#include <memory>

#include "app/features/market_data/data/candle_repository.h"

namespace zedevid {

class CandleService {
 public:
  explicit CandleService(std::shared_ptr<CandleRepository> repository) : repository_(std::move(repository)) {}

  struct Range {
    std::optional<std::string> distributorId;
    std::optional<DateTime> from;
    std::optional<DateTime> to;
  };

  void fetchHistory(SupportedBroker broker, const std::string& epic, int count, Resolution resolution,
                    CandleRepository::Done done, const Range& range = {}) {
    repository_->fetchHistory(broker, range.distributorId, epic, range.from, count, resolution, range.to,
                              std::move(done));
  }

 private:
  std::shared_ptr<CandleRepository> repository_;
};

}  // namespace zedevid
