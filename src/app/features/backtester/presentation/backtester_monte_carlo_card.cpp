// The Monte Carlo card and its tab.

#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_result_parts.h"
#include <QtCharts/QLegend>

namespace zedevid {

// ---- Monte Carlo ----

void BacktesterMonteCarloCard::showRun(std::shared_ptr<const MonteCarloResult> result, bool running, int done) {
  if (!top_) return;
  auto* topLayout = static_cast<QVBoxLayout*>(top_->layout());
  const bool hasResult = result != nullptr && !running;
  // A new head (a start, a result) is made and polished on this turn and shown on a later one, in
  // place of the old, which stays on screen until then: made, polished, laid out and painted on one
  // turn, with the old one's deletion, it held the loop past a frame. The card's first head shows
  // with the card.
  const bool replacing = topLayout->count() > 0 || !leaving_.empty();
  // A head still waiting to replace its own goes now.
  dropLeaving();
  while (QLayoutItem* item = topLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) leaving_.emplace_back(w);
    delete item;
  }
  fanSlot_ = nullptr;
  bar_ = nullptr;
  count_ = nullptr;
  const ReportCardInputs& in = in_;
  const Language l = in.language;
  // Built inside a holder not yet shown, which the head shows at once: each widget added to the
  // shown head was shown on its own turn of the loop, and each show laid out the whole window again.
  auto* frame = new QWidget(top_);
  frame->setObjectName(QStringLiteral("monteCarloHead"));
  if (replacing) frame->hide();
  auto* l0 = new QVBoxLayout(frame);
  l0->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(frame);
  auto* head = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(textLabel(textOf(ct::kMcTitle, l), TextStyle::titleSmall, frame, "monteCarloTitle"));
  titles->addWidget(textLabel(textOf(ct::kMcSubtitle, l), TextStyle::bodySmall, frame, "monteCarloSubtitle"));
  head->addLayout(titles, 1);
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
    auto* bar = new BacktesterProgressBar(frame);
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
  if (!replacing) return;
  frame->ensurePolished();
  onLaterTurn(frame, [this, frame] {
    // A newer head has taken this one's place meanwhile: that one shows, this one goes.
    if (top_->layout()->indexOf(frame) < 0) return;
    dropLeaving();
    frame->show();
  });
}

void BacktesterMonteCarloCard::fillFanChart(QWidget* slot, const MonteCarloFanChartState& fan) {
  if (slot != fanSlot_) return;
  auto* chart = new QChart();
  prepareChart(chart);
  double lo = fan.median.front().y, hi = lo;
  for (const auto* line : {&fan.p95, &fan.median, &fan.p5}) {
    for (const ChartPoint& p : *line) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
  }
  if (hi <= lo) hi = lo + 1;
  const Language l = in_.language;
  // Time runs along the trades of a sequence: the axis says how far in.
  auto* x = valueAxis(0, std::max(1.0, fan.median.back().x), true);
  x->setGridLineVisible(false);
  x->setTickCount(5);
  x->setTitleText(textOf(ct::kMcFanAxis, l));
  x->setTitleBrush(QColor(148, 163, 184));
  auto* y = valueAxis(lo, hi, true);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignRight);
  const std::pair<const std::vector<ChartPoint>*, QColor> lines[] = {
      {&fan.p95, QColor(16, 185, 129, 204)}, {&fan.median, QColor(QString::fromLatin1(kPrimary))}, {&fan.p5, QColor(239, 68, 68, 204)}};
  int named = 0;
  for (const auto& [points, color] : lines) {
    auto* series = lineOf(*points, color, points == &fan.median ? 2.5 : 2.0);
    series->setName(textOf(ct::kMcFanLegend[named++], l));
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  // Which line is which: the three percentiles under the chart.
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->legend()->setLabelColor(QColor(148, 163, 184));
  chart->legend()->show();
  chartInTurns(slot, chart, 220, "fanChart");
}

void BacktesterMonteCarloCard::dropLeaving() {
  for (const QPointer<QWidget>& w : leaving_) {
    if (!w) continue;
    // The relaunch button of the old head may be the sender of the click that replaces it.
    w->hide();
    w->deleteLater();
  }
  leaving_.clear();
}

void BacktesterMonteCarloCard::setProgress(int done) {
  if (!bar_ || !count_) return;
  bar_->setProgress(done);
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
  // A start, its steps and its result relay out this part only; the page follows when it grows.
  auto* barrier = new LayoutBarrier(frame);
  barrier->setObjectName(QStringLiteral("monteCarloTopBarrier"));
  auto* top = new QWidget(barrier);
  top->setObjectName(QStringLiteral("monteCarloTop"));
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  barrier->setChild(top);
  l0->addWidget(barrier);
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
    auto* label = textLabel(qs(item.label).replace(QStringLiteral(" to "), textOf(ct::kBucketTo, l)), TextStyle::bodySmall, frame,
                            "bucketLabel");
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

}  // namespace zedevid
