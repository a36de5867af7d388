/*
 * Draws and animates strips laid over other widgets, and produces the blurred images shown behind
 * them. Both backdrop functions paint widgets into an image and pass it to gaussianBlur; one takes
 * just the area under a strip at full resolution, the other a whole host at reduced size.
 * BackdropCache keeps the strip version between repaints. A strip's maximum height is the state
 * its slide works on: stripHeightAnimation sets it to 0 and slideStripTo reads it back as the
 * start of the next move.
 */
#include "app/core/widgets/frosted_strip.h"

#include <QFontMetrics>
#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zedevid {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(false);
  setTextFormat(Qt::PlainText);
  // With the horizontal policy ignored, a layout does not size the label by its text, so the
  // shortened text cannot influence the width it was cut for.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  elide();
}

// Zero width lets a layout squeeze the label below its text; the height still comes from QLabel.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

// Cuts from full_ and not from the text on display, so a label that grows again gets its lost
// words back.
void ElidedLabel::elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }

// Blurs in two one-dimensional passes, rows then columns, which together equal the two-dimensional
// Gaussian. With sigma 2 the radius is 6, so a pixel costs 2 × 13 reads instead of 169. A null
// source or a sigma of zero or less returns the source unchanged.
QImage gaussianBlur(const QImage& source, double sigma) {
  if (source.isNull() || sigma <= 0) return source;
  // Premultiplied colours can be averaged directly: a transparent pixel adds no colour of its own
  // to its neighbours.
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  // Weights that sum to 1 keep the overall brightness and opacity unchanged.
  for (double& k : kernel) k /= sum;
  const int w = image.width(), h = image.height();
  // Holds one finished line, four channels a pixel, long enough for either direction. Results wait
  // here because neighbours still need the unblurred pixels of the same line.
  std::vector<double> row(static_cast<std::size_t>(std::max(w, h)) * 4);
  const auto pass = [&](bool horizontal) {
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    for (int line = 0; line < lines; ++line) {
      const auto pixel = [&](int at) -> QRgb& {
        return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line))[at] : reinterpret_cast<QRgb*>(image.scanLine(at))[line];
      };
      for (int at = 0; at < length; ++at) {
        double r = 0, g = 0, b = 0, a = 0;
        for (int k = -radius; k <= radius; ++k) {
          const QRgb p = pixel(std::clamp(at + k, 0, length - 1));
          const double weight = kernel[k + radius];
          r += weight * qRed(p);
          g += weight * qGreen(p);
          b += weight * qBlue(p);
          a += weight * qAlpha(p);
        }
        double* out = &row[static_cast<std::size_t>(at) * 4];
        out[0] = r, out[1] = g, out[2] = b, out[3] = a;
      }
      for (int at = 0; at < length; ++at) {
        const double* v = &row[static_cast<std::size_t>(at) * 4];
        const auto c = [](double x) { return std::clamp(static_cast<int>(std::lround(x)), 0, 255); };
        pixel(at) = qRgba(c(v[0]), c(v[1]), c(v[2]), c(v[3]));
      }
    }
  };
  pass(true);
  pass(false);
  return image;
}

QImage blurredBackdrop(const QWidget* strip, QWidget* behind, double sigma) {
  if (strip == nullptr || behind == nullptr || !behind->isVisible() || strip->width() <= 0 || strip->height() <= 0) {
    return {};
  }
  // The strip's rectangle in the content's coordinates, widened so the blur reads real pixels at
  // the edges instead of clamped ones.
  const QRect under(behind->mapFrom(strip->window(), strip->mapTo(strip->window(), QPoint(0, 0))), strip->size());
  // Three sigmas is the kernel's reach in gaussianBlur: sigma 8 gives a margin of 24.
  const int margin = static_cast<int>(std::ceil(3 * sigma));
  const QRect grabbed = under.adjusted(-margin, -margin, margin, margin) & behind->rect();
  if (grabbed.isEmpty()) return {};
  const QImage shot = behind->grab(grabbed).toImage();
  // The grab is in device pixels while sigma is in logical ones, so sigma 8 becomes 16 on a screen
  // of ratio 2.
  const QImage blurred = gaussianBlur(shot, sigma * (shot.devicePixelRatio() > 0 ? shot.devicePixelRatio() : 1.0));
  const qreal ratio = blurred.devicePixelRatio() > 0 ? blurred.devicePixelRatio() : 1.0;
  QImage out(strip->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  // The offset is normally minus the margin, which pushes the extra border outside the image.
  // Where the grab was cut at the edge of `behind`, the offset shrinks with it: a strip at its
  // very top gets 0 vertically.
  painter.drawImage(QPointF(grabbed.topLeft() - under.topLeft()), blurred);
  return out;
}

const QImage& BackdropCache::get(const QWidget* strip, QWidget* behind) {
  QRect place;
  QSize behindSize;
  if (strip != nullptr && behind != nullptr) {
    place = QRect(behind->mapFrom(strip->window(), strip->mapTo(strip->window(), QPoint(0, 0))), strip->size());
    behindSize = behind->size();
  }
  // Place is measured relative to `behind`, so moving both together keeps the image. A null image
  // is kept like any other result.
  if (!valid_ || place != place_ || behindSize != behindSize_) {
    image_ = blurredBackdrop(strip, behind, sigma_);
    place_ = place;
    behindSize_ = behindSize;
    valid_ = true;
    ++computations_;
  }
  return image_;
}

QImage blurredHostWithout(QWidget* host, const QWidget* except, double sigma, int reduction) {
  if (host == nullptr || host->width() <= 0 || host->height() <= 0) return {};
  QImage shot(host->size(), QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::transparent);
  {
    QPainter painter(&shot);
    // Without DrawChildren this paints the host alone; the loop then adds the children one by one
    // so that `except` can be skipped.
    host->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Children in stacking order, leaving out the layer itself.
    for (QObject* object : host->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child == nullptr || child == except || !child->isVisible() || child->isWindow()) continue;
      child->render(&painter, child->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
  }
  // Keeps the divisions below valid for a reduction of zero or less.
  reduction = std::max(1, reduction);
  const QSize small(std::max(1, shot.width() / reduction), std::max(1, shot.height() / reduction));
  const QImage blurred =
      gaussianBlur(shot.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), sigma / reduction);
  // With a reduction of 4, a 1000 × 600 host is blurred at 250 × 150 with a quarter of sigma, then
  // stretched back to look like the full blur.
  return blurred.scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPropertyAnimation* stripHeightAnimation(QWidget* strip, int durationMs) {
  auto* animation = new QPropertyAnimation(strip, "maximumHeight", strip);
  animation->setDuration(durationMs);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  QObject::connect(animation, &QPropertyAnimation::valueChanged, strip, [strip](const QVariant& v) {
    if (strip->parentWidget() && !strip->parentWidget()->layout()) strip->resize(strip->width(), v.toInt());
  });
  // The strip starts closed, and the first slideStripTo therefore starts from 0.
  strip->setMaximumHeight(0);
  strip->setMinimumHeight(0);
  return animation;
}

void slideStripTo(QPropertyAnimation* animation, const QWidget* strip, int target) {
  animation->stop();
  // A slide interrupted halfway continues from the height it had reached, without a jump.
  animation->setStartValue(strip->maximumHeight());
  animation->setEndValue(target);
  animation->start();
}

}  // namespace zedevid
