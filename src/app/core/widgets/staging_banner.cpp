/*
 * Shows a child widget and, when told it runs in staging, floats a warning strip over its top
 * edge. The constructor gives the layout to the child alone, so the strip takes no room from it
 * and resizeEvent has to place the strip by hand. applyContext sets the text and, given a style,
 * the colours, and can run again when either changes. Without staging strip_ stays null, which
 * both methods test before touching it.
 */
#include "app/core/widgets/staging_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {

constexpr Tr kStaging{"STAGING ENVIRONMENT (PRE-PRODUCTION) — DO NOT USE REAL MONEY",
                      "ENVIRONNEMENT DE STAGING (PRÉ-PRODUCTION) — NE PAS UTILISER D'ARGENT RÉEL",
                      "ТЕСТОВАЯ СРЕДА (ПРЕДПРОДАКШН) — НЕ ИСПОЛЬЗУЙТЕ РЕАЛЬНЫЕ ДЕНЬГИ"};

}  // namespace

StagingEnvironmentBanner::StagingEnvironmentBanner(QWidget* child, bool staging, QWidget* parent)
    : QWidget(parent), child_(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  if (!staging) return;
  strip_ = new QWidget(this);
  strip_->setObjectName(QStringLiteral("stagingBanner"));
  strip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  strip_->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(strip_);
  row->setContentsMargins(8, 2, 8, 2);
  row->addStretch(1);
  auto* flask = new QLabel(strip_);
  flask->setObjectName(QStringLiteral("stagingIcon"));
  row->addWidget(flask);
  text_ = new QLabel(strip_);
  text_->setObjectName(QStringLiteral("stagingText"));
  text_->setAlignment(Qt::AlignCenter);
  row->addWidget(text_);
  row->addStretch(1);
  applyContext({});
}

// isHidden() looks at the strip's own state, not at its ancestors as isVisible() does, so a
// staging banner counts as shown even before its window is on screen.
bool StagingEnvironmentBanner::stripShown() const { return strip_ != nullptr && !strip_->isHidden(); }

void StagingEnvironmentBanner::applyContext(const ScreenContext& context) {
  if (strip_ == nullptr) return;
  text_->setText(qs(kStaging.in(context.language)));
  if (context.style != nullptr) {
    const QColor warning = toQColor(context.style->warning);
    const QColor onSurface = toQColor(context.style->onSurface);
    if (auto* flask = strip_->findChild<QLabel*>(QStringLiteral("stagingIcon"))) {
      flask->setPixmap(renderIcon(flaskIcon(), onSurface, 14, strip_->devicePixelRatioF()));
    }
    // Each arg() call fills the lowest marker left, so the calls must keep this order: red, green
    // and blue, then the alpha as a fraction (220/255, about 0.863), then border and text colour
    // together.
    strip_->setStyleSheet(QStringLiteral("QWidget#stagingBanner { background: rgba(%1,%2,%3,%4); border-bottom: 1px solid %5; }"
                                         "QLabel { color: %6; font-family: monospace; font-weight: bold; font-size: 11pt; }")
                              .arg(warning.red())
                              .arg(warning.green())
                              .arg(warning.blue())
                              .arg(220.0 / 255.0)
                              .arg(warning.name(), onSurface.name()));
  }
  strip_->raise();
}

void StagingEnvironmentBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (strip_ == nullptr) return;
  // The width comes from the event, the height from the strip's own content.
  strip_->setGeometry(0, 0, event->size().width(), strip_->sizeHint().height());
  strip_->raise();
}

}  // namespace zedevid
