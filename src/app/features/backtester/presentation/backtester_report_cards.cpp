// The overview's cards: equity, drawdown, detailed statistics, the strategy's rules and the trade log.

#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_result_parts.h"

#include <cmath>
#include <memory>

namespace zedevid {

namespace {

// The engine's figures end in the English unit; the card words it in the screen's language.
QString pipsIn(const std::string& text, Language l) {
  constexpr std::string_view unit = " pips";
  // The length is tested first: the sizes are unsigned, so the subtraction would wrap for a text
  // shorter than the unit. "1.2 pips" becomes "1.2" with the language's unit after it; a text
  // without that ending goes through unchanged.
  if (text.size() < unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0) return qs(text);
  return qs(text.substr(0, text.size() - unit.size())) + textOf(ct::kPipsUnit, l);
}

// Three axes share the work: the series are attached to `x` and `y`, while `dates` carries the
// labels along the bottom. `x` and `dates` both run from 0 to maxX, which is what keeps a date
// under its point. The caller takes over the returned chart.
QChart* equityChartOf(const BacktesterEquityChartState& state) {
  auto* chart = new QChart();
  prepareChart(chart);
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
  // Five labels at the quarters of the range: 9000 to 11000 gives a step of 500 and labels at
  // 9000, 9500, 10000, 10500 and 11000. A state without any spread takes a step of 1000, so that
  // the five values stay apart.
  const double step = state.yRange > 0 ? (hi - lo) / 4 : 1000;
  for (int i = 0; i <= 4; ++i) y->append(moneyK(lo + step * i), lo + step * i);
  auto* dates = new QCategoryAxis();
  dates->setRange(0, state.maxX);
  dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  dates->setGridLineVisible(false);
  dates->setLineVisible(false);
  dates->setLabelsColor(QColor(148, 163, 184));
  // Points where a label goes: over years, where each year begins (at most six of them, evenly
  // picked); within one, every fifth of the trades.
  std::vector<int> marks;
  if (state.yearLabels) {
    // Point 0 counts as a start by itself; after it, a point starts a new stretch when its label
    // differs from the one before. The list is therefore never empty.
    std::vector<int> starts{0};
    for (int i = 1; i <= static_cast<int>(state.maxX); ++i) {
      if (state.getDateLabel(i) != state.getDateLabel(i - 1)) starts.push_back(i);
    }
    // The division rounds up, which keeps the marks at six or fewer: 13 starts give (13 + 5) / 6 =
    // 3 and the starts 0, 3, 6, 9 and 12 are marked. Up to six starts give a step of 1, so all are
    // marked.
    const std::size_t step = (starts.size() + 5) / 6;
    for (std::size_t k = 0; k < starts.size(); k += step) marks.push_back(starts[k]);
  } else {
    // With maxX at 23 the step is 4 and the marks are 0, 4, 8, 12, 16 and 20. Below 5 the division
    // gives 0, and the lower limit of 1 keeps the loop moving.
    const int every = std::max(1, static_cast<int>(state.maxX / 5));
    for (int i = 0; i <= static_cast<int>(state.maxX); i += every) marks.push_back(i);
  }
  // The axis keys its labels by text, so equal dates are told apart by invisible marks: one more per
  // label, never one per trade (thousands of them made every paint shape long strings).
  int shownLabels = 0;
  for (const int i : marks) {
    // A point with an empty label is skipped and uses up no invisible mark. The first label shown
    // has none, the second has one, and so on.
    const std::string label = state.getDateLabel(i);
    if (!label.empty()) dates->append(qs(label) + QString(shownLabels++, QChar(0x200B)), i);
  }
  // The axes join the chart before any series is attached to them, as a series can only be
  // attached to an axis of its own chart.
  chart->addAxis(dates, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(x, Qt::AlignTop);
  // The order inside matters too: the series has to be in the chart before attachAxis can tie it
  // to an axis.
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
  // The area's lower edge is a flat line at the bottom of the value axis, with the same x values
  // as the equity line, so the fill reaches down to the axis.
  for (const ChartPoint& p : state.equityPoints) lower->append(p.x, lo);
  auto* area = new QAreaSeries(upper, lower);
  // The area draws its two lines but does not own them.
  upper->setParent(area);
  // As children of the area both lines are deleted with it, and the chart owns the area once it is
  // added.
  lower->setParent(area);
  QLinearGradient fill(0, 0, 0, 1);
  // The gradient's 0 to 1 spans the filled shape itself, so the colour fades from top to bottom
  // whatever size the chart is laid out at.
  fill.setCoordinateMode(QGradient::ObjectBoundingMode);
  fill.setColorAt(0, QColor(59, 130, 246, 64));
  fill.setColorAt(1, QColor(59, 130, 246, 0));
  area->setBrush(fill);
  area->setPen(QPen(QColor(QString::fromLatin1(kPrimary)), 2.5));
  attach(area);
  if (state.showsDots()) {
    auto* wins = new QScatterSeries();
    auto* losses = new QScatterSeries();
    // winFlags is read with the point's own index, so it must be at least as long as equityPoints.
    for (std::size_t i = 0; i < state.equityPoints.size(); ++i) {
      const ChartPoint& p = state.equityPoints[i];
      // Dots go on the points with an even x, and on the last point whatever its x: six points at
      // x 0 to 5 show dots at 0, 2, 4 and 5.
      if (static_cast<int>(p.x) % 2 != 0 && i + 1 != state.equityPoints.size()) continue;
      (state.winFlags[i] ? wins : losses)->append(p.x, p.y);
    }
    // Both series are attached even when one has no points, which also hands both over to the
    // chart.
    for (const auto& [series, color] : {std::pair{wins, kSuccess}, std::pair{losses, kError}}) {
      series->setMarkerSize(7);
      series->setColor(QColor(QString::fromLatin1(color)));
      series->setBorderColor(QColor(15, 23, 42));
      attach(series);
    }
  }
  return chart;
}

// Draws the drawdown as an area between its line and the chart's lower bound. The label step has
// to be known before the axis is made, because the number format depends on it.
QChart* drawdownChartOf(const BacktesterDrawdownChartState& state) {
  auto* chart = new QChart();
  prepareChart(chart);
  auto* x = valueAxis(0, state.maxX, false);
  x->setGridLineVisible(false);
  // Labels at 0 and at a round step below it, about three in the strip's height: five left each
  // less than a line, and each was cut to "...".
  double step = 1.0;
  // The first step that fits at most two and a half times into the depth is taken. A lower bound
  // of -12 gives 12, 6, 4.8 and then 2.4, so the step is 5 and the labels are 0, -5 and -10. If
  // none fits, the last one, 100, stays.
  for (const double nice : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0}) {
    step = nice;
    if (-state.lowerBound() / nice <= 2.5) break;
  }
  // Of the steps above, 2.5 alone has a fraction and needs the decimal; the others print whole
  // percentages. The doubled sign in the format prints as one. The range ends at 0.5 rather than
  // 0, which leaves a little room above the zero line.
  auto* y = valueAxis(state.lowerBound(), 0.5, true, step == std::floor(step) ? QStringLiteral("%.0f%%") : QStringLiteral("%.1f%%"));
  // Dynamic ticks are counted from the anchor in whole intervals, which puts a label exactly at 0.
  // Ticks of a fixed number would divide the range evenly and fall on uneven values.
  y->setTickType(QValueAxis::TicksDynamic);
  y->setTickAnchor(0.0);
  y->setTickInterval(step);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  auto* upper = lineOf(state.points, QColor(QString::fromLatin1(kWarning)), 1.5);
  auto* lower = new QLineSeries();
  // The lower edge lies on the axis's lower bound, so the fill covers the depth below the line.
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
  return chart;
}

}  // namespace

// The benchmark choice belongs to one report: when a different report comes in, the toggle goes
// back to off, while rebuilding the card for the same report keeps it.
QWidget* BacktesterResultTabs::equityCard(const Inputs& in, QWidget* parent) {
  if (benchmarkFor_ != in.report.get()) {
    benchmarkFor_ = in.report.get();
    showBenchmark_ = false;
  }
  // The inputs are captured by value because the click comes long after this call, when the
  // caller's reference may be gone. The copy also keeps the report alive for the rebuild.
  return equityCardFor(cardInputsOf(in), showBenchmark_, [this, in] {
    // Flipped before the rebuild, since the new card reads the flag when it is made.
    showBenchmark_ = !showBenchmark_;
    // Only the overview depends on the toggle.
    buildOverview(in);
  }, parent);
}

// Holds no state of its own: the card is drawn for the given `showBenchmark`, and a click merely
// tells the caller, who has to build a new card with the other value. An empty `toggleBenchmark`
// is allowed, and the click then reports to no one.
QWidget* equityCardFor(const ReportCardInputs& in, bool showBenchmark, const std::function<void()>& toggleBenchmark,
                       QWidget* parent) {
  const Language l = in.language;
  const auto state = BacktesterEquityChartState::fromReport(in.report.get(), in.currency).copyWith(showBenchmark);
  auto* frame = card("equityCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kEquityTitle, l), TextStyle::labelMuted, frame, "equityTitle"), 1);
  // Without trades there is no toggle, and the pills further down stay away too, even when
  // `showBenchmark` is set.
  if (state.hasTrades) {
    auto* toggle = button(textOf(ct::kVsBenchmark, l), "benchmarkToggle", frame);
    toggle->setCheckable(true);
    toggle->setChecked(state.showBenchmark);
    QObject::connect(toggle, &QPushButton::clicked, frame, [toggleBenchmark] {
      if (toggleBenchmark) toggleBenchmark();
    });
    head->addWidget(toggle);
  }
  // White marks a report without trades, so that its figure reads as neither gain nor loss.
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
  // The chart arrives on the turns after the card: its first layout and paint are turns of their own.
  auto* slot = new ChartSlot([state](QWidget* into) { chartInTurns(into, equityChartOf(state), 240, "equityChart"); }, frame);
  slot->setObjectName(QStringLiteral("equityChartSlot"));
  // The same height as the chart asked for above: the space is taken from the start, so the card
  // doesn't grow when the chart arrives.
  slot->setFixedHeight(240);
  l0->addWidget(slot);
  return frame;
}

QWidget* BacktesterResultTabs::drawdownCard(const Inputs& in, QWidget* parent) { return drawdownCardFor(cardInputsOf(in), parent); }

// The ulcer and underwater badges need trades; the maximum drawdown badge is shown in either case.
QWidget* drawdownCardFor(const ReportCardInputs& in, QWidget* parent) {
  const Language l = in.language;
  const auto state = BacktesterDrawdownChartState::fromReport(in.report.get());
  auto* frame = card("drawdownCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kDrawdownTitle, l), TextStyle::labelMuted, frame, "drawdownTitle"), 1);
  if (state.hasTrades) {
    head->addWidget(textLabel(textOf(ct::kUlcer, l) + qs(state.ulcerIndexText), TextStyle::monoSmallStrong, frame, "ulcerBadge"));
    head->addWidget(textLabel(textOf(ct::kMaxUnderwater, l) + QStringLiteral(": ") + qs(toLocalizedStatsDuration(state.maxDrawdownDurationSeconds, l)),
                              TextStyle::labelSmall, frame, "underwaterBadge"));
  }
  head->addWidget(coloured(textOf(ct::kMaxDd, l) + qs(toStringAsFixed(state.maxDrawdownPercent, 1)) + QStringLiteral("%"),
                           kWarning, frame, "maxDdBadge", 11));
  l0->addLayout(head);
  auto* slot = new ChartSlot([state](QWidget* into) { chartInTurns(into, drawdownChartOf(state), 110, "drawdownChart"); }, frame);
  slot->setObjectName(QStringLiteral("drawdownChartSlot"));
  // Matches the height the chart is asked for, as in the equity card.
  slot->setFixedHeight(110);
  l0->addWidget(slot);
  return frame;
}

namespace {

using StatsStep = std::function<void()>;

// A shown widget's polish (its style sheet's look) done while it is not yet shown, on the turn
// that made it: a polished widget answers the call at once, so only the new ones cost.
void polishAll(QWidget* w) {
  // findChildren goes through the whole tree, so labels inside nested tiles are reached as well as
  // the card's direct children.
  w->ensurePolished();
  for (QWidget* child : w->findChildren<QWidget*>()) child->ensurePolished();
}

// Runs `steps` in order: at once, or a turn each (`inTurns`), each queued ahead of other pieces
// when the one before it has run.
void runSteps(QObject* context, std::shared_ptr<std::vector<StatsStep>> steps, std::size_t from, bool inTurns) {
  // In turns, one call runs a single step: with three steps and `from` at 0, step 0 runs, then at
  // i = 1 the call queues itself from 1 and returns. Otherwise the loop runs straight through. The
  // shared pointer in the queued call keeps the steps alive between turns.
  for (std::size_t i = from; i < steps->size(); ++i) {
    if (inTurns && i > from) {
      onLaterTurn(context, [context, steps, i] { runSteps(context, steps, i, true); }, true);
      return;
    }
    (*steps)[i]();
  }
}

// The statistics card, handed to `ready` once whole (none for a report without trades). In turns,
// its parts are made and polished a turn each while the card is not yet shown, and `ready` comes
// on a turn of its own: the whole card on one turn was the overview's longest, and parts added to
// a shown card squeezed the figures above them for a frame.
void buildStatsCard(const ReportCardInputs& in, QWidget* parent, bool inTurns, const std::function<void(QWidget*)>& ready) {
  const Language l = in.language;
  const auto s = BacktesterAdvancedStatsState::fromReport(in.report.get());
  if (s.isEmpty) {
    // This answer comes at once, in either mode, and no card has been made by then; `ready` must
    // cope with null and with being called before this function returns.
    ready(nullptr);
    return;
  }
  const std::string& cur = in.currency;
  auto* frame = card("advancedStatsCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  l0->addWidget(textLabel(textOf(ct::kStatsTitle, l), TextStyle::labelMuted, frame, "statsTitle"));
  auto* grid = new QGridLayout();
  const QString tradesSuffix = textOf(ct::kTradesSuffix, l);
  struct Metric {
    const Tr* label;
    QString value;
    // Null shows the value in the plain title style instead of a colour.
    const char* color;
  };
  // The signs of wins and losses are written here, so the state's loss figures are expected as
  // positive amounts: 12.5 shows as "-12.50" and the currency. Expectancy gets just its plus, as a
  // negative number brings its own minus. Recovery turns to the success colour from 1.5 up and is
  // otherwise plain, never an error.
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
  // Two metrics share a row, each taking a label column and a value column: number 5 lands in row
  // 2, columns 2 and 3. The limit has to follow the length of the array above.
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
  // In turns the steps run after this function has returned, so they share a kept copy of the
  // state and don't refer to the local one. Their order in the list is the order of the sections
  // on the card.
  const auto kept = std::make_shared<const BacktesterAdvancedStatsState>(s);
  auto steps = std::make_shared<std::vector<StatsStep>>();
  steps->push_back([frame, l0, kept, l] {
    const BacktesterAdvancedStatsState& s = *kept;
    auto* tcaHead = new QHBoxLayout();
    tcaHead->addWidget(textLabel(textOf(ct::kTca, l), TextStyle::titleSmall, frame, "tcaTitle"), 1);
    // The figure under its caption, each on one line, as the tiles read: side by side, "Потеря
    // преимущества: 553.28%" wrapped onto three lines beside the title in a narrow column.
    auto* drag = new QVBoxLayout();
    drag->setSpacing(0);
    for (QLabel* line : {textLabel(textOf(ct::kCostDrag, l), TextStyle::labelSmall, frame, "costDragLabel"),
                         textLabel(qs(s.costDragText), TextStyle::monoSmallStrong, frame, "costDrag")}) {
      line->setWordWrap(false);
      line->setAlignment(Qt::AlignRight);
      drag->addWidget(line);
    }
    tcaHead->addLayout(drag);
    l0->addLayout(tcaHead);
    std::vector<QWidget*> chips;
    // Chips are gathered first and laid out together at the end, in the order of these calls.
    const auto chip = [&](const QString& text) { chips.push_back(textLabel(text, TextStyle::labelSmall, frame, "tcaChip")); };
    chip(textOf(ct::kSpread, l) + qs(s.spreadCostText) + QStringLiteral(" (") + pipsIn(s.spreadPipsText, l) + QStringLiteral(")"));
    chip(textOf(ct::kCommissions, l) + qs(s.commissionText));
    // The swap chip appears for a cost above zero only, so the grid gets five chips or six.
    if (s.totalSwapCost > 0) chip(textOf(ct::kSwap, l) + qs(s.swapText));
    chip(textOf(ct::kSlippageChip, l) + pipsIn(s.slippageText, l));
    chip(textOf(ct::kFriction, l) + qs(s.totalFrictionText));
    chip(textOf(ct::kGross, l) + qs(s.grossPnlText));
    tileGrid(l0, 3, chips);
    polishAll(frame);
  });
  // `cur` is a reference into the caller's inputs, which may be gone when this step runs, so the
  // step takes its own string.
  steps->push_back([frame, l0, kept, l, cur = std::string(cur), tradesSuffix] {
    const BacktesterAdvancedStatsState& s = *kept;
    // No sessions, no heading: the step then adds nothing and the next one follows as usual.
    if (s.sessionRows.empty()) return;
    l0->addWidget(textLabel(textOf(ct::kSessions, l), TextStyle::titleSmall, frame, "sessionsTitle"));
    std::vector<QWidget*> tiles;
    for (const SessionExecutionBreakdown& b : s.sessionRows) {
      auto* tile = card("sessionTile", frame);
      auto* tl = new QGridLayout(tile);
      // The session's enum value is the index into the names, so the table must keep the enum's
      // order and gain an entry with every new session.
      tl->addWidget(textLabel(textOf(ct::kSessionNames[static_cast<std::size_t>(b.session())], l), TextStyle::labelMedium, tile,
                              "sessionName"),
                    0, 0);
      tl->addWidget(textLabel(QString::number(b.tradeCount()) + tradesSuffix, TextStyle::bodySmall, tile), 1, 0);
      // Friction here is spread, commission and swap added up: 3.50, 1.00 and 0.25 show as 4.75
      // and the currency. Slippage isn't part of this sum.
      tl->addWidget(textLabel(textOf(ct::kSessionFriction, l) +
                                  qs(toStringAsFixed(b.spreadCostCash() + b.commission() + b.swapCost(), 2) + " " + cur),
                              TextStyle::bodySmall, tile),
                    0, 1);
      // A net result of exactly zero counts as a success colour, as it does for expectancy above.
      tl->addWidget(coloured(textOf(ct::kSessionNet, l) + qs(signedMoneyText(b.netPnl(), cur)), b.netPnl() >= 0 ? kSuccess : kError,
                             tile, "sessionNet"),
                    1, 1);
      tiles.push_back(tile);
    }
    tileGrid(l0, 2, tiles);
    polishAll(frame);
  });
  steps->push_back([frame, l0, kept, l] {
    const BacktesterAdvancedStatsState& s = *kept;
    l0->addWidget(textLabel(textOf(ct::kRisk, l), TextStyle::titleSmall, frame, "riskTitle"));
    std::vector<QWidget*> risk;
    for (const auto& [prefix, text] : s.riskChips) {
      // The state's English prefix serves as the key to the translation. A prefix missing from the
      // table keeps its own text, so a new chip still shows, untranslated.
      QString name = qs(prefix);
      for (const auto& [english, words] : ct::kRiskChipWords) {
        if (prefix == english) name = textOf(words, l);
      }
      // The duration is worded again from the seconds, because the chip's ready text wouldn't
      // follow the screen's language. Other values are shown as they come.
      const QString value = prefix == kMaxDrawdownDurationChip
                                ? qs(toLocalizedStatsDuration(s.maxDrawdownDurationSeconds, l))
                                : qs(text);
      risk.push_back(textLabel(name + value, TextStyle::labelSmall, frame, "riskChip"));
    }
    tileGrid(l0, 6, risk);
    polishAll(frame);
  });
  // Has to stay the last step: whoever receives the card may show it at once, and a section added
  // later would move what is already on screen.
  steps->push_back([frame, ready] { ready(frame); });
  // Here the steps, `ready` among them, have all run before the function returns; statsCardFor
  // relies on that.
  if (!inTurns) return runSteps(frame, std::move(steps), 0, false);
  // The title and the figures were made on this turn and are polished on it; the sections start on
  // a later one.
  polishAll(frame);
  onLaterTurn(frame, [frame, steps] { runSteps(frame, steps, 0, true); }, true);
}

}  // namespace

// Returns null for a report without trades, so the result needs a check before it goes into a
// layout.
QWidget* statsCardFor(const ReportCardInputs& in, QWidget* parent) {
  QWidget* built = nullptr;
  // The callback writes to a local variable by reference, which works because the steps aren't
  // spread over turns: with `inTurns` set, it would run after `built` was gone.
  buildStatsCard(in, parent, false, [&built](QWidget* card) { built = card; });
  return built;
}

// For a report without trades `ready` is called with null before this returns; otherwise it comes
// on a later turn. The caller should have its own state in place before the call.
void BacktesterResultTabs::statsCardInTurns(const Inputs& in, QWidget* parent, std::function<void(QWidget*)> ready) {
  buildStatsCard(cardInputsOf(in), parent, true, ready);
}


void BacktesterResultTabs::keepRules(const BacktesterState& s, Language l) {
  // The run's own strategy; without one the texts kept from the last are shown.
  if (s.strategyConfig) {
    // Both texts are replaced together, so entry and exit come from the same strategy. They are
    // stored already worded in `l`, and a change of language shows after another call with a
    // strategy.
    rulesEntry_ = qs(formatEntryConditions(*s.strategyConfig, l));
    rulesExit_ = qs(formatExitConditions(*s.strategyConfig, l));
  }
}

// The rules come from the texts keepRules stored, not from `in`, which gives just the language.
// keepRules therefore has to run before the card is built; until it has, the placeholders are
// shown.
QWidget* BacktesterResultTabs::rulesCard(const Inputs& in, QWidget* parent) {
  const Language l = in.language;
  auto* frame = card("rulesCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  l0->addWidget(textLabel(textOf(ct::kRulesTitle, l), TextStyle::labelMuted, frame, "rulesTitle"));
  const QString entry = rulesEntry_.isEmpty() ? textOf(ct::kNoEntry, l) : rulesEntry_;
  const QString exit = rulesEntry_.isEmpty() ? textOf(ct::kNoExit, l) : rulesExit_;
  l0->addWidget(coloured(textOf(ct::kEntry, l), kSuccess, frame, "entryLabel", 11));
  l0->addWidget(coloured(entry, kSuccess, frame, "entryText"));
  l0->addWidget(coloured(textOf(ct::kExit, l), kWarning, frame, "exitLabel", 11));
  l0->addWidget(coloured(exit, kError, frame, "exitText"));
  return frame;
}

QWidget* BacktesterResultTabs::tradeLogCard(const Inputs& in, QWidget* parent) {
  // The two empty arguments mean no open trades and no selection handler, so a row's arrow opens
  // the details dialog.
  return tradeLogCardFor(cardInputsOf(in), {}, actions_.exportJournal, {}, parent);
}

// One card serves several callers through its optional parts: without `exportJournal` there is no
// CSV button, and without `onSelect` a row opens the details dialog. The rows hold plain pointers
// to trades, so the lists behind them must live as long as the buttons do.
QWidget* tradeLogCardFor(const ReportCardInputs& in, const std::vector<Trade>& openTrades, const std::function<void()>& exportJournal,
                         const std::function<void(const Trade&)>& onSelect, QWidget* parent) {
  const Language l = in.language;
  // The rows point into the card's own copy of the open trades.
  auto open = std::make_shared<const std::vector<Trade>>(openTrades);
  // An empty list is passed as null, so the state sees "no open trades" in one form.
  const auto state = BacktesterTradeLogState::fromData(open->empty() ? nullptr : open.get(), in.report.get());
  auto* frame = card("tradeLogCard", parent);
  auto* l0 = new QVBoxLayout(frame);
  auto* head = new QHBoxLayout();
  head->addWidget(textLabel(textOf(ct::kLogTitle, l), TextStyle::labelMuted, frame, "tradeLogTitle"), 1);
  // Asks for closed trades in the report: open trades alone bring rows but no export.
  if (exportJournal && in.report && !in.report->trades().empty()) {
    auto* csv = button(textOf(ct::kJournalCsv, l), "tradeLogCsv", frame);
    QObject::connect(csv, &QPushButton::clicked, frame, [exportJournal] { exportJournal(); });
    head->addWidget(csv);
  }
  // The number is that of the rows listed below, which can be smaller than the total the button at
  // the bottom names.
  head->addWidget(textLabel(state.totalTradeCount < 1 ? textOf(ct::kZeroTrades, l)
                                                      : textOf(ct::kLastA, l) + QString::number(state.rows.size()) + textOf(ct::kLastB, l),
                            TextStyle::labelSmall, frame, "tradeLogBadge"));
  l0->addLayout(head);
  // The card ends here when there is nothing to list, without column headers or the button for the
  // whole journal.
  if (state.rows.empty()) {
    auto* none = textLabel(textOf(ct::kNoTrades, l), TextStyle::bodyMedium, frame, "tradeLogEmpty");
    none->setAlignment(Qt::AlignCenter);
    l0->addWidget(none);
    return frame;
  }
  auto* grid = new QGridLayout();
  for (int c = 0; c < 4; ++c) grid->addWidget(textLabel(textOf(ct::kLogColumns[c], l), TextStyle::labelSmall, frame, "logHeader"), 0, c);
  const std::shared_ptr<const BacktestReport> report = in.report;
  // Row 0 holds the column headers.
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
    // Capturing `report` and `open` keeps the trade behind the raw pointer alive, whichever of the
    // two lists it lies in. With the frame as context, the connection ends with the card.
    QObject::connect(go, &QPushButton::clicked, frame, [frame, report, open, trade, number, in, onSelect] {
      if (onSelect) return onSelect(*trade);
      showTradeDetailsDialog(frame, *trade, number, in.currency, in.language);
    });
    grid->addWidget(go, r, 3);
    ++r;
  }
  l0->addLayout(grid);
  // The journal lists the report's own trades, so open trades without any closed one don't bring
  // this button.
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
  // Cleared before the report is checked, so the log of an earlier run doesn't stay when there is
  // no report.
  clearLayout(pages_[3]);
  if (in.report) pages_[3]->addWidget(tradeLogCard(in, widget(3)));
}

}  // namespace zedevid
