/*
 * Turns the chart controls of a sub-window into edits of one shared optional state. Each control
 * hands a small function to `change`, which gives it a copy of the current state and publishes
 * what it returns; the larger edits are left to free functions of the domain. The init entry has
 * to fill that state first, and the order forwarding reads the same state, so until then controls
 * do nothing and orders are refused.
 */
#include "app/features/market_data/application/sub_window_chart_providers.h"

#include "app/core/state/core_providers.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/market_data/domain/sub_window_chart_state.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

void SubWindowChartNotifier::setResolution(Resolution resolution) {
  change([resolution](SubWindowChartState s) {
    s.resolution = resolution;
    return s;
  });
}

void SubWindowChartNotifier::setCandleType(CandleType candleType) {
  change([candleType](SubWindowChartState s) {
    s.candleType = candleType;
    return s;
  });
}

void SubWindowChartNotifier::setIndicators(std::vector<IndicatorSettings> indicators) {
  change([&indicators](SubWindowChartState s) {
    // Moving out of the captured reference works because `change` runs the function before it
    // returns and at most once.
    s.indicators = std::move(indicators);
    return s;
  });
}

void SubWindowChartNotifier::removeIndicator(std::int64_t id) {
  // The `zedevid::` qualifier is needed: inside the member, the plain name finds the member itself
  // and hides the free function.
  change([id](SubWindowChartState s) { return zedevid::removeIndicator(std::move(s), id); });
}

void SubWindowChartNotifier::toggleIndicatorVisibility(std::int64_t id) {
  change([id](SubWindowChartState s) { return zedevid::toggleIndicatorVisibility(std::move(s), id); });
}

void SubWindowChartNotifier::pressTicketButton(DealDirection direction) {
  change([direction](SubWindowChartState s) { return zedevid::pressTicketButton(std::move(s), direction); });
}

void SubWindowChartNotifier::showTicket(DealDirection direction) {
  change([direction](SubWindowChartState s) {
    // Visibility and direction are set whatever they were, so a repeated request for the same
    // direction leaves the ticket open.
    s.isDealTicketVisible = true;
    s.dealTicketDirection = direction;
    return s;
  });
}

void SubWindowChartNotifier::hideTicket() {
  change([](SubWindowChartState s) {
    // The direction stays as it was; only the visibility changes.
    s.isDealTicketVisible = false;
    return s;
  });
}

void SubWindowChartNotifier::pressDrawingTool(ChartDrawingTool tool) {
  change([tool](SubWindowChartState s) { return zedevid::pressDrawingTool(std::move(s), tool); });
}

void SubWindowChartNotifier::clearDrawingTool() {
  change([](SubWindowChartState s) {
    s.drawingTool.reset();
    return s;
  });
}

const NotifierProvider<SubWindowChartNotifier> subWindowChartStateProvider("subWindowChartStateProvider",
                                                                          Lifetime::keepAlive);

// The loader captures the arguments by value because it can run after the reference passed to this
// function has ended.
const Family<AsyncProvider<SubWindowChartState>, Json> subWindowWorkspaceInitProvider([](const Json& arguments) {
  return AsyncProvider<SubWindowChartState>(
      "subWindowWorkspaceInitProvider",
      [arguments](Ref& ref, AsyncSink<SubWindowChartState> sink) {
        try {
          // The order of the tests matters: the key is looked up only in an object, and indexed
          // only once it is known to exist, as indexing a const object does not insert a missing
          // key.
          if (!arguments.is_object() || !arguments.contains("epic") || !arguments["epic"].is_string()) {
            throw TypeError("a chart window needs its \"epic\"");
          }
          const std::string epic = arguments["epic"].get<std::string>();
          const MarketDetail detail = ref.read(marketsServiceProvider)->getMarketDetails(epic);
          const auto active = ref.read(activeWorkspaceAccountProvider);
          std::optional<SupportedBroker> firstLinked;
          const auto linked = ref.read(linkedBrokersProvider);
          // A list that is not loaded and an empty list both leave `firstLinked` unset; with
          // several accounts the first one's broker is taken.
          if (const auto* keys = linked.valueOrNull(); keys != nullptr && !keys->empty()) firstLinked = keys->front().broker;
          const SupportedBroker broker =
              chartWindowBroker(arguments, epic, active ? active->broker : std::nullopt, firstLinked);
          EventLoop* loop = ref.read(eventLoopProvider);
          // The loop's clock is preferred so that the state uses the same time as the loop's
          // timers; the system clock serves only when there is no loop.
          SubWindowChartState state =
              initialChartWindowState(arguments, detail, broker, loop != nullptr ? loop->now() : DateTime::now());
          // The notifier gets its copy before the state is moved into the sink. In the other order
          // it would receive a moved-from state, and whoever reacts to the sink's value could find
          // the notifier still unset.
          ref.container().notifier(subWindowChartStateProvider).set(state);
          sink.data(std::move(state));
        } catch (...) {
          sink.error(std::current_exception());
        }
      },
      Lifetime::keepAlive);
});

void forwardChartWindowOrder(ProviderContainer& container, const CreatePositionRequest& ticket,
                             std::function<void(std::exception_ptr)> done) {
  const auto& state = container.read(subWindowChartStateProvider);
  if (!state) {
    // `done` runs here before the function returns, so a caller must be ready for an immediate
    // answer.
    done(std::make_exception_ptr(PreconditionException()));
    return;
  }
  auto host = container.read(windowHostProvider);
  Json argument = forwardedChartOrder(*state, ticket).toMap();
  argument["windowId"] = host->currentWindowId();
  host->invokeMethod("0", "place_trade", argument, [done = std::move(done)](Outcome<Json> answer) {
    // The content of a positive answer is dropped; a null pointer is the sign of acceptance.
    done(answer ? nullptr : answer.error());
  });
}

}  // namespace zedevid
