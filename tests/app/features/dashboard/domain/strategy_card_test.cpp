// The dashboard's strategy cards: signed pips, the win rate, and the broker of the strategy's own
// runner session (never a market name).

#include "app/features/dashboard/domain/strategy_card.h"

#include <gtest/gtest.h>

namespace zedevid::strategy_card_test {
namespace {

// Passes hand-built strategies and runner sessions to strategyCardOf and compares the card's
// texts, broker and online flag. A session belongs to a card through its strategy id, and its
// heartbeat age is measured from this fixed time, so the online results do not depend on the real
// clock. The first test uses the default language, the second asks for French and Russian.
const DateTime kNow = DateTime::utc(2026, 3, 2, 12);

StrategyModel strategy(std::string id, std::string name, double pips, double winRate) {
  StrategyModel::Fields f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.totalProfitPips = pips;
  f.winRate = winRate;
  // The same market for each strategy: the card of "ig" must still say IG Group, so a broker taken
  // from here would show up as a failure.
  f.recommendedMarkets = {"BTCUSDT"};
  return StrategyModel(f);
}

RunnerSession session(std::string strategyId, std::string broker, std::string env, Duration beatAgo) {
  RunnerSession s;
  // Built before the next line moves strategyId away; after the move its content is unspecified.
  s.id = "session-" + strategyId;
  s.strategyId = std::move(strategyId);
  s.broker = std::move(broker);
  s.brokerEnv = std::move(env);
  s.status = RunnerStatus::online;
  s.lastHeartbeatAt = kNow.subtract(beatAgo);
  return s;
}

TEST(DashboardStrategyCard, SignedPipsAndTheSessionsBroker) {
  // All three have the status online, so the heartbeat decides: 10 s ago counts as online, 5
  // minutes ago does not. The third has a broker name that is not recognised: its card shows a
  // dash for the broker and is still online.
  const std::vector<RunnerSession> sessions{session("ig", "igGroup", "demo", seconds(10)),
                                            session("live", "bybit", "live", minutes(5)),
                                            session("odd", "elsewhere", "demo", seconds(1))};
  struct Case {
    StrategyModel strategy;
    const char* name;
    const char* pips;
    const char* winRate;
    const char* broker;
    bool online;
  };
  // -3.404 is cut to -3.40, while -0.001 rounds to zero and must read "+0.00", never "-0.00". An
  // empty name gives the placeholder.
  const Case cases[] = {
      {strategy("ig", "Trend", 12.5, 55), "Trend", "+12.50 pips", "Win Rate: 55.0%", "IG Group Demo", true},
      {strategy("live", "Grid", -3.404, 41.24), "Grid", "-3.40 pips", "Win Rate: 41.2%", "Bybit Live", false},
      {strategy("none", "", 0, 0), "Strategy Name", "+0.00 pips", "Win Rate: 0.0%", "\u2014", false},
      {strategy("tiny", "Tiny", -0.001, 100), "Tiny", "+0.00 pips", "Win Rate: 100.0%", "\u2014", false},
      {strategy("odd", "Odd", 1, 50), "Odd", "+1.00 pips", "Win Rate: 50.0%", "\u2014", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strategy.id());
    const auto card = strategyCardOf(c.strategy, sessions, kNow);
    EXPECT_EQ(card.name, c.name);
    EXPECT_EQ(card.pipsText, c.pips);
    EXPECT_EQ(card.winRateText, c.winRate);
    EXPECT_EQ(card.brokerText, c.broker);
    EXPECT_EQ(card.online, c.online);
  }
  // The runner actions go to the session's broker, not to the recommended market's.
  EXPECT_EQ(strategyCardOf(strategy("ig", "Trend", 1, 1), sessions, kNow).broker, SupportedBroker::igGroup);
  // Without a session the broker is an empty optional, so a caller has to check it before use.
  EXPECT_FALSE(strategyCardOf(strategy("none", "X", 1, 1), sessions, kNow).broker.has_value());
}

TEST(DashboardStrategyCard, WordsInTheLanguageFiguresAsTheyAre) {
  const std::vector<RunnerSession> sessions{session("live", "bybit", "live", seconds(1)), session("ig", "igGroup", "demo", seconds(1))};
  struct Case {
    Language language;
    const char* id;
    const char* name;
    const char* pips;
    const char* winRate;
    const char* broker;
  };
  const Case cases[] = {
      {Language::fr, "live", "Nom de la stratégie", "-3.40 pips", "Taux de réussite : 41.2%", "Bybit Réel"},
      {Language::ru, "live", "Название стратегии", "-3.40 пунктов", "Доля прибыльных: 41.2%", "Bybit Реальный"},
      {Language::fr, "ig", "Nom de la stratégie", "-3.40 pips", "Taux de réussite : 41.2%", "IG Group Démo"},
      {Language::ru, "ig", "Название стратегии", "-3.40 пунктов", "Доля прибыльных: 41.2%", "IG Group Демо"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.broker);
    // The empty name brings out the translated placeholder. The digits keep their decimal point in
    // both languages, and only the environment after the broker's name is translated.
    const auto card = strategyCardOf(strategy(c.id, "", -3.404, 41.24), sessions, kNow, c.language);
    EXPECT_EQ(card.name, c.name);
    EXPECT_EQ(card.pipsText, c.pips);
    EXPECT_EQ(card.winRateText, c.winRate);
    EXPECT_EQ(card.brokerText, c.broker);
  }
}

}  // namespace
}  // namespace zedevid::strategy_card_test
