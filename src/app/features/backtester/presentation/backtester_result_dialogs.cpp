// The results' dialogs: one trade's details and the trade journal.

#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_result_parts.h"

namespace zedevid {

// ---- Dialogs ----

void showTradeDetailsDialog(QWidget* parent, const Trade& t, int number, const std::string& currency, Language l) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("tradeDetailsDialog"));
  dialog.setMaximumWidth(540);
  auto* root = new QVBoxLayout(&dialog);
  // The profit is optional: a trade without one counts as 0 here, so its net result is just its
  // costs with the sign turned. The costs are positive amounts taken off: a profit of 100 with 4
  // of commission and 1.5 of swap gives a net of 94.5.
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
  rl->addWidget(textLabel(textOf(ct::kPipVariation, l), TextStyle::labelSmall, result), 0, 1, Qt::AlignRight);
  rl->addWidget(coloured(qs(signedMoneyText(net, currency)), inProfit ? kSuccess : kError, result, "detailsNet", 15), 1, 0);
  const double pips = t.profitPips.value_or(0.0);
  // Only the plus is added by hand, as a negative number brings its own minus; zero reads as
  // "+0.0".
  rl->addWidget(coloured(QString::fromLatin1(pips >= 0 ? "+" : "") + qs(toStringAsFixed(pips, 1)) + textOf(ct::kPips, l),
                         inProfit ? kSuccess : kError, result, "detailsPips", 15),
                1, 1, Qt::AlignRight);
  root->addWidget(result);
  // The caller picks the words for a missing price, since an absent close means the trade is still
  // open while an absent stop or target means none was set.
  const auto price = [](std::optional<double> v, const QString& none) { return v ? qs(toStringAsFixed(*v, 5)) : none; };
  // The seconds are put on by hand as two digits, so 7 becomes ":07".
  const auto stamp = [](DateTime d) {
    return qs(tradeTimeLabel(d, false)) + QStringLiteral(":") + QString::asprintf("%02d", d.second());
  };
  // The furthest the price went for and against the trade, as distances from the entry. With entry
  // 1.1000, high 1.1050 and low 1.0980, a long has 0.0050 in favour and 0.0020 against; a short
  // has the two swapped.
  const double favourable = isLong ? t.highestPrice - t.entryPrice : t.entryPrice - t.lowestPrice;
  const double adverse = isLong ? t.entryPrice - t.lowestPrice : t.highestPrice - t.entryPrice;
  const double gross = t.grossProfit();
  // Whole-number division drops the remainder: a count of 90,500,000 gives 90. A trade still open
  // has 0.
  const std::int64_t held = t.closeTime ? t.closeTime->difference(t.openTime).count() / 1'000'000 : 0;
  struct Row {
    QString value;
    const char* color;
  };
  // The rows pair with `ct::kDetailRows` by position alone, so a row added, dropped or moved here
  // needs the same change in that table, and a new count needs the loop's bound of 16 changed too.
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
    // A null colour means the plain text style. Both kinds of label get the same object name, so a
    // lookup by name finds all the values.
    QLabel* value = rows[i].color ? coloured(rows[i].value, rows[i].color, &dialog, "detailValue")
                                  : textLabel(rows[i].value, TextStyle::labelMedium, &dialog, "detailValue");
    value->setAlignment(Qt::AlignRight);
    table->addWidget(value, i, 1);
  }
  root->addLayout(table);
  auto* close = button(textOf(ct::kClose, l), "detailsClose", &dialog);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  root->addWidget(close, 0, Qt::AlignRight);
  // Blocks in an event loop of its own until the dialog is closed. The dialog is a local, so its
  // widgets, all its children, go with it on return.
  dialog.exec();
}

void showTradeJournalDialog(QWidget* parent, const std::vector<Trade>& trades, const std::string& currency, Language l,
                            std::function<void()> exportCsv) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("tradeJournalDialog"));
  dialog.resize(800, 600);
  // Shared by the fill and the click handlers below: a filter set by one is what the next fill
  // reads.
  auto state = std::make_shared<TradeHistoryDialogState>(TradeHistoryDialogState::fromTrades(trades));
  auto* root = new QVBoxLayout(&dialog);
  auto* head = new QHBoxLayout();
  // Only the closing bracket is added here; the opening one has to come with the title's text.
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
  // A button group is exclusive by default, so checking one chip unchecks the others.
  auto* group = new QButtonGroup(&dialog);
  // The names, the counts and `ct::kFilters` run in the same order as the values of
  // `TradeLogFilter`, because a chip's index is cast to the filter when it is clicked.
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
  // Lets the view measure one row and reuse its size for the rest, which keeps a long journal
  // quick; it holds as long as each row is a single line of text.
  list->setUniformItemSizes(true);
  auto* empty = textLabel(textOf(ct::kNoMatch, l), TextStyle::bodyMedium, &dialog, "journalEmpty");
  empty->setAlignment(Qt::AlignCenter);
  root->addWidget(list, 1);
  root->addWidget(empty);
  // Captures copies, as the click handler keeps its own copy of this function.
  const auto fill = [state, list, empty, currency, l] {
    list->clear();
    const auto items = state->visibleItems();
    for (const TradeDialogItem* item : items) {
      QString line = QStringLiteral("#") + QString::number(item->number) + QStringLiteral("   ");
      if (item->isActive) line += textOf(ct::kActive, l) + QStringLiteral("   ");
      line += qs(item->timeLabel) + QStringLiteral("   ") + QString::fromLatin1(item->isLong ? "LONG" : "SHORT") +
              QStringLiteral("   ") + qs(signedMoneyText(item->pnl, currency));
      // Made with the list as its parent, the row is appended to it and owned by it, so the
      // `clear` above also deletes the old rows.
      auto* row = new QListWidgetItem(line, list);
      row->setForeground(QColor(QString::fromLatin1(item->isNonNegative ? kSuccess : kError)));
      // A row's place in a filtered list is not its place in `allItems`, so the index is stored
      // with it: trade #5 may be the first loss shown, yet it stores 4 and opens `allItems[4]`.
      // This needs the items numbered from 1 in the order of `allItems`.
      row->setData(Qt::UserRole, static_cast<int>(item->number - 1));
    }
    empty->setVisible(items.empty());
    list->setVisible(!items.empty());
  };
  // The first fill is called by hand, since checking a chip in code does not emit `idClicked`.
  fill();
  QObject::connect(group, &QButtonGroup::idClicked, &dialog, [state, fill](int id) {
    state->filter = static_cast<TradeLogFilter>(id);
    fill();
  });
  // The details open on top of the journal, which stays as it was, filter included, when they
  // close.
  QObject::connect(list, &QListWidget::itemActivated, &dialog, [&dialog, state, currency, l](QListWidgetItem* row) {
    const auto& item = state->allItems[static_cast<std::size_t>(row->data(Qt::UserRole).toInt())];
    showTradeDetailsDialog(&dialog, *item.trade, item.number, currency, l);
  });
  dialog.exec();
}

}  // namespace zedevid
