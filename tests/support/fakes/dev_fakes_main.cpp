// The exchange fake as a program, for working on the market-data screens without the internet: it
// serves a generated history ending now for a few symbols at the usual bar lengths on a free
// loopback port, and pushes a live update of every current bar each tick, closing bars as their
// time ends. scripts/dev-fakes.sh starts and stops it.
//
//   zedevid_dev_fakes [--env FILE] [--symbols BTCUSDT,ETHUSDT] [--bars 1000] [--tick-ms 1000]
//
// It prints its addresses, and writes them to FILE (replaced whole, so a reader never sees half
// of it) once it listens. SIGINT or SIGTERM ends it.

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/fakes/fake_exchange.h"

namespace zedevid::testing {
namespace {

struct DevFakesOptions {
  std::string envFile;
  std::vector<std::string> symbols{"BTCUSDT", "ETHUSDT"};
  int bars = 1000;
  int tickMs = 1000;
};

const Duration kDevFakesBars[] = {minutes(1), minutes(5), minutes(15), hours(1), hours(4), days(1)};

[[noreturn]] void devFakesUsage(const std::string& problem) {
  std::cerr << problem << "\nusage: zedevid_dev_fakes [--env FILE] [--symbols A,B] [--bars N] [--tick-ms N]\n";
  std::exit(2);
}

DevFakesOptions devFakesOptions(int argc, char** argv) {
  DevFakesOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) devFakesUsage("missing value of " + name);
    const std::string value = argv[++i];
    if (name == "--env") {
      o.envFile = value;
    } else if (name == "--symbols") {
      o.symbols.clear();
      for (std::size_t from = 0; from <= value.size();) {
        const auto comma = std::min(value.find(',', from), value.size());
        if (comma > from) o.symbols.push_back(value.substr(from, comma - from));
        from = comma + 1;
      }
      if (o.symbols.empty()) devFakesUsage("no symbols");
    } else if (name == "--bars" || name == "--tick-ms") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || n < (name == "--bars" ? 1 : 0) || n > 100'000) devFakesUsage("bad value of " + name);
      (name == "--bars" ? o.bars : o.tickMs) = static_cast<int>(n);
    } else {
      devFakesUsage("unknown option " + name);
    }
  }
  return o;
}

double devFakesFirstPrice(const std::string& symbol) {
  static const std::map<std::string, double> known{{"BTCUSDT", 67'000.0}, {"ETHUSDT", 3'500.0}, {"BNBUSDT", 600.0},
                                                   {"SOLUSDT", 150.0}};
  const auto it = known.find(symbol);
  return it == known.end() ? 100.0 : it->second;
}

DateTime devFakesBarOpen(DateTime t, Duration bar) {
  const std::int64_t us = t.microsecondsSinceEpoch();
  return DateTime::fromMicrosecondsSinceEpoch(us - us % bar.count(), true);
}

// Moves the current bar of every series one step, and closes the bars whose time has ended.
class DevFakesTicker {
 public:
  DevFakesTicker(FakeExchange& exchange, std::vector<std::string> symbols)
      : exchange_(exchange), symbols_(std::move(symbols)) {}

  void tick(DateTime now) {
    for (const auto& symbol : symbols_) {
      for (const Duration bar : kDevFakesBars) {
        auto series = exchange_.series(symbol, bar);
        if (series.empty()) continue;
        FakeKline current = series.back();
        if (!now.isBefore(current.openTime.add(bar))) {
          exchange_.pushKline(symbol, bar, current, true, current.openTime.add(bar).subtract(milliseconds(1)));
          current = {devFakesBarOpen(now, bar), current.close, current.close, current.close, current.close, 0.0};
        }
        // Steps of up to a hundredth of a percent, in whole cents.
        seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
        const double step = static_cast<double>(static_cast<std::int64_t>((seed_ >> 33) % 21) - 10) / 100'000.0;
        current.close = std::max(0.01, std::round(current.close * (1.0 + step) * 100.0) / 100.0);
        current.high = std::max(current.high, current.close);
        current.low = std::min(current.low, current.close);
        current.volume = std::round((current.volume + 0.37) * 100.0) / 100.0;
        exchange_.pushKline(symbol, bar, current, false, now);
      }
    }
  }

 private:
  FakeExchange& exchange_;
  std::vector<std::string> symbols_;
  std::uint64_t seed_ = 20240601;
};

void devFakesWriteEnv(const std::string& file, const FakeExchange& exchange, const std::string& firstSymbol) {
  const std::string text = "ZEDEVID_FAKE_EXCHANGE_URL=" + exchange.url() + "\n" +
                           "ZEDEVID_FAKE_EXCHANGE_WS_URL=" + exchange.webSocketUrl() + "\n" +
                           "ZEDEVID_FAKE_BINANCE_STREAM_URL=" + exchange.binanceStreamUrl(firstSymbol, minutes(1)) + "\n" +
                           "ZEDEVID_FAKE_BYBIT_STREAM_URL=" + exchange.bybitStreamUrl("spot") + "\n";
  std::cout << text << std::flush;
  if (file.empty()) return;
  const std::string partial = file + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << "cannot write " << partial << "\n";
      std::exit(1);
    }
  }
  std::filesystem::rename(partial, file);
}

int devFakesRun(int argc, char** argv) {
  const DevFakesOptions options = devFakesOptions(argc, argv);
  // Blocked before the server's thread starts, so that only the wait below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  FakeExchange exchange;
  const DateTime now = DateTime::now().toUtc();
  for (const auto& symbol : options.symbols) {
    for (const Duration bar : kDevFakesBars) {
      const DateTime first = devFakesBarOpen(now, bar).subtract(bar * (options.bars - 1));
      exchange.generateSeries(symbol, bar, first, options.bars, devFakesFirstPrice(symbol));
    }
  }
  devFakesWriteEnv(options.envFile, exchange, options.symbols.front());

  DevFakesTicker ticker(exchange, options.symbols);
  const int waitMs = options.tickMs > 0 ? options.tickMs : 3'600'000;
  const timespec wait{waitMs / 1000, static_cast<long>(waitMs % 1000) * 1'000'000L};
  for (;;) {
    const int signal = sigtimedwait(&stopSignals, nullptr, &wait);
    if (signal == SIGINT || signal == SIGTERM) break;
    if (signal < 0 && errno != EAGAIN && errno != EINTR) return 1;
    if (options.tickMs > 0) ticker.tick(DateTime::now().toUtc());
  }
  if (!options.envFile.empty()) std::filesystem::remove(options.envFile);
  return 0;
}

}  // namespace
}  // namespace zedevid::testing

int main(int argc, char** argv) { return zedevid::testing::devFakesRun(argc, argv); }
