#pragma once

// What every runner screen is handed: the container (the operations controller, the session and
// strategy streams), the language, and the openers of the screens built elsewhere (deployment
// dialog, incidents, emergency stop, health dashboard). An opener left empty means that screen is
// not in this window; the button stays and says nothing happens by opening nothing.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/features/market_data/domain/runner_session.h"

class QWidget;

namespace zedevid {

struct RunnerDeploymentRequest {
  std::string strategyId;
  std::string strategyName;
  // The name of the strategy's broker; none when it has none.
  std::optional<std::string> broker;
  bool forceShowDeployer = false;
};

struct RunnerOpeners {
  std::function<void(QWidget* host, const RunnerDeploymentRequest& request)> deployment;
  std::function<void(QWidget* host, const std::string& strategyId, const std::string& title)> incidents;
  std::function<void(QWidget* host, const RunnerSession& session, const std::string& strategyId, const std::string& title)> emergency;
  std::function<void(const std::string& strategyId)> healthDashboard;
};

struct RunnerScreenDeps {
  ProviderContainer* container = nullptr;
  RunnerOpeners openers;
  Language language = Language::en;
};

enum class RunnerMessageRole { plain, success, warning, error };
// A transient bar at the foot of `host` ("runnerMessageBar"); a newer message replaces it.
void showRunnerMessage(QWidget* host, const QString& text, RunnerMessageRole role);
// The meaning colours of the runner screens.
QString runnerRoleColour(RunnerMessageRole role);
inline constexpr const char* kRunnerSuccess = "#22C55E";
inline constexpr const char* kRunnerWarning = "#F97316";
inline constexpr const char* kRunnerError = "#EF4444";
inline constexpr const char* kRunnerNeutral = "#9CA3AF";
inline constexpr const char* kRunnerPrimary = "#6366F1";

}  // namespace zedevid
