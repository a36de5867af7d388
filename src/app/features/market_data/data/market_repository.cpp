/*
 * Builds market records for searches and single quotes, whether the numbers come from an exchange
 * ticker, a fixed table or nothing at all. A search first asks for the linked brokers, then goes
 * to an exchange client or a built-in table; static readers turn the reply bodies into records,
 * and the callbacks turn failed requests into empty lists or fallbacks. Callbacks of pending
 * requests hold a weak pointer to `alive_` and test it before using `this`, so once the repository
 * is gone they return without calling `done`. The service part at the end sends one query to
 * several brokers and joins the answers with a shared countdown.
 */
#include "app/features/market_data/data/market_repository.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "domain/core/exceptions/app_exception.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace {

constexpr std::string_view kMarketRepositoryTag = "MarketRepository";
constexpr std::string_view kMarketServiceTag = "MarketService";
constexpr Duration kMarketSearchTimeout = seconds(5);
constexpr Duration kMarketTickerTimeout = seconds(3);

// The zero defaults carry meaning: a search row is built from an untouched instance, and a reader
// that finds no value for a field leaves it at 0.
struct QuotePrices {
  double bid = 0, offer = 0, high = 0, low = 0, netChange = 0, percentageChange = 0;
};

// "13:05:09" of the instant in UTC.
std::string marketUtcClock(const DateTime& now) {
  // The conversion to UTC comes before the split into fields, because the text goes into
  // "updateTimeUTC". Eight characters and the terminator fit in the 16 bytes.
  const CalendarFields f = now.toUtc().fields();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", f.hour, f.minute, f.second);
  return text;
}

// Every record of this service goes through the record's own reader.
MarketData marketRecord(const std::string& epic, const std::string& name, std::string_view type, const QuotePrices& p,
                  bool streaming, const std::string& updateTimeUtc, std::optional<SupportedBroker> broker,
                  const DateTime& now) {
  // Status, delay, scaling factor and "updateTime" are the same for each record made here; a real
  // clock time can arrive only through `updateTimeUtc`.
  Json map = {{"bid", p.bid},
              {"delayTime", 0},
              {"epic", epic},
              {"expiry", "-"},
              {"high", p.high},
              {"instrumentName", name},
              {"instrumentType", std::string(type)},
              {"low", p.low},
              {"marketStatus", "TRADEABLE"},
              {"netChange", p.netChange},
              {"offer", p.offer},
              {"percentageChange", p.percentageChange},
              {"scalingFactor", 1},
              {"streamingPricesAvailable", streaming},
              {"updateTime", "00:00:00"},
              {"updateTimeUTC", updateTimeUtc}};
  // The key is written in both cases: a finance row, which belongs to no broker, holds an explicit
  // null.
  map["broker"] = broker ? Json(std::string(enumName(*broker))) : Json(nullptr);
  return MarketData::fromMap(map, now);
}

// A row for a list, made without a quote request: prices are zero, streaming is off and the time
// is midnight. It also serves as the fallback quote when no ticker can be had.
MarketData marketListRow(const std::string& epic, const std::string& name, std::string_view type,
                   std::optional<SupportedBroker> broker, const DateTime& now) {
  return marketRecord(epic, name, type, QuotePrices{}, false, "00:00:00", broker, now);
}

// A value read as text and parsed as a number; missing or unparsable is 0.
double tickerNumberAt(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return 0.0;
  // Exchanges send many prices as strings, such as "295.50", while others may be JSON numbers. A
  // number is first encoded to text, so both shapes go through the same parser.
  const std::string text = it->is_string() ? it->get<std::string>() : encodeJson(*it);
  return tryParseDouble(text).value_or(0.0);
}

// The pointers refer to string literals, which live as long as the program, so the tables can be
// constant and rows can be passed by reference freely.
struct FixedMarketRow {
  const char* epic;
  const char* name;
  const char* type;
};

// Table order is the order shown, both for an empty query and for the fallback search. Epics are
// compared as written with an upper-cased query, so a new epic has to be in upper case to be
// found.
constexpr FixedMarketRow kPopularFinanceSymbols[] = {
    {"EURUSD=X", "EUR/USD (Euro / US Dollar)", "CURRENCIES"},
    {"GBPUSD=X", "GBP/USD (British Pound / US Dollar)", "CURRENCIES"},
    {"USDJPY=X", "USD/JPY (US Dollar / Japanese Yen)", "CURRENCIES"},
    {"AUDUSD=X", "AUD/USD (Australian Dollar / US Dollar)", "CURRENCIES"},
    {"USDCAD=X", "USD/CAD (US Dollar / Canadian Dollar)", "CURRENCIES"},
    {"USDCHF=X", "USD/CHF (US Dollar / Swiss Franc)", "CURRENCIES"},
    {"GC=F", "Gold Futures (Or)", "COMMODITIES"},
    {"CL=F", "Crude Oil WTI (Pétrole)", "COMMODITIES"},
    {"^GSPC", "S&P 500 Index", "INDICES"},
    {"^NDX", "Nasdaq 100 Index", "INDICES"},
    {"^DJI", "Dow Jones Industrial Average", "INDICES"},
    {"AAPL", "Apple Inc.", "SHARES"},
    {"NVDA", "NVIDIA Corporation", "SHARES"},
    {"TSLA", "Tesla, Inc.", "SHARES"},
    {"MSFT", "Microsoft Corporation", "SHARES"},
    {"AMZN", "Amazon.com, Inc.", "SHARES"},
    {"BTC-USD", "Bitcoin USD", "CRYPTOCURRENCIES"},
    {"ETH-USD", "Ethereum USD", "CRYPTOCURRENCIES"},
};

// An epic added here also needs a line in `tinkoffReferencePrice`, or its quote is built from the
// default price of 100.
constexpr FixedMarketRow kTinkoffSearchRows[] = {
    {"SBER", "Sberbank (Сбербанк)", "SHARES"},       {"GAZP", "Gazprom (Газпром)", "SHARES"},
    {"LKOH", "Lukoil (Лукойл)", "SHARES"},           {"YDEX", "Yandex (Яндекс)", "SHARES"},
    {"MOEX", "Moscow Exchange (Мосбиржа)", "SHARES"}, {"VTBR", "VTB Bank (Банк ВТБ)", "SHARES"},
    {"ROSN", "Rosneft (Роснефть)", "SHARES"},        {"NVTK", "Novatek (Новатэк)", "SHARES"},
};

// `q` must already be trimmed and upper-cased. The name is upper-cased for the comparison only:
// "BANK" finds both SBER, through "Sberbank", and VTBR, through "VTB Bank", and the rows keep
// their original spelling.
bool fixedRowMatches(const FixedMarketRow& row, const std::string& q) {
  return q.empty() || contains(row.epic, q) || contains(toUpperAscii(row.name), q);
}

// Maps the finance service's own type words to those used in the records. A missing type, one that
// is not a string and one not listed here, such as "ETF", all end as "SHARES".
std::string_view financeInstrumentType(const Json& quote) {
  const auto it = quote.find("quoteType");
  const std::string type = it != quote.end() && it->is_string() ? toUpperAscii(it->get<std::string>()) : "";
  if (type == "CURRENCY") return "CURRENCIES";
  if (type == "FUTURE" || type == "COMMODITY") return "COMMODITIES";
  if (type == "INDEX") return "INDICES";
  if (type == "CRYPTOCURRENCY") return "CRYPTOCURRENCIES";
  return "SHARES";
}

// An empty string counts as absent, so that the caller's chain of alternatives moves on to the
// next name instead of showing a blank one.
std::optional<std::string> quoteTextAt(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
  return it->get<std::string>();
}

std::string marketErrorText(const std::exception_ptr& error) { return errorText(error); }

}  // namespace

// Both clients are kept by reference and must outlive the repository. Either getter may be empty:
// without the first the mode counts as demo, without the second no broker counts as linked.
MarketRepository::MarketRepository(HistoricalDataDownloaderService& client, BybitMarketClient& bybit,
                                   std::function<bool()> isDemoGetter, LinkedBrokersGetter linkedBrokersGetter)
    : client_(client), bybit_(bybit), isDemoGetter_(std::move(isDemoGetter)), linkedBrokersGetter_(std::move(linkedBrokersGetter)) {}

DateTime MarketRepository::now() const { return client_.loop().now(); }

MarketList MarketRepository::popularSymbols(DateTime now) {
  MarketList out;
  for (const FixedMarketRow& row : kPopularFinanceSymbols) out.push_back(marketListRow(row.epic, row.name, row.type, std::nullopt, now));
  return out;
}

MarketList MarketRepository::tinkoffSearchList(DateTime now) {
  MarketList out;
  for (const FixedMarketRow& row : kTinkoffSearchRows) out.push_back(marketListRow(row.epic, row.name, "SHARES", SupportedBroker::tinkoff, now));
  return out;
}

// Fixed figures, not live quotes. The symbol is matched by containment and the first hit wins, so
// "sber" and "SBERP" both give 295.5. A new entry whose text contains an earlier one has to stand
// before it.
double MarketRepository::tinkoffReferencePrice(const std::string& epic) {
  const std::string e = toUpperAscii(epic);
  if (contains(e, "SBER")) return 295.5;
  if (contains(e, "GAZP")) return 132.8;
  if (contains(e, "LKOH")) return 7150;
  if (contains(e, "YDEX") || contains(e, "YNDX")) return 3980;
  if (contains(e, "MOEX")) return 215;
  if (contains(e, "VTBR")) return 85;
  if (contains(e, "ROSN")) return 520;
  if (contains(e, "NVTK")) return 980;
  return 100;
}

MarketList MarketRepository::exchangeSearchList(const Json& body, SupportedBroker broker, const std::string& query,
                                               DateTime now) {
  // Points into `body`, or at the static empty array below, so a long symbol list is not copied.
  const Json* list = nullptr;
  if (broker == SupportedBroker::binance) {
    // `at` throws when "symbols" is missing, unlike the other branch, where a missing "result" or
    // "list" leads to an empty result.
    list = &body.at("symbols");
  } else {
    // Static because `list` still points to it after this block has ended.
    static const Json empty = Json::array();
    list = &empty;
    if (body.is_object()) {
      const auto result = body.find("result");
      if (result != body.end() && result->is_object()) {
        const auto l = result->find("list");
        if (l != result->end()) list = &*l;
      }
    }
  }
  // Reached with something other than an array when the key is present but holds, say, null or an
  // object.
  if (!list->is_array()) throw TypeError("the symbol list is not a list");
  MarketList out;
  for (const Json& element : *list) {
    // The limit counts matches, not elements read: a rare query may scan the whole list, while an
    // empty one stops after the first 25 symbols.
    if (static_cast<int>(out.size()) >= kSearchLimit) break;
    // An element without a string "symbol" throws and abandons the whole list; `searchExchange`
    // turns that into an empty result.
    const std::string symbol = element.at("symbol").get<std::string>();
    // The symbol is not upper-cased here, so the query has to be. "BTC" matches anywhere in the
    // symbol, in "BTCUSDT" as well as in "ETHBTC".
    if (!query.empty() && !contains(symbol, query)) continue;
    out.push_back(marketListRow(symbol, symbol, "CRYPTOCURRENCIES", broker, now));
  }
  return out;
}

// Lenient where the exchange reader is strict: an entry that is no object or has no symbol is
// skipped and the others are kept. No limit is applied, since the request already asks for at most
// `kSearchLimit` quotes.
MarketList MarketRepository::financeSearchList(const Json& body, DateTime now) {
  MarketList out;
  if (!body.is_object()) return out;
  const auto quotes = body.find("quotes");
  if (quotes == body.end() || !quotes->is_array()) return out;
  for (const Json& quote : *quotes) {
    if (!quote.is_object()) continue;
    const auto symbol = quoteTextAt(quote, "symbol");
    if (!symbol) continue;
    // The short name is preferred, then the long one, then the symbol. The row shows "Apple Inc.
    // (AAPL)", or "AAPL (AAPL)" when both names are missing.
    const std::string name = quoteTextAt(quote, "shortname").value_or(quoteTextAt(quote, "longname").value_or(*symbol));
    out.push_back(marketListRow(*symbol, name + " (" + *symbol + ")", financeInstrumentType(quote), std::nullopt, now));
  }
  return out;
}

std::optional<MarketData> MarketRepository::tickerRecord(const Json& body, SupportedBroker broker, const std::string& epic,
                                                         DateTime now) {
  if (!body.is_object()) return std::nullopt;
  QuotePrices p;
  if (broker == SupportedBroker::binance) {
    // The last traded price stands for both sides, so the record has no spread.
    p.bid = p.offer = tickerNumberAt(body, "lastPrice");
    p.high = tickerNumberAt(body, "highPrice");
    p.low = tickerNumberAt(body, "lowPrice");
    p.netChange = tickerNumberAt(body, "priceChange");
    p.percentageChange = tickerNumberAt(body, "priceChangePercent");
  } else {
    const auto result = body.find("result");
    if (result == body.end() || !result->is_object()) return std::nullopt;
    const auto list = result->find("list");
    // The emptiness test has to precede `front()`, which is undefined on an empty array.
    if (list == result->end() || !list->is_array() || list->empty() || !list->front().is_object()) return std::nullopt;
    const Json& t = list->front();
    p.bid = p.offer = tickerNumberAt(t, "lastPrice");
    p.high = tickerNumberAt(t, "highPrice24h");
    p.low = tickerNumberAt(t, "lowPrice24h");
    // This field is a fraction, so 0.0125 becomes 1.25 percent. No absolute change is read in this
    // branch, and `netChange` stays 0.
    p.percentageChange = 100 * tickerNumberAt(t, "price24hPcnt");
  }
  // The record carries the epic passed in, not the symbol in the reply; `getMarketByEpic` may have
  // sent the request with the separators removed. A missing price does not prevent a record, it is
  // just 0.
  return marketRecord(epic, epic, "CRYPTOCURRENCIES", p, true, marketUtcClock(now), broker, now);
}

void MarketRepository::searchMarkets(SupportedBroker broker, const std::string& query, MarketListDone done) {
  // Read before the lookup starts, so a "not linked" failure names the mode in force when the
  // search was asked for, even if it changes meanwhile.
  const bool isDemo = isDemoGetter_ ? isDemoGetter_() : true;
  const std::weak_ptr<int> alive = alive_;
  auto onLinked = [this, alive, broker, isDemo, query, done](Outcome<std::vector<BrokerEnvKey>> linked) {
    if (alive.expired()) return;
    // A failed lookup ends the search for each broker, including those that need no link, because
    // the open brokers are considered only afterwards.
    if (!linked) {
      done(Outcome<MarketList>::failure(linked.error()));
      return;
    }
    const auto& keys = linked.value();
    const bool isLinked = std::any_of(keys.begin(), keys.end(), [broker](const BrokerEnvKey& k) { return k.broker == broker; });
    // These three are answered from public data or a fixed table, so a missing link does not stop
    // them.
    const bool open = broker == SupportedBroker::binance || broker == SupportedBroker::bybit ||
                      broker == SupportedBroker::tinkoff;
    if (!isLinked && !open) {
      done(Outcome<MarketList>::failure(std::make_exception_ptr(BrokerNotLinkedException(broker, isDemo))));
      return;
    }
    // Normalised once for both paths below, which compare without changing the query again: " btc
    // " becomes "BTC".
    const std::string q = toUpperAscii(trim(query));
    if (broker == SupportedBroker::binance || broker == SupportedBroker::bybit) {
      searchExchange(broker, q, done);
      return;
    }
    // A linked broker with neither an exchange search nor a table gets an empty list as a success.
    MarketList out;
    if (broker == SupportedBroker::tinkoff) {
      for (const FixedMarketRow& row : kTinkoffSearchRows) {
        if (fixedRowMatches(row, q)) out.push_back(marketListRow(row.epic, row.name, "SHARES", SupportedBroker::tinkoff, now()));
      }
    }
    done(Outcome<MarketList>::success(std::move(out)));
  };
  // With no getter the continuation runs at once with no linked brokers, so `done` may be called
  // before `searchMarkets` returns.
  if (!linkedBrokersGetter_) {
    onLinked(Outcome<std::vector<BrokerEnvKey>>::success({}));
    return;
  }
  linkedBrokersGetter_(std::move(onLinked));
}

// Expects `q` already normalised. One handler serves both clients, and a failed request, a status
// other than 200 and an unreadable body each end as an empty success.
void MarketRepository::searchExchange(SupportedBroker broker, const std::string& q, MarketListDone done) {
  const bool binance = broker == SupportedBroker::binance;
  const std::string name = binance ? "Binance" : "Bybit";
  const std::weak_ptr<int> alive = alive_;
  auto handle = [this, alive, broker, name, q, done](Outcome<MarketListReply> reply) {
    if (alive.expired()) return;
    if (!reply) {
      AppLog::d("Direct " + name + " API search failed: " + marketErrorText(reply.error()), kMarketRepositoryTag);
      done(Outcome<MarketList>::success({}));
      return;
    }
    if (reply.value().status != 200) {
      done(Outcome<MarketList>::success({}));
      return;
    }
    // The reader throws on a reply of the wrong shape; catching it here lets the caller still get
    // an answer.
    try {
      MarketList out = exchangeSearchList(reply.value().body, broker, q, now());
      AppLog::d("Direct " + name + " API search returned " + std::to_string(out.size()) + " items.", kMarketRepositoryTag);
      done(Outcome<MarketList>::success(std::move(out)));
    } catch (const std::exception& error) {
      AppLog::d("Direct " + name + " API search failed: " + std::string(error.what()), kMarketRepositoryTag);
      done(Outcome<MarketList>::success({}));
    }
  };
  if (binance) {
    client_.fetchBinanceExchangeInfo(kMarketSearchTimeout, std::move(handle));
  } else {
    bybit_.fetchSpotInstruments(kMarketSearchTimeout, std::move(handle));
  }
}

void MarketRepository::searchYahooFinanceMarkets(const std::string& query, std::function<void(MarketList)> done) {
  const std::string q = toUpperAscii(trim(query));
  // An empty query sends no request and is answered before this call returns.
  if (q.empty()) {
    done(popularSymbols(now()));
    return;
  }
  // Uses `this` for the clock, so the callback below may call it only after its `alive` test.
  // "GOLD" leaves the single row "GC=F"; a query that matches nothing leaves an empty list.
  auto fallback = [this, q] {
    MarketList out;
    for (const FixedMarketRow& row : kPopularFinanceSymbols) {
      if (contains(row.epic, q) || contains(toUpperAscii(row.name), q)) {
        out.push_back(marketListRow(row.epic, row.name, row.type, std::nullopt, now()));
      }
    }
    return out;
  };
  const std::weak_ptr<int> alive = alive_;
  client_.searchFinanceQuotes(q, kSearchLimit, kMarketSearchTimeout,
                              [this, alive, query, done, fallback](Outcome<MarketListReply> reply) {
                                if (alive.expired()) return;
                                if (!reply) {
                                  AppLog::d("Yahoo Finance search failed for " + query + " (" + marketErrorText(reply.error()) +
                                                "). Falling back to popular symbols.",
                                            kMarketRepositoryTag);
                                  done(fallback());
                                  return;
                                }
                                MarketList out;
                                if (reply.value().status == 200) out = financeSearchList(reply.value().body, now());
                                // Falls back also when the service answered but gave nothing
                                // usable: another status, a body of another shape or no quotes.
                                done(out.empty() ? fallback() : std::move(out));
                              });
}

void MarketRepository::searchMarketsForDistributor(const MarketDataDistributor& distributor, const std::string& query,
                                                   MarketListDone done) {
  // Tested by id before the broker is looked at. That search has no failure path, so its list is
  // wrapped as a success.
  if (distributor.id() == "yahoo_finance") {
    searchYahooFinanceMarkets(query, [done](MarketList list) { done(Outcome<MarketList>::success(std::move(list))); });
    return;
  }
  if (!distributor.broker()) {
    done(Outcome<MarketList>::success({}));
    return;
  }
  const SupportedBroker broker = *distributor.broker();
  // These exchanges have no search of their own here and borrow Binance's symbol list. The rows
  // therefore carry Binance as broker, and no linked account is needed.
  if (broker == SupportedBroker::kraken || broker == SupportedBroker::okx || broker == SupportedBroker::coinbasePro) {
    searchMarkets(SupportedBroker::binance, query, std::move(done));
    return;
  }
  searchMarkets(broker, query, std::move(done));
}

void MarketRepository::getMarketByEpic(SupportedBroker broker, const std::string& epic,
                                       std::function<void(MarketData)> done) {
  // Serves the answers given at once; the request callbacks read the clock again, so their records
  // bear the time of arrival.
  const DateTime at = now();
  // Epics in the finance service's notation are answered whatever the broker, with zero prices and
  // no broker in the record. They leave before `mapEpic` can change them.
  if (endsWith(epic, "=X") || endsWith(epic, "=F") || startsWith(epic, "^")) {
    // The first match wins. Only an epic ending in "=X" that `isForex` does not accept can reach
    // the last case.
    const std::string_view type = CurrencyInference::isForex(epic) ? "CURRENCIES"
                                  : startsWith(epic, "^")          ? "INDICES"
                                  : endsWith(epic, "=F")           ? "COMMODITIES"
                                                                   : "SHARES";
    done(marketListRow(epic, epic, type, std::nullopt, at));
    return;
  }
  // Two forms are kept: `e` names the record, `s` is what the exchange is asked for. If `e` is
  // "BTC-USDT", `s` is "BTCUSDT".
  const std::string e = mapEpic(broker, epic);
  const std::string s = toUpperAscii(replaceAll(replaceAll(e, "/", ""), "-", ""));
  // A zero-price record whose type comes from the epic if it is a currency pair, otherwise from
  // the kind of broker. Like the other fallback it uses `this`, so callbacks test `alive` first.
  auto localFallback = [this, broker, e] {
    const std::string_view type = CurrencyInference::isForex(e) ? "CURRENCIES"
                                  : isCrypto(broker)            ? "CRYPTOCURRENCIES"
                                  : (broker == SupportedBroker::rithmic || broker == SupportedBroker::cqg ||
                                     broker == SupportedBroker::tradovate)
                                      ? "INDICES"
                                      : "SHARES";
    return marketListRow(e, e == "PAXGUSDT" ? "Gold (Pax Gold)" : e, type, broker, now());
  };
  const std::weak_ptr<int> alive = alive_;
  if (broker == SupportedBroker::binance) {
    client_.fetchBinanceTicker24h(s, kMarketTickerTimeout, [this, alive, e, done, localFallback](auto reply) {
      if (alive.expired()) return;
      if (!reply) {
        AppLog::d("Direct Binance ticker fetch failed for " + e + " (" + marketErrorText(reply.error()) + "). Using local fallback.",
                  kMarketRepositoryTag);
      } else if (reply.value().status == 200) {
        // Returning here keeps `done` to one call. A failed request, another status and a body
        // that gives no record all run on to the fallback.
        if (auto record = tickerRecord(reply.value().body, SupportedBroker::binance, e, now())) return done(std::move(*record));
      }
      done(localFallback());
    });
    return;
  }
  if (broker == SupportedBroker::bybit) {
    bybit_.fetchSpotTicker(s, kMarketTickerTimeout, [this, alive, e, done, localFallback](auto reply) {
      if (alive.expired()) return;
      if (!reply) {
        AppLog::d("Direct Bybit ticker fetch failed for " + e + " (" + marketErrorText(reply.error()) + "). Using local fallback.",
                  kMarketRepositoryTag);
      } else if (reply.value().status == 200) {
        if (auto record = tickerRecord(reply.value().body, SupportedBroker::bybit, e, now())) return done(std::move(*record));
      }
      done(localFallback());
    });
    return;
  }
  // No request is made: the quote is spread around the reference price. For SBER at 295.5 the
  // offer is 295.55, the high 298.455 and the low 292.545.
  if (broker == SupportedBroker::tinkoff) {
    const double price = tinkoffReferencePrice(e);
    QuotePrices p;
    p.bid = price;
    p.offer = price + 0.05;
    p.high = 1.01 * price;
    p.low = 0.99 * price;
    done(marketRecord(e, e, "SHARES", p, true, marketUtcClock(at), SupportedBroker::tinkoff, at));
    return;
  }
  done(localFallback());
}

void MarketService::searchMarketsAcrossBrokers(const std::vector<SupportedBroker>& brokers, const std::string& query,
                                               std::function<void(MarketList)> done) {
  // Repeats are dropped by a linear search rather than a set, which keeps the order of first
  // appearance that the final list follows.
  std::vector<SupportedBroker> unique;
  for (const SupportedBroker b : brokers) {
    if (std::find(unique.begin(), unique.end(), b) == unique.end()) unique.push_back(b);
  }
  // Needed because `done` is otherwise called by the last answer, and with no broker there would
  // be none.
  if (unique.empty()) {
    done({});
    return;
  }
  // Shared by the callbacks and freed with the last of them, since the function returns before
  // slower answers arrive.
  struct Join {
    std::vector<MarketList> lists;
    std::size_t pending = 0;
    std::function<void(MarketList)> done;
  };
  auto join = std::make_shared<Join>();
  join->lists.resize(unique.size());
  // Set to the full count before the first search starts, because a search may answer at once.
  // With three brokers an immediate first answer leaves 2; counting up while launching would reach
  // zero too early.
  join->pending = unique.size();
  join->done = std::move(done);
  for (std::size_t i = 0; i < unique.size(); ++i) {
    const SupportedBroker broker = unique[i];
    repository_.searchMarkets(broker, query, [join, i, broker](Outcome<MarketList> result) {
      if (result) {
        // Each answer goes to its own slot, so the order of arrival does not matter. A failed
        // broker leaves its slot empty but still counts down below.
        join->lists[i] = result.value();
      } else {
        AppLog::w("Failed to search markets for " + std::string(enumName(broker)) + ": " + errorText(result.error()),
                  kMarketServiceTag);
      }
      // A plain counter is enough because the answers arrive on the loop thread.
      if (--join->pending > 0) return;
      MarketList all;
      for (auto& list : join->lists) {
        for (auto& market : list) all.push_back(std::move(market));
      }
      join->done(std::move(all));
    });
  }
}

}  // namespace zedevid
