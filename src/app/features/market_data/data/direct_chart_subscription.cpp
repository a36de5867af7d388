/*
 * Opens an exchange socket, decodes its text frames into candles and puts them on events_, opening
 * a new socket after a loss. Socket callbacks carry the generation they were opened with, and
 * onMessage and onClosed ignore one that does not match connection_. Losses and failed connects
 * meet in handleReconnect, which drops the connection and arms one timer that leads back to
 * connect(). The decoders throw FormatException on malformed frames, which onMessage logs and
 * skips. close() sets disposed_ for good, and the code tests it again after callbacks that may
 * have closed the feed.
 */
#include "app/features/market_data/data/direct_chart_subscription.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "domain/candles/candle_resampler.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"

namespace zedevid {

namespace {

constexpr std::string_view kStreamingTag = "MarketStreaming";
// Applies on both sides of the epoch. It lies below 2^53, so it converts to double exactly and the
// comparison in lenientKlineMs loses nothing.
constexpr std::int64_t kMaxKlineEpochMs = 8'640'000'000'000'000;

std::string lowerText(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string describeFeedError(const std::exception_ptr& error) {
  if (!error) return "connection closed";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The wait a refused upgrade asked for (its Retry-After), when the failure is one.
std::optional<Duration> requestedWait(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    // Other exception types carry no wait, so for them the back-off alone sets the delay.
    return e.retryAfter();
  } catch (...) {
    return std::nullopt;
  }
}

// A klineDecimal from a JSON number or text; anything else (or missing) is 0.
double klineDecimal(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return 0.0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return tryParseDouble(it->get<std::string>()).value_or(0.0);
  return 0.0;
}

DateTime klineTime(std::int64_t ms) {
  if (ms > kMaxKlineEpochMs || ms < -kMaxKlineEpochMs) throw FormatException("time out of range: " + std::to_string(ms));
  return DateTime::fromMillisecondsSinceEpoch(ms, true);
}

// A JSON integer as milliseconds, range-checked before it becomes one: JSON holds counts past the
// signed 64-bit range, which a plain conversion would wrap into a time that looks valid.
std::int64_t integerKlineMs(const Json& value) {
  // Converted without this check, 18446744073709551615 would wrap to -1, a time klineTime accepts.
  // Negative numbers are held as signed, skip this branch and are checked by klineTime.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(kMaxKlineEpochMs)) throw FormatException("time out of range: " + std::to_string(v));
    return static_cast<std::int64_t>(v);
  }
  return value.get<std::int64_t>();
}

// Binance's "t": a JSON integer, nothing else.
std::int64_t strictKlineMs(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) throw FormatException(std::string("\"") + key + "\" is not an integer");
  return integerKlineMs(*it);
}

// Bybit's "start": its text form read as an integer; 0 when it is not one.
std::int64_t lenientKlineMs(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number_integer()) return integerKlineMs(*it);
  if (it->is_string()) return tryParseInt(it->get<std::string>()).value_or(0);
  if (it->is_number()) {
    const double v = it->get<double>();
    // A whole number written as a fraction is accepted: 1500.0 gives 1500, while 1500.5 gives 0.
    if (std::floor(v) != v) return 0;
    // Checked as a double: converting one past the integer range is undefined.
    if (!(std::fabs(v) <= static_cast<double>(kMaxKlineEpochMs))) throw FormatException("time out of range: " + encodeJson(*it));
    return static_cast<std::int64_t>(v);
  }
  return 0;
}

// A text member, or `fallback` when it is missing or of another kind.
std::string klineTextOr(const Json& object, const char* key, const std::string& fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

// One opened socket with the number its callbacks are checked against. It is shared so that
// dropConnection can keep it alive for another loop turn and a weak_ptr can show whether it was
// replaced. connect() counts up before assigning, so a live connection never has generation 0.
struct DirectChartSubscription::Connection {
  std::unique_ptr<WebSocketConnection> socket;
  std::uint64_t generation = 0;
  // The reconnecting flag when this connection was opened: its first message is a reconnection.
  bool reconnection = false;
};

std::string bybitStreamSymbol(const std::string& epic) {
  std::string out;
  for (const char c : epic) {
    if (c == '/' || c == '-' || c == '_') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

std::optional<Candle> binanceKlineCandle(const Json& message, Duration bar) {
  const auto e = message.find("e");
  if (e == message.end() || *e != "kline" || !message.contains("k")) return std::nullopt;
  const Json& k = message["k"];
  if (!k.is_object()) throw FormatException("\"k\" is not an object");
  const DateTime open = klineTime(strictKlineMs(k, "t"));
  // Only checks "T"; the value is discarded. The candle closes at open plus bar, so one opening at
  // 12:00 with a one-minute bar closes at 12:01 whatever "T" says.
  klineTime(strictKlineMs(k, "T"));
  return Candle(open, open.add(bar), klineDecimal(k, "o"), klineDecimal(k, "h"), klineDecimal(k, "l"),
                klineDecimal(k, "c"), klineDecimal(k, "v"));
}

std::optional<Candle> decodeBinanceKlineFrame(const std::string& text, Duration bar) {
  Json message;
  try {
    message = decodeJson(text);
  } catch (const std::exception& e) {
    throw FormatException(std::string("not JSON: ") + e.what());
  }
  if (!message.is_object()) throw FormatException("not a JSON object");
  return binanceKlineCandle(message, bar);
}

std::optional<std::string> bybitSubscriptionRefusal(const Json& message) {
  if (!message.is_object() || klineTextOr(message, "op", "") != "subscribe") return std::nullopt;
  const auto success = message.find("success");
  // An acknowledgement without "success", or with true, is no refusal; only an explicit false is.
  if (success == message.end() || *success != false) return std::nullopt;
  return klineTextOr(message, "ret_msg", "subscription refused");
}

std::optional<std::vector<Candle>> bybitKlineCandles(const Json& message, Duration bar) {
  if (!message.is_object()) return std::nullopt;
  // rfind with position 0 matches only at the start of the topic, so "kline.60.BTCUSDT" passes and
  // a topic that merely contains "kline." does not.
  if (klineTextOr(message, "topic", "").rfind("kline.", 0) != 0 || !message.contains("data")) return std::nullopt;
  const Json& data = message["data"];
  if (!data.is_array()) throw FormatException("\"data\" is not a list");
  std::vector<Candle> out;
  out.reserve(data.size());
  for (const Json& item : data) {
    if (!item.is_object()) throw FormatException("a data item is not an object");
    const DateTime open = klineTime(lenientKlineMs(item, "start"));
    klineTime(lenientKlineMs(item, "end"));
    out.emplace_back(open, open.add(bar), klineDecimal(item, "open"), klineDecimal(item, "high"), klineDecimal(item, "low"),
                     klineDecimal(item, "close"), klineDecimal(item, "volume"));
  }
  // Empty "data" gives an empty list, not none, and handleBybit then still reports data received.
  return out;
}

// Attempt 3 with r 0.5 has base 8 and waits floor(8 + 2) = 10 s; attempt 6 starts from 64 and is
// cut to 60. Clamping before the integer conversion keeps a huge power from overflowing it.
Duration DirectChartSubscription::reconnectDelay(int attempt, double r) {
  const double base = std::pow(2.0, attempt);
  const double whole = std::floor(base + r * base * 0.5);
  return seconds(static_cast<std::int64_t>(std::clamp(whole, 1.0, 60.0)));
}

DirectChartSubscription::DirectChartSubscription(Exchange exchange, std::string symbol, Resolution resolution,
                                                 DirectFeedContext context)
    : exchange_(exchange),
      symbol_(std::move(symbol)),
      resolution_(resolution),
      interval_(sourceInterval(exchange == Exchange::binance ? MarketDataSource::binance : MarketDataSource::bybit,
                               resolution)),
      context_(std::move(context)) {
  // The object's address keeps the ids of feeds alive at the same time distinct.
  trackerId_ = std::string(exchange_ == Exchange::binance ? "binance_direct_" : "bybit_direct_") +
               std::to_string(reinterpret_cast<std::uintptr_t>(this));
  random_ = context_.random;
  if (!random_) {
    // std::function copies what it holds; sharing the engine makes every copy draw from one
    // sequence instead of repeating it.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    random_ = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
  }
}

DirectChartSubscription::~DirectChartSubscription() { close(); }

void DirectChartSubscription::start() {
  // A feed that can never connect would only ever look silent to the tracker.
  if (!interval_) {
    AppLog::w(std::string("Direct ") + name() + " WebSocket has no interval for " + std::string(enumName(resolution_)) +
                  "; no live data",
              kStreamingTag);
    return;
  }
  // Registered before connecting, so the tracker knows the id before any report about it. The
  // callback holds a raw this, which is why close() must unregister it.
  if (auto tracker = context_.tracker.lock()) tracker->registerSubscription(trackerId_, [this] { forceReconnect(); });
  connect();
}

std::string DirectChartSubscription::address() const {
  if (!interval_) return {};
  // Binance names the stream in the address: "BTCUSDT" with interval "1m" ends in
  // "/ws/btcusdt@kline_1m". Bybit has one address for all symbols and gets its topic in the
  // subscribe message.
  if (exchange_ == Exchange::binance) return context_.hosts.binance + "/ws/" + lowerText(symbol_) + "@kline_" + interval_->name;
  return context_.hosts.bybit + "/v5/public/spot";
}

void DirectChartSubscription::connect() {
  if (disposed_) return;
  if (!interval_) return;
  if (context_.network == nullptr || context_.loop == nullptr) {
    AppLog::w(std::string("Direct ") + name() + " WebSocket has no network in this window; no live data", kStreamingTag);
    return;
  }
  const std::string url = address();
  AppLog::i(std::string("Connecting Direct ") + name() + " WebSocket to " + url, kStreamingTag);
  auto connection = std::make_shared<Connection>();
  connection->generation = ++generation_;
  connection->reconnection = reconnecting_;
  const std::uint64_t generation = connection->generation;
  WebSocketEvents handlers;
  handlers.onMessage = [this, generation](std::string text) { onMessage(generation, text); };
  handlers.onClosed = [this, generation](int, std::string, std::exception_ptr failure) {
    onClosed(generation, std::move(failure));
  };
  try {
    connection->socket = std::make_unique<WebSocketConnection>(*context_.network, *context_.loop, url,
                                                               context_.hosts.socket, std::move(handlers));
    // Stored before the subscribe message goes out, so that if send throws, handleReconnect finds
    // the connection and closes it. If the constructor throws, connection_ stays empty and only
    // the retry is arranged.
    connection_ = connection;
    if (exchange_ == Exchange::bybit) {
      const Json subscribe = {{"op", "subscribe"},
                              {"args", Json::array({"kline." + interval_->name + "." + bybitStreamSymbol(symbol_)})}};
      connection->socket->send(encodeJson(subscribe));
      startPing();
    }
  } catch (...) {
    AppLog::e(std::string("Failed to connect Direct ") + name() + " WebSocket", kStreamingTag, describeFeedError(std::current_exception()));
    handleReconnect();
  }
}

void DirectChartSubscription::startPing() {
  stopPing();
  pingTimer_ = context_.loop->schedule(kBybitPingPeriod, [this] {
    // This timer has fired, so its id is forgotten before startPing() could cancel it.
    pingTimer_.reset();
    if (disposed_) return;
    // Re-armed before sending, so a send that throws is logged without ending the heartbeat.
    startPing();
    if (!connection_) return;
    try {
      connection_->socket->send(encodeJson(Json{{"op", "ping"}}));
    } catch (...) {
      AppLog::w("Failed to send Bybit ping heartbeat: " + describeFeedError(std::current_exception()), kStreamingTag);
    }
  });
}

void DirectChartSubscription::stopPing() {
  // A set timer implies that a loop exists, so close() may call this on a feed that never had one.
  if (pingTimer_) context_.loop->cancel(*pingTimer_);
  pingTimer_.reset();
}

void DirectChartSubscription::dropConnection() {
  if (!connection_) return;
  // Not destroyed here: this may run inside the connection's own callback.
  std::shared_ptr<Connection> old = std::move(connection_);
  // Cleared before the socket closes, so a close event arriving during that call finds no
  // connection in onClosed and is not counted as another loss.
  connection_.reset();
  old->socket->close();
  // The empty task holds the last reference until a later loop turn, when the connection's
  // callback has returned.
  context_.loop->post([old] {});
}

void DirectChartSubscription::onClosed(std::uint64_t generation, std::exception_ptr failure) {
  // If connection 1 reports its close after connection 2 has opened, acting on it would drop the
  // working one and count a loss that did not happen.
  if (disposed_ || !connection_ || connection_->generation != generation) return;
  if (failure) {
    AppLog::e(std::string("Direct ") + name() + " WebSocket Error", kStreamingTag, describeFeedError(failure));
  } else {
    AppLog::i(std::string("Direct ") + name() + " WebSocket Closed.", kStreamingTag);
  }
  handleReconnect(requestedWait(failure));
}

void DirectChartSubscription::handleReconnect(std::optional<Duration> atLeast) {
  if (disposed_) return;
  reconnecting_ = true;
  if (exchange_ == Exchange::bybit) stopPing();
  dropConnection();
  // The count reported starts at 1; the 16th loss is reported as 16 before the limit below ends
  // the retries.
  if (auto tracker = context_.tracker.lock()) tracker->notifyReconnecting(trackerId_, reconnectAttempts_ + 1);
  if (disposed_) return;
  if (reconnectAttempts_ >= kMaxReconnectAttempts) {
    AppLog::e(std::string("Direct ") + name() + " WebSocket: Max reconnect attempts reached.", kStreamingTag);
    giveUp(std::string(name()) + " WebSocket disconnected. Max reconnection attempts reached.");
    return;
  }
  // The delay uses the count before this loss, so the first retry is attempt 0. A requested wait
  // only lengthens it: with a back-off of 2 s, a request for 30 s waits 30 s and one for 7200 s
  // waits 3600 s; with a back-off of 10 s, a request for 5 s changes nothing.
  const int n = reconnectAttempts_;
  reconnectAttempts_ = n + 1;
  Duration delay = reconnectDelay(n, random_());
  // A rate-limited refusal is not asked again before its wait: repeated early retries get the
  // address banned.
  if (atLeast && *atLeast > delay) delay = std::min(*atLeast, kMaxRequestedWait);
  if (reconnectTimer_) context_.loop->cancel(*reconnectTimer_);
  reconnectTimer_ = context_.loop->schedule(delay, [this] {
    reconnectTimer_.reset();
    connect();
  });
}

void DirectChartSubscription::giveUp(const std::string& message) {
  // At both call sites the connection is dropped and no timer is pending. disposed_ stays false,
  // so forceReconnect() can still start over.
  events_.addError(std::make_shared<StreamingSubscriptionException>(message));
}

void DirectChartSubscription::forceReconnect() {
  if (disposed_) return;
  AppLog::i(std::string("Fast reconnect requested for ") + (exchange_ == Exchange::binance ? "Binance" : "Bybit") +
                "DirectChartSubscription",
            kStreamingTag);
  if (exchange_ == Exchange::bybit) stopPing();
  // A pending retry left armed would later call connect() again and replace the connection opened
  // here.
  if (reconnectTimer_) context_.loop->cancel(*reconnectTimer_);
  reconnectTimer_.reset();
  reconnectAttempts_ = 0;
  // Must be set before connect(), which copies it, so that the new connection's first message
  // triggers onReconnected_.
  reconnecting_ = true;
  dropConnection();
  connect();
}

void DirectChartSubscription::onMessage(std::uint64_t generation, const std::string& text) {
  if (disposed_ || !connection_ || connection_->generation != generation) return;
  std::optional<Json> message;
  try {
    // A failed decode leaves message empty and is reported further down, so even an unreadable
    // frame proves the connection is alive and resets the count.
    message = decodeJson(text);
  } catch (...) {
  }
  // A refused subscription is not a reconnection: the feed stops and says why.
  if (const auto refusal = exchange_ == Exchange::bybit && message ? bybitSubscriptionRefusal(*message) : std::nullopt) {
    const std::string reason = *refusal;
    AppLog::e("Direct Bybit WebSocket subscription rejected: " + reason, kStreamingTag);
    stopPing();
    dropConnection();
    giveUp("Bybit WebSocket subscription rejected: " + reason);
    return;
  }
  const std::weak_ptr<Connection> weak = connection_;
  if (connection_->reconnection) {
    // Cleared before the callback runs, so each connection announces itself at most once.
    connection_->reconnection = false;
    reconnecting_ = false;
    AppLog::i(std::string("Direct ") + name() + " WebSocket reconnected! Triggering onReconnected.", kStreamingTag);
    if (auto tracker = context_.tracker.lock()) tracker->notifyConnected(trackerId_);
    // The callback may close the feed or force another connection.
    if (onReconnected_) {
      const auto callback = onReconnected_;
      callback();
    }
    // If the callback forced another connection, this message belongs to the old one and must not
    // touch the new one's count or emit candles.
    if (disposed_ || weak.expired() || connection_ != weak.lock()) return;
  }
  reconnectAttempts_ = 0;
  try {
    if (!message || !message->is_object()) throw FormatException("not a JSON object");
    if (exchange_ == Exchange::binance) {
      handleBinance(*message);
    } else {
      handleBybit(*message);
    }
  } catch (const std::exception& e) {
    AppLog::w(std::string("Error parsing direct ") + name() + " kline event", kStreamingTag, e.what());
  }
}

void DirectChartSubscription::handleBinance(const Json& message) {
  const auto candle = binanceKlineCandle(message, interval_->length);
  if (!candle) return;
  if (auto tracker = context_.tracker.lock()) tracker->notifyDataReceived(trackerId_);
  emitCandle(*candle);
}

void DirectChartSubscription::handleBybit(const Json& message) {
  // A frame with one malformed item is dropped whole, as a malformed Binance message is.
  const auto candles = bybitKlineCandles(message, interval_->length);
  if (!candles) return;
  if (auto tracker = context_.tracker.lock()) tracker->notifyDataReceived(trackerId_);
  const std::weak_ptr<Connection> weak = connection_;
  for (const Candle& candle : *candles) {
    emitCandle(candle);
    // A listener may have closed the feed.
    if (disposed_ || weak.expired()) return;
  }
}

// Suppose a three-hour bar opening at 09:00 is built from hourly ticks. Those of 09:00 and 10:00
// gather in bucket_, and each emits the bar as known so far. A tick of 12:00 belongs to the next
// bar and empties the bucket first; an 11:00 tick after that is dropped, since emitting it would
// send the stream back in time.
void DirectChartSubscription::emitCandle(const Candle& tick) {
  if (!interval_->combined) {
    events_.add(NewCandleEvent{CandleResponse(tick)});
    return;
  }
  // Combine the sub-bars of the resolution's bar, as history resampling does.
  const DateTime bar = CandleResampler::resample(std::span<const Candle>(&tick, 1), resolution_).front().openTime();
  if (!bucket_.empty()) {
    const DateTime current =
        CandleResampler::resample(std::span<const Candle>(&bucket_.front(), 1), resolution_).front().openTime();
    if (bar.isBefore(current)) return;  // a late update of a bar already left behind
    if (current.isBefore(bar)) bucket_.clear();
  }
  const auto same = std::find_if(bucket_.begin(), bucket_.end(),
                                 [&](const Candle& c) { return c.openTime() == tick.openTime(); });
  // A tick with a known open time is a newer state of that sub-bar. It replaces the old one,
  // because keeping both would feed the same hour to the resampler twice.
  if (same != bucket_.end()) {
    *same = tick;
  } else {
    bucket_.push_back(tick);
  }
  const auto merged = CandleResampler::resample(bucket_, resolution_);
  // The bucket holds sub-bars of one bar only, and at least this tick, so the last candle is that
  // bar.
  events_.add(NewCandleEvent{CandleResponse(merged.back())});
}

void DirectChartSubscription::close(std::function<void()> done) {
  if (!disposed_) {
    // Set first, so that anything the steps below call back into finds the feed closed and
    // returns.
    disposed_ = true;
    if (auto tracker = context_.tracker.lock()) tracker->unregisterSubscription(trackerId_);
    if (reconnectTimer_) context_.loop->cancel(*reconnectTimer_);
    reconnectTimer_.reset();
    stopPing();
    if (connection_) {
      connection_->socket->close();
      connection_.reset();
    }
    events_.close();
  }
  // Runs on each call, even when the feed was closed before, so a repeated close still gets its
  // answer.
  if (done) done();
}

BinanceDirectChartSubscription::BinanceDirectChartSubscription(std::string symbol, Resolution resolution,
                                                               DirectFeedContext context)
    : DirectChartSubscription(Exchange::binance, std::move(symbol), resolution, std::move(context)) {
  start();
}

// symbol() keeps the spelling given here; bybitStreamSymbol is applied only when connect() builds
// the topic.
BybitDirectChartSubscription::BybitDirectChartSubscription(std::string symbol, Resolution resolution,
                                                           DirectFeedContext context)
    : DirectChartSubscription(Exchange::bybit, std::string(std::move(symbol)), resolution, std::move(context)) {
  start();
}

}  // namespace zedevid
