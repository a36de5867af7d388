/*
 * Builds placeholder search items and markets from fixed tables compiled into the program. A
 * broker picks one table, and several brokers may share it; each row then becomes a search item
 * with its own market, stamped with the broker asked for. The labels come from the table choice
 * when it sets them and from the broker otherwise. Lists for several brokers are joined from the
 * single lists without repeats, and the first row of a table is also the broker's default market,
 * so row order matters.
 */
#include "app/features/market_data/domain/default_symbols.h"

#include <set>
#include <span>
#include <string_view>

namespace zedevid {

namespace {

using CatalogueType = InstrumentType;
using CatalogueCategory = SymbolCategory;

// One fixed line of a table. The views point at string literals, which live as long as the
// program, so rows can be constexpr and copied freely; forBroker turns them into owned strings.
struct CatalogueRow {
  std::string_view symbol;
  std::string_view epic;  // empty: the symbol
  std::string_view description;
  std::string_view typeLabel;
  CatalogueCategory category;
  std::string_view iconType;
  CatalogueType type;
};

// The labels of a list: fixed ones (IG, Binance) or, when empty, the broker's own.
struct CatalogueLabels {
  // Each label is replaced on its own: an empty one falls back to the broker's, whatever the other
  // holds.
  std::string_view brokerLabel;
  std::string_view exchangeKey;
};

// The one table whose rows carry an epic apart from the symbol: the symbol goes to the search
// item, the epic into its market. BTCUSD stands first and so is the default market here.
constexpr CatalogueRow kIg[] = {
    {"BTCUSD", "CS.D.BITCOIN.TODAY.IP", "Bitcoin ($1)", "spot crypto", CatalogueCategory::crypto, "btc", CatalogueType::CRYPTOCURRENCIES},
    {"ETHUSD", "CS.D.ETHUSD.TODAY.IP", "Ether ($1)", "spot crypto", CatalogueCategory::crypto, "btc", CatalogueType::CRYPTOCURRENCIES},
    {"GOLD", "CS.D.CFEGOLD.CFE.IP", "Spot Gold", "commodity cfd", CatalogueCategory::futures, "gold", CatalogueType::COMMODITIES},
    {"SILVER", "CS.D.CFDSILVER.TODAY.IP", "Spot Silver", "commodity cfd", CatalogueCategory::futures, "silver", CatalogueType::COMMODITIES},
    {"OIL", "CC.D.CL.USS.IP", "US Light Crude", "commodity cfd", CatalogueCategory::futures, "gold_bars", CatalogueType::COMMODITIES},
    {"EURUSD", "CS.D.EURUSD.CFD.IP", "EUR/USD", "forex", CatalogueCategory::forex, "forex", CatalogueType::CURRENCIES},
    {"GBPUSD", "CS.D.GBPUSD.CFD.IP", "GBP/USD", "forex", CatalogueCategory::forex, "forex", CatalogueType::CURRENCIES},
    {"USDJPY", "CS.D.USDJPY.CFD.IP", "USD/JPY", "forex", CatalogueCategory::forex, "forex", CatalogueType::CURRENCIES},
    {"SPX", "IX.D.SPTRD.DAILY.IP", "US 500", "index", CatalogueCategory::indices, "sp500", CatalogueType::INDICES},
    {"WALLST", "IX.D.DOW.DAILY.IP", "Wall Street", "index", CatalogueCategory::indices, "index", CatalogueType::INDICES},
    {"TECH100", "IX.D.NASDAQ.DAILY.IP", "US Tech 100", "index", CatalogueCategory::indices, "index", CatalogueType::INDICES},
    {"FTSE", "IX.D.FTSE.DAILY.IP", "FTSE 100", "index", CatalogueCategory::indices, "index", CatalogueType::INDICES},
    {"DAX", "IX.D.DAX.DAILY.IP", "Germany 40", "index", CatalogueCategory::indices, "index", CatalogueType::INDICES},
    {"AAPL", "UA.D.AAPL.DAILY.IP", "Apple Inc", "stock", CatalogueCategory::stocks, "stock", CatalogueType::SHARES},
    {"TSLA", "UA.D.TSLA.DAILY.IP", "Tesla Inc", "stock", CatalogueCategory::stocks, "stock", CatalogueType::SHARES},
};

// Fills in what the rows of this table share. The empty epic makes the symbol serve as epic too.
// The macro is undefined right after the table, so its name does not leak into the code below.
#define USDT_ROW(sym, desc, icon) {sym, "", desc, "spot crypto defi", CatalogueCategory::crypto, icon, CatalogueType::CRYPTOCURRENCIES}
constexpr CatalogueRow kUsdtPairs[] = {
    USDT_ROW("BTCUSDT", "Bitcoin / TetherUS", "btc"),   USDT_ROW("ETHUSDT", "Ethereum / TetherUS", "btc"),
    USDT_ROW("SOLUSDT", "Solana / TetherUS", "crypto"), USDT_ROW("BNBUSDT", "BNB / TetherUS", "crypto"),
    USDT_ROW("XRPUSDT", "XRP / TetherUS", "crypto"),    USDT_ROW("ADAUSDT", "Cardano / TetherUS", "crypto"),
    USDT_ROW("DOGEUSDT", "Dogecoin / TetherUS", "crypto"),
};
#undef USDT_ROW

// These symbols keep their hyphen, and since the epic is empty the market's epic has it as well:
// BTC-USD, not BTCUSD.
#define USD_ROW(sym, desc, icon) {sym, "", desc, "spot crypto", CatalogueCategory::crypto, icon, CatalogueType::CRYPTOCURRENCIES}
constexpr CatalogueRow kUsdPairs[] = {
    USD_ROW("BTC-USD", "Bitcoin / US Dollar", "btc"),   USD_ROW("ETH-USD", "Ethereum / US Dollar", "btc"),
    USD_ROW("SOL-USD", "Solana / US Dollar", "crypto"), USD_ROW("LTC-USD", "Litecoin / US Dollar", "crypto"),
    USD_ROW("XRP-USD", "XRP / US Dollar", "crypto"),    USD_ROW("ADA-USD", "Cardano / US Dollar", "crypto"),
};
#undef USD_ROW

// Category and instrument type are set apart: these rows are filed under futures while their type
// stays cryptocurrencies.
constexpr CatalogueRow kPerpetuals[] = {
    {"BTC-PERPETUAL", "", "Bitcoin Perpetual Futures", "crypto futures", CatalogueCategory::futures, "btc", CatalogueType::CRYPTOCURRENCIES},
    {"ETH-PERPETUAL", "", "Ethereum Perpetual Futures", "crypto futures", CatalogueCategory::futures, "btc", CatalogueType::CRYPTOCURRENCIES},
    {"SOL-PERPETUAL", "", "Solana Perpetual Futures", "crypto futures", CatalogueCategory::futures, "crypto", CatalogueType::CRYPTOCURRENCIES},
};

// The macro fixes category and type, so the funds SPY and QQQ are listed as stocks and shares like
// the companies.
#define EQ_ROW(sym, desc) {sym, "", desc, "stock", CatalogueCategory::stocks, "stock", CatalogueType::SHARES}
constexpr CatalogueRow kUsEquities[] = {
    EQ_ROW("AAPL", "Apple Inc."),          EQ_ROW("MSFT", "Microsoft Corp."),
    EQ_ROW("NVDA", "NVIDIA Corp."),        EQ_ROW("AMZN", "Amazon.com Inc."),
    EQ_ROW("GOOGL", "Alphabet Inc. Class A"), EQ_ROW("META", "Meta Platforms Inc."),
    EQ_ROW("TSLA", "Tesla Inc."),          EQ_ROW("SPY", "SPDR S&P 500 ETF Trust"),
    EQ_ROW("QQQ", "Invesco QQQ Trust"),
};
#undef EQ_ROW

// All rows are in the futures category; the type follows the underlying, indices for ES, NQ and
// YM, commodities for CL and GC.
constexpr CatalogueRow kCmeFutures[] = {
    {"ES", "", "E-mini S&P 500", "futures cme", CatalogueCategory::futures, "indices", CatalogueType::INDICES},
    {"NQ", "", "E-mini Nasdaq 100", "futures cme", CatalogueCategory::futures, "indices", CatalogueType::INDICES},
    {"YM", "", "E-mini Dow Jones", "futures cme", CatalogueCategory::futures, "indices", CatalogueType::INDICES},
    {"CL", "", "Crude Oil Futures", "futures cme", CatalogueCategory::futures, "gold_bars", CatalogueType::COMMODITIES},
    {"GC", "", "Gold Futures", "futures cme", CatalogueCategory::futures, "gold", CatalogueType::COMMODITIES},
};

// The two index rows are filed under futures with type indices, the companies under stocks. "NIFTY
// 50" keeps its space, in the epic too.
constexpr CatalogueRow kNse[] = {
    {"RELIANCE", "", "Reliance Industries Ltd.", "nse stock equity", CatalogueCategory::stocks, "stock", CatalogueType::SHARES},
    {"NIFTY 50", "", "Nifty 50 Index", "nse stock equity", CatalogueCategory::futures, "indices", CatalogueType::INDICES},
    {"BANKNIFTY", "", "Nifty Bank Index", "nse stock equity", CatalogueCategory::futures, "indices", CatalogueType::INDICES},
    {"TCS", "", "Tata Consultancy Services Ltd.", "nse stock equity", CatalogueCategory::stocks, "stock", CatalogueType::SHARES},
    {"INFY", "", "Infosys Ltd.", "nse stock equity", CatalogueCategory::stocks, "stock", CatalogueType::SHARES},
    {"HDFCBANK", "", "HDFC Bank Ltd.", "nse stock equity", CatalogueCategory::stocks, "stock", CatalogueType::SHARES},
};

// The gold row below is written out in full because this macro would make it a forex pair of type
// currencies.
#define FX_ROW(sym, desc) {sym, "", desc, "forex cfd", CatalogueCategory::forex, "forex", CatalogueType::CURRENCIES}
constexpr CatalogueRow kForexCfds[] = {
    FX_ROW("EURUSD", "Euro / US Dollar"),
    FX_ROW("GBPUSD", "British Pound / US Dollar"),
    FX_ROW("USDJPY", "US Dollar / Japanese Yen"),
    FX_ROW("AUDUSD", "Australian Dollar / US Dollar"),
    FX_ROW("USDCAD", "US Dollar / Canadian Dollar"),
    FX_ROW("USDCHF", "US Dollar / Swiss Franc"),
    FX_ROW("NZDUSD", "New Zealand Dollar / US Dollar"),
    {"XAUUSD", "", "Spot Gold / US Dollar", "forex cfd", CatalogueCategory::futures, "gold", CatalogueType::COMMODITIES},
};
#undef FX_ROW

// Same kind of rows as the table above but with an underscore in the symbol, as in EUR_USD, so the
// two tables can't be swapped: the symbol becomes the epic.
#define OANDA_ROW(sym, desc) {sym, "", desc, "forex", CatalogueCategory::forex, "forex", CatalogueType::CURRENCIES}
constexpr CatalogueRow kOanda[] = {
    OANDA_ROW("EUR_USD", "Euro / US Dollar"),
    OANDA_ROW("GBP_USD", "British Pound / US Dollar"),
    OANDA_ROW("USD_JPY", "US Dollar / Japanese Yen"),
    OANDA_ROW("AUD_USD", "Australian Dollar / US Dollar"),
    OANDA_ROW("USD_CAD", "US Dollar / Canadian Dollar"),
    OANDA_ROW("USD_CHF", "US Dollar / Swiss Franc"),
    {"XAU_USD", "", "Gold / US Dollar", "forex", CatalogueCategory::futures, "gold", CatalogueType::COMMODITIES},
};
#undef OANDA_ROW

// The row of the exchange itself is written out, as it is filed under indices and not under
// stocks.
#define MOEX_ROW(sym, desc) {sym, "", desc, "moex stock t-bank", CatalogueCategory::stocks, "stock", CatalogueType::SHARES}
constexpr CatalogueRow kMoex[] = {
    MOEX_ROW("SBER", "Sberbank (Сбербанк)"),
    MOEX_ROW("GAZP", "Gazprom (Газпром)"),
    MOEX_ROW("LKOH", "Lukoil (Лукойл)"),
    MOEX_ROW("YDEX", "Yandex (Яндекс)"),
    {"MOEX", "", "Moscow Exchange (Мосбиржа)", "moex stock t-bank", CatalogueCategory::indices, "indices", CatalogueType::INDICES},
    MOEX_ROW("VTBR", "VTB Bank (Банк ВТБ)"),
    MOEX_ROW("ROSN", "Rosneft (Роснефть)"),
    MOEX_ROW("NVTK", "Novatek (Новатэк)"),
};
#undef MOEX_ROW

// Picks the table of a broker and returns a view of it; the tables are static, so the view stays
// valid. The labels are written only for IG and Binance and otherwise left as the caller passed
// them, which is why the caller hands in empty ones.
std::span<const CatalogueRow> catalogueRowsOf(SupportedBroker broker, CatalogueLabels& labels) {
  using B = SupportedBroker;
  switch (broker) {
    case B::igGroup:
      labels = {"IG", "ig"};
      return kIg;
    case B::binance:
      labels = {"BINANCE", "binance"};
      return kUsdtPairs;
    // These brokers share Binance's rows but not its labels: theirs stay empty, so forBroker asks
    // for their own.
    case B::bybit:
    case B::okx:
    case B::kucoin:
      return kUsdtPairs;
    case B::coinbasePro:
    case B::kraken:
      return kUsdPairs;
    case B::deribit:
      return kPerpetuals;
    case B::interactiveBrokers:
    case B::alpaca:
    case B::tradier:
    case B::futuMoomoo:
      return kUsEquities;
    case B::tradovate:
    case B::rithmic:
    case B::cqg:
      return kCmeFutures;
    case B::zerodha:
      return kNse;
    case B::saxoBank:
    case B::ctrader:
    case B::fxcm:
      return kForexCfds;
    case B::oanda:
      return kOanda;
    case B::tinkoff:
      return kMoex;
  }
  // Reached by a broker value without a case above: an empty span, which forBroker turns into an
  // empty list.
  return {};
}

}  // namespace

// Sets no bid, offer or other price. The changes are zero and the market counts as tradeable and
// streaming, so a row can be used before real data arrives.
MarketData DefaultSymbols::createMarket(const std::string& epic, const std::string& name, InstrumentType type,
                                        DateTime now) {
  MarketData::Fields f;
  f.epic = epic;
  f.instrumentName = name;
  f.instrumentType = type;
  f.expiry = "-";
  f.marketStatus = MarketStatus::TRADEABLE;
  f.netChange = NumberValue::integer(0);
  f.percentageChange = NumberValue::integer(0);
  f.scalingFactor = 1;
  f.streamingPricesAvailable = true;
  // Both fields hold the same instant, once as local time and once as UTC.
  f.updateTime = now.toLocal();
  f.updateTimeUTC = now.toUtc();
  return MarketData(std::move(f));
}

// Resolves the labels once for the whole list, then copies each row into an item that owns its
// strings, in table order.
std::vector<SymbolSearchItem> DefaultSymbols::forBroker(SupportedBroker broker, DateTime now) {
  CatalogueLabels labels;
  const auto rows = catalogueRowsOf(broker, labels);
  const std::string brokerLabel = labels.brokerLabel.empty() ? brokerLabelOf(broker) : std::string(labels.brokerLabel);
  const std::string exchangeKey = labels.exchangeKey.empty() ? exchangeKeyOf(broker) : std::string(labels.exchangeKey);
  std::vector<SymbolSearchItem> items;
  items.reserve(rows.size());
  for (const CatalogueRow& row : rows) {
    // The row GOLD gives CS.D.CFEGOLD.CFE.IP, while BTCUSDT has an empty epic and gives BTCUSDT.
    const std::string epic(row.epic.empty() ? row.symbol : row.epic);
    // createMarket knows no broker, so copyWith adds it to the market; the item's last field
    // carries the same broker. The row's description doubles as the instrument name.
    items.push_back(SymbolSearchItem{std::string(row.symbol), std::string(row.description),
                                     std::string(row.typeLabel), brokerLabel, row.category, std::string(row.iconType),
                                     exchangeKey,
                                     createMarket(epic, std::string(row.description), row.type, now).copyWith(broker),
                                     broker});
  }
  return items;
}

// Keeps the order of the brokers given and, within each, the order of its table. An empty list of
// brokers gives an empty result.
std::vector<SymbolSearchItem> DefaultSymbols::forBrokers(const std::vector<SupportedBroker>& brokers, DateTime now) {
  std::vector<SymbolSearchItem> out;
  std::set<std::string> seen;
  std::set<SupportedBroker> walked;
  for (const SupportedBroker broker : brokers) {
    // A broker named twice is skipped before its rows are built again; they would all be dropped
    // as duplicates anyway.
    if (!walked.insert(broker).second) continue;
    for (auto& item : forBroker(broker, now)) {
      // The broker is part of the key, so the same epic survives once for each broker:
      // binance_BTCUSDT and bybit_BTCUSDT are both kept. The label stands in only for an item
      // without a broker, and forBroker always sets one.
      const std::string key =
          (item.broker ? std::string(enumName(*item.broker)) : item.brokerLabel) + "_" + item.market.epic();
      // The item is moved only when its key is new; the key was built before the move, while the
      // market was still intact.
      if (seen.insert(key).second) out.push_back(std::move(item));
    }
  }
  return out;
}

// Builds the whole list and takes its first row, BTCUSDT for Binance and AAPL for Alpaca. The
// broker must have at least one row, since front() of an empty vector is undefined.
MarketData DefaultSymbols::defaultFirstMarket(SupportedBroker broker, DateTime now) {
  return forBroker(broker, now).front().market;
}

}  // namespace zedevid
