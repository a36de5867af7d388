#pragma once

// The state of a chart sub-window and the rules its controls follow, without any widget: the state
// its start arguments and the market's details give, the header's selectors and SELL/BUY buttons,
// the drawing tools, the legend's indicator actions, the chart's stop distances, the deal ticket's
// figures and the order the window forwards to the main window. The chart, its tool bar, the
// indicator dialog and the deal ticket draw this state when they come.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/json.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_data.h"
#include "domain/models/ig/market_detail.h"
#include "domain/models/ig/position_request.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

enum class ChartDrawingTool { trendLine, fibonacciRetracement, horizontalLine, rectangle, regressionChannel, measure };

struct SubWindowChartState {
  SubWindowChartState(std::string epic, MarketData market, MarketDetail detail)
      : epic(std::move(epic)), market(std::move(market)), detail(std::move(detail)) {}

  std::string epic;
  MarketData market;
  MarketDetail detail;
  SupportedBroker broker = SupportedBroker::igGroup;
  bool isDemo = true;
  Resolution resolution = Resolution::MINUTE;
  CandleType candleType = CandleType::mid;
  std::vector<IndicatorSettings> indicators;
  bool isDealTicketVisible = false;
  DealDirection dealTicketDirection = DealDirection::BUY;
  std::optional<ChartDrawingTool> drawingTool;
};

// The broker of a chart window: its "broker" argument (a value or display name), else the one its
// epic implies, else the active workspace's, else the first linked account's, else igGroup.
SupportedBroker chartWindowBroker(const Json& arguments, const std::string& epic,
                                  std::optional<SupportedBroker> activeWorkspaceBroker,
                                  std::optional<SupportedBroker> firstLinked);

// The state of a chart window from its start arguments: "epic" (required: a `TypeError` without
// it), "resolution" and "candleType" by exact name (MINUTE and mid otherwise), "indicators" (a
// list of settings maps; none when absent), "isDemo" (true when absent); the market record from
// the market's details, priced by its snapshot and streaming, stamped `now`; the ticket hidden,
// set to buy.
SubWindowChartState initialChartWindowState(const Json& arguments, const MarketDetail& detail, SupportedBroker broker,
                                            DateTime now);

// The header's SELL or BUY: the button of the shown ticket's direction hides it, the other shows
// the ticket in its direction.
SubWindowChartState pressTicketButton(SubWindowChartState state, DealDirection direction);
// The active tool pressed again clears it; another becomes active.
SubWindowChartState pressDrawingTool(SubWindowChartState state, ChartDrawingTool tool);
// The legend's removal drops every setting with that id; its visibility toggle flips that id's.
SubWindowChartState removeIndicator(SubWindowChartState state, std::int64_t id);
SubWindowChartState toggleIndicatorVisibility(SubWindowChartState state, std::int64_t id);

struct ChartStopDistances {
  double minStop = 0;
  double minControlledRiskStop = 0;
};
// The details' dealing rules, else the broker's defaults (6 for a controlled-risk stop at igGroup).
ChartStopDistances chartStopDistances(const SubWindowChartState& state);

struct DealTicketFigures {
  double minDealSize = 0.1;
  double pipValue = 1;
  double minStep = 0.1;
  double minStopDistance = 0;
};
// The minimum deal size (0.1 without a rule), the value of a pip (the instrument's "one pip
// means", 1 when it reads as no number), the smallest step (the step rule, else the minimum deal
// size) and the minimum stop distance.
DealTicketFigures dealTicketFigures(const SubWindowChartState& state);

// The order the window forwards for a ticket's request: the instrument's default currency (else its
// first, else the one the epic implies), the chart's epic and the market's expiry, with the
// ticket's own choices.
CreatePositionRequest forwardedChartOrder(const SubWindowChartState& state, const CreatePositionRequest& ticket);

}  // namespace zedevid
