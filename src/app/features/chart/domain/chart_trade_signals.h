#pragma once

// What a live chart shows of its strategy: where a trade was entered ("Long" / "Short" at the
// entry price), where the strategy signalled (a triangle under or over the bar, a red plus when the
// entry was refused), and where a trade was closed. The answers are per bar and come from the
// trade controller's current lists through maps by bar time, so the markers follow new trades at
// the next repaint without reassembling the chart.
//
// Bars are feed indices here (0 = newest); the graphs translate the chart's point index through the
// data source's one row conversion. Loop thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/features/chart/domain/chart_model.h"
#include "domain/candles/candles_feed.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/engine/trade_metrics.h"

namespace zedevid {
class TradeController;
class Trade;
}  // namespace zedevid

namespace zedevid::chart {

inline constexpr std::uint32_t kSignalBlue = 0xFF448AFF;
inline constexpr std::uint32_t kSignalRed = 0xFFFF5252;
inline constexpr std::uint32_t kSignalPurple = 0xFFE040FB;

// The ids of the five overlay graphs, in the order they are appended to the price panel.
inline constexpr const char* kBuyLevelSignals = "strategy_buy_level_signals";
inline constexpr const char* kBuyCandleSignals = "strategy_buy_candle_signals";
inline constexpr const char* kSellLevelSignals = "strategy_sell_level_signals";
inline constexpr const char* kSellCandleSignals = "strategy_sell_candle_signals";
inline constexpr const char* kCloseSignals = "strategy_close_signals";

// A signal on a bar: the text of the reason behind it.
struct SignalReason {
  std::string name;
  ReasonCategory category = ReasonCategory::buy;
  bool operator==(const SignalReason&) const = default;
};

// The strategy panels that make signals worth showing (any of them open).
struct SignalPanels {
  bool builder = false;
  bool view = false;
  bool report = false;
};

// Whether the overlay is built: signals switched on and a workspace with a strategy panel open.
bool tradesOverlayGateOpen(bool showSignals, const std::optional<SignalPanels>& workspace);

class TradeSignals {
 public:
  // Both may be null; the feed is the chart's and outlives this object's use of it.
  void bind(TradeController* controller, const CandlesFeed* feed);
  TradeController* controller() const { return controller_; }

  // Rebuilds the four maps from the controller's simulated lists (empty without a controller).
  void rebuildLookupMaps();
  // Forgets the memoised older-bar signals, then rebuilds the maps: the feed or the trades changed
  // wholesale.
  void clearCaches();
  // At disposal: the caches, the maps and the live refusals.
  void clearAll();

  // Entries the live path refused, kept once per (direction, time).
  void addLiveRejected(const TradeMetrics& metrics);
  const std::vector<TradeMetrics>& liveRejected() const { return liveRejected_; }

  const Trade* tradeOpenedAt(std::int64_t index, DealDirection direction) const;
  const Trade* tradeClosedAt(std::int64_t index) const;
  std::optional<SignalReason> buySignal(std::int64_t index) { return signal(index, DealDirection::BUY); }
  std::optional<SignalReason> sellSignal(std::int64_t index) { return signal(index, DealDirection::SELL); }
  bool isRejectedAt(std::int64_t index, DealDirection direction) const;

  // The five marker graphs over `data`, whose rows 0 .. feed length - 1 are the feed's bars oldest
  // first (later rows are placeholders and get nothing). The graphs call back into this object.
  std::vector<Graph> buildGraphs(std::shared_ptr<const ChartDataSource> data);

  std::size_t cachedSignalCount() const { return buyCache_.size() + sellCache_.size(); }

 private:
  std::optional<SignalReason> signal(std::int64_t index, DealDirection direction);
  bool inFeed(std::int64_t index) const;
  std::optional<DateTime> nextOpen(std::int64_t index) const;
  Duration barDuration() const;

  TradeController* controller_ = nullptr;
  const CandlesFeed* feed_ = nullptr;
  std::unordered_map<DateTime, std::optional<SignalReason>> buyCache_;
  std::unordered_map<DateTime, std::optional<SignalReason>> sellCache_;
  std::unordered_map<DateTime, std::vector<const Trade*>> tradesByOpenTime_;
  std::unordered_map<DateTime, std::vector<const Trade*>> tradesByCloseTime_;
  std::unordered_map<DateTime, std::vector<TradeMetrics>> rejectedByEntryTime_;
  std::unordered_map<DateTime, std::vector<DealDirection>> rejectedDirectionsByBar_;
  std::vector<TradeMetrics> liveRejected_;
};

}  // namespace zedevid::chart
