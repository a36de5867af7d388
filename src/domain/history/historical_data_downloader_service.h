#pragma once

// Candle history from public market-data interfaces for the backtester: the exchange's klines
// ("/api/v3/klines", pages of up to 1,000 candles, five mirrors tried in order) and the finance chart
// service ("/v8/finance/chart/<symbol>", one range request, two hosts). The hosts are settings with
// the real defaults; tests point them at loopback servers.
//
// Requests go through the system's libcurl transport. The downloader maps its own failures
// (`HistoricalDataErrorInterceptor`) and keeps no circuit breaker, so a failing download neither
// changes how other clients' errors read nor blocks their requests. A reply that is not the expected
// JSON (an HTML error page of a mirror, a JSON object) counts as a failure of that mirror and the
// next one is tried; unknown symbols, rate limits and cancellations end the download at once.
//
// Cancellation, one rule everywhere: a cancelled call completes at once with `HttpCancelException`
// and returns nothing it had gathered (a deep download drops its pages), so no caller stores what the
// user did not get. Identical page requests that overlap share one network request (single flight),
// yet each caller keeps its own token: a caller that cancels leaves at once, the others still get
// the shared result.
//
// Deep downloads page backwards from now and pause between pages by the request weight the
// exchange reports (60 ms up to 1,500 ms); pauses are timers of the event loop, so a fake clock runs
// them at once. Everything runs on the event loop; nothing here is thread-safe.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json_fwd.h"
#include "domain/history/cancel_token.h"
#include "domain/history/market_data_intervals.h"
#include "domain/history/market_list_reply.h"
#include "domain/core/event_loop.h"
#include "domain/core/json.h"
#include "domain/services/http_transport.h"
#include "domain/services/outcome.h"

namespace zedevid {

struct HistoricalDataHosts {
  // Primary REST host, the three numbered alternates, then the market-data-only host.
  std::vector<std::string> exchangeMirrors{"https://api.binance.com", "https://api1.binance.com",
                                           "https://api2.binance.com", "https://api3.binance.com",
                                           "https://data-api.binance.vision"};
  std::vector<std::string> financeHosts{"https://query1.finance.yahoo.com", "https://query2.finance.yahoo.com"};
  Duration requestTimeout = seconds(20);
  Duration connectTimeout = seconds(10);
  // Sent with every request: the program says who it is, never a browser's name.
  std::string userAgent = "Zedevid";
};

// The exchange's and the finance service's names of a resolution; absent where they have none.
std::optional<std::string> binanceInterval(Resolution resolution);
std::optional<std::string> yahooInterval(Resolution resolution);
// The pause before the next page of a deep download, by the last reported request weight.
Duration deepDownloadPause(std::optional<int> lastWeight);
// The finance symbol as one path segment: percent-encoded, and never "." or "..".
std::string encodeFinanceSymbolSegment(std::string_view symbol);

// The candles of one reply, ascending for klines, and the rows skipped because their time could not
// be read or lies beyond the calendar. A kline whose close is not after its open closes 1 ms before
// the next bar would open.
struct ParsedCandleReply {
  std::vector<Candle> candles;
  std::size_t rowsWithoutTime = 0;
};
// A kline page (a JSON list of rows); anything else gives no candles.
ParsedCandleReply parseKlineReply(const Json& rows, Resolution resolution);
ParsedCandleReply parseKlineReply(const Json& rows, Duration bar);
// A finance chart body; `InvalidArgumentException` for a body of another shape or a price that is not
// a number, `NotFoundException` for a chart without results.
ParsedCandleReply parseFinanceChartReply(const Json& body, Resolution resolution);
ParsedCandleReply parseFinanceChartReply(const Json& body, Duration bar);

// Turns the replies and transport failures of the downloads into the system's errors and records
// the exchange's request weight.
class HistoricalDataErrorInterceptor {
 public:
  // From "x-mbx-used-weight-1m", or "x-mbx-used-weight" when that is absent.
  void captureRateLimitWeight(const HttpResponse& response);
  std::optional<int> lastWeight() const { return lastWeight_; }
  // The error of a reply whose status is not 2xx.
  AppExceptionPtr mapStatus(const HttpResponse& response) const;
  // The error of a failed transfer (a `BackendException` of the transport, or anything else).
  AppExceptionPtr mapTransportFailure(const std::exception_ptr& failure) const;

 private:
  std::optional<int> lastWeight_;
};

class HistoricalDataDownloaderService {
 public:
  using Candles = std::vector<Candle>;
  using Completion = std::function<void(Outcome<Candles>)>;
  // (progress 0..1, candles so far, target)
  using Progress = std::function<void(double, int, int)>;

  HistoricalDataDownloaderService(EventLoop& loop, HttpRequester& transport, HistoricalDataHosts hosts = {});
  ~HistoricalDataDownloaderService();
  HistoricalDataDownloaderService(const HistoricalDataDownloaderService&) = delete;
  HistoricalDataDownloaderService& operator=(const HistoricalDataDownloaderService&) = delete;

  // One page, ascending. `limit` is clamped to 1..1000.
  void fetchBinanceCandles(CancelTokenPtr token, std::optional<DateTime> endTime, Resolution resolution,
                           const std::string& symbol, Completion done, int limit = 1000,
                           std::optional<DateTime> startTime = std::nullopt);
  // Pages backwards from now up to `targetCount` candles; audited, ascending. A rate limit or a
  // failure after some pages returns those pages; a cancellation returns nothing.
  void fetchDeepBinanceCandles(CancelTokenPtr token, Progress onProgress, Resolution resolution,
                               const std::string& symbol, int targetCount, Completion done);
  // The range ("30d", "60d", "90d", "1y") ending now; audited, ascending.
  void fetchYahooFinanceCandles(CancelTokenPtr token, const std::string& range, Resolution resolution,
                                const std::string& symbol, Completion done);

  // The chart-history profile, by the shared interval table: one page of klines at the interval the
  // table names (bars close one interval after they open) ...
  void fetchBinanceKlinePage(CancelTokenPtr token, const KlinePageRequest& page, Completion done);
  // ... and the finance chart between two times ("period1" rounded down, "period2" up), audited as a
  // range download is, at `interval` (bars close one interval after they open).
  void fetchYahooFinancePeriod(CancelTokenPtr token, const SourceInterval& interval, DateTime from, DateTime to,
                               const std::string& symbol, Completion done);
  // Market lists and quotes for the symbol search (market_lists.cpp): one GET to the first host of
  // the service, with the given time-out (see market_list_reply.h). The second exchange's lists are
  // its own client's.
  using MarketListReply = zedevid::MarketListReply;
  using MarketListCompletion = zedevid::MarketListCompletion;
  void fetchBinanceExchangeInfo(Duration timeout, MarketListCompletion done);
  void fetchBinanceTicker24h(const std::string& symbol, Duration timeout, MarketListCompletion done);
  void searchFinanceQuotes(const std::string& query, int quotesCount, Duration timeout, MarketListCompletion done);

  const HistoricalDataErrorInterceptor& interceptor() const { return interceptor_; }
  EventLoop& loop() { return loop_; }
  // Network requests sent so far (single flight shares one among its callers).
  int requestsSent() const { return requestsSent_; }

 private:
  struct Flight;
  struct Waiter;
  void join(const std::string& key, CancelTokenPtr token, Completion done,
            const std::function<void(std::shared_ptr<Flight>)>& start);
  void finishFlight(const std::string& key, const std::shared_ptr<Flight>& flight, Outcome<Candles> outcome);
  void tryExchangeMirror(std::shared_ptr<Flight> flight, std::string key, std::size_t index, std::string query,
                         Duration bar, AppExceptionPtr lastError);
  void onExchangeReply(const std::shared_ptr<Flight>& flight, const std::string& key, std::size_t index,
                       const std::string& query, Duration bar, const std::string& mirror,
                       Outcome<HttpResponse> outcome);
  void onFinanceReply(const std::shared_ptr<Flight>& flight, const std::string& key, std::size_t index,
                      const std::string& target, Resolution resolution, Duration bar, const std::string& host,
                      Outcome<HttpResponse> outcome);
  void tryFinanceHost(std::shared_ptr<Flight> flight, std::string key, std::size_t index, std::string target,
                      Resolution resolution, Duration bar, AppExceptionPtr lastError);
  struct DeepState;
  void nextDeepPage(std::shared_ptr<DeepState> state);
  void getMarketList(std::string url, Duration timeout, MarketListCompletion done);

  EventLoop& loop_;
  HttpRequester& transport_;
  HistoricalDataHosts hosts_;
  HistoricalDataErrorInterceptor interceptor_;
  std::map<std::string, std::shared_ptr<Flight>> inFlight_;
  std::shared_ptr<int> alive_;
  int requestsSent_ = 0;
};

}  // namespace zedevid
