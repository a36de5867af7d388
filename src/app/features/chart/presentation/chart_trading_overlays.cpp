/*
 * Puts three trading layers over a chart: a pill that warns of a stalled feed, the sell and buy
 * buttons, and the preview of an order with stop and limit lines that can be dragged. The pill
 * follows connectivity changes and a one-second timer, and the buttons follow setPrices(). The
 * preview stores no geometry: painting, hit testing and dragging each work out the layout anew
 * from the ticket, the last quote and the main panel's range. A drag or a removal sends a new
 * ticket state out through write_, and the ticket on show changes only through setTicket().
 */
#include "app/features/chart/presentation/chart_trading_overlays.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/widgets/qt_text.h"

namespace zedevid {
namespace {

inline constexpr Tr kTradingFeedPaused{"FEED PAUSED", "FLUX EN PAUSE", "ПОТОК ПРИОСТАНОВЛЕН"};
inline constexpr Tr kTradingFeedStale{"STALE", "OBSOLÈTE", "УСТАРЕЛО"};

// Colours are 0xAARRGGBB, so the leading FF means opaque.
constexpr std::uint32_t kTradingWarning = 0xFFF97316;
constexpr std::uint32_t kTradingError = 0xFFEF4444;
constexpr std::uint32_t kTradingSuccess = 0xFF22C55E;
constexpr std::uint32_t kTradingPrimary = 0xFFA855F7;

// The opacity scales the colour's own alpha instead of replacing it, so a half-transparent colour
// at 0.5 ends at a quarter.
QColor tradingArgbColor(std::uint32_t argb, double opacity = 1.0) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}

// #AARRGGBB: style sheets read a fractional rgba() alpha as out of 255.
QString tradingRgba(std::uint32_t argb, double opacity) { return tradingArgbColor(argb, opacity).name(QColor::HexArgb); }

// A fixed-pitch font keeps a price from changing width when only its digits change.
QFont tradingMonoFont(int pixels, bool bold) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// The height of the strip in which a line can be grabbed, half of it on each side of the line.
constexpr double kTradingStripHeight = 24;
// The side of the close mark's square; the pill's width, the drawn cross and its hit area all
// build on it.
constexpr double kTradingCloseMark = 10;

}  // namespace

// ---- Feed badge ----

ChartOfflineFeedIndicator::ChartOfflineFeedIndicator(ConnectivityController& connectivity, EventLoop& loop, QWidget* parent)
    : QWidget(parent), connectivity_(connectivity), loop_(loop) {
  setObjectName(QStringLiteral("chartOfflineFeedIndicator"));
  // Not transparent, so that a cut-short pill shows its whole text as a tooltip; the pointer's
  // moves, presses and wheel go on to the chart below (a widget ignores them by default), which
  // needs the moves to reach this pill rather than its labels.
  setMouseTracking(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 10, 5);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("chartOfflineFeedIcon"));
  icon_->setText(QStringLiteral("⚠"));
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("chartOfflineFeedText"));
  for (QLabel* l : {icon_, label_}) {
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(l);
  }
  changes_ = connectivity_.onStateChanged().listen([this](const ConnectivityState& state) { follow(state); });
  // follow() returns early when the tone has not changed and then leaves visibility alone, so the
  // pill is hidden explicitly first.
  hide();
  follow(connectivity_.state());
}

// Both the listener and the timer callback hold this, so both are ended before the members go.
ChartOfflineFeedIndicator::~ChartOfflineFeedIndicator() {
  changes_.close();
  if (timer_) loop_.cancel(*timer_);
}

// The pill is placed again only if its text, and with it its size, really changed.
void ChartOfflineFeedIndicator::setLanguage(Language language) {
  language_ = language;
  if (tone_ != FeedBadgeTone::hidden && writeText() && placed_) placed_();
}

void ChartOfflineFeedIndicator::setRoom(int room) {
  if (room == room_) return;
  room_ = room;
  // The view places the pill after telling it its room.
  if (tone_ != FeedBadgeTone::hidden) writeText();
}

QString ChartOfflineFeedIndicator::text() const { return tone_ == FeedBadgeTone::hidden ? QString() : label_->text(); }

// Acts only on a change of tone. Going hidden stops the counter, coming out of hidden starts it,
// and a change between the two visible tones just recolours the pill.
void ChartOfflineFeedIndicator::follow(const ConnectivityState& state) {
  const FeedBadgeTone tone = feedBadgeTone(state.status);
  if (tone == tone_) return;
  const bool wasShown = tone_ != FeedBadgeTone::hidden;
  tone_ = tone;
  if (tone == FeedBadgeTone::hidden) {
    // A timer left running would join the one started at the next showing, and the counter would
    // then be driven twice.
    if (timer_) loop_.cancel(*timer_);
    timer_.reset();
    hide();
    if (placed_) placed_();
    return;
  }
  const QString colour = tradingRgba(tone == FeedBadgeTone::warning ? kTradingWarning : kTradingError, 1.0);
  icon_->setStyleSheet(QStringLiteral("color:%1;font-size:13px;").arg(colour));
  // The style goes on before writeText(), which measures the label with this font size and letter
  // spacing.
  label_->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:600;letter-spacing:0.5px;").arg(colour));
  // Between reconnecting and offline only the colour changes; the counter keeps running.
  if (!wasShown) {
    writeText();
    tick();
  }
  show();
  raise();
  update();
  if (placed_) placed_();
}

// Arms a single shot that arms the next one from its callback, until the pill is hidden. The weak
// pointer is checked before any member is touched, and timer_ is cleared first because its handle
// has already fired.
void ChartOfflineFeedIndicator::tick() {
  timer_ = loop_.schedule(seconds(1), [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    timer_.reset();
    if (tone_ == FeedBadgeTone::hidden) return;
    if (writeText() && placed_) placed_();
    tick();
  });
}

// Writes the words and the counter, shortened to the room if needed, and returns true when the
// text or the tooltip changed, which tells the caller to place the pill again.
bool ChartOfflineFeedIndicator::writeText() {
  const std::string elapsed = formatOfflineElapsed(connectivity_.state().lastDataReceivedAt, loop_.now());
  const QString words = qs(kTradingFeedPaused.str(language_) + " • " + kTradingFeedStale.str(language_));
  const QString counter = QStringLiteral(" (") + qs(elapsed) + QStringLiteral(")");
  const QString whole = words + counter;
  // Applies pending style sheets now; otherwise the size hints below could still come from the
  // unstyled font.
  label_->ensurePolished();
  icon_->ensurePolished();
  const QMargins margins = layout()->contentsMargins();
  // Everything in the pill but the label: margins of 10 and 10, a spacing of 6 and the icon, so 39
  // for an icon 13 wide.
  const int chrome = margins.left() + margins.right() + layout()->spacing() + icon_->sizeHint().width();
  // Taken before the label is used for measuring, which overwrites its text.
  const QString before = label_->text();
  QString shown = whole;
  label_->setText(whole);
  // QWIDGETSIZE_MAX stands for unlimited room.
  if (room_ != QWIDGETSIZE_MAX && chrome + label_->sizeHint().width() > room_) {
    // The counter is what moves: the words give way to keep it whole.
    const QFontMetrics metrics = label_->fontMetrics();
    // With a room of 200, 39 around the label and a counter 50 wide, 111 remain for the words.
    int budget = room_ - chrome - metrics.horizontalAdvance(counter);
    // The label's size hint can exceed what the metrics predict, so the excess comes off the
    // budget and the words are cut again: 7 too wide turns 111 into 104. Four tries bound the
    // loop, and the budget is never passed on below zero.
    for (int tries = 0; tries < 4; ++tries) {
      shown = metrics.elidedText(words, Qt::ElideRight, std::max(0, budget)) + counter;
      label_->setText(shown);
      const int over = chrome + label_->sizeHint().width() - room_;
      if (over <= 0) break;
      budget -= over;
    }
  }
  const QString tip = shown == whole ? QString() : whole;
  // A tick that leaves the text as it was costs no resize and no new placing.
  if (shown == before && tip == toolTip()) return false;
  setToolTip(tip);
  adjustSize();
  return true;
}

void ChartOfflineFeedIndicator::paintEvent(QPaintEvent*) {
  if (tone_ == FeedBadgeTone::hidden) return;
  const std::uint32_t colour = tone_ == FeedBadgeTone::warning ? kTradingWarning : kTradingError;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
  // widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = box.height() / 2;
  // The chart shows through dimmed rather than blurred: a widget cannot blur what its parent paints.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(15, 23, 42, 150));
  p.drawRoundedRect(box, radius, radius);
  p.setBrush(tradingArgbColor(colour, 0.18));
  p.setPen(QPen(tradingArgbColor(colour, 0.45), 1));
  p.drawRoundedRect(box, radius, radius);
}

// ---- Buttons ----

TradeButtonsOverlay::TradeButtonsOverlay(std::function<void()> onSell, std::function<void()> onBuy, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("chartTradeButtons"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 8);
  row->setSpacing(0);
  // Makes one button with a price above its caption, and hands the price label back through the
  // last argument so that setPrices() can rewrite it. The button carries no text of its own.
  auto button = [this](const char* name, const QString& caption, std::uint32_t colour, std::uint32_t priceColour,
                       std::uint32_t captionColour, QLabel** price) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:6px;padding:0;}"
                                    "QPushButton:pressed{background:%3;}")
                         .arg(tradingRgba(colour, 0.12), tradingRgba(colour, 0.60), tradingRgba(colour, 0.30)));
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(10, 4, 10, 4);
    // A push button sizes itself by its own text; these take their two labels' room.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setSpacing(1);
    *price = new QLabel(b);
    (*price)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Price"));
    (*price)->setFont(tradingMonoFont(14, true));
    (*price)->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(tradingRgba(priceColour, 1.0)));
    (*price)->setAlignment(Qt::AlignCenter);
    auto* label = new QLabel(caption, b);
    label->setFont(tradingMonoFont(11, true));
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(tradingRgba(captionColour, 1.0)));
    label->setAlignment(Qt::AlignCenter);
    for (auto* l : {*price, label}) {
      // The labels let the pointer through, so a press on the price or the caption reaches the
      // button.
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      column->addWidget(l);
    }
    return b;
  };
  sell_ = button("chartSellButton", QStringLiteral("SELL"), kTradingError, kTradingError, kTradingError, &sellPrice_);
  spread_ = new QLabel(this);
  spread_->setObjectName(QStringLiteral("chartSpread"));
  spread_->setFont(tradingMonoFont(11, false));
  spread_->setStyleSheet(QStringLiteral("color:white;"));
  spread_->setContentsMargins(6, 0, 6, 0);
  buy_ = button("chartBuyButton", QStringLiteral("BUY"), kTradingPrimary, kTradingSuccess, kTradingPrimary, &buyPrice_);
  row->addWidget(sell_);
  row->addWidget(spread_);
  row->addWidget(buy_);
  // The stretch takes the spare width and keeps the group at the left.
  row->addStretch(1);
  // The callback may be empty, so it is tested before the call.
  connect(sell_, &QPushButton::clicked, this, [onSell = std::move(onSell)] {
    if (onSell) onSell();
  });
  connect(buy_, &QPushButton::clicked, this, [onBuy = std::move(onBuy)] {
    if (onBuy) onBuy();
  });
  // Stays hidden until setPrices() brings prices.
  hide();
}

// Shows both prices and the spread, or nothing at all.
void TradeButtonsOverlay::setPrices(const std::optional<TradeButtonPrices>& prices) {
  if (!prices) {
    hide();
    return;
  }
  sellPrice_->setText(qs(prices->sell));
  buyPrice_->setText(qs(prices->buy));
  spread_->setText(qs(prices->spread));
  show();
}

// ---- Order preview ----

ChartTradePreviewOverlay::ChartTradePreviewOverlay(std::shared_ptr<ChartController> controller,
                                                   std::function<void(const DealTicketState&)> write, QWidget* canvas)
    : QWidget(canvas), controller_(std::move(controller)), write_(std::move(write)) {
  setObjectName(QStringLiteral("chartTradePreview"));
  // The layer only paints. Pointer events have to be handed to handleMouse(), with positions in
  // the canvas's coordinates.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void ChartTradePreviewOverlay::setTicket(std::optional<ChartDealTicket> ticket) {
  ticket_ = std::move(ticket);
  // A new ticket leaves a running drag alone, so the ticket may be replaced after each write_
  // during the drag; only taking the ticket away ends it.
  if (!ticket_) drag_.reset();
  setVisible(ticket_.has_value());
  if (ticket_) raise();
  update();
}

void ChartTradePreviewOverlay::setColours(const TradePreviewColours& colours) {
  colours_ = colours;
  update();
}

// Uses the latest quote on every call, so the result moves with the feed. There is none without a
// ticket or a quote, while a missing detail just passes a null instrument.
std::optional<DealTicketOrderCalculation> ChartTradePreviewOverlay::calculation() const {
  if (!ticket_) return std::nullopt;
  const auto quote = tradePreviewQuote(controller_->feed().last());
  if (!quote) return std::nullopt;
  const Instrument* instrument = ticket_->detail ? &ticket_->detail->instrument() : nullptr;
  return DealTicketOrderCalculation::compute(ticket_->broker, instrument, ticket_->state, quote->first, quote->second);
}

// Returns an empty layout whenever a line could not be mapped to a height: no quote, chart, panel,
// graph or value range, or an area without size. The painter and the hit tests therefore need no
// such checks of their own.
TradePreviewLayout ChartTradePreviewOverlay::currentLayout() const {
  const auto c = calculation();
  const auto& chart = controller_->chart();
  if (!c || !chart || !chart->isLaidOut() || chart->panels().empty() || controller_->feed().isEmpty()) return {};
  const auto& main = chart->panels().front();
  const auto& range = main.valueViewport.range();
  if (main.graphs.empty() || !range || main.graphArea.width <= 0 || main.graphArea.height <= 0) return {};
  return layoutTradePreview(*c, ticket_->state, *range, main.graphArea, colours_);
}

// The least distance from the entry, as a price difference. Dealing rules decide when the detail
// is there, with a separate minimum for guaranteed stops. Otherwise the ticket's limit in points
// is scaled by the point size: 5 points of 0.0001 give 0.0005, and a negative limit counts as
// zero.
double ChartTradePreviewOverlay::minimumDistance(bool isStop, const DealTicketOrderCalculation& c) const {
  const double point = c.units.pointSize;
  if (ticket_->detail) {
    const DealingRules& rules = ticket_->detail->dealingRules();
    if (isStop && ticket_->state.stopType == DealStopType::guaranteed) {
      return dealingRuleDistance(rules.minControlledRiskStopDistance(), c.entryPrice, point);
    }
    return dealingRuleDistance(rules.minNormalStopOrLimitDistance(), c.entryPrice, point);
  }
  return std::max(0.0, ticket_->limits.minStopDistance) * point;
}

// Shared by painting and hit testing, so its font must stay the one the pill is painted with. A
// text 40 wide gives 52, or 66 with room for the close mark.
QRectF ChartTradePreviewOverlay::pillRect(const TradePreviewLine& line) const {
  const QFontMetricsF metrics(tradingMonoFont(10, true));
  const auto& chart = controller_->chart();
  const double left = chart && !chart->panels().empty() ? chart->panels().front().graphArea.left : 0.0;
  const double width = metrics.horizontalAdvance(qs(line.pill)) + 12 + (line.removable ? 4 + kTradingCloseMark : 0);
  const double height = metrics.height() + 4;
  return {left + 4, line.y - height / 2, width, height};
}

// Sits 6 pixels in from the pill's right end, so a pill ending at 70 has its mark from 54 to 64.
QRectF ChartTradePreviewOverlay::closeMarkRect(const TradePreviewLine& line) const {
  const QRectF pill = pillRect(line);
  return {pill.right() - 6 - kTradingCloseMark, line.y - kTradingCloseMark / 2, kTradingCloseMark, kTradingCloseMark};
}

void ChartTradePreviewOverlay::paintEvent(QPaintEvent*) {
  const TradePreviewLayout layout = currentLayout();
  if (layout.lines.empty() && layout.bands.empty()) return;
  // A layout with content comes only from a chart with at least one panel, so nothing is null or
  // empty here.
  const auto& area = controller_->chart()->panels().front().graphArea;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Keeps lines and pills beyond the visible range from spilling over the axis or other panels.
  p.setClipRect(QRectF(area.left, area.top, area.width, area.height));
  for (const auto& band : layout.bands) p.fillRect(QRectF(area.left, band.top, area.width, band.bottom - band.top), tradingArgbColor(band.argb));
  const QFont pillFont = tradingMonoFont(10, true);
  const QFont labelFont = tradingMonoFont(10, false);
  for (const auto& line : layout.lines) {
    const QColor colour = tradingArgbColor(line.argb);
    p.setPen(QPen(colour, 2));
    p.drawLine(QPointF(area.left, line.y), QPointF(area.right(), line.y));
    // The pill at the left end, with its close mark.
    const QRectF pill = pillRect(line);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setFont(pillFont);
    p.setPen(Qt::white);
    // The right inset of 20 for a removable line mirrors pillRect(): a pill 66 wide leaves 66 - 6
    // - 20 = 40, just the text.
    p.drawText(pill.adjusted(6, 0, line.removable ? -(4 + kTradingCloseMark + 6) : -6, 0), Qt::AlignVCenter | Qt::AlignLeft, qs(line.pill));
    if (line.removable) {
      const QRectF mark = closeMarkRect(line).adjusted(2, 2, -2, -2);
      p.setPen(QPen(Qt::white, 1.5));
      p.drawLine(mark.topLeft(), mark.bottomRight());
      p.drawLine(mark.topRight(), mark.bottomLeft());
    }
    // The label in the middle of the line.
    p.setFont(labelFont);
    const QFontMetricsF metrics(labelFont);
    const double w = metrics.horizontalAdvance(qs(line.label)) + 16;
    const double h = metrics.height() + 4;
    const QRectF label(area.left + (area.width - w) / 2, line.y - h / 2, w, h);
    p.setBrush(QColor(30, 41, 59, 128));
    p.setPen(QPen(colour, 1));
    p.drawRoundedRect(label, 4, 4);
    p.setPen(line.argb == colours_.error ? tradingArgbColor(kTradingError) : QColor(0xE2, 0xE8, 0xF0));
    p.drawText(label, Qt::AlignCenter, qs(line.label));
  }
}

// Returns true when the preview has used the event, and false when the caller should go on
// handling it.
bool ChartTradePreviewOverlay::handleMouse(QMouseEvent* event) {
  if (!ticket_ || !isVisible()) return false;
  const QPointF at = event->position();
  const auto& chart = controller_->chart();
  if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
    for (const auto& line : currentLayout().lines) {
      // A line is grabbed within 12 pixels above or below it, at any horizontal position. Where
      // strips overlap, the first line in layout order wins.
      if (!line.removable || std::abs(at.y() - line.y) > kTradingStripHeight / 2) continue;
      const bool isStop = line.kind == TradeLineKind::stop;
      // The close mark removes the line and never starts a drag.
      if (closeMarkRect(line).adjusted(-3, -3, 3, 3).contains(at)) {
        write_(removeTradePreviewLine(ticket_->state, isStop));
        return true;
      }
      // Keeping both the line's height and the press point stops the line from jumping to the
      // pointer: a line at 200 pressed at 206 and moved to 226 goes to 220.
      drag_ = Drag{isStop, line.y, at.y()};
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::MouseMove) {
    if (!drag_) {
      bool over = false;
      for (const auto& line : currentLayout().lines) over = over || (line.removable && std::abs(at.y() - line.y) <= kTradingStripHeight / 2);
      // This layer is transparent to the mouse, so the cursor has to be set on the canvas below.
      parentWidget()->setCursor(over ? Qt::SizeVerCursor : Qt::ArrowCursor);
      return false;
    }
    const auto c = calculation();
    // The drag still owns the pointer when no price can be worked out, so the move counts as used.
    if (!c || !chart || chart->panels().empty() || !chart->panels().front().valueViewport.range()) return true;
    const auto& main = chart->panels().front();
    const double y = drag_->lineY + (at.y() - drag_->pressY);
    const double price = chart::yToValue(y, *main.valueViewport.range(), main.graphArea.top, main.graphArea.height);
    // An empty result means there is nothing to write, and the ticket stays as it is.
    if (const auto next = dragTradePreviewLine(*c, ticket_->state, drag_->isStop, price, minimumDistance(drag_->isStop, *c))) write_(*next);
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && drag_) {
    // The moves have already written the new level, so the release only ends the drag.
    drag_.reset();
    return true;
  }
  return false;
}

}  // namespace zedevid
