#include "domain/history/historical_data_downloader_service.h"

#include <algorithm>
#include <cctype>

#include "domain/candles/market_data_integrity_auditor.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"
#include "domain/services/url.h"

namespace zedevid {
namespace {

constexpr std::string_view kTag = "HistoricalDownloader";
constexpr std::size_t kMaxPage = 1000;
constexpr std::int64_t kMaxSecondsFromEpoch = DateTime::kMaxMillisecondsFromEpoch / 1000;

void logSkippedRows(const ParsedCandleReply& reply, std::string_view source) {
  if (reply.rowsWithoutTime == 0) return;
  AppLog::w("Skipped " + std::to_string(reply.rowsWithoutTime) + " " + std::string(source) +
                " rows whose time could not be read",
            kTag);
}

std::exception_ptr asFailure(const AppExceptionPtr& error) {
  try {
    error->raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;  // raise() always throws
}

template <typename T>
bool is(const AppExceptionPtr& error) {
  return dynamic_cast<const T*>(error.get()) != nullptr;
}

// The errors that no other mirror or host could change.
bool endsTheDownload(const AppExceptionPtr& error) {
  return is<MarketDataRateLimitException>(error) || is<HttpCancelException>(error) ||
         is<InvalidArgumentException>(error) || is<NotFoundException>(error);
}

std::optional<double> jsonReal(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return tryParseDouble(value.get<std::string>());
  return std::nullopt;
}

std::optional<std::int64_t> jsonInteger(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) return tryParseInt(value.get<std::string>());
  return std::nullopt;
}

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string timeKey(const std::optional<DateTime>& t) {
  return t ? std::to_string(t->millisecondsSinceEpoch()) : std::string("null");
}

}  // namespace

ParsedCandleReply parseKlineReply(const Json& rows, Resolution resolution) {
  return parseKlineReply(rows, resolutionDuration(resolution));
}

ParsedCandleReply parseKlineReply(const Json& rows, Duration bar) {
  ParsedCandleReply out;
  if (!rows.is_array()) return out;
  for (const Json& row : rows) {
    if (!row.is_array() || row.size() < 6) continue;
    // A time that cannot be read or lies beyond the calendar is skipped and counted: a made-up
    // time would put the bar anywhere in history.
    const auto openMs = jsonInteger(row[0]);
    const auto openTime = openMs ? DateTime::tryFromMillisecondsSinceEpoch(*openMs, true) : std::nullopt;
    std::optional<std::int64_t> closeMs;
    if (row.size() > 6) closeMs = jsonInteger(row[6]);
    const auto givenClose = closeMs ? DateTime::tryFromMillisecondsSinceEpoch(*closeMs, true) : std::nullopt;
    if (!openTime || (closeMs && !givenClose)) {
      ++out.rowsWithoutTime;
      continue;
    }
    DateTime closeTime = openTime->add(bar);
    if (givenClose) {
      // A close at or before the open would give a bar of no length: the exchange's own close instead.
      closeTime = givenClose->isAfter(*openTime) ? *givenClose : openTime->add(bar).subtract(milliseconds(1));
    }
    double v[5];
    for (std::size_t i = 0; i < 5; ++i) v[i] = jsonReal(row[i + 1]).value_or(0.0);
    if (!(v[0] > 0 && v[1] > 0 && v[2] > 0 && v[3] > 0)) continue;
    out.candles.emplace_back(*openTime, closeTime, v[0], v[1], v[2], v[3], v[4]);
  }
  std::stable_sort(out.candles.begin(), out.candles.end(),
                   [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); });
  return out;
}

ParsedCandleReply parseFinanceChartReply(const Json& body, Resolution resolution) {
  return parseFinanceChartReply(body, resolutionDuration(resolution));
}

ParsedCandleReply parseFinanceChartReply(const Json& body, Duration bar) {
  if (!body.is_object() || !body.contains("chart") || body["chart"].is_null() || !body["chart"].is_object() ||
      !body["chart"].contains("result") || body["chart"]["result"].is_null() || !body["chart"]["result"].is_array()) {
    throw InvalidArgumentException();
  }
  const Json& results = body["chart"]["result"];
  if (results.empty()) throw NotFoundException();
  const Json& first = results[0];
  if (!first.is_object() || !first.contains("timestamp") || !first["timestamp"].is_array() ||
      !first.contains("indicators") || !first["indicators"].is_object() || !first["indicators"].contains("quote") ||
      !first["indicators"]["quote"].is_array() || first["indicators"]["quote"].empty()) {
    throw NotFoundException();
  }
  const Json& quote = first["indicators"]["quote"][0];
  const auto column = [&quote](const char* name) -> const Json* {
    if (!quote.is_object() || !quote.contains(name) || !quote[name].is_array()) return nullptr;
    return &quote[name];
  };
  const Json* open = column("open");
  const Json* high = column("high");
  const Json* low = column("low");
  const Json* close = column("close");
  const Json* volume = column("volume");
  ParsedCandleReply out;
  const Json& stamps = first["timestamp"];
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    double p[4];
    bool missing = false;
    const Json* columns[] = {open, high, low, close};
    for (std::size_t k = 0; k < 4; ++k) {
      if (columns[k] == nullptr || i >= columns[k]->size() || (*columns[k])[i].is_null()) {
        missing = true;
        break;
      }
      if (!(*columns[k])[i].is_number()) throw InvalidArgumentException();
      p[k] = (*columns[k])[i].get<double>();
    }
    if (missing) continue;
    double v = 100.0;
    if (volume != nullptr && i < volume->size() && (*volume)[i].is_number()) v = (*volume)[i].get<double>();
    // Range-checked before the multiplication, which would overflow first.
    const auto seconds = jsonInteger(stamps[i]);
    if (!seconds || *seconds > kMaxSecondsFromEpoch || *seconds < -kMaxSecondsFromEpoch) {
      ++out.rowsWithoutTime;
      continue;
    }
    const DateTime openTime = DateTime::fromMillisecondsSinceEpoch(*seconds * 1000, true);
    if (!(p[0] > 0 && p[1] > 0 && p[2] > 0 && p[3] > 0)) continue;
    out.candles.emplace_back(openTime, openTime.add(bar), p[0], p[1], p[2], p[3], v);
  }
  return out;
}

std::optional<std::string> binanceInterval(Resolution r) {
  switch (r) {
    case Resolution::MINUTE: return "1m";
    case Resolution::MINUTE_3: return "3m";
    case Resolution::MINUTE_5: return "5m";
    case Resolution::MINUTE_15: return "15m";
    case Resolution::MINUTE_30: return "30m";
    case Resolution::HOUR: return "1h";
    case Resolution::HOUR_2: return "2h";
    case Resolution::HOUR_4: return "4h";
    case Resolution::DAY: return "1d";
    case Resolution::WEEK: return "1w";
    case Resolution::MONTH: return "1M";
    default: return std::nullopt;
  }
}

std::optional<std::string> yahooInterval(Resolution r) {
  switch (r) {
    case Resolution::MINUTE: return "1m";
    case Resolution::MINUTE_2: return "2m";
    case Resolution::MINUTE_5: return "5m";
    case Resolution::MINUTE_15: return "15m";
    case Resolution::MINUTE_30: return "30m";
    case Resolution::HOUR:
    case Resolution::HOUR_2:
    case Resolution::HOUR_3:
    case Resolution::HOUR_4: return "60m";
    case Resolution::DAY: return "1d";
    case Resolution::WEEK: return "1wk";
    case Resolution::MONTH: return "1mo";
    default: return std::nullopt;
  }
}

Duration deepDownloadPause(std::optional<int> weight) {
  if (!weight || *weight < 800) return milliseconds(60);
  if (*weight < 950) return milliseconds(250);
  if (*weight < 1100) return milliseconds(500);
  return milliseconds(1500);
}

std::string encodeFinanceSymbolSegment(std::string_view symbol) {
  if (symbol == "." || symbol == "..") return symbol.size() == 1 ? "%2E" : "%2E%2E";
  return percentEncode(symbol);
}

void HistoricalDataErrorInterceptor::captureRateLimitWeight(const HttpResponse& response) {
  auto value = response.header("x-mbx-used-weight-1m");
  if (!value) value = response.header("x-mbx-used-weight");
  if (!value) return;
  if (const auto n = tryParseInt(trim(*value)); n && *n >= 0 && *n <= 1'000'000) lastWeight_ = static_cast<int>(*n);
}

AppExceptionPtr HistoricalDataErrorInterceptor::mapStatus(const HttpResponse& response) const {
  const int status = response.status;
  if (status == 400) {
    try {
      const Json body = decodeJson(response.body);
      if (body.is_object() && body.contains("code") && body["code"].is_number_integer() &&
          body["code"].get<std::int64_t>() == -1121) {
        return std::make_shared<NotFoundException>();
      }
    } catch (const std::exception&) {
    }
  }
  if (status == 404) return std::make_shared<NotFoundException>();
  if (status == 418 || status == 429) {
    if (const auto after = response.header("retry-after")) {
      if (const auto n = tryParseInt(trim(*after))) {
        return std::make_shared<MarketDataRateLimitException>(
            "Limite de requêtes atteinte sur le serveur de marché. Réessayez dans " + std::to_string(*n) + " secondes.");
      }
    }
    return std::make_shared<MarketDataRateLimitException>(
        "Limite de requêtes atteinte sur le fournisseur de données (HTTP " + std::to_string(status) +
        "). Veuillez patienter.");
  }
  return std::make_shared<HttpBadResponseException>(status, response.body);
}

AppExceptionPtr HistoricalDataErrorInterceptor::mapTransportFailure(const std::exception_ptr& failure) const {
  try {
    std::rethrow_exception(failure);
  } catch (const BackendException& e) {
    switch (e.kind()) {
      case BackendFailureKind::connectionTimedOut:
      case BackendFailureKind::receiveTimedOut: return std::make_shared<HttpConnectionTimeoutException>();
      case BackendFailureKind::connectionRefused:
      case BackendFailureKind::hostNotFound:
      case BackendFailureKind::tlsHandshakeFailed:
      case BackendFailureKind::badCertificate:
      case BackendFailureKind::connectionReset:
      case BackendFailureKind::connectionClosed:
      case BackendFailureKind::clientClosed: return std::make_shared<HttpConnectionErrorException>();
      default: return std::make_shared<HttpBadResponseException>(e.httpStatus().value_or(0), e.body());
    }
  } catch (const std::exception& e) {
    return std::make_shared<HttpBadResponseException>(0, e.what());
  } catch (...) {
    return std::make_shared<HttpBadResponseException>(0, "");
  }
}

struct HistoricalDataDownloaderService::Waiter {
  CancelTokenPtr token;
  Completion done;
  CancelToken::ListenerId listener = 0;
  bool finished = false;
};

struct HistoricalDataDownloaderService::Flight {
  std::vector<std::shared_ptr<Waiter>> waiters;
  bool everyoneLeft() const {
    return std::all_of(waiters.begin(), waiters.end(), [](const auto& w) { return w->finished; });
  }
};

HistoricalDataDownloaderService::HistoricalDataDownloaderService(EventLoop& loop, HttpRequester& transport,
                                                                 HistoricalDataHosts hosts)
    : loop_(loop), transport_(transport), hosts_(std::move(hosts)), alive_(std::make_shared<int>(0)) {}

HistoricalDataDownloaderService::~HistoricalDataDownloaderService() {
  for (auto& [key, flight] : inFlight_) {
    for (auto& w : flight->waiters) {
      if (!w->finished) w->token->removeListener(w->listener);
    }
  }
}

void HistoricalDataDownloaderService::join(const std::string& key, CancelTokenPtr token, Completion done,
                                           const std::function<void(std::shared_ptr<Flight>)>& start) {
  if (!token) token = CancelToken::create();
  auto waiter = std::make_shared<Waiter>();
  waiter->token = token;
  waiter->done = std::move(done);
  if (token->isCancelled()) {
    loop_.post([waiter] { waiter->done(Outcome<Candles>::failure(std::make_exception_ptr(HttpCancelException()))); });
    return;
  }
  std::weak_ptr<int> alive = alive_;
  std::weak_ptr<Waiter> weak = waiter;
  waiter->listener = token->onCancel([this, alive, weak] {
    auto w = weak.lock();
    if (!w || w->finished || alive.expired()) return;
    w->finished = true;
    loop_.post([w] { w->done(Outcome<Candles>::failure(std::make_exception_ptr(HttpCancelException()))); });
  });
  // A flight everyone has left (all cancelled) may never land: a new caller gets a request of its own.
  if (const auto it = inFlight_.find(key); it != inFlight_.end() && !it->second->everyoneLeft()) {
    AppLog::i("SingleFlight: Reusing in-flight request for " + key, kTag);
    it->second->waiters.push_back(std::move(waiter));
    return;
  }
  auto flight = std::make_shared<Flight>();
  flight->waiters.push_back(std::move(waiter));
  inFlight_[key] = flight;
  start(flight);
}

void HistoricalDataDownloaderService::finishFlight(const std::string& key, const std::shared_ptr<Flight>& flight,
                                                   Outcome<Candles> outcome) {
  if (const auto it = inFlight_.find(key); it != inFlight_.end() && it->second == flight) inFlight_.erase(it);
  for (auto& w : flight->waiters) {
    if (w->finished) continue;
    w->finished = true;
    w->token->removeListener(w->listener);
    w->done(outcome);
  }
}

void HistoricalDataDownloaderService::fetchBinanceCandles(CancelTokenPtr token, std::optional<DateTime> endTime,
                                                          Resolution resolution, const std::string& symbol,
                                                          Completion done, int limit,
                                                          std::optional<DateTime> startTime) {
  const auto interval = binanceInterval(resolution);
  if (!interval) {
    loop_.post([done] { done(Outcome<Candles>::failure(std::make_exception_ptr(InvalidArgumentException()))); });
    return;
  }
  std::string normalised;
  for (const char c : symbol) {
    if (std::isalnum(static_cast<unsigned char>(c))) normalised.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  limit = std::clamp(limit, 1, static_cast<int>(kMaxPage));
  const std::string key = "binance:" + normalised + ":" + *interval + ":" + std::to_string(limit) + ":" +
                          timeKey(startTime) + ":" + timeKey(endTime);
  std::string query = "symbol=" + normalised + "&interval=" + *interval + "&limit=" + std::to_string(limit);
  if (startTime) query += "&startTime=" + std::to_string(startTime->millisecondsSinceEpoch());
  if (endTime) query += "&endTime=" + std::to_string(endTime->millisecondsSinceEpoch());
  join(key, std::move(token), std::move(done), [this, key, query, resolution](std::shared_ptr<Flight> flight) {
    tryExchangeMirror(std::move(flight), key, 0, query, resolutionDuration(resolution), nullptr);
  });
}

void HistoricalDataDownloaderService::tryExchangeMirror(std::shared_ptr<Flight> flight, std::string key,
                                                        std::size_t index, std::string query, Duration bar,
                                                        AppExceptionPtr lastError) {
  if (flight->everyoneLeft()) {
    finishFlight(key, flight, Outcome<Candles>::failure(std::make_exception_ptr(HttpCancelException())));
    return;
  }
  if (index >= hosts_.exchangeMirrors.size()) {
    finishFlight(key, flight,
                 Outcome<Candles>::failure(lastError ? asFailure(lastError)
                                                     : std::make_exception_ptr(HttpConnectionErrorException())));
    return;
  }
  const std::string& mirror = hosts_.exchangeMirrors[index];
  HttpRequest request;
  request.url = mirror + "/api/v3/klines?" + query;
  request.headers = {{"User-Agent", hosts_.userAgent}, {"Accept", "application/json"}};
  request.timeout = hosts_.requestTimeout;
  request.connectTimeout = hosts_.connectTimeout;
  ++requestsSent_;
  std::weak_ptr<int> alive = alive_;
  transport_.send(std::move(request), [this, alive, flight, key, index, query, bar,
                                       mirror](Outcome<HttpResponse> outcome) mutable {
    if (alive.expired()) return;
    // Whatever is thrown, the flight ends: a flight left open would hold every later identical request.
    try {
      onExchangeReply(flight, key, index, query, bar, mirror, std::move(outcome));
    } catch (...) {
      finishFlight(key, flight, Outcome<Candles>::failure(std::current_exception()));
    }
  });
}

void HistoricalDataDownloaderService::onExchangeReply(const std::shared_ptr<Flight>& flight, const std::string& key,
                                                      std::size_t index, const std::string& query,
                                                      Duration bar, const std::string& mirror,
                                                      Outcome<HttpResponse> outcome) {
  {
    AppExceptionPtr error;
    if (outcome.ok()) {
      const HttpResponse& response = outcome.value();
      interceptor_.captureRateLimitWeight(response);
      if (response.status >= 200 && response.status < 300) {
        std::optional<Json> body;
        try {
          body = decodeJson(response.body);
        } catch (const std::exception&) {
        }
        if (body && body->is_array()) {
          ParsedCandleReply reply = parseKlineReply(*body, bar);
          logSkippedRows(reply, "kline");
          finishFlight(key, flight, Outcome<Candles>::success(std::move(reply.candles)));
          return;
        }
        // An error page or a JSON object: this mirror is not serving klines.
        error = std::make_shared<HttpBadResponseException>(response.status, response.body.substr(0, 200));
      } else {
        error = interceptor_.mapStatus(response);
      }
    } else {
      error = interceptor_.mapTransportFailure(outcome.error());
    }
    if (endsTheDownload(error)) {
      finishFlight(key, flight, Outcome<Candles>::failure(asFailure(error)));
      return;
    }
    AppLog::w("Binance mirror [" + mirror + "] failed with " + error->toString() + ". Trying next mirror (" +
                  std::to_string(index + 1) + "/" + std::to_string(hosts_.exchangeMirrors.size()) + ")...",
              kTag);
    tryExchangeMirror(flight, key, index + 1, query, bar, error);
  }
}

struct HistoricalDataDownloaderService::DeepState {
  CancelTokenPtr token;
  Progress onProgress;
  Resolution resolution;
  std::string symbol;
  int target = 0;
  int remaining = 0;
  std::optional<DateTime> endTime;
  std::vector<Candle> accumulated;
  Completion done;
  std::optional<TimerId> timer;
  CancelToken::ListenerId listener = 0;
  bool finished = false;

  void finish(EventLoop& loop, Outcome<Candles> outcome) {
    if (finished) return;
    finished = true;
    if (timer) loop.cancel(*timer);
    timer.reset();
    token->removeListener(listener);
    done(std::move(outcome));
  }
};

void HistoricalDataDownloaderService::fetchDeepBinanceCandles(CancelTokenPtr token, Progress onProgress,
                                                              Resolution resolution, const std::string& symbol,
                                                              int targetCount, Completion done) {
  auto state = std::make_shared<DeepState>();
  state->token = token ? std::move(token) : CancelToken::create();
  state->onProgress = std::move(onProgress);
  state->resolution = resolution;
  state->symbol = symbol;
  state->target = targetCount;
  state->remaining = targetCount;
  state->done = std::move(done);
  if (!binanceInterval(resolution)) {
    loop_.post([this, state] {
      state->finish(loop_, Outcome<Candles>::failure(std::make_exception_ptr(InvalidArgumentException())));
    });
    return;
  }
  std::weak_ptr<DeepState> weak = state;
  std::weak_ptr<int> alive = alive_;
  state->listener = state->token->onCancel([this, weak, alive] {
    auto s = weak.lock();
    if (!s || alive.expired() || s->finished) return;
    loop_.post([this, s] { s->finish(loop_, Outcome<Candles>::failure(std::make_exception_ptr(HttpCancelException()))); });
  });
  loop_.post([this, state] { nextDeepPage(state); });
}

void HistoricalDataDownloaderService::nextDeepPage(std::shared_ptr<DeepState> state) {
  state->timer.reset();
  if (state->finished) return;
  const auto finalize = [this](const std::shared_ptr<DeepState>& s) {
    auto [clean, report] = MarketDataIntegrityAuditor::auditAndSanitize(s->accumulated, s->resolution, false);
    AppLog::i("Binance deep download audit report: " + report.toString(), kTag);
    s->finish(loop_, Outcome<Candles>::success(std::move(clean)));
  };
  if (state->token->isCancelled()) {
    state->finish(loop_, Outcome<Candles>::failure(std::make_exception_ptr(HttpCancelException())));
    return;
  }
  const int batch = std::min(state->remaining, static_cast<int>(kMaxPage));
  fetchBinanceCandles(
      state->token, state->endTime, state->resolution, state->symbol,
      [this, state, batch, finalize](Outcome<Candles> page) {
        // A page that cannot be used (a failing audit) ends the download rather than leaving it open.
        try {
          if (state->finished) return;
          if (!page.ok()) {
            AppExceptionPtr error;
            try {
              std::rethrow_exception(page.error());
            } catch (const AppException& e) {
              error = std::shared_ptr<const AppException>(std::shared_ptr<void>(), &e);
              if (is<HttpCancelException>(error) || state->token->isCancelled()) {
                state->finish(loop_, Outcome<Candles>::failure(std::make_exception_ptr(HttpCancelException())));
                return;
              }
              if (state->accumulated.empty()) {
                state->finish(loop_, std::move(page));
                return;
              }
              const std::string count = std::to_string(state->accumulated.size());
              if (is<MarketDataRateLimitException>(error)) {
                AppLog::w("Deep download reached rate limit (" + e.toString() + "). Returning " + count +
                              " accumulated candles.",
                          kTag);
              } else {
                AppLog::w("Deep download terminated early after " + count + " candles: " + e.toString(), kTag);
              }
            } catch (...) {
              if (state->accumulated.empty()) {
                state->finish(loop_, std::move(page));
                return;
              }
            }
            finalize(state);
            return;
          }
          const Candles& candles = page.value();
          if (candles.empty()) {
            finalize(state);
            return;
          }
          state->accumulated.insert(state->accumulated.end(), candles.begin(), candles.end());
          const int have = static_cast<int>(state->accumulated.size());
          if (state->onProgress) {
            const double share = state->target > 0 ? static_cast<double>(have) / state->target : 1.0;
            state->onProgress(std::clamp(share, 0.0, 1.0), have, state->target);
          }
          if (static_cast<int>(candles.size()) < batch) {
            finalize(state);
            return;
          }
          state->endTime = candles.front().openTime().subtract(milliseconds(1));
          state->remaining -= static_cast<int>(candles.size());
          if (state->remaining <= 0) {
            finalize(state);
            return;
          }
          const auto weight = interceptor_.lastWeight();
          if (weight && *weight >= 1100) {
            AppLog::w("High Binance weight (" + std::to_string(*weight) + "/1200). Applying 1500ms safety backpressure...",
                      kTag);
          }
          state->timer = loop_.schedule(deepDownloadPause(weight), [this, state] { nextDeepPage(state); });
        } catch (...) {
          state->finish(loop_, Outcome<Candles>::failure(std::current_exception()));
        }
      },
      batch);
}

void HistoricalDataDownloaderService::fetchYahooFinanceCandles(CancelTokenPtr token, const std::string& range,
                                                               Resolution resolution, const std::string& symbol,
                                                               Completion done) {
  const auto interval = yahooInterval(resolution);
  if (!interval) {
    loop_.post([done] { done(Outcome<Candles>::failure(std::make_exception_ptr(InvalidArgumentException()))); });
    return;
  }
  const std::string normalised = upper(std::string(trim(symbol)));
  const std::string key = "yahoo:" + normalised + ":" + *interval + ":" + range;
  const std::string target = "/v8/finance/chart/" + encodeFinanceSymbolSegment(normalised) +
                             "?interval=" + percentEncode(*interval) + "&range=" + percentEncode(range);
  join(key, std::move(token), std::move(done), [this, key, target, resolution](std::shared_ptr<Flight> flight) {
    tryFinanceHost(std::move(flight), key, 0, target, resolution, resolutionDuration(resolution), nullptr);
  });
}

void HistoricalDataDownloaderService::tryFinanceHost(std::shared_ptr<Flight> flight, std::string key,
                                                     std::size_t index, std::string target, Resolution resolution,
                                                     Duration bar,
                                                     AppExceptionPtr lastError) {
  if (flight->everyoneLeft()) {
    finishFlight(key, flight, Outcome<Candles>::failure(std::make_exception_ptr(HttpCancelException())));
    return;
  }
  if (index >= hosts_.financeHosts.size()) {
    finishFlight(key, flight,
                 Outcome<Candles>::failure(lastError ? asFailure(lastError)
                                                     : std::make_exception_ptr(HttpConnectionErrorException())));
    return;
  }
  const std::string& host = hosts_.financeHosts[index];
  HttpRequest request;
  request.url = host + target;
  request.headers = {{"User-Agent", hosts_.userAgent}, {"Accept", "application/json"}};
  request.timeout = hosts_.requestTimeout;
  request.connectTimeout = hosts_.connectTimeout;
  ++requestsSent_;
  std::weak_ptr<int> alive = alive_;
  transport_.send(std::move(request), [this, alive, flight, key, index, target, resolution, bar,
                                       host](Outcome<HttpResponse> outcome) mutable {
    if (alive.expired()) return;
    try {
      onFinanceReply(flight, key, index, target, resolution, bar, host, std::move(outcome));
    } catch (...) {
      finishFlight(key, flight, Outcome<Candles>::failure(std::current_exception()));
    }
  });
}

void HistoricalDataDownloaderService::onFinanceReply(const std::shared_ptr<Flight>& flight, const std::string& key,
                                                     std::size_t index, const std::string& target,
                                                     Resolution resolution, Duration bar, const std::string& host,
                                                     Outcome<HttpResponse> outcome) {
  {
    AppExceptionPtr error;
    if (outcome.ok()) {
      const HttpResponse& response = outcome.value();
      if (response.status >= 200 && response.status < 300) {
        std::optional<Json> body;
        try {
          body = decodeJson(response.body);
        } catch (const std::exception&) {
        }
        if (body) {
          try {
            const ParsedCandleReply reply = parseFinanceChartReply(*body, bar);
            logSkippedRows(reply, "chart");
            auto [clean, report] = MarketDataIntegrityAuditor::auditAndSanitize(reply.candles, resolution, true);
            AppLog::i("Yahoo Finance audit report: " + report.toString(), kTag);
            finishFlight(key, flight, Outcome<Candles>::success(std::move(clean)));
          } catch (...) {
            finishFlight(key, flight, Outcome<Candles>::failure(std::current_exception()));
          }
          return;
        }
        error = std::make_shared<HttpBadResponseException>(response.status, response.body.substr(0, 200));
      } else {
        error = interceptor_.mapStatus(response);
      }
    } else {
      error = interceptor_.mapTransportFailure(outcome.error());
    }
    if (endsTheDownload(error)) {
      finishFlight(key, flight, Outcome<Candles>::failure(asFailure(error)));
      return;
    }
    AppLog::w("Yahoo mirror [" + host + "] failed: " + error->toString() + ". Trying next mirror...", kTag);
    tryFinanceHost(flight, key, index + 1, target, resolution, bar, error);
  }
}

void HistoricalDataDownloaderService::fetchBinanceKlinePage(CancelTokenPtr token, const KlinePageRequest& page,
                                                            Completion done) {
  std::string normalised;
  for (const char c : page.symbol) {
    if (std::isalnum(static_cast<unsigned char>(c))) normalised.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  const int limit = std::clamp(page.limit, 1, static_cast<int>(kMaxPage));
  const std::string key = "binance:" + normalised + ":" + page.interval + ":" + std::to_string(limit) + ":" +
                          timeKey(page.start) + ":" + timeKey(page.end);
  std::string query = "symbol=" + normalised + "&interval=" + percentEncode(page.interval) + "&limit=" + std::to_string(limit);
  if (page.start) query += "&startTime=" + std::to_string(page.start->millisecondsSinceEpoch());
  if (page.end) query += "&endTime=" + std::to_string(page.end->millisecondsSinceEpoch());
  const Duration bar = page.barLength;
  join(key, std::move(token), std::move(done), [this, key, query, bar](std::shared_ptr<Flight> flight) {
    tryExchangeMirror(std::move(flight), key, 0, query, bar, nullptr);
  });
}

void HistoricalDataDownloaderService::fetchYahooFinancePeriod(CancelTokenPtr token, const SourceInterval& interval,
                                                              DateTime from, DateTime to, const std::string& symbol,
                                                              Completion done) {
  // The bars are audited at their own length.
  Resolution resolution = Resolution::MINUTE;
  for (std::size_t i = 0; i < EnumTraits<Resolution>::names.size(); ++i) {
    const auto r = static_cast<Resolution>(i);
    if (resolutionDuration(r) == interval.length) resolution = r;
  }
  const std::string normalised = upper(std::string(trim(symbol)));
  // Whole seconds covering the range: the start rounded down, the end rounded up.
  const std::int64_t fromUs = from.microsecondsSinceEpoch();
  const std::int64_t toUs = to.microsecondsSinceEpoch();
  const std::int64_t period1 = fromUs >= 0 ? fromUs / 1'000'000 : -((-fromUs + 999'999) / 1'000'000);
  const std::int64_t period2 = toUs >= 0 ? (toUs + 999'999) / 1'000'000 : -(-toUs / 1'000'000);
  const std::string key = "yahoo:" + normalised + ":" + interval.name + ":" + std::to_string(period1) + "-" +
                          std::to_string(period2);
  const std::string target = "/v8/finance/chart/" + encodeFinanceSymbolSegment(normalised) + "?interval=" +
                             percentEncode(interval.name) + "&period1=" + std::to_string(period1) +
                             "&period2=" + std::to_string(period2);
  const Duration bar = interval.length;
  join(key, std::move(token), std::move(done), [this, key, target, resolution, bar](std::shared_ptr<Flight> flight) {
    tryFinanceHost(std::move(flight), key, 0, target, resolution, bar, nullptr);
  });
}

}  // namespace zedevid
