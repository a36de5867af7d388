/*
 * Turns a sideways drag on a handle into a sliding row and, if the drag went far enough, a call to
 * one of two actions. An event filter on the handle follows press, move and release, and shifts
 * the row through its layout margins.
 */
#include "app/features/strategy_editor/presentation/row_swipe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace zedevid {

namespace {

class RowSwipe : public QObject {
 public:
  RowSwipe(QWidget* handle, QWidget* row, std::function<void()> towardsStart, std::function<void()> towardsEnd)
      : QObject(handle), row_(row), towardsStart_(std::move(towardsStart)), towardsEnd_(std::move(towardsEnd)) {
    // These margins are the resting position that `slide` works from, so the row's layout must
    // have its final margins before the swipe is installed.
    if (row_->layout()) margins_ = row_->layout()->contentsMargins();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* handle = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
          // Global coordinates, because sliding the row can move the handle under the cursor.
          pressX_ = e->globalPosition().x();
          swiping_ = false;
        }
        break;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressX_ || !(e->buttons() & Qt::LeftButton)) break;
        const int dx = static_cast<int>(e->globalPosition().x() - *pressX_);
        // The threshold only starts a swipe; once begun, the row follows the cursor back through
        // small distances too.
        if (!swiping_ && std::abs(dx) < QApplication::startDragDistance()) break;
        swiping_ = true;
        slide(dx);
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressX_ || e->button() != Qt::LeftButton) break;
        const int dx = static_cast<int>(e->globalPosition().x() - *pressX_);
        pressX_.reset();
        slide(0);
        if (!swiping_) break;
        swiping_ = false;
        // A drag is never a click.
        if (auto* button = qobject_cast<QAbstractButton*>(handle)) button->setDown(false);
        // On a row 300 wide the drag must pass 120: -121 calls `towardsStart_`, 120 calls neither.
        if (std::abs(dx) > row_->width() * 0.4) {
          if (dx < 0 && towardsStart_) towardsStart_();
          if (dx > 0 && towardsEnd_) towardsEnd_();
        }
        return true;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void slide(int dx) {
    if (!row_ || !row_->layout()) return;
    // Adding to one side what the other loses keeps the content's width: margins of 8 and 8 with
    // dx = -30 become -22 and 38.
    row_->layout()->setContentsMargins(margins_.left() + dx, margins_.top(), margins_.right() - dx, margins_.bottom());
  }

  QPointer<QWidget> row_;
  std::function<void()> towardsStart_;
  std::function<void()> towardsEnd_;
  QMargins margins_;
  std::optional<double> pressX_;
  bool swiping_ = false;
};

}  // namespace

void installRowSwipe(QWidget* handle, QWidget* row, std::function<void()> towardsStart, std::function<void()> towardsEnd) {
  // The handle is the filter's parent and deletes it with itself.
  handle->installEventFilter(new RowSwipe(handle, row, std::move(towardsStart), std::move(towardsEnd)));
}

}  // namespace zedevid
