#pragma once

// Pieces shared by the strips that lie over the top of a screen: a one-line label that cuts its
// text with an ellipsis, and the blurred copy of what lies behind a strip.

#include <QImage>
#include <QLabel>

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

// A Gaussian blur of `image` with standard deviation `sigma` pixels, edges clamped.
QImage gaussianBlur(const QImage& image, double sigma);

// What `behind` shows under `strip` (both in one window), blurred with `sigma`: the image covers
// the strip's rectangle; a null image when nothing is behind.
QImage blurredBackdrop(const QWidget* strip, QWidget* behind, double sigma);

}  // namespace zedevid
