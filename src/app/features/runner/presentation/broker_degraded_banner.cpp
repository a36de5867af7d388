/*
 * Turns the platform's status into a strip that slides open with a warning for one broker and shut
 * when there is nothing to report. The status controller's changes reach render(), which asks
 * brokerBannerContentFor() for visibility and text, animates the height and requests a repaint.
 * paintEvent() then draws the backdrop and tint beneath the child widgets. The status controller
 * is held by reference and has to outlive the banner.
 */
#include "app/features/runner/presentation/broker_degraded_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

#include "app/core/widgets/frosted_strip.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

BrokerBannerContent brokerBannerContentFor(const PlatformStatusState& state, SupportedBroker broker, Language language) {
  const bool degraded = state.isBrokerDegraded(broker);
  const auto message = state.getIncidentMessageForBroker(broker);
  if (!degraded && !message) return {};
  // An incident message shows the strip even if the broker is not marked degraded, and takes
  // precedence over the general sentence. That sentence serves the case of a degraded broker
  // without a message.
  if (message) return {true, *message};
  const std::string name(displayName(broker));
  switch (language) {
    case Language::fr:
      return {true, "Le flux de marché de " + name + " subit des retards du fournisseur. Les Stop Loss fermes restent actifs."};
    case Language::ru:
      return {true, "В рыночном фиде " + name +
                        " наблюдаются задержки поставщика данных. Серверные стоп-лоссы (Hard Stops) остаются активными."};
    // English sits after the switch, so a language without its own case gets it too.
    case Language::en:
      break;
  }
  return {true, name + " market feed is experiencing vendor delays. Hard stops remain active."};
}

std::string checkStatusText(Language language) {
  switch (language) {
    case Language::fr: return "Vérifier l'état";
    case Language::ru: return "Проверить статус";
    case Language::en: break;
  }
  return "Check Status";
}

BrokerDegradedBanner::BrokerDegradedBanner(SystemStatusController& status, SupportedBroker broker, Language language,
                                           std::function<void()> openStatusPage, QWidget* parent)
    : QWidget(parent), status_(status), broker_(broker), language_(language), openStatusPage_(std::move(openStatusPage)) {
  setObjectName(QStringLiteral("brokerDegradedBanner"));
  const QColor orange = QColor::fromRgba(kOrange);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 10, 0);
  row->setSpacing(8);
  auto* icon = new QLabel(QStringLiteral("\u26A0"), this);
  icon->setObjectName(QStringLiteral("brokerBannerIcon"));
  icon->setStyleSheet(QStringLiteral("color: %1;").arg(orange.name()));
  message_ = new ElidedLabel(this);
  message_->setObjectName(QStringLiteral("brokerBannerMessage"));
  link_ = new QPushButton(qs("\u2197 " + checkStatusText(language_)), this);
  link_->setObjectName(QStringLiteral("brokerBannerCheckStatus"));
  link_->setFlat(true);
  link_->setCursor(Qt::PointingHandCursor);
  link_->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; padding: 4px 6px; }").arg(orange.name()));
  row->addWidget(icon);
  row->addWidget(message_, 1);
  row->addWidget(link_);
  QObject::connect(link_, &QPushButton::clicked, this, [this] {
    if (openStatusPage_) openStatusPage_();
  });

  // Created before the first render(), which reads its end value.
  animation_ = stripHeightAnimation(this, kAnimationMs);
  // The listener reports changes only from now on, so the current state is drawn by hand right
  // after.
  subscription_ = status_.onChanged().listen([this](const PlatformStatusState& s) { render(s); });
  render(status_.state());
}

void BrokerDegradedBanner::render(const PlatformStatusState& state) {
  const BrokerBannerContent c = brokerBannerContentFor(state, broker_, language_);
  shown_ = c.visible;
  // The old text is kept when the strip closes, so the label does not go blank during the slide.
  if (c.visible) message_->setFullText(qs(c.text));
  const int target = c.visible ? kStripHeight : 0;
  // Starts a slide only if the height is not there yet and the animation is not already heading
  // there. With the strip at 10 on its way to 36, another degraded state leaves the slide running,
  // while a healthy one has target 0 and turns it round.
  if (maximumHeight() != target && animation_->endValue() != QVariant(target)) {
    slideStripTo(animation_, this, target);
  }
  // A new state may come with new content behind the strip.
  backdropCache_.invalidate();
  update();
}

void BrokerDegradedBanner::paintEvent(QPaintEvent*) {
  // shown_ turns false at once while the height is still shrinking, so the tint disappears at the
  // start of the closing slide.
  if (!shown_ || height() == 0) return;
  QPainter p(this);
  const QImage& backdrop = backdropCache_.get(this, backdrop_);
  if (!backdrop.isNull()) p.drawImage(QPoint(0, 0), backdrop);
  // The fill is faint enough for the backdrop to show through; the stronger line is one pixel high
  // along the bottom edge, drawn over it.
  QColor fill = QColor::fromRgba(kOrange), line = fill;
  fill.setAlphaF(0.14);
  line.setAlphaF(0.35);
  p.fillRect(rect(), fill);
  p.fillRect(QRect(0, height() - 1, width(), 1), line);
}

}  // namespace zedevid
