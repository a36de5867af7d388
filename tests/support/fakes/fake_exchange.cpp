/*
 * Serves Binance and Bybit market data over REST and WebSocket from one store of klines, keyed by
 * symbol and bar length. Tests fill the store with setSeries or generateSeries; the REST handlers
 * cut pages and day figures from it, each in its exchange's own format. The stream callbacks
 * record which topics a connection wants, and pushKline updates the store and sends the bar to the
 * connections subscribed to it. The stored data, clock, request weight and subscriptions sit in
 * one State behind one mutex, which its public entry points lock and its small helpers expect to
 * be locked.
 */
#include "support/fakes/fake_exchange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

namespace zedevid::testing {

namespace {

using ExchangeJson = nlohmann::ordered_json;
using ExchangeRequest = FakeServer::Request;
using ExchangeReply = FakeServer::Reply;

// One bar length with its name on each exchange. A null Bybit name means the length is not offered
// there.
struct ExchangeInterval {
  const char* binance;
  const char* bybit;
  std::int64_t ms;  // 0: a calendar month, which has no fixed length
};

constexpr std::int64_t kExchangeMinuteMs = 60'000;
// The lengths are all different, so a lookup by length has at most one match. The month is
// accepted by name, but its key of 0 matches no series with a bar of a millisecond or more, so
// such a request gets an empty page and not an error.
constexpr ExchangeInterval kExchangeIntervals[] = {
    {"1s", nullptr, 1'000},
    {"1m", "1", kExchangeMinuteMs},
    {"3m", "3", 3 * kExchangeMinuteMs},
    {"5m", "5", 5 * kExchangeMinuteMs},
    {"15m", "15", 15 * kExchangeMinuteMs},
    {"30m", "30", 30 * kExchangeMinuteMs},
    {"1h", "60", 60 * kExchangeMinuteMs},
    {"2h", "120", 120 * kExchangeMinuteMs},
    {"4h", "240", 240 * kExchangeMinuteMs},
    {"6h", "360", 360 * kExchangeMinuteMs},
    {"8h", nullptr, 480 * kExchangeMinuteMs},
    {"12h", "720", 720 * kExchangeMinuteMs},
    {"1d", "D", 1440 * kExchangeMinuteMs},
    {"3d", nullptr, 3 * 1440 * kExchangeMinuteMs},
    {"1w", "W", 7 * 1440 * kExchangeMinuteMs},
    {"1M", "M", 0},
};

// Compares with case, as "1m" is a minute and "1M" a month. The null test must precede the
// comparison, since a std::string cannot be compared with a null pointer. The result points into
// the constant table, so it stays valid, or is null for an unknown name.
const ExchangeInterval* exchangeIntervalNamed(const std::string& name, bool bybit) {
  for (const auto& i : kExchangeIntervals) {
    const char* own = bybit ? i.bybit : i.binance;
    if (own && name == own) return &i;
  }
  return nullptr;
}

// The count is in microseconds: a one minute bar counts 60,000,000 and becomes 60,000, the unit of
// the interval table and of the series keys. Fractions of a millisecond are dropped.
std::int64_t exchangeBarMs(Duration bar) { return bar.count() / 1000; }

std::string exchangeLower(std::string s) {
  // The cast to unsigned char is required, as std::tolower is undefined for negative char values.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Binance writes prices and quantities with eight decimals; Bybit without trailing zeros.
std::string exchangeFixed(double value) {
  // snprintf never writes past the buffer; a number too long for it would be cut short.
  char text[64];
  std::snprintf(text, sizeof text, "%.8f", value);
  return text;
}

// Cuts the zeros after the last other character, then a dot left at the end. 0.5 goes from
// "0.50000000" to "0.5", and 100 from "100.00000000" over "100." to "100". The dot stops the
// search, so zeros of the whole part survive.
std::string exchangeTrimmed(double value) {
  std::string text = exchangeFixed(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// A whole number of at most 20 digits.
std::optional<std::int64_t> exchangeWhole(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::int64_t value = 0;
  // Parsing has to use up the whole text, so "12a" is refused. Twenty digits can exceed 64 bits;
  // from_chars then reports an error instead of wrapping. It reads a minus sign, hence the test
  // for negative values.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Accepts the characters and length that the -1100 message quotes. Lower case fails here, so
// "btcusdt" is an illegal text, whereas a well-formed symbol without a series gets -1121 later.
bool exchangeSymbolText(const std::string& symbol) {
  return !symbol.empty() && symbol.size() <= 20 && std::all_of(symbol.begin(), symbol.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
  });
}

// The page of `all` (oldest first) by the rule in the header.
std::vector<FakeKline> exchangePage(const std::vector<FakeKline>& all, std::optional<std::int64_t> start,
                                    std::optional<std::int64_t> end, std::size_t limit) {
  // Two comparators are needed because lower_bound passes the element first and upper_bound passes
  // the value first. Both searches rely on the bars being sorted by open time.
  const auto opensBefore = [](const FakeKline& k, std::int64_t ms) { return k.openTime.millisecondsSinceEpoch() < ms; };
  const auto opensAfter = [](std::int64_t ms, const FakeKline& k) { return ms < k.openTime.millisecondsSinceEpoch(); };
  // Both bounds are inclusive. With bars opening at 0, 60,000 and 120,000, a start of 60,000 and
  // an end of 120,000 give the last two.
  auto first = start ? std::lower_bound(all.begin(), all.end(), *start, opensBefore) : all.begin();
  // Searching from first, not from the beginning, keeps last from falling before it. An end
  // earlier than the start then gives an empty page and not a negative length.
  auto last = end ? std::upper_bound(first, all.end(), *end, opensAfter) : all.end();
  if (static_cast<std::size_t>(last - first) > limit) {
    // Which side is cut depends on the start. Of 1,500 bars with a limit of 1,000, a start at the
    // first bar gives bars 1 to 1,000, and no start gives the newest, 501 to 1,500.
    if (start) {
      last = first + static_cast<std::ptrdiff_t>(limit);
    } else {
      first = last - static_cast<std::ptrdiff_t>(limit);
    }
  }
  return {first, last};
}

// Strips a known quote currency from the end: "BTCUSDT" gives "BTC". The symbol must be longer
// than the quote, so the base is never emptied. Callers take what follows the base as the quote,
// so a symbol with no known ending is all base. No listed quote ends in another one, so their
// order does not matter.
std::string exchangeBaseAsset(const std::string& symbol) {
  for (const char* quote : {"USDT", "USDC", "FDUSD", "BUSD", "EUR", "BTC", "ETH", "BNB"}) {
    const std::string q = quote;
    if (symbol.size() > q.size() && symbol.compare(symbol.size() - q.size(), q.size(), q) == 0) {
      return symbol.substr(0, symbol.size() - q.size());
    }
  }
  return symbol;
}

}  // namespace

// What both exchanges and the test's own calls share. The mutex is not recursive: request handlers
// and stream callbacks lock it once and then use helpers such as weigh, subscribe and nowMs, which
// must not lock again.
struct FakeExchange::State {
  struct Stream {
    bool bybit = false;
    bool combined = false;  // Binance's /stream: messages wrapped with their stream name
    std::string category;   // Bybit's
    std::set<std::string> topics;
  };

  mutable std::mutex mutex;
  // Each list stays sorted by open time: setSeries sorts it and pushKline inserts in place. The
  // map orders keys by symbol and then by bar length, which dayFigures uses to find the shortest
  // bar.
  std::map<std::pair<std::string, std::int64_t>, std::vector<FakeKline>> series;
  // While unset, the real clock is used.
  std::optional<DateTime> now;
  // A running total that is not reset as minutes pass; it changes by requests and by
  // setUsedWeight.
  int usedWeight = 0;
  std::map<int, Stream> streams;  // by connection
  // A log of each subscription in order of arrival. Repeats are kept and unsubscribing removes
  // nothing, unlike the topics of a stream, which hold the current state.
  std::vector<Subscription> subscriptions;
  bool silent = false;

  // Locked by the caller.
  std::int64_t nowMs() const { return (now ? *now : DateTime::now()).millisecondsSinceEpoch(); }
  // A symbol is known as soon as it has a series at some bar length, even an empty one. Asking for
  // another length then gives an empty page, not an invalid symbol.
  bool knows(const std::string& symbol) const {
    return std::any_of(series.begin(), series.end(), [&](const auto& s) { return s.first.first == symbol; });
  }
  void subscribe(int connection, const std::string& topic) {
    // Creates the connection's entry if it is not there yet. References to other map entries, such
    // as those the callbacks hold, stay valid.
    streams[connection].topics.insert(topic);
    subscriptions.push_back({connection, topic});
  }

  // ---- Binance REST

  HeaderList weigh(int weight) {
    // Adds the cost first, so the headers include the request being answered. Starting from 0, a
    // kline request of 2 and an exchange info request of 20 report 2 and then 22.
    usedWeight += weight;
    return {{"x-mbx-used-weight", std::to_string(usedWeight)}, {"x-mbx-used-weight-1m", std::to_string(usedWeight)}};
  }

  static ExchangeReply binanceError(int code, const std::string& message, HeaderList headers) {
    return {400, ExchangeJson{{"code", code}, {"msg", message}}.dump(), std::move(headers)};
  }

  static std::string mandatory(const std::string& name) {
    return "Mandatory parameter '" + name + "' was not sent, was empty/null, or malformed.";
  }

  // The checks run in a fixed order and the first failure decides the error code. Weight is
  // charged before them, so a refused request costs as much as a good one.
  ExchangeReply binanceKlines(const ExchangeRequest& request) {
    std::lock_guard lock(mutex);
    HeaderList headers = weigh(2);
    const auto symbol = request.query("symbol");
    if (!symbol || symbol->empty()) return binanceError(-1102, mandatory("symbol"), headers);
    if (!exchangeSymbolText(*symbol)) {
      return binanceError(-1100, "Illegal characters found in parameter 'symbol'; legal range is '^[A-Z0-9-_.]{1,20}$'.",
                          headers);
    }
    const auto intervalName = request.query("interval");
    if (!intervalName || intervalName->empty()) return binanceError(-1102, mandatory("interval"), headers);
    const ExchangeInterval* interval = exchangeIntervalNamed(*intervalName, false);
    if (!interval) return binanceError(-1120, "Invalid interval.", headers);
    if (!knows(*symbol)) return binanceError(-1121, "Invalid symbol.", headers);
    std::optional<std::int64_t> bounds[2];
    const char* names[2] = {"startTime", "endTime"};
    for (int i = 0; i < 2; ++i) {
      if (const auto text = request.query(names[i])) {
        bounds[i] = exchangeWhole(*text);
        if (!bounds[i]) {
          return binanceError(-1100, std::string("Illegal characters found in parameter '") + names[i] +
                                         "'; legal range is '^[0-9]{1,20}$'.",
                              headers);
        }
      }
    }
    // Equal bounds are allowed and select the bar that opens at exactly that time, if there is
    // one.
    if (bounds[0] && bounds[1] && *bounds[0] > *bounds[1]) {
      return binanceError(-1023, "Start time is greater than end time.", headers);
    }
    std::int64_t limit = 500;
    if (const auto text = request.query("limit")) {
      // Text that is not a whole number is refused, but numbers out of range are moved into it: 0
      // becomes 1 and 5,000 becomes 1,000. Without the parameter the limit is 500.
      const auto value = exchangeWhole(*text);
      if (!value) {
        return binanceError(-1100, "Illegal characters found in parameter 'limit'; legal range is '^[0-9]{1,20}$'.",
                            headers);
      }
      // The spot service takes more than its maximum as the maximum.
      limit = std::clamp<std::int64_t>(*value, 1, 1000);
    }
    // Written as text: a page is up to 12,000 values, and deep downloads ask for many pages.
    std::string rows = "[";
    // find leaves the store unchanged. operator[] would add an empty series for each interval that
    // is merely asked about.
    const auto it = series.find({*symbol, interval->ms});
    if (it != series.end()) {
      for (const auto& k : exchangePage(it->second, bounds[0], bounds[1], static_cast<std::size_t>(limit))) {
        const auto open = k.openTime.millisecondsSinceEpoch();
        const auto quoted = [](double v) { return '"' + exchangeFixed(v) + '"'; };
        // The text starts as "[", so a length above 1 means a row has been written and a comma is
        // due.
        if (rows.size() > 1) rows += ',';
        // The close time is the last millisecond of the bar: a one minute bar opening at 60,000
        // closes at 119,999. Turnover is not stored but taken as volume times close, and the last
        // two volume columns are half of volume and turnover.
        rows += '[' + std::to_string(open) + ',' + quoted(k.open) + ',' + quoted(k.high) + ',' + quoted(k.low) + ',' +
                quoted(k.close) + ',' + quoted(k.volume) + ',' + std::to_string(open + interval->ms - 1) + ',' +
                quoted(k.volume * k.close) + ',' + std::to_string(trades(k)) + ',' + quoted(k.volume / 2) + ',' +
                quoted(k.volume * k.close / 2) + ",\"0\"]";
      }
    }
    return {200, rows + ']', headers};
  }

  // Derives a trade count from the volume so that REST rows and stream messages agree on it. A
  // volume of 12.7 gives 13, and a volume of 0 still gives 1.
  static std::int64_t trades(const FakeKline& k) { return 1 + static_cast<std::int64_t>(std::floor(k.volume)); }

  ExchangeReply binanceExchangeInfo(const ExchangeRequest& request) {
    std::lock_guard lock(mutex);
    HeaderList headers = weigh(20);
    // A set, because a symbol with several bar lengths has several keys but must be listed once.
    std::set<std::string> known;
    for (const auto& [key, klines] : series) known.insert(key.first);
    std::vector<std::string> wanted;
    // "symbol" wins over "symbols", and with neither all known symbols are listed. A single
    // unknown name refuses the whole request.
    if (const auto one = request.query("symbol")) {
      wanted.push_back(*one);
    } else if (const auto many = request.query("symbols")) {
      // Parsing without exceptions turns malformed text into a discarded value, which is not an
      // array and so gets the -1100 below.
      const auto list = ExchangeJson::parse(*many, nullptr, false);
      if (!list.is_array()) return binanceError(-1100, "Illegal characters found in parameter 'symbols'.", headers);
      for (const auto& s : list) {
        if (s.is_string()) wanted.push_back(s.get<std::string>());
      }
    } else {
      wanted.assign(known.begin(), known.end());
    }
    ExchangeJson symbols = ExchangeJson::array();
    for (const auto& symbol : wanted) {
      if (!known.count(symbol)) return binanceError(-1121, "Invalid symbol.", headers);
      const std::string base = exchangeBaseAsset(symbol);
      symbols.push_back({{"symbol", symbol},
                         {"status", "TRADING"},
                         {"baseAsset", base},
                         {"baseAssetPrecision", 8},
                         {"quoteAsset", symbol.substr(base.size())},
                         {"quotePrecision", 8},
                         {"quoteAssetPrecision", 8},
                         {"orderTypes", {"LIMIT", "MARKET"}},
                         {"isSpotTradingAllowed", true},
                         {"filters",
                          {{{"filterType", "PRICE_FILTER"}, {"minPrice", "0.01000000"}, {"maxPrice", "1000000.00000000"},
                            {"tickSize", "0.01000000"}},
                           {{"filterType", "LOT_SIZE"}, {"minQty", "0.00001000"}, {"maxQty", "9000.00000000"},
                            {"stepSize", "0.00001000"}}}}});
    }
    const ExchangeJson body = {
        {"timezone", "UTC"},
        {"serverTime", nowMs()},
        {"rateLimits",
         {{{"rateLimitType", "REQUEST_WEIGHT"}, {"interval", "MINUTE"}, {"intervalNum", 1}, {"limit", 6000}},
          {{"rateLimitType", "RAW_REQUESTS"}, {"interval", "MINUTE"}, {"intervalNum", 5}, {"limit", 61000}}}},
        {"exchangeFilters", ExchangeJson::array()},
        {"symbols", symbols}};
    return {200, body.dump(), headers};
  }

  // The newest close and the figures of the last day of a symbol's series at its shortest bar.
  struct DayFigures {
    double last = 0, open = 0, high = 0, low = 0, volume = 0;
  };
  // Returns nothing when the symbol has no bars. The first non-empty match is the shortest bar
  // length because of the map's key order. The pointer goes into the store, so the caller's lock
  // must be held throughout.
  std::optional<DayFigures> dayFigures(const std::string& symbol) const {
    const std::vector<FakeKline>* bars = nullptr;
    for (const auto& [key, klines] : series) {
      if (key.first == symbol && !klines.empty()) {
        bars = &klines;
        break;
      }
    }
    if (!bars) return std::nullopt;
    // The day is counted back from the newest bar, not from the clock, so old series still give
    // figures. The bar exactly a day earlier is left out below: complete one minute data gives
    // 1,440 bars, not 1,441.
    const std::int64_t since = bars->back().openTime.millisecondsSinceEpoch() - 1440 * kExchangeMinuteMs;
    DayFigures f;
    f.last = bars->back().close;
    bool first = true;
    for (const auto& k : *bars) {
      if (k.openTime.millisecondsSinceEpoch() <= since) continue;
      // High and low start from the first bar in the window. From their default of 0, the low
      // could not rise to a real price. The newest bar is always inside the window, so this runs
      // at least once.
      if (first) {
        f.open = k.open;
        f.high = k.high;
        f.low = k.low;
        first = false;
      }
      f.high = std::max(f.high, k.high);
      f.low = std::min(f.low, k.low);
      f.volume += k.volume;
    }
    return f;
  }

  ExchangeReply binanceTicker(const ExchangeRequest& request) {
    std::lock_guard lock(mutex);
    HeaderList headers = weigh(2);
    const auto symbol = request.query("symbol");
    if (!symbol || symbol->empty()) return binanceError(-1102, mandatory("symbol"), headers);
    const auto f = dayFigures(*symbol);
    if (!f) return binanceError(-1121, "Invalid symbol.", headers);
    // An open of 100 and a last price of 103 give a change of 3 and a percentage of 3. An open of
    // 0 reports 0 percent to avoid the division.
    const double change = f->last - f->open;
    const ExchangeJson body = {{"symbol", *symbol},
                               {"priceChange", exchangeFixed(change)},
                               {"priceChangePercent", exchangeFixed(f->open != 0 ? 100 * change / f->open : 0)},
                               {"lastPrice", exchangeFixed(f->last)},
                               {"openPrice", exchangeFixed(f->open)},
                               {"highPrice", exchangeFixed(f->high)},
                               {"lowPrice", exchangeFixed(f->low)},
                               {"volume", exchangeFixed(f->volume)},
                               {"closeTime", nowMs()}};
    return {200, body.dump(), headers};
  }

  // ---- Bybit REST

  ExchangeReply bybitInstruments(const ExchangeRequest& request) {
    std::lock_guard lock(mutex);
    const std::string category = request.query("category").value_or("");
    // The category is checked and echoed but does not filter: all three list the same symbols.
    if (category != "spot" && category != "linear" && category != "inverse") {
      return bybitReply(10001, "params error: category is invalid", ExchangeJson::object());
    }
    std::set<std::string> known;
    for (const auto& [key, klines] : series) known.insert(key.first);
    ExchangeJson list = ExchangeJson::array();
    for (const auto& symbol : known) {
      const std::string base = exchangeBaseAsset(symbol);
      list.push_back({{"symbol", symbol},
                      {"baseCoin", base},
                      {"quoteCoin", symbol.substr(base.size())},
                      {"status", "Trading"},
                      {"lotSizeFilter", {{"basePrecision", "0.000001"}, {"minOrderQty", "0.000048"}}},
                      {"priceFilter", {{"tickSize", "0.01"}}}});
    }
    return bybitReply(0, "OK", {{"category", category}, {"list", list}});
  }

  ExchangeReply bybitTickers(const ExchangeRequest& request) {
    std::lock_guard lock(mutex);
    const std::string category = request.query("category").value_or("");
    if (category != "spot" && category != "linear" && category != "inverse") {
      return bybitReply(10001, "params error: category is invalid", ExchangeJson::object());
    }
    const auto symbol = request.query("symbol").value_or("");
    const auto f = dayFigures(symbol);
    if (!f) return bybitReply(10001, "Not supported symbols", ExchangeJson::object());
    // The change is a fraction here, not a percentage: from 100 to 103 is 0.03, where the Binance
    // ticker says 3.
    const ExchangeJson ticker = {{"symbol", symbol},
                                 {"lastPrice", exchangeTrimmed(f->last)},
                                 {"prevPrice24h", exchangeTrimmed(f->open)},
                                 {"price24hPcnt", exchangeTrimmed(f->open != 0 ? (f->last - f->open) / f->open : 0)},
                                 {"highPrice24h", exchangeTrimmed(f->high)},
                                 {"lowPrice24h", exchangeTrimmed(f->low)},
                                 {"volume24h", exchangeTrimmed(f->volume)}};
    return bybitReply(0, "OK", {{"category", category}, {"list", ExchangeJson::array({ticker})}});
  }

  // Success and refusal both go out as HTTP 200 and differ by retCode. It reads the clock, so the
  // caller must hold the lock.
  ExchangeReply bybitReply(int code, const std::string& message, ExchangeJson result) const {
    const ExchangeJson body = {{"retCode", code},
                               {"retMsg", message},
                               {"result", std::move(result)},
                               {"retExtInfo", ExchangeJson::object()},
                               {"time", nowMs()}};
    return {200, body.dump(), {}};
  }

  ExchangeReply bybitKlines(const ExchangeRequest& request) {
    std::lock_guard lock(mutex);
    // A missing category means linear here, while the instrument and ticker requests refuse it.
    const std::string category = request.query("category").value_or("linear");
    if (category != "spot" && category != "linear" && category != "inverse") {
      return bybitReply(10001, "Illegal category", ExchangeJson::object());
    }
    const auto symbol = request.query("symbol");
    if (!symbol || symbol->empty()) return bybitReply(10001, "params error: symbol is required", ExchangeJson::object());
    const auto intervalName = request.query("interval");
    const ExchangeInterval* interval = intervalName ? exchangeIntervalNamed(*intervalName, true) : nullptr;
    if (!interval) return bybitReply(10001, "Invalid period!", ExchangeJson::object());
    if (!knows(*symbol)) return bybitReply(10001, "Not supported symbols", ExchangeJson::object());
    std::optional<std::int64_t> start, end;
    // A bound that is not a whole number is treated as absent, unlike on the Binance side, where
    // it is an error. A malformed limit likewise falls back to 200.
    if (const auto text = request.query("start")) start = exchangeWhole(*text);
    if (const auto text = request.query("end")) end = exchangeWhole(*text);
    std::int64_t limit = 200;
    if (const auto text = request.query("limit")) limit = std::clamp<std::int64_t>(exchangeWhole(*text).value_or(200), 1, 1000);
    ExchangeJson list = ExchangeJson::array();
    const auto it = series.find({*symbol, interval->ms});
    if (it != series.end()) {
      auto page = exchangePage(it->second, start, end, static_cast<std::size_t>(limit));
      // Bybit lists the newest bar first. The page is chosen in stored order and reversed
      // afterwards, since the choice needs sorted bars. Of bars 1 to 5 with a limit of 3 and no
      // start, the answer is 5, 4, 3.
      std::reverse(page.begin(), page.end());
      for (const auto& k : page) {
        list.push_back({std::to_string(k.openTime.millisecondsSinceEpoch()), exchangeTrimmed(k.open),
                        exchangeTrimmed(k.high), exchangeTrimmed(k.low), exchangeTrimmed(k.close),
                        exchangeTrimmed(k.volume), exchangeTrimmed(k.volume * k.close)});
      }
    }
    return bybitReply(0, "OK", {{"category", category}, {"symbol", *symbol}, {"list", list}});
  }

  // ---- Streams

  void binanceOpened(const FakeServer::Socket& socket) {
    std::lock_guard lock(mutex);
    // Creates the entry even when the address names no stream, so that a bare "/ws" connection can
    // subscribe by message later.
    auto& stream = streams[socket.connection()];
    if (socket.path() == "/stream") {
      stream.combined = true;
      // An otherwise empty request is built just to read the query of the socket's target with the
      // same parser as REST.
      ExchangeRequest target;
      target.target = socket.target();
      std::string names = target.query("streams").value_or("");
      // Splits the names at each slash. After the last name find returns npos, which min turns
      // into the length, and the next start lies beyond it and ends the loop. "a/b" gives two
      // topics, and empty pieces are skipped.
      for (std::size_t from = 0; from < names.size();) {
        const auto slash = std::min(names.find('/', from), names.size());
        if (slash > from) subscribe(socket.connection(), exchangeLower(names.substr(from, slash - from)));
        from = slash + 1;
      }
    } else if (socket.path().size() > 4) {
      subscribe(socket.connection(), exchangeLower(socket.path().substr(4)));  // after "/ws/"
    }
  }

  void binanceMessage(FakeServer::Socket& socket, const std::string& text) {
    const auto message = ExchangeJson::parse(text, nullptr, false);
    // The id is echoed with whatever type it came in, or as null when there is none. The contains
    // test is needed before reading a key of a const object.
    const ExchangeJson id = message.is_object() && message.contains("id") ? message["id"] : ExchangeJson();
    const std::string method = message.is_object() ? message.value("method", "") : "";
    std::lock_guard lock(mutex);
    auto& stream = streams[socket.connection()];
    ExchangeJson reply = {{"result", nullptr}, {"id", id}};
    if (method == "SUBSCRIBE" || method == "UNSUBSCRIBE") {
      // A matching method proves that the message is an object, so value() can be used here.
      // Unlike Bybit's topics, these are accepted without checking that the symbol exists.
      for (const auto& p : message.value("params", ExchangeJson::array())) {
        if (!p.is_string()) continue;
        const std::string topic = exchangeLower(p.get<std::string>());
        if (method == "SUBSCRIBE") {
          subscribe(socket.connection(), topic);
        } else {
          stream.topics.erase(topic);
        }
      }
    } else if (method == "LIST_SUBSCRIPTIONS") {
      reply["result"] = ExchangeJson(std::vector<std::string>(stream.topics.begin(), stream.topics.end()));
    } else {
      reply = {{"error", {{"code", 2}, {"msg", "Invalid request: unknown method"}}}, {"id", id}};
    }
    // When silent, the request has already taken effect and been logged; only the answer is
    // withheld.
    if (!silent) socket.send(reply.dump());
  }

  void bybitOpened(const FakeServer::Socket& socket) {
    std::lock_guard lock(mutex);
    auto& stream = streams[socket.connection()];
    stream.bybit = true;
    // The part after the prefix, such as "spot", is kept because the form of some answers depends
    // on it.
    stream.category = socket.path().substr(std::string("/v5/public/").size());
  }

  // Splits "kline.60.BTCUSDT" at the dot found from position 6 on, giving the interval "60" and
  // the symbol "BTCUSDT". On a text shorter than 6 characters find simply returns npos, so
  // searching before the prefix test does no harm.
  bool bybitTopicValid(const std::string& topic) const {
    const auto dot = topic.find('.', 6);
    if (topic.rfind("kline.", 0) != 0 || dot == std::string::npos) return false;
    return exchangeIntervalNamed(topic.substr(6, dot - 6), true) && knows(topic.substr(dot + 1));
  }

  void bybitMessage(FakeServer::Socket& socket, const std::string& text) {
    const auto message = ExchangeJson::parse(text, nullptr, false);
    const std::string op = message.is_object() ? message.value("op", "") : "";
    std::lock_guard lock(mutex);
    auto& stream = streams[socket.connection()];
    ExchangeJson reply = {{"success", true}, {"ret_msg", ""}, {"conn_id", "fake-" + std::to_string(socket.connection())}};
    // The request id is copied only if one was sent, so the answer has no such field otherwise.
    if (message.is_object() && message.contains("req_id")) reply["req_id"] = message["req_id"];
    reply["op"] = op;
    if (op == "subscribe" || op == "unsubscribe") {
      std::vector<std::string> topics;
      for (const auto& a : message.value("args", ExchangeJson::array())) {
        if (a.is_string()) topics.push_back(a.get<std::string>());
      }
      // One invalid topic refuses the whole subscription and none of its topics is added.
      // Unsubscribing ignores validity, as erasing a topic that is not there does nothing.
      const auto bad = std::find_if(topics.begin(), topics.end(), [&](const auto& t) { return !bybitTopicValid(t); });
      if (op == "subscribe" && bad != topics.end()) {
        reply["success"] = false;
        reply["ret_msg"] = "Invalid topic: " + *bad;
      } else {
        for (const auto& t : topics) {
          if (op == "subscribe") {
            subscribe(socket.connection(), t);
          } else {
            stream.topics.erase(t);
          }
        }
        if (stream.category == "spot") reply["ret_msg"] = op;
      }
    } else if (op == "ping") {
      // The option category answers a ping with a separate message whose op is "pong". The other
      // categories keep the usual answer and put "pong" in its ret_msg.
      if (stream.category == "option") {
        reply = {{"op", "pong"}, {"args", {std::to_string(nowMs())}}, {"conn_id", reply["conn_id"]}};
      } else {
        reply["ret_msg"] = "pong";
      }
    } else {
      reply["success"] = false;
      reply["ret_msg"] = "Invalid request: unknown op";
    }
    if (!silent) socket.send(reply.dump());
  }
};

// The handlers capture a plain pointer to the state, not a share in it, so the state has to
// outlive the last callback of the server.
FakeExchange::FakeExchange() : state_(std::make_unique<State>()) {
  State* s = state_.get();
  server_.route("GET", kBinanceKlines, [s](const ExchangeRequest& r) { return s->binanceKlines(r); });
  server_.route("GET", kBinanceExchangeInfo, [s](const ExchangeRequest& r) { return s->binanceExchangeInfo(r); });
  server_.route("GET", "/api/v3/ping", [s](const ExchangeRequest&) {
    // Locked here because this route calls weigh directly, without one of the State handlers that
    // lock for themselves.
    std::lock_guard lock(s->mutex);
    return ExchangeReply{200, "{}", s->weigh(1)};
  });
  server_.route("GET", kBinanceTicker, [s](const ExchangeRequest& r) { return s->binanceTicker(r); });
  server_.route("GET", kBybitKlines, [s](const ExchangeRequest& r) { return s->bybitKlines(r); });
  server_.route("GET", kBybitInstruments, [s](const ExchangeRequest& r) { return s->bybitInstruments(r); });
  server_.route("GET", kBybitTickers, [s](const ExchangeRequest& r) { return s->bybitTickers(r); });
  // One pair of callbacks serves all three Binance paths, and binanceOpened tells them apart by
  // the socket's path.
  const FakeServer::SocketEvents binance{[s](FakeServer::Socket& socket) { s->binanceOpened(socket); },
                                         [s](FakeServer::Socket& socket, const std::string& text) {
                                           s->binanceMessage(socket, text);
                                         }};
  server_.webSocket("/ws", binance);
  server_.webSocket("/ws/*", binance);
  server_.webSocket("/stream", binance);
  server_.webSocket("/v5/public/*", {[s](FakeServer::Socket& socket) { s->bybitOpened(socket); },
                                     [s](FakeServer::Socket& socket, const std::string& text) {
                                       s->bybitMessage(socket, text);
                                     }});
}

FakeExchange::~FakeExchange() = default;

std::string FakeExchange::url() const { return server_.url(); }
std::string FakeExchange::webSocketUrl() const { return server_.webSocketUrl(); }

// BTCUSDT with a one minute bar gives a path of "/ws/btcusdt@kline_1m", the same topic text that
// pushKline looks for.
std::string FakeExchange::binanceStreamUrl(const std::string& symbol, Duration bar) const {
  return webSocketUrl() + "/ws/" + exchangeLower(symbol) + "@kline_" + binanceInterval(bar).value_or("?");
}

std::string FakeExchange::bybitStreamUrl(const std::string& category) const {
  return webSocketUrl() + "/v5/public/" + category;
}

std::optional<std::string> FakeExchange::binanceInterval(Duration bar) {
  for (const auto& i : kExchangeIntervals) {
    // Skipping the length 0 keeps a bar shorter than a millisecond from being taken for a month.
    if (i.ms != 0 && i.ms == exchangeBarMs(bar)) return std::string(i.binance);
  }
  return std::nullopt;
}

std::optional<std::string> FakeExchange::bybitInterval(Duration bar) {
  for (const auto& i : kExchangeIntervals) {
    // Lengths without a Bybit name are passed over, so 8 hours gives nothing here although Binance
    // has "8h". The null test also guards the conversion to a string.
    if (i.ms != 0 && i.ms == exchangeBarMs(bar) && i.bybit) return std::string(i.bybit);
  }
  return std::nullopt;
}

// Replaces the whole series for this symbol and bar length and makes the symbol known on both
// exchanges. Sorting works on the method's own copy, so it is done before taking the lock.
void FakeExchange::setSeries(const std::string& symbol, Duration bar, std::vector<FakeKline> klines) {
  std::sort(klines.begin(), klines.end(),
            [](const FakeKline& a, const FakeKline& b) { return a.openTime.isBefore(b.openTime); });
  std::lock_guard lock(state_->mutex);
  state_->series[{symbol, exchangeBarMs(bar)}] = std::move(klines);
}

std::vector<FakeKline> FakeExchange::generateSeries(const std::string& symbol, Duration bar, DateTime firstOpen,
                                                    int count, double firstPrice) {
  // A linear congruential walk seeded by the arguments, in whole cents so that the texts are exact.
  std::uint64_t seed = 1469598103934665603ULL;
  // Mixes in each character by xor and multiplication, so the order of letters counts too.
  // Unsigned overflow wraps around by definition, which makes the result the same on each
  // platform.
  for (const char c : symbol) seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  // Neither the count nor the price enters the seed, so a longer series with otherwise equal
  // arguments starts with the same bars as a shorter one.
  seed ^= static_cast<std::uint64_t>(exchangeBarMs(bar)) ^ static_cast<std::uint64_t>(firstOpen.millisecondsSinceEpoch());
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Uses the upper bits because the low bits of such a generator repeat after short cycles.
    return seed >> 33;
  };
  std::vector<FakeKline> klines;
  // Prices are kept in whole cents, starting from at least 1.00.
  std::int64_t cents = std::max<std::int64_t>(100, std::llround(firstPrice * 100));
  for (int i = 0; i < count; ++i) {
    // Moves of up to 1 % of the price (a cent a unit at 100.00).
    const std::int64_t unit = std::max<std::int64_t>(1, cents / 10'000);
    // Each bar opens at the previous close, so the walk has no gaps.
    const std::int64_t open = cents;
    // The random number is made signed before 100 is subtracted, as an unsigned result would wrap.
    // At 250.00 the unit is 2 cents, so the close moves by at most 2.00. Each draw advances the
    // generator, so changing the order of these statements changes all generated series.
    const std::int64_t close = std::max<std::int64_t>(100, open + (static_cast<std::int64_t>(next() % 201) - 100) * unit);
    const std::int64_t high = std::max(open, close) + static_cast<std::int64_t>(next() % 60) * unit;
    // Open and close are at least 1.00, so a floor of 0.50 can never lift the low above them.
    const std::int64_t low = std::max<std::int64_t>(50, std::min(open, close) - static_cast<std::int64_t>(next() % 60) * unit);
    // Gives volumes from 1.00 to 1,000.99.
    const double volume = static_cast<double>(100 + next() % 100'000) / 100.0;
    klines.push_back({firstOpen.add(bar * i), open / 100.0, high / 100.0, low / 100.0, close / 100.0, volume});
    cents = close;
  }
  setSeries(symbol, bar, klines);
  return klines;
}

std::vector<FakeKline> FakeExchange::series(const std::string& symbol, Duration bar) const {
  std::lock_guard lock(state_->mutex);
  // Looked up with find, since operator[] would add an empty series and thereby make the symbol
  // known.
  const auto it = state_->series.find({symbol, exchangeBarMs(bar)});
  return it == state_->series.end() ? std::vector<FakeKline>{} : it->second;
}

void FakeExchange::setNow(DateTime now) {
  std::lock_guard lock(state_->mutex);
  // From here on the clock stands still at this time until the next call.
  state_->now = now;
}

void FakeExchange::setUsedWeight(int weight) {
  std::lock_guard lock(state_->mutex);
  // Later requests add to this value: after setting 5,990, the next kline request reports 5,992.
  state_->usedWeight = weight;
}

int FakeExchange::usedWeight() const {
  std::lock_guard lock(state_->mutex);
  return state_->usedWeight;
}

void FakeExchange::refuseWithRateLimit(int count, int retryAfterSeconds) {
  const std::string body = ExchangeJson{{"code", -1003},
                                        {"msg", "Too much request weight used; current limit is 6000 request weight per "
                                                "1 MINUTE. Please use WebSocket Streams for live updates to avoid "
                                                "polling the API."}}
                               .dump();
  // Read once, before the refusals are scripted, so all of them show this weight even if it
  // changes before they are used.
  const std::string weight = std::to_string(usedWeight());
  for (int i = 0; i < count; ++i) {
    server_.script("GET", kBinanceKlines,
                   {429, body,
                    {{"Retry-After", std::to_string(retryAfterSeconds)},
                     {"x-mbx-used-weight", weight},
                     {"x-mbx-used-weight-1m", weight}},
                    Fault::none});
  }
}

void FakeExchange::refuseStreamsWithRateLimit(const std::string& path, int count, int retryAfterSeconds) {
  const std::string body =
      ExchangeJson{{"code", -1003}, {"msg", "Too many requests; current limit of IP is 300 connection attempts per 5 MINUTE."}}
          .dump();
  for (int i = 0; i < count; ++i) {
    // A WebSocket connection opens with an HTTP GET, so scripting that method on the path answers
    // the handshake with 429.
    server_.script("GET", path, {429, body, {{"Retry-After", std::to_string(retryAfterSeconds)}}, Fault::none});
  }
}

void FakeExchange::setStreamsSilent(bool silent) {
  std::lock_guard lock(state_->mutex);
  state_->silent = silent;
}

// Stores the bar first and then builds one message for each open connection subscribed to it, in
// that exchange's format. REST requests therefore see the bar as soon as a stream reports it.
void FakeExchange::pushKline(const std::string& symbol, Duration bar, const FakeKline& kline, bool closed,
                             std::optional<DateTime> eventTime) {
  const std::int64_t barMs = exchangeBarMs(bar);
  const std::int64_t open = kline.openTime.millisecondsSinceEpoch();
  // Messages are collected under the lock and sent after it is released, so sending does not hold
  // up handlers that wait for the state.
  std::vector<std::pair<FakeServer::SocketPtr, std::string>> out;
  {
    std::lock_guard lock(state_->mutex);
    // operator[] is wanted here: a first push creates the series and makes the symbol known.
    auto& klines = state_->series[{symbol, barMs}];
    const auto at = std::lower_bound(klines.begin(), klines.end(), kline, [](const FakeKline& a, const FakeKline& b) {
      return a.openTime.isBefore(b.openTime);
    });
    // A bar with the same open time is replaced, so repeated updates of a forming bar leave one
    // entry with the latest figures. Otherwise it is inserted where the order by open time is
    // kept.
    if (at != klines.end() && at->openTime.millisecondsSinceEpoch() == open) {
      *at = kline;
    } else {
      klines.insert(at, kline);
    }
    // The series has changed by now, so in silent mode REST shows bars that the streams never
    // reported.
    if (state_->silent) return;
    const std::int64_t event = eventTime ? eventTime->millisecondsSinceEpoch() : state_->nowMs();
    const auto binance = binanceInterval(bar);
    const auto bybit = bybitInterval(bar);
    const std::string binanceTopic = exchangeLower(symbol) + "@kline_" + binance.value_or("");
    const std::string bybitTopic = "kline." + bybit.value_or("") + "." + symbol;
    for (auto& socket : server_.sockets()) {
      // A connection's entry is not removed when its socket ends, so ended sockets have to be
      // skipped here.
      if (socket->ended()) continue;
      const auto stream = state_->streams.find(socket->connection());
      if (stream == state_->streams.end()) continue;
      const auto& s = stream->second;
      // Without a name for this bar length on the exchange the topic is incomplete, so the name is
      // tested before the topic is looked up.
      if (s.bybit && bybit && s.topics.count(bybitTopic)) {
        const ExchangeJson data = {{"start", open},
                                   {"end", open + barMs - 1},
                                   {"interval", *bybit},
                                   {"open", exchangeTrimmed(kline.open)},
                                   {"close", exchangeTrimmed(kline.close)},
                                   {"high", exchangeTrimmed(kline.high)},
                                   {"low", exchangeTrimmed(kline.low)},
                                   {"volume", exchangeTrimmed(kline.volume)},
                                   {"turnover", exchangeTrimmed(kline.volume * kline.close)},
                                   {"confirm", closed},
                                   {"timestamp", event}};
        const ExchangeJson message = {
            {"topic", bybitTopic}, {"data", ExchangeJson::array({data})}, {"ts", event}, {"type", "snapshot"}};
        out.emplace_back(socket, message.dump());
      } else if (!s.bybit && binance && s.topics.count(binanceTopic)) {
        // The first trade id is the open time in seconds and the last follows from the count. A
        // bar opening at 60,000 with a volume of 2.5 has 3 trades, with ids 60 to 62.
        const std::int64_t trades = State::trades(kline);
        const ExchangeJson k = {{"t", open},
                                {"T", open + barMs - 1},
                                {"s", symbol},
                                {"i", *binance},
                                {"f", open / 1000},
                                {"L", open / 1000 + trades - 1},
                                {"o", exchangeFixed(kline.open)},
                                {"c", exchangeFixed(kline.close)},
                                {"h", exchangeFixed(kline.high)},
                                {"l", exchangeFixed(kline.low)},
                                {"v", exchangeFixed(kline.volume)},
                                {"n", trades},
                                {"x", closed},
                                {"q", exchangeFixed(kline.volume * kline.close)},
                                {"V", exchangeFixed(kline.volume / 2)},
                                {"Q", exchangeFixed(kline.volume * kline.close / 2)},
                                {"B", "0"}};
        ExchangeJson message = {{"e", "kline"}, {"E", event}, {"s", symbol}, {"k", k}};
        // Connections through "/stream" can carry several streams, so the message is wrapped with
        // the name of its stream.
        if (s.combined) message = {{"stream", binanceTopic}, {"data", message}};
        out.emplace_back(socket, message.dump());
      }
    }
  }
  for (auto& [socket, text] : out) socket->send(std::move(text));
}

void FakeExchange::dropStreams() {
  for (const auto& socket : server_.sockets()) {
    // No close code is passed, unlike in closeStreams, so a test can tell a lost connection from
    // an orderly end.
    if (!socket->ended()) socket->drop();
  }
}

void FakeExchange::pingStreams(const std::string& payload) {
  for (const auto& socket : server_.sockets()) {
    if (!socket->ended()) socket->ping(payload);
  }
}

void FakeExchange::closeStreams(int code) {
  for (const auto& socket : server_.sockets()) {
    if (!socket->ended()) socket->close(code);
  }
}

std::vector<FakeExchange::Subscription> FakeExchange::subscriptions() const {
  std::lock_guard lock(state_->mutex);
  return state_->subscriptions;
}

int FakeExchange::openStreamCount() const {
  const auto sockets = server_.sockets();
  // Counts the connections of both exchanges together. The server's list can hold ended sockets,
  // hence the filter.
  return static_cast<int>(std::count_if(sockets.begin(), sockets.end(), [](const auto& s) { return !s->ended(); }));
}

}  // namespace zedevid::testing
