#include "domain/models/community/strategy_model.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"
#include "domain/models/record_text.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"

namespace zedevid {
namespace {

StrategyStatus readStatus(const MapReader& r) {
  const std::string text = r.getString({"status"}, "running");
  if (text == "running") return StrategyStatus::running;
  if (text == "paused") return StrategyStatus::paused;
  return StrategyStatus::stopped;
}

}  // namespace

StrategyModel StrategyModel::fromJson(const Json& row) {
  const MapReader r(row, "StrategyModel");
  Fields f;
  f.id = r.requireString({"id"});
  f.authorId = r.optString({"author_id", "user_id"});
  f.name = r.requireString({"name"});
  f.description = r.optString({"description"});
  f.rank = r.getInt({"rank"}, 0);
  f.totalProfitPips = r.getDouble({"total_profit_pips"}, 0.0);
  f.profitPercentage = r.getDouble({"profit_factor"}, 0.0);
  f.winRate = r.getDouble({"win_rate"}, 0.0);
  f.rating = r.getDouble({"rating"}, 5.0);
  f.followersCount = r.getInt({"followers_count"}, 0);
  f.activeCopiersCount = r.getInt({"active_copiers_count", "using_count"}, 0);
  f.isVerified = r.getBool({"is_verified"}, false);
  f.assetClass = assetClassFromName(r.getString({"asset_class"}, "Forex"));
  f.timeframe = strategyTimeframeFromName(r.getString({"timeframe"}, "H1"));
  f.riskLevel = riskLevelFromName(r.getString({"risk_level"}, "Medium"));
  f.strategyType = strategyTypeFromName(r.getString({"strategy_type"}, "Trend"));
  f.drawdown = r.getDouble({"drawdown"}, 0.0);
  f.activeDays = r.getInt({"active_days"}, 0);
  f.tradesCount = r.getInt({"trades_count"}, 0);
  f.isAiMonitoring = r.getBool({"is_ai_monitoring"}, false);
  f.status = readStatus(r);

  const auto market = r.optString({"market"});
  const auto epic = r.optString({"epic"});
  const Json* recommended = r.optList({"recommended_markets"});
  if (recommended != nullptr) {
    for (const Json& e : *recommended) f.recommendedMarkets.push_back(jsonTextForm(e));
  } else if (market) {
    f.recommendedMarkets = {*market};
  } else if (epic) {
    f.recommendedMarkets = {*epic};
  }
  if (market) {
    f.market = market;
  } else if (epic) {
    f.market = epic;
  } else if (recommended != nullptr && !recommended->empty()) {
    f.market = jsonTextForm(recommended->front());
  }

  f.minCapital = r.getDouble({"min_capital"}, 0.0);
  f.totalPnl = r.getDouble({"total_pnl"}, 0.0);
  f.maxEquityDrawdown = r.getDouble({"max_equity_drawdown"}, 0.0);
  f.maxWinsInARow = r.getInt({"max_wins_in_a_row"}, 0);
  f.maxLossesInARow = r.getInt({"max_losses_in_a_row"}, 0);
  f.sharpeRatio = r.getDouble({"sharpe_ratio"}, 0.0);
  f.sortinoRatio = r.getDouble({"sortino_ratio"}, 0.0);
  f.sourceLanguage = r.getString({"source_language"}, "en");
  f.nameEn = r.optString({"name_en"});
  f.descriptionEn = r.optString({"description_en"});
  f.isAutoTranslated = r.getBool({"is_auto_translated"}, false);
  f.parentId = r.optString({"parent_id", "parentId"});
  return StrategyModel(std::move(f));
}

Json StrategyModel::toJson() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["author_id"] = optionalJson(f_.authorId);
  m["name"] = f_.name;
  m["description"] = optionalJson(f_.description);
  m["asset_class"] = storedText(f_.assetClass);
  m["timeframe"] = storedText(f_.timeframe);
  m["strategy_type"] = storedText(f_.strategyType);
  m["risk_level"] = storedText(f_.riskLevel);
  m["total_profit_pips"] = f_.totalProfitPips;
  m["win_rate"] = f_.winRate;
  m["drawdown"] = f_.drawdown;
  m["profit_factor"] = f_.profitPercentage;
  m["rank"] = f_.rank;
  m["rating"] = f_.rating;
  m["followers_count"] = f_.followersCount;
  m["active_copiers_count"] = f_.activeCopiersCount;
  m["is_verified"] = f_.isVerified;
  m["active_days"] = f_.activeDays;
  m["trades_count"] = f_.tradesCount;
  m["is_ai_monitoring"] = f_.isAiMonitoring;
  m["status"] = enumName(f_.status);
  m["min_capital"] = f_.minCapital;
  m["total_pnl"] = f_.totalPnl;
  m["max_equity_drawdown"] = f_.maxEquityDrawdown;
  m["max_wins_in_a_row"] = f_.maxWinsInARow;
  m["max_losses_in_a_row"] = f_.maxLossesInARow;
  m["sharpe_ratio"] = f_.sharpeRatio;
  m["sortino_ratio"] = f_.sortinoRatio;
  m["source_language"] = f_.sourceLanguage;
  m["name_en"] = optionalJson(f_.nameEn);
  m["description_en"] = optionalJson(f_.descriptionEn);
  m["is_auto_translated"] = f_.isAutoTranslated;
  m["parent_id"] = optionalJson(f_.parentId);
  m["market"] = optionalJson(f_.market);
  m["recommended_markets"] = f_.recommendedMarkets;
  return m;
}

const std::string& StrategyModel::getLocalizedName(std::string_view languageCode) const {
  if (languageCode != f_.sourceLanguage && f_.nameEn && !trim(*f_.nameEn).empty()) return *f_.nameEn;
  return f_.name;
}

bool StrategyModel::hasEnglishTranslation() const {
  return f_.sourceLanguage != "en" && f_.nameEn && !trim(*f_.nameEn).empty();
}

std::string StrategyModel::formattedProfitPips() const {
  return withSign(f_.totalProfitPips, toStringAsFixed(f_.totalProfitPips, 1)) + " pips";
}

std::string StrategyModel::formattedProfitPercentage() const {
  return withSign(f_.profitPercentage, toStringAsFixed(f_.profitPercentage, 2)) + "%";
}

}  // namespace zedevid
