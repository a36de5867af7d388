#pragma once

// The workspace on screen as the charts see it: its state, the few changes a chart asks of it, and
// the controls of its controller. The workspace feature, above the charts, fills it in through the
// window's container (`workspaceOverrides`); without it no workspace is ever on screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/chart/domain/broker_workspace_state.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

// What a chart may ask of the workspace that shows it.
class WorkspaceControls {
 public:
  virtual ~WorkspaceControls() = default;
  virtual const BrokerWorkspaceState& state() const = 0;
  virtual void updateIndicators(std::vector<IndicatorSettings> indicators) = 0;
  virtual void hideStrategyPanels() = 0;
  virtual void toggleStrategyBuilder(bool visible) = 0;
  // Makes a strategy for the workspace's market and opens it in the builder; `done` tells whether it did.
  virtual void createNewStrategy(std::function<void(bool)> done) = 0;
};

// The state of the workspace on screen, none while no workspace is shown.
class ActiveWorkspaceNotifier : public Notifier<std::optional<BrokerWorkspaceState>> {
 public:
  std::optional<BrokerWorkspaceState> build(Ref&) override { return std::nullopt; }
  virtual void toggleDom() {}
  virtual void toggleVolumeProfile() {}
  virtual void setDrawingTool(std::optional<std::string>) {}
  // The controls of the workspace on screen, none without one.
  virtual std::shared_ptr<WorkspaceControls> controls() { return nullptr; }
};
extern const NotifierProvider<ActiveWorkspaceNotifier> activeBrokerWorkspaceProvider;

}  // namespace zedevid
