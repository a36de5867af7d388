#include "app/features/backtester/presentation/backtester_result_tabs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStaticText>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QPointer>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/backtester/presentation/backtester_card_texts.h"
#include "app/features/backtester/presentation/backtester_kpi_grid.h"
#include "domain/core/number_text.h"
#include "domain/models/broker/currency_inference.h"
#include "domain/engine/simulation/backtest_run.h"

namespace zedevid {

namespace ct = backtester_card_texts;

namespace {

constexpr const char* kSuccess = "#10B981";
constexpr const char* kError = "#EF4444";
constexpr const char* kWarning = "#F97316";
constexpr const char* kPrimary = "#3B82F6";
constexpr const char* kMuted = "#64748B";

const char* toneColor(CardTone tone) {
  switch (tone) {
    case CardTone::success: return kSuccess;
    case CardTone::warning: return kWarning;
    case CardTone::error: return kError;
    case CardTone::primary: return kPrimary;
    case CardTone::neutral: break;
  }
  return "#E2E8F0";
}

QString textOf(const Tr& text, Language l) { return qs(text.in(l)); }

// A card's wrapped text. Its height for a width is kept until its text or font changes: the
// window's layouts ask every label again on each pass, and laying the text out again made up most
// of a pass.
class CardLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  int heightForWidth(int w) const override {
    if (text() != text_ || wordWrap() != wrapped_) {
      text_ = text();
      wrapped_ = wordWrap();
      heights_.clear();
    }
    for (const auto& [width, height] : heights_) {
      if (width == w) return height;
    }
    const int height = QLabel::heightForWidth(w);
    if (heights_.size() == 4) heights_.erase(heights_.begin());
    heights_.emplace_back(w, height);
    return height;
  }

 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::ContentsRectChange) {
      heights_.clear();
    }
    QLabel::changeEvent(e);
  }

 private:
  mutable QString text_;
  mutable bool wrapped_ = false;
  mutable std::vector<std::pair<int, int>> heights_;
};

QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent, const char* name = "cardText") {
  auto* label = new CardLabel(parent);
  applyTextStyle(label, style);
  label->setObjectName(QString::fromLatin1(name));
  label->setText(text);
  label->setWordWrap(true);
  return label;
}

QLabel* coloured(const QString& text, const char* color, QWidget* parent, const char* name = "cardValue", int px = 13) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: %2px;").arg(QString::fromLatin1(color)).arg(px));
  return label;
}

QFrame* card(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #334155; border-radius: 8px; }").arg(QString::fromLatin1(name)));
  return frame;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // A button of the old card may be the sender of the click that rebuilds it.
      w->hide();
      w->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clearLayout(inner);
    }
    delete item;
  }
}

// A wrapping row is approximated by a grid of `columns`.
QGridLayout* tileGrid(QVBoxLayout* into, int columns, const std::vector<QWidget*>& tiles) {
  auto* grid = new QGridLayout();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    grid->addWidget(tiles[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  into->addLayout(grid);
  return grid;
}

QWidget* badge(const QString& label, const QString& value, const QString& note, CardTone tone, QWidget* parent) {
  auto* tile = card("momentBadge", parent);
  tile->setMinimumWidth(200);
  auto* l = new QVBoxLayout(tile);
  auto* head = new QHBoxLayout();
  head->addWidget(coloured(QStringLiteral("\u25CF"), toneColor(tone), tile, "badgeIcon", 11));
  head->addWidget(textLabel(label, TextStyle::labelSmall, tile, "badgeLabel"), 1);
  l->addLayout(head);
  l->addWidget(textLabel(value, TextStyle::titleMedium, tile, "badgeValue"));
  if (!note.isEmpty()) l->addWidget(textLabel(note, TextStyle::bodySmall, tile, "badgeNote"));
  return tile;
}

QString monteCarloCountText(int done, Language l) {
  return QString::number(done) + textOf(ct::kMcSequences, l) + QStringLiteral(" · ") + textOf(ct::kMcRunningDetail, l);
}

QChartView* chartView(QChart* chart, int height, QWidget* parent, const char* name) {
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->setAnimationOptions(QChart::NoAnimation);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(height);
  view->setMaximumHeight(height);
  return view;
}

// The board's "Apply" cells: a button drawn in each row and its click taken by the view. A push
// button in every row cost the window's loop a style sheet polish, a layout and a paint per row
// when the result arrived. A hidden button lends the style sheet's look to every drawn one.
class ApplyCellDelegate final : public QStyledItemDelegate {
 public:
  ApplyCellDelegate(std::function<void(int)> onApply, const QString& text, QAbstractItemView* view)
      : QStyledItemDelegate(view), onApply_(std::move(onApply)), look_(new QPushButton(text, view)) {
    look_->setObjectName(QStringLiteral("applyCandidateLook"));
    // A board row is shorter than a page's buttons: the text keeps its room inside the row.
    look_->setStyleSheet(QStringLiteral("padding: 2px 12px;"));
    look_->hide();
    look_->ensurePolished();
    hint_ = look_->sizeHint();
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    QStyle* style = option.widget ? option.widget->style() : look_->style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
    QStyleOptionButton button;
    button.initFrom(look_);
    button.rect = buttonRect(option.rect);
    button.text = index.data().toString();
    button.state = QStyle::State_Enabled | (option.state & QStyle::State_MouseOver);
    button.state |= pressed_ == QPersistentModelIndex(index) ? QStyle::State_Sunken : QStyle::State_Raised;
    look_->style()->drawControl(QStyle::CE_PushButton, &button, painter, look_);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return hint_ + QSize(2 * kMargin, 2 * kMargin);
  }

  bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const bool inside = buttonRect(option.rect).contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
      pressed_ = inside ? QPersistentModelIndex(index) : QPersistentModelIndex();
      return inside;
    }
    const bool click = inside && pressed_ == QPersistentModelIndex(index);
    pressed_ = QPersistentModelIndex();
    // The click may rebuild the board; the view goes on with its release first.
    if (click) onApply_(index.row());
    return click;
  }

 private:
  static constexpr int kMargin = 3;
  static QRect buttonRect(const QRect& cell) { return cell.adjusted(kMargin, kMargin, -kMargin, -kMargin); }

  std::function<void(int)> onApply_;
  QPushButton* look_;
  QSize hint_;
  QPersistentModelIndex pressed_;
};

// Runs `work` on a later turn of the window's loop. A queued call (or a timer of 0 ms, which is
// one) is not enough: the loop sends every posted event, the ones posted meanwhile included,
// before its timers, so work posted on top of a show and its layout shared their turn.
template <typename Work>
void nextTurn(QObject* context, Work&& work) {
  QTimer::singleShot(1, context, std::forward<Work>(work));
}

// A fixed-height place for a chart built on the turn after the slot is first shown: the chart's
// first layout then has a turn of its own. Its child is sized by hand, not by a layout, so the
// chart's arrival asks nothing of the page's layouts.
class ChartSlot final : public QWidget {
 public:
  ChartSlot(std::function<void(QWidget*)> fill, QWidget* parent) : QWidget(parent), fill_(std::move(fill)) {}

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (!fill_) return;
    nextTurn(this, [this, fill = std::move(fill_)] { fill(this); });
    fill_ = nullptr;
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
  }

 private:
  std::function<void(QWidget*)> fill_;
};

QLineSeries* lineOf(const std::vector<ChartPoint>& points, const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine) {
  auto* series = new QLineSeries();
  for (const ChartPoint& p : points) series->append(p.x, p.y);
  QPen pen(color, width, style, Qt::RoundCap);
  if (style == Qt::DashLine) pen.setDashPattern({3.0, 2.0});
  series->setPen(pen);
  return series;
}

QValueAxis* valueAxis(double lo, double hi, bool labels, const QString& format = QStringLiteral("%.0f")) {
  auto* axis = new QValueAxis();
  axis->setRange(lo, hi);
  axis->setLabelsVisible(labels);
  axis->setLabelFormat(format);
  axis->setGridLineColor(QColor(100, 116, 139, 50));
  axis->setLineVisible(false);
  axis->setLabelsColor(QColor(148, 163, 184));
  return axis;
}

QString moneyK(double v) { return QStringLiteral("$") + qs(toStringAsFixed(v / 1000.0, 1)) + QStringLiteral("k"); }

// The sweep's progress bar and message in a strip of fixed height whose children are placed by
// hand: a new text or a bar shown or hidden then lays out nothing else on the page (the card's
// wrapped labels cost tens of milliseconds to lay out again, on every progress step).
class SweepProgressRow final : public QWidget {
 public:
  explicit SweepProgressRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sweepProgressRow"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("sweepProgress"));
    bar->setTextVisible(false);
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("sweepMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 12px;"));
  }
  QSize sizeHint() const override { return {400, kHeight}; }
  QSize minimumSizeHint() const override { return {100, kHeight}; }
  QProgressBar* bar;
  QLabel* message;

 protected:
  void resizeEvent(QResizeEvent*) override {
    bar->setGeometry(0, 0, width(), 10);
    message->setGeometry(0, 16, width(), kHeight - 16);
  }

 private:
  static constexpr int kHeight = 50;
};

// The sweep's candidates as tiles of one painted widget: a frame, a style sheet and three labels a
// tile cost the window's loop tens of milliseconds on a 100-candidate sweep.
class SensitivityMap final : public QWidget {
 public:
  struct Tile {
    int rank;
    QString score;
    QString parameters;
    QString tooltip;
    double tint;
  };
  SensitivityMap(std::vector<Tile> tiles, QWidget* parent) : QWidget(parent), tiles_(std::move(tiles)) {
    setObjectName(QStringLiteral("sensitivityMap"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setMinimumHeight(heightForWidth(6 * (kWidth + kGap)));
  }
  int count() const { return static_cast<int>(tiles_.size()); }
  // The tile under `at`, or -1.
  int tileAt(QPoint at) const {
    const int columns = columnsFor(width());
    const int column = at.x() / (kWidth + kGap);
    const int row = at.y() / (kHeight + kGap);
    if (column >= columns || at.x() % (kWidth + kGap) >= kWidth || at.y() % (kHeight + kGap) >= kHeight) return -1;
    const int i = row * columns + column;
    return i < count() ? i : -1;
  }
  QRect tileRect(int i) const {
    const int columns = columnsFor(width());
    return {(i % columns) * (kWidth + kGap), (i / columns) * (kHeight + kGap), kWidth, kHeight};
  }
  bool hasHeightForWidth() const override { return true; }
  // The card's layouts do not pass height-for-width on, so the map asks for its height itself.
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    const int h = heightForWidth(width());
    if (minimumHeight() != h) setMinimumHeight(h);
  }
  int heightForWidth(int w) const override {
    const int columns = columnsFor(w);
    const int rows = (count() + columns - 1) / columns;
    return rows > 0 ? rows * kHeight + (rows - 1) * kGap : 0;
  }
  QSize sizeHint() const override { return {6 * (kWidth + kGap), heightForWidth(6 * (kWidth + kGap))}; }
  QSize minimumSizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(e);
      const int i = tileAt(help->pos());
      if (i >= 0) {
        QToolTip::showText(help->globalPos(), tiles_[static_cast<std::size_t>(i)].tooltip, this, tileRect(i));
      } else {
        QToolTip::hideText();
        e->ignore();
      }
      return true;
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (texts_.empty() || preparedFor_ != font()) prepareTexts();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor success(QString::fromLatin1(kSuccess));
    for (int i = 0; i < count(); ++i) {
      const QRect r = tileRect(i);
      if (!r.intersects(e->rect())) continue;
      const Tile& t = tiles_[static_cast<std::size_t>(i)];
      const Texts& x = textsOf(static_cast<std::size_t>(i));
      p.setPen(t.rank == 1 ? QPen(success, 1.5) : QPen(QColor(51, 65, 85, 102), 1.0));
      p.setBrush(QColor(16, 185, 129, static_cast<int>(t.tint * 64)));
      p.drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
      const QRect inner = r.adjusted(8, 6, -8, -6);
      p.setFont(small_);
      p.setPen(QColor(148, 163, 184));
      p.drawStaticText(inner.topLeft(), x.rank);
      p.setFont(score_);
      p.setPen(success);
      p.drawStaticText(QPointF(inner.left(), inner.center().y() + 1 - x.score.size().height() / 2), x.score);
      p.setFont(body_);
      p.setPen(QColor(203, 213, 225));
      p.drawStaticText(QPointF(inner.left(), inner.bottom() + 1 - x.parameters.size().height()), x.parameters);
    }
  }

 private:
  struct Texts {
    QStaticText rank;
    QStaticText score;
    QStaticText parameters;
  };
  // The tiles' texts are laid out once for the widget's font: laid out on each paint, a hundred
  // tiles took two frames. A tile's are laid out when it is first drawn, so the first paint of a
  // map mostly out of view lays out only the tiles in view.
  void prepareTexts() {
    preparedFor_ = font();
    small_ = font();
    small_.setPixelSize(11);
    score_ = font();
    score_.setPixelSize(15);
    score_.setWeight(QFont::Bold);
    body_ = font();
    body_.setPixelSize(12);
    texts_.assign(tiles_.size(), std::nullopt);
  }
  const Texts& textsOf(std::size_t i) {
    if (!texts_[i]) {
      const Tile& t = tiles_[i];
      Texts x{QStaticText(QStringLiteral("#") + QString::number(t.rank)), QStaticText(t.score),
              QStaticText(QFontMetrics(body_).elidedText(t.parameters, Qt::ElideRight, kWidth - 16))};
      for (auto [text, f] : {std::pair{&x.rank, &small_}, std::pair{&x.score, &score_}, std::pair{&x.parameters, &body_}}) {
        text->setTextFormat(Qt::PlainText);
        text->prepare(QTransform(), *f);
      }
      texts_[i] = std::move(x);
    }
    return *texts_[i];
  }
  QFont preparedFor_;
  QFont small_;
  QFont score_;
  QFont body_;
  std::vector<std::optional<Texts>> texts_;
  static int columnsFor(int w) { return std::clamp((w + kGap) / (kWidth + kGap), 1, 6); }
  static constexpr int kWidth = 110;
  static constexpr int kHeight = 72;
  static constexpr int kGap = 8;
  std::vector<Tile> tiles_;
};

// A button whose text switches between `texts` keeps the size of the widest.
void fixToWidest(QPushButton* b, std::initializer_list<QString> texts) {
  const QString shown = b->text();
  QSize size(0, 0);
  for (const QString& t : texts) {
    b->setText(t);
    size = size.expandedTo(b->sizeHint());
  }
  b->setText(shown);
  b->setFixedSize(size);
}

}  // namespace

// ---- Dialogs ----

void showTradeDetailsDialog(QWidget* parent, const Trade& t, int number, const std::string& currency, Language l) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("tradeDetailsDialog"));
  dialog.setMaximumWidth(540);
  auto* root = new QVBoxLayout(&dialog);
  const bool isLong = t.direction == DealDirection::BUY;
  const double profit = t.profit.value_or(0.0);
  const bool inProfit = profit >= 0;
  const double net = profit - t.commissionPaid - t.swapCostCash;
  auto* head = new QHBoxLayout();
  head->addWidget(coloured(QString::fromLatin1(isLong ? "LONG" : "SHORT") + QStringLiteral(" #") + QString::number(number),
                           isLong ? kSuccess : kError, &dialog, "detailsDirection"));
  head->addWidget(textLabel(qs(t.epic), TextStyle::titleMedium, &dialog, "detailsEpic"), 1);
  root->addLayout(head);
  auto* result = card("detailsResult", &dialog);
  auto* rl = new QGridLayout(result);
  rl->addWidget(textLabel(textOf(ct::kNetResult, l), TextStyle::labelSmall, result), 0, 0);
  // Pips only where the market has a pip size (currency pairs, metals); elsewhere the price moved.
  const bool hasPips = CurrencyInference::inferPipSize(t.epic, std::nullopt) != 1.0;
  rl->addWidget(textLabel(textOf(hasPips ? ct::kPipVariation : ct::kPriceMove, l), TextStyle::labelSmall, result), 0, 1,
                Qt::AlignRight);
  rl->addWidget(coloured(qs(signedMoneyText(net, currency)), net >= 0 ? kSuccess : kError, result, "detailsNet", 15), 1, 0);
  QString move;
  if (hasPips) {
    const double pips = t.profitPips.value_or(0.0);
    move = QString::fromLatin1(pips >= 0 ? "+" : "") + qs(toStringAsFixed(pips, 1)) + textOf(ct::kPips, l);
  } else {
    const double exit = t.closePrice.value_or(t.entryPrice);
    const double distance = isLong ? exit - t.entryPrice : t.entryPrice - exit;
    move = QString::fromLatin1(distance >= 0 ? "+" : "") + qs(toStringAsFixed(distance, 2));
  }
  rl->addWidget(coloured(move, inProfit ? kSuccess : kError, result, "detailsPips", 15), 1, 1, Qt::AlignRight);
  root->addWidget(result);
  const auto price = [](std::optional<double> v, const QString& none) { return v ? qs(toStringAsFixed(*v, 5)) : none; };
  const auto stamp = [](DateTime d) {
    return qs(tradeTimeLabel(d, false)) + QStringLiteral(":") + QString::asprintf("%02d", d.second());
  };
  const double favourable = isLong ? t.highestPrice - t.entryPrice : t.entryPrice - t.lowestPrice;
  const double adverse = isLong ? t.entryPrice - t.lowestPrice : t.highestPrice - t.entryPrice;
  const double gross = t.grossProfit();
  const std::int64_t held = t.closeTime ? t.closeTime->difference(t.openTime).count() / 1'000'000 : 0;
  struct Row {
    QString value;
    const char* color;
  };
  const Row rows[] = {
      {qs(toStringAsFixed(t.entryPrice, 5)), nullptr},
      {price(t.closePrice, textOf(ct::kNotClosed, l)), nullptr},
      {stamp(t.openTime), nullptr},
      {t.closeTime ? stamp(*t.closeTime) : QStringLiteral("-"), nullptr},
      {qs(formatTradeDuration(held, l)), nullptr},
      // The stop the trade opened with: a trailing stop has moved `stopLossPrice` by its close.
      {price(t.initialStopLossPrice, textOf(ct::kNone, l)), nullptr},
      {price(t.takeProfitPrice, textOf(ct::kNone, l)), nullptr},
      {favourable > 0 ? QStringLiteral("+") + qs(toStringAsFixed(favourable, 5)) : QStringLiteral("+0.00"), kSuccess},
      {adverse > 0 ? QStringLiteral("-") + qs(toStringAsFixed(adverse, 5)) : QStringLiteral("-0.00"), kError},
      {qs(toStringAsFixed(t.commissionPaid, 2) + " " + currency), nullptr},
      {qs(toStringAsFixed(t.spreadCostPips + t.partialSpreadCostPips, 1) + " pips (" +
          toStringAsFixed(t.spreadCostCash + t.partialSpreadCostCash, 2) + " " + currency + ")"),
       nullptr},
      {qs(toStringAsFixed(t.swapCostCash, 2) + " " + currency), nullptr},
      {qs(signedMoneyText(gross, currency)), gross >= 0 ? kSuccess : kError},
      {qs(toStringAsFixed(t.slippagePips, 1) + " pips"), nullptr},
      {qs(t.openReason), nullptr},
      {t.closeReason ? qs(*t.closeReason) : QStringLiteral("-"), nullptr},
  };
  auto* table = new QGridLayout();
  for (int i = 0; i < 16; ++i) {
    table->addWidget(textLabel(textOf(ct::kDetailRows[i], l), TextStyle::bodySmall, &dialog, "detailLabel"), i, 0);
    QLabel* value = rows[i].color ? coloured(rows[i].value, rows[i].color, &dialog, "detailValue")
                                  : textLabel(rows[i].value, TextStyle::labelMedium, &dialog, "detailValue");
    value->setAlignment(Qt::AlignRight);
    table->addWidget(value, i, 1);
  }
  root->addLayout(table);
  auto* close = button(textOf(ct::kClose, l), "detailsClose", &dialog);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  root->addWidget(close, 0, Qt::AlignRight);
  dialog.exec();
}

void showTradeJournalDialog(QWidget* parent, const std::vector<Trade>& trades, const std::string& currency, Language l,
                            std::function<void()> exportCsv) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("tradeJournalDialog"));
  dialog.resize(800, 600);
  auto state = std::make_shared<TradeHistoryDialogState>(TradeHistoryDialogState::fromTrades(trades));
  auto* root = new QVBoxLayout(&dialog);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kJournalTitle, l) + QString::number(state->allItems.size()) + QStringLiteral(")"),
                            TextStyle::titleMedium, &dialog, "journalTitle"),
                  1);
  if (exportCsv && !state->allItems.empty()) {
    auto* csv = button(textOf(ct::kJournalCsv, l), "journalCsv", &dialog);
    QObject::connect(csv, &QPushButton::clicked, &dialog, [exportCsv] { exportCsv(); });
    head->addWidget(csv);
  }
  auto* close = button(textOf(ct::kClose, l), "journalClose", &dialog);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  head->addWidget(close);
  root->addLayout(head);
  auto* chips = new QHBoxLayout();
  auto* group = new QButtonGroup(&dialog);
  const char* names[] = {"journalFilterAll", "journalFilterWins", "journalFilterLosses", "journalFilterLongs",
                         "journalFilterShorts"};
  const std::size_t counts[] = {state->allItems.size(), state->winItems.size(), state->lossItems.size(),
                                state->longItems.size(), state->shortItems.size()};
  for (int i = 0; i < 5; ++i) {
    auto* chip = button(textOf(ct::kFilters[i], l) + QStringLiteral(" (") + QString::number(counts[i]) + QStringLiteral(")"),
                        names[i], &dialog);
    chip->setCheckable(true);
    chip->setChecked(i == 0);
    group->addButton(chip, i);
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  root->addLayout(chips);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("journalList"));
  list->setUniformItemSizes(true);
  auto* empty = textLabel(textOf(ct::kNoMatch, l), TextStyle::bodyMedium, &dialog, "journalEmpty");
  empty->setAlignment(Qt::AlignCenter);
  root->addWidget(list, 1);
  root->addWidget(empty);
  const auto fill = [state, list, empty, currency, l] {
    list->clear();
    const auto items = state->visibleItems();
    for (const TradeDialogItem* item : items) {
      QString line = QStringLiteral("#") + QString::number(item->number) + QStringLiteral("   ");
      if (item->isActive) line += textOf(ct::kActive, l) + QStringLiteral("   ");
      line += qs(item->timeLabel) + QStringLiteral("   ") + QString::fromLatin1(item->isLong ? "LONG" : "SHORT") +
              QStringLiteral("   ") + qs(signedMoneyText(item->pnl, currency));
      auto* row = new QListWidgetItem(line, list);
      row->setForeground(QColor(QString::fromLatin1(item->isNonNegative ? kSuccess : kError)));
      row->setData(Qt::UserRole, static_cast<int>(item->number - 1));
    }
    empty->setVisible(items.empty());
    list->setVisible(!items.empty());
  };
  fill();
  QObject::connect(group, &QButtonGroup::idClicked, &dialog, [state, fill](int id) {
    state->filter = static_cast<TradeLogFilter>(id);
    fill();
  });
  QObject::connect(list, &QListWidget::itemActivated, &dialog, [&dialog, state, currency, l](QListWidgetItem* row) {
    const auto& item = state->allItems[static_cast<std::size_t>(row->data(Qt::UserRole).toInt())];
    showTradeDetailsDialog(&dialog, *item.trade, item.number, currency, l);
  });
  dialog.exec();
}

// ---- Tabs ----

BacktesterResultTabs::BacktesterResultTabs(BacktesterKpiGrid* kpiGrid, BacktesterResultActions actions, QWidget* parent)
    : QWidget(parent), kpiGrid_(kpiGrid), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("resultPages"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  const char* names[] = {"overviewPage", "chartPage", "monteCarloPage", "tradesPage", "robustnessPage", "optimizationPage"};
  for (int i = 0; i < 6; ++i) {
    auto* page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(names[i]));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    if (i == 0) outer->addWidget(kpiGrid_);
    pages_[i] = new QVBoxLayout();
    outer->addLayout(pages_[i]);
    outer->addStretch(1);
    pageWidgets_[i] = page;
    column->addWidget(page);
    page->setVisible(i == 0);
  }
}

void BacktesterResultTabs::render(const BacktesterState& s, Language language) {
  const int current = static_cast<int>(s.activeResultsTab);
  if (current_ != current) {
    current_ = current;
    for (int i = 0; i < 6; ++i) pageWidgets_[i]->setVisible(i == current);
  }
  Inputs in;
  in.report = s.backtestReport;
  in.monteCarlo = s.monteCarloResult;
  in.monteCarloRunning = s.isRunningMonteCarlo;
  in.monteCarloDone = s.monteCarloDone;
  in.walkForward = s.walkForwardResult;
  in.walkForwardRunning = s.isRunningWalkForward;
  in.crisis = s.macroCrisisReport;
  in.crisisRunning = s.isRunningCrisisTest;
  in.scenarioId = s.selectedCrisisScenario.id;
  in.basket = s.portfolioReport;
  in.basketRunning = s.isRunningPortfolio;
  in.sweep = s.optimizationResult;
  in.sweepRunning = s.isRunningOptimization;
  in.sweepProgress = s.optimizationProgress;
  in.sweepMessage = s.optimizationProgressMessage;
  in.sweepPyramidingOnly = s.sweepsPyramidingOnly;
  in.overrides = s.parameterOverrides;
  in.strategyId = s.runRecord ? std::optional<std::string>(s.runRecord->strategyId) : std::nullopt;
  in.language = language;
  in.currency = s.runRecord ? s.runRecord->baseCurrency : "USD";
  const bool first = !shown_;
  const Inputs old = shown_.value_or(Inputs{});
  const bool base = first || old.report != in.report || old.language != in.language || old.currency != in.currency;
  if (base || old.strategyId != in.strategyId) buildOverview(s, in);
  if (base) buildTrades(in);
  showChart(in);
  // Progress alone moves the running card's bar and count in place: rebuilding the card on each
  // step kept the window's loop busy for as long as the analysis took.
  if (base) {
    buildMonteCarlo(in);
  } else if (old.monteCarlo != in.monteCarlo || old.monteCarloRunning != in.monteCarloRunning) {
    // A start or a result: the report's distribution and sides stay as they are.
    if (monteCarlo_) monteCarlo_->showRun(in.monteCarlo, in.monteCarloRunning, in.monteCarloDone);
  } else if (old.monteCarloDone != in.monteCarloDone && monteCarlo_) {
    monteCarlo_->setProgress(in.monteCarloDone);
  }
  if (base || old.walkForward != in.walkForward || old.walkForwardRunning != in.walkForwardRunning ||
      old.crisis != in.crisis || old.crisisRunning != in.crisisRunning || old.scenarioId != in.scenarioId ||
      old.basket != in.basket || old.basketRunning != in.basketRunning) {
    buildRobustness(in);
  }
  // A sweep that starts or fails switches the studio in place; only its result rebuilds it.
  if (base || old.sweep != in.sweep || old.overrides != in.overrides || old.sweepPyramidingOnly != in.sweepPyramidingOnly ||
      !sweepRow_) {
    buildOptimization(in);
  } else if (old.sweepRunning != in.sweepRunning || old.sweepProgress != in.sweepProgress || old.sweepMessage != in.sweepMessage) {
    showSweepProgress(in);
  }
  shown_ = in;
}

// ---- Chart ----

void BacktesterResultTabs::showChart(const Inputs& in) {
  // Built when the tab is shown, for the run shown; dropped on leaving, with the run it holds.
  if (current_ != static_cast<int>(BacktesterResultsTab::chart) || !in.report) {
    if (chartView_) clearLayout(pages_[1]);
    chartView_ = nullptr;
    return;
  }
  const auto run = actions_.currentRun ? actions_.currentRun() : nullptr;
  const std::uint64_t generation = run ? run->generation() : 0;
  if (chartView_ && chartView_->generation() == generation && chartLanguage_ == in.language) return;
  clearLayout(pages_[1]);
  chartLanguage_ = in.language;
  chartView_ = new BacktesterChartView(run, chartCanvas_, in.language, widget(1));
  pages_[1]->addWidget(chartView_);
}

// ---- Overview ----

void BacktesterResultTabs::buildOverview(const BacktesterState& s, const Inputs& in) {
  clearLayout(pages_[0]);
  QWidget* page = widget(0);
  if (!in.report) return;
  pages_[0]->addWidget(equityCard(in, page));
  pages_[0]->addWidget(drawdownCard(in, page));
  if (QWidget* stats = statsCard(in, page)) pages_[0]->addWidget(stats);
  pages_[0]->addWidget(rulesCard(s, in, page));
  pages_[0]->addWidget(tradeLogCard(in, page));
}

QWidget* BacktesterResultTabs::equityCard(const Inputs& in, QWidget* parent) {
  if (benchmarkFor_ != in.report.get()) {
    benchmarkFor_ = in.report.get();
    showBenchmark_ = false;
  }
  return equityCardFor(cardInputsOf(in), showBenchmark_, [this, in] {
    showBenchmark_ = !showBenchmark_;
    // Only the overview depends on the toggle.
    BacktesterState none;
    clearLayout(pages_[0]);
    QWidget* page = widget(0);
    pages_[0]->addWidget(equityCard(in, page));
    pages_[0]->addWidget(drawdownCard(in, page));
    if (QWidget* stats = statsCard(in, page)) pages_[0]->addWidget(stats);
    pages_[0]->addWidget(rulesCard(none, in, page));
    pages_[0]->addWidget(tradeLogCard(in, page));
  }, parent);
}

QWidget* equityCardFor(const ReportCardInputs& in, bool showBenchmark, const std::function<void()>& toggleBenchmark,
                       QWidget* parent) {
  const Language l = in.language;
  const auto state = BacktesterEquityChartState::fromReport(in.report.get(), in.currency).copyWith(showBenchmark);
  auto* frame = card("equityCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kEquityTitle, l), TextStyle::labelMuted, frame, "equityTitle"), 1);
  if (state.hasTrades) {
    auto* toggle = button(textOf(ct::kVsBenchmark, l), "benchmarkToggle", frame);
    toggle->setCheckable(true);
    toggle->setChecked(state.showBenchmark);
    QObject::connect(toggle, &QPushButton::clicked, frame, [toggleBenchmark] {
      if (toggleBenchmark) toggleBenchmark();
    });
    head->addWidget(toggle);
  }
  head->addWidget(coloured(qs(state.netPnlText), !state.hasTrades ? "#FFFFFF" : state.isProfitable ? kSuccess : kError,
                           frame, "equityNetPnl"));
  l0->addLayout(head);
  if (state.showBenchmark && state.hasTrades) {
    auto* hud = new QHBoxLayout();
    const std::pair<const Tr*, std::string> pills[] = {{&ct::kAlpha, state.alphaText},
                                                        {&ct::kBeta, state.betaText},
                                                        {&ct::kCorrelation, state.correlationText},
                                                        {&ct::kBuyHold, state.benchmarkReturnText}};
    for (const auto& [label, value] : pills) {
      hud->addWidget(textLabel(textOf(*label, l) + QStringLiteral(": ") + qs(value), TextStyle::monoSmallStrong, frame,
                               "benchmarkPill"));
    }
    l0->addLayout(hud);
  }
  auto* chart = new QChart();
  const double lo = state.showBenchmark ? state.minYWithBenchmark : state.minY;
  const double hi = state.showBenchmark ? state.maxYWithBenchmark : state.maxY;
  auto* x = valueAxis(0, state.maxX, false);
  x->setGridLineVisible(false);
  auto* y = new QCategoryAxis();
  y->setRange(lo, hi);
  y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  y->setGridLineColor(QColor(100, 116, 139, 50));
  y->setLabelsColor(QColor(148, 163, 184));
  y->setLineVisible(false);
  const double step = state.yRange > 0 ? (hi - lo) / 4 : 1000;
  for (int i = 0; i <= 4; ++i) y->append(moneyK(lo + step * i), lo + step * i);
  auto* dates = new QCategoryAxis();
  dates->setRange(0, state.maxX);
  dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  dates->setGridLineVisible(false);
  dates->setLineVisible(false);
  dates->setLabelsColor(QColor(148, 163, 184));
  const int every = std::max(1, static_cast<int>(state.maxX / 5));
  // The axis keys its labels by text, so equal dates are told apart by invisible marks: one more per
  // label, never one per trade (thousands of them made every paint shape long strings).
  int shownLabels = 0;
  for (int i = 0; i <= static_cast<int>(state.maxX); i += every) {
    const std::string label = state.getDateLabel(i);
    if (!label.empty()) dates->append(qs(label) + QString(shownLabels++, QChar(0x200B)), i);
  }
  chart->addAxis(dates, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(x, Qt::AlignTop);
  const auto attach = [&](QAbstractSeries* series) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  };
  if (state.showBenchmark && !state.benchmarkPoints.empty()) {
    attach(lineOf(state.benchmarkPoints, QColor(QString::fromLatin1(kWarning)), 2.0, Qt::DashLine));
  }
  auto* upper = lineOf(state.equityPoints, QColor(QString::fromLatin1(kPrimary)), 2.5);
  auto* lower = new QLineSeries();
  for (const ChartPoint& p : state.equityPoints) lower->append(p.x, lo);
  auto* area = new QAreaSeries(upper, lower);
  // The area draws its two lines but does not own them.
  upper->setParent(area);
  lower->setParent(area);
  QLinearGradient fill(0, 0, 0, 1);
  fill.setCoordinateMode(QGradient::ObjectBoundingMode);
  fill.setColorAt(0, QColor(59, 130, 246, 64));
  fill.setColorAt(1, QColor(59, 130, 246, 0));
  area->setBrush(fill);
  area->setPen(QPen(QColor(QString::fromLatin1(kPrimary)), 2.5));
  attach(area);
  if (state.showsDots()) {
    auto* wins = new QScatterSeries();
    auto* losses = new QScatterSeries();
    for (std::size_t i = 0; i < state.equityPoints.size(); ++i) {
      const ChartPoint& p = state.equityPoints[i];
      if (static_cast<int>(p.x) % 2 != 0 && i + 1 != state.equityPoints.size()) continue;
      (state.winFlags[i] ? wins : losses)->append(p.x, p.y);
    }
    for (const auto& [series, color] : {std::pair{wins, kSuccess}, std::pair{losses, kError}}) {
      series->setMarkerSize(7);
      series->setColor(QColor(QString::fromLatin1(color)));
      series->setBorderColor(QColor(15, 23, 42));
      attach(series);
    }
  }
  l0->addWidget(chartView(chart, 240, frame, "equityChart"));
  return frame;
}

QWidget* BacktesterResultTabs::drawdownCard(const Inputs& in, QWidget* parent) { return drawdownCardFor(cardInputsOf(in), parent); }

QWidget* drawdownCardFor(const ReportCardInputs& in, QWidget* parent) {
  const Language l = in.language;
  const auto state = BacktesterDrawdownChartState::fromReport(in.report.get());
  auto* frame = card("drawdownCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kDrawdownTitle, l), TextStyle::labelMuted, frame, "drawdownTitle"), 1);
  if (state.hasTrades) {
    head->addWidget(textLabel(textOf(ct::kUlcer, l) + qs(state.ulcerIndexText), TextStyle::monoSmallStrong, frame, "ulcerBadge"));
    head->addWidget(textLabel(textOf(ct::kMaxUnderwater, l) + QStringLiteral(": ") + qs(state.maxDrawdownDurationText),
                              TextStyle::labelSmall, frame, "underwaterBadge"));
  }
  head->addWidget(coloured(textOf(ct::kMaxDd, l) + qs(toStringAsFixed(state.maxDrawdownPercent, 1)) + QStringLiteral("%"),
                           kWarning, frame, "maxDdBadge", 11));
  l0->addLayout(head);
  auto* chart = new QChart();
  auto* x = valueAxis(0, state.maxX, false);
  x->setGridLineVisible(false);
  auto* y = valueAxis(state.lowerBound(), 0.5, true, QStringLiteral("%.0f%%"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  auto* upper = lineOf(state.points, QColor(QString::fromLatin1(kWarning)), 1.5);
  auto* lower = new QLineSeries();
  for (const ChartPoint& p : state.points) lower->append(p.x, state.lowerBound());
  auto* area = new QAreaSeries(upper, lower);
  // The area draws its two lines but does not own them.
  upper->setParent(area);
  lower->setParent(area);
  QLinearGradient fill(0, 0, 0, 1);
  fill.setCoordinateMode(QGradient::ObjectBoundingMode);
  fill.setColorAt(0, QColor(249, 115, 22, 69));
  fill.setColorAt(1, QColor(249, 115, 22, 5));
  area->setBrush(fill);
  area->setPen(QPen(QColor(QString::fromLatin1(kWarning)), 1.5));
  chart->addSeries(area);
  area->attachAxis(x);
  area->attachAxis(y);
  l0->addWidget(chartView(chart, 110, frame, "drawdownChart"));
  return frame;
}

QWidget* BacktesterResultTabs::statsCard(const Inputs& in, QWidget* parent) { return statsCardFor(cardInputsOf(in), parent); }

QWidget* statsCardFor(const ReportCardInputs& in, QWidget* parent) {
  const Language l = in.language;
  const auto s = BacktesterAdvancedStatsState::fromReport(in.report.get());
  if (s.isEmpty) return nullptr;
  const std::string& cur = in.currency;
  auto* frame = card("advancedStatsCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  l0->addWidget(textLabel(textOf(ct::kStatsTitle, l), TextStyle::labelMuted, frame, "statsTitle"));
  auto* grid = new QGridLayout();
  const QString tradesSuffix = textOf(ct::kTradesSuffix, l);
  struct Metric {
    const Tr* label;
    QString value;
    const char* color;
  };
  const Metric metrics[] = {
      {&ct::kExpectancy,
       QString::fromLatin1(s.expectancy >= 0 ? "+" : "") + qs(toStringAsFixed(s.expectancy, 2) + " " + cur + " ") +
           textOf(ct::kPerTrade, l),
       s.expectancy >= 0 ? kSuccess : kError},
      {&ct::kLargestWin, QStringLiteral("+") + qs(toStringAsFixed(s.largestWin, 2) + " " + cur), kSuccess},
      {&ct::kAverageWin, QStringLiteral("+") + qs(toStringAsFixed(s.averageWin, 2) + " " + cur), kSuccess},
      {&ct::kLargestLoss, QStringLiteral("-") + qs(toStringAsFixed(s.largestLoss, 2) + " " + cur), kError},
      {&ct::kAverageLoss, QStringLiteral("-") + qs(toStringAsFixed(s.averageLoss, 2) + " " + cur), kError},
      {&ct::kMaxWins, QString::number(s.longestWinStreak) + tradesSuffix, kSuccess},
      {&ct::kWinLoss, qs(toStringAsFixed(s.winLossRatio, 2)) + QStringLiteral("x"), nullptr},
      {&ct::kMaxLosses, QString::number(s.longestLossStreak) + tradesSuffix, kError},
      {&ct::kRecovery, qs(toStringAsFixed(s.recoveryFactor, 2)), s.recoveryFactor >= 1.5 ? kSuccess : nullptr},
      {&ct::kAverageDuration, qs(toLocalizedStatsDuration(s.averageTradeDurationSeconds, l)), nullptr},
  };
  for (int i = 0; i < 10; ++i) {
    const int row = i / 2;
    const int col = (i % 2) * 2;
    grid->addWidget(textLabel(textOf(*metrics[i].label, l), TextStyle::bodySmall, frame, "metricLabel"), row, col);
    QLabel* value = metrics[i].color ? coloured(metrics[i].value, metrics[i].color, frame, "metricValue")
                                     : textLabel(metrics[i].value, TextStyle::titleSmall, frame, "metricValue");
    value->setAlignment(Qt::AlignRight);
    grid->addWidget(value, row, col + 1);
  }
  l0->addLayout(grid);
  auto* tcaHead = new QHBoxLayout();
  tcaHead->addWidget(textLabel(textOf(ct::kTca, l), TextStyle::titleSmall, frame, "tcaTitle"), 1);
  tcaHead->addWidget(textLabel(textOf(ct::kCostDrag, l) + qs(s.costDragText), TextStyle::monoSmallStrong, frame, "costDrag"));
  l0->addLayout(tcaHead);
  std::vector<QWidget*> chips;
  const auto chip = [&](const QString& text) {
    chips.push_back(textLabel(text, TextStyle::labelSmall, frame, "tcaChip"));
  };
  chip(textOf(ct::kSpread, l) + qs(s.spreadCostText) + QStringLiteral(" (") + qs(s.spreadPipsText) + QStringLiteral(")"));
  chip(textOf(ct::kCommissions, l) + qs(s.commissionText));
  if (s.totalSwapCost > 0) chip(textOf(ct::kSwap, l) + qs(s.swapText));
  chip(textOf(ct::kSlippageChip, l) + qs(s.slippageText));
  chip(textOf(ct::kFriction, l) + qs(s.totalFrictionText));
  chip(textOf(ct::kGross, l) + qs(s.grossPnlText));
  tileGrid(l0, 3, chips);
  if (!s.sessionRows.empty()) {
    l0->addWidget(textLabel(textOf(ct::kSessions, l), TextStyle::titleSmall, frame, "sessionsTitle"));
    std::vector<QWidget*> tiles;
    for (const SessionExecutionBreakdown& b : s.sessionRows) {
      auto* tile = card("sessionTile", frame);
      auto* tl = new QGridLayout(tile);
      const auto name = l == Language::fr ? displayNameFr(b.session()) : displayName(b.session());
      tl->addWidget(textLabel(qs(name), TextStyle::labelMedium, tile, "sessionName"), 0, 0);
      tl->addWidget(textLabel(QString::number(b.tradeCount()) + tradesSuffix, TextStyle::bodySmall, tile), 1, 0);
      tl->addWidget(textLabel(textOf(ct::kSessionFriction, l) +
                                  qs(toStringAsFixed(b.spreadCostCash() + b.commission() + b.swapCost(), 2) + " " + cur),
                              TextStyle::bodySmall, tile),
                    0, 1);
      tl->addWidget(coloured(textOf(ct::kSessionNet, l) + qs(signedMoneyText(b.netPnl(), cur)), b.netPnl() >= 0 ? kSuccess : kError,
                             tile, "sessionNet"),
                    1, 1);
      tiles.push_back(tile);
    }
    tileGrid(l0, 2, tiles);
  }
  l0->addWidget(textLabel(textOf(ct::kRisk, l), TextStyle::titleSmall, frame, "riskTitle"));
  std::vector<QWidget*> risk;
  for (const auto& [prefix, text] : s.riskChips) risk.push_back(textLabel(qs(prefix + text), TextStyle::labelSmall, frame, "riskChip"));
  tileGrid(l0, 6, risk);
  return frame;
}

QWidget* BacktesterResultTabs::rulesCard(const BacktesterState& s, const Inputs& in, QWidget* parent) {
  const Language l = in.language;
  auto* frame = card("rulesCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  l0->addWidget(textLabel(textOf(ct::kRulesTitle, l), TextStyle::labelMuted, frame, "rulesTitle"));
  QString entry = textOf(ct::kNoEntry, l);
  QString exit = textOf(ct::kNoExit, l);
  // The run's own strategy; the toggle rebuilds without the state and keeps the texts it had.
  if (s.strategyConfig) {
    entry = qs(formatEntryConditions(*s.strategyConfig, l));
    exit = qs(formatExitConditions(*s.strategyConfig));
    rulesEntry_ = entry;
    rulesExit_ = exit;
  } else if (!rulesEntry_.isEmpty()) {
    entry = rulesEntry_;
    exit = rulesExit_;
  }
  l0->addWidget(coloured(textOf(ct::kEntry, l), kSuccess, frame, "entryLabel", 11));
  l0->addWidget(coloured(entry, kSuccess, frame, "entryText"));
  l0->addWidget(coloured(textOf(ct::kExit, l), kWarning, frame, "exitLabel", 11));
  l0->addWidget(coloured(exit, kError, frame, "exitText"));
  return frame;
}

QWidget* BacktesterResultTabs::tradeLogCard(const Inputs& in, QWidget* parent) {
  return tradeLogCardFor(cardInputsOf(in), {}, actions_.exportJournal, {}, parent);
}

QWidget* tradeLogCardFor(const ReportCardInputs& in, const std::vector<Trade>& openTrades, const std::function<void()>& exportJournal,
                         const std::function<void(const Trade&)>& onSelect, QWidget* parent) {
  const Language l = in.language;
  // The rows point into the card's own copy of the open trades.
  auto open = std::make_shared<const std::vector<Trade>>(openTrades);
  const auto state = BacktesterTradeLogState::fromData(open->empty() ? nullptr : open.get(), in.report.get());
  auto* frame = card("tradeLogCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kLogTitle, l), TextStyle::labelMuted, frame, "tradeLogTitle"), 1);
  if (exportJournal && in.report && !in.report->trades().empty()) {
    auto* csv = button(textOf(ct::kJournalCsv, l), "tradeLogCsv", frame);
    QObject::connect(csv, &QPushButton::clicked, frame, [exportJournal] { exportJournal(); });
    head->addWidget(csv);
  }
  head->addWidget(textLabel(state.totalTradeCount < 1 ? textOf(ct::kZeroTrades, l)
                                                      : textOf(ct::kLastA, l) + QString::number(state.rows.size()) + textOf(ct::kLastB, l),
                            TextStyle::labelSmall, frame, "tradeLogBadge"));
  l0->addLayout(head);
  if (state.rows.empty()) {
    auto* none = textLabel(textOf(ct::kNoTrades, l), TextStyle::bodyMedium, frame, "tradeLogEmpty");
    none->setAlignment(Qt::AlignCenter);
    l0->addWidget(none);
    return frame;
  }
  auto* grid = new QGridLayout();
  for (int c = 0; c < 4; ++c) grid->addWidget(textLabel(textOf(ct::kLogColumns[c], l), TextStyle::labelSmall, frame, "logHeader"), 0, c);
  const std::shared_ptr<const BacktestReport> report = in.report;
  int r = 1;
  for (const TradeLogRowItem& row : state.rows) {
    grid->addWidget(textLabel(qs(row.timeLabel), TextStyle::bodySmall, frame, "logTime"), r, 0);
    grid->addWidget(coloured(QString::fromLatin1(row.isLong ? "LONG" : "SHORT"), row.isLong ? kSuccess : kWarning, frame,
                             "logType", 11),
                    r, 1);
    QLabel* pnl = coloured(qs(signedMoneyText(row.pnl, in.currency)), row.pnl >= 0 ? kSuccess : kError, frame, "logPnl");
    pnl->setAlignment(Qt::AlignRight);
    grid->addWidget(pnl, r, 2);
    auto* go = button(QStringLiteral("\u2192"), "tradeLogRow", frame);
    go->setProperty("tradeNumber", row.number);
    const Trade* trade = row.trade;
    const int number = row.number;
    QObject::connect(go, &QPushButton::clicked, frame, [frame, report, open, trade, number, in, onSelect] {
      if (onSelect) return onSelect(*trade);
      showTradeDetailsDialog(frame, *trade, number, in.currency, in.language);
    });
    grid->addWidget(go, r, 3);
    ++r;
  }
  l0->addLayout(grid);
  if (report && !report->trades().empty()) {
    auto* all = button(textOf(ct::kViewAllA, l) + QString::number(state.totalTradeCount) + textOf(ct::kViewAllB, l), "viewAllTrades",
                       frame);
    QObject::connect(all, &QPushButton::clicked, frame, [frame, report, in, exportJournal] {
      showTradeJournalDialog(frame, report->trades(), in.currency, in.language, exportJournal);
    });
    l0->addWidget(all, 0, Qt::AlignCenter);
  }
  return frame;
}

void BacktesterResultTabs::buildTrades(const Inputs& in) {
  clearLayout(pages_[3]);
  if (in.report) pages_[3]->addWidget(tradeLogCard(in, widget(3)));
}

// ---- Monte Carlo ----

void BacktesterMonteCarloCard::showRun(std::shared_ptr<const MonteCarloResult> result, bool running, int done) {
  if (!top_) return;
  auto* topLayout = static_cast<QVBoxLayout*>(top_->layout());
  clearLayout(topLayout);
  fanSlot_ = nullptr;
  bar_ = nullptr;
  count_ = nullptr;
  const ReportCardInputs& in = in_;
  const Language l = in.language;
  // Built inside a holder not yet shown, which the head shows at once: each widget added to the
  // shown head was shown on its own turn of the loop, and each show laid out the whole window again.
  auto* frame = new QWidget(top_);
  frame->setObjectName(QStringLiteral("monteCarloHead"));
  auto* l0 = new QVBoxLayout(frame);
  l0->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(frame);
  auto* head = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(textLabel(textOf(ct::kMcTitle, l), TextStyle::titleSmall, frame, "monteCarloTitle"));
  titles->addWidget(textLabel(textOf(ct::kMcSubtitle, l), TextStyle::bodySmall, frame, "monteCarloSubtitle"));
  head->addLayout(titles, 1);
  const bool hasResult = result != nullptr && !running;
  if (hasResult) {
    auto* again = button(QStringLiteral("\u21BB"), "relaunchMonteCarlo", frame);
    again->setToolTip(textOf(ct::kMcRelaunch, l));
    connect(again, &QPushButton::clicked, this, [this] {
      if (run_) run_();
    });
    head->addWidget(again);
  }
  l0->addLayout(head);
  if (running) {
    auto* bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("monteCarloProgress"));
    bar->setRange(0, 1000);
    bar->setValue(done);
    l0->addWidget(bar);
    l0->addWidget(textLabel(textOf(ct::kMcRunning, l), TextStyle::bodyMedium, frame, "monteCarloRunning"));
    QLabel* count = textLabel(monteCarloCountText(done, l), TextStyle::bodySmall, frame, "monteCarloDone");
    // One line: a progress step then changes no layout, only the label.
    count->setWordWrap(false);
    l0->addWidget(count);
    bar_ = bar;
    count_ = count;
  } else if (hasResult) {
    std::vector<QWidget*> boxes;
    for (const MonteCarloMetricBox& b : monteCarloMetricBoxes(*result, in.currency)) {
      const QString caption = b.kind == 0 ? textOf(ct::kMcRuinCaptions[b.captionVariant], l) : textOf(ct::kMcCaptions[b.kind], l);
      boxes.push_back(badge(textOf(ct::kMcBoxes[b.kind], l), qs(b.value), caption, b.tone, frame));
    }
    tileGrid(l0, 4, boxes);
    l0->addWidget(textLabel(textOf(ct::kMcFan, l), TextStyle::labelMuted, frame, "fanTitle"));
    l0->addWidget(textLabel(textOf(ct::kMcFanLine, l), TextStyle::bodySmall, frame, "fanLine"));
    auto fan = MonteCarloFanChartState::fromResult(result.get());
    if (!fan.isEmpty()) {
      // The chart's first layout, with the head's own show and the page's layout, held the loop
      // past a frame: it comes on a turn of its own, into a slot the page has already laid out.
      auto* slot = new ChartSlot([this, fan = std::move(fan)](QWidget* into) { fillFanChart(into, fan); }, frame);
      slot->setObjectName(QStringLiteral("fanChartSlot"));
      slot->setFixedHeight(220);
      l0->addWidget(slot);
      fanSlot_ = slot;
    }
  } else {
    l0->addWidget(textLabel(textOf(ct::kMcQuestion, l), TextStyle::titleSmall, frame, "monteCarloQuestion"));
    l0->addWidget(textLabel(textOf(ct::kMcIntroA, l) + QString::number(in.report->trades().size()) + textOf(ct::kMcIntroB, l),
                            TextStyle::bodySmall, frame, "monteCarloIntro"));
    auto* run = button(textOf(ct::kMcRun, l), "runMonteCarlo", frame);
    connect(run, &QPushButton::clicked, this, [this] {
      if (run_) run_();
    });
    l0->addWidget(run, 0, Qt::AlignCenter);
  }
}

void BacktesterMonteCarloCard::fillFanChart(QWidget* slot, const MonteCarloFanChartState& fan) {
  if (slot != fanSlot_) return;
  auto* chart = new QChart();
  double lo = fan.median.front().y, hi = lo;
  for (const auto* line : {&fan.p95, &fan.median, &fan.p5}) {
    for (const ChartPoint& p : *line) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
  }
  if (hi <= lo) hi = lo + 1;
  auto* x = valueAxis(0, std::max(1.0, fan.median.back().x), false);
  x->setGridLineVisible(false);
  auto* y = valueAxis(lo, hi, true);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignRight);
  const std::pair<const std::vector<ChartPoint>*, QColor> lines[] = {
      {&fan.p95, QColor(16, 185, 129, 204)}, {&fan.median, QColor(QString::fromLatin1(kPrimary))}, {&fan.p5, QColor(239, 68, 68, 204)}};
  for (const auto& [points, color] : lines) {
    auto* series = lineOf(*points, color, points == &fan.median ? 2.5 : 2.0);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  auto* view = chartView(chart, 220, slot, "fanChart");
  view->setGeometry(slot->rect());
  view->show();
}

void BacktesterMonteCarloCard::setProgress(int done) {
  if (!bar_ || !count_) return;
  bar_->setValue(done);
  count_->setText(monteCarloCountText(done, in_.language));
}

void BacktesterResultTabs::buildMonteCarlo(const Inputs& in) {
  clearLayout(pages_[2]);
  monteCarlo_ = nullptr;
  if (!in.report) return;
  monteCarlo_ = new BacktesterMonteCarloCard(cardInputsOf(in), actions_.runMonteCarlo, widget(2));
  monteCarlo_->showRun(in.monteCarlo, in.monteCarloRunning, in.monteCarloDone);
  pages_[2]->addWidget(monteCarlo_);
}

BacktesterMonteCarloCard::BacktesterMonteCarloCard(ReportCardInputs inputs, std::function<void()> run, QWidget* parent)
    : QFrame(parent), in_(std::move(inputs)), run_(std::move(run)) {
  setObjectName(QStringLiteral("monteCarloCard"));
  setFrameShape(QFrame::StyledPanel);
  setStyleSheet(QStringLiteral("QFrame#monteCarloCard { border: 1px solid #334155; border-radius: 8px; }"));
  const ReportCardInputs& in = in_;
  const Language l = in.language;
  QFrame* frame = this;
  auto* l0 = new QVBoxLayout(frame);
  // The part a start or a result changes; the distribution and the sides below follow the report.
  auto* top = new QWidget(frame);
  top->setObjectName(QStringLiteral("monteCarloTop"));
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  l0->addWidget(top);
  top_ = top;
  // Distribution and the two sides.
  auto* lower = new QHBoxLayout();
  auto* dist = new QVBoxLayout();
  dist->addWidget(textLabel(textOf(ct::kDistribution, l), TextStyle::labelMuted, frame, "distributionTitle"));
  const auto buckets = MonteCarloPnlDistributionState::fromReport(in.report.get());
  if (buckets.isEmpty()) {
    dist->addWidget(textLabel(textOf(ct::kNoDistribution, l), TextStyle::bodySmall, frame, "distributionEmpty"));
  }
  for (const MonteCarloPnlDistributionItem& item : buckets.items) {
    auto* row = new QHBoxLayout();
    auto* label = textLabel(qs(item.label), TextStyle::bodySmall, frame, "bucketLabel");
    label->setFixedWidth(100);
    row->addWidget(label);
    auto* bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("bucketBar"));
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(item.relativeHeight * 1000));
    bar->setTextVisible(false);
    bar->setMaximumHeight(12);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #1E293B; border-radius: 6px; }"
                                      "QProgressBar::chunk { background: %1; border-radius: 6px; }")
                           .arg(QString::fromLatin1(item.isNegative ? "rgba(239,68,68,178)" : "rgba(16,185,129,178)")));
    row->addWidget(bar, 1);
    auto* count = textLabel(QString::number(item.count), TextStyle::bodySmall, frame, "bucketCount");
    count->setFixedWidth(32);
    count->setAlignment(Qt::AlignRight);
    row->addWidget(count);
    dist->addLayout(row);
  }
  lower->addLayout(dist, 1);
  const auto sides = MonteCarloLongShortSummary::fromReport(in.report.get());
  auto* ls = new QVBoxLayout();
  ls->addWidget(textLabel(textOf(ct::kLongShort, l), TextStyle::labelMuted, frame, "longShortTitle"));
  const auto side = [&](const Tr& name, const char* color, std::int64_t count, double rate, const std::string& text, bool ok) {
    ls->addWidget(coloured(textOf(name, l) + QStringLiteral(" · ") + QString::number(count) + textOf(ct::kTradesSuffix, l), color, frame,
                           "sideTitle"));
    ls->addWidget(textLabel(textOf(ct::kWinRateColon, l) + QStringLiteral(" ") + qs(toStringAsFixed(rate, 1)) + QStringLiteral("%"),
                            TextStyle::bodySmall, frame, "sideWinRate"));
    ls->addWidget(coloured(textOf(ct::kNetColon, l) + QStringLiteral(" ") + qs(text), ok ? kSuccess : kError, frame, "sideNet"));
  };
  side(ct::kLongs, kSuccess, sides.longTrades, sides.longWinRate, sides.longResultText, sides.longNotNegative);
  side(ct::kShorts, kError, sides.shortTrades, sides.shortWinRate, sides.shortResultText, sides.shortNotNegative);
  lower->addLayout(ls, 1);
  l0->addLayout(lower);
}

// ---- Walk-forward, moments, crisis and basket ----

void BacktesterResultTabs::buildRobustness(const Inputs& in) {
  clearLayout(pages_[4]);
  if (!in.report) return;
  const Language l = in.language;
  QWidget* page = widget(4);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kWfTitle, l), TextStyle::titleMedium, page, "walkForwardTitle"), 1);
  auto* run = button(in.walkForwardRunning ? textOf(ct::kWfRunning, l) : textOf(ct::kWfRun, l), "runWalkForward", page);
  run->setEnabled(!in.walkForwardRunning);
  connect(run, &QPushButton::clicked, this, [this] { actions_.runWalkForward(); });
  head->addWidget(run);
  pages_[4]->addLayout(head);
  std::optional<WalkForwardCardState> wf;
  if (in.walkForward) wf = WalkForwardCardState::fromResult(*in.walkForward, in.currency);
  if (wf) {
    const char* color = wf->isRobust ? kSuccess : kWarning;
    auto* banner = card("certificationBanner", page);
    banner->setStyleSheet(QStringLiteral("QFrame#certificationBanner { border: 1px solid %1; border-radius: 8px; }").arg(QString::fromLatin1(color)));
    auto* bl = new QVBoxLayout(banner);
    bl->addWidget(coloured(wf->isRobust ? textOf(ct::kRobust, l) : textOf(ct::kOverfit, l), color, banner, "certificationVerdict", 15));
    const QString wfe = qs(wf->wfeText);
    const QString cons = qs(wf->consistencyText);
    QString sentence;
    if (l == Language::fr) {
      sentence = wf->isRobust ? QStringLiteral("Efficacité Walk-Forward (%1) >= 50% et Régularité Hors-Échantillon (%2) confirment un faible risque de surapprentissage.")
                              : QStringLiteral("Dégradation des performances hors-échantillon (WFE: %1, Régularité: %2). Les paramètres peuvent être sur-optimisés.");
    } else if (l == Language::ru) {
      sentence = wf->isRobust ? QStringLiteral("Эффективность Walk-Forward (%1) >= 50% и постоянство вне выборки (%2) подтверждают минимальный риск переобучения.")
                              : QStringLiteral("Снижение эффективности вне выборки (WFE: %1, Постоянство: %2). Параметры могут быть переоптимизированы.");
    } else {
      sentence = wf->isRobust ? QStringLiteral("Walk-Forward Efficiency (%1) >= 50% and Out-of-Sample Consistency (%2) confirm low overfitting risk.")
                              : QStringLiteral("Performance degraded out-of-sample (WFE: %1, Consistency: %2). Strategy edge may be over-optimized.");
    }
    bl->addWidget(textLabel(sentence.arg(wfe, cons), TextStyle::bodySmall, banner, "certificationSentence"));
    tileGrid(bl, 3,
             {badge(textOf(ct::kWfe, l), wfe, {}, CardTone::neutral, banner), badge(textOf(ct::kConsistency, l), cons, {}, CardTone::neutral, banner),
              badge(textOf(ct::kFolds, l), QString::number(wf->windowCount) + textOf(ct::kRollingWindows, l), {}, CardTone::neutral, banner)});
    pages_[4]->addWidget(banner);
  }
  // Distribution moments.
  {
    auto* frame = card("momentsCard", page);
    auto* ml = new QVBoxLayout(frame);
    ml->addWidget(textLabel(textOf(ct::kMomentsTitle, l), TextStyle::titleSmall, frame, "momentsTitle"));
    const auto moments = DistributionMomentsState::fromReport(*in.report);
    static constexpr Tr kNotes[] = {{"Statistically Significant (≥ 95%)", "Statistiquement significatif (≥ 95%)", "Статистически значимо (≥ 95%)"},
                                    {"Marginal Sample Confidence", "Confiance d'échantillon marginale", "Недостаточная выборка"},
                                    {"Right-Tailed Asymmetry (Favorable)", "Asymétrie à droite (favorable)", "Правосторонняя асимметрия (благоприятно)"},
                                    {"Left-Tailed Asymmetry (Tail Risk)", "Asymétrie à gauche (risque extrême)", "Левосторонняя асимметрия (риск просадки)"},
                                    {"Leptokurtic (Fat Tails / Outliers)", "Leptokurtique (queues épaisses / extrêmes)", "Лептокуртическое (тяжелые хвосты)"},
                                    {"Platykurtic (Thin Tails)", "Platykurtique (queues fines)", "Платикуртическое (тонкие хвосты)"},
                                    {"All-Moments Gain/Loss (θ=0)", "Gains/Pertes tous moments (θ=0)", "Соотношение прибылей/убытков (θ=0)"}};
    const auto note = [&](const std::string& key) -> QString {
      if (key == "significant") return textOf(kNotes[0], l);
      if (key == "marginal") return textOf(kNotes[1], l);
      if (key == "right") return textOf(kNotes[2], l);
      if (key == "left") return textOf(kNotes[3], l);
      if (key == "lepto") return textOf(kNotes[4], l);
      if (key == "platy") return textOf(kNotes[5], l);
      if (key == "omega") return textOf(kNotes[6], l);
      return qs(key);
    };
    std::vector<QWidget*> tiles;
    for (std::size_t i = 0; i < moments.badges.size(); ++i) {
      const MomentBadgeState& b = moments.badges[i];
      tiles.push_back(badge(textOf(ct::kMomentLabels[i], l), qs(b.value), note(b.note), b.tone, frame));
    }
    tileGrid(ml, 5, tiles);
    pages_[4]->addWidget(frame);
  }
  if (wf) {
    auto* folds = card("rollingFoldsCard", page);
    auto* fl = new QVBoxLayout(folds);
    fl->addWidget(textLabel(textOf(ct::kFoldsTitle, l), TextStyle::titleSmall, folds, "foldsTitle"));
    auto* table = new QTableWidget(static_cast<int>(wf->rows.size()), 7, folds);
    table->setObjectName(QStringLiteral("walkForwardTable"));
    for (int c = 0; c < 7; ++c) table->setHorizontalHeaderItem(c, new QTableWidgetItem(textOf(ct::kWfColumns[c], l)));
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (std::size_t r = 0; r < wf->rows.size(); ++r) {
      const WalkForwardWindowRow& row = wf->rows[r];
      const QString cells[] = {textOf(ct::kWfColumns[0], l) + QStringLiteral(" ") + QString::number(row.windowIndex),
                               qs(row.parameters), qs(row.inSamplePnl), qs(row.outOfSamplePnl), qs(row.outOfSampleWinRate),
                               qs(row.efficiency), row.outOfSampleProfit ? textOf(ct::kOosProfit, l) : textOf(ct::kOosLoss, l)};
      for (int c = 0; c < 7; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == 3 || c == 6) item->setForeground(QColor(QString::fromLatin1(row.outOfSampleProfit ? kSuccess : kError)));
        table->setItem(static_cast<int>(r), c, item);
      }
    }
    table->resizeColumnsToContents();
    table->setMinimumHeight(40 + 30 * static_cast<int>(wf->rows.size()));
    fl->addWidget(table);
    pages_[4]->addWidget(folds);
    auto* combined = card("combinedOosCard", page);
    auto* cl = new QVBoxLayout(combined);
    cl->addWidget(textLabel(textOf(ct::kCombined, l), TextStyle::titleSmall, combined, "combinedTitle"));
    const QString values[] = {qs(wf->combinedNetPnl), QString::number(wf->combinedTrades), qs(wf->combinedSharpe),
                              qs(wf->combinedMaxDrawdown)};
    std::vector<QWidget*> tiles;
    for (int i = 0; i < 4; ++i) tiles.push_back(badge(textOf(ct::kCombinedItems[i], l), values[i], {}, CardTone::neutral, combined));
    tileGrid(cl, 4, tiles);
    pages_[4]->addWidget(combined);
  }
  // Crisis.
  {
    auto* frame = card("crisisCard", page);
    auto* cl = new QVBoxLayout(frame);
    auto* ch = new QHBoxLayout();
    ch->addWidget(textLabel(textOf(ct::kCrisisTitle, l), TextStyle::titleSmall, frame, "crisisTitle"), 1);
    auto* shock = button(in.crisisRunning ? textOf(ct::kSimulating, l) : textOf(ct::kSimulateShock, l), "runCrisisTest", frame);
    shock->setEnabled(!in.crisisRunning);
    connect(shock, &QPushButton::clicked, this, [this] { actions_.runCrisisTest(); });
    ch->addWidget(shock);
    cl->addLayout(ch);
    // Two a row: the four names side by side were wider than the page in Russian.
    auto* chips = new QGridLayout();
    const auto& presets = MacroCrisisScenario::presets();
    std::size_t selected = 0;
    for (std::size_t i = 0; i < presets.size(); ++i) {
      auto* chip = button(i < 4 ? textOf(ct::kScenarioNames[i], l) : qs(presets[i].name), "crisisScenario", frame);
      chip->setCheckable(true);
      chip->setChecked(presets[i].id == in.scenarioId);
      if (presets[i].id == in.scenarioId) selected = i;
      connect(chip, &QPushButton::clicked, this, [this, preset = presets[i], chip] {
        chip->setChecked(true);
        actions_.selectScenario(preset);
      });
      chips->addWidget(chip, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    cl->addLayout(chips);
    const MacroCrisisScenario& sc = presets[selected];
    auto* panel = new QHBoxLayout();
    panel->addWidget(textLabel(selected < 4 ? textOf(ct::kScenarioNames[selected], l) : qs(sc.name), TextStyle::labelLarge, frame,
                               "scenarioName"),
                     1);
    panel->addWidget(textLabel(selected < 4 ? textOf(ct::kScenarioDates[selected], l) : qs(sc.historicalDate), TextStyle::bodySmall,
                               frame, "scenarioDate"));
    cl->addLayout(panel);
    const auto params = crisisScenarioParameters(sc);
    auto* pills = new QHBoxLayout();
    for (int i = 0; i < 4; ++i) {
      pills->addWidget(textLabel(textOf(ct::kScenarioParams[i], l) + QStringLiteral(": ") + qs(params[static_cast<std::size_t>(i)]),
                                 TextStyle::labelMedium, frame, "scenarioParam"));
    }
    cl->addLayout(pills);
    if (in.crisis) {
      const CrisisCardState c = CrisisCardState::fromReport(*in.crisis);
      std::size_t own = 0;
      for (std::size_t i = 0; i < presets.size(); ++i) {
        if (presets[i].id == c.scenarioId) own = i;
      }
      const QString name = own < 4 ? textOf(ct::kScenarioNames[own], l) : qs(in.crisis->scenario.name);
      cl->addWidget(coloured((c.survived ? textOf(ct::kSurvived, l) : textOf(ct::kCritical, l)) + name + QStringLiteral(" (") +
                                 qs(c.riskRating) + QStringLiteral(")"),
                             c.survived ? kSuccess : kError, frame, "crisisOutcome"));
      std::vector<QWidget*> tiles;
      for (std::size_t i = 0; i < c.badges.size(); ++i) {
        const MomentBadgeState& b = c.badges[i];
        QString value = qs(b.value);
        QString note = qs(b.note);
        if (b.label == "stressedDd" || b.label == "stressedNet" || b.label == "stressedSharpe") note = textOf(ct::kBase, l) + note;
        if (b.label == "marginCall") note = b.note == "tolerance" ? textOf(ct::kTolerance, l) : textOf(ct::kSevere, l);
        if (b.label == "recovery") {
          value += textOf(ct::kTradesSuffix, l);
          note = textOf(ct::kDrawdownExit, l);
        }
        tiles.push_back(badge(textOf(ct::kCrisisBadges[i], l), value, note, b.tone, frame));
      }
      tileGrid(cl, 3, tiles);
    }
    pages_[4]->addWidget(frame);
  }
  // Basket.
  {
    auto* frame = card("basketCard", page);
    auto* bl = new QVBoxLayout(frame);
    auto* bh = new QHBoxLayout();
    bh->addWidget(textLabel(textOf(ct::kBasketTitle, l), TextStyle::titleSmall, frame, "basketTitle"), 1);
    auto* simulate = button(in.basketRunning ? textOf(ct::kSimulatingBasket, l) : textOf(ct::kSimulateBasket, l), "runBasket", frame);
    simulate->setEnabled(!in.basketRunning);
    connect(simulate, &QPushButton::clicked, this, [this] { actions_.runBasket(); });
    bh->addWidget(simulate);
    bl->addLayout(bh);
    if (in.basket) {
      const PortfolioBasketState b = PortfolioBasketState::fromReport(*in.basket);
      static constexpr Tr kBasketNotes[] = {
          {"Variance Reduction Achieved (DR > 1.0)", "Réduction de Variance Atteinte (DR > 1,0)", "Снижение дисперсии достигнуто (DR > 1.0)"},
          {"Concentrated Exposure (DR ≤ 1.0)", "Exposition Concentrée (DR ≤ 1,0)", "Концентрированная экспозиция (DR ≤ 1.0)"},
          {"Cross-asset risk-adjusted return", "Rendement ajusté au risque multi-actifs", "Кросс-активная доходность с поправкой на риск"},
          {"Pooled equity drawdown", "Drawdown du capital mutualisé", "Просадка общего капитала"},
          {"Combined trade executions", "Exécutions de trades combinées", "Совокупные исполнения сделок"}};
      std::vector<QWidget*> tiles;
      for (std::size_t i = 0; i < b.badges.size(); ++i) {
        const QString note = i == 0 ? textOf(kBasketNotes[b.badges[0].note == "reduced" ? 0 : 1], l) : textOf(kBasketNotes[i + 1], l);
        tiles.push_back(badge(textOf(ct::kBasketBadges[i], l), qs(b.badges[i].value), note, b.badges[i].tone, frame));
      }
      tileGrid(bl, 4, tiles);
      if (!b.assets.empty()) {
        bl->addWidget(textLabel(textOf(ct::kMatrix, l), TextStyle::titleSmall, frame, "matrixTitle"));
        auto* table = new QTableWidget(static_cast<int>(b.assets.size()), static_cast<int>(b.assets.size()) + 1, frame);
        table->setObjectName(QStringLiteral("correlationMatrix"));
        table->setHorizontalHeaderItem(0, new QTableWidgetItem(textOf(ct::kAsset, l)));
        table->verticalHeader()->hide();
        for (std::size_t i = 0; i < b.assets.size(); ++i) {
          table->setHorizontalHeaderItem(static_cast<int>(i) + 1, new QTableWidgetItem(qs(b.assets[i])));
          table->setItem(static_cast<int>(i), 0, new QTableWidgetItem(qs(b.assets[i])));
          for (std::size_t j = 0; j < b.matrix[i].size(); ++j) {
            table->setItem(static_cast<int>(i), static_cast<int>(j) + 1, new QTableWidgetItem(qs(b.matrix[i][j])));
          }
        }
        table->setMinimumHeight(40 + 30 * static_cast<int>(b.assets.size()));
        bl->addWidget(table);
      }
    }
    pages_[4]->addWidget(frame);
  }
}

// ---- Optimisation studio ----

void BacktesterResultTabs::showSweepProgress(const Inputs& in) {
  if (!sweepRow_ || !sweepRun_ || !sweepObjective_) return;
  const Language l = in.language;
  auto* row = static_cast<SweepProgressRow*>(sweepRow_.data());
  sweepRun_->setText(in.sweepRunning ? textOf(ct::kSimulating, l) : textOf(ct::kRunSweep, l));
  sweepRun_->setEnabled(!in.sweepRunning);
  sweepObjective_->setEnabled(!in.sweepRunning);
  row->bar->setVisible(in.sweepRunning);
  if (in.sweepRunning) {
    row->bar->setRange(0, in.sweepProgress > 0 ? 1000 : 0);
    row->bar->setValue(static_cast<int>(in.sweepProgress * 1000));
    row->message->setText(in.sweepMessage ? qs(*in.sweepMessage) : textOf(ct::kEvaluating, l));
  } else if (!in.sweep || in.sweep->candidates.empty()) {
    row->message->setText(textOf(ct::kHint, l));
  } else {
    row->message->setText(in.sweepMessage ? qs(*in.sweepMessage) : QString());
  }
}

void BacktesterResultTabs::buildOptimization(const Inputs& in) {
  // A board is shown on the next turn, and the studio it replaces stays until then: hidden at
  // once, it let the page shrink and grow again, and the page's scroll bar going and coming back
  // laid every card out again at another width.
  const bool showsLater = in.report && in.sweep && !in.sweep->candidates.empty();
  std::vector<QPointer<QWidget>> outgoing;
  if (showsLater) {
    for (int i = 0; i < pages_[5]->count(); ++i) {
      if (QWidget* w = pages_[5]->itemAt(i)->widget()) outgoing.emplace_back(w);
    }
  } else {
    clearLayout(pages_[5]);
  }
  studio_ = nullptr;
  sweepRow_ = nullptr;
  sweepRun_ = nullptr;
  sweepObjective_ = nullptr;
  if (!in.report) return;
  const Language l = in.language;
  QWidget* page = widget(5);
  auto* frame = card("optimizationStudio", page);
  auto* l0 = new QVBoxLayout(frame);
  auto* head = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(textLabel(textOf(ct::kStudio, l), TextStyle::titleMedium, frame, "studioTitle"));
  titles->addWidget(textLabel(textOf(ct::kStudioLine, l), TextStyle::bodySmall, frame, "studioLine"));
  head->addLayout(titles, 1);
  head->addWidget(textLabel(textOf(ct::kObjective, l), TextStyle::labelMedium, frame, "objectiveLabel"));
  auto* objective = new QComboBox(frame);
  objective->setObjectName(QStringLiteral("sweepObjective"));
  const auto offered = supportedOptimizationObjectives();
  for (std::size_t i = 0; i < offered.size(); ++i) {
    objective->addItem(textOf(ct::kObjectives[i], l), static_cast<int>(offered[i]));
    if (offered[i] == objective_) objective->setCurrentIndex(static_cast<int>(i));
  }
  connect(objective, &QComboBox::activated, this,
          [this, objective](int index) { objective_ = static_cast<OptimizationObjective>(objective->itemData(index).toInt()); });
  head->addWidget(objective);
  auto* run = button(textOf(ct::kRunSweep, l), "runSweep", frame);
  fixToWidest(run, {textOf(ct::kRunSweep, l), textOf(ct::kSimulating, l)});
  connect(run, &QPushButton::clicked, this, [this] { actions_.runSweep(objective_); });
  head->addWidget(run);
  l0->addLayout(head);
  sweepObjective_ = objective;
  sweepRun_ = run;
  if (in.sweepPyramidingOnly) l0->addWidget(textLabel(textOf(ct::kPyramidingOnly, l), TextStyle::warningText, frame, "sweepPyramidingOnly"));
  if (in.overrides) {
    l0->addWidget(textLabel(textOf(ct::kAdopted, l) + qs(parameterMapLabel(*in.overrides, ", ")), TextStyle::bodySmall, frame,
                            "adoptedParameters"));
  }
  auto* progress = new SweepProgressRow(frame);
  l0->addWidget(progress);
  sweepRow_ = progress;
  showSweepProgress(in);
  const bool hasCandidates = in.sweep && !in.sweep->candidates.empty();
  if (!hasCandidates) {
    pages_[5]->addWidget(frame);
    return;
  }
  const auto rows = optimizationLeaderboard(*in.sweep, in.currency);
  const std::shared_ptr<const OptimizationResult> sweep = in.sweep;
  auto* banner = card("bestCandidateBanner", frame);
  auto* bl = new QHBoxLayout(banner);
  auto* bt = new QVBoxLayout();
  bt->addWidget(coloured(textOf(ct::kOptimal, l) + QString::number(rows[0].rank) + textOf(ct::kScore, l) + qs(rows[0].score) +
                             QStringLiteral(")"),
                         kSuccess, banner, "bestCandidateTitle"));
  bt->addWidget(textLabel(qs(rows[0].bulletParameters), TextStyle::bodySmall, banner, "bestCandidateParameters"));
  bl->addLayout(bt, 1);
  auto* applyBest = button(textOf(ct::kApplyToStrategy, l), "applyBestCandidate", banner);
  connect(applyBest, &QPushButton::clicked, this, [this, sweep] { actions_.applyCandidate(sweep->candidates.front()); });
  bl->addWidget(applyBest);
  l0->addWidget(banner);
  l0->addWidget(textLabel(textOf(ct::kLeaderboard, l), TextStyle::titleSmall, frame, "leaderboardTitle"));
  auto* table = new QTableWidget(static_cast<int>(rows.size()), 8, frame);
  table->setObjectName(QStringLiteral("leaderboard"));
  for (int c = 0; c < 8; ++c) table->setHorizontalHeaderItem(c, new QTableWidgetItem(textOf(ct::kBoardColumns[c], l)));
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setMinimumHeight(std::min(420, 40 + 32 * static_cast<int>(rows.size())));
  table->setItemDelegateForColumn(7, new ApplyCellDelegate(
                                         [this, sweep](int r) {
                                           if (r >= 0 && static_cast<std::size_t>(r) < sweep->candidates.size()) {
                                             actions_.applyCandidate(sweep->candidates[static_cast<std::size_t>(r)]);
                                           }
                                         },
                                         textOf(ct::kApply, l), table));
  l0->addWidget(table);
  l0->addWidget(textLabel(textOf(ct::kSensitivity, l), TextStyle::titleSmall, frame, "sensitivityTitle"));
  l0->addWidget(textLabel(textOf(ct::kSensitivityLine, l), TextStyle::bodySmall, frame, "sensitivityLine"));
  std::vector<SensitivityMap::Tile> tiles;
  tiles.reserve(rows.size());
  for (const OptimizationLeaderboardRow& row : rows) {
    tiles.push_back({row.rank, qs(row.score), qs(row.tileParameters), qs(row.tooltip), row.tint});
  }
  l0->addWidget(new SensitivityMap(std::move(tiles), frame));
  // Shown on the next turn: the build, then the studio's show, layout and first paint held the
  // loop past a frame when they shared the turn the result came in.
  frame->hide();
  pages_[5]->addWidget(frame);
  studio_ = frame;
  nextTurn(frame, [this, frame, table, outgoing = std::move(outgoing)] {
    // A newer result or language replaced it meanwhile, and takes this one's leave with its own.
    if (frame != studio_) return;
    for (const QPointer<QWidget>& w : outgoing) {
      if (!w) continue;
      pages_[5]->removeWidget(w);
      w->hide();
      w->deleteLater();
    }
    // The board's first paint, a dozen rows of cells, follows on the turn after the studio's.
    table->setUpdatesEnabled(false);
    frame->show();
    nextTurn(table, [table] { table->setUpdatesEnabled(true); });
  });
  addBoardRows(table, sweep, std::make_shared<const std::vector<OptimizationLeaderboardRow>>(rows), 0, l);
  table->selectRow(0);
}

// The board's rows, a batch per turn of the loop: a hundred rows built at once held the window's
// loop for longer than a frame. The first batch comes with the table, so a
// short board is whole at once.
void BacktesterResultTabs::addBoardRows(QTableWidget* table, std::shared_ptr<const OptimizationResult> sweep,
                                        std::shared_ptr<const std::vector<OptimizationLeaderboardRow>> rows, int from,
                                        Language l) {
  constexpr int kBatch = 20;
  const int end = std::min(table->rowCount(), from + kBatch);
  for (int r = from; r < end; ++r) {
    const OptimizationLeaderboardRow& row = (*rows)[static_cast<std::size_t>(r)];
    const QString cells[] = {qs(r == 0 ? "\u2605 #" : "#") + QString::number(row.rank), qs(row.parameters),
                             qs(row.score), qs(row.sharpe), qs(row.maxDrawdown), qs(row.netPnl), qs(row.winRate)};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 2) item->setForeground(QColor(QString::fromLatin1(kSuccess)));
      if (c == 4) item->setForeground(QColor(QString::fromLatin1(kError)));
      if (c == 5) item->setForeground(QColor(QString::fromLatin1(row.netPnlNotNegative ? kSuccess : kError)));
      table->setItem(r, c, item);
    }
    auto* apply = new QTableWidgetItem(textOf(ct::kApply, l));
    apply->setData(Qt::UserRole, sweep->candidates[static_cast<std::size_t>(r)].rank);
    table->setItem(r, 7, apply);
  }
  // The later batches' rows are as wide as the first's.
  if (from == 0) table->resizeColumnsToContents();
  if (end >= table->rowCount()) return;
  QPointer<QTableWidget> alive(table);
  nextTurn(this, [this, alive, sweep = std::move(sweep), rows = std::move(rows), end, l] {
    // A newer result or language replaced the board meanwhile.
    if (!alive || alive->parentWidget() != studio_ || !shown_ || shown_->sweep != sweep) return;
    addBoardRows(alive, sweep, rows, end, l);
  });
}

}  // namespace zedevid
