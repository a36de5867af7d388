#include "domain/engine/indicators_handler.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/indicators/indicator_factory.h"
#include "domain/logging/app_log.h"
#include "domain/models/stream/candle_response.h"

namespace zedevid {

namespace {

constexpr std::string_view kIndicatorsHandlerTag = "IndicatorsHandler";

PlotValueOverrides overridesFromJson(const Json& values) {
  PlotValueOverrides out;
  if (!values.is_object()) return out;
  for (const auto& [title, value] : values.items()) {
    if (value.is_null()) {
      out[title] = std::nullopt;
    } else if (value.is_number()) {
      out[title] = value.get<double>();
    }
    // Anything else is not a plot value; the plot keeps what it has.
  }
  return out;
}

}  // namespace

IndicatorsHandler::~IndicatorsHandler() { cancelSubscriptions(); }

void IndicatorsHandler::attach(CandlesFeed& feed, std::vector<IndicatorSettings> settings,
                               ResolutionFeeds resolutionFeeds) {
  candlesFeed_ = &feed;
  indicatorSettings_ = std::move(settings);
  resolutionFeeds_ = std::move(resolutionFeeds);
  isInitialized_ = true;
  initIndicators();
  cancelSubscriptions();
  feedSubscriptions_.emplace_back(
      &feed, feed.onInfoChanged().subscribe([this, f = &feed](const FeedChangeType& c) { updateIndicatorsForFeed(*f, c); }));
  for (auto& [resolution, resolutionFeed] : resolutionFeeds_) {
    if (resolutionFeed == nullptr) continue;
    CandlesFeed* f = resolutionFeed;
    feedSubscriptions_.emplace_back(
        f, f->onInfoChanged().subscribe([this, f](const FeedChangeType& c) { updateIndicatorsForFeed(*f, c); }));
  }
}

void IndicatorsHandler::init(CandlesFeed& feed, std::vector<IndicatorSettings> settings,
                             ResolutionFeeds resolutionFeeds) {
  if (isDisposed_) return;
  attach(feed, std::move(settings), std::move(resolutionFeeds));
}

void IndicatorsHandler::initAsync(CandlesFeed& feed, std::vector<IndicatorSettings> settings,
                                  ResolutionFeeds resolutionFeeds) {
  if (isDisposed_) return;
  attach(feed, std::move(settings), std::move(resolutionFeeds));
  if (candlesFeed_->isEmpty()) return;
  for (auto& indicator : indicators_) {
    const CandlesFeed* own = getFeedForIndicator(*indicator);
    if (own == nullptr || own->isEmpty()) continue;
    std::unique_ptr<Indicator> computed = calculateHistory(*indicator, *own);
    computed->setBaseFeed(candlesFeed_);
    computed->setFeed(own);
    indicator = std::move(computed);
  }
  rebuildIndexById();
  rebuildFeedPartitions();
  notifyStructureChanged();
}

void IndicatorsHandler::cancelSubscriptions() {
  for (auto& [feed, id] : feedSubscriptions_) feed->onInfoChanged().cancel(id);
  feedSubscriptions_.clear();
}

std::unique_ptr<Indicator> IndicatorsHandler::createRawIndicator(const IndicatorSettings& settings) {
  return zedevid::createRawIndicator(settings.indicatorName, settings.id, settings.inputIndicators);
}

std::unique_ptr<Indicator> IndicatorsHandler::addAndGetIndicator(const IndicatorSettings& settings) const {
  if (!canCreateIndicator(settings.indicatorName)) return nullptr;
  std::unique_ptr<Indicator> raw = createRawIndicator(settings);
  std::unique_ptr<Indicator> indicator = raw->copyWith();
  indicator->setTimeframe(settings.timeframe);
  indicator->setBaseFeed(candlesFeed_);
  indicator->setFeed(getFeedForIndicator(*indicator));
  return indicator;
}

void IndicatorsHandler::warnLeftOut(const IndicatorSettings& settings) {
  // Strategies may name kinds whose classes come later; their conditions then find nothing.
  std::string message("No indicator class yet for ");
  message += enumName(settings.indicatorName);
  message += "; indicator ";
  message += std::to_string(settings.id);
  message += " is left out";
  AppLog::w(message, kIndicatorsHandlerTag);
}

void IndicatorsHandler::addIndicator(const IndicatorSettings& settings) {
  std::unique_ptr<Indicator> indicator = addAndGetIndicator(settings);
  if (!indicator) {
    warnLeftOut(settings);
    return;
  }
  indicator->setVisible(settings.isVisible);
  Indicator* raw = indicator.get();
  indicators_.push_back(std::move(indicator));
  indicatorsById_[raw->id()] = raw;
  if (const CandlesFeed* own = raw->feed()) raw->initCurvesData(*own);
  rebuildFeedPartitions();
  notifyStructureChanged();
}

void IndicatorsHandler::addIndicatorsTogether(const std::vector<IndicatorSettings>& settings) {
  struct Pending {
    std::unique_ptr<Indicator> indicator;
    std::exception_ptr error;
  };
  std::vector<Pending> pending(settings.size());
  // Built in settings order, so that the kinds' setting warnings and the left-out warnings are
  // logged in the order `addIndicator` logs them. One after another stops at the first indicator
  // that fails to build: none after it is built. (A failing history pass stops it too, but by then
  // the later indicators are built here.)
  std::size_t reached = 0;
  while (reached < settings.size()) {
    Pending& p = pending[reached];
    const IndicatorSettings& s = settings[reached++];
    try {
      p.indicator = addAndGetIndicator(s);
    } catch (...) {
      p.error = std::current_exception();
      break;
    }
    if (p.indicator) {
      p.indicator->setVisible(s.isVisible);
    } else {
      warnLeftOut(s);
    }
  }
  // Each pass writes only its own indicator and reads the feeds, which no pass changes.
  tbb::parallel_for(std::size_t{0}, reached, [&](std::size_t i) {
    Pending& p = pending[i];
    if (!p.indicator || p.error) return;
    try {
      if (const CandlesFeed* own = p.indicator->feed()) p.indicator->initCurvesData(*own);
    } catch (...) {
      p.error = std::current_exception();
    }
  });
  // Added and announced one by one in settings order, as `addIndicator` does.
  for (std::size_t i = 0; i < reached; ++i) {
    Pending& p = pending[i];
    if (!p.indicator) {
      if (p.error) std::rethrow_exception(p.error);
      continue;
    }
    Indicator* raw = p.indicator.get();
    indicators_.push_back(std::move(p.indicator));
    indicatorsById_[raw->id()] = raw;
    if (p.error) std::rethrow_exception(p.error);
    rebuildFeedPartitions();
    notifyStructureChanged();
  }
}

bool IndicatorsHandler::computesTogether(const std::vector<IndicatorSettings>& settings) const {
  if (settings.size() < 2 || candlesFeed_ == nullptr || candlesFeed_->isEmpty()) return false;
  return tbb::this_task_arena::max_concurrency() > 1;
}

void IndicatorsHandler::initIndicators() {
  indicators_.clear();
  indicatorsById_.clear();
  feedPartitions_.clear();
  // The cached lookups pointed into the old set, also when no indicator is added back.
  ++version_;
  const std::vector<IndicatorSettings> settings = indicatorSettings_;
  if (computesTogether(settings)) {
    addIndicatorsTogether(settings);
  } else {
    for (const IndicatorSettings& s : settings) addIndicator(s);
  }
  rebuildFeedPartitions();
}

void IndicatorsHandler::updateIndicators(std::vector<IndicatorSettings> settings) {
  indicators_.clear();
  indicatorsById_.clear();
  oscillatorCache_.clear();
  overlayCache_.clear();
  ++version_;
  indicatorSettings_ = std::move(settings);
  initIndicators();
  notifyStructureChanged();
}

void IndicatorsHandler::replaceAt(std::size_t position, const IndicatorSettings& settings) {
  std::unique_ptr<Indicator> indicator = addAndGetIndicator(settings);
  if (!indicator) {
    std::string message("No indicator class yet for ");
    message += enumName(settings.indicatorName);
    message += "; indicator ";
    message += std::to_string(settings.id);
    message += " is removed";
    AppLog::w(message, kIndicatorsHandlerTag);
    indicators_.erase(indicators_.begin() + static_cast<std::ptrdiff_t>(position));
  } else {
    indicator->setVisible(settings.isVisible);
    if (const CandlesFeed* own = indicator->feed()) indicator->initCurvesData(*own);
    indicators_[position] = std::move(indicator);
  }
  rebuildIndexById();
}

void IndicatorsHandler::updateIndicator(const IndicatorSettings& settings) {
  const auto it = std::find_if(indicators_.begin(), indicators_.end(),
                               [&](const auto& i) { return i->id() == settings.id; });
  if (it == indicators_.end()) return;
  replaceAt(static_cast<std::size_t>(it - indicators_.begin()), settings);
  for (IndicatorSettings& s : indicatorSettings_) {
    if (s.id == settings.id) {
      s = settings;
      break;
    }
  }
  rebuildFeedPartitions();
  oscillatorCache_.clear();
  overlayCache_.clear();
  notifyStructureChanged();
}

void IndicatorsHandler::updateIndicatorSettings(const IndicatorSettings& settings) { updateIndicator(settings); }

void IndicatorsHandler::setIndicatorVisibility(std::int64_t id, bool visible) {
  for (auto& indicator : indicators_) {
    if (indicator->id() == id) {
      indicator->setVisible(visible);
      break;
    }
  }
  for (IndicatorSettings& s : indicatorSettings_) {
    if (s.id == id) {
      s.isVisible = visible;
      break;
    }
  }
  notifyStructureChanged();
}

Indicator* IndicatorsHandler::getIndicatorById(std::int64_t id) const {
  const auto it = indicatorsById_.find(id);
  return it == indicatorsById_.end() ? nullptr : it->second;
}

Indicator* IndicatorsHandler::getIndicatorByName(IndicatorName name) {
  if (nameCacheVersion_ != version_) {
    indicatorsByName_.clear();
    nameCacheVersion_ = version_;
  }
  if (const auto it = indicatorsByName_.find(name); it != indicatorsByName_.end()) return it->second;
  for (const auto& indicator : indicators_) {
    if (indicator->name() == name) {
      indicatorsByName_[name] = indicator.get();
      return indicator.get();
    }
  }
  return nullptr;
}

CandlesFeed* IndicatorsHandler::getFeedForIndicator(const Indicator& indicator) const {
  if (indicator.timeframe()) {
    const auto it = resolutionFeeds_.find(*indicator.timeframe());
    if (it != resolutionFeeds_.end() && it->second != nullptr) return it->second;
  }
  return candlesFeed_;
}

void IndicatorsHandler::rebuildPlacementIfNeeded() {
  if (cacheVersion_ == version_) return;
  cacheVersion_ = version_;
  oscillatorCache_.clear();
  overlayCache_.clear();
  for (const auto& indicator : indicators_) {
    switch (indicator->position()) {
      case IndicatorPosition::notOnTheChart: oscillatorCache_.push_back(indicator.get()); break;
      case IndicatorPosition::overlayOnTheChart: overlayCache_.push_back(indicator.get()); break;
      case IndicatorPosition::overlayAndBelowTheChart:
        oscillatorCache_.push_back(indicator.get());
        overlayCache_.push_back(indicator.get());
        break;
    }
  }
}

const std::vector<Indicator*>& IndicatorsHandler::overlays() {
  rebuildPlacementIfNeeded();
  return overlayCache_;
}

const std::vector<Indicator*>& IndicatorsHandler::oscillators() {
  rebuildPlacementIfNeeded();
  return oscillatorCache_;
}

void IndicatorsHandler::prefetchPlots(std::int64_t index) const {
  for (const auto& i : indicators_) i->prefetchPlots(index);
}

std::vector<Indicator*> IndicatorsHandler::view() const {
  std::vector<Indicator*> out;
  out.reserve(indicators_.size());
  for (const auto& i : indicators_) out.push_back(i.get());
  return out;
}

std::span<Indicator* const> IndicatorsHandler::indicatorsOfFeed(const CandlesFeed& feed) const {
  const auto it = feedPartitions_.find(&feed);
  if (it == feedPartitions_.end()) return {};
  return it->second;
}

void IndicatorsHandler::rebuildFeedPartitions() {
  feedPartitions_.clear();
  for (const auto& indicator : indicators_) {
    if (const CandlesFeed* f = getFeedForIndicator(*indicator)) feedPartitions_[f].push_back(indicator.get());
  }
}

void IndicatorsHandler::rebuildIndexById() {
  // The indicator behind an id may have changed: lookups cached by version must look again.
  ++version_;
  indicatorsById_.clear();
  for (const auto& indicator : indicators_) indicatorsById_[indicator->id()] = indicator.get();
}

void IndicatorsHandler::notifyStructureChanged() {
  ++version_;
  onIndicatorsChanged_.emit(IndicatorsChanged{});
}

void IndicatorsHandler::updateIndicatorsForFeed(CandlesFeed& feed, FeedChangeType change) {
  if (feed.isEmpty() || change == FeedChangeType::none) return;
  const auto it = feedPartitions_.find(&feed);
  if (it != feedPartitions_.end()) {
    // A listener may rebuild the set while we walk it; walk a snapshot.
    if (walkDepth_ == walkSnapshots_.size()) walkSnapshots_.emplace_back();
    std::vector<Indicator*>& partition = walkSnapshots_[walkDepth_];
    partition.assign(it->second.begin(), it->second.end());
    struct Depth {
      std::size_t& depth;
      explicit Depth(std::size_t& d) : depth(d) { ++depth; }
      ~Depth() { --depth; }
      Depth(const Depth&) = delete;
      Depth& operator=(const Depth&) = delete;
    } depth(walkDepth_);
    for (Indicator* indicator : partition) {
      switch (change) {
        case FeedChangeType::onlyLastReplaced:
        case FeedChangeType::appendedOne: indicator->replaceOrUpdateLastCandle(feed, change); break;
        case FeedChangeType::appendedMany:
        case FeedChangeType::prependedMany: indicator->initCurvesData(feed); break;
        case FeedChangeType::none: break;
      }
    }
  }
  onFeedUpdatedWithIndicators_.emit(change);
}

void IndicatorsHandler::handleIndicatorHistoryUpdate(const Json& message) {
  const auto idIt = message.find("id");
  if (idIt == message.end() || !idIt->is_number_integer()) throw TypeError("Indicator history: \"id\" is not an integer");
  const auto historyIt = message.find("history");
  if (historyIt == message.end() || !historyIt->is_array()) {
    throw TypeError("Indicator history: \"history\" is not a list");
  }
  Indicator* indicator = getIndicatorById(idIt->get<std::int64_t>());
  if (indicator == nullptr || candlesFeed_ == nullptr) return;
  const Json& history = *historyIt;
  if (history.empty()) return;

  if (history.front().is_object() && history.front().contains("open_time")) {
    std::unordered_map<std::int64_t, std::int64_t> indexByOpenTime;
    const auto& candles = candlesFeed_->view();
    const auto count = static_cast<std::int64_t>(candles.length());
    for (std::int64_t i = 0; i < count; ++i) indexByOpenTime.emplace(candles[i].openTime().microsecondsSinceEpoch(), i);
    for (const Json& element : history) {
      if (!element.is_object()) continue;
      const auto t = element.find("open_time");
      if (t == element.end() || !t->is_string()) continue;
      const std::optional<DateTime> time = DateTime::tryParse(t->get<std::string>());
      if (!time) continue;
      const auto found = indexByOpenTime.find(time->toUtc().microsecondsSinceEpoch());
      if (found == indexByOpenTime.end()) continue;
      const auto values = element.find("values");
      if (values == element.end()) continue;
      indicator->overrideValueAt(found->second, overridesFromJson(*values));
    }
    return;
  }

  // Bare value maps, newest last.
  const auto length = static_cast<std::int64_t>(history.size());
  const std::int64_t n = std::min(length, static_cast<std::int64_t>(candlesFeed_->length()));
  for (std::int64_t i = 0; i < n; ++i) {
    indicator->overrideValueAt(i, overridesFromJson(history[static_cast<std::size_t>(length - 1 - i)]));
  }
}

void IndicatorsHandler::handleBackendResponse(const CandleResponse& response) {
  for (const IndicatorData& data : response.indicators()) {
    Indicator* indicator = getIndicatorById(data.id());
    if (indicator == nullptr) continue;
    PlotValueOverrides values;
    for (const auto& [title, value] : data.values()) values[title] = value;
    indicator->overrideValueAt(0, values);
  }
}

void IndicatorsHandler::dispose() {
  isDisposed_ = true;
  ++version_;
  cancelSubscriptions();
  for (auto& indicator : indicators_) indicator->dispose();
  indicators_.clear();
  indicatorsById_.clear();
  oscillatorCache_.clear();
  overlayCache_.clear();
  indicatorsByName_.clear();
  feedPartitions_.clear();
  for (auto& [resolution, feed] : resolutionFeeds_) {
    if (feed != nullptr) feed->dispose();
  }
  resolutionFeeds_.clear();
  indicatorSettings_.clear();
  onIndicatorsChanged_.close();
  onFeedUpdatedWithIndicators_.close();
}

}  // namespace zedevid
