#pragma once

// The runner's dialogs over a window: the three confirmations (stop, unload, stop a whole server),
// the node selection dialog (put a strategy on one of the user's servers), the load strategy dialog
// (one more strategy onto the shown server) and the migration dialog (move a runner to a new server).
// Each is a modal layer of the host; a confirmation completes with true, false (cancel) or nothing
// (a press outside it), and callers act only on true.

#include <functional>
#include <optional>
#include <vector>

#include "app/features/runner/domain/vps_node.h"
#include "app/features/runner/presentation/runner_screen_deps.h"

class QWidget;

namespace zedevid {

class ModalOverlay;

enum class RunnerConfirmation { stopStrategy, unloadStrategy, stopServer };
// `name`: the strategy's or the server's; `running`: the server's running strategies.
ModalOverlay* askRunnerConfirmation(QWidget* host, Language language, RunnerConfirmation kind, const std::string& name,
                                    int running, std::function<void(std::optional<bool>)> done);

ModalOverlay* showVpsSelectNodeDialog(QWidget* host, const RunnerScreenDeps& deps, const StrategyByMarket& strategy);
// `candidates`: the user's strategies not yet on the node.
ModalOverlay* showVpsLoadStrategyDialog(QWidget* host, const RunnerScreenDeps& deps, const VpsNode& node,
                                        std::vector<StrategyByMarket> candidates);
// Completes with true after the move (the layer then closes), false after "Cancel".
ModalOverlay* showVpsMigrationDialog(QWidget* host, const RunnerScreenDeps& deps, const RunnerSession& session,
                                     std::function<void(bool)> done);

// The name a broker is handed to the runner by: the strategy's, "binance" without one.
std::string runnerBrokerOf(const StrategyByMarket& strategy);

}  // namespace zedevid
