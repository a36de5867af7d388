/*
 * Runs the main window's side of the sub-window calls: build installs one call handler and one
 * window-list observer on the host, and handleCall sorts each incoming call by its name. A
 * subscribe call opens a feed whose events pass through relay into a queue per window, and
 * sendNext drains that queue one delivery at a time. The registry held as the notifier's state
 * ties these steps together: a window without an entry gets nothing relayed, and its orders are
 * refused. Callbacks that can outlive the manager hold a weak token and test it before they touch
 * a member.
 */
#include "app/features/market_data/application/multi_window_manager.h"

#include <algorithm>
#include <exception>

#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/domain/window_messages.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kMultiWindowManagerTag = "MultiWindowManager";

namespace wm = window_messages;

// The account a call names by "broker" and "isDemo" (demo unless false).
std::optional<BrokerEnvKey> accountOf(const Json& a) {
  const auto broker = wm::textOf(a, "broker");
  const auto named = broker ? enumFromName<SupportedBroker>(*broker) : std::nullopt;
  if (!named) return std::nullopt;
  const auto demo = a.find("isDemo");
  // Only a real boolean false selects the live account: a missing "isDemo", the number 0 or the
  // text "false" all give demo.
  return BrokerEnvKey{*named, demo == a.end() || !demo->is_boolean() || demo->get<bool>()};
}

// A host of one window: the main window, which cannot open others.
class SingleWindowHost final : public WindowHost {
 public:
  std::string currentWindowId() const override { return kMainWindowId; }
  void createWindow(const std::string&, std::function<void(Outcome<std::string>)> done) override {
    done(Outcome<std::string>::failure(
        std::make_exception_ptr(GeneralException("This window cannot open other windows"))));
  }
  void showWindow(const std::string& windowId, std::function<void(Outcome<bool>)> done) override {
    if (windowId == kMainWindowId) {
      done(Outcome<bool>::success(true));
    } else {
      done(Outcome<bool>::failure(std::make_exception_ptr(GeneralException("No window " + windowId))));
    }
  }
  std::vector<std::string> windowIds() const override { return {kMainWindowId}; }
  // The list of one window never changes, so the callback is dropped, and 0 is an id that
  // cancelWindowsChanged can ignore.
  std::uint64_t onWindowsChanged(std::function<void()>) override { return 0; }
  void cancelWindowsChanged(std::uint64_t) override {}
  void setMethodHandler(const std::string&, MethodHandler handler) override { handler_ = std::move(handler); }
  // A call to the main window loops straight back into its own handler, on the caller's stack and
  // with the main window as sender. An unknown window, or no handler installed, is answered with a
  // failure, so the reply is still called.
  void invokeMethod(const std::string& windowId, const std::string& name, const Json& argument, Reply reply) override {
    if (windowId != kMainWindowId || !handler_) {
      reply(Outcome<Json>::failure(std::make_exception_ptr(GeneralException("No window " + windowId))));
      return;
    }
    handler_(kMainWindowId, name, argument, std::move(reply));
  }

 private:
  MethodHandler handler_;
};

Outcome<Json> noReply() { return Outcome<Json>::success(nullptr); }

// Stops one relayed feed. The listener closes first so that no further event can reach the queue,
// then what still waits is dropped, then the feed itself closes. The pointers are tested because
// an entry may lack any of them.
void closeRegistryEntry(const SubWindowRegistryEntry& entry) {
  if (entry.listener) entry.listener->close();
  if (entry.outbox) entry.outbox->queued.clear();
  if (entry.subscription) entry.subscription->close();
}

}  // namespace

std::string workspaceWindowArguments(const std::string& mainWindowId, const std::string& brokerName, bool isDemo,
                                     const std::optional<std::string>& profileId) {
  Json arguments = Json::object();
  arguments["windowType"] = "workspace";
  arguments["mainWindowId"] = mainWindowId;
  arguments["broker"] = brokerName;
  arguments["isDemo"] = isDemo;
  if (profileId) arguments["profileId"] = *profileId;
  return encodeJson(arguments);
}

const Provider<std::shared_ptr<WindowHost>> windowHostProvider(
    "windowHostProvider", [](Ref&) -> std::shared_ptr<WindowHost> { return std::make_shared<SingleWindowHost>(); },
    Lifetime::keepAlive);

const Provider<AccountOrderPlacer> accountOrderPlacerProvider(
    "accountOrderPlacerProvider", [](Ref&) { return AccountOrderPlacer(); }, Lifetime::keepAlive);

SubWindowRegistry MultiWindowManager::build(Ref& ref) {
  // A rebuild first undoes the previous build, so handlers are not installed twice and the old
  // feeds close. On the first build listening_ is still false and this does nothing.
  dispose(true);
  container_ = &ref.container();
  host_ = ref.read(windowHostProvider);
  windowId_ = host_->currentWindowId();
  // The host may keep these callbacks longer than the manager lives. The weak token lets them
  // notice that and return before they use the captured this; a call arriving then is still
  // answered, with no value.
  const std::weak_ptr<void> alive = aliveToken();
  host_->setMethodHandler(windowId_, [this, alive](const std::string& sender, const std::string& name,
                                                   const Json& argument, WindowHost::Reply reply) {
    if (alive.expired()) {
      reply(noReply());
      return;
    }
    handleCall(sender, name, argument, std::move(reply));
  });
  windowsListener_ = host_->onWindowsChanged([this, alive] {
    if (!alive.expired()) onWindowsChanged();
  });
  listening_ = true;
  ref.onDispose([this] { dispose(true); });
  return {};
}

// The entry's disposal has run by now; this only covers a container torn down without it.
MultiWindowManager::~MultiWindowManager() { dispose(false); }

// Runs once per build: listening_ is cleared first, so the destructor after a normal disposal
// finds nothing left to do. The destructor passes false, which leaves the notifier's state
// untouched at that point; hasState covers a disposal that comes before build has returned its
// first registry.
void MultiWindowManager::dispose(bool closeFeeds) {
  if (!listening_) return;
  listening_ = false;
  host_->cancelWindowsChanged(windowsListener_);
  host_->setMethodHandler(windowId_, {});
  if (closeFeeds && hasState()) {
    for (const auto& [id, entry] : state()) closeRegistryEntry(entry);
  }
}

MarketStreamingRepositoryPtr MultiWindowManager::streaming() {
  return container_->read(marketStreamingRepositoryProvider);
}

// A call that names no broker, or one whose name is unknown, falls back to the repository that
// streaming() returns.
MarketStreamingRepositoryPtr MultiWindowManager::streamingFor(const Json& a) {
  const auto account = accountOf(a);
  if (!account) return streaming();
  return container_->read(marketStreamingRepositoryFamily(*account));
}

void openWorkspaceWindowOn(const std::shared_ptr<WindowHost>& host, const std::string& mainWindowId,
                           const std::string& brokerName, bool isDemo, const std::optional<std::string>& profileId,
                           std::function<void(Outcome<std::string>)> done) {
  const std::string arguments = workspaceWindowArguments(mainWindowId, brokerName, isDemo, profileId);
  // The callback holds the host by shared pointer, so it is still there to show the window once
  // creation has finished. An empty done is allowed and tested on both paths. When showing fails,
  // done gets that error in place of the new id.
  host->createWindow(arguments, [host, done = std::move(done)](Outcome<std::string> created) {
    if (!created) {
      if (done) done(std::move(created));
      return;
    }
    const std::string id = created.value();
    host->showWindow(id, [id, done](Outcome<bool> shown) {
      if (!done) return;
      done(shown ? Outcome<std::string>::success(id) : Outcome<std::string>::failure(shown.error()));
    });
  });
}

void MultiWindowManager::openWorkspaceWindow(const std::string& brokerName, bool isDemo,
                                             const std::optional<std::string>& profileId,
                                             std::function<void(Outcome<std::string>)> done) {
  openWorkspaceWindowOn(host_, host_->currentWindowId(), brokerName, isDemo, profileId, std::move(done));
}

// Sorts a call by name and answers it in one of three ways: calls handled here reply at once,
// market calls reply from their completion through passOn, and orders hand the reply to
// placeTrade. Arguments are read before the action they belong to, so a malformed one throws into
// the catch below and becomes a failed reply.
void MultiWindowManager::handleCall(const std::string& sender, const std::string& name, const Json& argument,
                                    WindowHost::Reply reply) {
  // Guarded: a call that does not hold what its name requires fails before anything is done.
  auto failed = [&reply](std::exception_ptr error) { reply(Outcome<Json>::failure(std::move(error))); };
  // Builds the completion for a market call: an error is logged under the given line and returned
  // as the failure, a null error becomes a reply without a value. It copies reply, so the catch
  // below can still use the original. The line is kept as a view until the answer comes, so it
  // must be text that lives that long, such as a literal.
  auto passOn = [reply](std::string_view line) {
    return [reply, line](std::exception_ptr error) {
      if (error) {
        AppLog::e(line, kMultiWindowManagerTag, errorText(error));
        reply(Outcome<Json>::failure(error));
      } else {
        reply(noReply());
      }
    };
  };
  try {
    if (name == "subscribe_chart") {
      handleSubscribeChart(sender, wm::argumentMap(argument));
      reply(noReply());
    } else if (name == "unsubscribe_chart") {
      handleUnsubscribeChart(sender);
      reply(noReply());
    } else if (name == "update_indicator") {
      const Json& a = wm::argumentMap(argument);
      const auto it = a.find("indicator");
      if (it == a.end() || !it->is_object()) throw TypeError("\"indicator\" must be a map");
      const IndicatorSettings settings = IndicatorSettings::fromMap(*it);
      // The settings are parsed before the lookup, so malformed ones fail even for a window
      // without a feed. Well-formed ones from such a window change nothing and are still answered
      // without a value.
      if (const auto entry = state().find(sender); entry != state().end()) entry->second.subscription->updateIndicator(settings);
      reply(noReply());
    } else if (name == "update_indicators") {
      const auto list = wm::indicatorsOf(wm::listOf(wm::argumentMap(argument), "indicators", true));
      if (const auto entry = state().find(sender); entry != state().end()) entry->second.subscription->updateIndicators(list);
      reply(noReply());
    } else if (name == "place_trade" || name == "place_otc_order") {
      // The reply is moved away here, so the catch below could no longer use it. placeTrade
      // therefore catches its own exceptions and answers them itself.
      placeTrade(sender, argument, std::move(reply));
    } else if (name == "launch_strategy_headless") {
      const Json& a = wm::argumentMap(argument);
      const std::string epic = wm::requiredText(a, "epic");
      const Resolution resolution = wm::resolutionOf(a);
      const std::string userId = wm::requiredText(a, "userId");
      const CandleType candleType = wm::candleTypeOf(a, CandleType::bid);
      const std::string strategyId = wm::requiredText(a, "strategyId");
      streaming()->launchStrategyHeadless(candleType, epic, resolution, strategyId, userId,
                                          passOn("IPC Headless strategy launch failed"));
    } else if (name == "control_strategy") {
      const Json& a = wm::argumentMap(argument);
      const std::string strategyId = wm::requiredText(a, "strategyId");
      streaming()->controlStrategy(wm::controlActionOf(a), strategyId, passOn("IPC Control strategy failed"));
    } else if (name == "set_trading_execution_disabled") {
      const Json& a = wm::argumentMap(argument);
      const auto it = a.find("disabled");
      if (it == a.end() || !it->is_boolean()) throw TypeError("\"disabled\" must be a boolean");
      streaming()->setTradingExecutionDisabled(it->get<bool>(), passOn("IPC Toggle trading execution failed"));
    } else if (name == "modify_position") {
      const Json& a = wm::argumentMap(argument);
      const std::string dealId = wm::textOf(a, "dealId").value_or("");
      // An absent or null level means none was given and becomes an empty optional, while text
      // such as "1.25" throws instead of being converted.
      auto level = [&a](const char* key) -> std::optional<double> {
        const auto it = a.find(key);
        if (it == a.end() || it->is_null()) return std::nullopt;
        if (!it->is_number()) throw TypeError(std::string("\"") + key + "\" must be a number");
        return it->get<double>();
      };
      const auto stop = level("stopPrice");
      const auto limit = level("limitPrice");
      auto done = passOn("IPC Modify Position failed");
      container_->read(marketsServiceProvider)
          ->modifyPosition(dealId, UpdatePositionRequest(limit, stop),
                           [done](Outcome<PositionResponse> answer) { done(answer.error()); });
    } else if (name == "sync_drawings") {
      syncDrawings(sender, wm::argumentMap(argument));
      reply(noReply());
    } else {
      // "open_strategy_builder", "hide_strategy_panels" (no workspace screen yet) and unknown names.
      reply(noReply());
    }
  } catch (...) {
    failed(std::current_exception());
  }
}

// Opens the feed of one window and records it. The required arguments are read before the old feed
// is closed, so a call that fails on them leaves a running feed as it was.
void MultiWindowManager::handleSubscribeChart(const std::string& windowId, const Json& a) {
  const std::string epic = wm::requiredText(a, "epic");
  const Resolution resolution = wm::resolutionOf(a);
  const CandleType candleType = wm::candleTypeOf(a, CandleType::bid);
  const auto indicators = wm::indicatorsOf(wm::listOf(a, "indicators", true));
  // A window has one feed at a time. Closing the old entry also empties its queue, so its waiting
  // events are not sent under the new subscription id.
  if (const auto old = state().find(windowId); old != state().end()) closeRegistryEntry(old->second);
  const std::string subscriptionId = wm::textOf(a, "subscriptionId").value_or("");
  auto subscription = streamingFor(a)->subscribeChartConsolidatedCandleData(candleType, epic, indicators, resolution);
  const std::weak_ptr<void> alive = aliveToken();
  ChartStreamListener relayed;
  relayed.onEvent = [this, alive, windowId](const ChartStreamEvent& event) {
    if (alive.expired()) return;
    RelayOutbox::Call call{"new_candle", event.toJson(), std::nullopt};
    // Only candle updates get a bar and can be merged later. Every other event keeps an empty bar,
    // is queued as it is, and stops the search in relay from passing it.
    if (const auto* candle = event.as<NewCandleEvent>()) call.bar = candle->response.candle().openTime().millisecondsSinceEpoch();
    relay(windowId, std::move(call));
  };
  // A feed that gives up says so in the sub-window too, instead of falling silent.
  relayed.onError = [this, alive, windowId](const AppExceptionPtr& error) {
    if (alive.expired()) return;
    // The error travels as a "new_candle" call holding an error event, so it keeps its place in
    // the queue behind the candles that came before it. Without a bar, no later candle can
    // overwrite it.
    relay(windowId, RelayOutbox::Call{"new_candle",
                                      ChartStreamEvent(ErrorStreamEvent{error ? error->toString() : "Unknown error"}).toJson(),
                                      std::nullopt});
  };
  auto listener = std::make_shared<Subscription>(subscription->stream().listen(std::move(relayed)));
  // The sub-window hears of a reconnection before the first event after it.
  subscription->setOnReconnected([this, alive, windowId, subscriptionId] {
    if (alive.expired()) return;
    Json argument = Json::object();
    if (!subscriptionId.empty()) argument["subscriptionId"] = subscriptionId;
    relay(windowId, RelayOutbox::Call{"reconnected", std::move(argument), std::nullopt});
  });
  // The registry is copied, changed and set as a whole. Its entries hold feed, listener and outbox
  // by shared pointer, so the copies made here refer to the same queues and the other windows'
  // deliveries go on undisturbed.
  SubWindowRegistry next = state();
  // The outbox is new for each subscription, and sendNext relies on that to recognise an answer
  // that belongs to an earlier feed of the same window.
  next[windowId] = SubWindowRegistryEntry{windowId, epic, subscription, listener, std::make_shared<RelayOutbox>(),
                                          subscriptionId, accountOf(a)};
  setState(std::move(next));
}

void MultiWindowManager::relay(const std::string& windowId, RelayOutbox::Call call) {
  const auto it = state().find(windowId);
  if (it == state().end()) return;
  RelayOutbox& outbox = *it->second.outbox;
  // An update replaces a queued one of its bar, but never moves ahead of a queued call of another
  // kind (a reconnection stays before the events that follow it). Bars queue oldest first, so the
  // search ends at the first older bar: a backlog of new bars costs one step each, not the backlog.
  if (call.bar) {
    // Walks from the newest call backwards. With bars 10:00 and 10:01 queued, an update of 10:01
    // replaces the last one, an update of 10:00 passes 10:01 and replaces the first, and a new bar
    // 10:02 stops at 10:01 and is appended.
    for (auto it = outbox.queued.rbegin(); it != outbox.queued.rend() && it->bar; ++it) {
      if (*it->bar == *call.bar) {
        it->argument = std::move(call.argument);
        ++outbox.replaced;
        // Returning without sendNext is enough: a call stays queued only while a delivery is in
        // flight, and the answer to that delivery sends the rest.
        return;
      }
      if (*it->bar < *call.bar) break;
    }
  }
  outbox.queued.push_back(std::move(call));
  sendNext(windowId);
}

// Sends the next delivery unless one is still unanswered. Both relay and the answer callback call
// it, so the first event goes out at once and each answer pulls the next batch.
void MultiWindowManager::sendNext(const std::string& windowId) {
  const auto it = state().find(windowId);
  if (it == state().end()) return;
  // A copy of the shared pointer, because the entry can be erased or replaced before the answer
  // arrives and the callback still has to clear inFlight.
  auto outbox = it->second.outbox;
  if (outbox->inFlight || outbox->queued.empty()) return;
  RelayOutbox::Call call;
  std::size_t events = 0;
  if (outbox->queued.front().name == "new_candle") {
    // The backlog of events up to the next call of another kind, as one delivery.
    Json list = Json::array();
    auto& items = list.get_ref<Json::array_t&>();
    items.reserve(std::min(outbox->queued.size(), RelayOutbox::kMaxBatch));
    // With 600 events queued before a "reconnected", the first delivery takes 512, the second the
    // other 88, and the third is the "reconnected" alone.
    while (!outbox->queued.empty() && outbox->queued.front().name == "new_candle" &&
           items.size() < RelayOutbox::kMaxBatch) {
      items.push_back(std::move(outbox->queued.front().argument));
      outbox->queued.pop_front();
    }
    events = items.size();
    call.name = "new_candle";
    call.argument = Json::object();
    if (!it->second.subscriptionId.empty()) call.argument["subscriptionId"] = it->second.subscriptionId;
    call.argument["events"] = std::move(list);
  } else {
    call = std::move(outbox->queued.front());
    outbox->queued.pop_front();
  }
  // Set before the call because a host may answer on the same stack, as the single-window host
  // can. Set afterwards, it would overwrite the reset made by that answer and the queue would
  // stand still.
  outbox->inFlight = true;
  const std::weak_ptr<void> alive = aliveToken();
  host_->invokeMethod(windowId, call.name, call.argument, [this, alive, windowId, outbox, events](Outcome<Json> answer) {
    outbox->inFlight = false;
    if (alive.expired()) return;
    const auto current = state().find(windowId);
    // A late answer to a closed or replaced feed ends here. Without the outbox comparison, its
    // failure would unsubscribe the window's new feed.
    if (current == state().end() || current->second.outbox != outbox) return;
    if (!answer) {
      AppLog::w("Failed to send new candle to window " + windowId + " (likely closed)", kMultiWindowManagerTag,
                errorText(answer.error()));
      // One failed delivery ends the feed: the entry goes and the queue is dropped, with no retry.
      // The window has to subscribe again to receive more.
      handleUnsubscribeChart(windowId);
      return;
    }
    ++outbox->delivered;
    // A batch of three candles adds one to delivered and three here; a "reconnected" adds one and
    // none.
    outbox->eventsDelivered += events;
    sendNext(windowId);
  });
}

// Places an order for a window that has a registry entry, and only for the epic it subscribed to.
// The refusals are thrown and meet in the catch below, which logs them and sends the failed reply.
void MultiWindowManager::placeTrade(const std::string& sender, const Json& argument, WindowHost::Reply reply) {
  auto fail = [&reply](std::exception_ptr error) {
    AppLog::e("IPC Place Trade failed", kMultiWindowManagerTag, errorText(error));
    reply(Outcome<Json>::failure(std::move(error)));
  };
  try {
    const Json& a = wm::argumentMap(argument);
    const auto entry = state().find(sender);
    if (entry == state().end()) {
      AppLog::w("Unauthorized IPC trade request from unregistered window: " + sender, kMultiWindowManagerTag);
      throw PermissionException();
    }
    // A missing epic becomes empty text, which then fails the comparison with the epic the window
    // registered.
    const std::string epic = wm::textOf(a, "epic").value_or("");
    if (!entry->second.epic.empty() && entry->second.epic != epic) {
      AppLog::w("IPC Trade epic mismatch: requested " + epic + " but window registered for " + entry->second.epic,
                kMultiWindowManagerTag);
      throw InvalidArgumentException();
    }
    const CreatePositionRequest request = wm::tradeRequestOf(a, epic);
    // The account comes from the subscription, not from the order's own arguments. A window that
    // named none gets the workspace account active at the time of the order.
    std::optional<BrokerEnvKey> account = entry->second.account;
    if (!account) {
      const auto active = container_->read(activeWorkspaceAccountProvider);
      account = active ? active->key() : BrokerEnvKey{};
    }
    const AccountOrderPlacer place = container_->read(accountOrderPlacerProvider);
    if (!place) throw UnavailableException();
    // The callback takes a copy of reply, since the order is answered later and the catch below
    // still needs the original if placing throws.
    place(*container_, *account, request, [reply](OtcOrderResult result) {
      if (result.ok) return reply(noReply());
      // A refusal of the checks keeps its own text in the sub-window's ticket.
      std::exception_ptr error =
          result.error ? result.error : std::make_exception_ptr(GeneralException(result.message.value_or("")));
      AppLog::e("IPC Place Trade failed", kMultiWindowManagerTag, errorText(error));
      reply(Outcome<Json>::failure(std::move(error)));
    });
  } catch (...) {
    fail(std::current_exception());
  }
}

// Passes a drawing change to the other windows registered for the same epic. The sender is left
// out because the change came from there.
void MultiWindowManager::syncDrawings(const std::string& sender, const Json& a) {
  const std::string epic = wm::textOf(a, "epic").value_or("");
  const Json drawings = wm::listOf(a, "drawings", false);
  if (epic.empty()) return;
  for (const auto& [id, entry] : state()) {
    if (entry.epic != epic || id == sender) continue;
    // The id is copied into the callback, as the registry entry it comes from may be gone by the
    // time of the answer. A failure here is only logged and, unlike a failed feed delivery, does
    // not end that window's feed.
    host_->invokeMethod(id, "drawings_updated", Json{{"epic", epic}, {"drawings", drawings}}, [windowId = id](Outcome<Json> answer) {
      if (!answer) {
        AppLog::d("Failed to notify sub-window " + windowId + " of updated drawings: " + errorText(answer.error()),
                  kMultiWindowManagerTag);
      }
    });
  }
}

void MultiWindowManager::handleUnsubscribeChart(const std::string& windowId) {
  const auto it = state().find(windowId);
  if (it == state().end()) return;
  // The entry is copied because setState replaces the map it points into. The registry is updated
  // before the feed is closed, so anything that closing sets off already finds the window
  // unregistered. Calling this for an unknown window does nothing.
  const SubWindowRegistryEntry entry = it->second;
  SubWindowRegistry next = state();
  next.erase(windowId);
  setState(std::move(next));
  closeRegistryEntry(entry);
}

void MultiWindowManager::onWindowsChanged() {
  try {
    const auto open = host_->windowIds();
    // The ids are collected first because handleUnsubscribeChart replaces the registry, which must
    // not happen while the loop walks it.
    std::vector<std::string> gone;
    for (const auto& [id, entry] : state()) {
      if (std::find(open.begin(), open.end(), id) == open.end()) gone.push_back(id);
    }
    for (const auto& id : gone) handleUnsubscribeChart(id);
  } catch (const std::exception& error) {
    AppLog::w(std::string("Error in multi-window list observer: ") + error.what(), kMultiWindowManagerTag);
  }
}

const NotifierProvider<MultiWindowManager> multiWindowManagerProvider("multiWindowManagerProvider",
                                                                      Lifetime::keepAlive);

}  // namespace zedevid
