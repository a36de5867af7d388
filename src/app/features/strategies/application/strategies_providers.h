#pragma once

// The strategy store's entries. Repositories and services are kept for the window's life; reads
// (streams, per-id reads, popularity) are dropped with their last listener and read again at the
// next. Per-user entries watch `strategyUserIdProvider`, which changes at every sign-in and
// sign-out, so a list never outlives its user.
//
// Which strategy a market runs and what a strategy looks like right now: `activeStrategyIdProvider`
// (per epic, the attached id or "none"), `strategyOverrideProvider` (per strategy id or epic, an
// optimistic copy while an edit is saved), `fullStrategyProvider` (per id, the complete strategy)
// and `activeStrategyByMarketProvider` (per epic, never empty: a placeholder "None" when nothing is
// attached). The reason service invalidates the last two after every write of logic.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/strategies/application/ai_manager_controllers.h"
#include "app/features/strategies/domain/ai_strategy_log.h"
#include "app/features/strategies/application/my_strategy_service.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"
#include "app/features/strategies/data/strategy_reason_repository.h"
#include "app/features/strategies/data/strategy_repository.h"

namespace zedevid {

// A list of strategies as an entry holds it. Strategies have no equality, so every new list is
// announced.
struct StrategyList {
  std::vector<StrategyByMarket> items;
};

// The signed-in user's id; none when signed out. Rebuilt when the user changes.
extern const Provider<std::optional<std::string>> strategyUserIdProvider;

extern const Provider<std::shared_ptr<StrategyByMarketRepository>> strategyByMarketRepositoryProvider;
// The same repository under the name the stream, lock and lineage entries read it by.
extern const Provider<std::shared_ptr<StrategyByMarketRepository>> myStrategyRepositoryProvider;
// The user's strategies, live; an empty list when signed out.
extern const AsyncProvider<StrategyList> myStrategiesStreamProvider;
extern const Family<AsyncProvider<bool>, std::string> isStrategyLockedProvider;
extern const Family<AsyncProvider<StrategyList>, std::string> strategyDescendantsProvider;
extern const Family<AsyncProvider<StrategyList>, std::string> strategyAncestorsProvider;
extern const AsyncProvider<std::map<std::string, std::int64_t>> indicatorPopularityProvider;

extern const Provider<std::shared_ptr<ReasonStringRepository>> strategyReasonStringRepositoryProvider;
extern const Provider<std::shared_ptr<ReasonStringService>> strategyReasonStringServiceProvider;
// A strategy's stored logic, per strategy id; a failed read is its error.
extern const Family<AsyncProvider<ReasonCompositeMap>, std::string> strategyByMarketInitPanelWidgetProvider;


// The window's analytics; none without a backend (the window gives it).
extern const Provider<AnalyticsService*> strategyAnalyticsProvider;
// The lifecycle service, rebuilt when the workspace on screen (and with it the streaming
// repository) changes.
extern const Provider<std::shared_ptr<StrategyByMarketService>> strategyByMarketServiceProvider;
extern const Provider<std::shared_ptr<StrategyByMarketService>> myStrategyServiceProvider;

// What a market runs and what a strategy looks like now.
class ActiveStrategyIdNotifier : public Notifier<std::optional<std::string>> {
 public:
  std::optional<std::string> build(Ref&) override { return hasState() ? state() : std::nullopt; }
};
class StrategyOverrideNotifier : public Notifier<std::optional<StrategyByMarket>> {
 public:
  std::optional<StrategyByMarket> build(Ref&) override { return hasState() ? state() : std::nullopt; }
  void setOverride(StrategyByMarket strategy) { setState(std::move(strategy)); }
  void clearOverride() { setState(std::nullopt); }
};
extern const Family<NotifierProvider<ActiveStrategyIdNotifier>, std::string> activeStrategyIdProvider;
// Whose optimistic copy an entry holds: a strategy's, by id, or a market's, by epic. The tag keeps a
// strategy id and an epic of the same text (both "none", say) apart.
struct StrategyOverrideKey {
  enum class Kind { strategyId, epic };
  Kind kind = Kind::strategyId;
  std::string value;
  static StrategyOverrideKey ofId(std::string id) { return {Kind::strategyId, std::move(id)}; }
  static StrategyOverrideKey ofEpic(std::string epic) { return {Kind::epic, std::move(epic)}; }
  bool operator==(const StrategyOverrideKey&) const = default;
};
extern const Family<NotifierProvider<StrategyOverrideNotifier>, StrategyOverrideKey> strategyOverrideProvider;
extern const Family<AsyncProvider<std::optional<StrategyByMarket>>, std::string> fullStrategyProvider;
extern const Family<AsyncProvider<StrategyByMarket>, std::string> activeStrategyByMarketProvider;
// The strategy a market shows when nothing is attached: id "none", named "None", markets [epic].
StrategyByMarket placeholderStrategy(const std::string& epic);

// The user's strategies as the strategies area reads them: loading and failure as the stream has
// them, else its list. Kept for the window's life.
extern const Provider<AsyncValue<StrategyList>> activeStrategiesProvider;

// What the editor starts from without a connection: the full strategy and its stored logic.
struct OfflineStrategyInit {
  StrategyByMarket strategy;
  ReasonCompositeMap logic;
};
// Per strategy id: loading while either source loads, the strategy's failure before the logic's,
// and "Strategy details not found" when the strategy is absent.
extern const Family<Provider<AsyncValue<OfflineStrategyInit>>, std::string> offlineStrategyInitProvider;

// How a strategy's AI manager logs are read: the AI feature, above this one, answers through the
// window's container. Without it a strategy has no logs.
using AiLogsReader = std::function<void(const std::string& strategyId, Completion<std::vector<AiStrategyLog>> done)>;
extern const Provider<AiLogsReader> aiLogsReaderProvider;
// The AI manager's newest logs of a strategy, read once per id and kept; a failed read is the
// entry's error.
extern const Family<AsyncProvider<std::vector<AiStrategyLog>>, std::string> aiLogsProvider;

// The AI manager's key-by-key writes of a strategy: the AI feature, above this one, fills it in
// through the window's container. Without it every write fails as unavailable.
extern const Provider<AiManagerStore> aiManagerStoreProvider;
// The on/off switch of every screen, for the window's life.
extern const Provider<std::shared_ptr<AutonomousAiController>> autonomousAiControllerProvider;

}  // namespace zedevid
