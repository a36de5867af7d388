#pragma once

// The entries of the backtester tab: the run service, kept for the window's lifetime, and the tab's
// controller, which lives while a screen holds it. The window gives the platform pieces: the save
// dialog (the open dialog, the loop and the worker come with the history platform).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/features/backtester/application/backtest_service.h"
#include "app/features/backtester/application/backtester_controller.h"

namespace zedevid {

struct BacktesterPlatform {
  // Writes `bytes` where the user chooses (proposing `name`); the path, or nothing when cancelled.
  std::function<std::optional<std::string>(const std::string& bytes, const std::string& name,
                                           const std::string& contentType)>
      saveFile;
};

// Given by the window; reading it without one is a programming error.
extern const Provider<std::shared_ptr<BacktesterPlatform>> backtesterPlatformProvider;
extern const Provider<std::shared_ptr<BacktestService>> backtestServiceProvider;
extern const Provider<std::shared_ptr<BacktesterController>> backtesterControllerProvider;

}  // namespace zedevid
