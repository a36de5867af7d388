#pragma once

// The warning strip at the top of a broker's workspace while that broker is degraded: the
// incident's title (or a sentence naming the broker) on one line, and "Check Status", over a
// blurred copy of what lies behind it. No height while the broker is fine; changes of height
// animate over 250 ms.

#include <QWidget>
#include <functional>

#include "app/features/runner/application/system_status_controller.h"
#include "app/core/l10n/language.h"
#include "app/core/widgets/frosted_strip.h"
#include "domain/core/subscription.h"

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace zedevid {

class ElidedLabel;

struct BrokerBannerContent {
  bool visible = false;
  std::string text;
};

// What the strip says for `broker` in `state`.
BrokerBannerContent brokerBannerContentFor(const PlatformStatusState& state, SupportedBroker broker, Language language);
std::string checkStatusText(Language language);

class BrokerDegradedBanner : public QWidget {
 public:
  static constexpr int kAnimationMs = 250;
  static constexpr int kStripHeight = 36;
  static constexpr unsigned kOrange = 0xFFF97316;

  BrokerDegradedBanner(SystemStatusController& status, SupportedBroker broker, Language language,
                       std::function<void()> openStatusPage, QWidget* parent = nullptr);

  bool isShown() const { return shown_; }
  void setBackdrop(QWidget* content) {
    backdrop_ = content;
    backdropCache_.invalidate();
  }
  int backdropComputations() const { return backdropCache_.computations(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const PlatformStatusState& state);

  SystemStatusController& status_;
  SupportedBroker broker_;
  Language language_;
  std::function<void()> openStatusPage_;
  Subscription subscription_;
  bool shown_ = false;
  ElidedLabel* message_ = nullptr;
  QPushButton* link_ = nullptr;
  QWidget* backdrop_ = nullptr;
  BackdropCache backdropCache_{8};
  QPropertyAnimation* animation_ = nullptr;
};

}  // namespace zedevid
