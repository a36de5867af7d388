/*
 * Maps slider positions to cron schedules and back, and applies one change to the AI manager
 * profile of all running strategies together. The controller reaches the store only through its
 * two ports. reload() fills the list of running strategies, write() sends a changed copy of each
 * profile, and after the last answer it reports and reloads. Answers may come after the controller
 * is gone, so the callbacks test a shared flag before they touch it.
 */
#include "app/features/dashboard/application/copilot_resources.h"

#include <array>
#include <utility>

#include "domain/core/json.h"
#include "domain/models/chart/resolution_row_code.h"
#include "domain/services/url.h"

namespace zedevid {

namespace {

struct Schedule {
  std::string_view cron;
  double position;
  double upTo;  // releases up to here choose it
};
constexpr std::array<Schedule, 5> kSchedules{{{"0 0 * * *", 0.0, 0.1},
                                              {"0 */4 * * *", 0.25, 0.3},
                                              {"0 * * * *", 0.5, 0.6},
                                              {"*/15 * * * *", 0.75, 0.8},
                                              {"*/5 * * * *", 1.0, 2.0}}};

}  // namespace

std::string cronForSliderPosition(double position) {
  for (const Schedule& s : kSchedules) {
    if (position <= s.upTo) return std::string(s.cron);
  }
  // Reached only by a position above the last bound, or by NaN, for which each comparison is
  // false.
  return std::string(kSchedules.back().cron);
}

// Compares the text exactly: a schedule with the same meaning but other spacing is not found and
// gets 0.5, the same position as the hourly one.
double sliderPositionOfCron(std::string_view cron) {
  for (const Schedule& s : kSchedules) {
    if (s.cron == cron) return s.position;
  }
  return 0.5;
}

CopilotResourcesController::CopilotResourcesController(CopilotResourcesPorts ports) : ports_(std::move(ports)) {}

// The callbacks hold copies of this pointer, so they can still read the flag after the controller
// is destroyed.
CopilotResourcesController::~CopilotResourcesController() { *alive_ = false; }

void CopilotResourcesController::notify() {
  if (changed_) changed_();
}

// Listeners are not told of the loading phase, only of its end. Without a port to read from, the
// result is an empty list that counts as loaded.
void CopilotResourcesController::reload() {
  phase_ = Phase::loading;
  if (!ports_.myStrategies) {
    phase_ = Phase::loaded;
    running_.clear();
    return notify();
  }
  ports_.myStrategies([this, alive = alive_](Outcome<std::vector<StrategyByMarket>> mine) {
    if (!*alive) return;
    if (!mine) {
      phase_ = Phase::failed;
      loadError_ = errorText(mine.error());
      // The old list goes as well, so a write after a failed read does not reach strategies from
      // an earlier one.
      running_.clear();
      return notify();
    }
    running_.clear();
    for (const StrategyByMarket& s : mine.value()) {
      if (s.status() == StrategyStatus::running) running_.push_back(s);
    }
    phase_ = Phase::loaded;
    notify();
  });
}

bool CopilotResourcesController::paceShown() const {
  if (running_.empty() || !running_.front().aiManager()) return true;
  return running_.front().aiManager()->isAiPaceEnabled();
}

double CopilotResourcesController::positionShown() const {
  if (running_.empty() || !running_.front().aiManager()) return 0.5;
  return sliderPositionOfCron(running_.front().aiManager()->scheduleCron());
}

bool CopilotResourcesController::setPace(bool enabled, std::function<void(CopilotWriteReport)> done) {
  return write([enabled](const AiManagerProfile& p) {
    AiManagerProfileChanges c;
    c.isAiPaceEnabled = enabled;
    return p.copyWith(c);
  }, std::move(done));
}

bool CopilotResourcesController::setSchedule(const std::string& cron, std::function<void(CopilotWriteReport)> done) {
  return write([cron](const AiManagerProfile& p) {
    AiManagerProfileChanges c;
    c.scheduleCron = cron;
    return p.copyWith(c);
  }, std::move(done));
}

// Returns true even if there was nothing to write; in that case `done` has already run before the
// return.
bool CopilotResourcesController::write(const std::function<AiManagerProfile(const AiManagerProfile&)>& change,
                                       std::function<void(CopilotWriteReport)> done) {
  if (writing_) return false;
  writing_ = true;
  struct Pending {
    CopilotWriteReport report;
    int waiting = 0;
    std::function<void(CopilotWriteReport)> done;
  };
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  pending->report.running = static_cast<int>(running_.size());
  std::vector<std::pair<std::string, Json>> writes;
  for (const StrategyByMarket& s : running_) {
    if (!s.aiManager()) {
      ++pending->report.withoutProfile;
      continue;
    }
    writes.emplace_back(s.id(), change(*s.aiManager()).toMap());
  }
  // writing_ is cleared before `done` runs, so the callback may start the next write. It still
  // sees the old list, as the reload comes after it.
  auto finish = [this, alive = alive_, pending] {
    if (!*alive) return;
    writing_ = false;
    if (pending->done) pending->done(pending->report);
    reload();
  };
  // The full count is set before the first write starts, so a store that answers at once cannot
  // end the run early. With three running strategies, one without a profile and one refused,
  // waiting starts at 2 and the report ends with written 1, withoutProfile 1 and failed 1.
  pending->waiting = static_cast<int>(writes.size());
  if (writes.empty() || !ports_.writeProfile) {
    // Without a port each profile counts as failed, and firstError stays empty.
    if (!ports_.writeProfile) pending->report.failed = pending->waiting;
    finish();
    return true;
  }
  notify();
  // All writes start together; a failure lets the others run to their end.
  for (auto& [id, profile] : writes) {
    ports_.writeProfile(id, profile, [pending, finish](std::optional<std::string> error) {
      if (error) {
        ++pending->report.failed;
        // Later errors are only counted; the first one to arrive is kept.
        if (!pending->report.firstError) pending->report.firstError = std::move(error);
      } else {
        ++pending->report.written;
      }
      if (--pending->waiting == 0) finish();
    });
  }
  return true;
}

std::optional<SupportedBroker> copilotStrategyBroker(const StrategyByMarket& strategy,
                                                     std::optional<SupportedBroker> workspaceBroker,
                                                     const std::vector<SupportedBroker>& linked) {
  if (strategy.broker()) return strategy.broker();
  if (auto named = tryDetectFromEpic(strategy.epic())) return named;
  if (workspaceBroker) return workspaceBroker;
  if (!linked.empty()) return linked.front();
  return std::nullopt;
}

// The market and the id are percent-encoded, so characters such as & or = in them cannot break the
// query. A strategy without resolutions leaves that parameter out.
std::string copilotBuilderLocation(const StrategyByMarket& strategy, SupportedBroker broker) {
  std::string location = "/broker-workspace/" + std::string(enumName(broker)) + "?demo=true&epic=" +
                         percentEncode(strategy.epic());
  if (!strategy.resolutions().empty()) {
    location += "&resolution=" + std::string(resolutionRowCode(strategy.resolutions().front()));
  }
  return location + "&strategyId=" + percentEncode(strategy.id()) + "&showBuilder=true&showReport=true";
}

}  // namespace zedevid
