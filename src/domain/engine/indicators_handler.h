#pragma once

// The live indicators of one candle feed: built from a strategy's or chart's indicator settings,
// each computed over the main feed or the feed of its own timeframe, and kept current as those feeds
// change. Every processed feed change is re-announced after all of that feed's indicators absorbed
// it, so whoever evaluates strategies next sees indicators that already include the new candle.
//
// The handler owns its indicators and refers to the feeds it is given; the feeds must outlive it (or
// be left alone after `dispose`). One thread, like the feeds. Building the whole set computes the
// indicators' histories at once on the current task arena's threads (each pass writes only its own
// indicator and reads the feeds); the indicators are then added and announced one by one in settings
// order, as adding them singly does, so a structure listener sees the same sets in the same order
// (it must not change the feeds). A single-thread arena computes them one after another.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/candles/resolution.h"
#include "domain/core/broadcast.h"
#include "domain/core/json_fwd.h"
#include "domain/indicators/indicator.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

class CandleResponse;

// Payload of the structural-change channel, which carries no value.
struct IndicatorsChanged {};

class IndicatorsHandler {
 public:
  using ResolutionFeeds = std::map<Resolution, CandlesFeed*>;

  IndicatorsHandler() = default;
  ~IndicatorsHandler();
  IndicatorsHandler(const IndicatorsHandler&) = delete;
  IndicatorsHandler& operator=(const IndicatorsHandler&) = delete;

  // Attaches the feeds, builds and computes every indicator and subscribes to every feed's changes;
  // a repeated call drops the old subscriptions and rebuilds everything. Ignored after `dispose`.
  void init(CandlesFeed& feed, std::vector<IndicatorSettings> settings, ResolutionFeeds resolutionFeeds = {});
  // As `init`; the histories are then computed on copies and put back in place, which gives the
  // same indicators. Runs on the calling thread.
  void initAsync(CandlesFeed& feed, std::vector<IndicatorSettings> settings, ResolutionFeeds resolutionFeeds = {});

  // Rebuilds every indicator from the stored settings (after the feed's contents changed outside
  // its announced changes, e.g. a repaired gap).
  void initIndicators();
  // Replaces the whole set.
  void updateIndicators(std::vector<IndicatorSettings> settings);
  // Builds, computes and appends one indicator; the stored settings are not touched. A kind without
  // a class yet is left out with a warning.
  void addIndicator(const IndicatorSettings& settings);
  // Builds and wires one indicator (feeds, timeframe) without adding or computing it; null for a
  // kind without a class yet.
  std::unique_ptr<Indicator> addAndGetIndicator(const IndicatorSettings& settings) const;
  // The kind's factory product for the settings; `UnsupportedError` for a kind without a class yet.
  static std::unique_ptr<Indicator> createRawIndicator(const IndicatorSettings& settings);
  // Replace the indicator with the settings' id (both used by the settings dialog).
  void updateIndicator(const IndicatorSettings& settings);
  void updateIndicatorSettings(const IndicatorSettings& settings);
  void setIndicatorVisibility(std::int64_t id, bool visible);

  // Lookups; null when there is none. With two indicators of one id the later wins.
  Indicator* getIndicatorById(std::int64_t id) const;
  // The first indicator of that kind in settings order.
  Indicator* getIndicatorByName(IndicatorName name);
  template <typename K>
  K* getIndicatorByName(IndicatorName name) {
    return dynamic_cast<K*>(getIndicatorByName(name));
  }
  // The feed of the indicator's timeframe when the handler has one, else the main feed.
  CandlesFeed* getFeedForIndicator(const Indicator& indicator) const;

  // Chart placement lists and all indicators, in settings order.
  const std::vector<Indicator*>& overlays();
  const std::vector<Indicator*>& oscillators();
  std::vector<Indicator*> view() const;
  // Asks every indicator to fetch the plots of candle `index` ahead of their reading.
  void prefetchPlots(std::int64_t index) const;
  std::size_t indicatorCount() const { return indicators_.size(); }

  // Indicator values computed elsewhere: a history for one indicator ({"id", "history"}), and the
  // newest candle's values relayed with a candle. A malformed history message is a `TypeError`.
  void handleIndicatorHistoryUpdate(const Json& message);
  void handleBackendResponse(const CandleResponse& response);

  // Releases the indicators and subscriptions and closes the resolution feeds' change channels and
  // both of the handler's channels. The main feed belongs to its owner and stays open.
  void dispose();

  std::int64_t version() const { return version_; }
  bool isInitialized() const { return isInitialized_; }
  bool isDisposed() const { return isDisposed_; }
  CandlesFeed* candlesFeed() const { return candlesFeed_; }
  const ResolutionFeeds& resolutionFeeds() const { return resolutionFeeds_; }
  const std::vector<IndicatorSettings>& indicatorSettings() const { return indicatorSettings_; }

  Broadcast<IndicatorsChanged>& onIndicatorsChanged() { return onIndicatorsChanged_; }
  Broadcast<FeedChangeType>& onFeedUpdatedWithIndicators() { return onFeedUpdatedWithIndicators_; }

  // The indicators computed over `feed`, in settings order (empty for an unknown feed).
  std::span<Indicator* const> indicatorsOfFeed(const CandlesFeed& feed) const;

 private:
  void attach(CandlesFeed& feed, std::vector<IndicatorSettings> settings, ResolutionFeeds resolutionFeeds);
  void cancelSubscriptions();
  void rebuildFeedPartitions();
  void rebuildIndexById();
  void rebuildPlacementIfNeeded();
  void notifyStructureChanged();
  void updateIndicatorsForFeed(CandlesFeed& feed, FeedChangeType change);
  void replaceAt(std::size_t position, const IndicatorSettings& settings);
  void warnLeftOut(const IndicatorSettings& settings);
  // `addIndicator` for each of the settings in turn, with the history passes run at once on the
  // task arena's threads beforehand; with a single-thread arena the passes run one by one instead.
  bool computesTogether(const std::vector<IndicatorSettings>& settings) const;
  void addIndicatorsTogether(const std::vector<IndicatorSettings>& settings);

  std::vector<std::unique_ptr<Indicator>> indicators_;
  std::map<std::int64_t, Indicator*> indicatorsById_;
  std::vector<Indicator*> oscillatorCache_;
  std::vector<Indicator*> overlayCache_;
  std::int64_t cacheVersion_ = -1;
  std::map<IndicatorName, Indicator*> indicatorsByName_;
  std::int64_t nameCacheVersion_ = -1;
  std::map<const CandlesFeed*, std::vector<Indicator*>> feedPartitions_;
  // The snapshots the per-change walks go over, one per nesting depth, kept so that a tick
  // allocates nothing; a deque, so that a nested walk leaves the outer one's snapshot in place.
  std::deque<std::vector<Indicator*>> walkSnapshots_;
  std::size_t walkDepth_ = 0;
  std::int64_t version_ = 0;

  CandlesFeed* candlesFeed_ = nullptr;
  ResolutionFeeds resolutionFeeds_;
  std::vector<IndicatorSettings> indicatorSettings_;
  // The main feed's subscription under no resolution, then one per resolution feed.
  std::vector<std::pair<CandlesFeed*, SubscriptionId>> feedSubscriptions_;
  bool isInitialized_ = false;
  bool isDisposed_ = false;

  Broadcast<IndicatorsChanged> onIndicatorsChanged_;
  Broadcast<FeedChangeType> onFeedUpdatedWithIndicators_;
};

}  // namespace zedevid
