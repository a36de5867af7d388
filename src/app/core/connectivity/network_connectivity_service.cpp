/*
 * Combines interface changes and HEAD probes into one online verdict and a separate flapping
 * signal, both published through the event loop. The first check, an interface change or the
 * periodic timer starts a round: interfaces are judged first, and a probe follows only if one is
 * up. finishProbe then stores the route and backend verdicts, emitStatus publishes, and the timer
 * is armed again. Callbacks hold a weak reference to alive_ and test it before touching the
 * object, since requests and posted tasks can outlive it.
 */
#include "app/core/connectivity/network_connectivity_service.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kNetworkConnectivityServiceTag = "NetworkConnectivityService";
}

// The backend address and the probe time-out are not read here and keep their defaults, so a
// caller with a backend must fill in backendUrl itself.
ConnectivityProbeSettings connectivityProbeSettings(const std::function<std::string(std::string_view key)>& get) {
  ConnectivityProbeSettings settings;
  if (std::string url = get(kProbeFallbackUrlKey); !url.empty()) settings.dnsOverHttpsRoot = std::move(url);
  if (std::string domain = get(kBackendProviderDomainKey); !domain.empty()) settings.backendProviderDomain = std::move(domain);
  if (const std::string text = get(kProbeIntervalKey); !text.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "20" gives 20 seconds, while "20s" stops at the "s" and is
    // refused. "0", negative, overflowing or space-led values are refused too, and the default
    // stays.
    if (error == std::errc() && end == text.data() + text.size() && value >= 1) {
      settings.probeInterval = seconds(value);
    } else {
      AppLog::w(std::string(kProbeIntervalKey) + " is not a whole number of seconds: " + text,
                kNetworkConnectivityServiceTag);
    }
  }
  return settings;
}

// An empty list counts as unavailable, because any_of over nothing is false.
bool interfacesAvailable(const InterfaceList& interfaces) {
  return std::any_of(interfaces.begin(), interfaces.end(), [](NetworkInterfaceKind k) { return k != NetworkInterfaceKind::none; });
}

std::string interfaceListText(const InterfaceList& interfaces) {
  std::string out = "[";
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    if (i > 0) out += ", ";
    out += enumName(interfaces[i]);
  }
  return out + "]";
}

NetworkConnectivityService::NetworkConnectivityService(NetworkInterfaceMonitor& monitor, HttpSender& probeSender,
                                                       EventLoop& loop, ConnectivityProbeSettings settings)
    : monitor_(monitor), sender_(probeSender), loop_(loop), settings_(std::move(settings)) {
  // The lambdas capture a raw this, so the weak token must be checked before any member is read,
  // disposed_ included.
  std::weak_ptr<int> alive = alive_;
  monitor_.listen(
      [this, alive](const InterfaceList& list) {
        if (!alive.expired() && !disposed_) handleConnectivityChange(list);
      },
      [alive](const std::string& error) {
        if (!alive.expired()) AppLog::w("Error in connectivity stream: " + error, kNetworkConnectivityServiceTag);
      });
  performInitialCheck();
}

NetworkConnectivityService::~NetworkConnectivityService() { dispose(); }

// Runs once, whether called directly or by the destructor. Requests in flight are not cancelled;
// dropping alive_ makes their late answers, and tasks already posted, return without effect. A
// caller's done callback may therefore never run after disposal.
void NetworkConnectivityService::dispose() {
  if (disposed_) return;
  disposed_ = true;
  monitor_.stopListening();
  if (flappingClearTimer_) loop_.cancel(*flappingClearTimer_);
  flappingClearTimer_.reset();
  if (periodicTimer_) loop_.cancel(*periodicTimer_);
  periodicTimer_.reset();
  status_.close();
  flapping_.close();
  alive_.reset();
}

// Sets a flag only. The periodic timer goes on and interface changes are still handled, but probes
// answer from the last verdicts. Resuming sends no probe itself; the next round does.
void NetworkConnectivityService::pause() {
  paused_ = true;
  AppLog::d("NetworkConnectivityService probing paused.", kNetworkConnectivityServiceTag);
}

void NetworkConnectivityService::resume() {
  paused_ = false;
  AppLog::d("NetworkConnectivityService probing resumed.", kNetworkConnectivityServiceTag);
}

void NetworkConnectivityService::checkPhysicalNetwork(BoolDone done) {
  std::weak_ptr<int> alive = alive_;
  monitor_.checkConnectivity([this, alive, done = std::move(done)](std::optional<InterfaceList> list, std::string error) {
    if (alive.expired()) return;
    // A failed query keeps the last known interfaces and answers with the earlier verdict, which
    // starts as true, so a failing monitor alone does not put the window offline.
    if (!list) {
      AppLog::w("Error checking connectivity: " + error, kNetworkConnectivityServiceTag);
    } else {
      lastInterfaces = *list;
      isPhysicalNetworkAvailable = interfacesAvailable(*list);
    }
    if (done) done(isPhysicalNetworkAvailable);
  });
}

std::string NetworkConnectivityService::probeTarget() const {
  std::string base = settings_.backendUrl.empty() ? settings_.dnsOverHttpsRoot : settings_.backendUrl;
  const bool onProvider = !settings_.backendProviderDomain.empty() &&
                          base.find(settings_.backendProviderDomain) != std::string::npos;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return onProvider ? base + "/rest/v1/" : base;
}

// Reports either a status with an empty error, or no status with an error text. The answer and the
// loop timer race, and the shared settled flag lets only the first one call done. A malformed
// address is reported at once, before this function returns.
void NetworkConnectivityService::head(const std::string& url,
                                      std::function<void(std::optional<int>, std::string)> done) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    done(std::nullopt, "Invalid argument(s): No host specified in URI " + url);
    return;
  }
  HttpRequest request;
  request.method = "HEAD";
  request.url = url;
  request.connectTimeout = settings_.probeTimeout;
  // With the default 2.5 seconds the request itself may last 7.5, so the loop timer normally
  // decides first and a later answer is ignored.
  request.timeout = settings_.probeTimeout + seconds(5);
  auto settled = std::make_shared<bool>(false);
  auto shared = std::make_shared<std::function<void(std::optional<int>, std::string)>>(std::move(done));
  std::weak_ptr<int> alive = alive_;
  // Scheduled before sending, so that the response callback can capture the timer's id and cancel
  // it.
  const TimerId timer = loop_.schedule(settings_.probeTimeout, [alive, settled, shared] {
    if (alive.expired() || *settled) return;
    *settled = true;
    (*shared)(std::nullopt, "TimeoutException after 0:00:02.500000: Future not completed");
  });
  sender_.send(std::move(request), [this, alive, settled, shared, timer](Outcome<HttpResponse> outcome) {
    if (alive.expired() || *settled) return;
    *settled = true;
    loop_.cancel(timer);
    if (outcome) {
      (*shared)(outcome.value().status, "");
    } else {
      (*shared)(std::nullopt, errorText(outcome.error()));
    }
  });
}

void NetworkConnectivityService::probeInternetAccess(BoolDone done) {
  if (paused_) {
    // No request is sent, and done runs before this function returns.
    if (done) done(isInternetReachable && isBackendReachable);
    return;
  }
  // Without an interface the route is down by definition. The backend verdict keeps its last
  // value, as nothing was learned about it.
  if (!isPhysicalNetworkAvailable) {
    isInternetReachable = false;
    if (done) done(false);
    return;
  }
  // Any answer below 500 counts as reachable: a 401 or 404 still shows that the host responds.
  auto judge = [](int status) { return status >= 1 && status < 500; };
  const bool askBackend = !settings_.backendUrl.empty();
  std::weak_ptr<int> alive = alive_;
  head(probeTarget(), [this, alive, done, judge, askBackend](std::optional<int> status, std::string) {
    if (alive.expired()) return;
    if (status) {
      if (!askBackend) {
        finishProbe(judge(*status), true, done);
        return;
      }
      // A server error still proves the route: the backend is what fails.
      finishProbe(judge(*status) || *status >= 500, judge(*status), done);
      return;
    }
    // Reached only when the first request got no status at all. Without a backend address it asks
    // the same host a second time. Two time-outs in a row take about 5 seconds by default.
    head(settings_.dnsOverHttpsRoot, [this, alive, done, judge, askBackend](std::optional<int> fallback, std::string error) {
      if (alive.expired()) return;
      if (!fallback) AppLog::w("Active internet probe failed: " + error, kNetworkConnectivityServiceTag);
      const bool internet = fallback && judge(*fallback);
      finishProbe(internet, !askBackend, done);
    });
  });
}

// The single place where a probe's result becomes state, logging only actual changes. The value
// passed to done leaves out the interfaces; combined() includes them.
void NetworkConnectivityService::finishProbe(bool internet, bool backend, const BoolDone& done) {
  if (internet != isInternetReachable) {
    isInternetReachable = internet;
    AppLog::i(std::string("Internet routing reachability changed: ") +
                  (internet ? "REACHABLE" : "UNREACHABLE (Captive Portal or dead link)"),
              kNetworkConnectivityServiceTag);
  }
  if (backend != isBackendReachable) {
    isBackendReachable = backend;
    AppLog::i(std::string("Backend reachability changed: ") + (backend ? "REACHABLE" : "UNREACHABLE"),
              kNetworkConnectivityServiceTag);
  }
  if (done) done(internet && backend);
}

// A one-shot timer that is armed again only after its probe has finished, so the interval runs
// from the end of one probe to the start of the next. Cancelling the previous timer keeps at most
// one pending when an interface change arms it as well.
void NetworkConnectivityService::schedulePeriodicProbe() {
  if (disposed_) return;
  if (periodicTimer_) loop_.cancel(*periodicTimer_);
  std::weak_ptr<int> alive = alive_;
  periodicTimer_ = loop_.schedule(settings_.probeInterval, [this, alive] {
    if (alive.expired() || disposed_) return;
    periodicTimer_.reset();
    probeInternetAccess([this, alive](bool) {
      if (alive.expired() || disposed_) return;
      // Compares the three verdicts, not their conjunction. If the route returns while the backend
      // stays down, the combined value is false both times, yet it is published so that listeners
      // can read the flags again.
      if (published_ != verdicts()) emitStatus();
      schedulePeriodicProbe();
    });
  });
}

void NetworkConnectivityService::performInitialCheck() {
  std::weak_ptr<int> alive = alive_;
  // Publishes in each branch, even if the verdicts still equal their initial values, so listeners
  // get a first value.
  checkPhysicalNetwork([this, alive](bool available) {
    if (alive.expired()) return;
    isPhysicalNetworkAvailable = available;
    if (!available) {
      isInternetReachable = false;
      emitStatus();
      schedulePeriodicProbe();
      return;
    }
    probeInternetAccess([this, alive](bool) {
      if (alive.expired()) return;
      emitStatus();
      schedulePeriodicProbe();
    });
  });
}

void NetworkConnectivityService::handleConnectivityChange(const InterfaceList& interfaces) {
  lastInterfaces = interfaces;
  const bool available = interfacesAvailable(interfaces);

  const DateTime now = loop_.now();
  // Changes at 0, 2 and 4 seconds make three transitions and start flapping. At 0, 3 and 6 the
  // first is older than the window and is dropped, leaving two. A change exactly 5 seconds old
  // still counts.
  std::erase_if(changeTimes_, [&](const DateTime& t) { return now.difference(t) > kFlappingWindow; });
  const int transitions = static_cast<int>(changeTimes_.size()) + 1;
  changeTimes_.push_back(now);
  const bool flapping = transitions >= kFlappingTransitions;
  if (flapping != isFlapping) {
    isFlapping = flapping;
    AppLog::w(std::string("Network flapping state changed: isFlapping=") + (flapping ? "true" : "false") +
                  " (transitions: " + std::to_string(transitions) + " in 5s)",
              kNetworkConnectivityServiceTag);
    publishLater(flapping_, flapping);
  }
  if (isFlapping) {
    // Each change during flapping restarts the countdown, so it ends only after a quiet period.
    if (flappingClearTimer_) loop_.cancel(*flappingClearTimer_);
    std::weak_ptr<int> alive = alive_;
    flappingClearTimer_ = loop_.schedule(kFlappingClear, [this, alive] {
      if (alive.expired()) return;
      flappingClearTimer_.reset();
      // A later change may already have ended flapping by finding too few recent transitions, with
      // this timer still pending; returning here avoids publishing false twice.
      if (!isFlapping) return;
      isFlapping = false;
      AppLog::i("Network stabilized. Flapping cleared.", kNetworkConnectivityServiceTag);
      publishLater(flapping_, false);
    });
  }
  if (available != isPhysicalNetworkAvailable) {
    isPhysicalNetworkAvailable = available;
    AppLog::i(std::string("Physical network interface changed: ") + (available ? "ACTIVE" : "NONE") +
                  " (interfaces: " + interfaceListText(interfaces) + ")",
              kNetworkConnectivityServiceTag);
  }
  if (!available) {
    isInternetReachable = false;
    emitStatus();
    schedulePeriodicProbe();
    return;
  }
  std::weak_ptr<int> alive = alive_;
  probeInternetAccess([this, alive](bool) {
    if (alive.expired()) return;
    emitStatus();
    schedulePeriodicProbe();
  });
}

void NetworkConnectivityService::emitStatus() {
  // Remembered at the moment of publishing, so that the next periodic probe compares against what
  // listeners were last told.
  published_ = verdicts();
  publishLater(status_, combined());
}

void NetworkConnectivityService::publishLater(Broadcast<bool>& stream, bool value) {
  if (stream.isClosed()) return;
  std::weak_ptr<int> alive = alive_;
  // The value is fixed now, though delivery comes later. The stream is a member captured by
  // reference, so the token must be checked before it is touched.
  loop_.post([alive, &stream, value] {
    if (!alive.expired()) stream.emit(value);
  });
}

}  // namespace zedevid
