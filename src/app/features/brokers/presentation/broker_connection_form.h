#pragma once

// The panel in which the user links one broker in demo or live mode (or chart-only for Binance and
// Bybit demo): the broker's fields, the live trading disclosure before a live link, the progress of
// the attempt and its outcome. Shown in a modal layer over the window by `showBrokerConnectionForm`.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/core/preferences/secure_credential_store.h"
#include "app/core/theme/text_styles.h"
#include "app/core/widgets/screen.h"
#include "app/features/brokers/application/broker_providers.h"
#include "app/features/brokers/domain/broker_field_config.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class ModalOverlay;

struct BrokerFormDeps {
  BrokerConnectionController* controller = nullptr;
  std::shared_ptr<LiveDisclaimerPorts> disclaimer;
  std::function<void(const std::string& url)> openUrl;
  // Where this computer keeps its copy of the key, as the encryption line tells.
  CredentialStoreKind secretStore = CredentialStoreKind::memory;
  // The operating system's language code, for the help pages.
  std::string systemLanguageCode = "en";
};

class BrokerConnectionForm : public QWidget {
 public:
  BrokerConnectionForm(SupportedBroker broker, bool startsInDemo, BrokerFormDeps deps, ScreenContext context,
                       QWidget* overlayHost, QWidget* parent);

  // Told when the form wants to close (its close or cancel button, or a finished link with its
  // message for the screen).
  std::function<void(std::optional<QString> successMessage)> onClose;

 private:
  struct SecretField {
    QLineEdit* edit = nullptr;
    QLabel* error = nullptr;
    QPushButton* toggle = nullptr;
    QString label;
  };
  SecretField addField(const char* name, const std::string& label, const std::string& hint, bool masked, bool toggle);
  bool validate();
  void connectPressed();
  void startConnection();
  void setDemo(bool demo);
  void renderLoading();
  void showMessage(const QString& text, TextStyle style);
  void showDisclaimer(std::function<void(bool)> answered);
  void showGuide();

  SupportedBroker broker_;
  BrokerFormDeps deps_;
  ScreenContext context_;
  QWidget* overlayHost_;
  BrokerFieldConfig config_;
  bool isDemo_;
  SecretField identifier_;
  SecretField password_;
  SecretField apiKey_;
  QPushButton* demoButton_;
  QPushButton* liveButton_;
  QWidget* chartOnlyPanel_;
  QPushButton* chartOnly_;
  QPushButton* connect_;
  QPushButton* cancel_;
  QLabel* message_;
  Subscription listener_;
};

// Opens the form in a modal layer over `host`; `closed` gets the success message when the link
// finished.
ModalOverlay* showBrokerConnectionForm(QWidget* host, SupportedBroker broker, bool startsInDemo, BrokerFormDeps deps,
                                       const ScreenContext& context, std::function<void(std::optional<QString>)> closed);

// Opens the live trading disclosure over `host`; `answered` gets true only after a recorded
// acceptance, false otherwise. A press outside does not close it.
ModalOverlay* showLiveTradingDisclaimer(QWidget* host, std::shared_ptr<LiveDisclaimerPorts> ports,
                                        const ScreenContext& context, std::function<void(bool)> answered);

}  // namespace zedevid
