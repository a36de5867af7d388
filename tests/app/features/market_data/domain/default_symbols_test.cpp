// The built-in symbol catalogue and the rows of the symbol search: the lists per broker, their
// stamping, the merge across brokers, categories, and rows made from remote markets.

#include <gtest/gtest.h>

#include "app/features/market_data/domain/default_symbols.h"
#include "app/features/market_data/domain/symbol_search_state.h"

namespace zedevid {
namespace {

// Compares the catalogue and the search rows with literal tables, on one fixed time that is passed
// to each catalogue call so that no result depends on the real clock. Ready lists come from
// DefaultSymbols and some are then filtered by computeDisplayedItems, while single markets are
// built by catalogueMarket and turned into rows by SymbolSearchItem::fromMarketData. The two
// routes stamp brokers differently, so their expected labels must not be swapped. The tests share
// only this constant and the helper below, and can run in any order.
const DateTime kCatalogueNow = DateTime::utc(2024, 6, 1, 12);

// Without a broker argument the market carries none, which the fallback checks on fromMarketData
// depend on; copyWith runs only when a broker was given.
MarketData catalogueMarket(const std::string& epic, const std::string& name, InstrumentType type,
                  std::optional<SupportedBroker> broker = std::nullopt) {
  auto m = DefaultSymbols::createMarket(epic, name, type, kCatalogueNow);
  return broker ? m.copyWith(broker) : m;
}

// The row counts are exact, so adding or dropping a built-in symbol means changing the table with
// it.
TEST(DefaultSymbols, EveryBrokerHasItsListAndFirstMarket) {
  struct Case {
    SupportedBroker broker;
    std::size_t rows;
    std::string firstEpic;
    std::string brokerLabel;
    // The key cannot be derived from the label by lower-casing it: "T-BANK (TINKOFF)" goes with
    // "tinkoff", and "COINBASE PRO" loses its space.
    std::string exchangeKey;
  };
  using B = SupportedBroker;
  const Case cases[] = {
      {B::igGroup, 15, "CS.D.BITCOIN.TODAY.IP", "IG", "ig"},
      {B::binance, 7, "BTCUSDT", "BINANCE", "binance"},
      {B::bybit, 7, "BTCUSDT", "BYBIT", "bybit"},
      {B::kucoin, 7, "BTCUSDT", "KUCOIN", "kucoin"},
      {B::coinbasePro, 6, "BTC-USD", "COINBASE PRO", "coinbasepro"},
      {B::deribit, 3, "BTC-PERPETUAL", "DERIBIT", "deribit"},
      {B::alpaca, 9, "AAPL", "ALPACA", "alpaca"},
      {B::cqg, 5, "ES", "CQG", "cqg"},
      {B::zerodha, 6, "RELIANCE", "ZERODHA", "zerodha"},
      {B::fxcm, 8, "EURUSD", "FXCM", "fxcm"},
      {B::oanda, 7, "EUR_USD", "OANDA", "oanda"},
      {B::tinkoff, 8, "SBER", "T-BANK (TINKOFF)", "tinkoff"},
  };
  for (const Case& c : cases) {
    const auto rows = DefaultSymbols::forBroker(c.broker, kCatalogueNow);
    // ASSERT leaves the whole test at the first wrong count, so the brokers later in the table are
    // not reported in that run.
    ASSERT_EQ(rows.size(), c.rows) << enumName(c.broker);
    EXPECT_EQ(DefaultSymbols::defaultFirstMarket(c.broker, kCatalogueNow).epic(), c.firstEpic) << enumName(c.broker);
    for (const auto& row : rows) {
      EXPECT_EQ(row.brokerLabel, c.brokerLabel) << enumName(c.broker);
      EXPECT_EQ(row.exchangeKey, c.exchangeKey) << enumName(c.broker);
      // Row and market hold the broker separately, so both are checked; a row made by
      // fromMarketData can have a broker while its market has none.
      EXPECT_EQ(row.broker, c.broker) << "every row is stamped";
      EXPECT_EQ(row.market.broker(), c.broker) << "and so is its market";
      EXPECT_TRUE(row.market.streamingPricesAvailable());
      EXPECT_EQ(row.market.marketStatus(), MarketStatus::TRADEABLE);
    }
  }
  // Every broker of the catalogue has a non-empty list.
  for (std::size_t i = 0; i < enumCount<SupportedBroker>(); ++i) {
    // Walks the enum instead of the table, so a broker added without a list fails here, named by
    // its index. The cast needs enum values that run from 0 without gaps.
    EXPECT_FALSE(DefaultSymbols::forBroker(static_cast<SupportedBroker>(i), kCatalogueNow).empty()) << i;
  }
}

// A row's category and its market's instrument type are independent: NIFTY 50 is filed under
// futures but typed as an index. Deriving one from the other would lose it from one of the two
// chips.
TEST(DefaultSymbols, RowsKeepTheirOwnCategoriesAndTypes) {
  const auto nse = DefaultSymbols::forBroker(SupportedBroker::zerodha, kCatalogueNow);
  const auto nifty = std::find_if(nse.begin(), nse.end(), [](const auto& r) { return r.symbol == "NIFTY 50"; });
  // Stops before the iterator is dereferenced if the symbol is no longer in the list.
  ASSERT_NE(nifty, nse.end());
  EXPECT_EQ(nifty->category, SymbolCategory::futures);
  EXPECT_EQ(nifty->market.instrumentType(), InstrumentType::INDICES);
  // Under the futures chip by its category, under indices by its type.
  EXPECT_EQ(computeDisplayedItems(nse, "", {}, SymbolCategory::futures).size(), 2u);
  // The same six rows are filtered again, and a row may count under both chips, so the counts of
  // the chips need not add up to the size of the list.
  EXPECT_EQ(computeDisplayedItems(nse, "", {}, SymbolCategory::indices).size(), 2u);
  const auto moex = DefaultSymbols::forBroker(SupportedBroker::tinkoff, kCatalogueNow);
  const auto indices = computeDisplayedItems(moex, "", {}, SymbolCategory::indices);
  ASSERT_EQ(indices.size(), 1u);
  EXPECT_EQ(indices.front().symbol, "MOEX");
  const auto oanda = DefaultSymbols::forBroker(SupportedBroker::oanda, kCatalogueNow);
  EXPECT_EQ(oanda.back().symbol, "XAU_USD");
  // Gold follows the same split: category futures, instrument type COMMODITIES.
  EXPECT_EQ(oanda.back().category, SymbolCategory::futures);
  EXPECT_EQ(oanda.back().iconType, "gold");
  EXPECT_EQ(oanda.back().market.instrumentType(), InstrumentType::COMMODITIES);
}

// Binance is asked for twice on purpose. Its 7 rows and the 7 of Bybit give 14, not 21, yet
// BTCUSDT stays once for each broker because a duplicate is judged by broker and epic together.
TEST(DefaultSymbols, ForBrokersKeepsOneRowPerBrokerAndEpic) {
  const auto both = DefaultSymbols::forBrokers({SupportedBroker::binance, SupportedBroker::bybit, SupportedBroker::binance}, kCatalogueNow);
  ASSERT_EQ(both.size(), 14u);
  EXPECT_EQ(both[0].symbol, "BTCUSDT");
  EXPECT_EQ(both[0].broker, SupportedBroker::binance);
  // Index 7 is the first row after Binance's 0 to 6, so this also pins that the lists follow the
  // order in which the brokers were asked for.
  EXPECT_EQ(both[7].symbol, "BTCUSDT");
  EXPECT_EQ(both[7].broker, SupportedBroker::bybit);
}

// The category follows the instrument type, but the icon does not follow it alone: ETHUSDT and
// PAXGUSDT are both cryptocurrencies, and the second gets "gold".
TEST(SymbolSearchItem, RowsFromMarketsFollowTheirInstrumentType) {
  struct Case {
    std::string epic, name;
    InstrumentType type;
    SymbolCategory category;
    std::string typeLabel, icon;
  };
  using T = InstrumentType;
  // Neighbouring types differ in their fallback icon: Oil as FUTURES ends at "stock", Wheat as
  // COMMODITIES at "gold", while Silver has an icon of its own. BINARY has no category to itself
  // and lands in all.
  const Case cases[] = {
      {"CS.D.EURUSD.CFD.IP", "EUR/USD", T::CURRENCIES, SymbolCategory::forex, "forex", "forex"},
      {"ETHUSDT", "ETHUSDT", T::CRYPTOCURRENCIES, SymbolCategory::crypto, "spot crypto defi", "crypto"},
      {"PAXGUSDT", "Gold (Pax Gold)", T::CRYPTOCURRENCIES, SymbolCategory::crypto, "spot crypto defi", "gold"},
      {"XLK", "Technology", T::SECTORS, SymbolCategory::funds, "cfd", "stock"},
      {"^GSPC", "S&P 500 Index", T::INDICES, SymbolCategory::indices, "index", "sp500"},
      {"X", "Bund", T::OPT_RATES, SymbolCategory::bonds, "bond", "stock"},
      {"Y", "Binary", T::BINARY, SymbolCategory::all, "cfd", "stock"},
      {"CL", "Oil", T::FUTURES, SymbolCategory::futures, "commodity cfd", "stock"},
      {"PLTR", "Palantir", T::SHARES, SymbolCategory::stocks, "stock", "palantir"},
      {"XAG", "Silver", T::COMMODITIES, SymbolCategory::futures, "commodity cfd", "silver"},
      {"W", "Wheat", T::COMMODITIES, SymbolCategory::futures, "commodity cfd", "gold"},
  };
  for (const Case& c : cases) {
    // These markets have no broker, so igGroup is used as the fallback throughout the loop.
    const auto item = SymbolSearchItem::fromMarketData(catalogueMarket(c.epic, c.name, c.type), SupportedBroker::igGroup);
    EXPECT_EQ(item.category, c.category) << c.epic;
    EXPECT_EQ(item.typeLabel, c.typeLabel) << c.epic;
    EXPECT_EQ(item.iconType, c.icon) << c.epic;
  }
  const auto ig = SymbolSearchItem::fromMarketData(catalogueMarket("CS.D.EURUSD.CFD.IP", "EUR/USD", T::CURRENCIES),
                                                   SupportedBroker::igGroup);
  // The row shows neither the epic nor the name as passed: "CS.D.EURUSD.CFD.IP" and "EUR/USD" come
  // out as "EURUSD".
  EXPECT_EQ(ig.symbol, "EURUSD");
  // This route gives "IG GROUP" and "iggroup", where the built-in list for the same broker has
  // "IG" and "ig".
  EXPECT_EQ(ig.brokerLabel, "IG GROUP");
  EXPECT_EQ(ig.exchangeKey, "iggroup");
  EXPECT_EQ(ig.broker, SupportedBroker::igGroup);
  EXPECT_FALSE(ig.market.broker().has_value()) << "the market is kept as passed";
  // The market's own broker wins over the fallback.
  const auto own = SymbolSearchItem::fromMarketData(catalogueMarket("BTCUSDT", "BTCUSDT", T::CRYPTOCURRENCIES, SupportedBroker::bybit),
                                                    SupportedBroker::binance);
  EXPECT_EQ(own.broker, SupportedBroker::bybit);
  EXPECT_EQ(own.brokerLabel, "BYBIT");
}

TEST(SymbolCategory, LabelsAndTypesFollowTheTables) {
  EXPECT_EQ(enumText(SymbolCategory::crypto), "SymbolCategory.crypto");
  EXPECT_EQ(getLabel(SymbolCategory::bonds, Language::fr), "Obligations");
  EXPECT_EQ(getLabel(SymbolCategory::crypto, Language::ru), "Криптовалюта");
  EXPECT_EQ(getLabel(SymbolCategory::economy, Language::en), "Economy");
  // Economy takes RATES but not OPT_RATES, which the row table above files under bonds.
  EXPECT_TRUE(matchesInstrumentType(SymbolCategory::economy, InstrumentType::RATES));
  EXPECT_FALSE(matchesInstrumentType(SymbolCategory::economy, InstrumentType::OPT_RATES));
  EXPECT_TRUE(matchesInstrumentType(SymbolCategory::options, InstrumentType::BUNGEE_INDICES));
  EXPECT_FALSE(matchesInstrumentType(SymbolCategory::options, InstrumentType::SHARES));
  // Goes through each instrument type, so a newly added one must also match the all category.
  for (std::size_t i = 0; i < enumCount<InstrumentType>(); ++i) {
    EXPECT_TRUE(matchesInstrumentType(SymbolCategory::all, static_cast<InstrumentType>(i)));
  }
}

}  // namespace
}  // namespace zedevid
