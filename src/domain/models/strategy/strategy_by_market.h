#pragma once

// The definition of one trading strategy bound to a market: identity and author, markets and
// resolutions, reasons with their composite conditions, the indicator settings those conditions
// read, trigger functions, execution properties with deal tickets, the AI manager profile, broker
// market details, run status, community figures, lineage and structural hash. One row of the table
// strategies; the same map form (with the reasons) is the body of backup and export files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/resolution.h"
#include "domain/core/json_fwd.h"
#include "domain/models/ai/ai_manager_profile.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/conditions/reason_composite_map.h"
#include "domain/models/conditions/trigger_function_string.h"
#include "domain/models/ig/market_detail.h"
#include "domain/models/ig/trade_stream.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/number_value.h"
#include "domain/models/strategy/strategy_enums.h"
#include "domain/models/strategy/strategy_properties.h"
#include "domain/models/strategy/strategy_status.h"

namespace zedevid {

// Named replacements; an omitted value keeps the current one (so an optional field cannot be
// cleared this way).
struct StrategyByMarketChanges {
  std::optional<SupportedBroker> broker;
  std::optional<NumberValue> contractSize;
  std::optional<std::int64_t> followersCount;
  std::optional<std::string> id;
  std::optional<std::vector<IndicatorSettings>> indicatorSettings;
  std::optional<std::int64_t> maxConsecutiveLoss;
  std::optional<std::string> name;
  std::optional<std::string> parentId;
  std::optional<StrategyProperties> properties;
  std::optional<double> rating;
  std::optional<std::vector<std::string>> recommendedMarkets;
  std::optional<std::vector<Resolution>> resolutions;
  std::optional<StrategyStatus> status;
  // Replaces the reasons with their composites.
  std::optional<ReasonCompositeMap> strategyReasonStringAndLogicalList;
  std::optional<std::string> structuralHash;
  std::optional<double> totalPnl;
  std::optional<std::string> userId;
};

class StrategyByMarket {
 public:
  struct Fields {
    std::string id;
    std::vector<std::string> recommendedMarkets;
    std::vector<Resolution> resolutions;
    ReasonCompositeMap strategyReasonStringAndCompositeList;
    std::vector<IndicatorSettings> indicatorSettings;
    std::optional<TradeSubscription> tradeSubscription;
    std::optional<MarketDetail> marketDetail;
    std::int64_t maxConsecutiveLoss = 0;
    NumberValue contractSize;
    std::string userId;
    std::vector<TriggerFunctionString> triggerFunctions;
    StrategyStatus status = StrategyStatus::stopped;
    PriceDomain priceDomain = PriceDomain::mid;
    std::string name;
    StrategyProperties properties;
    double rating = 0.0;
    std::int64_t followersCount = 0;
    std::int64_t usingCount = 0;
    double totalPnl = 0.0;
    std::optional<AiManagerProfile> aiManager;
    bool isVerified = false;
    std::optional<std::string> parentId;
    std::optional<SupportedBroker> broker;
    std::optional<std::string> structuralHash;
  };

  // Empty resolutions become [MINUTE].
  explicit StrategyByMarket(Fields fields);
  // No markets, settings, reasons or trigger functions; contract size the integer 0, maximum
  // consecutive losses 0, default properties.
  static StrategyByMarket createDefault(std::string id, std::string userId);

  const std::string& id() const { return s_.id; }
  const std::vector<std::string>& recommendedMarkets() const { return *recommendedMarkets_; }
  // Never empty; the first is the main resolution.
  const std::vector<Resolution>& resolutions() const { return *resolutions_; }
  const ReasonCompositeMap& strategyReasonStringAndCompositeList() const { return *reasons_; }
  const std::vector<IndicatorSettings>& indicatorSettings() const { return *indicatorSettings_; }
  // nullptr when there is none.
  const TradeSubscription* tradeSubscription() const { return tradeSubscription_.get(); }
  const MarketDetail* marketDetail() const { return marketDetail_.get(); }
  std::int64_t maxConsecutiveLoss() const { return s_.maxConsecutiveLoss; }
  // As held: a read gives a real, `createDefault` the integer 0.
  const NumberValue& contractSize() const { return s_.contractSize; }
  const std::string& userId() const { return s_.userId; }
  const std::vector<TriggerFunctionString>& triggerFunctions() const { return *triggerFunctions_; }
  StrategyStatus status() const { return s_.status; }
  PriceDomain priceDomain() const { return s_.priceDomain; }
  const std::string& name() const { return s_.name; }
  const StrategyProperties& properties() const { return *properties_; }
  double rating() const { return s_.rating; }
  std::int64_t followersCount() const { return s_.followersCount; }
  std::int64_t usingCount() const { return s_.usingCount; }
  double totalPnl() const { return s_.totalPnl; }
  const AiManagerProfile* aiManager() const { return aiManager_.get(); }
  bool isVerified() const { return s_.isVerified; }
  const std::optional<std::string>& parentId() const { return s_.parentId; }
  const std::optional<SupportedBroker>& broker() const { return s_.broker; }
  const std::optional<std::string>& structuralHash() const { return s_.structuralHash; }

  // The primary market: the first recommended market, or "".
  const std::string& epic() const;
  // "+12.3 pips", "-3.0 pips", "+0.0 pips".
  std::string formattedTotalPnlPips() const;

  // Reads a row or file map, snake-case keys first. A value of the wrong kind fails the whole read
  // with a `TypeError`, a price domain other than "ask", "bid" and "mid" with an `ArgumentError`;
  // nested readers' failures end the read too.
  static StrategyByMarket fromMap(const Json& map);
  // The row of the table strategies, without the reasons.
  Json toMap() const;
  // `toMap` plus "strategy_reasons" as reason/composites pairs: the export and backup form.
  Json toFullMap() const;
  // The compact text of `toFullMap`, byte for byte, written without building the map.
  void writeFullJson(JsonTextWriter& out) const;
  // The result passes through the constructor; trade subscription, market detail, trigger
  // functions, price domain, copiers, AI manager and verified badge always carry over.
  StrategyByMarket copyWith(const StrategyByMarketChanges& changes) const;

  // What the strategy needs in order to run.
  // The primary market, the recommended markets and the markets that conditions read, once each.
  std::vector<std::string> allActiveSymbols() const;
  // The resolutions, the indicators' timeframes and the timeframes that conditions read, once each.
  std::vector<Resolution> allActiveResolutions() const;
  // The indicator settings re-aligned with what the conditions and deal tickets read, so that each
  // condition finds a setting under the id it names; the record is not changed. When a condition
  // cannot be read, the settings come back as they are.
  std::vector<IndicatorSettings> getSynchronizedIndicatorSettings() const;

  std::string toString() const;

 private:
  struct Scalars {
    std::string id;
    std::int64_t maxConsecutiveLoss = 0;
    NumberValue contractSize;
    std::string userId;
    StrategyStatus status = StrategyStatus::stopped;
    PriceDomain priceDomain = PriceDomain::mid;
    std::string name;
    double rating = 0.0;
    std::int64_t followersCount = 0;
    std::int64_t usingCount = 0;
    double totalPnl = 0.0;
    bool isVerified = false;
    std::optional<std::string> parentId;
    std::optional<SupportedBroker> broker;
    std::optional<std::string> structuralHash;
  };

  // Collections and nested records are shared between copies.
  Scalars s_;
  std::shared_ptr<const std::vector<std::string>> recommendedMarkets_;
  std::shared_ptr<const std::vector<Resolution>> resolutions_;
  std::shared_ptr<const ReasonCompositeMap> reasons_;
  std::shared_ptr<const std::vector<IndicatorSettings>> indicatorSettings_;
  std::shared_ptr<const TradeSubscription> tradeSubscription_;
  std::shared_ptr<const MarketDetail> marketDetail_;
  std::shared_ptr<const std::vector<TriggerFunctionString>> triggerFunctions_;
  std::shared_ptr<const StrategyProperties> properties_;
  std::shared_ptr<const AiManagerProfile> aiManager_;
};

}  // namespace zedevid
