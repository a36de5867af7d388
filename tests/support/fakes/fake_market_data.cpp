/*
 * Serves canned candles and instrument search results over loopback HTTP. A test fills a State
 * through the setters, and the handlers that the constructors install read that State on each
 * server's I/O thread, build JSON from the request's parameters and return it as a reply. One
 * mutex per State guards the stored data, because the setters run on the test's thread. Rows are
 * sorted when stored, and the range calculation relies on that order. FakeFinance has two servers
 * reading one State, so both hosts give the same data; a handler that throws is answered 500 by
 * FakeServer.
 */
#include "support/fakes/fake_market_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

namespace zedevid::testing {

namespace {

using MarketJson = nlohmann::ordered_json;

std::string marketLower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Turns %XX escapes into bytes, so "%5EGSPC" becomes "^GSPC"; a '+' stays as it is. A '%' with
// fewer than two characters after it is copied unchanged, and one followed by no hex digits makes
// std::stoi throw.
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Both branches are wrapped so the conditional has one type. An absent value becomes an explicit
// null that keeps its slot, level with its timestamp in the parallel array.
MarketJson orNull(const std::optional<double>& v) { return v ? MarketJson(*v) : MarketJson(nullptr); }

// The finance service's range names, in seconds.
std::optional<std::int64_t> rangeSeconds(const std::string& range) {
  static const std::map<std::string, std::int64_t> ranges{{"1d", 86400},       {"5d", 5 * 86400},  {"30d", 30 * 86400},
                                                          {"60d", 60 * 86400}, {"90d", 90 * 86400}, {"1mo", 30 * 86400},
                                                          {"3mo", 91 * 86400}, {"1y", 365 * 86400}};
  // An unlisted name gives no value, and chart() then ignores the range.
  const auto it = ranges.find(range);
  return it == ranges.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
}

MarketJson quotation(double value) {
  const double units = std::trunc(value);
  const auto nano = static_cast<std::int64_t>(std::llround((value - units) * 1e9));
  return {{"units", std::to_string(static_cast<std::int64_t>(units))}, {"nano", nano}};
}

}  // namespace

struct FakeFinance::State {
  std::mutex mutex;
  // Keyed by symbol and interval. Each vector is in ascending open time, which chart() needs for
  // back() to be the newest bar.
  std::map<std::pair<std::string, std::string>, std::vector<FakeQuoteRow>> charts;
  std::vector<FakeInstrument> instruments;

  FakeServer::Reply chart(const FakeServer::Request& request) {
    const std::string symbol = percentDecoded(request.path.substr(std::string(kChartPrefix).size()));
    const std::string interval = request.query("interval").value_or("1d");
    std::lock_guard lock(mutex);
    const auto it = charts.find({symbol, interval});
    // A symbol counts as known when it has an entry under any interval. With only "1d" set, a
    // request for "60m" therefore gets a 200 without bars, not the 404.
    const bool known = std::any_of(charts.begin(), charts.end(), [&](const auto& c) { return c.first.first == symbol; });
    if (!known) {
      return {404, MarketJson{{"chart", {{"result", nullptr},
                                         {"error", {{"code", "Not Found"}, {"description", "No data found, symbol may be delisted"}}}}}}
                       .dump(), {}};
    }
    std::int64_t from = 0;
    std::int64_t to = INT64_MAX;
    if (const auto p1 = request.query("period1")) from = std::stoll(*p1);
    if (const auto p2 = request.query("period2")) to = std::stoll(*p2);
    // A recognised range replaces period1 and is counted back from the newest stored bar, not from
    // the clock, so fixed test data stays in view. With the newest bar at 1700000000, "5d" gives
    // 1700000000 - 432000 = 1699568000; period2 still applies.
    if (const auto range = request.query("range")) {
      if (const auto seconds = rangeSeconds(*range)) {
        std::int64_t newest = 0;
        if (it != charts.end() && !it->second.empty()) newest = it->second.back().openTime.millisecondsSinceEpoch() / 1000;
        from = newest - *seconds;
      }
    }
    MarketJson stamps = MarketJson::array(), open = MarketJson::array(), high = MarketJson::array(),
               low = MarketJson::array(), close = MarketJson::array(), volume = MarketJson::array();
    if (it != charts.end()) {
      for (const auto& row : it->second) {
        const std::int64_t t = row.openTime.millisecondsSinceEpoch() / 1000;
        // The window is half open: a bar at period1 is sent, one at period2 is not. Skipping
        // before the first push keeps the six arrays equally long.
        if (t < from || t >= to) continue;
        stamps.push_back(t);
        open.push_back(orNull(row.open));
        high.push_back(orNull(row.high));
        low.push_back(orNull(row.low));
        close.push_back(orNull(row.close));
        volume.push_back(orNull(row.volume));
      }
    }
    MarketJson result = {{"meta", {{"currency", "USD"}, {"symbol", symbol}, {"dataGranularity", interval}}},
                         {"timestamp", stamps},
                         {"indicators", {{"quote", MarketJson::array({{{"open", open},
                                                                       {"high", high},
                                                                       {"low", low},
                                                                       {"close", close},
                                                                       {"volume", volume}}})}}}};
    // With no bar in the window the key is left out altogether, while the quote arrays stay
    // present and empty.
    if (stamps.empty()) result.erase("timestamp");
    return {200, MarketJson{{"chart", {{"result", MarketJson::array({result})}, {"error", nullptr}}}}.dump(), {}};
  }

  FakeServer::Reply search(const FakeServer::Request& request) {
    const std::string q = marketLower(request.query("q").value_or(""));
    // The loop below stops at this count, so the instruments added first are the ones returned.
    const auto limit = static_cast<std::size_t>(std::stoi(request.query("quotesCount").value_or("10")));
    std::lock_guard lock(mutex);
    MarketJson quotes = MarketJson::array();
    for (const auto& i : instruments) {
      if (quotes.size() >= limit) break;
      const bool match = q.empty() || marketLower(i.symbol).find(q) != std::string::npos ||
                         marketLower(i.shortName).find(q) != std::string::npos ||
                         marketLower(i.longName).find(q) != std::string::npos;
      if (!match) continue;
      quotes.push_back({{"exchange", i.exchange},
                        {"shortname", i.shortName},
                        {"quoteType", i.quoteType},
                        {"symbol", i.symbol},
                        {"index", "quotes"},
                        {"score", 20000},
                        {"typeDisp", i.typeDisplay},
                        {"longname", i.longName},
                        {"exchDisp", i.exchangeDisplay},
                        {"isYahooFinance", true}});
    }
    return {200, MarketJson{{"explains", MarketJson::array()}, {"count", quotes.size()}, {"quotes", quotes}, {"news", MarketJson::array()}}.dump(), {}};
  }
};

FakeFinance::FakeFinance() : state_(std::make_unique<State>()) {
  // The handlers keep a raw pointer to the state. It stays valid because state_ is declared before
  // the servers and so destroyed after them, and each server's destructor joins the thread that
  // runs the handlers.
  State* s = state_.get();
  for (FakeServer* server : {&first_, &second_}) {
    server->route("GET", std::string(kChartPrefix) + "*", [s](const FakeServer::Request& r) { return s->chart(r); });
    server->route("GET", kSearch, [s](const FakeServer::Request& r) { return s->search(r); });
  }
}

FakeFinance::~FakeFinance() = default;

std::vector<std::string> FakeFinance::hosts() const { return {first_.url(), second_.url()}; }

void FakeFinance::setChart(const std::string& symbol, const std::string& interval, std::vector<FakeQuoteRow> rows) {
  // The local copy is sorted before the lock is taken, so a handler sees either the old rows of
  // this symbol and interval or the complete new ones.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.openTime.isBefore(b.openTime); });
  std::lock_guard lock(state_->mutex);
  state_->charts[{symbol, interval}] = std::move(rows);
}

void FakeFinance::addInstrument(FakeInstrument instrument) {
  std::lock_guard lock(state_->mutex);
  state_->instruments.push_back(std::move(instrument));
}

struct FakeTbank::State {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::vector<FakeQuoteRow>> candles;

  FakeServer::Reply getCandles(const FakeServer::Request& request) {
    // Parsing without exceptions gives a discarded value for malformed text, which fails
    // is_object() and gets the same 400 as a body without figi or interval.
    const auto body = MarketJson::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("figi") || !body.contains("interval")) {
      return {400, MarketJson{{"code", 3}, {"message", "invalid request"}, {"description", "30001"}}.dump(), {}};
    }
    const std::string figi = body.value("figi", "");
    const std::string interval = body.value("interval", "");
    // A bound that is missing or cannot be parsed stays empty, and the loop below leaves that side
    // of the window open.
    const auto from = DateTime::tryParse(body.value("from", ""));
    const auto to = DateTime::tryParse(body.value("to", ""));
    std::lock_guard lock(mutex);
    const bool known = std::any_of(candles.begin(), candles.end(), [&](const auto& c) { return c.first.first == figi; });
    if (!known) return {404, MarketJson{{"code", 5}, {"message", "instrument not found"}, {"description", "50002"}}.dump(), {}};
    MarketJson list = MarketJson::array();
    const auto it = candles.find({figi, interval});
    if (it != candles.end()) {
      for (const auto& row : it->second) {
        if (from && row.openTime.isBefore(*from)) continue;
        if (to && !row.openTime.isBefore(*to)) continue;
        // An absent price goes out as a zero quotation, unlike the nulls of the chart reply.
        MarketJson c = {{"open", quotation(row.open.value_or(0))},
                        {"high", quotation(row.high.value_or(0))},
                        {"low", quotation(row.low.value_or(0))},
                        {"close", quotation(row.close.value_or(0))}};
        // The volume is cut to a whole number and sent as a string: 1200.7 becomes "1200".
        if (row.volume) c["volume"] = std::to_string(static_cast<std::int64_t>(*row.volume));
        c["time"] = row.openTime.toUtc().toIso8601String();
        c["isComplete"] = true;
        list.push_back(c);
      }
    }
    return {200, MarketJson{{"candles", list}}.dump(), {}};
  }
};

FakeTbank::FakeTbank() : state_(std::make_unique<State>()) {
  // As in FakeFinance, state_ is declared ahead of the server so that it outlives the thread
  // calling this handler.
  State* s = state_.get();
  server_.route("POST", kGetCandles, [s](const FakeServer::Request& r) { return s->getCandles(r); });
}

FakeTbank::~FakeTbank() = default;

void FakeTbank::setCandles(const std::string& figi, const std::string& interval, std::vector<FakeQuoteRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.openTime.isBefore(b.openTime); });
  std::lock_guard lock(state_->mutex);
  state_->candles[{figi, interval}] = std::move(rows);
}

}  // namespace zedevid::testing
