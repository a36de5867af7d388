#pragma once

// The volume profile over the price panel: one bar per price bucket along the panel's right edge,
// split into the volume of falling candles (against the edge) and of rising ones, the value area
// stronger and bounded by two lines, and the point of control marked by a line and a "POC" badge.
// It lets the pointer through and repaints with the chart (pans and zooms recalculate nothing).
// The bars are drawn once into an image for a profile, price range, panel and colours; a paint
// that changes none of them only copies it.

#include <QFont>
#include <QImage>
#include <QStaticText>
#include <QWidget>

class QPainter;
#include <memory>

#include "app/features/chart/application/chart_controller.h"
#include "app/features/chart/application/volume_profile_follower.h"

namespace zedevid {

struct VolumeProfileColours {
  std::uint32_t buy = 0xFF10B981;
  std::uint32_t sell = 0xFFEF4444;
  std::uint32_t valueArea = 0xFF22D3EE;
  std::uint32_t poc = 0xFFF97316;
};

// "POC " and the price with the decimals the market's prices are written with.
std::string volumeProfilePocText(const std::string& epic, double pocPrice);

class VolumeProfileOverlay : public QWidget {
 public:
  VolumeProfileOverlay(std::shared_ptr<ChartController> controller, VolumeProfileFollower::Calculate calculate,
                       QWidget* canvas);
  ~VolumeProfileOverlay() override;
  void setColours(const VolumeProfileColours& colours);
  const VolumeProfileFollower& follower() const { return *follower_; }
  // The bars painted by the last paint (for checks).
  int paintedBars() const { return paintedBars_; }
  // One paint of the profile over the chart's price panel, in this layer's coordinates.
  void paintProfile(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<ChartController> controller_;
  std::unique_ptr<VolumeProfileFollower> follower_;
  VolumeProfileColours colours_;
  Subscription feedChanges_;
  Subscription historyReplaced_;
  Subscription profileChanged_;
  int paintedBars_ = 0;
  // The badge's text, laid out again only for a new price.
  QFont pocFont_;
  QStaticText pocText_;
  double pocTextPrice_ = -1;
  struct BarsKey {
    std::uint64_t profile = 0;
    double low = 0, high = 0, left = 0, top = 0, width = 0, height = 0, ratio = 0;
    bool operator==(const BarsKey&) const = default;
  };
  std::uint64_t profileVersion_ = 1;
  std::optional<BarsKey> barsKey_;
  QImage bars_;
  QPointF barsAt_;
  int barsCount_ = 0;
};

}  // namespace zedevid
