#pragma once

// The "existing VPS" tab of the deployment dialog: a cloud partner to order a server from, the
// install text to paste on it (host daemon, single-strategy script or compose file), the broker
// credential this device keeps for the safety net (the brokers feature's fields for the chosen
// broker), and whether the session's runner has sent its first heartbeat. The box shows the text
// with its enrolment code masked; copying draws a fresh one-time code and puts the full text on the
// clipboard, saying until when the code is valid.

#include <QWidget>
#include <memory>

#include "app/features/brokers/domain/linked_broker_account.h"
#include "app/features/runner/application/advanced_vps_card_controller.h"
#include "app/features/runner/domain/runner_install_scripts.h"
#include "domain/models/broker/supported_broker.h"
#include "app/features/runner/presentation/runner_screen_services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zedevid {

class AdvancedVpsCard : public QWidget {
 public:
  static constexpr const char* kCodeMask = "••••••••••••••••••••••••";
  // The six brokers the single-strategy forms offer, by value name.
  static const std::vector<SupportedBroker>& offeredBrokers();

  AdvancedVpsCard(const RunnerScreenServices& services, const RunnerSession& session, QWidget* parent = nullptr);
  ~AdvancedVpsCard() override;
  // The newest session of the dialog's stream (heartbeat panel, script).
  void setSession(const RunnerSession& session);
  QString shownScript() const;

 private:
  BrokerCredential fields() const;
  void setFields(const BrokerCredential& credential);
  void render(const AdvancedVpsCardState& state);
  void layoutBrokerFields();
  RunnerInstallValues installValues(const std::string& code) const;
  void copyScript();
  void openPartner();
  void showMessage(const std::string& text);

  RunnerScreenServices services_;
  RunnerSession session_;
  std::shared_ptr<AdvancedVpsCardController> controller_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QPushButton* hetzner_ = nullptr;
  QPushButton* digitalOcean_ = nullptr;
  QPushButton* openPartner_ = nullptr;
  QPushButton* tabs_[3] = {nullptr, nullptr, nullptr};
  QWidget* brokerSection_ = nullptr;
  QPushButton* brokerToggle_ = nullptr;
  QWidget* brokerBody_ = nullptr;
  QComboBox* brokerChoice_ = nullptr;
  QComboBox* environmentChoice_ = nullptr;
  QLabel* identifierLabel_ = nullptr;
  QLineEdit* identifier_ = nullptr;
  QLabel* secretLabel_ = nullptr;
  QLineEdit* secret_ = nullptr;
  QLabel* extraLabel_ = nullptr;
  QLineEdit* extra_ = nullptr;
  QCheckBox* remember_ = nullptr;
  QPlainTextEdit* script_ = nullptr;
  QPushButton* copy_ = nullptr;
  QWidget* heartbeat_ = nullptr;
  QLabel* heartbeatTitle_ = nullptr;
  QLabel* heartbeatText_ = nullptr;
  QLabel* message_ = nullptr;
  Subscription changes_;
};

}  // namespace zedevid
