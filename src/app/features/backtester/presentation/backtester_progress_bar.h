#pragma once

// The tab's progress bars, painted as a flat groove and chunk. The style's own bar draws its
// stripes line by line across the whole width, and repaints itself at once on each new value: a
// running analysis spent several milliseconds of the window's loop per step on a ten-pixel strip.

#include <QPainter>
#include <QPaintEvent>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

namespace zedevid {

class BacktesterProgressBar final : public QProgressBar {
 public:
  explicit BacktesterProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    // A bar with no range yet shows a short block sweeping along the groove.
    busy_.setInterval(50);
    QObject::connect(&busy_, &QTimer::timeout, this, [this] {
      phase_ = (phase_ + 1) % kBusySteps;
      update();
    });
  }

  // The new value is painted with the window's next paint.
  void setProgress(int value) {
    if (value == this->value()) return;
    setUpdatesEnabled(false);
    setValue(value);
    // Enabling updates again asks for that paint.
    setUpdatesEnabled(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF groove = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(groove.height() / 2.0, 6.0);
    p.setBrush(QColor(30, 41, 59));
    p.drawRoundedRect(groove, radius, radius);
    const bool busy = maximum() <= minimum();
    if (busy != busy_.isActive()) {
      if (busy) {
        busy_.start();
      } else {
        busy_.stop();
      }
    }
    QRectF chunk = groove;
    if (busy) {
      const double w = groove.width() / 4.0;
      chunk.setLeft(groove.left() + (groove.width() - w) * phase_ / (kBusySteps - 1));
      chunk.setWidth(w);
    } else {
      const double share = static_cast<double>(value() - minimum()) / static_cast<double>(maximum() - minimum());
      if (share <= 0) return;
      chunk.setWidth(groove.width() * std::min(1.0, share));
    }
    p.setBrush(QColor(59, 130, 246));
    p.drawRoundedRect(chunk, radius, radius);
  }
  void hideEvent(QHideEvent* e) override {
    busy_.stop();
    QProgressBar::hideEvent(e);
  }

 private:
  static constexpr int kBusySteps = 40;
  QTimer busy_;
  int phase_ = 0;
};

}  // namespace zedevid
