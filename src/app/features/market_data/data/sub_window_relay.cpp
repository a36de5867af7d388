/*
 * Connects a sub-window to the main window through the window host's method calls, for chart feeds
 * and strategy commands. Outgoing calls are addressed to the main window's id; incoming ones land
 * in one dispatcher, which runs the handlers registered under the call's name in turn and then
 * replies. Each feed registers under three names and picks out its own events by subscription id,
 * so several feeds can share the dispatcher. A feed's handlers must be in place before its
 * subscribe request goes out.
 */
#include "app/features/market_data/data/sub_window_relay.h"

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

constexpr std::string_view kIpcDispatcherTag = "SubWindowIpcDispatcher";
constexpr std::string_view kIpcStreamingTag = "IpcMarketStreaming";

// One relayed feed in the sub-window.
class IpcChartSubscription final : public ChartSubscription, public std::enable_shared_from_this<IpcChartSubscription> {
 public:
  IpcChartSubscription(std::string subscriptionId, std::string mainWindowId, std::string windowId,
                       std::shared_ptr<WindowHost> host, std::shared_ptr<SubWindowIpcDispatcher> dispatcher)
      : subscriptionId_(std::move(subscriptionId)),
        mainWindowId_(std::move(mainWindowId)),
        windowId_(std::move(windowId)),
        host_(std::move(host)),
        dispatcher_(std::move(dispatcher)) {}

  // Separate from the constructor because weak_from_this() is empty until a shared_ptr owns the
  // object; called any earlier, the handlers would find no feed and drop their events. The
  // handlers hold the feed weakly, since the feed owns a share of the dispatcher and a strong
  // reference back would keep both alive. They call done even when the feed is gone, so the
  // dispatcher moves on without waiting for its timeout.
  void initHandler() {
    dispatcher_->ensureInitialized();
    const std::weak_ptr<IpcChartSubscription> self = weak_from_this();
    auto onCandle = [self](const Json& argument, Done done) {
      // The locked pointer keeps the feed alive for the whole call, even if a listener lets go of
      // the last other reference.
      if (auto s = self.lock()) s->handleCandleEvent(argument);
      done(nullptr);
    };
    candle_ = dispatcher_->registerHandler("new_candle", onCandle);
    indicators_ = dispatcher_->registerHandler("indicators_updated", onCandle);
    reconnected_ = dispatcher_->registerHandler("reconnected", [self](const Json& argument, Done done) {
      if (auto s = self.lock(); s && s->mine(argument) && s->onReconnected_) s->onReconnected_();
      done(nullptr);
    });
  }

  ChartEventStream& stream() override { return events_; }
  void setOnReconnected(std::function<void()> callback) override { onReconnected_ = std::move(callback); }
  void updateIndicator(const IndicatorSettings& settings) override {
    send("update_indicator", Json{{"windowId", windowId_}, {"indicator", settings.toMap()}}, "Failed to update indicator via IPC");
  }
  void updateIndicators(const std::vector<IndicatorSettings>& settings) override {
    Json list = Json::array();
    for (const auto& s : settings) list.push_back(s.toMap());
    send("update_indicators", Json{{"windowId", windowId_}, {"indicators", list}}, "Failed to update indicators via IPC");
  }
  // Nothing is sent: the main window's relay ends with the next subscription, the window's close
  // or a failed delivery.
  void close(std::function<void()> done = {}) override {
    // The flag goes up before the teardown, so a nested close or the later one from the destructor
    // skips it. The caller's callback still runs on every call.
    if (!closed_) {
      closed_ = true;
      dispatcher_->unregisterHandler("new_candle", candle_);
      dispatcher_->unregisterHandler("indicators_updated", indicators_);
      dispatcher_->unregisterHandler("reconnected", reconnected_);
      events_.close();
    }
    if (done) done();
  }
  ~IpcChartSubscription() override { close(); }

 private:
  // Calls without a subscription id are the window's in general; others name their feed.
  bool mine(const Json& argument) const {
    // For the feed "w1:2", an argument with no id is accepted, one with "w1:3" is refused, and so
    // is an id that is not a string.
    if (!argument.is_object()) return true;
    const auto it = argument.find("subscriptionId");
    return it == argument.end() || (it->is_string() && it->get<std::string>() == subscriptionId_);
  }

  // One event, or a batch {"events": [...]} heard in its order; a malformed event is skipped
  // without losing the ones around it.
  void handleCandleEvent(const Json& argument) {
    if (!argument.is_object()) {
      AppLog::w("Error parsing chart stream event via IPC", kIpcStreamingTag, "A chart stream event must be a map");
      return;
    }
    if (!mine(argument)) return;
    const auto batch = argument.find("events");
    if (batch == argument.end()) {
      // The argument is const and is read by the handlers after this one, so the id is removed
      // from a copy. In a batch the id stands beside "events", and the single events are passed on
      // as they are.
      Json event = argument;
      event.erase("subscriptionId");
      addEvent(event);
      return;
    }
    if (!batch->is_array()) {
      AppLog::w("Error parsing chart stream event via IPC", kIpcStreamingTag, "\"events\" must be a list");
      return;
    }
    for (const Json& event : *batch) {
      if (closed_) return;  // a listener closed the feed
      addEvent(event);
    }
  }

  void addEvent(const Json& event) {
    try {
      if (!event.is_object()) throw TypeError("A chart stream event must be a map");
      events_.add(ChartStreamEvent::fromJson(event));
    } catch (const std::exception& error) {
      AppLog::w("Error parsing chart stream event via IPC", kIpcStreamingTag, std::string(error.what()));
    }
  }

  // The failure text is kept as a view until the answer arrives, so it must outlive this call;
  // string literals do. The callback does not capture the feed, which may be closed or gone by
  // then.
  void send(const std::string& name, Json argument, std::string_view failure) {
    host_->invokeMethod(mainWindowId_, name, argument, [failure](Outcome<Json> answer) {
      if (!answer) AppLog::w(failure, kIpcStreamingTag, errorText(answer.error()));
    });
  }

  std::string subscriptionId_;
  std::string mainWindowId_;
  std::string windowId_;
  std::shared_ptr<WindowHost> host_;
  std::shared_ptr<SubWindowIpcDispatcher> dispatcher_;
  ChartEventStream events_;
  std::function<void()> onReconnected_;
  std::uint64_t candle_ = 0, indicators_ = 0, reconnected_ = 0;
  bool closed_ = false;
};

}  // namespace

SubWindowIpcDispatcher::SubWindowIpcDispatcher(std::shared_ptr<WindowHost> host, EventLoop& loop)
    : host_(std::move(host)), loop_(loop) {}

SubWindowIpcDispatcher::~SubWindowIpcDispatcher() {
  // Only a dispatcher that installed its handler clears the window's slot; one that never got that
  // far leaves it untouched.
  if (installed_) host_->setMethodHandler(host_->currentWindowId(), {});
}

std::uint64_t SubWindowIpcDispatcher::registerHandler(const std::string& name, Handler handler) {
  const std::uint64_t id = ++lastId_;
  // The shared pointer lets a running call copy the list cheaply and keeps a handler alive while
  // it runs, even if it unregisters itself.
  handlers_[name].push_back(Registered{id, std::make_shared<const Handler>(std::move(handler))});
  ensureInitialized();
  return id;
}

// An unknown name or id is ignored. The name's entry goes with its last handler.
void SubWindowIpcDispatcher::unregisterHandler(const std::string& name, std::uint64_t id) {
  const auto it = handlers_.find(name);
  if (it == handlers_.end()) return;
  auto& list = it->second;
  const auto found = std::find_if(list.begin(), list.end(), [id](const Registered& r) { return r.id == id; });
  if (found != list.end()) list.erase(found);
  if (list.empty()) handlers_.erase(it);
}

std::size_t SubWindowIpcDispatcher::handlerCount(const std::string& name) const {
  const auto it = handlers_.find(name);
  return it == handlers_.end() ? 0 : it->second.size();
}

// The flag is set only after the host has accepted the handler. A failure is logged and not passed
// on, and the next call, such as the one in each registration, tries again.
void SubWindowIpcDispatcher::ensureInitialized() {
  if (installed_) return;
  try {
    const std::weak_ptr<int> alive = alive_;
    host_->setMethodHandler(host_->currentWindowId(), [this, alive](const std::string&, const std::string& name,
                                                                    const Json& argument, WindowHost::Reply reply) {
      // The host may still hold this closure after the dispatcher is gone; the expired token is
      // then answered with null before `this` is used.
      if (alive.expired()) {
        reply(Outcome<Json>::success(nullptr));
        return;
      }
      onMethodCall(name, argument, std::move(reply));
    });
    installed_ = true;
  } catch (const std::exception& error) {
    AppLog::w(std::string("Failed to initialize SubWindowIpcDispatcher: ") + error.what(), kIpcDispatcherTag);
  }
}

void SubWindowIpcDispatcher::onMethodCall(const std::string& name, const Json& argument, WindowHost::Reply reply) {
  const auto it = handlers_.find(name);
  if (it == handlers_.end() || it->second.empty()) {
    // A name without handlers is answered as a success with null, so the sender cannot tell it
    // from a handled call.
    reply(Outcome<Json>::success(nullptr));
    return;
  }
  // A copy of the list: handlers added or removed meanwhile do not change this call.
  auto call = std::make_shared<Call>(Call{it->second, name, &argument, std::nullopt, std::move(reply)});
  runFrom(call, 0);
}

// Runs the handlers strictly one after another: the next starts only when the one before has
// answered, failed or timed out. With three handlers the indexes 0, 1 and 2 run them and index 3
// sends the reply, which is a null success whatever the handlers reported. A handler that answers
// at once starts the next from inside its own call, so the calls nest.
void SubWindowIpcDispatcher::runFrom(const std::shared_ptr<Call>& call, std::size_t index) {
  if (index >= call->handlers.size()) {
    call->reply(Outcome<Json>::success(nullptr));
    return;
  }
  // Shared by the answer and the timeout of one handler. Whichever comes first sets the flag and
  // the other then does nothing, so the chain advances once per handler. The timer stays 0 until
  // one is scheduled, which tells an immediate answer that there is nothing to cancel.
  struct Step {
    bool finished = false;
    TimerId timer = 0;
  };
  auto step = std::make_shared<Step>();
  const std::weak_ptr<int> alive = alive_;
  auto next = [this, alive, step, call, index] {
    if (step->finished || alive.expired()) return;
    step->finished = true;
    runFrom(call, index + 1);
  };
  // An error is logged and counts as an answer, so one failing handler does not keep the later
  // ones from running. The flag is left for next() to set; setting it here would make next()
  // return without advancing.
  auto finish = [this, alive, step, call, next](std::exception_ptr error) {
    if (step->finished || alive.expired()) return;
    if (step->timer != 0) loop_.cancel(step->timer);
    if (error) AppLog::w("Error in IPC handler for " + call->name + ": " + errorText(error), kIpcDispatcherTag);
    next();
  };
  try {
    (*call->handlers[index].handler)(*call->argument, finish);
  } catch (...) {
    // A throw is handled like an answer with an error. If the handler had already answered before
    // throwing, the flag makes this call do nothing.
    finish(std::current_exception());
  }
  // A handler that answered at once needs no timer, and the handlers after it still read the
  // caller's argument; one that answers later gets its 3 s, and the argument is kept for the rest.
  if (step->finished || alive.expired()) return;
  // The caller's argument is only borrowed, so it must be copied before this function returns with
  // a handler still pending. The copy is made once per call, and the pointer then leads every
  // later handler to it.
  if (!call->kept) {
    call->kept = *call->argument;
    call->argument = &*call->kept;
  }
  // The timeout calls next() and not finish(), as a timer that has fired needs no cancelling. An
  // answer that comes after it is ignored.
  step->timer = loop_.schedule(kHandlerTimeout, [call, next] {
    AppLog::w("IPC handler for " + call->name + " timed out after 3s", kIpcDispatcherTag);
    next();
  });
}

IpcMarketStreamingRepository::IpcMarketStreamingRepository(std::string windowId, std::string mainWindowId,
                                                           BrokerEnvKey account, std::shared_ptr<WindowHost> host,
                                                           std::shared_ptr<SubWindowIpcDispatcher> dispatcher)
    : windowId_(std::move(windowId)),
      mainWindowId_(std::move(mainWindowId)),
      account_(account),
      host_(std::move(host)),
      dispatcher_(std::move(dispatcher)) {}

Subscription IpcMarketStreamingRepository::subscribeTrade(TradeStreamListener listener) {
  // No trade feed is relayed here: the listener hears the end before the empty subscription is
  // returned to the caller.
  if (listener.onDone) listener.onDone();
  return Subscription();
}

ChartSubscriptionPtr IpcMarketStreamingRepository::subscribeChartConsolidatedCandleData(
    CandleType candleType, const std::string& epic, const std::vector<IndicatorSettings>& indicators,
    Resolution resolution) {
  // Window "3" with feed number 7 gives "3:7". Events that carry this id reach this feed alone,
  // even when the window has others open.
  const std::string subscriptionId = windowId_ + ":" + std::to_string(dispatcher_->nextFeedNumber());
  Json list = Json::array();
  for (const auto& s : indicators) list.push_back(s.toMap());
  Json argument = {{"windowId", windowId_},
                   {"epic", epic},
                   {"scale", std::string(enumName(resolution))},
                   {"candleType", std::string(enumName(candleType))},
                   {"indicators", list},
                   {"subscriptionId", subscriptionId},
                   {"broker", std::string(enumName(account_.broker))},
                   {"isDemo", account_.isDemo}};
  auto subscription = std::make_shared<IpcChartSubscription>(subscriptionId, mainWindowId_, windowId_, host_, dispatcher_);
  // Handlers first, then the request: a candle relayed at once finds its handler.
  subscription->initHandler();
  // The feed is returned without waiting for the answer, so a failed request shows in the log and
  // not to the caller.
  host_->invokeMethod(mainWindowId_, "subscribe_chart", argument, [](Outcome<Json> answer) {
    if (!answer) AppLog::w("Failed to invoke subscribe_chart via IPC", kIpcStreamingTag, errorText(answer.error()));
  });
  return subscription;
}

// Passes the main window's answer on: a null exception pointer for success, otherwise the error
// unchanged after logging it. The failure line is held as a view until then, so pass a literal.
void IpcMarketStreamingRepository::call(const std::string& name, Json argument, std::string_view failureLine, Done done) {
  host_->invokeMethod(mainWindowId_, name, argument, [failureLine, done](Outcome<Json> answer) {
    if (!answer) {
      AppLog::w(failureLine, kIpcStreamingTag, errorText(answer.error()));
      done(answer.error());
      return;
    }
    done(nullptr);
  });
}

void IpcMarketStreamingRepository::launchStrategyHeadless(CandleType candleType, const std::string& epic,
                                                          Resolution resolution, const std::string& strategyId,
                                                          const std::string& userId, Done done) {
  call("launch_strategy_headless",
       Json{{"epic", epic},
            {"scale", std::string(enumName(resolution))},
            {"userId", userId},
            {"candleType", std::string(enumName(candleType))},
            {"strategyId", strategyId}},
       "Failed to launch strategy headless via IPC", std::move(done));
}

void IpcMarketStreamingRepository::controlStrategy(StrategyControlAction action, const std::string& strategyId,
                                                   Done done) {
  // Every action other than resume and pause is sent as "STOP".
  const char* name = action == StrategyControlAction::resume ? "RESUME" : action == StrategyControlAction::pause ? "PAUSE" : "STOP";
  call("control_strategy", Json{{"strategyId", strategyId}, {"action", name}}, "Failed to control strategy via IPC",
       std::move(done));
}

void IpcMarketStreamingRepository::setTradingExecutionDisabled(bool disabled, Done done) {
  // Answers like call(), but logs a failure as an error, with the cause in the line itself, where
  // call() writes a warning.
  host_->invokeMethod(mainWindowId_, "set_trading_execution_disabled", Json{{"disabled", disabled}},
                      [done](Outcome<Json> answer) {
                        if (!answer) {
                          AppLog::e("Failed to toggle trading execution via IPC: " + errorText(answer.error()),
                                    "IpcMarketStreamingRepository", errorText(answer.error()));
                          done(answer.error());
                          return;
                        }
                        done(nullptr);
                      });
}

}  // namespace zedevid
