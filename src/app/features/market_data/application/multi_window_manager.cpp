#include "app/features/market_data/application/multi_window_manager.h"

#include <algorithm>
#include <exception>
#include <set>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kMultiWindowManagerTag = "MultiWindowManager";

// The calls whose effect lies in the market side (relayed feeds, orders, strategies, drawings).
const std::set<std::string>& marketCalls() {
  static const std::set<std::string> names{"subscribe_chart",        "update_indicator",     "update_indicators",
                                           "place_trade",            "place_otc_order",      "launch_strategy_headless",
                                           "control_strategy",       "open_strategy_builder", "hide_strategy_panels",
                                           "sync_drawings",          "modify_position",
                                           "set_trading_execution_disabled"};
  return names;
}

// The call's window id: the text form of a non-null "windowId" of a map argument.
std::optional<std::string> windowIdOf(const Json& argument) {
  if (!argument.is_object()) return std::nullopt;
  const auto it = argument.find("windowId");
  if (it == argument.end() || it->is_null()) return std::nullopt;
  return it->is_string() ? it->get<std::string>() : encodeJson(*it);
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
  std::uint64_t onWindowsChanged(std::function<void()>) override { return 0; }
  void cancelWindowsChanged(std::uint64_t) override {}
  void setMethodHandler(const std::string&, MethodHandler handler) override { handler_ = std::move(handler); }
  void invokeMethod(const std::string& windowId, const std::string& name, const Json& argument, Reply reply) override {
    if (windowId != kMainWindowId || !handler_) {
      reply(Outcome<Json>::failure(std::make_exception_ptr(GeneralException("No window " + windowId))));
      return;
    }
    handler_(name, argument, std::move(reply));
  }

 private:
  MethodHandler handler_;
};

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

SubWindowRegistry MultiWindowManager::build(Ref& ref) {
  dispose(true);
  host_ = ref.read(windowHostProvider);
  windowId_ = host_->currentWindowId();
  const std::weak_ptr<void> alive = aliveToken();
  host_->setMethodHandler(windowId_, [this, alive](const std::string& name, const Json& argument, WindowHost::Reply reply) {
    if (alive.expired()) {
      reply(Outcome<Json>::success(nullptr));
      return;
    }
    handleCall(name, argument, std::move(reply));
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

void MultiWindowManager::dispose(bool closeFeeds) {
  if (!listening_) return;
  listening_ = false;
  host_->cancelWindowsChanged(windowsListener_);
  host_->setMethodHandler(windowId_, {});
  if (closeFeeds && hasState()) {
    for (const auto& [id, entry] : state()) {
      if (entry.feed) entry.feed->close();
    }
  }
}

void MultiWindowManager::openWorkspaceWindow(const std::string& brokerName, bool isDemo,
                                             const std::optional<std::string>& profileId,
                                             std::function<void(Outcome<std::string>)> done) {
  const std::string arguments = workspaceWindowArguments(host_->currentWindowId(), brokerName, isDemo, profileId);
  auto host = host_;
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

void MultiWindowManager::handleCall(const std::string& name, const Json& argument, WindowHost::Reply reply) {
  const auto windowId = windowIdOf(argument);
  if (name == "unsubscribe_chart") {
    if (windowId) handleUnsubscribeChart(*windowId);
    reply(Outcome<Json>::success(nullptr));
    return;
  }
  if (marketCalls().count(name) == 0) {
    reply(Outcome<Json>::success(nullptr));
    return;
  }
  if (name == "subscribe_chart" && requests_.subscribeChart) {
    if (!windowId) {
      reply(Outcome<Json>::success(nullptr));
      return;
    }
    const std::weak_ptr<void> alive = aliveToken();
    requests_.subscribeChart(*windowId, argument,
                             [this, alive, id = *windowId, argument, reply](Outcome<std::shared_ptr<RelayedFeed>> feed) {
                               if (!feed) {
                                 reply(Outcome<Json>::failure(feed.error()));
                                 return;
                               }
                               if (alive.expired()) {
                                 if (feed.value()) feed.value()->close();
                                 reply(Outcome<Json>::success(nullptr));
                                 return;
                               }
                               SubWindowRegistry next = state();
                               if (const auto old = next.find(id); old != next.end() && old->second.feed) {
                                 old->second.feed->close();
                               }
                               const auto epic = argument.find("epic");
                               next[id] = SubWindowRegistryEntry{
                                   id, epic != argument.end() && epic->is_string() ? epic->get<std::string>() : "",
                                   feed.value()};
                               setState(std::move(next));
                               reply(Outcome<Json>::success(nullptr));
                             });
    return;
  }
  if (name != "subscribe_chart" && requests_.handle) {
    requests_.handle(name, argument, std::move(reply));
    return;
  }
  AppLog::w("Call \"" + name + "\" from window " + windowId.value_or("null") + " cannot be served by this build",
            kMultiWindowManagerTag);
  reply(Outcome<Json>::failure(
      std::make_exception_ptr(GeneralException("The main window cannot serve \"" + name + "\" yet"))));
}

void MultiWindowManager::handleUnsubscribeChart(const std::string& windowId) {
  const auto it = state().find(windowId);
  if (it == state().end()) return;
  if (it->second.feed) it->second.feed->close();
  SubWindowRegistry next = state();
  next.erase(windowId);
  setState(std::move(next));
}

void MultiWindowManager::onWindowsChanged() {
  try {
    const auto open = host_->windowIds();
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
