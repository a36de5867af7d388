#pragma once

// A modal layer inside a window: it covers its host with a dimmed barrier, holds one panel, and
// closes when the user presses the barrier outside the panel. Sheets and dialogs of the shell are
// built on it, so they stay part of the window (and of its tests) rather than separate windows.

#include <QImage>
#include <QWidget>
#include <functional>

class QFrame;
class QVBoxLayout;

namespace zedevid {

class ModalOverlay : public QWidget {
 public:
  enum class Placement { bottomSheet, centredDialog };

  ModalOverlay(QWidget* host, Placement placement, int maxPanelWidth);

  QFrame* panel() const { return panel_; }
  QVBoxLayout* content() const { return content_; }
  // Blurs what lies behind the layer (the host without the layer) with `sigma`; the blurred
  // image is kept until the host's size changes or `refreshBackdrop` is called.
  void setBackdropBlur(double sigma) { blurSigma_ = sigma; }
  void refreshBackdrop() { backdropValid_ = false; update(); }
  const QImage& backdrop() const { return backdrop_; }
  int backdropComputations() const { return backdropComputations_; }
  // A layer that holds an unfinished choice ignores presses on the barrier.
  void setDismissOnBarrier(bool dismiss) { dismissOnBarrier_ = dismiss; }
  bool dismissesOnBarrier() const { return dismissOnBarrier_; }
  // Runs once, when the layer closes (by its own close or a press on the barrier).
  void setOnClosed(std::function<void()> closed) { closed_ = std::move(closed); }
  // Hides the layer at once and deletes it later; safe to call more than once.
  void dismiss();
  bool dismissed() const { return dismissed_; }
  // Shows the layer once its content is in place (children added to a shown widget would stay
  // hidden until the next event round, and the panel would be sized without them).
  void open();
  // Sizes and places the panel for its content and the host's size.
  void placePanel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:

  QWidget* host_;
  Placement placement_;
  int maxPanelWidth_;
  QFrame* panel_;
  QVBoxLayout* content_;
  std::function<void()> closed_;
  bool dismissed_ = false;
  bool dismissOnBarrier_ = true;
  double blurSigma_ = 0;
  QImage backdrop_;
  bool backdropValid_ = false;
  int backdropComputations_ = 0;
};

}  // namespace zedevid
