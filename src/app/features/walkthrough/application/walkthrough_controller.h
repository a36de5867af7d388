#pragma once

// The first-run walkthrough: four fixed steps, moved through by the screen's keys and controls.
// Completing and skipping both record the walkthrough as seen, in the signed-in user's auth
// metadata (which decides whether the router sends the user here again) and on the user's
// app_users row; a failed metadata write is logged and the user still leaves. While a skip or a
// completion is being written, further skips, completions and exits are ignored, so a key held
// down or pressed twice records and writes once.
//
// The controller lives while the walkthrough screen watches it: every visit starts again at the
// first step, with a new start time and a new "walkthrough_started" event.

#include <functional>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "domain/core/json_fwd.h"
#include "domain/telemetry/analytics_service.h"

namespace zedevid {

enum class WalkthroughStep { theForge, timeMachine, multiBrokerCockpit, youtubeCommunity };
inline constexpr int kWalkthroughStepCount = 4;

WalkthroughStep walkthroughStepAt(int index);
// "theForge", as the analytics name the step.
const char* walkthroughStepId(WalkthroughStep step);

class WalkthroughController : public Notifier<int> {
 public:
  struct Dependencies {
    // One analytics event of the onboarding feature.
    std::function<void(AnalyticsEventType, const Json& metadata)> logEvent;
    // The signed-in user, none when nobody is.
    std::function<std::optional<std::string>()> currentUserId;
    // The app_users row's flag and time; never fails and is not waited for.
    std::function<void(const std::string& userId)> markProfileRow;
    // The auth metadata's flag and time; answers the error text of a failure, none on success.
    std::function<void(std::function<void(std::optional<std::string> error)>)> markAuthMetadata;
  };

  WalkthroughController() = default;
  explicit WalkthroughController(Dependencies dependencies) : deps_(std::move(dependencies)) {}

  int build(Ref& ref) override;

  WalkthroughStep currentStep() const { return walkthroughStepAt(state()); }
  bool isCompleting() const { return completing_; }

  void nextStep();
  void previousStep();
  void goToStep(int index);
  // Record, write the flags, then `done` (once they are written or failed).
  void skip(std::function<void()> done = {});
  void completeWalkthrough(std::function<void()> done = {});
  // As above, then `leave` when the screen is still `mounted`. Ignored while completing.
  void skipAndExit(std::function<bool()> mounted, std::function<void()> leave);
  void completeWalkthroughAndExit(std::function<bool()> mounted, std::function<void()> leave);
  // One step back; on the first step, skip and leave.
  void previousStepOrExit(std::function<bool()> mounted, std::function<void()> leave);

 private:
  void setIndex(int index);
  void logStepViewed(int index);
  void log(AnalyticsEventType type, Json metadata, const char* failure);
  void finish(bool completed, std::function<void()> done);
  void persist(std::function<void()> done);
  long long secondsSinceStart() const;

  Dependencies deps_;
  EventLoop* loop_ = nullptr;
  DateTime startTime_;
  bool completing_ = false;
};

extern const NotifierProvider<WalkthroughController> walkthroughStepProvider;

}  // namespace zedevid
