#include "domain/models/community/strategy_model.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/json.h"
#include "domain/models/community/strategy_stats.h"

namespace zedevid {
namespace {

const char* const kListing =
    R"({"id":"s1","author_id":"u1","name":"London Breakout","description":"Trades the open.","asset_class":"Gold",)"
    R"("timeframe":"M15","strategy_type":"Neural Net","risk_level":"High Freq","total_profit_pips":1250.5,)"
    R"("win_rate":61.2,"drawdown":8.4,"profit_factor":1.85,"rank":3,"rating":4.6,"followers_count":120,)"
    R"("active_copiers_count":14,"is_verified":true,"active_days":210,"trades_count":840,"is_ai_monitoring":true,)"
    R"("status":"paused","min_capital":500.0,"total_pnl":3100.25,"max_equity_drawdown":11.5,"max_wins_in_a_row":9,)"
    R"("max_losses_in_a_row":4,"sharpe_ratio":1.4,"sortino_ratio":2.1,"source_language":"fr",)"
    R"("name_en":"London Breakout EN","description_en":"Trades the London open.","is_auto_translated":true,)"
    R"("parent_id":"s0","market":"XAUUSD","recommended_markets":["XAUUSD","XAGUSD"]})";

TEST(StrategyModel, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kListing, [](const Json& m) { return StrategyModel::fromJson(m).toJson(); });
  EXPECT_EQ(StrategyModel::fromJson(decodeJson(kListing)).toJson().size(), 35u);
}

TEST(StrategyModel, DefaultsForAMinimalRow) {
  const auto s = StrategyModel::fromJson(decodeJson(R"({"id":"s2","name":"Plain"})"));
  EXPECT_EQ(encodeJson(s.toJson()),
            R"({"id":"s2","author_id":null,"name":"Plain","description":null,"asset_class":"Forex","timeframe":"H1",)"
            R"("strategy_type":"Trend","risk_level":"Medium Risk","total_profit_pips":0.0,"win_rate":0.0,)"
            R"("drawdown":0.0,"profit_factor":0.0,"rank":0,"rating":5.0,"followers_count":0,"active_copiers_count":0,)"
            R"("is_verified":false,"active_days":0,"trades_count":0,"is_ai_monitoring":false,"status":"running",)"
            R"("min_capital":0.0,"total_pnl":0.0,"max_equity_drawdown":0.0,"max_wins_in_a_row":0,)"
            R"("max_losses_in_a_row":0,"sharpe_ratio":0.0,"sortino_ratio":0.0,"source_language":"en","name_en":null,)"
            R"("description_en":null,"is_auto_translated":false,"parent_id":null,"market":null,"recommended_markets":[]})");
}

TEST(StrategyModel, AlternativeKeysAndMarkets) {
  struct Case {
    const char* row;
    std::optional<std::string> author;
    std::int64_t copiers;
    std::optional<std::string> market;
    std::vector<std::string> recommended;
    std::optional<std::string> parent;
  };
  const Case cases[] = {
      {R"({"user_id":"u9","using_count":7,"epic":"EURUSD","parentId":"p"})", "u9", 7, "EURUSD", {"EURUSD"}, "p"},
      {R"({"author_id":"a","user_id":"u","active_copiers_count":2,"using_count":7,"recommended_markets":["GBPUSD","EURUSD"]})",
       "a", 2, "GBPUSD", {"GBPUSD", "EURUSD"}, std::nullopt},
      {R"({"market":"US500","epic":"SPX","parent_id":"x","parentId":"y"})", std::nullopt, 0, "US500", {"US500"}, "x"},
      {R"({"recommended_markets":[1,"DAX"]})", std::nullopt, 0, "1", {"1", "DAX"}, std::nullopt},
      {R"({"recommended_markets":[]})", std::nullopt, 0, std::nullopt, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    Json row = decodeJson(c.row);
    row["id"] = "s";
    row["name"] = "n";
    const auto s = StrategyModel::fromJson(row);
    EXPECT_EQ(s.authorId(), c.author) << c.row;
    EXPECT_EQ(s.activeCopiersCount(), c.copiers) << c.row;
    EXPECT_EQ(s.market(), c.market) << c.row;
    EXPECT_EQ(s.recommendedMarkets(), c.recommended) << c.row;
    EXPECT_EQ(s.parentId(), c.parent) << c.row;
  }
}

TEST(StrategyModel, ClassificationTexts) {
  for (const char* t : {"High Risk", "HIGHRISK", "high"}) EXPECT_EQ(riskLevelFromName(t), RiskLevel::high) << t;
  EXPECT_EQ(riskLevelFromName("extreme"), RiskLevel::medium);
  EXPECT_EQ(strategyTypeFromName("Flow Trading"), StrategyType::flow);
  EXPECT_EQ(strategyTypeFromName("Neural Net"), StrategyType::neuralNet);
  EXPECT_EQ(strategyTypeFromName("Mean Reversion"), StrategyType::trend);
  EXPECT_EQ(strategyTimeframeFromName("m15"), StrategyTimeframe::m15);
  EXPECT_EQ(strategyTimeframeFromName("1H"), StrategyTimeframe::h1);
  EXPECT_EQ(assetClassFromName("CRYPTO"), AssetClass::crypto);
  EXPECT_EQ(assetClassFromName("stocks"), AssetClass::forex);
  EXPECT_EQ(enumText(AssetClass::forex), "AssetClass.forex");
  // Every stored text reads back as its own value.
  for (auto v : enumValues<AssetClass>()) EXPECT_EQ(assetClassFromName(storedText(v)), v);
  for (auto v : enumValues<StrategyTimeframe>()) EXPECT_EQ(strategyTimeframeFromName(storedText(v)), v);
  for (auto v : enumValues<StrategyType>()) EXPECT_EQ(strategyTypeFromName(storedText(v)), v);
  for (auto v : enumValues<RiskLevel>()) EXPECT_EQ(riskLevelFromName(storedText(v)), v);

  struct Case {
    const char* status;
    StrategyStatus expected;
  };
  for (const Case& c : {Case{"paused", StrategyStatus::paused}, Case{"running", StrategyStatus::running},
                        Case{"RUNNING", StrategyStatus::stopped}, Case{"archived", StrategyStatus::stopped}}) {
    Json row = decodeJson(R"({"id":"s","name":"n"})");
    row["status"] = c.status;
    EXPECT_EQ(StrategyModel::fromJson(row).status(), c.expected) << c.status;
  }
}

TEST(StrategyModel, TranslationTextsAndEquality) {
  auto listing = [](const char* language, std::optional<std::string> nameEn) {
    Json row = decodeJson(R"({"id":"s","name":"Nom"})");
    row["source_language"] = language;
    if (nameEn) row["name_en"] = *nameEn;
    return StrategyModel::fromJson(row);
  };
  EXPECT_EQ(listing("fr", "Name").getLocalizedName("fr"), "Nom");
  EXPECT_EQ(listing("ru", "Name").getLocalizedName("en"), "Name");
  EXPECT_EQ(listing("ru", "   ").getLocalizedName("en"), "Nom");
  EXPECT_TRUE(listing("ru", "Name").hasEnglishTranslation());
  EXPECT_FALSE(listing("en", "Name").hasEnglishTranslation());
  EXPECT_FALSE(listing("ru", std::nullopt).hasEnglishTranslation());

  struct Case {
    double value;
    const char* pips;
    const char* percent;
  };
  const Case cases[] = {{12.34, "+12.3 pips", "+12.34%"}, {-3.25, "-3.3 pips", "-3.25%"}, {0, "+0.0 pips", "+0.00%"},
                        {1.125, "+1.1 pips", "+1.13%"}};
  for (const Case& c : cases) {
    Json row = decodeJson(R"({"id":"s","name":"n"})");
    row["total_profit_pips"] = c.value;
    row["profit_factor"] = c.value;
    const auto s = StrategyModel::fromJson(row);
    EXPECT_EQ(s.formattedProfitPips(), c.pips);
    EXPECT_EQ(s.formattedProfitPercentage(), c.percent);
  }

  const auto a = StrategyModel::fromJson(decodeJson(kListing));
  Json other = decodeJson(R"({"id":"s1","name":"Renamed","rank":99})");
  EXPECT_EQ(a, StrategyModel::fromJson(other));
  EXPECT_EQ(a.hash(), StrategyModel::fromJson(other).hash());
}

TEST(StrategyModel, WrongKindsFail) {
  testing::expectWrongKindsFail(decodeJson(kListing),
                                {{"/id", nullptr},
                                 {"/id", 5},
                                 {"/name", nullptr},
                                 {"/author_id", 1},
                                 {"/description", false},
                                 {"/rank", 3.0},
                                 {"/rank", "3"},
                                 {"/followers_count", 1.5},
                                 {"/rating", "4.6"},
                                 {"/is_verified", 1},
                                 {"/asset_class", 1},
                                 {"/status", true},
                                 {"/market", 5},
                                 {"/recommended_markets", "XAUUSD"},
                                 {"/max_wins_in_a_row", "9"},
                                 {"/source_language", 1},
                                 {"/parent_id", 7}},
                                [](const Json& m) { (void)StrategyModel::fromJson(m); });
}

TEST(StrategyStats, ReadAndTexts) {
  const auto s = StrategyStats::fromMap(decodeJson(
      R"({"total_marketplace_volume":2500000,"volume_change_percentage":4.5,"active_strategies_count":12.9,)"
      R"("active_strategies_change_percentage":-1,"top_growth_pips":1249.5,"top_growth_change_percentage":null})"));
  EXPECT_EQ(s.activeStrategiesCount(), 12);
  EXPECT_EQ(s.activeStrategiesChangePercentage(), -1.0);
  EXPECT_EQ(s.topGrowthChangePercentage(), 0.0);
  EXPECT_EQ(s.formattedMarketplaceVolume(), "2.50M PIPS");
  EXPECT_EQ(s.formattedTopGrowthPips(), "+1250 Pips");
  EXPECT_EQ(StrategyStats::fromMap(Json::object()), StrategyStats());
  EXPECT_EQ(StrategyStats().formattedTopGrowthPips(), "+0 Pips");
  EXPECT_EQ(StrategyStats::fromMap(decodeJson(R"({"active_strategies_count":7})")).activeStrategiesCount(), 7);
  testing::expectWrongKindsFail(decodeJson(R"({"total_marketplace_volume":1,"active_strategies_count":2})"),
                                {{"/total_marketplace_volume", "1"}, {"/active_strategies_count", "2"}},
                                [](const Json& m) { (void)StrategyStats::fromMap(m); });
}

}  // namespace
}  // namespace zedevid
