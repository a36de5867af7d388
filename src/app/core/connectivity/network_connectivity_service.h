#pragma once

// Whether the window is on line, from two signals: the machine's network interfaces (from the
// platform's monitor, behind `NetworkInterfaceMonitor`) and a HEAD probe that proves the route to
// the outside world (captive portals and dead links pass the first test and fail the second). It
// also notices flapping: three interface changes within 5 seconds, cleared 6 seconds after the last.
//
// The probe asks the backend first and, when that fails, the fallback host: so it tells a dead
// backend (`isBackendReachable` false while the internet route answers) from a dead internet. An
// interface list that never changes would hide a backend that went down, so the probe also runs
// every `probeInterval`, and the combined value is published whenever such a probe changes it.
//
// One service per window's state container. Everything runs on the window's loop; the probe's
// time-outs are loop timers, and stream events are delivered in a later loop task, after the step
// that published them. After `dispose` nothing is published.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/broadcast.h"
#include "app/core/network/http_service.h"
#include "domain/core/enum_traits.h"
#include "domain/core/event_loop.h"

namespace zedevid {

enum class NetworkInterfaceKind { bluetooth, wifi, ethernet, mobile, none, vpn, satellite, other };

template <>
struct EnumTraits<NetworkInterfaceKind> {
  static constexpr std::string_view typeName = "NetworkInterfaceKind";
  static constexpr std::array<std::string_view, 8> names{"bluetooth", "wifi", "ethernet", "mobile",
                                                         "none",      "vpn",  "satellite", "other"};
};

using InterfaceList = std::vector<NetworkInterfaceKind>;

// At least one interface that is not `none`.
bool interfacesAvailable(const InterfaceList& interfaces);
// "[wifi, vpn]".
std::string interfaceListText(const InterfaceList& interfaces);

// The platform's list of network interfaces and its changes.
class NetworkInterfaceMonitor {
 public:
  virtual ~NetworkInterfaceMonitor() = default;
  // The current list, or a failure.
  virtual void checkConnectivity(std::function<void(std::optional<InterfaceList> list, std::string error)> done) = 0;
  // Delivers a list only when it differs from the previous one; errors do not end the stream.
  virtual void listen(std::function<void(const InterfaceList&)> onChange, std::function<void(const std::string&)> onError) = 0;
  virtual void stopListening() = 0;
};

struct ConnectivityProbeSettings {
  // The backend's address; empty sends the probe to the DNS-over-HTTPS root.
  std::string backendUrl;
  // The fallback host (a public DNS-over-HTTPS root), asked when the backend does not answer.
  std::string dnsOverHttpsRoot = "https://dns.google";
  // An address on the hosted backend's own domain is probed at its REST root.
  std::string backendProviderDomain = "supabase.co";
  Duration probeTimeout = milliseconds(2500);
  // Between two probes while the interfaces stay as they are.
  Duration probeInterval = seconds(15);
};

// The configuration's keys of the probe settings (environment file or process environment).
inline constexpr const char* kProbeFallbackUrlKey = "ZEDEVID_PROBE_FALLBACK_URL";
inline constexpr const char* kBackendProviderDomainKey = "ZEDEVID_BACKEND_PROVIDER_DOMAIN";
inline constexpr const char* kProbeIntervalKey = "ZEDEVID_PROBE_INTERVAL_SECONDS";

// The probe settings of a configuration, read through `get` (absent and empty values keep the
// defaults; an interval that is not a whole number of seconds of at least 1 keeps its default, logged).
ConnectivityProbeSettings connectivityProbeSettings(const std::function<std::string(std::string_view key)>& get);

class NetworkConnectivityService {
 public:
  static constexpr Duration kFlappingWindow = seconds(5);
  static constexpr Duration kFlappingClear = seconds(6);
  static constexpr int kFlappingTransitions = 3;

  NetworkConnectivityService(NetworkInterfaceMonitor& monitor, HttpSender& probeSender, EventLoop& loop,
                             ConnectivityProbeSettings settings = {});
  ~NetworkConnectivityService();
  NetworkConnectivityService(const NetworkConnectivityService&) = delete;
  NetworkConnectivityService& operator=(const NetworkConnectivityService&) = delete;

  using BoolDone = std::function<void(bool)>;
  void checkPhysicalNetwork(BoolDone done);
  // The combined verdict of the route and the backend.
  void probeInternetAccess(BoolDone done);
  void pause();
  void resume();
  bool isPaused() const { return paused_; }

  // The combined value (interfaces up, route and backend reachable), after the first check and
  // after every interface change, changed or not, and after a periodic probe that changed it.
  Broadcast<bool>& onPhysicalNetworkChanged() { return status_; }
  Broadcast<bool>& onFlappingChanged() { return flapping_; }

  bool isPhysicalNetworkAvailable = true;
  bool isInternetReachable = true;
  // The backend answered the last probe (true without a backend address: nothing to ask).
  bool isBackendReachable = true;
  bool isFlapping = false;
  InterfaceList lastInterfaces{NetworkInterfaceKind::wifi};

  // The address the probe asks first.
  std::string probeTarget() const;
  void dispose();

 private:
  void performInitialCheck();
  void schedulePeriodicProbe();
  bool combined() const { return isPhysicalNetworkAvailable && isInternetReachable && isBackendReachable; }
  void handleConnectivityChange(const InterfaceList& interfaces);
  void emitStatus();
  void publishLater(Broadcast<bool>& stream, bool value);
  void head(const std::string& url, std::function<void(std::optional<int> status, std::string error)> done);
  void finishProbe(bool internet, bool backend, const BoolDone& done);

  NetworkInterfaceMonitor& monitor_;
  HttpSender& sender_;
  EventLoop& loop_;
  ConnectivityProbeSettings settings_;
  Broadcast<bool> status_;
  Broadcast<bool> flapping_;
  bool paused_ = false;
  bool disposed_ = false;
  std::vector<DateTime> changeTimes_;
  std::optional<TimerId> flappingClearTimer_;
  std::optional<TimerId> periodicTimer_;
  // The verdicts behind the value last published on `status_` (interfaces, route, backend): a
  // periodic probe publishes again only when one of them changed.
  std::optional<std::array<bool, 3>> published_;
  std::array<bool, 3> verdicts() const { return {isPhysicalNetworkAvailable, isInternetReachable, isBackendReachable}; }
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
