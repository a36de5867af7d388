#pragma once

// The two runner actions of a strategy card: run or stop the strategy on its server (or set one up
// when it has none), and load it onto a server or unload it. Start and stop are acknowledged: the
// card shows "requested" until the runner executed them, and only then the outcome. Unloading
// follows an acknowledged stop; when the runner refuses it or stays silent nothing is deleted and
// the failure is shown. The outcome is a message bar over `screen`, shown only while it exists.

#include <optional>
#include <string>
#include <vector>

#include "app/features/runner/presentation/runner_screen_deps.h"

class QWidget;

namespace zedevid {

struct StrategyVpsTarget {
  std::string strategyId;
  std::string strategyName;
  // The strategy's broker name, none when it has none (the runner side then uses "binance").
  std::optional<std::string> broker;
};

// Online is `isActuallyOnline` on the backend clock.
void toggleRunStop(QWidget* screen, const RunnerScreenDeps& deps, const std::optional<RunnerSession>& session,
                   const StrategyVpsTarget& target);
// A load without a node goes to the server of the user's first session with an address.
void loadUnload(QWidget* screen, const RunnerScreenDeps& deps, const std::optional<RunnerSession>& session,
                const StrategyVpsTarget& target);

}  // namespace zedevid
