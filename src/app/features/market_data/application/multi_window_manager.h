#pragma once

// The main window's side of its workspace sub-windows: it opens them with their start arguments,
// answers the calls they send and keeps the registry of the sub-windows that receive a relayed
// market feed. The entry is created by the first read after the main window's first frame, which
// installs the main window's call handler and its observer of the window list; disposing the
// entry removes both and closes every relayed feed.
//
// What a call does in the market (relayed feeds, orders, strategy commands, drawings) belongs to
// the market and streaming screens, which plug in through `Requests`; until they do, such calls
// fail, so a sub-window never takes an order or a launch for done. Calls of unknown names are
// answered with no value. Everything runs on the main window's loop.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/windows/window_host.h"

namespace zedevid {

// A live feed relayed to one sub-window; closing it ends the relay.
class RelayedFeed {
 public:
  virtual ~RelayedFeed() = default;
  virtual void close() = 0;
};

struct SubWindowRegistryEntry {
  std::string windowId;
  std::string epic;
  std::shared_ptr<RelayedFeed> feed;
  bool operator==(const SubWindowRegistryEntry&) const = default;
};

using SubWindowRegistry = std::map<std::string, SubWindowRegistryEntry>;

// The arguments text of a workspace window: {"windowType": "workspace", "mainWindowId", "broker",
// "isDemo", "profileId" (only when given)}, keys in this order.
std::string workspaceWindowArguments(const std::string& mainWindowId, const std::string& brokerName, bool isDemo,
                                     const std::optional<std::string>& profileId);

// The host of the window; the container of a window without one gets a host that knows only the
// main window and cannot open others.
extern const Provider<std::shared_ptr<WindowHost>> windowHostProvider;

class MultiWindowManager : public Notifier<SubWindowRegistry> {
 public:
  // The market side of the calls: subscribes a sub-window's feed ("subscribe_chart") or carries
  // out any other call of the message table. Replies as the host's handlers do.
  struct Requests {
    std::function<void(const std::string& windowId, const Json& argument,
                       std::function<void(Outcome<std::shared_ptr<RelayedFeed>>)>)>
        subscribeChart;
    std::function<void(const std::string& name, const Json& argument, WindowHost::Reply)> handle;
  };

  SubWindowRegistry build(Ref& ref) override;
  ~MultiWindowManager() override;
  void setRequests(Requests requests) { requests_ = std::move(requests); }

  // Creates the window hidden, then shows it; `done` gets the new window's id or the host's failure.
  void openWorkspaceWindow(const std::string& brokerName, bool isDemo, const std::optional<std::string>& profileId,
                           std::function<void(Outcome<std::string>)> done = {});

  // One incoming call, as the installed handler receives it.
  void handleCall(const std::string& name, const Json& argument, WindowHost::Reply reply);
  void handleUnsubscribeChart(const std::string& windowId);

 private:
  void onWindowsChanged();
  void dispose(bool closeFeeds);

  std::shared_ptr<WindowHost> host_;
  std::string windowId_;
  std::uint64_t windowsListener_ = 0;
  bool listening_ = false;
  Requests requests_;
};

extern const NotifierProvider<MultiWindowManager> multiWindowManagerProvider;

}  // namespace zedevid
