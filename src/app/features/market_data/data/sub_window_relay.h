#pragma once

// A sub-window's side of the window relay. The dispatcher is the window's one receiver of incoming
// calls: it fans each call out to the handlers registered for its name, one after the other, each
// given at most 3 s, and always answers with no value, so a failing handler never fails the caller.
// The relay repository turns the streaming interface into calls to the main window: a chart
// subscription asks for a feed of this window's broker and market and hears its candles, a
// strategy launch, control or the trading switch waits for the main window's answer.
//
// Each feed carries its own subscription id; the main window tags what it relays with it, so a
// feed hears only the candles of its own subscription. Loop thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/windows/window_host.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/market_data/domain/market_streaming_repository.h"
#include "domain/core/event_loop.h"

namespace zedevid {

class SubWindowIpcDispatcher {
 public:
  static constexpr Duration kHandlerTimeout = seconds(3);
  // Handles one call's argument; `done` ends it (a null error for success).
  using Handler = std::function<void(const Json& argument, Done done)>;

  SubWindowIpcDispatcher(std::shared_ptr<WindowHost> host, EventLoop& loop);
  ~SubWindowIpcDispatcher();
  SubWindowIpcDispatcher(const SubWindowIpcDispatcher&) = delete;
  SubWindowIpcDispatcher& operator=(const SubWindowIpcDispatcher&) = delete;

  // Returns the id that unregisters exactly this handler.
  std::uint64_t registerHandler(const std::string& name, Handler handler);
  void unregisterHandler(const std::string& name, std::uint64_t id);
  void ensureInitialized();
  bool installed() const { return installed_; }
  std::size_t handlerCount(const std::string& name) const;
  // Numbers the window's feeds, so that no two of them share a subscription id.
  std::uint64_t nextFeedNumber() { return ++lastFeed_; }

 private:
  struct Registered {
    std::uint64_t id;
    std::shared_ptr<const Handler> handler;
  };
  // One incoming call on its way through the handlers. Handlers that answer at once read the
  // caller's argument; the first that answers later makes the call keep a copy of it.
  struct Call {
    std::vector<Registered> handlers;
    std::string name;
    const Json* argument;
    std::optional<Json> kept;
    WindowHost::Reply reply;
  };
  void onMethodCall(const std::string& name, const Json& argument, WindowHost::Reply reply);
  void runFrom(const std::shared_ptr<Call>& call, std::size_t index);

  std::shared_ptr<WindowHost> host_;
  EventLoop& loop_;
  std::map<std::string, std::vector<Registered>> handlers_;
  std::uint64_t lastId_ = 0;
  std::uint64_t lastFeed_ = 0;
  bool installed_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class IpcMarketStreamingRepository final : public IMarketStreamingRepository {
 public:
  IpcMarketStreamingRepository(std::string windowId, std::string mainWindowId, BrokerEnvKey account,
                               std::shared_ptr<WindowHost> host, std::shared_ptr<SubWindowIpcDispatcher> dispatcher);

  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType candleType, const std::string& epic,
                                                            const std::vector<IndicatorSettings>& indicators,
                                                            Resolution resolution) override;
  // No trade stream crosses windows: the done handler runs at once.
  Subscription subscribeTrade(TradeStreamListener listener) override;
  void launchStrategyHeadless(CandleType candleType, const std::string& epic, Resolution resolution,
                              const std::string& strategyId, const std::string& userId, Done done) override;
  void controlStrategy(StrategyControlAction action, const std::string& strategyId, Done done) override;
  void setTradingExecutionDisabled(bool disabled, Done done) override;
  // The main window keeps the switch: a sub-window never claims it is off.
  void getTradingExecutionDisabled(std::function<void(bool)> done) override { done(false); }

  const std::string& windowId() const { return windowId_; }
  const std::string& mainWindowId() const { return mainWindowId_; }

 private:
  void call(const std::string& name, Json argument, std::string_view failureLine, Done done);

  std::string windowId_;
  std::string mainWindowId_;
  BrokerEnvKey account_;
  std::shared_ptr<WindowHost> host_;
  std::shared_ptr<SubWindowIpcDispatcher> dispatcher_;
};

}  // namespace zedevid
