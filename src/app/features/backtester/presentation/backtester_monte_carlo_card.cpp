// The Monte Carlo card and its tab.

#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_result_parts.h"
#include <QtCharts/QLegend>

namespace zedevid {

// ---- Monte Carlo ----

// The fan's three lines as the chart takes them, with the range they span.
struct BacktesterMonteCarloCard::FanLines {
  QList<QPointF> lines[3];
  double lo = 0;
  double hi = 1;
  double last = 1;
};

void BacktesterMonteCarloCard::showRun(std::shared_ptr<const MonteCarloResult> result, bool running, int done) {
  if (!top_) return;
  const bool hasResult = result != nullptr && !running;
  const Appearance wanted = running ? Appearance::running : hasResult ? Appearance::result : Appearance::idle;
  // The card's first head shows with the card; a later one is made (or refreshed) and polished on
  // this turn and shown on a later one, in place of the one on screen, which stays until then: made,
  // polished, laid out and painted on one turn, it held the loop past a frame.
  const bool replacing = shownHead_ >= 0;
  QWidget* head = heads_[wanted];
  if (head == nullptr) {
    head = makeHead(wanted, result.get(), done);
    heads_[wanted] = head;
    if (replacing) head->hide();
    static_cast<QVBoxLayout*>(top_->layout())->addWidget(head);
  } else if (wanted == Appearance::running) {
    setProgress(done);
  } else if (wanted == Appearance::result) {
    updateResultHead(*result);
  }
  if (hasResult && result != fanFor_) prepareFan(result);
  wantedHead_ = wanted;
  if (!replacing) {
    shownHead_ = wanted;
    if (wanted == Appearance::idle) onLaterTurn(this, [this] { prepareRunningHead(); });
    return;
  }
  if (wanted == shownHead_) return;
  head->ensurePolished();
  onLaterTurn(head, [this, wanted] {
    // A newer appearance was asked for meanwhile: that one's own turn shows it.
    if (wantedHead_ != wanted || shownHead_ == wanted) return;
    if (shownHead_ >= 0 && heads_[shownHead_]) heads_[shownHead_]->hide();
    heads_[wanted]->show();
    // The layouts up from the head on this turn: each level heard of the growth on a turn of its
    // own, and the card grew in three steps, each moving and painting again what lies below it.
    for (QWidget* w = heads_[wanted]; w != nullptr; w = w->parentWidget()) {
      QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
    }
    shownHead_ = wanted;
  });
}

// The running head, made and polished while the card waits for a start, as tall as the idle one:
// made on the start's turn, and the page laid out again for its growth, they held the loop past a
// frame on the first start.
void BacktesterMonteCarloCard::prepareRunningHead() {
  QWidget* idle = heads_[Appearance::idle];
  if (heads_[Appearance::running] || !idle || shownHead_ != Appearance::idle) return;
  QWidget* head = makeHead(Appearance::running, nullptr, 0);
  heads_[Appearance::running] = head;
  head->hide();
  static_cast<QVBoxLayout*>(top_->layout())->addWidget(head);
  head->ensurePolished();
  // At the width the heads have: a wrapped text's own size is taller than it shows.
  const int w = top_->width();
  const auto heightOf = [w](QWidget* h) { return w > 0 && h->hasHeightForWidth() ? h->heightForWidth(w) : h->sizeHint().height(); };
  const int height = std::max(heightOf(idle), heightOf(head));
  idle->setMinimumHeight(height);
  head->setMinimumHeight(height);
}

QWidget* BacktesterMonteCarloCard::makeHead(Appearance a, const MonteCarloResult* result, int done) {
  const ReportCardInputs& in = in_;
  const Language l = in.language;
  // Built inside a holder not yet shown, which the head shows at once: each widget added to the
  // shown head was shown on its own turn of the loop, and each show laid out the whole window again.
  auto* frame = new QWidget(top_);
  frame->setObjectName(QStringLiteral("monteCarloHead"));
  auto* l0 = new QVBoxLayout(frame);
  l0->setContentsMargins(0, 0, 0, 0);
  auto* head = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(textLabel(textOf(ct::kMcTitle, l), TextStyle::titleSmall, frame, "monteCarloTitle"));
  titles->addWidget(textLabel(textOf(ct::kMcSubtitle, l), TextStyle::bodySmall, frame, "monteCarloSubtitle"));
  head->addLayout(titles, 1);
  if (a == Appearance::result) {
    auto* again = button(QStringLiteral("\u21BB"), "relaunchMonteCarlo", frame);
    again->setToolTip(textOf(ct::kMcRelaunch, l));
    connect(again, &QPushButton::clicked, this, [this] {
      if (run_) run_();
    });
    head->addWidget(again);
  }
  l0->addLayout(head);
  if (a == Appearance::running) {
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
  } else if (a == Appearance::result) {
    std::vector<QWidget*> tiles;
    boxes_.clear();
    for (const MonteCarloMetricBox& b : monteCarloMetricBoxes(*result, in.currency)) {
      const QString caption = b.kind == 0 ? textOf(ct::kMcRuinCaptions[b.captionVariant], l) : textOf(ct::kMcCaptions[b.kind], l);
      QWidget* tile = badge(textOf(ct::kMcBoxes[b.kind], l), qs(b.value), caption, b.tone, frame);
      boxes_.push_back({tile->findChild<QLabel*>(QStringLiteral("badgeIcon")), tile->findChild<QLabel*>(QStringLiteral("badgeValue")),
                        tile->findChild<QLabel*>(QStringLiteral("badgeNote")), b.tone});
      tiles.push_back(tile);
    }
    tileGrid(l0, 4, tiles);
    l0->addWidget(textLabel(textOf(ct::kMcFan, l), TextStyle::labelMuted, frame, "fanTitle"));
    l0->addWidget(textLabel(textOf(ct::kMcFanLine, l), TextStyle::bodySmall, frame, "fanLine"));
    if (!result->equityPathMedian.empty()) {
      // The chart's first layout, with the head's own show and the page's layout, held the loop
      // past a frame: it comes on a turn of its own, into a slot the page has already laid out.
      auto* slot = new ChartSlot(
          [this](QWidget* into) {
            fanSlotShown_ = true;
            fillFanChart(into);
          },
          frame);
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
  return frame;
}

// A relaunch's result in the head made for the first: a text or colour is set only when it
// changed, so the same figures ask nothing of the head's layout.
void BacktesterMonteCarloCard::updateResultHead(const MonteCarloResult& result) {
  const Language l = in_.language;
  const auto boxes = monteCarloMetricBoxes(result, in_.currency);
  const auto setIfChanged = [](QLabel* label, const QString& text) {
    if (label != nullptr && label->text() != text) label->setText(text);
  };
  for (std::size_t i = 0; i < boxes.size() && i < boxes_.size(); ++i) {
    const MonteCarloMetricBox& b = boxes[i];
    Box& shown = boxes_[i];
    setIfChanged(shown.value, qs(b.value));
    setIfChanged(shown.note, b.kind == 0 ? textOf(ct::kMcRuinCaptions[b.captionVariant], l) : textOf(ct::kMcCaptions[b.kind], l));
    if (b.tone != shown.tone && shown.icon) {
      // As `coloured` styles it.
      shown.icon->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 11px;").arg(QString::fromLatin1(toneColor(b.tone))));
      shown.tone = b.tone;
    }
  }
}

void BacktesterMonteCarloCard::prepareFan(std::shared_ptr<const MonteCarloResult> result) {
  fanFor_ = result;
  QPointer<BacktesterMonteCarloCard> self(this);
  // The lines are read from the result alone, which no thread changes.
  runOffWindowThread([result] {
    auto lines = std::make_shared<FanLines>();
    const MonteCarloFanChartState fan = MonteCarloFanChartState::fromResult(result.get());
    if (!fan.isEmpty()) {
      lines->lo = lines->hi = fan.median.front().y;
      const std::vector<ChartPoint>* from[] = {&fan.p95, &fan.median, &fan.p5};
      for (int i = 0; i < 3; ++i) {
        QList<QPointF>& into = lines->lines[i];
        into.reserve(static_cast<qsizetype>(from[i]->size()));
        for (const ChartPoint& p : *from[i]) {
          into.append(QPointF(p.x, p.y));
          lines->lo = std::min(lines->lo, p.y);
          lines->hi = std::max(lines->hi, p.y);
        }
      }
      if (lines->hi <= lines->lo) lines->hi = lines->lo + 1;
      lines->last = std::max(1.0, fan.median.back().x);
    }
    return std::shared_ptr<const FanLines>(std::move(lines));
  }, this, [self, result](const std::shared_ptr<const FanLines>& lines) {
    if (!self || self->fanFor_ != result) return;
    self->fan_ = lines;
    if (self->fanSlot_ && self->fanSlotShown_) self->fillFanChart(self->fanSlot_);
  });
}

void BacktesterMonteCarloCard::fillFanChart(QWidget* slot) {
  if (slot != fanSlot_ || !fan_ || fan_->lines[1].isEmpty()) return;
  const FanLines& fan = *fan_;
  if (fanView_) {
    // A relaunch: the chart made for the first result takes the new lines as they are. Its scene
    // is laid out on this turn and painted on a later one: the two, with the boxes' new texts
    // painted, held the loop past a frame.
    fanView_->setUpdatesEnabled(false);
    QPointer<QChartView> view = fanView_;
    onLaterTurn(view, [view] {
      if (view) view->setUpdatesEnabled(true);
    });
    QChart* chart = fanView_->chart();
    const auto series = chart->series();
    for (int i = 0; i < 3 && i < series.size(); ++i) static_cast<QLineSeries*>(series[i])->replace(fan.lines[i]);
    const auto horizontal = chart->axes(Qt::Horizontal);
    const auto vertical = chart->axes(Qt::Vertical);
    if (!horizontal.isEmpty()) horizontal.front()->setRange(0.0, fan.last);
    if (!vertical.isEmpty()) vertical.front()->setRange(fan.lo, fan.hi);
    return;
  }
  auto* chart = new QChart();
  prepareChart(chart);
  const Language l = in_.language;
  // Time runs along the trades of a sequence: the axis says how far in.
  auto* x = valueAxis(0, fan.last, true);
  x->setGridLineVisible(false);
  x->setTickCount(5);
  x->setTitleText(textOf(ct::kMcFanAxis, l));
  x->setTitleBrush(QColor(148, 163, 184));
  auto* y = valueAxis(fan.lo, fan.hi, true);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignRight);
  const QColor colors[] = {QColor(16, 185, 129, 204), QColor(QString::fromLatin1(kPrimary)), QColor(239, 68, 68, 204)};
  for (int i = 0; i < 3; ++i) {
    auto* series = new QLineSeries();
    series->replace(fan.lines[i]);
    series->setPen(QPen(colors[i], i == 1 ? 2.5 : 2.0, Qt::SolidLine, Qt::RoundCap));
    series->setName(textOf(ct::kMcFanLegend[i], l));
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  // Which line is which: the three percentiles under the chart.
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->legend()->setLabelColor(QColor(148, 163, 184));
  chart->legend()->show();
  QPointer<BacktesterMonteCarloCard> self(this);
  chartInTurns(slot, chart, 220, "fanChart", [self](QChartView* view) {
    if (self) self->fanView_ = view;
  });
}

void BacktesterMonteCarloCard::setProgress(int done) {
  if (!bar_ || !count_) return;
  bar_->setProgress(done);
  const QString text = monteCarloCountText(done, in_.language);
  if (count_->text() != text) count_->setText(text);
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
  // Distribution and the two sides, behind a barrier of their own: the head's first growth then
  // lays out the card's two parts, not every bucket's row again.
  auto* lowerBarrier = new LayoutBarrier(frame);
  lowerBarrier->setObjectName(QStringLiteral("monteCarloLowerBarrier"));
  auto* lowerBox = new QWidget(lowerBarrier);
  lowerBox->setObjectName(QStringLiteral("monteCarloLower"));
  auto* lower = new QHBoxLayout(lowerBox);
  lower->setContentsMargins(0, 0, 0, 0);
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
  lowerBarrier->setChild(lowerBox);
  l0->addWidget(lowerBarrier);
}

}  // namespace zedevid
