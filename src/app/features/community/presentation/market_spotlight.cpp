/*
 * Draws one strategy card from two provider values, a strategy list and an optional insight, and
 * keeps it in step with language and theme. The constructor builds the widgets once; after that
 * each provider callback stores its value and calls render(), which picks between skeleton, error
 * text, card and nothing. spotlightTexts() turns the insight into finished strings without
 * touching a widget, so render() only copies them into labels. restyle() handles colours and icons
 * apart from the texts, and wrapRows() decides whether badges and buttons sit side by side or
 * stacked.
 */
#include "app/features/community/presentation/market_spotlight.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/frosted_strip.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/application/community_providers.h"
#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/community/presentation/community_actions.h"

namespace zedevid {

namespace {

// These pieces are joined to values by plain concatenation, so the spaces and the bullet at their
// ends are part of the text. Trimming one would glue a word to its figure, as in "Win Rate:61.5%".
constexpr Tr kSpotEmerging{"EMERGING STRATEGY • ", "STRATÉGIE ÉMERGENTE • ", "ПЕРСПЕКТИВНАЯ СТРАТЕГИЯ • "};
constexpr Tr kSpotOutperforming{"Outperforming ", "Surperforme ", "Опережает "};
constexpr Tr kSpotDirect{"DIRECT RETURN", "RENDEMENT DIRECT", "ПРЯМАЯ ДОХОДНОСТЬ"};
constexpr Tr kSpotCollective{"COLLECTIVE PROOF", "PREUVE COLLECTIVE", "КОЛЛЕКТИВНОЕ ПОДТВЕРЖДЕНИЕ"};
constexpr Tr kSpotGenealogy{"GENEALOGY", "GÉNÉALOGIE", "ГЕНЕАЛОГИЯ"};
constexpr Tr kSpotPips{" Pips", " Pips", " пт"};
constexpr Tr kSpotWinRate{"Win Rate: ", "Taux de réussite : ", "Винрейт: "};
constexpr Tr kSpotPercent{"%", " %", "%"};
constexpr Tr kSpotDrawdown{"Drawdown: ", "Drawdown : ", "Просадка: "};
constexpr Tr kSpotInspect{"Inspect Logic", "Inspecter la logique", "Проверить логику"};
constexpr Tr kSpotBacktest{"Test 1-Click Backtest", "Tester le Backtest en 1 clic", "Тест: бэктест в 1 клик"};

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

}  // namespace

// Works from its arguments alone, so the texts can be built again for another language at any
// time. The metric order is fixed, since render() copies by index and styles the third one
// differently.
SpotlightTexts spotlightTexts(const EmergingStrategyInsight& insight, Language l) {
  const StrategyModel& s = insight.strategy;
  SpotlightTexts t;
  // Upper-casing comes after the join, so the market label is raised together with the prefix.
  t.emergingBadge = (qs(kSpotEmerging.in(l)) + qs(insight.market)).toUpper();
  // Both conditions are needed: the benchmark is dereferenced for its name, and a pick that is not
  // emerging gets no badge even when a benchmark exists. The optional then stays empty and
  // render() hides the pill.
  if (insight.isEmerging && insight.benchmark) {
    t.outperformBadge = qs(kSpotOutperforming.in(l)) + qs(insight.benchmark->name()) + QStringLiteral(" (") +
                        qs(insight.formattedPipsSpread()) + QStringLiteral(")");
  }
  t.name = qs(s.name());
  const double pips = s.totalProfitPips();
  const auto users = usingCount(s);
  // Only the plus is added by hand, because a negative number brings its own minus: 12.34 reads
  // "+12.3 Pips" and -4.5 reads "-4.5 Pips". Zero counts as a gain here, giving "+0.0" with loss
  // false.
  t.metrics[0] = {qs(kSpotDirect.in(l)), (pips >= 0 ? QStringLiteral("+") : QString()) + oneDecimal(pips) + qs(kSpotPips.in(l)),
                  qs(kSpotWinRate.in(l)) + oneDecimal(s.winRate()) + qs(kSpotPercent.in(l)), pips < 0};
  // Word order differs by language: Russian puts the count after the words, French and English
  // before them, so a single prefix constant would not do.
  const QString traders = l == Language::ru   ? QStringLiteral("Активных трейдеров: ") + QString::number(users)
                          : l == Language::fr ? QString::number(users) + QStringLiteral(" traders actifs")
                                              : QString::number(users) + QStringLiteral(" Active Traders");
  // The shown text and the loss flag come from two separate calls on the same strategy. The flag
  // uses the numeric value, so the formatted text never has to be parsed for its sign.
  t.metrics[1] = {qs(kSpotCollective.in(l)), qs(getCollectivePipsFormatted(s, l)), traders, collectiveValue(s) < 0};
  // The genealogy value is a label and not a gain or loss, so its flag is fixed to false and
  // render() gives it the neutral style.
  t.metrics[2] = {qs(kSpotGenealogy.in(l)), qs(getLineageBadgeText(s, l)),
                  qs(kSpotDrawdown.in(l)) + oneDecimal(s.drawdown()) + QStringLiteral("%"), false};
  t.inspect = qs(kSpotInspect.in(l));
  t.backtest = qs(kSpotBacktest.in(l));
  return t;
}

namespace {

// The opacity argument takes the place of any alpha in the colour itself and is written with two
// decimals, so 0.35 ends the string as "0.35)".
QString spotlightRgba(Argb color, double opacity) {
  const QColor c = toQColor(color);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity, 0, 'f', 2);
}

// HexRgb writes "#rrggbb" and drops the alpha; use spotlightRgba() where a colour must be
// translucent.
QString hex(Argb color) { return toQColor(color).name(QColor::HexRgb); }

// A pill: an icon and a one-line text.
QFrame* pill(const char* name, QLabel*& icon, QLabel*& text, QWidget* parent) {
  auto* frame = new QFrame(parent);
  // The object name is what the "#name" selector in restyle() matches, so the two must be changed
  // together. The label below gets the same name with "Text" added, which keeps it out of that
  // selector. The icon and text pointers go back through the reference parameters, while the frame
  // owns both labels as their parent.
  frame->setObjectName(QString::fromLatin1(name));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(10, 4, 10, 4);
  row->setSpacing(6);
  icon = new QLabel(frame);
  icon->setFixedSize(14, 14);
  text = new QLabel(frame);
  text->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
  row->addWidget(icon);
  row->addWidget(text);
  return frame;
}

// Widths the items of `row` need side by side.
int rowWidth(QBoxLayout* row) {
  int width = 0;
  int shown = 0;
  for (int i = 0; i < row->count(); ++i) {
    QWidget* w = row->itemAt(i)->widget();
    // The trailing stretch is an item without a widget, so it adds no width. isHidden() is used
    // because isVisible() would be false for every item while the card itself is not on screen,
    // and the row would measure as empty.
    if (w == nullptr || w->isHidden()) continue;
    width += w->sizeHint().width();
    ++shown;
  }
  // Gaps are counted between shown items only: widths 180 and 150 with spacing 8 need 338. The
  // max() keeps an empty row at 0 instead of minus one gap.
  return width + std::max(0, shown - 1) * row->spacing();
}

// Side by side while they fit in `room`, else one under the other, left-aligned.
void wrap(QBoxLayout* row, int room, int lineSpacing, int itemSpacing) {
  // The side-by-side spacing must be set before measuring, since rowWidth() reads it from the row
  // and an earlier stacked pass may have left the line spacing there. With badges of 180 and 150
  // in a room of 337, a leftover 6 would measure 336 and seem to fit, while the real need with 8
  // is 338.
  row->setSpacing(itemSpacing);
  const bool fits = rowWidth(row) <= room;
  row->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  row->setSpacing(fits ? itemSpacing : lineSpacing);
}

}  // namespace

// The actions object must not be null, because its container is used for the subscriptions below.
// The style starts as a built-in default, so restyle() has something to read before the first
// applyContext().
MarketSpotlightCarousel::MarketSpotlightCarousel(std::shared_ptr<CommunityActions> actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), style_(&obsidianHybridStyle()) {
  setObjectName(QStringLiteral("marketSpotlightCarousel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  skeleton_ = new QFrame(this);
  skeleton_->setObjectName(QStringLiteral("spotlightSkeleton"));
  skeleton_->setFixedHeight(160);
  auto* skeletonLayout = new QVBoxLayout(skeleton_);
  spinner_ = new BusyRing(toQColor(style_->tertiary), skeleton_, 24);
  skeletonLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  layout->addWidget(skeleton_);

  error_ = roleLabel(TextStyle::errorTitle, "spotlightError", this);
  error_->setAlignment(Qt::AlignCenter);
  layout->addWidget(error_);

  card_ = new QFrame(this);
  card_->setObjectName(QStringLiteral("marketSpotlight"));
  // setGraphicsEffect() hands the effect to the card, so no member holds it. restyle() gets it
  // back through card_->graphicsEffect() and casts it to this exact type; another effect class
  // here would break that cast.
  auto* glow = new QGraphicsDropShadowEffect(card_);
  glow->setOffset(0, 6);
  glow->setBlurRadius(24);
  card_->setGraphicsEffect(glow);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  badges_ = new QWidget(card_);
  badgeRow_ = new QBoxLayout(QBoxLayout::LeftToRight, badges_);
  badgeRow_->setContentsMargins(0, 0, 0, 0);
  emerging_ = pill("spotlightEmerging", emergingIcon_, emergingText_, badges_);
  outperforming_ = pill("spotlightOutperforming", outperformIcon_, outperformText_, badges_);
  applyTextStyle(emergingText_, TextStyle::badgePrimary);
  applyTextStyle(outperformText_, TextStyle::badgeSuccess);
  badgeRow_->addWidget(emerging_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  badgeRow_->addWidget(outperforming_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  // The stretch takes the space left over, which keeps the pills together at the start of the row.
  // When the row is stacked it falls to the bottom.
  badgeRow_->addStretch(1);
  column->addWidget(badges_);
  column->addSpacing(8);
  name_ = roleLabel(TextStyle::headlineSmall, "spotlightName", card_);
  name_->setWordWrap(true);
  column->addWidget(name_);
  column->addSpacing(16);

  metrics_ = new QFrame(card_);
  metrics_->setObjectName(QStringLiteral("spotlightMetrics"));
  auto* metricRow = new QHBoxLayout(metrics_);
  metricRow->setContentsMargins(0, 12, 0, 12);
  metricRow->setSpacing(0);
  for (std::size_t i = 0; i < metricLabels_.size(); ++i) {
    // A divider goes before each cell but the first, so three metrics have two. They are kept in
    // dividers_ because their colour follows the theme.
    if (i > 0) {
      auto* divider = new QFrame(metrics_);
      divider->setObjectName(QStringLiteral("spotlightDivider"));
      divider->setFixedSize(1, 36);
      metricRow->addWidget(divider, 0, Qt::AlignVCenter);
      dividers_.push_back(divider);
    }
    auto* cell = new QWidget(metrics_);
    auto* cellLayout = new QVBoxLayout(cell);
    cellLayout->setContentsMargins(8, 0, 8, 0);
    cellLayout->setSpacing(0);
    MetricLabels& m = metricLabels_[i];
    m.label = roleLabel(TextStyle::labelMuted, "spotlightMetricLabel", cell);
    m.value = new ElidedLabel(cell);
    m.value->setObjectName(QStringLiteral("spotlightMetricValue"));
    m.subtitle = new ElidedLabel(cell);
    m.subtitle->setObjectName(QStringLiteral("spotlightMetricSubtitle"));
    applyTextStyle(m.subtitle, TextStyle::bodySmall);
    cellLayout->addWidget(m.label);
    cellLayout->addSpacing(4);
    cellLayout->addWidget(m.value);
    cellLayout->addSpacing(2);
    cellLayout->addWidget(m.subtitle);
    metricRow->addWidget(cell, 1);
  }
  column->addWidget(metrics_);
  column->addSpacing(20);

  actionsBox_ = new QWidget(card_);
  actionRow_ = new QBoxLayout(QBoxLayout::LeftToRight, actionsBox_);
  actionRow_->setContentsMargins(0, 0, 0, 0);
  actionRow_->setSpacing(12);
  inspect_ = new QPushButton(actionsBox_);
  inspect_->setObjectName(QStringLiteral("spotlightInspect"));
  backtest_ = new QPushButton(actionsBox_);
  backtest_->setObjectName(QStringLiteral("spotlightBacktest"));
  actionRow_->addWidget(inspect_, 0, Qt::AlignLeft);
  actionRow_->addWidget(backtest_, 0, Qt::AlignLeft);
  actionRow_->addStretch(1);
  column->addWidget(actionsBox_);
  layout->addWidget(card_);
  // The filter goes on only once both wrapping rows exist, as wrapRows() uses badgeRow_ and
  // actionRow_ without checking them.
  card_->installEventFilter(this);

  // The insight is read at the moment of the click, not captured, so the button acts on the
  // strategy and language now held. With no insight the click does nothing.
  connect(inspect_, &QPushButton::clicked, this, [this] {
    if (insight_) actions_->inspect(this, insight_->strategy, language_);
  });
  connect(backtest_, &QPushButton::clicked, this, [this] {
    if (insight_) actions_->backtest(insight_->strategy.id());
  });

  // Subscribing comes after all widgets are built, because both callbacks run render(), which
  // touches nearly every one of them. The list and the insight arrive separately and in no assumed
  // order; render() shows the card only when both allow it.
  ProviderContainer& c = actions_->container();
  subscriptions_.push_back(c.listen(
      spotlightStrategiesProvider,
      [this](const AsyncValue<std::vector<StrategyModel>>*, const AsyncValue<std::vector<StrategyModel>>& next) {
        list_ = next;
        render();
      },
      true));
  subscriptions_.push_back(c.listen(
      emergingStrategyInsightProvider,
      [this](const std::optional<EmergingStrategyInsight>*, const std::optional<EmergingStrategyInsight>& next) {
        insight_ = next;
        render();
      },
      true));
  restyle();
  render();
}

// Only the address of the style is kept, so the style must outlive this widget or stay alive until
// the next call replaces it.
void MarketSpotlightCarousel::applyContext(Language language, const AppThemeStyle& style) {
  language_ = language;
  style_ = &style;
  restyle();
  render();
}

// A resize changes the room, and a layout request tells that a child's size needs may have
// changed, for instance through a longer text; either can alter whether a row fits. The event is
// passed on to the base class, so the card still handles it.
bool MarketSpotlightCarousel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) wrapRows();
  return QWidget::eventFilter(watched, event);
}

void MarketSpotlightCarousel::wrapRows() {
  // The 40 is the card layout's left and right margin of 20 each, so a card 600 wide leaves 560.
  // It must follow any change to those margins.
  const int room = card_->width() - 40;
  wrap(badgeRow_, room, 6, 8);
  wrap(actionRow_, room, 12, 12);
}

// Sets everything that depends on the theme but not on the data. Most style sheets name one
// object, so borders and backgrounds do not spread to the labels inside the frame.
void MarketSpotlightCarousel::restyle() {
  const AppThemeStyle& s = *style_;
  skeleton_->setStyleSheet(QStringLiteral("#spotlightSkeleton { background: %1; border: 1px solid %2; border-radius: 16px; }")
                               .arg(hex(s.surfaceContainer), hex(s.outlineVariant)));
  spinner_->setColor(toQColor(s.tertiary));
  card_->setStyleSheet(QStringLiteral("#marketSpotlight { background: %1; border: 1.5px solid %2; border-radius: 16px; }")
                           .arg(hex(s.surfaceContainer), spotlightRgba(s.tertiary, 0.35)));
  QColor glow = toQColor(s.tertiary);
  glow.setAlphaF(0.18);
  static_cast<QGraphicsDropShadowEffect*>(card_->graphicsEffect())->setColor(glow);
  emerging_->setStyleSheet(QStringLiteral("#spotlightEmerging { background: %1; border: 1px solid %2; border-radius: 12px; }")
                               .arg(spotlightRgba(s.tertiary, 0.12), spotlightRgba(s.tertiary, 0.35)));
  // The colour and the pixel ratio are baked into the pixmap, so the icon has to be drawn again on
  // each theme change; a style sheet could not recolour it.
  emergingIcon_->setPixmap(renderIcon(sparkleIcon(), toQColor(s.tertiary), 14, devicePixelRatioF()));
  outperforming_->setStyleSheet(QStringLiteral("#spotlightOutperforming { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                    .arg(spotlightRgba(s.success, 0.12), spotlightRgba(s.success, 0.35)));
  outperformIcon_->setPixmap(renderIcon(statusIcon(), toQColor(s.success), 14, devicePixelRatioF()));
  metrics_->setStyleSheet(QStringLiteral("#spotlightMetrics { background: %1; border: 1px solid %2; border-radius: 12px; }")
                              .arg(hex(s.surfaceDim), hex(s.outlineVariant)));
  for (QFrame* divider : dividers_) divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(hex(s.outlineVariant)));
  inspect_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; padding: 10px 16px; }")
                              .arg(hex(s.surfaceContainerHighest), hex(s.onSurface)));
  inspect_->setIcon(makeIcon(indicatorIcon(), toQColor(s.onSurface), 16));
  // The one argument fills both %1 markers, so text and border share the tertiary colour.
  backtest_->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 10px; padding: 10px 16px; }")
          .arg(hex(s.tertiary)));
  backtest_->setIcon(makeIcon(backtesterIcon(), toQColor(s.tertiary), 16));
}

void MarketSpotlightCarousel::render() {
  // A reload keeps the card of the list already shown; only a first load shows the skeleton.
  const bool hasList = list_.hasValue() && !list_.hasError();
  const bool loading = !hasList && list_.isLoading();
  // Whatever is neither a usable list nor a load counts as failed. A value that also carries an
  // error is not usable, so it shows the error text, or the skeleton if a load is running.
  const bool failed = !hasList && !loading;
  skeleton_->setVisible(loading);
  spinner_->setSpinning(loading);
  error_->setVisible(failed);
  if (failed) error_->setText(qs(getExceptionString(list_.errorOrNull(), language_)));
  // The list is dereferenced only after hasList has proved it is there. The card also needs an
  // insight: a filled list without one shows nothing, and no error either.
  const bool shown = hasList && !list_.valueOrNull()->empty() && insight_.has_value();
  card_->setVisible(shown);
  // Nothing to show takes no room, so the views below move up.
  setVisible(loading || failed || shown);
  // Everything below reads insight_ without a check and depends on this return.
  if (!shown) return;
  card_->setProperty("strategyId", qs(insight_->strategy.id()));
  const SpotlightTexts t = spotlightTexts(*insight_, language_);
  emergingText_->setText(t.emergingBadge);
  // Visibility must be settled before wrapRows() at the end, since a hidden pill takes no width
  // and can let the row stay on one line.
  outperforming_->setVisible(t.outperformBadge.has_value());
  outperformText_->setText(t.outperformBadge.value_or(QString()));
  name_->setText(t.name);
  for (std::size_t i = 0; i < metricLabels_.size(); ++i) {
    MetricLabels& m = metricLabels_[i];
    m.label->setText(t.metrics[i].label);
    m.value->setFullText(t.metrics[i].value);
    // The third metric is neutral whatever its flag says. For the other two the flag decides, so a
    // zero result is drawn as positive.
    applyTextStyle(m.value, i == 2 ? TextStyle::valueNeutral : t.metrics[i].loss ? TextStyle::valueNegative : TextStyle::valuePositive);
    m.subtitle->setFullText(t.metrics[i].subtitle);
  }
  inspect_->setText(t.inspect);
  backtest_->setText(t.backtest);
  // Wrapping comes last because the new texts change the width the pills and buttons ask for.
  wrapRows();
}

}  // namespace zedevid
