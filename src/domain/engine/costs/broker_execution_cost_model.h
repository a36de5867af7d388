#pragma once

// Execution costs by broker, instrument class and hour: the spread bracket of each broker and class
// scaled by the session, the broker's commission schedule and the overnight financing.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/engine/costs/execution_cost_model.h"

namespace zedevid {

class BrokerExecutionCostModel final : public ExecutionCostModel {
 public:
  // Classified symbols are remembered up to this many; later ones are classified on every call.
  static constexpr std::size_t kCategoryCacheCapacity = 512;

  // The broker given, else the one the symbol suggests, else igGroup.
  BrokerCostProfile getCostProfile(std::optional<SupportedBroker> broker, std::string_view epic,
                                   const DateTime& time) override;

  // By the broker's market and the symbol's letters (crypto first, then metals, energy and indexes,
  // futures and equity brokers, then currency pairs); remembered per broker and symbol text as given.
  InstrumentCostCategory categorizeInstrument(SupportedBroker broker, std::string_view epic);

  static MarketSession detectSession(const DateTime& time) { return detectMarketSession(time); }
  static SpreadBracket resolveBaseSpreadBracket(SupportedBroker broker, InstrumentCostCategory category);
  static CommissionProfile resolveCommissionProfile(SupportedBroker broker, InstrumentCostCategory category);

  // Futures brokers pay none; three days on a Wednesday (UTC). Crypto, equities and indexes pay a
  // yearly rate on the position's value; everything else a number of pips per day, which for a stake
  // per pip is that many times the quantity. A credit (a long USDJPY earns 0.2 pips a day) comes back
  // negative. Rounded to cents.
  double calculateDailySwapCost(SupportedBroker broker, InstrumentCostCategory category, DealDirection direction,
                                const DateTime& time, double pipSize, double price, double quantity) const override;

  std::unique_ptr<ExecutionCostModel> clone() const override;

  std::size_t cachedCategoryCount() const { return cachedCount_; }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using CategoryCache = std::unordered_map<std::string, InstrumentCostCategory, TextHash, std::equal_to<>>;

  // One cache per broker, so that the replay's look-up of the same symbol allocates nothing.
  std::array<CategoryCache, enumCount<SupportedBroker>()> categoryCache_{};
  std::size_t cachedCount_ = 0;
};

// How a night's financing of one position is worked out.
struct FinancingRate {
  enum class Kind {
    none,
    // `value` (a fraction: 0.0003 is 0.03 %) of the position's value each night.
    shareOfValuePerNight,
    // `value` (a fraction) of the position's value a year, a 365th each night.
    shareOfValuePerYear,
    // `value` pips each night for a stake per pip; negative: a credit.
    pipsPerNight,
  };
  Kind kind = Kind::none;
  double value = 0.0;
};
// Futures brokers pay none; crypto, equities and indexes a rate on the value; everything else pips.
FinancingRate financingRate(SupportedBroker broker, InstrumentCostCategory category, DealDirection direction);

// The category of a symbol at a broker, without any cache.
InstrumentCostCategory classifyInstrument(SupportedBroker broker, std::string_view epic);

}  // namespace zedevid
