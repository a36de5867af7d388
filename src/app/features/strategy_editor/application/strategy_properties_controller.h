#pragma once

// The writes of a strategy's Properties tab: the whole form in one update of the strategy row, then
// the market's and the strategy's entries read again. One state for every write of the tab: idle,
// saving or failed. The writes of one strategy go one at a time; a save asked while one runs waits,
// and a newer one replaces it, so only the newest pending state is written next. The sections that
// write at once (markets, resolutions, indicators) each write their own columns straight away and
// share the state. The AI manager is written key by key through the AI feature's merge instead of
// as a whole column here, so that two writers never undo each other. Loop thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "domain/core/exceptions/result.h"
#include "domain/core/json.h"
#include "domain/candles/resolution.h"
#include "domain/models/indicators/indicator_settings.h"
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
  // "recommended_markets" and "epic" (the first market, "" for none) in one update; the entries of
  // every previous market, then of every new one, then the strategy are read again.
  void updateRecommendedMarkets(const std::vector<std::string>& markets, const std::vector<std::string>& previous,
                                const std::string& strategyId);
  // "resolutions" as the values' names.
  void updateResolutions(const std::string& epic, const std::vector<Resolution>& resolutions,
                         const std::string& strategyId);
  // "indicator_settings" (id as decimal text to the setting's map, a later same id replacing an
  // earlier one). The strategy shows the new list at once through its override entries (by id, and
  // by epic when there is one) while the write runs; they are cleared whatever the outcome.
  void updateIndicatorSettings(const std::string& epic, const std::vector<IndicatorSettings>& settings,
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
  // One write of a section: `after` runs once it is answered, before the state settles.
  void writeNow(const std::string& strategyId, Json columns, std::function<void(bool stored)> after);
  void finish(Result<Unit> r);
  void settle();

  ProviderContainer* container_ = nullptr;
  // Per strategy: whether a write runs, and the newest save waiting for it.
  std::map<std::string, bool> running_;
  std::map<std::string, Pending> waiting_;
  int sectionWrites_ = 0;
  std::optional<PropertiesSaveState> lastOutcome_;
  int writesStarted_ = 0;
};

// Kept alive for the window's life.
extern const NotifierProvider<StrategyPropertiesController> strategyPropertiesControllerProvider;

}  // namespace zedevid
