#pragma once

// The copilot workspace the strategy hub shows: the user's recent strategies with three prompt
// templates, the conversation, and the resources that act on every running strategy at once (the
// AI's pace and how often it wakes up, with what the store did to each). A strategy opened from the
// conversation or the history opens in its broker's workspace with the builder; when no broker is
// known the tab asks for one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/theme/responsive.h"
#include "app/core/widgets/screen.h"
#include "app/features/dashboard/application/copilot_resources.h"
#include "app/features/strategies/application/strategy_service.h"

class QBoxLayout;
class QCheckBox;
class QScrollArea;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace zedevid {

struct DashboardCopilotDeps {
  // The conversation; `openStrategy` is what its "Open Strategy in Builder" buttons do.
  std::function<Screen*(QWidget* parent, std::function<void(const std::string& strategyId)> openStrategy)> chat;
  // Sends a prompt into that conversation with the chosen model; `chatBusy` while one is answered.
  std::function<void(const std::string& prompt)> send;
  std::function<bool()> chatBusy;
  // The user's own strategies for the history; none leaves it empty.
  StrategyService* strategies = nullptr;
  CopilotResourcesPorts resources;
  // The strategy behind an id (none when it cannot be read) and marking it as its market's strategy.
  std::function<void(const std::string& id, std::function<void(std::optional<StrategyByMarket>)>)> fullStrategy;
  std::function<void(const std::string& epic, const std::string& id)> attach;
  std::function<std::optional<SupportedBroker>()> workspaceBroker;
  std::function<std::vector<SupportedBroker>()> linkedBrokers;
  std::function<void(const std::string& location)> go;
};

// What a write of the resources did, as the panel says it: the failure with how many were written,
// that nothing changed (and why), or how many running strategies were updated.
std::string copilotReportText(const CopilotWriteReport& report, Language language);

class DashboardCopilotTab : public Screen {
 public:
  static constexpr int kHistoryShown = 5;
  static constexpr int kMonitoredShown = 5;

  explicit DashboardCopilotTab(DashboardCopilotDeps deps, QWidget* parent = nullptr);
  ~DashboardCopilotTab() override;
  void applyContext(const ScreenContext& context) override;

  // Opens the strategy in its broker's workspace, or asks which broker when none is known.
  void openStrategy(const std::string& strategyId);
  CopilotResourcesController& resources() { return resources_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLayout(ScreenType type);
  void fitLayout();
  void buildTexts();
  void renderHistory();
  void renderResources();
  void sendTemplate(std::size_t index);
  void report(const CopilotWriteReport& report);
  void askBroker(const StrategyByMarket& strategy);
  void open(const StrategyByMarket& strategy, SupportedBroker broker);
  void showMessage(const std::string& text, bool failure);

  DashboardCopilotDeps deps_;
  CopilotResourcesController resources_;
  Language language_ = Language::en;
  ScreenContext context_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::optional<std::vector<StrategyModel>> history_;
  Screen* chat_ = nullptr;
  QBoxLayout* row_ = nullptr;
  // The history's and the resources' columns, in that order.
  std::vector<QScrollArea*> columns_;
  QWidget* middle_ = nullptr;
  std::optional<ScreenType> layoutType_;
  QLabel* historyTitle_ = nullptr;
  QVBoxLayout* historyRows_ = nullptr;
  QLabel* templatesTitle_ = nullptr;
  std::vector<QPushButton*> templates_;
  QLabel* resourceTitle_ = nullptr;
  QLabel* paceTitle_ = nullptr;
  QCheckBox* pace_ = nullptr;
  QLabel* frequencyTitle_ = nullptr;
  QSlider* frequency_ = nullptr;
  QLabel* slow_ = nullptr;
  QLabel* realTime_ = nullptr;
  QLabel* resourcesState_ = nullptr;
  QLabel* monitoringTitle_ = nullptr;
  QVBoxLayout* monitoringRows_ = nullptr;
  QWidget* brokerChoice_ = nullptr;
  QLabel* brokerQuestion_ = nullptr;
  QVBoxLayout* brokerButtons_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace zedevid
