#include "domain/models/account/broker_account.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/account/market_data_distributor.h"

namespace zedevid {
namespace {

const char* const kRow =
    R"({"id":"a1","user_id":"u1","name":"IG Demo","type":"CFD","balance":10000.0,"equity":10012.5,)"
    R"("available":9000.0,"profit_loss":12.5,"currency":"EUR","is_demo":true,"broker":"igGroup"})";

TEST(BrokerAccount, WritesARowBackInOrder) {
  testing::expectWritesBack(kRow, [](const Json& m) { return BrokerAccount::fromJson(m).toJson(); });
  EXPECT_EQ(BrokerAccount::fromJson(decodeJson(kRow)), BrokerAccount::fromJson(decodeJson(kRow)));
}

TEST(BrokerAccount, DefaultsAndNumberForms) {
  Json row = decodeJson(kRow);
  row.erase("user_id");
  row.erase("is_demo");
  row["balance"] = 10000;
  const auto a = BrokerAccount::fromJson(row);
  EXPECT_EQ(a.userId(), "");
  EXPECT_FALSE(a.isDemo());
  EXPECT_EQ(a.balance(), 10000.0);
  const Json written = a.toJson();
  EXPECT_EQ(written["user_id"], "");
  EXPECT_EQ(written["is_demo"], false);
  EXPECT_EQ(encodeJson(written["balance"]), "10000.0");
}

TEST(BrokerAccount, BrokerNamesNeverTurnIntoAnotherBroker) {
  struct Case {
    const char* text;
    std::optional<SupportedBroker> expected;  // none: the row fails
  };
  const Case cases[] = {
      {"igGroup", SupportedBroker::igGroup},   {"IGGROUP", SupportedBroker::igGroup},
      {"BINANCE", SupportedBroker::binance},   {"binance", SupportedBroker::binance},
      {"IG Group", SupportedBroker::igGroup},  {"binanse", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    Json row = decodeJson(kRow);
    row["broker"] = c.text;
    if (c.expected) {
      EXPECT_EQ(BrokerAccount::fromJson(row).broker(), *c.expected) << c.text;
    } else {
      try {
        (void)BrokerAccount::fromJson(row);
        ADD_FAILURE() << c.text << " was read";
      } catch (const FormatException& e) {
        EXPECT_NE(std::string(e.what()).find("\"broker\""), std::string::npos) << e.what();
      }
    }
  }
}

TEST(BrokerAccount, WrongKindsAndMissingKeysFail) {
  testing::expectWrongKindsFail(decodeJson(kRow),
                                {{"/id", nullptr},
                                 {"/id", 1},
                                 {"/user_id", 7},
                                 {"/name", false},
                                 {"/type", nullptr},
                                 {"/balance", "10000"},
                                 {"/equity", nullptr},
                                 {"/available", true},
                                 {"/profit_loss", Json::array()},
                                 {"/currency", 978},
                                 {"/is_demo", "true"},
                                 {"/broker", nullptr},
                                 {"/broker", 2}},
                                [](const Json& m) { (void)BrokerAccount::fromJson(m); });
  Json row = decodeJson(kRow);
  row.erase("broker");
  EXPECT_THROW((void)BrokerAccount::fromJson(row), TypeError);
}

TEST(BrokerAccountStream, FiguresAndTexts) {
  BrokerAccountStream::Fields f;
  f.balance = 1250;
  f.equity = 1262.3;
  f.available = 1000.005;
  f.profitLoss = 12.3;
  f.isDemo = true;
  f.broker = SupportedBroker::oanda;
  const BrokerAccountStream s(f);
  EXPECT_EQ(encodeJson(s.toJson()),
            R"({"balance":1250.0,"equity":1262.3,"available":1000.005,"profit_loss":12.3,"is_demo":true,"broker":"oanda"})");
  EXPECT_EQ(s.formattedBalance(), "1250.00");
  EXPECT_EQ(s.formattedEquity(), "1262.30");
  EXPECT_EQ(s.formattedProfitLoss(), "+12.30");
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{0, "+0.00"}, Case{-5, "-5.00"}, Case{-0.004, "-0.00"}, Case{2.125, "+2.13"}}) {
    EXPECT_EQ(signedTwoDecimals(c.value), c.text) << c.value;
  }

  f.profitLoss = 12.5;
  f.available = 1000.25;
  BrokerAccountStream::Fields g = f;
  g.balance = 250;
  g.equity = 230;
  g.profitLoss = -20;
  g.available = 200;
  const auto stats = DashboardStats::fromAccounts({BrokerAccountStream(f), BrokerAccountStream(g)});
  EXPECT_EQ(encodeJson(stats.toJson()),
            R"({"totalBalance":1500.0,"totalPL":-7.5,"equity":1492.3,"availableFunds":1200.25,"currency":"USD"})");
  EXPECT_EQ(stats.formattedTotalPL(), "-7.50");
  EXPECT_EQ(stats.formattedTotalBalance(), "1500.00");
  EXPECT_EQ(stats.formattedEquity(), "1492.30");
  EXPECT_EQ(stats.formattedAvailableFunds(), "1200.25");
  EXPECT_EQ(encodeJson(DashboardStats().toJson()),
            R"({"totalBalance":0.0,"totalPL":0.0,"equity":0.0,"availableFunds":0.0,"currency":"USD"})");
  EXPECT_EQ(DashboardStats().formattedTotalPL(), "+0.00");
}

TEST(MarketDataDistributor, ConnectedBrokerEntry) {
  const auto d = MarketDataDistributor::fromConnectedBroker(SupportedBroker::tinkoff);
  EXPECT_EQ(d.id(), "tinkoff");
  EXPECT_EQ(d.name(), "T-Bank (Tinkoff)");
  EXPECT_EQ(d.category(), DistributorCategory::connectedBroker);
  EXPECT_EQ(d.broker(), SupportedBroker::tinkoff);
  EXPECT_EQ(d.marketKinds(), std::vector<std::string>{"MULTIASSET"});
  EXPECT_EQ(d.sampleSymbol(), "SBER");
  EXPECT_EQ(d.description(), "Compte courtier connecté actif");
  EXPECT_EQ(MarketDataDistributor::fromConnectedBroker(SupportedBroker::binance).marketKinds().at(0), "CRYPTOSPOT");
  EXPECT_EQ(d.toString(), "MarketDataDistributor(tinkoff, T-Bank (Tinkoff), DistributorCategory.connectedBroker)");
  EXPECT_EQ(label(DistributorCategory::freeUnlimited), "Free");

  MarketDataDistributor::Fields f;
  f.id = "tinkoff";
  f.name = "Other";
  EXPECT_EQ(MarketDataDistributor(f), d);
  EXPECT_EQ(MarketDataDistributor(f).hash(), d.hash());
}

}  // namespace
}  // namespace zedevid
