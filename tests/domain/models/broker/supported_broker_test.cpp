#include "domain/models/broker/supported_broker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "domain/models/broker/broker_vocabulary.h"

namespace zedevid {
namespace {

using B = SupportedBroker;

TEST(SupportedBroker, NamesAndCatalogueFacts) {
  EXPECT_EQ(enumCount<SupportedBroker>(), 21u);
  EXPECT_EQ(enumName(B::igGroup), "igGroup");
  EXPECT_EQ(enumText(B::tinkoff), "SupportedBroker.tinkoff");
  EXPECT_EQ(displayName(B::tinkoff), "T-Bank (Tinkoff)");
  EXPECT_EQ(displayName(B::futuMoomoo), "Futu Moomoo");
  EXPECT_EQ(defaultSampleEpic(B::deribit), "BTC-PERPETUAL");
  EXPECT_EQ(defaultSampleEpic(B::igGroup), "CS.D.EURUSD.CFD.IP");

  for (B b : enumValues<SupportedBroker>()) {
    const auto limit = maxHistoricalCandlesRetention(b);
    switch (b) {
      case B::interactiveBrokers: EXPECT_EQ(limit, 25000); break;
      case B::igGroup:
      case B::saxoBank:
      case B::tinkoff:
      case B::fxcm: EXPECT_EQ(limit, 10000) << enumName(b); break;
      default: EXPECT_FALSE(limit.has_value()) << enumName(b);
    }
    EXPECT_EQ(defaultMinStopDistancePoints(b), b == B::igGroup ? 6.0 : 0.0) << enumName(b);
    EXPECT_EQ(supportsNakedShort(b), !isCryptoSpot(b));
    EXPECT_EQ(isCrypto(b), isCryptoSpot(b) || isCryptoFutures(b));
  }
  EXPECT_TRUE(isForex(B::oanda) && isForex(B::ctrader) && isForex(B::fxcm));
  EXPECT_TRUE(isForexOrMetalsBroker(B::saxoBank));
  EXPECT_FALSE(isForexOrMetalsBroker(B::interactiveBrokers));
  EXPECT_TRUE(supportsForceOpen(B::igGroup) && supportsForceOpen(B::oanda));
  EXPECT_FALSE(supportsForceOpen(B::binance) || supportsForceOpen(B::saxoBank));
}

TEST(SupportedBroker, TryParseKnowsNamesAndDisplayNames) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<B> expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},  {"", std::nullopt},           {"   ", std::nullopt},
      {"BINANCE", B::binance},       {"binance", B::binance},      {"binance ", B::binance},
      {"t-bank (tinkoff)", B::tinkoff}, {"T-BANK (TINKOFF)", B::tinkoff}, {"tinkoff", B::tinkoff},
      {"Futu Moomoo", B::futuMoomoo}, {"Futu / Moomoo", std::nullopt}, {" ig group ", B::igGroup},
      {"IGGROUP", B::igGroup},       {"Interactive Brokers", B::interactiveBrokers}, {"IG", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tryParseSupportedBroker(c.text), c.expected) << (c.text ? *c.text : "<none>");
  }
}

TEST(SupportedBroker, DetectsTheBrokerOfASymbol) {
  struct Case {
    std::string_view symbol;
    std::optional<B> expected;
  };
  const Case cases[] = {
      {"123456", B::interactiveBrokers}, {"IX.D.DAX.IDF.IP", B::igGroup}, {"eur_usd", B::oanda},
      {"btc-usd", B::coinbasePro},       {"USDT", B::binance},           {"ETHBTC", B::binance},
      {"BTC", std::nullopt},             {"sber", B::tinkoff},           {"SPY", B::alpaca},
      {"CADJPY", B::oanda},              {"USDSEK", std::nullopt},       {"", std::nullopt},
      {"  ", std::nullopt},              {"SOLBUSD", B::binance},        {"AB_CDE", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tryDetectFromEpic(c.symbol), c.expected) << c.symbol;
  EXPECT_EQ(detectFromEpic("USDSEK"), B::igGroup);
  EXPECT_EQ(detectFromEpic("SPY"), B::alpaca);
}

TEST(SupportedBroker, MapsSymbolsIntoTheBrokersNotation) {
  struct Case {
    B broker;
    std::string_view symbol;
    std::string_view expected;
  };
  const Case cases[] = {
      {B::igGroup, " CS.D.BITCOIN.CFD.IP ", " CS.D.BITCOIN.CFD.IP "},
      {B::binance, "", ""},
      {B::binance, "CS.D.BITCOIN.CFD.IP", "BTCUSDT"},
      {B::alpaca, "CS.D.BITCOIN.CFD.IP", "BTCUSD"},
      {B::kraken, "CS.D.ETHUSD.CFD.IP", "ETHUSDT"},
      {B::oanda, "GOLD", "XAUUSD"},
      {B::binance, "GOLD", "PAXGUSDT"},
      {B::saxoBank, "MT.D.CFEGOLD.CFD.IP", "XAUUSD"},
      {B::binance, "XAG", "XAGUSDT"},
      {B::oanda, "silver", "XAGUSD"},
      {B::kraken, "eurusd", "EURUSDT"},
      {B::oanda, "CS.D.GBPUSD.CFD.IP", "GBPUSD"},
      {B::binance, "CS.D.GBPUSD.CFD.IP", "GBPUSDT"},
      {B::fxcm, "usdjpy", "USDJPY"},
      {B::binance, "CS.D.USDCHF.CFD.IP", "USDCHF"},
      {B::tradier, "Solana", "SOLUSDT"},
      {B::oanda, "ripple", "XRPUSDT"},
      {B::zerodha, "CARDANO", "ADAUSDT"},
      {B::alpaca, "ethereum", "ETHUSD"},
      {B::alpaca, "  msft  ", "msft"},
      {B::binance, "IX.D.DAX.IDF.IP", "IX.D.DAX.IDF.IP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapEpic(c.broker, c.symbol), c.expected) << enumName(c.broker) << " " << c.symbol;
  }
}

TEST(SupportedBroker, ListingOfConnectableBrokers) {
  const auto listing = brokerListing();
  ASSERT_EQ(listing.size(), 20u);
  EXPECT_EQ(listing.front().broker, B::alpaca);
  EXPECT_EQ(listing.back().name, "Futu / Moomoo");
  std::set<B> seen;
  for (const auto& e : listing) {
    EXPECT_TRUE(e.implemented);
    EXPECT_NE(e.broker, B::tinkoff);
    EXPECT_TRUE(seen.insert(e.broker).second);
  }
}

TEST(BrokerVocabulary, OneSharedConstantPerGroup) {
  const auto& cfd = BrokerVocabulary::forBroker(B::igGroup);
  for (B b : {B::interactiveBrokers, B::saxoBank, B::tinkoff}) EXPECT_EQ(&BrokerVocabulary::forBroker(b), &cfd);
  EXPECT_EQ(&BrokerVocabulary::forBroker(B::binance), &BrokerVocabulary::forBroker(B::kraken));
  EXPECT_NE(&BrokerVocabulary::forBroker(B::binance), &BrokerVocabulary::forBroker(B::bybit));

  EXPECT_EQ(cfd.quantityLabel.en, "Contracts / Size");
  EXPECT_TRUE(cfd.hasKeyInformationDocument);
  EXPECT_EQ(cfd.quantityTypes, std::vector<DealQuantityType>{DealQuantityType::contracts});
  const auto& spot = BrokerVocabulary::forBroker(B::coinbasePro);
  EXPECT_FALSE(spot.financingLabel.has_value());
  EXPECT_EQ(spot.distanceUnit, DealDistanceUnitType::price);
  EXPECT_EQ(spot.quantityTypes, (std::vector<DealQuantityType>{DealQuantityType::units, DealQuantityType::notional}));
  const auto& fx = BrokerVocabulary::forBroker(B::oanda);
  EXPECT_EQ(fx.distanceUnit, DealDistanceUnitType::pips);
  EXPECT_EQ(fx.buyLabel.fr, "Acheter (Long)");
  EXPECT_EQ(fx.buyLabel.en, "Buy (Long)");
  ASSERT_TRUE(fx.financingLabel.has_value());
  EXPECT_EQ(fx.financingLabel->fr, "Swap Rollover (Overnight)");
  EXPECT_EQ(BrokerVocabulary::forBroker(B::cqg).distanceUnit, DealDistanceUnitType::ticks);
  EXPECT_EQ(BrokerVocabulary::forBroker(B::okx).sellLabel.fr, "Ouvrir Short");
  EXPECT_EQ(BrokerVocabulary::forBroker(B::okx).sellLabel.en, "Open Short");
  EXPECT_EQ(BrokerVocabulary::forBroker(B::alpaca).unitPlural.fr, "actions");
  EXPECT_EQ(BrokerVocabulary::forBroker(B::alpaca).unitPlural.en, "shares");
}

TEST(BrokerVocabulary, QuantityUnitIsSingularUpToOne) {
  const auto& v = BrokerVocabulary::forBroker(B::oanda);
  for (double q : {1.0, -1.0, 0.0, 0.5}) EXPECT_EQ(quantityUnit(v, q).en, "lot") << q;
  for (double q : {1.5, -2.0}) EXPECT_EQ(quantityUnit(v, q).en, "lots") << q;
}

// Every word of every record exists in the three languages: the English and Russian texts hold no
// French word the old single-language records showed, and the Russian ones are written in Cyrillic.
TEST(BrokerVocabulary, EveryTextIsGivenInEachLanguage) {
  const std::vector<std::string_view> frenchOnly{"Acheter", "Vendre", "jeton", "contrat", "Marge", "Ouvrir",
                                                 "Frais", "Montant", "Courtage", "action"};
  auto hasCyrillic = [](std::string_view t) {
    // Cyrillic letters are two-byte UTF-8 sequences led by 0xD0 or 0xD1.
    return std::any_of(t.begin(), t.end(), [](char c) { return c == '\xD0' || c == '\xD1'; });
  };
  for (B b : {B::binance, B::bybit, B::alpaca, B::cqg, B::oanda, B::igGroup}) {
    const auto& v = BrokerVocabulary::forBroker(b);
    std::vector<LocalText> texts{v.quantityLabel, v.unitSingular, v.unitPlural, v.costLabel,
                                 v.costHelp,      v.buyLabel,     v.sellLabel,  v.feesHelp};
    if (v.financingLabel) texts.push_back(*v.financingLabel);
    for (const LocalText& t : texts) {
      SCOPED_TRACE(std::string(t.fr));
      EXPECT_FALSE(t.en.empty());
      EXPECT_FALSE(t.fr.empty());
      EXPECT_TRUE(hasCyrillic(t.ru)) << t.ru;
      for (std::string_view word : frenchOnly) EXPECT_EQ(t.en.find(word), std::string_view::npos) << t.en;
      EXPECT_FALSE(hasCyrillic(t.en));
    }
  }
}

}  // namespace
}  // namespace zedevid
