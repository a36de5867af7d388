/*
 * Turns the user's runner sessions into a health picture per broker and publishes it. start()
 * opens the sessions stream; each list it delivers goes through onSessions(), which replaces
 * state_, rearms the probe timer and emits. The probe reads from the backend and, if that works,
 * emits the current state_ again. Both lookups on the state find a broker by the same normalised
 * key that was used to build it. The timer and probe callbacks hold a weak pointer to alive_ and
 * do nothing once the controller is gone.
 */
#include "app/features/runner/application/system_status_controller.h"

#include <nlohmann/json.hpp>

#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {
constexpr std::string_view kSystemStatusControllerTag = "SystemStatusService";

std::string trimmedLower(std::string_view text) {
  return toLowerAscii(trim(text));
}

// Goes through the same normalisation as a session's broker text, so both meet on one key: "
// IGGroup " in a session and a value name "igGroup" both give "iggroup".
std::string identifierOf(SupportedBroker broker) { return brokerStatusKey(enumName(broker)); }
}  // namespace

std::string brokerStatusKey(std::string_view brokerText) { return trimmedLower(brokerText); }

// Folds the sessions in order. Among healthy sessions of one broker the first one's latency is
// kept; an error overwrites whatever entry was there. An empty list gives the operational state
// with no brokers.
PlatformStatusState PlatformStatusState::fromSessions(const std::vector<RunnerSession>& sessions) {
  PlatformStatusState s;
  bool errorSeen = false;
  for (const RunnerSession& session : sessions) {
    const std::string key = brokerStatusKey(session.broker);
    if (session.status != RunnerStatus::error) {
      // A degraded broker stays degraded whatever its later healthy sessions say.
      if (!s.brokerStatus.contains(key)) s.brokerStatus[key] = Json{{"status", "operational"}, {"latencyMs", session.latencyMs}};
      continue;
    }
    const Json message = session.errorMessage ? Json(*session.errorMessage) : Json(nullptr);
    s.brokerStatus[key] = Json{{"status", "degraded"}, {"errorMessage", message}};
    // Unlike brokerStatus, which holds one entry per key, this keeps every failing session: two
    // errors of one broker leave the second message in brokerStatus but two incidents here.
    s.activeIncidents.push_back(Json{{"affectedServices", Json::array({key})},
                                     {"title", session.errorMessage.value_or("Runner " + key + " encounter error")}});
    errorSeen = true;
  }
  s.overallStatus = errorSeen ? "degraded" : "operational";
  s.allOperational = !errorSeen;
  return s;
}

// A broker without any session has no entry and counts as not degraded.
bool PlatformStatusState::isBrokerDegraded(SupportedBroker broker) const {
  const auto found = brokerStatus.find(identifierOf(broker));
  if (found == brokerStatus.end() || !found->is_object()) return false;
  const auto status = found->find("status");
  return status != found->end() && status->is_string() && status->get<std::string>() == "degraded";
}

// The first matching incident wins, so for errors "A" then "B" of one broker this gives "A". An
// incident without a text title still yields a message; nullopt means that no incident names the
// broker.
std::optional<std::string> PlatformStatusState::getIncidentMessageForBroker(SupportedBroker broker) const {
  const std::string id = identifierOf(broker);
  for (const Json& incident : activeIncidents) {
    if (!incident.is_object()) continue;
    const auto affected = incident.find("affectedServices");
    if (affected == incident.end() || !affected->is_array()) continue;
    bool matches = false;
    for (const Json& service : *affected) matches = matches || (service.is_string() && service.get<std::string>() == id);
    if (!matches) continue;
    const auto title = incident.find("title");
    if (title == incident.end() || !title->is_string()) return std::string("Incident provider reported");
    return title->get<std::string>();
  }
  return std::nullopt;
}

SystemStatusController::SystemStatusController(EventLoop& loop, SupabaseService& gateway,
                                               std::function<std::optional<std::string>()> userId)
    : loop_(loop), gateway_(gateway), repository_(gateway), userId_(std::move(userId)) {}

// The sessions callback captures this without the alive_ guard, so the subscription has to be
// cancelled here.
SystemStatusController::~SystemStatusController() {
  alive_.reset();
  subscription_.cancel();
  if (probeTimer_) loop_.cancel(*probeTimer_);
}

void SystemStatusController::start() {
  // A second start() must not leave two streams feeding the same state.
  subscription_.cancel();
  // Before the first list, and after a failure without one, the list is empty (all operational);
  // a failure keeps the last list delivered.
  onSessions({});
  try {
    subscription_ = repository_.watchAllUserRunnerSessions(
        userId_ ? userId_() : std::nullopt, [this](std::vector<RunnerSession> sessions) { onSessions(std::move(sessions)); },
        [](std::exception_ptr error) { AppLog::w("Runner sessions stream failed: " + errorText(error), kSystemStatusControllerTag); });
  } catch (const std::exception& e) {
    AppLog::w(std::string("Runner sessions stream could not start: ") + e.what(), kSystemStatusControllerTag);
  }
}

void SystemStatusController::onSessions(std::vector<RunnerSession> sessions) {
  // Replaced before the emit, so a listener that calls state() sees what it was just sent.
  state_ = PlatformStatusState::fromSessions(sessions);
  scheduleProbe();
  changes_.emit(state_);
}

void SystemStatusController::scheduleProbe() {
  if (probeTimer_) loop_.cancel(*probeTimer_);
  probeTimer_ = loop_.schedule(kProbeInterval, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    // This timer has fired. Clearing it lets the check after probe() tell whether a listener has
    // already armed a new one through onSessions(), so that only one is pending.
    probeTimer_.reset();
    probe();
    // Periodic: the next probe follows whatever this one does.
    if (!probeTimer_) scheduleProbe();
  });
}

void SystemStatusController::probe() {
  try {
    if (!gateway_.isInitialized()) {
      // Caught below, so a gateway that is not ready counts as a skipped probe and the timer goes
      // on.
      throw std::logic_error("SupabaseRepository has not been initialized. Call init() or set client first.");
    }
    gateway_.select<Json>(
        [](const Json& row) { return row; }, "runner_sessions", "id", SupabaseQuery().withLimit(1),
        [this, alive = std::weak_ptr<int>(alive_)](Outcome<std::vector<Json>> rows) {
          if (alive.expired()) return;
          if (!rows) {
            AppLog::d("Passive telemetry latency probe skipped: " + errorText(rows.error()), kSystemStatusControllerTag);
            return;
          }
          // The content of the state current now: a late probe never brings back an older list.
          changes_.emit(state_);
        });
  } catch (const std::exception& e) {
    AppLog::d(std::string("Passive telemetry latency probe skipped: ") + e.what(), kSystemStatusControllerTag);
  }
}

}  // namespace zedevid
