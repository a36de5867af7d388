#include "app/core/widgets/modal_overlay.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/widgets/frosted_strip.h"

namespace zedevid {

ModalOverlay::ModalOverlay(QWidget* host, Placement placement, int maxPanelWidth)
    : QWidget(host), host_(host), placement_(placement), maxPanelWidth_(maxPanelWidth) {
  setObjectName(QStringLiteral("modalBarrier"));
  setAttribute(Qt::WA_NoMousePropagation);
  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("modalPanel"));
  panel_->setAutoFillBackground(true);
  content_ = new QVBoxLayout(panel_);
  content_->setContentsMargins(20, 20, 20, 20);
  content_->setSpacing(12);
  host_->installEventFilter(this);
  // Content that grows or shrinks later (a warning that appears) resizes the panel.
  panel_->installEventFilter(this);
  hide();
}

void ModalOverlay::open() {
  // The window's style sheet sets the fonts; measured before that, wrapped texts come out short.
  panel_->ensurePolished();
  placePanel();
  show();
  raise();
}

void ModalOverlay::dismiss() {
  if (dismissed_) return;
  dismissed_ = true;
  hide();
  host_->removeEventFilter(this);
  if (auto closed = std::move(closed_)) closed();
  deleteLater();
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_ && event->type() == QEvent::LayoutRequest && !dismissed_) placePanel();
  if (watched == host_ && event->type() == QEvent::Resize) {
    backdropValid_ = false;
    placePanel();
  }
  return QWidget::eventFilter(watched, event);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
  if (dismissOnBarrier_ && !panel_->geometry().contains(event->position().toPoint())) dismiss();
  event->accept();
}

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (blurSigma_ > 0) {
    // Blurring the whole window takes long; a repaint reuses the last image.
    if (!backdropValid_) {
      backdrop_ = blurredHostWithout(host_, this, blurSigma_);
      backdropValid_ = true;
      ++backdropComputations_;
    }
    if (!backdrop_.isNull()) painter.drawImage(QPoint(0, 0), backdrop_);
  }
  painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void ModalOverlay::placePanel() {
  setGeometry(host_->rect());
  const QSize hint = panel_->sizeHint();
  if (placement_ == Placement::bottomSheet) {
    const int w = std::min(width(), maxPanelWidth_);
    const int h = std::min(hint.height(), height());
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
  } else {
    // Kept 20 px from the sides and 24 px from the top and bottom.
    const int w = std::max(0, std::min(width() - 40, maxPanelWidth_));
    const int wanted = panel_->hasHeightForWidth() ? panel_->heightForWidth(w) : hint.height();
    const int h = std::max(0, std::min(wanted, height() - 48));
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
  }
}

}  // namespace zedevid
