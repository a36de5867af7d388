#pragma once

// What the copilot's resource panel changes on the signed-in user's running strategies at once: how
// often their AI managers wake up and whether the AI may set its own pace. A change writes the stored
// profile of every running strategy that has one and reports what the store did: how many were
// written, how many had no profile to write, and the first failure. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/services/outcome.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

// The wake-up schedules from slowest to fastest and the slider position each stands for (0 to 1).
// A release at a position between two takes the slower one up to and including the boundary.
std::string cronForSliderPosition(double position);
// The position of a stored schedule; any other schedule sits in the middle.
double sliderPositionOfCron(std::string_view cron);

struct CopilotWriteReport {
  int running = 0;         // running strategies asked to change
  int written = 0;         // profiles the store accepted
  int withoutProfile = 0;  // strategies without an AI manager, left alone
  int failed = 0;
  std::optional<std::string> firstError;
};

struct CopilotResourcesPorts {
  // The user's own strategies with their AI manager profiles.
  std::function<void(std::function<void(Outcome<std::vector<StrategyByMarket>>)>)> myStrategies;
  // Stores `profile` as the strategy's AI manager; answers the store's error, none when written.
  std::function<void(const std::string& strategyId, const Json& profile,
                     std::function<void(std::optional<std::string> error)>)> writeProfile;
};

class CopilotResourcesController {
 public:
  enum class Phase { loading, loaded, failed };

  explicit CopilotResourcesController(CopilotResourcesPorts ports);
  ~CopilotResourcesController();

  // Reads the running strategies again; `changed` runs once they (or the failure) arrive.
  void reload();
  void setOnChange(std::function<void()> changed) { changed_ = std::move(changed); }

  Phase phase() const { return phase_; }
  const std::string& loadError() const { return loadError_; }
  const std::vector<StrategyByMarket>& running() const { return running_; }
  bool writing() const { return writing_; }

  // What the switch and the slider show: the first running strategy's profile, on and the middle
  // without one.
  bool paceShown() const;
  double positionShown() const;

  // Write every running strategy's profile with the one field changed; false (and nothing written)
  // while another write runs. `done` gets the report once every write has answered, then the list
  // is read again.
  bool setPace(bool enabled, std::function<void(CopilotWriteReport)> done);
  bool setSchedule(const std::string& cron, std::function<void(CopilotWriteReport)> done);

 private:
  bool write(const std::function<AiManagerProfile(const AiManagerProfile&)>& change,
             std::function<void(CopilotWriteReport)> done);
  void notify();

  CopilotResourcesPorts ports_;
  std::function<void()> changed_;
  Phase phase_ = Phase::loading;
  std::string loadError_;
  std::vector<StrategyByMarket> running_;
  bool writing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The broker a strategy opens in, the first known of: its own broker, the broker its market names,
// the broker of the workspace on screen, the first linked broker. None: the user must pick one.
std::optional<SupportedBroker> copilotStrategyBroker(const StrategyByMarket& strategy,
                                                     std::optional<SupportedBroker> workspaceBroker,
                                                     const std::vector<SupportedBroker>& linked);
// The workspace of `broker` on the strategy's market and first resolution, builder and report shown.
std::string copilotBuilderLocation(const StrategyByMarket& strategy, SupportedBroker broker);

}  // namespace zedevid
