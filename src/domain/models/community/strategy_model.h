#pragma once

// One strategy of the community library as listed: author, classification, performance figures,
// translation and lineage, read from a strategies row joined with its author's profile. A listing,
// not the definition the engine runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/models/community/strategy_classification.h"
#include "domain/models/strategy/strategy_status.h"

namespace zedevid {

class StrategyModel {
 public:
  struct Fields {
    std::string id;
    std::optional<std::string> authorId;
    std::string name;
    std::optional<std::string> description;
    std::int64_t rank = 0;
    double totalProfitPips = 0.0;
    double profitPercentage = 0.0;
    double winRate = 0.0;
    double rating = 5.0;
    std::int64_t followersCount = 0;
    std::int64_t activeCopiersCount = 0;
    bool isVerified = false;
    AssetClass assetClass = AssetClass::forex;
    StrategyTimeframe timeframe = StrategyTimeframe::h1;
    RiskLevel riskLevel = RiskLevel::medium;
    StrategyType strategyType = StrategyType::trend;
    double drawdown = 0.0;
    std::int64_t activeDays = 0;
    std::int64_t tradesCount = 0;
    bool isAiMonitoring = false;
    StrategyStatus status = StrategyStatus::running;
    std::optional<std::string> market;
    std::vector<std::string> recommendedMarkets;
    double minCapital = 0.0;
    double totalPnl = 0.0;
    double maxEquityDrawdown = 0.0;
    std::int64_t maxWinsInARow = 0;
    std::int64_t maxLossesInARow = 0;
    double sharpeRatio = 0.0;
    double sortinoRatio = 0.0;
    std::string sourceLanguage = "en";
    std::optional<std::string> nameEn;
    std::optional<std::string> descriptionEn;
    bool isAutoTranslated = false;
    std::optional<std::string> parentId;
  };
  explicit StrategyModel(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::optional<std::string>& authorId() const { return f_.authorId; }
  const std::string& name() const { return f_.name; }
  const std::optional<std::string>& description() const { return f_.description; }
  std::int64_t rank() const { return f_.rank; }
  double totalProfitPips() const { return f_.totalProfitPips; }
  // Stored under "profit_factor", shown as a percentage.
  double profitPercentage() const { return f_.profitPercentage; }
  double winRate() const { return f_.winRate; }
  double rating() const { return f_.rating; }
  std::int64_t followersCount() const { return f_.followersCount; }
  std::int64_t activeCopiersCount() const { return f_.activeCopiersCount; }
  bool isVerified() const { return f_.isVerified; }
  AssetClass assetClass() const { return f_.assetClass; }
  StrategyTimeframe timeframe() const { return f_.timeframe; }
  RiskLevel riskLevel() const { return f_.riskLevel; }
  StrategyType strategyType() const { return f_.strategyType; }
  double drawdown() const { return f_.drawdown; }
  std::int64_t activeDays() const { return f_.activeDays; }
  std::int64_t tradesCount() const { return f_.tradesCount; }
  bool isAiMonitoring() const { return f_.isAiMonitoring; }
  StrategyStatus status() const { return f_.status; }
  const std::optional<std::string>& market() const { return f_.market; }
  const std::vector<std::string>& recommendedMarkets() const { return f_.recommendedMarkets; }
  double minCapital() const { return f_.minCapital; }
  double totalPnl() const { return f_.totalPnl; }
  double maxEquityDrawdown() const { return f_.maxEquityDrawdown; }
  std::int64_t maxWinsInARow() const { return f_.maxWinsInARow; }
  std::int64_t maxLossesInARow() const { return f_.maxLossesInARow; }
  double sharpeRatio() const { return f_.sharpeRatio; }
  double sortinoRatio() const { return f_.sortinoRatio; }
  const std::string& sourceLanguage() const { return f_.sourceLanguage; }
  const std::optional<std::string>& nameEn() const { return f_.nameEn; }
  const std::optional<std::string>& descriptionEn() const { return f_.descriptionEn; }
  bool isAutoTranslated() const { return f_.isAutoTranslated; }
  const std::optional<std::string>& parentId() const { return f_.parentId; }

  // "id" and "name" are required texts; whole numbers must be integers. The classification texts
  // are read leniently; a status other than "running" and "paused" is stopped. The market falls
  // back to "epic" and to the first recommended market.
  static StrategyModel fromJson(const Json& row);
  // 35 keys; absent optional values as null.
  Json toJson() const;

  // `nameEn` when the language differs from the source language and the translation is not blank.
  const std::string& getLocalizedName(std::string_view languageCode) const;
  bool hasEnglishTranslation() const;
  // "+12.3 pips".
  std::string formattedProfitPips() const;
  // "+1.25%".
  std::string formattedProfitPercentage() const;

  // Listings are the same strategy when their ids are equal.
  bool operator==(const StrategyModel& other) const { return f_.id == other.f_.id; }
  std::size_t hash() const { return std::hash<std::string>{}(f_.id); }

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::StrategyModel> {
  std::size_t operator()(const zedevid::StrategyModel& m) const noexcept { return m.hash(); }
};
