#pragma once

// Loopback stand-ins for the exchange's five mirrors and the finance service's two hosts, the
// transport and fake-clock loop the downloader runs on, and kline and chart bodies as the services'
// public documents describe them. The mirrors play back scripted replies; the first one can be the
// exchange fake instead, which serves a candle series and pages through it as the exchange does.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/json.h"
#include "domain/history/historical_data_downloader_service.h"
#include "domain/services/http_transport.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/backend/fault_server.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid::testing {

inline constexpr const char* kKlines = "/api/v3/klines";

// One kline row: open time and close time in ms, prices and volume as numeric strings.
inline Json klineRow(DateTime open, Duration bar, double price, double volume = 5.0) {
  const auto text = [](double v) { return encodeJson(Json(v)); };
  return Json::array({open.millisecondsSinceEpoch(), text(price), text(price + 2), text(price - 1), text(price + 1),
                      text(volume), open.add(bar).millisecondsSinceEpoch() - 1});
}

// `count` hourly rows ending with the one that opens at `lastOpen`.
inline std::string klinePage(DateTime lastOpen, int count, Duration bar = hours(1), double base = 100.0) {
  Json rows = Json::array();
  for (int i = count - 1; i >= 0; --i) rows.push_back(klineRow(lastOpen.subtract(bar * i), bar, base + (count - i)));
  return encodeJson(rows);
}

enum class FirstMirror { scripted, exchange };

struct DownloadHarness {
  explicit DownloadHarness(DateTime now = DateTime::utc(2024, 6, 1), Duration timeout = seconds(5),
                           FirstMirror first = FirstMirror::scripted)
      : loop(now) {
    for (auto& m : mirrors) m = std::make_unique<FaultServer>();
    for (auto& h : financeHosts) h = std::make_unique<FaultServer>();
    HistoricalDataHosts hosts;
    hosts.exchangeMirrors.clear();
    for (auto& m : mirrors) hosts.exchangeMirrors.push_back(m->url());
    if (first == FirstMirror::exchange) hosts.exchangeMirrors[0] = exchange.url();
    hosts.financeHosts.clear();
    for (auto& h : financeHosts) hosts.financeHosts.push_back(h->url());
    hosts.requestTimeout = timeout;
    downloader = std::make_unique<HistoricalDataDownloaderService>(loop, transport, hosts);
  }

  // Runs the loop, firing timers (pauses) on the fake clock, until `done` holds.
  bool drive(const std::function<bool()>& done) {
    for (int guard = 0; guard < 10'000 && !done(); ++guard) {
      if (!loop.runUntil([&] { return done() || loop.timerCount() > 0; }, std::chrono::milliseconds(20'000))) return false;
      if (!done() && loop.timerCount() > 0) loop.fireNextTimer();
    }
    return done();
  }

  std::size_t exchangeRequests() const {
    std::size_t n = exchange.server().requests().size();
    for (const auto& m : mirrors) n += m->requests().size();
    return n;
  }

  std::unique_ptr<FaultServer> mirrors[5];
  std::unique_ptr<FaultServer> financeHosts[2];
  FakeExchange exchange;
  NetworkThread network;
  ManualEventLoop loop;
  HttpTransport transport{network, loop};
  std::unique_ptr<HistoricalDataDownloaderService> downloader;
};

// Waits for one completion.
struct Awaited {
  std::optional<Outcome<std::vector<Candle>>> outcome;
  HistoricalDataDownloaderService::Completion callback() {
    return [this](Outcome<std::vector<Candle>> o) { outcome.emplace(std::move(o)); };
  }
  bool ready() const { return outcome.has_value(); }
};

template <typename E>
bool failsWith(const Outcome<std::vector<Candle>>& outcome) {
  if (outcome.ok()) return false;
  try {
    std::rethrow_exception(outcome.error());
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zedevid::testing
