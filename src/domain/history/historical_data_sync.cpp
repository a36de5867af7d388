/*
 * Brings candle series up to date by joining what the local cache holds with what the downloader
 * fetches, for one resolution or for a bundle of them. `syncSeries` does the joining and writes
 * nothing; it hands back the full candles together with the part that is new to the cache. Its two
 * callers check the token once more and only then store that part, so a cancelled call leaves the
 * cache as it was. Cache write failures are logged, not returned. The callbacks keep `this`, so
 * the object must stay alive until `done` has run.
 */
#include "domain/history/historical_data_sync.h"

#include <algorithm>
#include <memory>

#include "domain/candles/candle_resampler.h"
#include "domain/candles/market_data_integrity_auditor.h"
#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kHistoricalDataSyncTag = "HistoricalDownloader";

// Tells a cancellation by its exception type. Callers need the difference because a cancellation
// ends the sync, while other failures of a top-up or a secondary are logged and the work goes on.
bool isCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpCancelException&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::exception_ptr cancelled() { return std::make_exception_ptr(HttpCancelException()); }

// Bars that have closed by `now`.
std::vector<Candle> closedBars(std::vector<Candle> candles, Resolution resolution, const DateTime& now) {
  // A bar that closes exactly at `now` stays. With hourly bars, the one opened at 10:00 is kept at
  // 11:00 and dropped at 10:59:59. Without this filter a half-formed bar would reach the cache as
  // if it were final.
  const Duration bar = resolutionDuration(resolution);
  std::erase_if(candles, [&](const Candle& c) { return now.isBefore(c.openTime().add(bar)); });
  return candles;
}

}  // namespace

std::vector<Candle> resampleWholeBuckets(const std::vector<Candle>& candles, Resolution target, bool isForexOrCfd,
                                         const DateTime& now) {
  return CandleResampler::resampleWholeBuckets(candles, target, isForexOrCfd, now);
}

HistoricalDataSync::HistoricalDataSync(HistoricalDataDownloaderService& downloader, LocalCandleCacheService& cache)
    : downloader_(downloader), cache_(cache) {}

void HistoricalDataSync::store(DataHosterProvider provider, Resolution resolution, const std::string& symbol,
                               const std::vector<Candle>& candles) {
  // An up-to-date series arrives here with nothing to store, so it causes no cache write.
  if (candles.empty()) return;
  try {
    cache_.mergeAndSyncDataset(candles, enumName(provider), resolution, symbol);
  } catch (const std::exception& error) {
    // The failure ends here: the caller already has the candles and still gets them, and in a
    // bundle the remaining resolutions are still stored.
    AppLog::w("Failed to store " + symbol + " [" + std::string(enumName(resolution)) + "] in the local cache: " +
                  error.what(),
              kHistoricalDataSyncTag);
  }
}

// With an empty cache this downloads the whole series. Otherwise it runs head (newer than the
// cache), then tail (older than the cache), then `finish`, each started from the callback of the
// one before. `done` may run before this function returns, for example when the cache is current
// and already holds `targetCount` candles.
void HistoricalDataSync::syncSeries(CancelTokenPtr token, DataHosterProvider provider, Resolution resolution,
                                    std::string symbol, int targetCount, std::string range, Progress onProgress,
                                    std::function<void(Outcome<Series>)> done) {
  if (!token) token = CancelToken::create();
  const bool exchange = provider == DataHosterProvider::binance;
  // Read once, so the head request and the closed-bar filter use the same instant. A bar that
  // closes while the download is running is left for the next sync.
  const DateTime now = downloader_.loop().now();
  auto stored = cache_.loadDataset(enumName(provider), resolution, symbol);

  if (!stored || stored->empty()) {
    auto finish = [token, resolution, now, done, onProgress, exchange](Outcome<std::vector<Candle>> downloaded) {
      if (!downloaded.ok()) {
        done(Outcome<Series>::failure(downloaded.error()));
        return;
      }
      // A download can succeed although the token was cancelled in the meantime; cancellation wins
      // and the candles are dropped.
      if (token->isCancelled()) {
        done(Outcome<Series>::failure(cancelled()));
        return;
      }
      auto candles = closedBars(std::move(downloaded).value(), resolution, now);
      const int n = static_cast<int>(candles.size());
      // The exchange download is given `onProgress` itself, so only the finance path reports
      // completion here.
      if (!exchange && onProgress) onProgress(1.0, n, n);
      // Nothing was cached, so the candles to return and the candles to store are the same.
      done(Outcome<Series>::success(Series{candles, candles}));
    };
    if (exchange) {
      downloader_.fetchDeepBinanceCandles(token, onProgress, resolution, symbol, targetCount, finish);
    } else {
      downloader_.fetchYahooFinanceCandles(token, range, resolution, symbol, finish);
    }
    return;
  }

  // Shared by the callbacks of one sync, which outlive this function's stack frame. `delta`
  // collects head and tail candles alike.
  struct State {
    std::vector<Candle> stored;
    std::vector<Candle> delta;
    // Counted as received, before open bars are filtered out, so a bar still forming takes one
    // place of the target.
    std::size_t headCount = 0;
  };
  auto state = std::make_shared<State>();
  state->stored = std::move(*stored);
  // Relies on the cached dataset being in ascending order: both ends are taken as the time limits
  // for everything fetched below.
  const DateTime oldest = state->stored.front().openTime();
  const DateTime newest = state->stored.back().openTime();
  const Duration bar = resolutionDuration(resolution);
  const bool skipWeekends = !exchange;

  auto finish = [state, token, resolution, now, done, onProgress, symbol, skipWeekends]() {
    if (token->isCancelled()) {
      done(Outcome<Series>::failure(cancelled()));
      return;
    }
    // Moves the delta out of the shared state, so `finish` must run only once per sync.
    auto delta = closedBars(std::move(state->delta), resolution, now);
    if (!delta.empty()) {
      std::vector<Candle> all = state->stored;
      all.insert(all.end(), delta.begin(), delta.end());
      // The delta can hold head candles followed by older tail candles, so the joined list is not
      // in time order yet. It goes through the auditor before anyone sees it.
      auto [clean, report] = MarketDataIntegrityAuditor::auditAndSanitize(all, resolution, skipWeekends);
      const int n = static_cast<int>(clean.size());
      if (onProgress) onProgress(1.0, n, n);
      // Only the new closed bars are marked for storing; the cached ones are already there.
      done(Outcome<Series>::success(Series{std::move(clean), std::move(delta)}));
      return;
    }
    const int n = static_cast<int>(state->stored.size());
    AppLog::i("Cache hit! Dataset " + symbol + " [" + std::string(enumName(resolution)) + "] is 100% up-to-date (" +
                  std::to_string(n) + " candles). 0 HTTP requests dispatched.",
              kHistoricalDataSyncTag);
    if (onProgress) onProgress(1.0, n, n);
    done(Outcome<Series>::success(Series{state->stored, {}}));
  };

  auto tail = [this, state, token, resolution, symbol, targetCount, exchange, oldest, finish, done]() {
    // Example: a target of 5000 with 4000 stored and 10 from the head leaves 990 to fetch. One
    // sync asks for a single page of at most 1000, so a much deeper target is reached over several
    // calls.
    const int remaining = targetCount - static_cast<int>(state->stored.size() + state->headCount);
    if (remaining <= 0 || token->isCancelled()) {
      finish();
      return;
    }
    // One millisecond before the oldest cached open, so that the request does not ask for that bar
    // again.
    const DateTime tailEnd = oldest.subtract(milliseconds(1));
    AppLog::i("Syncing tail delta for " + symbol + " before " + tailEnd.toIso8601String() + "...", kHistoricalDataSyncTag);
    // The finance source gets no tail request; its series ends with what the head brought.
    if (!exchange) {
      finish();
      return;
    }
    downloader_.fetchBinanceCandles(
        token, tailEnd, resolution, symbol,
        [state, oldest, finish, done](Outcome<std::vector<Candle>> page) {
          if (page.ok()) {
            for (const Candle& c : page.value()) {
              if (c.openTime().isBefore(oldest)) state->delta.push_back(c);
            }
          } else if (isCancellation(page.error())) {
            done(Outcome<Series>::failure(page.error()));
            return;
          } else {
            // A failed tail is not fatal: the cached candles and the head are still returned as a
            // success.
            AppLog::w("Failed to fetch tail delta: " + errorText(page.error()), kHistoricalDataSyncTag);
          }
          finish();
        },
        std::min(remaining, 1000));
  };

  // The bar after `newest` has at best just opened, so there is no closed bar to fetch. With
  // hourly bars and a newest open of 10:00, the head is skipped up to 11:00. At 11:30 it is
  // requested, and the 11:00 bar is later dropped as still open.
  if (now.difference(newest) <= bar) {
    tail();
    return;
  }
  const DateTime headStart = newest.add(bar);
  AppLog::i("Syncing head delta [" + headStart.toIso8601String() + " -> " + now.toIso8601String() + "] for " + symbol +
                "...",
            kHistoricalDataSyncTag);
  auto onHead = [state, newest, tail, done](Outcome<std::vector<Candle>> page) {
    if (page.ok()) {
      for (const Candle& c : page.value()) {
        // Needed above all for the finance source, which is asked for its whole range again and so
        // returns bars the cache already has.
        if (c.openTime().isAfter(newest)) {
          state->delta.push_back(c);
          ++state->headCount;
        }
      }
    } else if (isCancellation(page.error())) {
      done(Outcome<Series>::failure(page.error()));
      return;
    } else {
      AppLog::w("Failed to fetch head delta: " + errorText(page.error()), kHistoricalDataSyncTag);
    }
    tail();
  };
  if (exchange) {
    downloader_.fetchBinanceCandles(token, now, resolution, symbol, onHead, 1000, headStart);
  } else {
    downloader_.fetchYahooFinanceCandles(token, range, resolution, symbol, onHead);
  }
}

void HistoricalDataSync::syncDatasetWithCache(CancelTokenPtr token, DataHosterProvider provider,
                                              Resolution resolution, const std::string& symbol, int targetCount,
                                              const std::string& range, CandlesDone done, Progress onProgress) {
  if (!token) token = CancelToken::create();
  syncSeries(token, provider, resolution, symbol, targetCount, range, std::move(onProgress),
             [this, token, provider, resolution, symbol, done](Outcome<Series> series) {
               if (!series.ok()) {
                 done(Outcome<std::vector<Candle>>::failure(series.error()));
                 return;
               }
               // `syncSeries` calls `onProgress` after its own check, and that callback may cancel
               // the token. Checking again here keeps the cache untouched in that case.
               if (token->isCancelled()) {
                 done(Outcome<std::vector<Candle>>::failure(cancelled()));
                 return;
               }
               Series s = std::move(series).value();
               store(provider, resolution, symbol, s.toStore);
               done(Outcome<std::vector<Candle>>::success(std::move(s.candles)));
             });
}

// Syncs the primary first, since its candles feed the longer secondaries. If the primary fails or
// is empty, the whole bundle fails; a secondary that fails or is empty is merely absent from the
// result.
void HistoricalDataSync::syncBundleWithCache(CancelTokenPtr token, HistoricalDepth depth, Progress onProgress,
                                             Resolution primary, DataHosterProvider provider,
                                             const std::vector<Resolution>& secondaries, const std::string& symbol,
                                             const std::string& range, BundleDone done) {
  if (!token) token = CancelToken::create();
  std::vector<Resolution> others;
  for (const Resolution r : secondaries) {
    // Drops the primary and repeated entries, so no resolution is synced or stored twice.
    if (r != primary && std::find(others.begin(), others.end(), r) == others.end()) others.push_back(r);
  }
  // Shared by the secondaries' callbacks. `pending` holds back all cache writes until the last one
  // has settled, so that a cancellation midway stores nothing.
  struct Bundle {
    CandlesByResolution map;
    std::vector<std::pair<Resolution, std::vector<Candle>>> pending;
    std::size_t running = 0;
  };
  syncSeries(
      token, provider, primary, symbol, candleCount(depth), range, std::move(onProgress),
      [this, token, provider, primary, others, symbol, range, done](Outcome<Series> series) {
        if (!series.ok()) {
          done(Outcome<CandlesByResolution>::failure(series.error()));
          return;
        }
        Series head = std::move(series).value();
        if (head.candles.empty()) {
          done(Outcome<CandlesByResolution>::failure(std::make_exception_ptr(NotFoundException())));
          return;
        }
        auto bundle = std::make_shared<Bundle>();
        bundle->map[primary] = head.candles;
        bundle->pending.emplace_back(primary, std::move(head.toStore));

        auto finish = [this, bundle, token, provider, symbol, done]() {
          if (token->isCancelled()) {
            done(Outcome<CandlesByResolution>::failure(cancelled()));
            return;
          }
          for (const auto& [r, candles] : bundle->pending) store(provider, r, symbol, candles);
          done(Outcome<CandlesByResolution>::success(std::move(bundle->map)));
        };

        const bool forex = provider != DataHosterProvider::binance;
        const DateTime now = downloader_.loop().now();
        std::vector<Resolution> own;
        for (const Resolution r : others) {
          // Longer bars are built from the primary's without a request; the others need their own
          // sync. With an hourly primary, four-hour bars are derived and 15-minute bars are
          // fetched.
          if (resolutionDuration(r) > resolutionDuration(primary)) {
            auto derived = resampleWholeBuckets(bundle->map[primary], r, forex, now);
            if (!derived.empty()) {
              bundle->map[r] = derived;
              // The whole derived series is stored, not a delta, because it is rebuilt from all
              // the primary's candles.
              bundle->pending.emplace_back(r, std::move(derived));
            }
          } else {
            own.push_back(r);
          }
        }
        if (own.empty()) {
          finish();
          return;
        }
        // Set in full before the loop because `syncSeries` can complete during the call. With two
        // cached secondaries the count goes 2, 1, 0 and `finish` runs once; counting up per start
        // would reach 0 after the first.
        bundle->running = own.size();
        for (const Resolution r : own) {
          auto settle = [bundle, finish]() {
            if (--bundle->running == 0) finish();
          };
          if (token->isCancelled()) {
            // Settles without starting a sync, so the count still reaches zero and `finish`
            // reports the cancellation.
            settle();
            continue;
          }
          // No progress callback: only the primary's sync reports to the caller.
          syncSeries(token, provider, r, symbol, 1000, range, nullptr,
                     [bundle, r, settle](Outcome<Series> result) {
                       if (result.ok()) {
                         Series s = std::move(result).value();
                         if (!s.candles.empty()) {
                           bundle->map[r] = std::move(s.candles);
                           bundle->pending.emplace_back(r, std::move(s.toStore));
                         }
                       } else if (!isCancellation(result.error())) {
                         AppLog::w("Failed to sync secondary resolution " + std::string(enumName(r)) + ": " +
                                       errorText(result.error()),
                                   kHistoricalDataSyncTag);
                       }
                       settle();
                     });
        }
      });
}

}  // namespace zedevid
