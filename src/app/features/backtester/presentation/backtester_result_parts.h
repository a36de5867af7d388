#pragma once

// What the parts of the backtest results share: the card frames, labels and buttons, the chart
// helpers, the apply cell, the sweep's progress row and the sensitivity map. Read only by the
// results' own files (the tabs, their cards, dialogs and the Monte Carlo card).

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
#include <QThreadPool>
#include <QCoreApplication>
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
#include <functional>
#include <limits>
#include <memory>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/measured_label.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/backtester/presentation/backtester_card_texts.h"
#include "app/features/backtester/presentation/backtester_kpi_grid.h"
#include "app/features/backtester/presentation/backtester_progress_bar.h"
#include "app/features/backtester/presentation/backtester_turn_queue.h"
#include "domain/core/number_text.h"
#include "domain/engine/simulation/backtest_run.h"

namespace zedevid {

namespace ct = backtester_card_texts;

namespace {

inline constexpr const char* kSuccess = "#10B981";
inline constexpr const char* kError = "#EF4444";
inline constexpr const char* kWarning = "#F97316";
inline constexpr const char* kPrimary = "#3B82F6";
inline constexpr const char* kMuted = "#64748B";

inline const char* toneColor(CardTone tone) {
  switch (tone) {
    case CardTone::success: return kSuccess;
    case CardTone::warning: return kWarning;
    case CardTone::error: return kError;
    case CardTone::primary: return kPrimary;
    case CardTone::neutral: break;
  }
  return "#E2E8F0";
}

inline QString textOf(const Tr& text, Language l) { return qs(text.in(l)); }

inline QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent, const char* name = "cardText") {
  // Kept height for a width: the page asks every label again on each of its layouts.
  auto* label = new MeasuredLabel(parent);
  applyTextStyle(label, style);
  label->setObjectName(QString::fromLatin1(name));
  label->setText(text);
  label->setWordWrap(true);
  return label;
}

inline QLabel* coloured(const QString& text, const char* color, QWidget* parent, const char* name = "cardValue", int px = 13) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: %2px;").arg(QString::fromLatin1(color)).arg(px));
  return label;
}

inline QFrame* card(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #334155; border-radius: 8px; }").arg(QString::fromLatin1(name)));
  return frame;
}

inline QPushButton* button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

inline void clearLayout(QLayout* layout) {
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
inline QGridLayout* tileGrid(QVBoxLayout* into, int columns, const std::vector<QWidget*>& tiles) {
  auto* grid = new QGridLayout();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    grid->addWidget(tiles[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  into->addLayout(grid);
  return grid;
}

inline QWidget* badge(const QString& label, const QString& value, const QString& note, CardTone tone, QWidget* parent) {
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

inline QString monteCarloCountText(int done, Language l) {
  return QString::number(done) + textOf(ct::kMcSequences, l) + QStringLiteral(" · ") + textOf(ct::kMcRunningDetail, l);
}

// The cards' charts: no legend unless asked for, no background, margins or animation.
inline void prepareChart(QChart* chart) {
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->setAnimationOptions(QChart::NoAnimation);
}

inline QChartView* viewOf(QChart* chart, int height, QWidget* parent, const char* name) {
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(height);
  view->setMaximumHeight(height);
  return view;
}

inline QChartView* chartView(QChart* chart, int height, QWidget* parent, const char* name) {
  prepareChart(chart);
  return viewOf(chart, height, parent, name);
}

// Draws a board's cells only in the rows revealed so far: the first paint of a dozen rows of texts
// held the loop past a frame, so the rows in view are revealed a few a turn (`revealRows`).
class RowRevealDelegate final : public QStyledItemDelegate {
 public:
  explicit RowRevealDelegate(QAbstractItemView* view) : QStyledItemDelegate(view) {}
  bool shows(int row) const { return row < revealed_; }
  int revealed() const { return revealed_; }
  void setRevealed(int rows) { revealed_ = rows; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (shows(index.row())) QStyledItemDelegate::paint(painter, option, index);
  }

 private:
  int revealed_ = std::numeric_limits<int>::max();
};

// The board's "Apply" cells: a button drawn in each row and its click taken by the view. A push
// button in every row cost the window's loop a style sheet polish, a layout and a paint per row
// when the result arrived. A hidden button lends the style sheet's look to every drawn one.
class ApplyCellDelegate final : public QStyledItemDelegate {
 public:
  ApplyCellDelegate(std::function<void(int)> onApply, const QString& text, QAbstractItemView* view,
                    const RowRevealDelegate* reveal = nullptr)
      : QStyledItemDelegate(view), onApply_(std::move(onApply)), look_(new QPushButton(text, view)), reveal_(reveal) {
    look_->setObjectName(QStringLiteral("applyCandidateLook"));
    // A board row is shorter than a page's buttons: the text keeps its room inside the row.
    look_->setStyleSheet(QStringLiteral("padding: 2px 12px;"));
    look_->hide();
    look_->ensurePolished();
    hint_ = look_->sizeHint();
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (reveal_ != nullptr && !reveal_->shows(index.row())) return;
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    QStyle* style = option.widget ? option.widget->style() : look_->style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
    QStyle::State state = QStyle::State_Enabled | (option.state & QStyle::State_MouseOver);
    state |= pressed_ == QPersistentModelIndex(index) ? QStyle::State_Sunken : QStyle::State_Raised;
    const QRect at = buttonRect(option.rect);
    painter->drawPixmap(at.topLeft(), buttonImage(at.size(), state, index.data().toString(), painter->device()->devicePixelRatioF()));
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

  // Every row's button is the same size and text: drawn once for each look and copied into the
  // rows, as the style sheet's drawing of a dozen visible buttons took most of the board's paint.
  const QPixmap& buttonImage(QSize size, QStyle::State state, const QString& text, qreal ratio) const {
    for (const Drawn& d : drawn_) {
      if (d.size == size && d.state == state && d.text == text && d.ratio == ratio) return d.image;
    }
    if (drawn_.size() >= 8) drawn_.erase(drawn_.begin());
    QPixmap image(size * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QStyleOptionButton button;
    button.initFrom(look_);
    button.rect = QRect(QPoint(0, 0), size);
    button.text = text;
    button.state = state;
    look_->style()->drawControl(QStyle::CE_PushButton, &button, &p, look_);
    p.end();
    drawn_.push_back({size, state, text, ratio, image});
    return drawn_.back().image;
  }

  struct Drawn {
    QSize size;
    QStyle::State state;
    QString text;
    qreal ratio;
    QPixmap image;
  };
  mutable std::vector<Drawn> drawn_;
  std::function<void(int)> onApply_;
  QPushButton* look_;
  const RowRevealDelegate* reveal_;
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

// A fixed-height place for a chart built on a turn after the slot is first shown: the chart's
// first layout then has a turn of its own. Its child is sized by hand, not by a layout, so the
// chart's arrival asks nothing of the page's layouts.
class ChartSlot final : public QWidget {
 public:
  ChartSlot(std::function<void(QWidget*)> fill, QWidget* parent) : QWidget(parent), fill_(std::move(fill)) {}

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (!fill_) return;
    onLaterTurn(this, [this, fill = std::move(fill_)] { fill(this); });
    fill_ = nullptr;
  }
  // The chart follows a new size on a turn of its own: laid out again at another width (the page's
  // scroll bar coming), with the page's own layout and paint, it held the loop past a frame.
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (fitDue_) return;
    fitDue_ = true;
    onLaterTurn(this, [this] {
      fitDue_ = false;
      for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
    });
  }

 private:
  std::function<void(QWidget*)> fill_;
  bool fitDue_ = false;
};

// Puts a prepared `chart` into `slot` over three turns of the loop: the chart is laid out at the
// slot's size on this one, its view is made on the next and shown on the one after (its first
// paint). The three in one turn held the loop past a frame. A slot dropped meanwhile takes the
// chart with it. `made` hears of the view once it is made.
inline void chartInTurns(QWidget* slot, QChart* chart, int height, const char* name,
                         std::function<void(QChartView*)> made = {}) {
  chart->resize(slot->size());
  auto owned = std::make_shared<std::unique_ptr<QChart>>(chart);
  onLaterTurn(
      slot,
      [slot, owned, height, name, made = std::move(made)] {
        auto* view = viewOf(owned->release(), height, slot, name);
        view->setGeometry(slot->rect());
        // Polished on the turn it is made: its posted polish otherwise shared the next turn with the
        // scene's first update and the window's paint, which that update sends at once.
        view->ensurePolished();
        if (made) made(view);
        onLaterTurn(view, [view] { view->show(); }, true);
      },
      true);
}

// Runs `work` on a thread of the pool and hands what it answers to `done` on the window's thread,
// unless `context` is gone by then. `work` must read nothing the window's thread may change.
template <typename Work, typename Done>
void runOffWindowThread(Work work, QObject* context, Done done) {
  QPointer<QObject> guard(context);
  QThreadPool::globalInstance()->start([work = std::move(work), guard, done = std::move(done)]() mutable {
    auto answer = work();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, done = std::move(done), answer = std::move(answer)]() mutable {
          if (guard) done(answer);
        },
        Qt::QueuedConnection);
  });
}

// `owned` as a pointer whose last copy lets go of it on a thread of the pool. The widgets of a
// sweep's board are the last owners of its candidates' reports, and freeing their tens of
// thousands of trades when an older board went held the window's loop for up to 17 ms.
template <typename T>
std::shared_ptr<const T> releasedOffWindowThread(std::shared_ptr<const T> owned) {
  const T* at = owned.get();
  if (at == nullptr) return owned;
  return std::shared_ptr<const T>(at, [owned = std::move(owned)](const T*) mutable {
    // Once the application is going, so is its pool: the result then goes here, with this deleter.
    if (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown()) return;
    QThreadPool::globalInstance()->start([owned = std::move(owned)]() mutable { owned.reset(); });
  });
}

// Holds one child it lays out by hand, so that what changes inside the child lays out the child
// alone: the page around it is laid out again only when the child needs more height than it had
// (a results page of many wrapped texts took longer than a frame to lay out). The height it keeps
// follows the width when the page resizes it.
class LayoutBarrier final : public QWidget {
 public:
  explicit LayoutBarrier(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
  void setChild(QWidget* child) {
    child_ = child;
    refit(false);
  }
  QSize sizeHint() const override { return {child_ ? child_->sizeHint().width() : 0, height_}; }
  QSize minimumSizeHint() const override { return {0, height_}; }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::LayoutRequest) refit(false);
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    refit(e->oldSize().width() != e->size().width());
  }

 private:
  void refit(bool widthChanged) {
    if (!child_) return;
    const int w = width();
    const int h = w <= 0 ? child_->sizeHint().height()
                         : (child_->hasHeightForWidth() ? child_->heightForWidth(w) : child_->sizeHint().height());
    const int next = widthChanged || height_ == 0 ? h : std::max(h, height_);
    child_->setGeometry(0, 0, w, std::max(h, next));
    if (next != height_) {
      height_ = next;
      updateGeometry();
    }
  }

  QPointer<QWidget> child_;
  int height_ = 0;
};

inline QLineSeries* lineOf(const std::vector<ChartPoint>& points, const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine) {
  auto* series = new QLineSeries();
  for (const ChartPoint& p : points) series->append(p.x, p.y);
  QPen pen(color, width, style, Qt::RoundCap);
  if (style == Qt::DashLine) pen.setDashPattern({3.0, 2.0});
  series->setPen(pen);
  return series;
}

inline QValueAxis* valueAxis(double lo, double hi, bool labels, const QString& format = QStringLiteral("%.0f")) {
  auto* axis = new QValueAxis();
  axis->setRange(lo, hi);
  axis->setLabelsVisible(labels);
  axis->setLabelFormat(format);
  axis->setGridLineColor(QColor(100, 116, 139, 50));
  axis->setLineVisible(false);
  axis->setLabelsColor(QColor(148, 163, 184));
  return axis;
}

inline QString moneyK(double v) { return QStringLiteral("$") + qs(toStringAsFixed(v / 1000.0, 1)) + QStringLiteral("k"); }

// The sweep's progress bar and message in a strip of fixed height whose children are placed by
// hand: a new text or a bar shown or hidden then lays out nothing else on the page (the card's
// wrapped labels cost tens of milliseconds to lay out again, on every progress step).
class SweepProgressRow final : public QWidget {
 public:
  explicit SweepProgressRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sweepProgressRow"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar = new BacktesterProgressBar(this);
    bar->setObjectName(QStringLiteral("sweepProgress"));
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("sweepMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 12px;"));
  }
  QSize sizeHint() const override { return {400, kHeight}; }
  QSize minimumSizeHint() const override { return {100, kHeight}; }
  BacktesterProgressBar* bar;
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
    bool scoreNotNegative = true;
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
      // Green deepens with the score; a negative score is tinted red whatever its rank.
      p.setBrush(t.scoreNotNegative ? QColor(16, 185, 129, static_cast<int>(t.tint * 64)) : QColor(239, 68, 68, 40));
      p.drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
      const QRect inner = r.adjusted(8, 6, -8, -6);
      p.setFont(small_);
      p.setPen(QColor(148, 163, 184));
      p.drawStaticText(inner.topLeft(), x.rank);
      p.setFont(score_);
      p.setPen(t.scoreNotNegative ? success : QColor(QString::fromLatin1(kError)));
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
inline void fixToWidest(QPushButton* b, std::initializer_list<QString> texts) {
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

}  // namespace zedevid
