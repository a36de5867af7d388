/*
 * Finds candle history by walking a chain of sources and, when none yields, makes up a series. A
 * request is packed into one shared `Call`, and `runSource` handles one step of the chain: it
 * either skips to the next step or starts a fetch whose answer comes back later. Answers are
 * shaped into whole bars of the requested resolution; an answer with no bars left moves the chain
 * on. The two exchanges are read through a `Pager`, which gathers several limited requests into
 * one series.
 */
#include "app/features/market_data/data/candle_repository.h"

#include <algorithm>
#include <map>

#include "domain/candles/candle_resampler.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kCandleTag = "CandleRepository";
constexpr int kPageLimit = 1000;

// The exception has to be rethrown to reach its text. The pointer must not be null, which callers
// ensure by coming here only after a failure.
std::string describeHistoryError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The search restarts at the beginning after each removal, so a match formed by joining the
// remains goes too: removing "ab" from "aabb" leaves nothing. `part` must not be empty, or the
// loop would not end.
void removeEvery(std::string& text, const std::string& part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
}

std::string upperText(std::string text) {
  // The cast to unsigned char is needed because `toupper` is undefined for negative values other
  // than EOF.
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool endsWith(const std::string& text, const std::string& end) {
  // The length is tested first so that the subtraction cannot wrap around.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first match wins, so the order of the tests is part of the result: "XAUJPY" gets 150, not
// 2350. Matching is case-sensitive, and an epic without a known part gets 1.085.
double basePrice(const std::string& epic) {
  const auto has = [&epic](const char* part) { return epic.find(part) != std::string::npos; };
  if (has("JPY")) return 150;
  if (has("BTC") || has("100140")) return 65000;
  if (has("ETH")) return 3500;
  if (has("GOLD") || has("XAU")) return 2350;
  if (has("OIL") || has("BRENT")) return 85;
  if (has("SBER")) return 295.5;
  if (has("GAZP")) return 132.8;
  if (has("LKOH")) return 7150;
  if (has("YDEX") || has("YNDX")) return 3980;
  if (has("MOEX")) return 215;
  if (has("VTBR")) return 85;
  if (has("ROSN")) return 520;
  if (has("NVTK")) return 980;
  return 1.085;
}

using PageFetch = std::function<void(const KlinePageRequest&, std::function<void(Outcome<std::vector<Candle>>)>)>;

// Pages klines of up to 1,000 bars: backwards from `end` (or now), or forwards from `start` when
// it is given. Stops at an empty, short or failed page; yields what it gathered, oldest first.
struct Pager {
  PageFetch fetch;
  KlinePageRequest base;
  // Bars still wanted, counted in the source's interval, which can be shorter than the requested
  // resolution.
  int remaining = 0;
  bool forward = false;
  // Keyed by opening time in milliseconds, which sorts the bars and keeps one per opening; where
  // pages overlap, the later page's bar replaces the earlier.
  std::map<std::int64_t, Candle> gathered;
  // Can receive bars and an error together, when a page failed after others had succeeded.
  std::function<void(std::optional<std::vector<Candle>>, std::exception_ptr)> done;

  // The callback holds the shared pointer, which keeps the pager alive between pages. The next
  // page is requested only from the previous one's answer.
  static void run(const std::shared_ptr<Pager>& pager) {
    KlinePageRequest page = pager->base;
    const int chunk = std::min(pager->remaining, kPageLimit);
    // With nothing remaining the request still asks for one bar, as a limit of 0 is never sent.
    page.limit = std::max(chunk, 1);
    pager->fetch(page, [pager, chunk](Outcome<std::vector<Candle>> result) {
      if (!result) return pager->finish(result.error());
      const auto& candles = result.value();
      if (candles.empty()) return pager->finish(nullptr);
      for (const auto& c : candles) pager->gathered.insert_or_assign(c.openTime().millisecondsSinceEpoch(), c);
      // Fewer bars than asked for means the source has no more. A count of 2,500 is fetched as
      // 1,000, 1,000 and 500, but a second page of 700 ends it at 1,700.
      if (static_cast<int>(candles.size()) < chunk) return pager->finish(nullptr);
      pager->remaining -= static_cast<int>(candles.size());
      if (pager->remaining <= 0) return pager->finish(nullptr);
      // The edges are searched for, so the order of bars within a page does not matter.
      const auto [oldest, newest] = std::minmax_element(candles.begin(), candles.end(), [](const Candle& a, const Candle& b) {
        return a.openTime().isBefore(b.openTime());
      });
      if (pager->forward) {
        // One millisecond past the newest opening keeps that bar from being asked for again: after
        // a bar at 10:00:00.000 the next page starts at 10:00:00.001.
        pager->base.start = newest->openTime().add(milliseconds(1));
        if (pager->base.end && pager->base.end->isBefore(*pager->base.start)) return pager->finish(nullptr);
      } else {
        // Paging back ends once the oldest bar has reached `start`, if one is set.
        if (pager->base.start && !pager->base.start->isBefore(oldest->openTime())) return pager->finish(nullptr);
        pager->base.end = oldest->openTime().subtract(milliseconds(1));
      }
      run(pager);
    });
  }

  void finish(std::exception_ptr error) {
    if (gathered.empty()) return done(std::nullopt, error);
    std::vector<Candle> out;
    out.reserve(gathered.size());
    // The map is emptied by moving its candles out, so a pager finishes once.
    for (auto& [ms, c] : gathered) out.push_back(std::move(c));
    done(std::move(out), error);
  }
};

}  // namespace

std::string binanceHistorySymbol(const std::string& epic) {
  std::string symbol = epic;
  // The order matters: removing ".IP" before ".CFD.IP" would leave ".CFD" behind.
  // "CS.D.EURUSD.CFD.IP" becomes "EURUSD" here and "EURUSDT" below. The parts are matched before
  // upper-casing, so lower-case decorations stay.
  for (const char* part : {"/", "-", "_", "CS.D.", ".CFD.IP", ".IP", ".TODAY"}) removeEvery(symbol, part);
  symbol = upperText(symbol);
  // These endings must be tested before the general "USD" rule, which would otherwise turn
  // "BTCFDUSD" into "BTCFDUSDT".
  if (endsWith(symbol, "USDT") || endsWith(symbol, "BUSD") || endsWith(symbol, "FDUSD")) return symbol;
  static const std::map<std::string, std::string> pairs{
      {"EURUSD", "EURUSDT"}, {"GBPUSD", "GBPUSDT"}, {"AUDUSD", "AUDUSDT"}, {"NZDUSD", "NZDUSDT"}, {"EURGBP", "EURGBP"}};
  if (const auto it = pairs.find(symbol); it != pairs.end()) return it->second;
  if (endsWith(symbol, "USD")) return symbol + "T";
  return symbol;
}

std::vector<Candle> syntheticCandles(const std::string& epic, int count, Resolution resolution, DateTime end,
                                     std::optional<DateTime> from) {
  std::vector<Candle> out;
  // Also protects the cast in `reserve`, where a negative count would become a huge size.
  if (count <= 0) return out;
  const Duration d = resolutionDuration(resolution);
  // Without `from` the series is laid back from `end`, so that the last bar closes exactly there.
  const DateTime start = from ? *from : end.subtract(d * count);
  double open = basePrice(epic);
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The factor runs from -3 to 3 over seven bars, a change of -0.3% to +0.3%. From an open of
    // 150 the first bar closes at 149.55, with its high at 150.075 and its low at 149.475.
    const double close = open + open * 0.001 * ((i % 7) - 3);
    const double high = std::max(open, close) + open * 0.0005;
    const double low = std::min(open, close) - open * 0.0005;
    const DateTime openTime = start.add(d * i);
    out.emplace_back(openTime, openTime.add(d), open, high, low, close, 100.0 + (i % 50));
    // Each bar opens at the previous close, so the series has no gaps.
    open = close;
  }
  return out;
}

// One request's arguments, shared by the callbacks of its sources and alive until the last of them
// is gone.
struct CandleRepository::Call {
  SupportedBroker broker;
  std::optional<std::string> distributorId;
  std::string epic;
  std::optional<DateTime> from;
  int count = 0;
  Resolution resolution;
  std::optional<DateTime> to;
  // Taken once at the start, so sources tried later still work out the same range when `to` is not
  // given.
  DateTime now;
  Done done;

  // The resolution's bars from a source's bars, `count` of them from `from` or up to `to`.
  std::vector<Candle> shaped(std::vector<Candle> bars, const SourceInterval& interval) const {
    // What follows relies on oldest first: the check of the first bar and the cut to `count`.
    std::stable_sort(bars.begin(), bars.end(), [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); });
    if (interval.combined && !bars.empty()) {
      // Noted before `bars` is replaced. If hourly bars start at 01:00 and the resampled 4-hour
      // bar opens at 00:00, the times differ and that bar is dropped.
      const DateTime firstSource = bars.front().openTime();
      bars = CandleResampler::resample(bars, resolution);
      // A first bar that lacks its opening sub-bars is not a whole bar.
      if (!bars.empty() && bars.front().openTime() != firstSource) bars.erase(bars.begin());
    }
    const Duration length = resolutionDuration(resolution);
    for (auto& c : bars) {
      // Sources may close a bar just short of the next one. A bar of 10:00 to 10:59:59.999 is
      // rebuilt to close at 11:00, with prices and volume unchanged.
      if (c.closeTime() != c.openTime().add(length)) {
        c = Candle(c.openTime(), c.openTime().add(length), c.open(), c.high(), c.low(), c.close(), c.volume(), c.ask(),
                   c.bid());
      }
    }
    // With `from` the oldest bars are kept, otherwise the newest: of 103 bars for a count of 100,
    // the last 3 or the first 3 go. A count of 0 cuts nothing.
    if (count > 0 && static_cast<int>(bars.size()) > count) {
      if (from) {
        bars.resize(static_cast<std::size_t>(count));
      } else {
        bars.erase(bars.begin(), bars.end() - count);
      }
    }
    return bars;
  }
  // Bars of the source to ask for: enough whole bars of the resolution, plus one bar's worth so
  // that a partial first bar can be left out.
  int sourceBars(const SourceInterval& interval) const {
    if (!interval.combined) return count;
    // For 4-hour bars made from hourly ones `per` is 4, so 100 bars need 403 source bars. The
    // interval has to divide the resolution evenly, as the division drops any remainder.
    const auto per = static_cast<int>(resolutionDuration(resolution).count() / interval.length.count());
    return count * per + (per - 1);
  }
  DateTime rangeEnd() const { return to ? *to : now; }
  // Without `from`, 10 hourly bars up to 12:00 start at 02:00.
  DateTime rangeStart() const { return from ? *from : rangeEnd().subtract(resolutionDuration(resolution) * count); }
};

CandleRepository::CandleRepository(EventLoop& loop, HttpRequester& transport, CandleHistoryHosts hosts)
    : loop_(loop),
      exchangeAndFinance_(loop, transport, std::move(hosts.exchangeAndFinance)),
      bybit_(transport, std::move(hosts.bybit)),
      tbank_(transport, std::move(hosts.tbank)) {}

// `alive_` is the last member and so is destroyed first; a `next` called while the clients are
// being destroyed finds it expired.
CandleRepository::~CandleRepository() = default;

// The arguments are copied into the `Call` because sources can answer after the caller's
// references have ended. `done` can also run before this function returns, for instance when no
// source applies.
void CandleRepository::fetchHistory(SupportedBroker broker, const std::optional<std::string>& distributorId,
                                    const std::string& epic, std::optional<DateTime> from, int count,
                                    Resolution resolution, std::optional<DateTime> to, Done done) {
  auto call = std::make_shared<Call>();
  call->broker = broker;
  call->distributorId = distributorId;
  call->epic = epic;
  call->from = from;
  call->count = count;
  call->resolution = resolution;
  call->to = to;
  call->now = loop_.now().toUtc();
  call->done = std::move(done);
  runSource(call, 0);
}

void CandleRepository::runSource(std::shared_ptr<Call> call, int step) {
  std::weak_ptr<int> alive = alive_;
  // Once the repository is gone the chain stops here, and `done` is not called by this path.
  const auto next = [this, alive, call, step] {
    if (!alive.expired()) runSource(call, step + 1);
  };
  // A source's answer: its bars when it yielded any, otherwise on to the next source.
  const auto answer = [call, next](const SourceInterval& interval) {
    return [call, next, interval](std::optional<std::vector<Candle>> bars) {
      if (bars) {
        auto shaped = call->shaped(std::move(*bars), interval);
        // No bars at all and bars that shaping reduced to none are treated alike: the next source
        // gets its turn.
        if (!shaped.empty()) return call->done(CandleHistory{std::move(shaped), false});
      }
      next();
    };
  };
  const std::string& distributor = call->distributorId.value_or("");
  switch (step) {
    case 0: {  // the finance chart service
      const std::string& e = call->epic;
      // A ticker such as "EURUSD=X" or one starting with "^" is enough, whatever the broker. The
      // emptiness test has to precede `front()`.
      const bool applies = distributor == "yahoo_finance" || endsWith(e, "=X") || endsWith(e, "=F") ||
                           (!e.empty() && e.front() == '^');
      const auto interval = sourceInterval(MarketDataSource::financeChart, call->resolution);
      if (!applies || !interval || call->count <= 0) return next();
      DateTime start = call->rangeStart();
      // One more bar of the resolution is requested, so that dropping a partial first bar still
      // leaves `count`: 100 bars of 4 hours ask for 404 hours. A start given by the caller is not
      // moved.
      if (interval->combined && !call->from) start = start.subtract(resolutionDuration(call->resolution));
      exchangeAndFinance_.fetchYahooFinancePeriod(
          nullptr, *interval, start, call->rangeEnd(), e,
          [call, done = answer(*interval)](Outcome<std::vector<Candle>> result) {
            if (!result) {
              AppLog::d("Direct Yahoo Finance fetch failed for " + call->epic + " (" +
                            describeHistoryError(result.error()) + ")",
                        kCandleTag);
              return done(std::nullopt);
            }
            done(result.value());
          });
      return;
    }
    case 1:    // Binance
    case 2: {  // Bybit
      const bool binance = step == 1;
      const bool applies =
          binance ? (call->broker == SupportedBroker::binance || distributor == "binance" || distributor == "kraken" ||
                     distributor == "okx" || distributor == "coinbase_pro")
                  : (call->broker == SupportedBroker::bybit || distributor == "bybit");
      const auto interval = sourceInterval(binance ? MarketDataSource::binance : MarketDataSource::bybit, call->resolution);
      if (!applies || !interval) return next();
      std::string symbol;
      if (binance) {
        symbol = binanceHistorySymbol(call->epic);
      } else {
        // Only separators are removed here and no quote currency is changed: "btc/usdt" becomes
        // "BTCUSDT", while "BTC-USD" stays "BTCUSD".
        for (const char c : call->epic) {
          if (c != '/' && c != '-' && c != '_') symbol.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
      }
      auto pager = std::make_shared<Pager>();
      pager->base.symbol = symbol;
      pager->base.interval = interval->name;
      pager->base.barLength = interval->length;
      pager->base.start = call->from;
      pager->base.end = call->to;
      pager->remaining = call->sourceBars(*interval);
      // The direction has to agree with the cut in `shaped`: bars from a start keep the oldest, so
      // they must be gathered from that start onwards.
      pager->forward = call->from.has_value();
      if (binance) {
        pager->fetch = [this](const KlinePageRequest& page, std::function<void(Outcome<std::vector<Candle>>)> done) {
          exchangeAndFinance_.fetchBinanceKlinePage(nullptr, page, std::move(done));
        };
      } else {
        pager->fetch = [this](const KlinePageRequest& page, std::function<void(Outcome<std::vector<Candle>>)> done) {
          bybit_.fetchKlines(page, std::move(done));
        };
      }
      // An error is only logged; bars gathered before it are still passed on and can win. This
      // must be set before `run`, since a fetch may answer at once.
      pager->done = [binance, symbol, done = answer(*interval)](std::optional<std::vector<Candle>> bars,
                                                               std::exception_ptr error) {
        if (error) {
          AppLog::d(std::string("Direct ") + (binance ? "Binance" : "Bybit") + " Kline fetch failed for " + symbol +
                        ": " + describeHistoryError(error),
                    kCandleTag);
        }
        done(std::move(bars));
      };
      Pager::run(pager);
      return;
    }
    case 3: {  // T-Bank
      const auto interval = sourceInterval(MarketDataSource::tbank, call->resolution);
      // Only the broker selects this source; a distributor does not.
      if (call->broker != SupportedBroker::tinkoff || !interval || call->count <= 0) return next();
      TbankCandlesRequest request;
      request.figi = tbankInstrumentId(call->epic);
      request.from = call->rangeStart();
      // As with the finance charts, one extra bar makes up for a partial first one.
      if (interval->combined && !call->from) request.from = request.from.subtract(resolutionDuration(call->resolution));
      request.to = call->rangeEnd();
      request.interval = interval->name;
      request.barLength = interval->length;
      tbank_.getCandles(request, [call, done = answer(*interval)](Outcome<std::vector<Candle>> result) {
        if (!result) {
          AppLog::d("Direct Tinkoff GetCandles fetch failed for " + call->epic + ": " +
                        describeHistoryError(result.error()),
                    kCandleTag);
          return done(std::nullopt);
        }
        if (result.value().empty()) return done(std::nullopt);
        done(result.value());
      });
      return;
    }
    // Reached after the last source, so a request that found nothing still gets an answer. The
    // series covers the range that was asked for and is flagged as synthetic; a count of 0 or less
    // gives an empty one.
    default:
      AppLog::w("No market-data source had " + call->epic + "; the series is synthetic", kCandleTag);
      call->done(CandleHistory{syntheticCandles(call->epic, call->count, call->resolution, call->rangeEnd(), call->from),
                               true});
  }
}

}  // namespace zedevid
