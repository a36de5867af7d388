#pragma once

// The state entries of a chart sub-window: the window's chart state, which its controls change
// (each does nothing while the state is not built), the entry that builds that state once from the
// window's start arguments, and the forwarding of the deal ticket's order to the main window.

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/market_data/domain/sub_window_chart_state.h"

namespace zedevid {

class SubWindowChartNotifier : public Notifier<std::optional<SubWindowChartState>> {
 public:
  std::optional<SubWindowChartState> build(Ref&) override { return std::nullopt; }
  void set(SubWindowChartState state) { setState(std::move(state)); }

  void setResolution(Resolution resolution);
  void setCandleType(CandleType candleType);
  // The indicator dialog applied a list.
  void setIndicators(std::vector<IndicatorSettings> indicators);
  void removeIndicator(std::int64_t id);
  void toggleIndicatorVisibility(std::int64_t id);
  // SELL and BUY of the header, and the chart's own sell and buy requests (which always show).
  void pressTicketButton(DealDirection direction);
  void showTicket(DealDirection direction);
  void hideTicket();
  void pressDrawingTool(ChartDrawingTool tool);
  // A drawing was completed.
  void clearDrawingTool();

 private:
  template <typename Change>
  void change(Change&& apply) {
    if (!hasState() || !state()) return;
    setState(apply(*state()));
  }
};

extern const NotifierProvider<SubWindowChartNotifier> subWindowChartStateProvider;

// Built once per window from its start arguments: the market's details from the market
// operations, the broker as `chartWindowBroker` finds it (the linked accounts as they are at that
// moment), then the state set on `subWindowChartStateProvider` and yielded. A failure (no epic, a
// failed lookup) is the value's error.
extern const Family<AsyncProvider<SubWindowChartState>, Json> subWindowWorkspaceInitProvider;

// "place_trade" to the main window with the order of the ticket's request and this window's id;
// `done` gets the main window's refusal or failure, or none once it accepted. Fails at once when the
// chart state is not built.
void forwardChartWindowOrder(ProviderContainer& container, const CreatePositionRequest& ticket,
                             std::function<void(std::exception_ptr)> done);

}  // namespace zedevid
