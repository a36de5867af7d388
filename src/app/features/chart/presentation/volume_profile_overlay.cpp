/*
 * Paints a volume profile over the chart's main panel: bars growing left from the right edge, two
 * value area lines, and the POC line with its price badge. Feed changes and replaced history go to
 * the follower, whose change signal raises profileVersion_ and requests a repaint. paintProfile()
 * renders the bars into an image and reuses it until the profile version, price range, panel area
 * or pixel ratio changes; lines and badge are drawn on each paint. Colours are not part of that
 * key, so setColours() resets it.
 */
#include "app/features/chart/presentation/volume_profile_overlay.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/widgets/qt_text.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

// Opacity scales the colour's own alpha: a half transparent colour at 0.6 ends at 0.3.
QColor profileTone(std::uint32_t argb, double opacity = 1.0) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}

}  // namespace

// The decimals follow the instrument and its price. Text beyond 47 characters is cut.
std::string volumeProfilePocText(const std::string& epic, double pocPrice) {
  char text[48];
  std::snprintf(text, sizeof text, "POC %.*f", CurrencyInference::inferPrecision(epic, pocPrice), pocPrice);
  return text;
}

VolumeProfileOverlay::VolumeProfileOverlay(std::shared_ptr<ChartController> controller,
                                           VolumeProfileFollower::Calculate calculate, QWidget* canvas)
    : QWidget(canvas), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("volumeProfileOverlay"));
  // The overlay lies on top of the canvas, so mouse events have to pass through it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  follower_ = std::make_unique<VolumeProfileFollower>(controller_->feed(), std::move(calculate));
  profileChanged_ = follower_->onChanged().listen([this](const bool&) {
    ++profileVersion_;
    update();
  });
  pocFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  pocFont_.setPixelSize(10);
  pocFont_.setBold(true);
  feedChanges_ = controller_->onIndicatorValuesChanged().listen([this](const FeedChangeType&) { follower_->feedChanged(); });
  historyReplaced_ = controller_->onHistoryReplaced().listen([this](const bool&) { follower_->restart(); });
}

// The handlers capture this and two of them use follower_, so they are closed before any member is
// destroyed.
VolumeProfileOverlay::~VolumeProfileOverlay() {
  feedChanges_.close();
  historyReplaced_.close();
  profileChanged_.close();
}

void VolumeProfileOverlay::setColours(const VolumeProfileColours& colours) {
  colours_ = colours;
  barsKey_.reset();
  update();
}

void VolumeProfileOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintProfile(p);
}

// Draws nothing and leaves the painted count at 0 until there is a profile, a main panel with
// graphs, a price range and an area with a size.
void VolumeProfileOverlay::paintProfile(QPainter& p) {
  paintedBars_ = 0;
  const VolumeProfileData& profile = follower_->profile();
  const auto& chart = controller_->chart();
  if (!profile.isNotEmpty() || !chart || chart->panels().empty()) return;
  const auto& main = chart->panels().front();
  const auto& range = main.valueViewport.range();
  const auto& area = main.graphArea;
  if (main.graphs.empty() || !range || area.width <= 0 || area.height <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(QRectF(area.left, area.top, area.width, area.height));
  auto y = [&](double price) { return chart::valueToY(price, *range, area.top, area.height); };
  const double ratio = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
  const BarsKey key{profileVersion_, range->min, range->max, area.left, area.top, area.width, area.height, ratio};
  if (barsKey_ != key) {
    barsKey_ = key;
    // The lower bound keeps the division below from hitting zero.
    const double maxVolume = std::max(profile.maxVolume, 0.0001);
    const auto n = profile.buckets.size();
    const double step = (profile.maxPrice - profile.minPrice) / static_cast<double>(n);
    struct Bar {
      QRectF sell, buy;
      double opacity;
    };
    std::vector<Bar> bars;
    QRectF bounds;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& bucket = profile.buckets[i];
      // Written as a negation so that NaN is skipped too; the buy share below divides by this
      // volume.
      if (!(bucket.totalVolume > 0)) continue;
      const double at = y(bucket.price);
      // Buckets far outside the visible prices are skipped.
      if (at < area.top - 10 || at > area.bottom() + 10) continue;
      // The last bucket has no successor, so the average bucket step stands in for the distance.
      const double nextPrice = i + 1 < n ? profile.buckets[i + 1].price : bucket.price + step;
      // Buckets 10 pixels apart give bars 8.5 high, which leaves a gap between neighbours; dense
      // ones keep at least 1.5.
      const double height = std::max(1.5, 0.85 * std::abs(y(nextPrice) - at));
      // The largest volume spans a quarter of the panel. With a width of 800, a maximum of 100 and
      // a bucket of 50 of which 30 are buys, the bar is 100 long: sells take the 40 at the right
      // edge, buys the 60 to their left.
      const double length = bucket.totalVolume / maxVolume * area.width / 4;
      const double buy = length * bucket.buyVolume / bucket.totalVolume;
      const double sell = length - buy;
      Bar bar{QRectF(area.right() - sell, at - height / 2, sell, height), QRectF(area.right() - sell - buy, at - height / 2, buy, height),
              bucket.isValueArea ? 0.6 : 0.4};
      bounds |= bar.sell | bar.buy;
      bars.push_back(bar);
    }
    // Limits the image to the visible panel, whatever the bars' extent.
    bounds &= QRectF(area.left, area.top, area.width, area.height);
    barsCount_ = static_cast<int>(bars.size());
    // Cleared first, so that no old bars remain when none are visible now.
    bars_ = QImage();
    if (!bars.empty() && !bounds.isEmpty()) {
      // Whole pixels around the bars, so that they land on the panel's pixels.
      const QRectF whole(std::floor(bounds.left()), std::floor(bounds.top()), std::ceil(bounds.right()) - std::floor(bounds.left()),
                         std::ceil(bounds.bottom()) - std::floor(bounds.top()));
      // The size is in device pixels: 200 by 100 at a ratio of 1.5 makes an image of 300 by 150.
      // Setting the ratio on the image lets the painting go on in the widget's coordinates.
      bars_ = QImage(static_cast<int>(std::ceil(whole.width() * ratio)), static_cast<int>(std::ceil(whole.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
      bars_.setDevicePixelRatio(ratio);
      bars_.fill(Qt::transparent);
      QPainter ip(&bars_);
      ip.translate(-whole.topLeft());
      // Bars on whole pixels without soft edges: a soft edge made each one several times dearer to fill.
      auto snapped = [](const QRectF& r) {
        const double top = std::round(r.top());
        return QRectF(std::round(r.left()), top, std::round(r.right()) - std::round(r.left()), std::max(1.0, std::round(r.bottom()) - top));
      };
      for (const Bar& bar : bars) {
        ip.fillRect(snapped(bar.sell), profileTone(colours_.sell, bar.opacity));
        ip.fillRect(snapped(bar.buy), profileTone(colours_.buy, bar.opacity));
      }
      barsAt_ = whole.topLeft();
    }
  }
  if (!bars_.isNull()) p.drawImage(barsAt_, bars_);
  // Taken from the stored count, so it also holds when the image was reused.
  paintedBars_ = barsCount_;
  p.setPen(QPen(profileTone(colours_.valueArea, 0.6), 1.0));
  for (const double edge : {profile.valueAreaHigh, profile.valueAreaLow}) p.drawLine(QPointF(area.left, y(edge)), QPointF(area.right(), y(edge)));
  const double poc = y(profile.pocPrice);
  p.setPen(QPen(profileTone(colours_.poc), 1.5));
  p.drawLine(QPointF(area.left, poc), QPointF(area.right(), poc));
  p.setFont(pocFont_);
  // Laying out text is costly, so it is redone only for a new price or on first use.
  if (pocTextPrice_ != profile.pocPrice || pocText_.text().isEmpty()) {
    pocText_.setText(qs(volumeProfilePocText(controller_->params().epic, profile.pocPrice)));
    pocText_.setTextFormat(Qt::PlainText);
    pocText_.prepare(QTransform(), pocFont_);
    pocTextPrice_ = profile.pocPrice;
  }
  const QSizeF text = pocText_.size();
  // A text of 60 by 12 gets a badge of 70 by 16, centred on the line and ending 4 pixels short of
  // the right edge; the text sits 5 in and 2 down.
  const QRectF badge(area.right() - 4 - (text.width() + 10), poc - (text.height() + 4) / 2, text.width() + 10, text.height() + 4);
  p.setPen(Qt::NoPen);
  p.setBrush(profileTone(colours_.poc));
  p.drawRoundedRect(badge, 3, 3);
  p.setPen(Qt::white);
  p.drawStaticText(badge.topLeft() + QPointF(5, 2), pocText_);
  p.restore();
}

}  // namespace zedevid
