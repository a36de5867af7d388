/*
 * Paints a 17-row price ladder and keeps it in step with the newest price. setPrice recomputes
 * data_, and render hands each row its part together with the style and the spread caption; a row
 * compares that with what it last held and repaints only the difference. applyContext renders
 * again with a new language or style, also while frozen. setConnectionDown sets the flag that
 * makes setPrice return early, lays a label over the ladder and turns presses into a message.
 */
#include "app/features/workspace/presentation/depth_of_market_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QStaticText>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/workspace/domain/workspace_texts.h"

namespace zedevid {

namespace {

namespace wdt = workspace_texts;

// Without a style in the context the built-in one is used, so render always has an address to pass
// on. The rows keep that address, not a copy: the style has to stay alive until another render
// replaces it.
const AppThemeStyle& domStyleOf(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

// Fixed notation without an exponent: 0.015 with 4 decimals gives "0.0150". The buffer holds 47
// characters and the terminator; snprintf cuts anything longer.
QString domFixed(double value, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return QString::fromLatin1(buffer);
}

// One line of the ladder: its volume bar behind the three columns.
class DomRowView : public QWidget {
 public:
  DomRowView(int index, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dom_row_") + QString::number(index));
    // With no spacing between rows, 17 of these make a ladder of 442 pixels.
    setFixedHeight(26);
  }
  // A live price moves every row's price but rarely its bar or volume: only the cells whose text or
  // bar changed are painted again, and a text is laid out only when it changes.
  void set(const DomRow& row, double maxVolume, double tick, double centre, const AppThemeStyle* style,
           const QString& spreadCaption) {
    // Has to be worked out before the fields below are overwritten. Price is left out on purpose,
    // and the centre too, since it shows only through the decimals of the price text. Tick and
    // caption matter to the middle row alone, whose text is made from them.
    const bool whole = style != style_ || row.isMid != row_.isMid || row.isAsk != row_.isAsk ||
                       row.volume != row_.volume || maxVolume != maxVolume_ ||
                       (row.isMid && (tick != tick_ || spreadCaption != spreadCaption_));
    row_ = row;
    spreadCaption_ = spreadCaption;
    maxVolume_ = maxVolume;
    tick_ = tick;
    centre_ = centre;
    style_ = style;
    // A centre above 100 gives 2 decimals, 100 or less gives 4.
    const QString price = row_.isMid ? QString() : domFixed(row_.price, centre_ > 100 ? 2 : 4);
    // Texts are compared, not numbers: a move from 150.001 to 150.004 stays "150.00" and costs no
    // repaint.
    const bool priceMoved = price != price_.text();
    if (priceMoved) {
      price_.setText(price);
      price_.prepare(QTransform(), laidOutIn_);
    }
    if (whole) {
      // The cast cuts the fraction off: a volume of 12.9 reads 12.
      volume_.setText(row_.isMid ? QString() : QString::number(static_cast<int>(row_.volume)));
      volume_.prepare(QTransform(), laidOutIn_);
      const QString mid = row_.isMid ? midText() : QString();
      // The middle row is painted, not a label: its name carries the text for readers and tests.
      if (accessibleName() != mid) setAccessibleName(mid);
      // Covers the price cell as well, so the narrower update below is not needed.
      return update();
    }
    if (priceMoved) update(priceCell());
  }
  QString priceText() const { return price_.text(); }
  // A tick of 0.01 gives 0.0150 after the caption.
  QString midText() const { return spreadCaption_ + domFixed(1.5 * tick_, 4); }
  // Both the area to repaint and the area to draw in come from here, so they agree. At a width of
  // 224 the side columns take 67 pixels each and the price gets the 90 between them.
  QRect priceCell() const {
    const int third = width() * 3 / 10;
    return QRect(third, 0, width() - 2 * third, height());
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Nothing to paint with until the first set has brought a style.
    if (style_ == nullptr) return;
    QPainter p(this);
    const QRect r = rect();
    if (row_.isMid) {
      // lighter(100) changes nothing; darker(300) divides the brightness by three.
      p.fillRect(r, toQColor(style_->primary).lighter(100).darker(300));
      p.setPen(toQColor(style_->textPrimary));
      p.drawText(r, Qt::AlignCenter, midText());
      return;
    }
    const int third = r.width() * 3 / 10;
    const QRect volumeCell = row_.isAsk ? QRect(r.width() - third, 0, third, r.height()) : QRect(0, 0, third, r.height());
    const QRect priceArea = priceCell();
    // A moved price repaints its own cell only: the bar and the volume stay as they were painted.
    const bool onlyPrice = priceArea.contains(event->rect());
    // When Qt joins a price update with a larger one, the rectangle reaches outside the price cell
    // and everything is painted.
    if (!onlyPrice) {
      p.setRenderHint(QPainter::Antialiasing);
      // The largest volume gets 70 pixels and the smallest bar is 3.5: with a maximum of 200, a
      // volume of 50 gives 17.5 and a volume of 0 still shows 3.5.
      const double width = std::clamp(70.0 * row_.volume / maxVolume_, 3.5, 70.0);
      QColor bar = toQColor(row_.isAsk ? style_->error : style_->success);
      bar.setAlphaF(0.25);
      const QRectF barRect = row_.isAsk ? QRectF(r.width() - width, 2, width, r.height() - 4) : QRectF(0, 2, width, r.height() - 4);
      p.setPen(Qt::NoPen);
      p.setBrush(bar);
      p.drawRoundedRect(barRect, 3, 3);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(toQColor(style_->textSecondary));
      drawCentred(p, volumeCell, volume_);
    }
    p.setPen(toQColor(row_.isAsk ? style_->error : style_->success));
    drawCentred(p, priceArea, price_);
  }

 private:
  void drawCentred(QPainter& p, const QRect& cell, QStaticText& text) {
    if (text.text().isEmpty()) return;
    // Laid out once per text and font; painting it again only places the glyphs.
    if (laidOutIn_ != p.font()) {
      laidOutIn_ = p.font();
      price_.prepare(QTransform(), laidOutIn_);
      volume_.prepare(QTransform(), laidOutIn_);
    }
    const QSizeF size = text.size();
    p.drawStaticText(QPointF(cell.x() + (cell.width() - size.width()) / 2, cell.y() + (cell.height() - size.height()) / 2), text);
  }

  // The values below are those of the last set; the next one is compared with them.
  DomRow row_;
  double maxVolume_ = 1;
  double tick_ = 0.01;
  double centre_ = 100;
  // Not owned.
  const AppThemeStyle* style_ = nullptr;
  QString spreadCaption_;
  QStaticText price_;
  QStaticText volume_;
  QFont laidOutIn_;
};

}  // namespace

DepthOfMarketPanel::DepthOfMarketPanel(std::function<void()> onClose, std::function<void(const QString&)> showMessage,
                                       QWidget* parent)
    : QFrame(parent), onClose_(std::move(onClose)), showMessage_(std::move(showMessage)) {
  setObjectName(QStringLiteral("depthOfMarketPanel"));
  setFixedWidth(240);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  auto* header = new QHBoxLayout();
  title_ = roleLabel(TextStyle::labelLarge, "domTitle", this);
  title_->setWordWrap(false);
  close_ = new QPushButton(QStringLiteral("✕"), this);
  close_->setObjectName(QStringLiteral("domClose"));
  close_->setFlat(true);
  close_->setFixedWidth(28);
  header->addWidget(title_, 1);
  header->addWidget(close_);
  column->addLayout(header);
  simulated_ = roleLabel(TextStyle::badgeWarning, "domSimulated", this);
  column->addWidget(simulated_);
  auto* headings = new QHBoxLayout();
  // Same order as headings_, which applyContext fills by index.
  const char* names[] = {"domBidVol", "domPrice", "domAskVol"};
  for (int i = 0; i < 3; ++i) {
    headings_[i] = roleLabel(TextStyle::captionText, names[i], this);
    headings_[i]->setAlignment(Qt::AlignCenter);
    // Stretches of 3, 4 and 3 match the 30, 40 and 30 percent columns of a row.
    headings->addWidget(headings_[i], i == 1 ? 4 : 3);
  }
  column->addLayout(headings);
  ladder_ = new QWidget(this);
  auto* rows = new QVBoxLayout(ladder_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (int i = 0; i < 17; ++i) {
    auto* row = new DomRowView(i, ladder_);
    rows->addWidget(row);
    // ladder_ owns the rows; this list only reaches them by index.
    rows_.push_back(row);
  }
  column->addWidget(ladder_);
  column->addStretch(1);
  frozen_ = roleLabel(TextStyle::badgeError, "domFrozen", this);
  frozen_->setAlignment(Qt::AlignCenter);
  // In no layout, so its place is set by hand whenever it is shown or the panel is resized.
  frozen_->hide();
  connect(close_, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
}

void DepthOfMarketPanel::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  title_->setText(qs(wdt::kDomTitle.str(l)));
  close_->setToolTip(qs(wdt::kDomClose.str(l)));
  simulated_->setText(qs(wdt::kDomSimulated.str(l)));
  headings_[0]->setText(qs(wdt::kDomBidVol.str(l)));
  headings_[1]->setText(qs(wdt::kDomPrice.str(l)));
  headings_[2]->setText(qs(wdt::kDomAskVol.str(l)));
  frozen_->setText(qs(wdt::kDomFrozen.str(l)));
  render();
}

void DepthOfMarketPanel::setPrice(double price) {
  // Frozen: the ladder keeps its last values.
  if (down_) return;
  // An unchanged price is skipped only once a full ladder is held.
  if (price == price_ && data_.rows.size() == 17) return;
  price_ = price;
  data_ = DepthOfMarketData::compute(price);
  render();
}

// Coming back up only uncovers the ladder; its values wait for the next setPrice.
void DepthOfMarketPanel::setConnectionDown(bool down) {
  down_ = down;
  frozen_->setVisible(down);
  if (down) {
    frozen_->setGeometry(ladder_->geometry());
    frozen_->raise();
  }
}

void DepthOfMarketPanel::render() {
  const AppThemeStyle& style = domStyleOf(context_);
  const QString spread = qs(wdt::kDomSpread.str(context_.language));
  for (std::size_t i = 0; i < rows_.size() && i < data_.rows.size(); ++i) {
    // The cast holds because the constructor puts nothing but DomRowView into rows_.
    static_cast<DomRowView*>(rows_[i])->set(data_.rows[i], data_.maxVolume, data_.tickSize, data_.midPrice, &style, spread);
  }
}

// The rows do not handle presses, so Qt passes those up to here. The press goes on to QFrame in
// either case.
void DepthOfMarketPanel::mousePressEvent(QMouseEvent* event) {
  if (down_ && showMessage_) showMessage_(qs(wdt::kDomBlocked.str(context_.language)));
  QFrame::mousePressEvent(event);
}

void DepthOfMarketPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (down_) frozen_->setGeometry(ladder_->geometry());
}

}  // namespace zedevid
