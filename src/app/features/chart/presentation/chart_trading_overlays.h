#pragma once

// The chart's trading layers: the feed badge while the market connection is down, the SELL and
// BUY buttons with the spread at the top of the legend, and the open deal ticket's order drawn
// over the price panel, whose stop and limit lines drag and close.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/features/chart/application/chart_controller.h"
#include "app/features/chart/application/chart_trading.h"
#include "app/features/chart/domain/chart_trading.h"
#include "domain/core/event_loop.h"

class QLabel;
class QMouseEvent;
class QPushButton;

namespace zedevid {

class ChartOfflineFeedIndicator : public QWidget {
 public:
  ChartOfflineFeedIndicator(ConnectivityController& connectivity, EventLoop& loop, QWidget* parent);
  ~ChartOfflineFeedIndicator() override;
  void setLanguage(Language language);
  FeedBadgeTone tone() const { return tone_; }
  // What the pill shows: the whole text, or its words cut short to fit the room with the elapsed
  // time kept whole (the whole text is then its tooltip).
  QString text() const;
  bool ticking() const { return timer_.has_value(); }
  // The widest the pill may be (the chart's width less its margins); the view tells it on resizes.
  void setRoom(int room);
  // Told when the pill changed size or went (the view places it).
  void setOnResized(std::function<void()> placed) { placed_ = std::move(placed); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow(const ConnectivityState& state);
  void tick();
  // Whether the pill's text changed.
  bool writeText();

  ConnectivityController& connectivity_;
  EventLoop& loop_;
  Language language_ = Language::en;
  FeedBadgeTone tone_ = FeedBadgeTone::hidden;
  QLabel* icon_ = nullptr;
  QLabel* label_ = nullptr;
  std::optional<TimerId> timer_;
  Subscription changes_;
  std::function<void()> placed_;
  int room_ = QWIDGETSIZE_MAX;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class TradeButtonsOverlay : public QWidget {
 public:
  TradeButtonsOverlay(std::function<void()> onSell, std::function<void()> onBuy, QWidget* parent);
  // None: no candle yet, the row hides.
  void setPrices(const std::optional<TradeButtonPrices>& prices);

 private:
  QPushButton* sell_ = nullptr;
  QPushButton* buy_ = nullptr;
  QLabel* sellPrice_ = nullptr;
  QLabel* buyPrice_ = nullptr;
  QLabel* spread_ = nullptr;
};

// Covers the chart's canvas and lets the pointer through; the view hands it the canvas's mouse
// events so that a stop or limit line can be dragged or closed.
class ChartTradePreviewOverlay : public QWidget {
 public:
  ChartTradePreviewOverlay(std::shared_ptr<ChartController> controller, std::function<void(const DealTicketState&)> write,
                           QWidget* canvas);
  // The ticket of this chart's market, none when it closed.
  void setTicket(std::optional<ChartDealTicket> ticket);
  void setColours(const TradePreviewColours& colours);
  // The pieces as they are drawn now; empty without a ticket or a two-sided quote.
  TradePreviewLayout currentLayout() const;
  // Where the close mark of a line's pill is, in the overlay's coordinates.
  QRectF closeMarkRect(const TradePreviewLine& line) const;
  // True when the event was the preview's (the chart must not pan).
  bool handleMouse(QMouseEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<DealTicketOrderCalculation> calculation() const;
  double minimumDistance(bool isStop, const DealTicketOrderCalculation& c) const;
  QRectF pillRect(const TradePreviewLine& line) const;

  std::shared_ptr<ChartController> controller_;
  std::function<void(const DealTicketState&)> write_;
  std::optional<ChartDealTicket> ticket_;
  TradePreviewColours colours_;
  struct Drag {
    bool isStop = true;
    double lineY = 0;
    double pressY = 0;
  };
  std::optional<Drag> drag_;
};

}  // namespace zedevid
