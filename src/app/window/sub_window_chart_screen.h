#pragma once

// What a chart sub-window shows: a header with the market's name and epic, its period and price
// side, and SELL and BUY that show or hide the deal ticket; the market's chart with its tool bar (a
// line drawn here is saved and reaches the other windows of the market, and theirs appear here);
// the ticket left of the chart, whose order goes to the main window. The state is built once from
// the window's start arguments; until it is, the screen says it is loading, or why it cannot.

#include <QFrame>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/chart/application/chart_params.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/market_data/domain/sub_window_chart_state.h"
#include "domain/core/json.h"
#include "domain/core/subscription.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace zedevid {

class DealTicketPanel;

// A sub-window's title in the language: a workspace window's or a chart window's.
std::string subWindowTitle(bool workspaceWindow, Language language);

class SubWindowChartScreen : public Screen {
 public:
  SubWindowChartScreen(ProviderContainer& container, Json arguments, ChartViewServices services, QWidget* parent = nullptr);
  ~SubWindowChartScreen() override;

  void applyContext(const ScreenContext& context) override;
  ChartView* chart() const { return chart_; }
  DealTicketPanel* ticket() const { return ticket_; }

 private:
  void onState(const std::optional<SubWindowChartState>& state);
  void showChart(const SubWindowChartState& state);
  void showTicket(const SubWindowChartState& state);
  void renderTexts();
  void notify(const std::string& text, bool failure);

  ProviderContainer& container_;
  Json arguments_;
  ChartViewServices services_;
  ScreenContext context_;
  Subscription init_;
  Subscription state_;
  std::optional<SubWindowChartState> shown_;
  std::exception_ptr initError_;
  std::optional<ChartParams> chartKey_;
  QFrame* header_ = nullptr;
  QLabel* title_ = nullptr;
  QComboBox* resolution_ = nullptr;
  QComboBox* candleType_ = nullptr;
  QPushButton* sell_ = nullptr;
  QPushButton* buy_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* body_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  ChartView* chart_ = nullptr;
  DealTicketPanel* ticket_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
