/*
 * Builds a chart window's state from its start arguments and the market's details, then derives
 * new states, ticket figures and orders from it. The button and indicator functions take the state
 * by value and return the changed one, so a caller must store the result. Wrongly typed arguments
 * are mostly replaced by defaults; the epic and the indicator list throw instead. The broker kept
 * in the state later picks the fallbacks for stop distances and for the order's currency.
 */
#include "app/features/market_data/domain/sub_window_chart_state.h"

#include <algorithm>

#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/number_text.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace {

// A missing key and a value that is not a string both give none, so the caller alone decides
// between a default and an error.
std::optional<std::string> chartArgumentText(const Json& arguments, const char* key) {
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Turns "no rule" into "no number", which lets the callers chain their fallbacks with `value_or`.
std::optional<double> ruleValue(const std::optional<DealingRule>& rule) {
  if (!rule) return std::nullopt;
  return rule->value();
}

}  // namespace

SupportedBroker chartWindowBroker(const Json& arguments, const std::string& epic,
                                  std::optional<SupportedBroker> activeWorkspaceBroker,
                                  std::optional<SupportedBroker> firstLinked) {
  // A broker text that is not recognised does not fail; the search goes on with the epic.
  if (const auto named = tryParseSupportedBroker(chartArgumentText(arguments, "broker"))) return *named;
  if (const auto detected = tryDetectFromEpic(epic)) return *detected;
  if (activeWorkspaceBroker) return *activeWorkspaceBroker;
  if (firstLinked) return *firstLinked;
  return SupportedBroker::igGroup;
}

SubWindowChartState initialChartWindowState(const Json& arguments, const MarketDetail& detail, SupportedBroker broker,
                                            DateTime now) {
  // Checked first, since the lookup below would report arguments that are no map as a missing
  // epic.
  if (!arguments.is_object()) throw TypeError("the chart window's arguments are not a map");
  const auto epic = chartArgumentText(arguments, "epic");
  if (!epic) throw TypeError("a chart window needs its \"epic\"");
  const MarketSnapshotData& snapshot = detail.snapshot();
  const Instrument& instrument = detail.instrument();
  MarketData::Fields market;
  market.bid = NumberValue::real(snapshot.bid().toDouble());
  market.offer = NumberValue::real(snapshot.offer().toDouble());
  market.high = NumberValue::real(snapshot.high().toDouble());
  market.low = NumberValue::real(snapshot.low().toDouble());
  market.netChange = NumberValue::real(snapshot.netChange().toDouble());
  market.percentageChange = NumberValue::real(snapshot.percentageChange().toDouble());
  market.marketStatus = snapshot.marketStatus();
  // The cast cuts off any fraction: 1.5 becomes 1.
  market.scalingFactor = static_cast<std::int64_t>(snapshot.scalingFactor().toDouble());
  // Taken from the arguments, not from the details, so the market record and the state carry the
  // same epic.
  market.epic = *epic;
  market.expiry = instrument.expiry();
  market.instrumentName = instrument.name();
  market.instrumentType = instrument.type();
  market.delayTime = Duration(0);
  market.streamingPricesAvailable = true;
  // Both stamps are the same instant, once in local time and once in UTC.
  market.updateTime = now.toLocal();
  market.updateTimeUTC = now.toUtc();

  // The fields are moved away here, so anything added to the market record must be set above this
  // line.
  SubWindowChartState state(*epic, MarketData(std::move(market)), detail);
  state.broker = broker;
  state.resolution = enumFromName<Resolution>(chartArgumentText(arguments, "resolution").value_or(""))
                         .value_or(Resolution::MINUTE);
  state.candleType =
      enumFromName<CandleType>(chartArgumentText(arguments, "candleType").value_or("")).value_or(CandleType::mid);
  // A null list counts as absent, but any other kind throws, and so does a bad element if
  // `fromMap` throws on it. The list's order is kept.
  if (const auto list = arguments.find("indicators"); list != arguments.end() && !list->is_null()) {
    if (!list->is_array()) throw TypeError("\"indicators\" must be a list");
    for (const Json& element : *list) state.indicators.push_back(IndicatorSettings::fromMap(element));
  }
  // Only a real boolean is taken: the text "false" is ignored and the window stays on demo.
  if (const auto demo = arguments.find("isDemo"); demo != arguments.end() && demo->is_boolean()) {
    state.isDemo = demo->get<bool>();
  }
  return state;
}

// With BUY shown, SELL keeps the ticket open and turns it to SELL; SELL again hides it. The
// direction survives hiding, so visibility must be tested too before it is read as an active
// choice.
SubWindowChartState pressTicketButton(SubWindowChartState state, DealDirection direction) {
  if (state.isDealTicketVisible && state.dealTicketDirection == direction) {
    state.isDealTicketVisible = false;
  } else {
    state.isDealTicketVisible = true;
    state.dealTicketDirection = direction;
  }
  return state;
}

// The state holds one optional tool, so choosing another replaces the active one.
SubWindowChartState pressDrawingTool(SubWindowChartState state, ChartDrawingTool tool) {
  if (state.drawingTool == tool) {
    state.drawingTool.reset();
  } else {
    state.drawingTool = tool;
  }
  return state;
}

SubWindowChartState removeIndicator(SubWindowChartState state, std::int64_t id) {
  std::erase_if(state.indicators, [id](const IndicatorSettings& s) { return s.id == id; });
  return state;
}

// The loop does not stop at the first hit: settings sharing an id all flip, just as
// `removeIndicator` drops them all. An unknown id changes nothing in either.
SubWindowChartState toggleIndicatorVisibility(SubWindowChartState state, std::int64_t id) {
  for (auto& settings : state.indicators) {
    if (settings.id == id) settings.isVisible = !settings.isVisible;
  }
  return state;
}

// Each distance falls back on its own. A rule of 0 is a value and is kept; only a missing rule
// brings in the broker's default.
ChartStopDistances chartStopDistances(const SubWindowChartState& state) {
  const DealingRules& rules = state.detail.dealingRules();
  ChartStopDistances out;
  out.minStop = ruleValue(rules.minNormalStopOrLimitDistance()).value_or(defaultMinStopDistancePoints(state.broker));
  out.minControlledRiskStop = ruleValue(rules.minControlledRiskStopDistance())
                                  .value_or(state.broker == SupportedBroker::igGroup ? 6.0 : 0.0);
  return out;
}

DealTicketFigures dealTicketFigures(const SubWindowChartState& state) {
  const DealingRules& rules = state.detail.dealingRules();
  DealTicketFigures out;
  const auto minDeal = ruleValue(rules.minDealSize());
  out.minDealSize = minDeal.value_or(0.1);
  out.pipValue = tryParseDouble(state.detail.instrument().onePipMeans()).value_or(1.0);
  // Without a step rule, a minimum deal size of 0.5 makes the step 0.5 too; without either rule it
  // is 0.1.
  out.minStep = ruleValue(rules.minStepDistance()).value_or(minDeal.value_or(0.1));
  // Taken from the chart's own calculation, so the ticket and the chart show the same minimum.
  out.minStopDistance = chartStopDistances(state).minStop;
  return out;
}

CreatePositionRequest forwardedChartOrder(const SubWindowChartState& state, const CreatePositionRequest& ticket) {
  const auto& currencies = state.detail.instrument().currencies();
  std::string currency;
  // The first currency flagged as default wins if several are.
  if (const auto preferred = std::find_if(currencies.begin(), currencies.end(), [](const Currency& c) { return c.isDefault(); });
      preferred != currencies.end()) {
    currency = preferred->code();
  } else if (!currencies.empty()) {
    currency = currencies.front().code();
  } else {
    // Reached only when the instrument lists no currencies at all.
    currency = CurrencyInference::inferQuoteCurrency(state.epic, state.broker);
  }
  // Currency, epic and expiry come from the window, whatever the ticket holds for them. The rest
  // is copied field by field, so a field added to the request needs a line here to reach the main
  // window.
  CreatePositionRequest::Fields f;
  f.currencyCode = currency;
  f.epic = state.epic;
  f.expiry = state.market.expiry();
  f.dealReference = ticket.dealReference();
  f.direction = ticket.direction();
  f.forceOpen = ticket.forceOpen();
  f.guaranteedStop = ticket.guaranteedStop();
  f.limitDistance = ticket.limitDistance();
  f.limitLevel = ticket.limitLevel();
  f.orderType = ticket.orderType();
  f.size = ticket.size();
  f.stopDistance = ticket.stopDistance();
  f.stopLevel = ticket.stopLevel();
  f.trailingStop = ticket.trailingStop();
  f.trailingStopDistance = ticket.trailingStopDistance();
  f.trailingStopIncrement = ticket.trailingStopIncrement();
  return CreatePositionRequest(std::move(f));
}

}  // namespace zedevid
