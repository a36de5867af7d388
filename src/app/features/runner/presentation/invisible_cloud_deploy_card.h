#pragma once

// The one-click cloud tab of the deployment dialog: the host's offer, the host tiles (DigitalOcean,
// Hetzner, or the existing-server tab), the region, then either the form (cloud token, the broker
// credential this device keeps for the safety net, launch) or the provisioning steps of the
// session's deployment with their retry. The deployment state is the session's, kept by the
// deployment controller for the program's lifetime; while it runs, host, region and launch are
// disabled.

#include <QWidget>
#include <functional>

#include "app/features/brokers/domain/linked_broker_account.h"
#include "app/features/runner/application/invisible_deployment_controller.h"
#include "app/features/runner/presentation/runner_screen_services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class CloudProvisioningStepper;

class InvisibleCloudDeployCard : public QWidget {
 public:
  InvisibleCloudDeployCard(const RunnerScreenServices& services, const RunnerSession& session, std::function<void()> deployed,
                           std::function<void()> useExistingServer, QWidget* parent = nullptr);
  ~InvisibleCloudDeployCard() override;
  void setSession(const RunnerSession& session) { session_ = session; }

 private:
  void render(const InvisibleDeployState& state);
  void loadSavedCredentials();
  void launch();
  BrokerCredential fields() const;
  void chooseProvider(CloudProvider provider);

  RunnerScreenServices services_;
  RunnerSession session_;
  std::function<void()> deployed_;
  std::function<void()> useExistingServer_;
  QLabel* offerBadge_ = nullptr;
  QLabel* offerDescription_ = nullptr;
  QPushButton* claim_ = nullptr;
  QPushButton* tiles_[3] = {nullptr, nullptr, nullptr};
  QComboBox* region_ = nullptr;
  QWidget* progress_ = nullptr;
  CloudProvisioningStepper* stepper_ = nullptr;
  QWidget* form_ = nullptr;
  QLabel* tokenHeading_ = nullptr;
  QLineEdit* token_ = nullptr;
  QComboBox* broker_ = nullptr;
  QComboBox* environment_ = nullptr;
  QLineEdit* identifier_ = nullptr;
  QLineEdit* secret_ = nullptr;
  QLineEdit* extra_ = nullptr;
  QCheckBox* remember_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* launch_ = nullptr;
  Subscription changes_;
};

}  // namespace zedevid
