#include "domain/history/bybit_market_client.h"

#include <algorithm>

#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/services/url.h"

namespace zedevid {

namespace {

double bybitNumber(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return tryParseDouble(value.get<std::string>()).value_or(0.0);
  return 0.0;
}

std::int64_t bybitTime(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) return tryParseInt(value.get<std::string>()).value_or(0);
  return 0;
}

std::vector<Candle> parseBybitKlines(const std::string& text, Duration bar) {
  const Json body = decodeJson(text);
  if (!body.is_object()) throw HttpBadResponseException(200, "not a JSON object");
  if (body.contains("retCode") && body["retCode"].is_number_integer() && body["retCode"].get<std::int64_t>() != 0) {
    throw GeneralException("Bybit refused the request: " + body.value("retMsg", std::string("retCode ") +
                                                                            body["retCode"].dump()));
  }
  const auto result = body.find("result");
  if (result == body.end() || !result->is_object() || !result->contains("list") || !(*result)["list"].is_array()) {
    throw HttpBadResponseException(200, "no result list");
  }
  std::vector<Candle> out;
  for (const Json& row : (*result)["list"]) {
    if (!row.is_array() || row.size() < 6) continue;
    const DateTime open = DateTime::fromMillisecondsSinceEpoch(bybitTime(row[0]), true);
    out.emplace_back(open, open.add(bar), bybitNumber(row[1]), bybitNumber(row[2]), bybitNumber(row[3]),
                     bybitNumber(row[4]), bybitNumber(row[5]));
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

BybitMarketClient::BybitMarketClient(HttpRequester& transport, BybitMarketHosts hosts)
    : transport_(transport), hosts_(std::move(hosts)) {}

BybitMarketClient::~BybitMarketClient() = default;

void BybitMarketClient::fetchKlines(const KlinePageRequest& page, std::function<void(Outcome<Candles>)> done) {
  std::string query = "category=spot&symbol=" + percentEncode(page.symbol) + "&interval=" + percentEncode(page.interval) +
                      "&limit=" + std::to_string(std::clamp(page.limit, 1, 1000));
  if (page.start) query += "&start=" + std::to_string(page.start->millisecondsSinceEpoch());
  if (page.end) query += "&end=" + std::to_string(page.end->millisecondsSinceEpoch());
  HttpRequest request;
  request.url = hosts_.rest + "/v5/market/kline?" + query;
  request.headers = {{"User-Agent", hosts_.userAgent}, {"Accept", "application/json"}};
  request.timeout = hosts_.requestTimeout;
  request.connectTimeout = hosts_.connectTimeout;
  const Duration bar = page.barLength;
  std::weak_ptr<int> alive = alive_;
  transport_.send(std::move(request), [alive, bar, done = std::move(done)](Outcome<HttpResponse> outcome) {
    if (alive.expired()) return;
    if (!outcome) return done(Outcome<Candles>::failure(outcome.error()));
    const HttpResponse& response = outcome.value();
    if (response.status != 200) {
      return done(Outcome<Candles>::failure(
          std::make_exception_ptr(HttpBadResponseException(response.status, response.body.substr(0, 200)))));
    }
    try {
      done(Outcome<Candles>::success(parseBybitKlines(response.body, bar)));
    } catch (...) {
      done(Outcome<Candles>::failure(std::current_exception()));
    }
  });
}

void BybitMarketClient::fetchSpotInstruments(Duration timeout, MarketListCompletion done) {
  getMarketList(transport_, hosts_.rest + "/v5/market/instruments-info?category=spot", hosts_.userAgent, timeout, alive_,
                std::move(done));
}

void BybitMarketClient::fetchSpotTicker(const std::string& symbol, Duration timeout, MarketListCompletion done) {
  getMarketList(transport_, hosts_.rest + "/v5/market/tickers?category=spot&symbol=" + percentEncode(symbol),
                hosts_.userAgent, timeout, alive_, std::move(done));
}

}  // namespace zedevid
