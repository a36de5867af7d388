/*
 * Turns a candle request into a JSON POST and its reply into Candle values, reading numbers
 * leniently because the reply may carry them as JSON numbers, as texts or as units with nanos. The
 * reply is handled in a callback that holds copies of the bar length and start time and a weak
 * reference to the client, so it does not depend on the request object still existing. Transport
 * failures, other statuses and unreadable bodies all reach the caller as a failed Outcome, while
 * gaps inside a candle are filled with defaults.
 */
#include "domain/history/tbank_market_client.h"

#include <cctype>
#include <map>

#include "domain/core/exceptions/app_exception.h"
#include "domain/core/number_text.h"

namespace zedevid {

namespace {

void tbankEraseAll(std::string& text, const std::string& part) {
  // Searches from the start after each removal, so a part that forms when its neighbours close up
  // is removed too.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
}

// Whole numbers may come as texts, the usual JSON form of 64-bit integers in protobuf replies.
// Text that does not parse, and other kinds of value, read as 0; a real number loses its fraction.
std::int64_t tbankInteger(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) return tryParseInt(value.get<std::string>()).value_or(0);
  if (value.is_number()) return static_cast<std::int64_t>(value.get<double>());
  return 0;
}

}  // namespace

std::string tbankInstrumentId(const std::string& epic) {
  std::string symbol = epic;
  // The order matters: ".CFD.IP" goes before ".IP", which would otherwise leave ".CFD" behind.
  // "CS.D.SBER.CFD.IP" becomes "SBER.CFD.IP", then "SBER", and the table gives BBG004730N88.
  for (const char* part : {"/", "-", "_", "CS.D.", ".CFD.IP", ".IP", ".TODAY"}) tbankEraseAll(symbol, part);
  for (auto& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::map<std::string, std::string> figis{
      {"SBER", "BBG004730N88"}, {"GAZP", "BBG004730RP0"}, {"LKOH", "BBG004731032"}, {"YDEX", "TCS00A107UL4"},
      {"YNDX", "TCS00A107UL4"}, {"MOEX", "BBG004730JJ5"}, {"VTBR", "BBG004730ZJ9"}, {"ROSN", "BBG004731354"},
      {"NVTK", "BBG00475KKY8"}};
  const auto it = figis.find(symbol);
  return it == figis.end() ? symbol : it->second;
}

double tbankQuotation(const Json& value) {
  if (value.is_null()) return 0.0;
  if (value.is_number()) return value.get<double>();
  if (value.is_object()) {
    const double units = value.contains("units") ? static_cast<double>(tbankInteger(value["units"])) : 0.0;
    const double nano = value.contains("nano") ? static_cast<double>(tbankInteger(value["nano"])) : 0.0;
    // Units "265" and nano 450000000 give 265.45. Both parts carry the sign, so -1 and -500000000
    // give -1.5.
    return units + nano / 1e9;
  }
  if (value.is_string()) return tryParseDouble(value.get<std::string>()).value_or(0.0);
  return tryParseDouble(value.dump()).value_or(0.0);
}

TbankMarketClient::TbankMarketClient(HttpRequester& transport, TbankMarketHosts hosts)
    : transport_(transport), hosts_(std::move(hosts)) {}

// Releases alive_, whose only strong reference is here, so replies still on their way find it
// expired.
TbankMarketClient::~TbankMarketClient() = default;

void TbankMarketClient::getCandles(const TbankCandlesRequest& candles, std::function<void(Outcome<Candles>)> done) {
  HttpRequest request;
  request.method = "POST";
  request.url = hosts_.rest + kTbankGetCandlesPath;
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  request.body = encodeJson(Json{{"figi", candles.figi},
                                 {"from", candles.from.toUtc().toIso8601String()},
                                 {"to", candles.to.toUtc().toIso8601String()},
                                 {"interval", candles.interval}});
  request.timeout = hosts_.requestTimeout;
  request.connectTimeout = hosts_.connectTimeout;
  // A read: sending it again changes nothing.
  request.resendable = true;
  // Copied out because the callback runs later, when the caller's request may no longer exist.
  const Duration bar = candles.barLength;
  const DateTime from = candles.from.toUtc();
  std::weak_ptr<int> alive = alive_;
  transport_.send(std::move(request), [alive, bar, from, done = std::move(done)](Outcome<HttpResponse> outcome) {
    // Once the client is destroyed a reply is dropped and done is never called.
    if (alive.expired()) return;
    if (!outcome) return done(Outcome<Candles>::failure(outcome.error()));
    const HttpResponse& response = outcome.value();
    if (response.status != 200) {
      // Only the first 200 bytes of the body go into the error, so a long error page does not fill
      // the message.
      return done(Outcome<Candles>::failure(
          std::make_exception_ptr(HttpBadResponseException(response.status, response.body.substr(0, 200)))));
    }
    try {
      const Json body = decodeJson(response.body);
      if (!body.is_object()) throw HttpBadResponseException(200, "not a JSON object");
      Candles out;
      const auto list = body.find("candles");
      // An object without a "candles" list is a success with no candles, not a failure.
      if (list != body.end() && list->is_array()) {
        for (const Json& item : *list) {
          if (!item.is_object()) continue;
          // A candle whose time is missing or unreadable opens at the start of the requested
          // range.
          DateTime open = from;
          if (item.contains("time") && item["time"].is_string()) {
            if (const auto t = DateTime::tryParseUtc(item["time"].get<std::string>())) open = t->toUtc();
          }
          double volume = 100.0;
          if (item.contains("volume")) {
            const Json& v = item["volume"];
            // Volume is accepted as a number or as text; when neither can be read, the default
            // above stays.
            const auto parsed = v.is_number() ? std::optional<double>(v.get<double>())
                                              : tryParseDouble(v.is_string() ? v.get<std::string>() : v.dump());
            if (parsed) volume = *parsed;
          }
          // A missing price reads as 0. The key is tested first because indexing a const JSON
          // object needs a key that exists.
          const auto price = [&item](const char* key) { return item.contains(key) ? tbankQuotation(item[key]) : 0.0; };
          out.emplace_back(open, open.add(bar), price("open"), price("high"), price("low"), price("close"), volume);
        }
      }
      done(Outcome<Candles>::success(std::move(out)));
    } catch (...) {
      done(Outcome<Candles>::failure(std::current_exception()));
    }
  });
}

}  // namespace zedevid
