// The optimisation studio tab.

#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_result_parts.h"

namespace zedevid {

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
    row->bar->setProgress(static_cast<int>(in.sweepProgress * 1000));
    row->message->setText(in.sweepTotal > 0 ? textOf(ct::kSweepCandidateA, l) + QString::number(in.sweepDone) +
                                                  textOf(ct::kSweepCandidateB, l) + QString::number(in.sweepTotal) +
                                                  QStringLiteral("...")
                          : in.sweepMessage ? textOf(ct::kSweepPreparing, l)
                                            : textOf(ct::kEvaluating, l));
  } else if (!in.sweep || in.sweep->candidates.empty()) {
    row->message->setText(textOf(ct::kHint, l));
  } else {
    row->message->setText(textOf(ct::kSweepDoneA, l) + QString::number(in.sweep->candidateCount()) + textOf(ct::kSweepDoneB, l));
  }
}

namespace {

// The board drawn a band of rows a turn: its frame, header and first rows on the turn its updates
// come back, the next rows in view on the turns after. Once the rows in view are drawn, every row
// draws as it comes into view.
void revealBoardRows(QTableWidget* table, RowRevealDelegate* reveal) {
  constexpr int kBand = 4;
  if (!table->updatesEnabled()) {
    reveal->setRevealed(kBand);
    table->setUpdatesEnabled(true);
  } else {
    const int from = reveal->revealed();
    const int to = std::min(table->rowCount(), from + kBand);
    reveal->setRevealed(to);
    if (to > from) {
      const int top = table->rowViewportPosition(from);
      const int bottom = table->rowViewportPosition(to - 1) + table->rowHeight(to - 1);
      table->viewport()->update(QRect(0, top, table->viewport()->width(), bottom - top));
    }
  }
  const int lastInView = table->rowAt(table->viewport()->height() - 1);
  const int last = lastInView < 0 ? table->rowCount() - 1 : lastInView;
  if (reveal->revealed() > last) {
    reveal->setRevealed(std::numeric_limits<int>::max());
    table->setProperty("rowsRevealed", true);
    return;
  }
  nextTurn(table, [table, reveal] { revealBoardRows(table, reveal); });
}

}  // namespace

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
    l0->addWidget(textLabel(textOf(ct::kAdopted, l) + qs(ct::wordedParameters(parameterMapLabel(*in.overrides, ", "), l)), TextStyle::bodySmall, frame,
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
  // The banner reads the best row alone; the board's rows and tiles are worked out off the window's
  // thread (each candidate's report read again took a frame's time on a hundred-candidate sweep).
  const OptimizationLeaderboardRow best = optimizationLeaderboardRow(*in.sweep, 0, in.currency);
  const std::shared_ptr<const OptimizationResult> sweep = releasedOffWindowThread(in.sweep);
  auto* banner = card("bestCandidateBanner", frame);
  auto* bl = new QHBoxLayout(banner);
  auto* bt = new QVBoxLayout();
  bt->addWidget(coloured(textOf(ct::kOptimal, l) + QString::number(best.rank) + textOf(ct::kScore, l) + qs(best.score) +
                             QStringLiteral(")"),
                         best.scoreNotNegative ? kSuccess : kWarning, banner, "bestCandidateTitle"));
  bt->addWidget(textLabel(qs(ct::wordedParameters(best.bulletParameters, l)), TextStyle::bodySmall, banner, "bestCandidateParameters"));
  bl->addLayout(bt, 1);
  auto* applyBest = button(textOf(ct::kApplyToStrategy, l), "applyBestCandidate", banner);
  connect(applyBest, &QPushButton::clicked, this, [this, sweep] { actions_.applyCandidate(sweep->candidates.front()); });
  bl->addWidget(applyBest);
  l0->addWidget(banner);
  l0->addWidget(textLabel(textOf(ct::kLeaderboard, l), TextStyle::titleSmall, frame, "leaderboardTitle"));
  const int count = static_cast<int>(sweep->candidates.size());
  auto* table = new QTableWidget(count, 8, frame);
  table->setObjectName(QStringLiteral("leaderboard"));
  for (int c = 0; c < 8; ++c) table->setHorizontalHeaderItem(c, new QTableWidgetItem(textOf(ct::kBoardColumns[c], l)));
  table->verticalHeader()->hide();
  // Every row as tall as the style's default: no row is measured, whatever its texts.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setMinimumHeight(std::min(420, 40 + 32 * count));
  auto* reveal = new RowRevealDelegate(table);
  table->setItemDelegate(reveal);
  table->setItemDelegateForColumn(7, new ApplyCellDelegate(
                                         [this, sweep](int r) {
                                           if (r >= 0 && static_cast<std::size_t>(r) < sweep->candidates.size()) {
                                             actions_.applyCandidate(sweep->candidates[static_cast<std::size_t>(r)]);
                                           }
                                         },
                                         textOf(ct::kApply, l), table, reveal));
  l0->addWidget(table);
  l0->addWidget(textLabel(textOf(ct::kSensitivity, l), TextStyle::titleSmall, frame, "sensitivityTitle"));
  l0->addWidget(textLabel(textOf(ct::kSensitivityLine, l), TextStyle::bodySmall, frame, "sensitivityLine"));
  // The build, the rows' arrival with the tiles, the board's first rows with the studio's polish,
  // the studio's show and layout, and the board's first paint each take a turn of their own:
  // sharing the turn the result came in, they held the loop past a frame.
  frame->hide();
  pages_[5]->addWidget(frame);
  studio_ = frame;
  // The studio is polished with the board's first rows: each new widget asks for its polish on the
  // turn it was made, and the studio's style sheets took half of the result's turn.
  QCoreApplication::removePostedEvents(frame, QEvent::PolishRequest);
  for (QWidget* w : frame->findChildren<QWidget*>()) QCoreApplication::removePostedEvents(w, QEvent::PolishRequest);
  using Board = std::shared_ptr<const std::vector<OptimizationLeaderboardRow>>;
  QPointer<QWidget> built(frame);
  runOffWindowThread(
      [sweep, currency = in.currency] {
        return Board(std::make_shared<std::vector<OptimizationLeaderboardRow>>(optimizationLeaderboard(*sweep, currency)));
      },
      this, [this, built, l0, table, reveal, sweep, l, outgoing = std::move(outgoing)](const Board& board) mutable {
        // A newer result or language replaced it meanwhile, and takes this one's leave with its own.
        if (!built || built != studio_) return;
        QWidget* frame = built;
        std::vector<SensitivityMap::Tile> tiles;
        tiles.reserve(board->size());
        for (const OptimizationLeaderboardRow& row : *board) {
          tiles.push_back({row.rank, qs(row.score), qs(row.tileParameters), qs(row.tooltip), row.tint, row.scoreNotNegative});
        }
        l0->addWidget(new SensitivityMap(std::move(tiles), frame));
        nextTurn(frame, [this, frame, table, reveal, sweep, board, l, outgoing = std::move(outgoing)]() mutable {
          if (frame != studio_) return;
          // The show is asked for first: a long board's later batches follow it.
          nextTurn(frame, [this, frame, table, reveal, outgoing = std::move(outgoing)] {
            if (frame != studio_) return;
            for (const QPointer<QWidget>& w : outgoing) {
              if (!w) continue;
              pages_[5]->removeWidget(w);
              w->hide();
              w->deleteLater();
            }
            table->setUpdatesEnabled(false);
            frame->show();
            nextTurn(table, [table, reveal] { revealBoardRows(table, reveal); });
          });
          // Polished first: the first rows' texts set the columns' widths in the studio's fonts.
          frame->ensurePolished();
          addBoardRows(table, sweep, board, 0, l);
          table->selectRow(0);
        });
      });
}

// The board's rows, a batch per turn of the loop: a hundred rows built at once held the window's
// loop for longer than a frame. The first batch comes before the studio is shown, so a short board
// is whole when it appears.
void BacktesterResultTabs::addBoardRows(QTableWidget* table, std::shared_ptr<const OptimizationResult> sweep,
                                        std::shared_ptr<const std::vector<OptimizationLeaderboardRow>> rows, int from,
                                        Language l) {
  constexpr int kBatch = 20;
  const int end = std::min(table->rowCount(), from + kBatch);
  for (int r = from; r < end; ++r) {
    const OptimizationLeaderboardRow& row = (*rows)[static_cast<std::size_t>(r)];
    const QString cells[] = {qs(r == 0 ? "\u2605 #" : "#") + QString::number(row.rank), qs(ct::wordedParameters(row.parameters, l)),
                             qs(row.score), qs(row.sharpe), qs(row.maxDrawdown), qs(row.netPnl), qs(row.winRate)};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 2) item->setForeground(QColor(QString::fromLatin1(row.scoreNotNegative ? kSuccess : kError)));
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
