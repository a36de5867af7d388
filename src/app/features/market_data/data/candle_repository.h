#pragma once

// Candle history of one symbol straight from the public market-data services, for charts (the
// first 1,000 bars, older pages, the gap after a reconnection) and backtests (a range, optionally
// from a named distributor). Sources are tried in a fixed order, each only when the symbol, broker
// or distributor points to it: the finance chart service, Binance, Bybit, T-Bank. The first that
// yields a candle wins; a failing or empty source passes to the next and never reaches the caller.
//
// Every candle has the requested resolution's length, opening at its bar and closing one
// resolution later: a source that lacks the resolution is asked for the longest interval it offers
// that divides it and its bars are resampled; a source with no such interval is skipped.
//
// When no source yields, the result is a deterministic synthetic series, flagged as such: charts
// show "no data" for it and backtests refuse it.
//
// Exchange requests hold at most 1,000 bars; longer counts page backwards from `to` (or now), and
// forwards from `from` when it is given, so a long range from a start is whole. Requests of one call
// run one after the other, each bounded by 5 s time-outs. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/history/bybit_market_client.h"
#include "domain/history/historical_data_downloader_service.h"
#include "domain/history/tbank_market_client.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

struct CandleHistoryHosts {
  // The exchange mirrors and the finance chart hosts, with the chart profile's time-outs.
  HistoricalDataHosts exchangeAndFinance = [] {
    HistoricalDataHosts hosts;
    hosts.requestTimeout = seconds(5);
    hosts.connectTimeout = seconds(5);
    return hosts;
  }();
  BybitMarketHosts bybit;
  TbankMarketHosts tbank;
};

struct CandleHistory {
  std::vector<Candle> candles;  // oldest first
  // Made up here because no source had the symbol: never to be shown or traded as prices.
  bool synthetic = false;
};

// The Binance symbol of an epic: separators and IG decorations removed, upper case; USDT, BUSD and
// FDUSD pairs as they are; EURUSD, GBPUSD, AUDUSD and NZDUSD to their USDT pairs; other USD endings
// gain a "T".
std::string binanceHistorySymbol(const std::string& epic);

// The deterministic stand-in series (prices by the symbol's kind, stepping by the resolution).
std::vector<Candle> syntheticCandles(const std::string& epic, int count, Resolution resolution, DateTime end,
                                     std::optional<DateTime> from);

class CandleRepository {
 public:
  using Done = std::function<void(CandleHistory)>;

  CandleRepository(EventLoop& loop, HttpRequester& transport, CandleHistoryHosts hosts = {});
  ~CandleRepository();
  CandleRepository(const CandleRepository&) = delete;
  CandleRepository& operator=(const CandleRepository&) = delete;

  void fetchHistory(SupportedBroker broker, const std::optional<std::string>& distributorId, const std::string& epic,
                    std::optional<DateTime> from, int count, Resolution resolution, std::optional<DateTime> to,
                    Done done);

  struct Call;

 private:
  void runSource(std::shared_ptr<Call> call, int step);

  EventLoop& loop_;
  HistoricalDataDownloaderService exchangeAndFinance_;
  BybitMarketClient bybit_;
  TbankMarketClient tbank_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
