/*
 * Drives the downloader dialog: it keeps one state value, changes it through update, and either
 * downloads candles or reads them from the local cache. A download is identified by its cancel
 * token in current_, and its callbacks compare tokens to decide whether they may still touch the
 * state. Provider, resolution and trimmed symbol together form the cache key, so changing the
 * symbol or the provider looks the cache up again. Results go to the caller and are not kept in
 * the state.
 */
#include "app/features/data_management/application/historical_data_downloader_controller.h"

#include <algorithm>

#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/models/chart/resolution_row_code.h"

namespace zedevid {
namespace {

constexpr std::string_view kHistoricalDataDownloaderControllerTag = "HistoricalDownloader";

}  // namespace

std::string_view downloaderResolutionLabel(Resolution resolution) { return resolutionShortLabel(resolution); }

// The primary resolution comes first and repeats are dropped: a primary of one hour with a
// strategy using 15 minutes, one hour and one day gives one hour, 15 minutes, one day. Without a
// strategy the list holds just the primary.
std::vector<Resolution> computeRequiredResolutions(const StrategyByMarket* strategy, Resolution primary) {
  std::vector<Resolution> out{primary};
  if (strategy == nullptr) return out;
  for (const Resolution r : strategy->allActiveResolutions()) {
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

HistoricalDataDownloaderController::HistoricalDataDownloaderController(Resolution resolution, HistoricalDataSync& sync,
                                                                       LocalCandleCacheService& cache)
    : sync_(sync), cache_(cache) {
  // Must be set before the cache check, which uses it as part of the key.
  state_.resolution = resolution;
  checkLocalCache();
}

HistoricalDataDownloaderController::~HistoricalDataDownloaderController() {
  // Runs while the members still exist. A callback that arrives after destruction finds alive_
  // expired and leaves the object alone.
  if (current_) current_->cancel("Downloader disposed");
}

// Applies the change to a copy and stops if nothing differs, so setting the same value twice
// notifies once. The new state is in place before the listener runs, so reading the controller
// from there gives the new values.
void HistoricalDataDownloaderController::update(const std::function<void(HistoricalDataDownloaderState&)>& change) {
  HistoricalDataDownloaderState next = state_;
  change(next);
  if (next == state_) return;
  HistoricalDataDownloaderState previous = std::move(state_);
  state_ = std::move(next);
  if (listener_) listener_(previous, state_);
}

std::string HistoricalDataDownloaderController::trimmedSymbol() const { return std::string(trim(state_.symbol)); }

// Stores the text as typed, spaces included; trimming happens where the symbol is used.
void HistoricalDataDownloaderController::onSymbolChanged(std::string symbol) {
  update([&](auto& s) { s.symbol = std::move(symbol); });
  checkLocalCache();
}

void HistoricalDataDownloaderController::onProviderChanged(DataHosterProvider provider) {
  update([&](auto& s) {
    s.provider = provider;
    // The old symbol is replaced by the provider's first suggestion, so each provider needs at
    // least one suggested symbol.
    s.symbol = std::string(suggestedSymbols(provider).front());
    s.errorMessage.reset();
  });
  checkLocalCache();
}

void HistoricalDataDownloaderController::onPeriodChanged(std::string period) {
  update([&](auto& s) { s.selectedPeriod = std::move(period); });
}

void HistoricalDataDownloaderController::onDepthChanged(HistoricalDepth depth) {
  update([&](auto& s) { s.selectedDepth = depth; });
}

// A blank symbol or a failed lookup clears the metadata, so details of a previous symbol do not
// linger. The error is not shown to the user.
void HistoricalDataDownloaderController::checkLocalCache() {
  const std::string symbol = trimmedSymbol();
  std::optional<CachedDatasetMetadata> meta;
  if (!symbol.empty()) {
    try {
      meta = cache_.getCachedMetadata(enumName(state_.provider), state_.resolution, symbol);
    } catch (const std::exception&) {
      meta.reset();
    }
  }
  update([&](auto& s) { s.cachedMetadata = std::move(meta); });
}

// The answer receives nothing for a blank symbol, a cancellation, a failure or a destroyed
// controller, and a result otherwise. For a blank symbol it is called before this method returns.
void HistoricalDataDownloaderController::download(const std::vector<Resolution>& resolutions,
                                                  const std::string& emptySymbolMessage, BundleAnswer answer) {
  const std::string symbol = trimmedSymbol();
  if (symbol.empty()) {
    update([&](auto& s) { s.errorMessage = emptySymbolMessage; });
    answer(std::nullopt);
    return;
  }
  // The old download is cancelled before current_ changes. If its callback comes later, it sees a
  // different token, answers its own caller and leaves the new download's progress untouched.
  if (current_) current_->cancel("Superseded by new download request");
  auto token = CancelToken::create();
  current_ = token;
  const DataHosterProvider provider = state_.provider;
  const Resolution resolution = state_.resolution;
  // Only the starting target; each progress report replaces it with its own total.
  const int target = provider == DataHosterProvider::binance ? candleCount(state_.selectedDepth) : 1000;
  update([&](auto& s) {
    s.isLoading = true;
    s.errorMessage.reset();
    s.downloadProgress = 0.0;
    s.loadedCandles = 0;
    s.targetCandles = target;
  });
  std::weak_ptr<int> alive = alive_;
  auto progress = [this, alive, token](double p, int n, int t) {
    // A late report after a cancellation would fill the progress bar that was just reset.
    if (alive.expired() || token->isCancelled()) return;
    update([&](auto& s) {
      s.downloadProgress = p;
      s.loadedCandles = n;
      s.targetCandles = t;
    });
  };
  sync_.syncBundleWithCache(
      token, state_.selectedDepth, progress, resolution, provider, resolutions, symbol, state_.selectedPeriod,
      [this, alive, token, provider, resolution, symbol, answer](Outcome<CandlesByResolution> bundle) {
        if (alive.expired()) {
          answer(std::nullopt);
          return;
        }
        const bool isCurrent = current_ == token;
        // Tested before the outcome, so candles that arrive after a cancellation are dropped even
        // if the download succeeded.
        if (token->isCancelled()) {
          AppLog::d("Historical data download cancelled by user.", kHistoricalDataDownloaderControllerTag);
          if (isCurrent) {
            current_.reset();
            update([](auto& s) {
              s.isLoading = false;
              s.downloadProgress = 0.0;
              s.loadedCandles = 0;
            });
          }
          answer(std::nullopt);
          return;
        }
        std::exception_ptr failure = bundle.error();
        std::vector<Candle> primary;
        if (bundle.ok()) {
          const auto it = bundle.value().find(resolution);
          if (it != bundle.value().end()) primary = it->second;
          // Success requires candles for the primary resolution. A bundle that holds only the
          // other resolutions is treated as not found.
          if (primary.empty()) failure = std::make_exception_ptr(NotFoundException());
        }
        if (isCurrent) current_.reset();
        if (failure) {
          AppLog::w("Historical data download failed: " + errorText(failure), kHistoricalDataDownloaderControllerTag);
          // Rethrowing is how the type is recovered from the stored exception. An AppException
          // gives its own message, or a fallback if it has none; other types keep this general
          // text.
          std::string message = "Erreur lors du téléchargement des données.";
          try {
            std::rethrow_exception(failure);
          } catch (const AppException& e) {
            message = e.message().value_or("Impossible de récupérer les données pour ce symbole.");
          } catch (...) {
          }
          if (isCurrent) {
            update([&](auto& s) {
              s.isLoading = false;
              s.errorMessage = message;
            });
          }
          answer(std::nullopt);
          return;
        }
        if (isCurrent) update([](auto& s) { s.isLoading = false; });
        DownloadedBundleResult result;
        result.sourceLabel = std::string(sourceLabel(provider)) + ": " + symbol + " (" +
                             std::string(downloaderResolutionLabel(resolution)) + ")";
        result.symbol = symbol;
        result.exchange = exchangeOf(provider);
        result.primaryCandles = std::move(primary);
        result.candlesByResolution = bundle.value();
        result.primaryResolution = resolution;
        // The state is already idle and current_ cleared, so the caller may start another download
        // from here. Nothing uses the controller after this call.
        answer(std::move(result));
      });
}

// Resets the display at once without waiting for the download to end. The token stays in current_
// until the callback clears it.
void HistoricalDataDownloaderController::cancelDownload() {
  if (current_ && !current_->isCancelled()) current_->cancel("User cancelled download");
  update([](auto& s) {
    s.isLoading = false;
    s.downloadProgress = 0.0;
    s.loadedCandles = 0;
  });
}

std::optional<DownloadedBundleResult> HistoricalDataDownloaderController::loadFromCache(
    const std::vector<Resolution>& resolutions) {
  const std::string symbol = trimmedSymbol();
  if (symbol.empty()) return std::nullopt;
  update([](auto& s) {
    s.isLoading = true;
    s.errorMessage.reset();
  });
  try {
    const std::string provider(enumName(state_.provider));
    auto bundle = cache_.loadBundle(provider, resolutions, symbol);
    std::vector<Candle> primary;
    if (bundle && bundle->count(state_.resolution) != 0) {
      primary = bundle->at(state_.resolution);
    } else if (auto single = cache_.loadDataset(provider, state_.resolution, symbol)) {
      primary = std::move(*single);
    }
    if (!primary.empty()) {
      update([](auto& s) { s.isLoading = false; });
      DownloadedBundleResult result;
      result.sourceLabel = std::string(sourceLabel(state_.provider)) + ": " + symbol + " (" +
                           std::string(downloaderResolutionLabel(state_.resolution)) + ") [Cache]";
      result.symbol = symbol;
      result.exchange = exchangeOf(state_.provider);
      result.primaryCandles = std::move(primary);
      // Empty when the candles came from the single dataset, so a caller must then rely on
      // primaryCandles.
      result.candlesByResolution = bundle.value_or(CandlesByResolution{});
      result.primaryResolution = state_.resolution;
      return result;
    }
    AppLog::w("Failed to load from cache: no cached candles for " + symbol, kHistoricalDataDownloaderControllerTag);
  } catch (const std::exception& error) {
    AppLog::w(std::string("Failed to load from cache: ") + error.what(), kHistoricalDataDownloaderControllerTag);
  }
  // Both an empty cache and a failed read end here, with the same message; the log tells them
  // apart.
  update([](auto& s) {
    s.isLoading = false;
    s.errorMessage = "Erreur lors de la lecture du cache local.";
  });
  return std::nullopt;
}

// Deletes the dataset of the current resolution only. The metadata is cleared after the deletion
// succeeds, so on failure the screen still shows the dataset as cached.
void HistoricalDataDownloaderController::purgeCache() {
  const std::string symbol = trimmedSymbol();
  if (symbol.empty()) return;
  try {
    cache_.deleteDataset(enumName(state_.provider), state_.resolution, symbol);
    update([](auto& s) { s.cachedMetadata.reset(); });
  } catch (const std::exception& error) {
    AppLog::w(std::string("Failed to purge cache: ") + error.what(), kHistoricalDataDownloaderControllerTag);
  }
}

}  // namespace zedevid
