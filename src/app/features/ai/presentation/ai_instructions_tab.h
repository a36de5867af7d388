#pragma once

// The editor's "AI Instructions" tab of one strategy: the AI manager's on/off switch (turning it
// off is confirmed), its model with the key status of the model's provider, the directives with
// three presets, the two permissions (direct execution confirmed before it is granted) and the
// goal, the save button and the three newest AI decisions. Every switch and choice is written at
// once through the controllers, which say whether the store took it; the directives are written by
// the save button. A strategy locked by its running runner refuses each write with the lock's text.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategies/application/ai_manager_controllers.h"
#include "app/features/strategies/domain/ai_strategy_log.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class ModalOverlay;
class UserAiKeys;

struct AiInstructionsDeps {
  ProviderContainer* container = nullptr;
  // The user's provider keys: the key flag and the key dialog; none hides the key button.
  UserAiKeys* keys = nullptr;
  // The settings' writes; none writes through the container's repository.
  std::optional<AiManagerStore> store;
};

// A confirmation over `host`: `answered(true)` for the confirming action, false for "Cancel", and
// nothing when the layer is dismissed otherwise.
ModalOverlay* showAutonomousAiDisableDialog(QWidget* host, const ScreenContext& context, const std::string& strategyName,
                                            std::function<void(bool)> answered);
ModalOverlay* showDirectExecutionDialog(QWidget* host, const ScreenContext& context, std::function<void(bool)> answered);

// The three newest decisions' rows: text (rationale, summary, market context or "Decision logged")
// and bias ("BULLISH", "BEARISH" or the localised neutral in upper case).
struct AiDecisionRow {
  std::string text;
  std::string bias;
  int tone = 0;  // 1 bullish, -1 bearish, 0 otherwise
};
AiDecisionRow aiDecisionRow(const AiStrategyLog& log, Language language);

class AiInstructionsTab : public Screen {
 public:
  AiInstructionsTab(AiInstructionsDeps deps, std::string strategyId, QWidget* parent = nullptr);
  ~AiInstructionsTab() override;
  void applyContext(const ScreenContext& context) override;

  AiInstructionsController& controller() { return *controller_; }
  QString directives() const;
  // Which preset chip is highlighted: 0 Capital Shield, 1 Trend Momentum, 2 Balanced Quant.
  std::vector<bool> highlightedPresets() const;
  QString message() const;

 private:
  void onStrategy(const std::optional<StrategyByMarket>& strategy);
  void fillDirectives();
  void applyPreset(const char* text);
  void onAutonomousToggled(bool on);
  void onDirectToggled(bool on);
  void report(const AiManagerWrite& write, const std::string& success);
  void render();

  AiInstructionsDeps deps_;
  std::string strategyId_;
  std::optional<StrategyByMarket> strategy_;
  std::string filledFor_;
  ScreenContext context_;
  std::unique_ptr<AiInstructionsController> controller_;
  std::shared_ptr<AutonomousAiController> autonomous_;
  std::vector<AiStrategyLog> logs_;
  bool logsLoading_ = true;
  Subscription strategySubscription_;
  Subscription logsSubscription_;
  Subscription instructionsSubscription_;
  Subscription autonomousSubscription_;
  Subscription keysSubscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool rendering_ = false;

  QLabel* title_;
  QLabel* subtitle_;
  QPushButton* liveThoughts_;
  QLabel* autonomousTitle_;
  QLabel* autonomousBadge_;
  QLabel* autonomousLine_;
  QCheckBox* autonomousSwitch_;
  QLabel* modelTitle_;
  QComboBox* model_;
  QLabel* keyTitle_;
  QPushButton* keyButton_;
  QLabel* directivesTitle_;
  QPushButton* reset_;
  QLabel* directivesLine_;
  QLabel* presetsTitle_;
  std::vector<QPushButton*> presets_;
  QPlainTextEdit* directives_;
  QLabel* permissionsTitle_;
  QLabel* directTitle_;
  QLabel* directBadge_;
  QLabel* directLine_;
  QCheckBox* directSwitch_;
  QLabel* directWarning_;
  QLabel* haltTitle_;
  QLabel* haltBadge_;
  QLabel* haltLine_;
  QCheckBox* haltSwitch_;
  QLabel* goalTitle_;
  QLabel* goalLine_;
  QComboBox* goal_;
  QPushButton* save_;
  QLabel* message_;
  QLabel* recentTitle_;
  QPushButton* viewThoughts_;
  QVBoxLayout* recentRows_;
};

}  // namespace zedevid
