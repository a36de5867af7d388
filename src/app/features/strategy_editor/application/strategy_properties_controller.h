#pragma once

// The writes of a strategy's Properties tab: the whole form in one update of the strategy row, then
// the market's and the strategy's entries read again. One state for every write of the tab: idle,
// saving or failed. The writes of one strategy go one at a time; a save asked while one runs waits,
// and a newer one replaces it, so only the newest pending state is written next. Loop thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "domain/core/exceptions/result.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {

class StrategyBuilderStore;

struct PropertiesSaveState {
  enum class Kind { idle, saving, failed };
  Kind kind = Kind::idle;
  AppExceptionPtr error;
  bool operator==(const PropertiesSaveState&) const = default;
};

class StrategyPropertiesController : public Notifier<PropertiesSaveState> {
 public:
  PropertiesSaveState build(Ref& ref) override;

  // Columns "properties", "name", "contract_size" (the default order size) and
  // "max_consecutive_loss".
  void updateProperties(const std::string& epic, std::int64_t maxConsecutiveLoss, const std::string& name,
                        const StrategyProperties& properties, const std::string& strategyId);
  // Columns "recommended_markets" and "epic" (the first market, or "") in one update, outside the
  // form's queue: a market picked while the form waits must not replace its save nor be replaced by
  // it. Then the market entries of both lists and the strategy are read again.
  void updateRecommendedMarkets(const std::vector<std::string>& markets, const std::vector<std::string>& previous,
                                const std::string& strategyId);
  void resetState();
  // Writes since the start, for the tests and the status line.
  int writesStarted() const { return writesStarted_; }

 private:
  struct Pending {
    std::string epic;
    Json columns;
  };
  void write(const std::string& strategyId, Pending pending);
  void settle();

  ProviderContainer* container_ = nullptr;
  // Per strategy: whether a write runs, and the newest save waiting for it.
  std::map<std::string, bool> running_;
  std::map<std::string, Pending> waiting_;
  int marketWrites_ = 0;
  std::optional<PropertiesSaveState> lastOutcome_;
  int writesStarted_ = 0;
};

// Kept alive for the window's life.
extern const NotifierProvider<StrategyPropertiesController> strategyPropertiesControllerProvider;

}  // namespace zedevid
