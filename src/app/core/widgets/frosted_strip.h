#pragma once

// Pieces shared by the strips that lie over the top of a screen: a one-line label that cuts its
// text with an ellipsis, and the blurred copy of what lies behind a strip.

#include <QImage>
#include <QLabel>

class QPropertyAnimation;

namespace zedevid {

// One line; text wider than the label ends in "…" and the whole text is the tooltip.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();
  QString full_;
};

// The animation of a strip's height, for strips that slide in from nothing. Placed without a layout,
// the strip's own height follows it.
QPropertyAnimation* stripHeightAnimation(QWidget* strip, int durationMs);
// Runs `animation` from the strip's current height to `target`.
void slideStripTo(QPropertyAnimation* animation, const QWidget* strip, int target);

// A Gaussian blur of `image` with standard deviation `sigma` pixels, edges clamped.
QImage gaussianBlur(const QImage& image, double sigma);

// What `behind` shows under `strip` (both in one window), blurred with `sigma`: the image covers
// the strip's rectangle; a null image when nothing is behind.
QImage blurredBackdrop(const QWidget* strip, QWidget* behind, double sigma);

// The blurred backdrop of one strip, kept between repaints: it is computed again only when the
// strip's place or size, or the size of what lies behind, changed, or after `invalidate` (the
// owner calls it when it knows the content changed). A repaint alone reuses it.
class BackdropCache {
 public:
  explicit BackdropCache(double sigma) : sigma_(sigma) {}
  const QImage& get(const QWidget* strip, QWidget* behind);
  void invalidate() { valid_ = false; }
  int computations() const { return computations_; }

 private:
  double sigma_;
  QImage image_;
  QRect place_;
  QSize behindSize_;
  bool valid_ = false;
  int computations_ = 0;
};

// What `host` shows without its child `except` (a layer over it), blurred with `sigma`. A strong
// blur is computed on a copy scaled down by `reduction` and drawn back at full size.
QImage blurredHostWithout(QWidget* host, const QWidget* except, double sigma, int reduction = 4);

}  // namespace zedevid
