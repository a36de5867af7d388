#pragma once

// Live candles straight from an exchange's public WebSocket market stream: one connection for one
// symbol and resolution, every kline message turned into a `NewCandleEvent`. The Binance and Bybit
// feeds differ only in the address, the subscription handshake, the interval names, the message
// layout and the 20 s application ping that only Bybit needs; the rest is shared here.
//
// Reconnection: a lost connection is retried after 1 s, 2 s, 4-5 s, 8-11 s, 16-23 s, 32-47 s and then
// 60 s (whole seconds of 2^n plus up to half of it again, drawn from the feed's own generator), or
// later when a refused upgrade asked for a longer wait (Retry-After, up to an hour). Any
// message resets the count; a 16th loss in a row gives up with one `StreamingSubscriptionException`
// on the stream, which stays open until closed or revived by `forceReconnect` (the health tracker's
// fast reconnect). Timers run on the window's loop, so a fake clock drives the whole schedule.
//
// Health: the feed registers with the window's tracker and reports losses, reconnections and every
// message that carries a candle. Acknowledgements and pongs do not count as data: a connection that
// answers pings but delivers nothing goes stale.
//
// Resolutions the exchange does not stream are served from the longest streamed interval that
// divides them (HOUR_3 from 1h), each update combined into the bar of the resolution, so every
// event's candle has the resolution's length; a resolution that no interval divides gets no
// connection and no events.
//
// Loop thread only. Dropping the feed closes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/market_streaming_repository.h"
#include "app/features/market_data/domain/stream_health_reports.h"
#include "domain/core/event_loop.h"
#include "domain/history/market_data_intervals.h"
#include "domain/services/websocket_connection.h"

namespace zedevid {

class NetworkThread;

// The exchanges' public stream hosts (settings; tests point them at loopback servers).
struct DirectStreamHosts {
  std::string binance = "wss://stream.binance.com:9443";
  std::string bybit = "wss://stream.bybit.com";
  WebSocketOptions socket;
};

struct DirectFeedContext {
  NetworkThread* network = nullptr;
  EventLoop* loop = nullptr;
  std::weak_ptr<StreamHealthReports> tracker;
  DirectStreamHosts hosts;
  // Uniform in [0, 1): the jitter of the back-off. The feed's own generator when absent.
  std::function<double()> random;
};

class DirectChartSubscription : public ChartSubscription {
 public:
  static constexpr int kMaxReconnectAttempts = 15;
  static constexpr Duration kBybitPingPeriod = seconds(20);
  // The longest Retry-After of a refused upgrade that the next attempt waits for.
  static constexpr Duration kMaxRequestedWait = seconds(3600);

  ~DirectChartSubscription() override;
  DirectChartSubscription(const DirectChartSubscription&) = delete;
  DirectChartSubscription& operator=(const DirectChartSubscription&) = delete;

  ChartEventStream& stream() override { return events_; }
  void setOnReconnected(std::function<void()> callback) override { onReconnected_ = std::move(callback); }
  void close(std::function<void()> done = {}) override;
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}

  // Drops the connection and connects again at once with the count at 0; revives a feed that gave up.
  void forceReconnect();

  const std::string& trackerId() const { return trackerId_; }
  const std::string& symbol() const { return symbol_; }
  Resolution resolution() const { return resolution_; }
  // The interval streamed for the resolution; absent when the exchange cannot serve it.
  const std::optional<SourceInterval>& interval() const { return interval_; }
  // The address connected to; empty without an interval.
  std::string address() const;
  int reconnectAttempts() const { return reconnectAttempts_; }
  bool isConnected() const { return connection_ != nullptr; }
  bool hasPendingReconnect() const { return reconnectTimer_.has_value(); }
  // The delay of a reconnection after `attempt` losses in a row (0-based), for a jitter draw `r`.
  static Duration reconnectDelay(int attempt, double r);

 protected:
  enum class Exchange { binance, bybit };
  DirectChartSubscription(Exchange exchange, std::string symbol, Resolution resolution, DirectFeedContext context);
  // Starts the feed; called by the exchanges' constructors once the object is whole.
  void start();

 private:
  struct Connection;
  void connect();
  void handleReconnect(std::optional<Duration> atLeast = std::nullopt);
  void onMessage(std::uint64_t generation, const std::string& text);
  void onClosed(std::uint64_t generation, std::exception_ptr failure);
  void dropConnection();
  void handleBinance(const Json& message);
  void handleBybit(const Json& message);
  void emitCandle(const Candle& tick);
  void startPing();
  void stopPing();
  void giveUp(const std::string& message);
  const char* name() const { return exchange_ == Exchange::binance ? "Binance" : "Bybit"; }

  Exchange exchange_;
  std::string symbol_;
  Resolution resolution_;
  std::optional<SourceInterval> interval_;
  DirectFeedContext context_;
  std::string trackerId_;
  ChartEventStream events_;
  std::function<void()> onReconnected_;
  std::shared_ptr<Connection> connection_;
  std::uint64_t generation_ = 0;
  bool disposed_ = false;
  int reconnectAttempts_ = 0;
  bool reconnecting_ = false;
  std::optional<TimerId> reconnectTimer_;
  std::optional<TimerId> pingTimer_;
  std::function<double()> random_;
  // The sub-bars of the bar being combined, oldest first.
  std::vector<Candle> bucket_;
};

class BinanceDirectChartSubscription final : public DirectChartSubscription {
 public:
  BinanceDirectChartSubscription(std::string symbol, Resolution resolution, DirectFeedContext context);
};

class BybitDirectChartSubscription final : public DirectChartSubscription {
 public:
  BybitDirectChartSubscription(std::string symbol, Resolution resolution, DirectFeedContext context);
};

// The Bybit topic symbol: "/", "-" and "_" removed, upper case.
std::string bybitStreamSymbol(const std::string& epic);

// The candle of a Binance kline message ("e" "kline" with "k"), opening at "t" and closing `bar`
// later; none for other messages. A kline whose "t" or "T" is not an integer in range fails with a
// `FormatException`.
std::optional<Candle> binanceKlineCandle(const Json& message, Duration bar);
// The same from the frame's text; text that is not a JSON object fails with a `FormatException`.
std::optional<Candle> decodeBinanceKlineFrame(const std::string& text, Duration bar);

// The candles of a Bybit kline push (a "topic" starting "kline." with "data"), in the frame's order,
// each opening at its "start" and closing `bar` later; none for other messages (acknowledgements,
// pongs). A frame whose "data" is not a list of objects, or whose "start" or "end" is out of range,
// fails with a `FormatException`.
std::optional<std::vector<Candle>> bybitKlineCandles(const Json& message, Duration bar);
// The reason ("ret_msg") of a refused Bybit subscription acknowledgement; none for other messages.
std::optional<std::string> bybitSubscriptionRefusal(const Json& message);

}  // namespace zedevid
