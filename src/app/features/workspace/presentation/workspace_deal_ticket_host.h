#pragma once

// Places the deal ticket in the broker workspace: fills it from the workspace state, the active
// market's detail and the chart's candles, and is the ticket's submit step: it completes the order
// with the active market and hands it to the workspace's order gate. A refused order leaves the
// ticket open with its inputs and the reason; only an order that was placed closes it.

#include <QWidget>
#include <memory>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/chart/application/chart_params.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/application/workspace_positions.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"

namespace zedevid {

class ChartController;

class WorkspaceDealTicketHost : public QWidget {
 public:
  WorkspaceDealTicketHost(ProviderContainer& container, std::shared_ptr<BrokerWorkspaceController> controller,
                          QWidget* parent = nullptr);
  ~WorkspaceDealTicketHost() override;
  void applyContext(const ScreenContext& context);
  // Follows the workspace: shows, rebuilds or hides the ticket.
  void follow(const BrokerWorkspaceState& state);
  // The screen took other parameters: the ticket of the earlier workspace goes with it.
  void setController(std::shared_ptr<BrokerWorkspaceController> controller);
  DealTicketPanel* panel() const { return panel_; }

 private:
  void submit(const CreatePositionRequest& request, std::function<void(std::optional<DealTicketPanel::Refusal>)> done);

  ProviderContainer& container_;
  std::shared_ptr<BrokerWorkspaceController> controller_;
  ScreenContext context_;
  DealTicketPanel* panel_ = nullptr;
  std::optional<std::string> shownEpic_;
  // The chart the prices come from: the workspace's own, at its period and range.
  std::optional<ChartParams> shownKey_;
  bool shownDetail_ = false;
  Subscription chart_;
  std::shared_ptr<ChartController> chartController_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
