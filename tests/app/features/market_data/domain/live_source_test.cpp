// Which live source serves a market for each broker family, and what the chart says when none does.

#include "app/features/market_data/domain/live_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace zedevid {
namespace {

using B = SupportedBroker;
using K = LiveSource::Kind;

// Binance and Bybit are served by their own streams under their own symbols, while other brokers
// can only borrow the shared Binance stream for certain pairs. That is why PEPEUSDT has a source
// on Binance and PEPE/USDT has none on Kraken.
TEST(LiveSource, EachBrokerFamilyGetsItsSourceOrNone) {
  struct Row {
    B broker;
    const char* epic;
    K kind;
    // Borrowed pairs are rewritten to the stream's spelling, without separator and in capitals:
    // "eth-usdt" is asked for as "ETHUSDT".
    const char* symbol;  // asked of the stream
    MarketFamily family;
  };
  const std::vector<Row> rows{
      {B::binance, "BTCUSDT", K::binanceDirect, "BTCUSDT", MarketFamily::crypto},
      {B::binance, "PEPEUSDT", K::binanceDirect, "PEPEUSDT", MarketFamily::crypto},  // the exchange's own list
      {B::bybit, "ETHUSDT", K::bybitDirect, "ETHUSDT", MarketFamily::crypto},
      {B::kraken, "BTC/USDT", K::binanceShared, "BTCUSDT", MarketFamily::crypto},
      {B::coinbasePro, "eth-usdt", K::binanceShared, "ETHUSDT", MarketFamily::crypto},
      {B::kraken, "PEPE/USDT", K::none, "", MarketFamily::crypto},  // not a pair the exchanges share by name
      {B::oanda, "EUR_USD", K::none, "", MarketFamily::forex},       // never EURUSDT, a stablecoin pair
      {B::igGroup, "EUR/USD", K::none, "", MarketFamily::forex},
      {B::igGroup, "IX.D.FTSE.DAILY.IP", K::none, "", MarketFamily::index},
      {B::interactiveBrokers, "US500", K::none, "", MarketFamily::index},
      {B::saxoBank, "^GSPC", K::none, "", MarketFamily::index},
      {B::alpaca, "AAPL", K::none, "", MarketFamily::share},
      {B::tinkoff, "SBER", K::none, "", MarketFamily::share},
      {B::igGroup, "BTCUSD", K::none, "", MarketFamily::crypto},  // a crypto CFD: no shared pair
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(enumName(r.broker)) + " " + r.epic);
    const LiveSource source = liveSourceFor(r.broker, r.epic);
    EXPECT_EQ(source.kind, r.kind);
    // The symbol is compared only when there is a source; for none the table's empty text is just
    // a filler.
    if (r.kind != K::none) EXPECT_EQ(source.symbol, r.symbol);
    EXPECT_EQ(marketFamilyOf(r.broker, r.epic), r.family);
    // Ties the two functions together: the explanation must be present exactly when the kind is
    // none, so a change to one has to be matched in the other.
    EXPECT_EQ(noLiveSourceText(r.broker, r.epic, Language::en).has_value(), r.kind == K::none);
  }
}

// The reason in the sentence depends on the market family, for example shares for AAPL and
// currency pairs for EUR_USD. A crypto pair gets a different reason, since the feeds do carry
// crypto but not that pair.
TEST(LiveSource, WithoutASourceTheChartSaysWhichMarketAndWhyInEachLanguage) {
  struct Row {
    B broker;
    const char* epic;
    Language language;
    const char* text;
  };
  // The epic appears as passed, separators included, and the broker by its display name, such as
  // "Saxo Bank" for saxoBank.
  const std::vector<Row> rows{
      {B::alpaca, "AAPL", Language::en,
       "No live source for AAPL on Alpaca: exchange feeds carry no shares. The chart shows history only."},
      {B::alpaca, "AAPL", Language::fr,
       "Aucune source en direct pour AAPL sur Alpaca : les flux d'échange ne cotent aucune action. Le graphique "
       "n'affiche que l'historique."},
      {B::oanda, "EUR_USD", Language::en,
       "No live source for EUR_USD on OANDA: exchange feeds carry no currency pairs. The chart shows history only."},
      {B::oanda, "EUR_USD", Language::ru,
       "Нет источника данных в реальном времени для EUR_USD у OANDA: биржевые потоки не котируют валютные пары. "
       "График показывает только историю."},
      {B::saxoBank, "^GSPC", Language::en,
       "No live source for ^GSPC on Saxo Bank: exchange feeds carry no indices. The chart shows history only."},
      {B::kraken, "PEPE/USDT", Language::en,
       "No live source for PEPE/USDT on Kraken: no exchange feed this program reads lists this pair. The chart shows "
       "history only."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.epic);
    // Comparing with a filled optional makes a missing text an ordinary failure instead of a
    // dereference of an empty value.
    EXPECT_EQ(noLiveSourceText(r.broker, r.epic, r.language), std::optional<std::string>(r.text));
  }
}

}  // namespace
}  // namespace zedevid
