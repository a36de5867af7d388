#pragma once

// The "/broker-integration" page: the linked broker accounts as cards (their figures read "Not
// synchronised" until the runner has read them), and the catalogue of brokers, each opening the
// connection form in a modal layer.

#include <QFrame>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/theme/text_styles.h"
#include "app/core/widgets/screen.h"
#include "app/features/brokers/application/broker_integration_controller.h"
#include "app/features/brokers/presentation/broker_connection_form.h"
#include "domain/core/subscription.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace zedevid {

struct BrokersNavigation {
  std::function<void(const std::string& location)> go;
  // On top of the current page (the back control returns).
  std::function<void(const std::string& location)> push;
  // Back to the previous page, else to the dashboard.
  std::function<void()> back;
  // A workspace window for the account; `failed` gets the host's refusal.
  std::function<void(SupportedBroker broker, bool isDemo, std::function<void(std::string failure)> failed)> openWindow;
};

struct BrokerIntegrationParams {
  // The form opens by itself for this broker, in this mode (demo when not given).
  std::optional<SupportedBroker> broker;
  std::optional<bool> isDemo;
  // Only the linked accounts with the ways to link more: the dashboard's section.
  bool accountsSection = false;
};

class BrokerIntegrationScreen : public Screen {
 public:
  BrokerIntegrationScreen(std::shared_ptr<BrokerIntegrationController> controller, BrokerFormDeps formDeps,
                          BrokersNavigation navigation, BrokerIntegrationParams params, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

  // Opens the connection form (as a tap on the broker's catalogue card does, with its mode).
  void openForm(SupportedBroker broker, bool isDemo);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void renderStatic();
  void layoutGrids();
  QFrame* makeCard(const BrokerCard& card);
  void askUnlink(const BrokerEnvKey& key);
  void showMessage(const QString& text, TextStyle style);
  int columns() const;

  std::shared_ptr<BrokerIntegrationController> controller_;
  BrokerFormDeps formDeps_;
  BrokersNavigation navigation_;
  BrokerIntegrationParams params_;
  ScreenContext context_;
  bool autoOpened_ = false;
  Subscription subscription_;
  QPushButton* back_;
  QLabel* topTitle_;
  QLabel* connectedTitle_;
  QLabel* connectedText_;
  QLabel* newTitle_;
  QLabel* newText_;
  QLabel* linkedStatus_;
  QWidget* linkedGrid_;
  QGridLayout* linkedLayout_;
  QWidget* catalogueGrid_;
  QGridLayout* catalogueLayout_;
  QLabel* message_;
  QFrame* connectCard_ = nullptr;
  QLabel* connectCardText_ = nullptr;
  QPushButton* connectCardButton_ = nullptr;
  std::vector<QFrame*> cards_;
  std::vector<QPushButton*> catalogue_;
  int shownColumns_ = 0;
};

}  // namespace zedevid
