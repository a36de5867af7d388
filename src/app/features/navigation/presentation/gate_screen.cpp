/*
 * Builds the full-page notice that stands in for the application when a gate applies. The
 * constructor creates the widgets without text or icon, and applyContext fills them in from the
 * language and style, so a page is blank until its first context arrives. Each later context
 * redraws the same widgets, which is how a language or theme change reaches an open page. The kind
 * is fixed at construction and decides which widgets exist.
 */
#include "app/features/navigation/presentation/gate_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/features/navigation/domain/navigation_texts.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"

namespace zedevid {

namespace {


constexpr int kGateIconSize = 72;

}  // namespace

// The version and the callback are moved into members, so the body must read version_ and
// openUrl_, not the parameters.
GateScreen::GateScreen(GateScreenKind kind, AppVersionGuardState version, std::function<void(const std::string&)> openUrl,
                       QWidget* parent)
    : Screen(parent), kind_(kind), version_(std::move(version)), openUrl_(std::move(openUrl)) {
  setObjectName(QStringLiteral("screen"));
  setProperty("gate", static_cast<int>(kind));
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignCenter);
  icon_ = roleLabel(TextStyle::bodyPrimary, QStringLiteral("gateIcon"), this);
  icon_->setAlignment(Qt::AlignCenter);
  // Reserves the icon's height, so the title does not jump down when applyContext sets the pixmap.
  icon_->setMinimumHeight(kGateIconSize);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("gateTitle"), this);
  title_->setAlignment(Qt::AlignCenter);
  text_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("gateText"), this);
  text_->setAlignment(Qt::AlignCenter);
  text_->setMaximumWidth(540);
  layout->addWidget(icon_);
  layout->addWidget(title_);
  layout->addWidget(text_);
  // Only this kind creates versions_ and update_; for the others they stay null, so applyContext
  // may touch them only in its forceUpdate case.
  if (kind == GateScreenKind::forceUpdate) {
    versions_ = roleLabel(TextStyle::monoCaption, QStringLiteral("gateVersions"), this);
    versions_->setAlignment(Qt::AlignCenter);
    update_ = new QPushButton(this);
    update_->setObjectName(QStringLiteral("updateNow"));
    update_->setMinimumHeight(48);
    connect(update_, &QPushButton::clicked, this, [this] {
      // A click does nothing if there is no callback, no store URL or an empty one.
      if (openUrl_ && version_.forceUpdateStoreUrl && !version_.forceUpdateStoreUrl->empty()) openUrl_(*version_.forceUpdateStoreUrl);
    });
    layout->addWidget(versions_);
    layout->addWidget(update_);
  }
}

void GateScreen::applyContext(const ScreenContext& context) {
  const auto l = context.language;
  // Without a style the icon stays as it was, but the texts below are still set.
  if (context.style != nullptr) {
    // Suspension is an error, maintenance a warning; an update is the program's own news.
    const auto& s = *context.style;
    const IconShape shape = kind_ == GateScreenKind::accountSuspended ? lockIcon()
                            : kind_ == GateScreenKind::maintenance    ? wrenchIcon()
                                                                      : importIcon();
    const Argb color = kind_ == GateScreenKind::accountSuspended ? s.error
                       : kind_ == GateScreenKind::maintenance    ? s.warning
                                                                 : s.primary;
    // Rendered for the screen's pixel ratio, so that the icon stays sharp on a scaled display.
    icon_->setPixmap(renderIcon(shape, toQColor(color), kGateIconSize, devicePixelRatioF()));
  }
  switch (kind_) {
    case GateScreenKind::forceUpdate:
      title_->setText(qs(navigation_texts::kUpdateTitle.in(l)));
      // A message carried by the version state wins and is shown as it is, whatever the language;
      // a missing or empty one falls back to the translated body.
      text_->setText(version_.forceUpdateMessage && !version_.forceUpdateMessage->empty() ? qs(*version_.forceUpdateMessage)
                                                                                          : qs(navigation_texts::kUpdateBody.in(l)));
      // With versions 1.2.0 and 1.4.0 in English this reads "Current Version v1.2.0   →   Required
      // Version v1.4.0".
      versions_->setText(qs(navigation_texts::kCurrentVersion.in(l)) + QStringLiteral(" v") + qs(version_.currentVersion) +
                         QStringLiteral("   →   ") + qs(navigation_texts::kRequiredVersion.in(l)) + QStringLiteral(" v") +
                         qs(version_.minimumVersion));
      update_->setText(qs(navigation_texts::kUpdateNow.in(l)));
      break;
    case GateScreenKind::accountSuspended:
      title_->setText(qs(navigation_texts::kSuspendedTitle.in(l)));
      text_->setText(qs(navigation_texts::kSuspendedText.in(l)));
      break;
    case GateScreenKind::maintenance:
      title_->setText(qs(navigation_texts::kMaintenanceTitle.in(l)));
      text_->setText(qs(navigation_texts::kMaintenanceText.in(l)));
      break;
  }
}

}  // namespace zedevid
