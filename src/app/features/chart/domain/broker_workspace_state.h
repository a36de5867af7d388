#pragma once

// One broker workspace: the markets opened in it, the chart's period, indicators and date range,
// which panels are shown and the deal ticket's side. Immutable: every change is a copy made by the
// workspace controller. `BrokerWorkspaceParams` names a workspace (its route), and two that differ
// only in the handed-over market name the same one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_data.h"
#include "domain/models/ig/market_detail.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

// The period's text in profile names and rows: "1MINUTE", "4HOUR", "DAY".
std::string_view workspaceResolutionText(Resolution resolution);
// The route's period text: the lenient reading, else a profile text or an enum name, else MINUTE.
Resolution workspaceResolutionFromText(const std::optional<std::string>& text);

struct BrokerWorkspaceParams {
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = true;
  std::optional<std::string> profileId;
  std::optional<std::string> epic;
  std::optional<std::string> strategyId;
  std::optional<std::string> resolution;
  std::optional<MarketData> initialMarketData;  // not part of the identity
  bool showBuilder = false;
  std::optional<bool> showReport;

  bool operator==(const BrokerWorkspaceParams& o) const {
    return broker == o.broker && isDemo == o.isDemo && profileId == o.profileId && epic == o.epic &&
           strategyId == o.strategyId && resolution == o.resolution && showBuilder == o.showBuilder &&
           showReport == o.showReport;
  }
  std::size_t hash() const;
};

// The arguments of `BrokerWorkspaceState::copyWith`: an absent field keeps its value; a clear flag
// wins over a value given with it.
struct BrokerWorkspaceChanges {
  std::optional<std::vector<MarketData>> selectedMarkets;
  std::optional<MarketData> activeMarket;
  std::optional<MarketDetail> activeMarketDetail;
  std::optional<Resolution> activeResolution;
  std::optional<std::vector<IndicatorSettings>> activeIndicators;
  std::optional<std::string> activeDrawingTool;
  std::optional<bool> isStrategyBuilderVisible;
  std::optional<bool> isStrategyViewVisible;
  std::optional<bool> isStrategyReportVisible;
  std::optional<bool> isAiAssistantVisible;
  std::optional<bool> isCreatingStrategy;
  std::optional<bool> isDealTicketVisible;
  std::optional<TradeDirection> dealTicketDirection;
  std::optional<CandleType> activeCandleType;
  std::optional<double> strategyReportHeightRatio;
  std::optional<double> strategyBuilderWidthRatio;
  std::optional<std::vector<double>> chartPanelHeights;
  std::optional<bool> isVolumeProfileVisible;
  std::optional<bool> isDomVisible;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  bool clearActiveMarketDetail = false;
  bool clearActiveDrawingTool = false;
  bool clearPendingRedirect = false;
  bool clearDates = false;
};

struct BrokerWorkspaceState {
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = true;
  std::vector<MarketData> selectedMarkets;
  std::optional<MarketData> activeMarket;
  std::optional<MarketDetail> activeMarketDetail;
  Resolution activeResolution = Resolution::MINUTE;
  std::vector<IndicatorSettings> activeIndicators;
  std::optional<std::string> activeDrawingTool;
  bool isStrategyBuilderVisible = false;
  bool isStrategyViewVisible = false;
  bool isStrategyReportVisible = false;
  bool isAiAssistantVisible = false;
  bool isCreatingStrategy = false;
  bool isDealTicketVisible = false;
  TradeDirection dealTicketDirection = TradeDirection::buy;
  std::optional<std::string> pendingRedirect;
  CandleType activeCandleType = CandleType::mid;
  std::optional<double> strategyReportHeightRatio;
  std::optional<double> strategyBuilderWidthRatio;
  std::optional<std::vector<double>> chartPanelHeights;
  bool isVolumeProfileVisible = false;
  bool isDomVisible = false;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;

  // The empty state of an account.
  static BrokerWorkspaceState empty(SupportedBroker broker, bool isDemo);
  // `broker` and `isDemo` carry over; no change sets `pendingRedirect`.
  BrokerWorkspaceState copyWith(const BrokerWorkspaceChanges& changes) const;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::BrokerWorkspaceParams> {
  std::size_t operator()(const zedevid::BrokerWorkspaceParams& p) const noexcept { return p.hash(); }
};
