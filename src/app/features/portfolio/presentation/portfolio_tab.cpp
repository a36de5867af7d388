/*
 * Builds the portfolio desk and its dialogs from the state of a PortfolioDeskController. The
 * PortfolioTab constructor creates the lasting widgets once; after that, each state change runs
 * render, which rewrites texts, pills, broker cards, chart and alerts, while a filter change
 * redraws the blotter alone. User input goes the other way: clicks call the controller's setters,
 * and the screen follows when the controller announces the change. The audit, rebalance and stress
 * dialogs work on copies taken when they open and compute their own results. Texts are looked up
 * by language at drawing time, so a new language means drawing again.
 */
#include "app/features/portfolio/presentation/portfolio_tab.h"

#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPieSeries>
#include <QResizeEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/widgets/qt_text.h"
#include "app/features/portfolio/domain/portfolio_texts.h"
#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {

namespace {

namespace T = portfolio_texts;

// Shown for a missing value, and also compared with a group's currency: a group whose currency is
// this dash has no currency printed before its amounts.
constexpr const char* kDash = "\xE2\x80\x94";

// Gives "2024-01-31 09:05:07 UTC" with seconds and "2024-01-31 09:05" without. The short form does
// not name its zone, so a caller that wants it shown adds " UTC", as the synchronisation line
// does.
std::string deskTime(DateTime t, bool seconds) {
  const DateTime u = t.toUtc();
  char buffer[48];
  if (seconds) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d UTC", u.year(), u.month(), u.day(), u.hour(), u.minute(),
                  u.second());
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", u.year(), u.month(), u.day(), u.hour(), u.minute());
  }
  return buffer;
}

// Zero counts as positive: ("EUR", 0, 2) gives "EUR +0.00". A negative number brings its own minus
// sign, so only the plus is added here. An empty currency also drops the space after it.
std::string signedMoney(const std::string& currency, double v, int decimals) {
  return (currency.empty() ? std::string() : currency + " ") + (v >= 0 ? "+" : "") + toStringAsFixed(v, decimals);
}

// The suffix goes with the number only, so a missing percentage reads as a bare dash and not as a
// dash followed by "%".
std::string optionalFixed(const std::optional<double>& v, int decimals, const std::string& suffix = "") {
  return v ? toStringAsFixed(*v, decimals) + suffix : std::string(kDash);
}

// The parent owns the returned label. Word wrap is on for all of them, which lets long texts fold
// on a narrow window.
QLabel* deskLabel(const char* name, QWidget* parent, const QString& text = {}) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(true);
  return l;
}

// The desk's own asset classes in the trader's language; any other name as it came.
std::string assetClassText(const std::string& name, Language language) {
  for (const auto& [key, text] : T::kAssetClasses) {
    if (key == name) return text.str(language);
  }
  return name;
}

// The desk's timeframe keys ("1W") as the trader's language writes them.
std::string timeframeText(const std::string& key, Language language) {
  for (const auto& [k, text] : T::kTimeframes) {
    if (k == key) return text.str(language);
  }
  return key;
}

// A deal's broker and mode in the trader's language; the ledger keeps the English text.
std::string dealBrokerText(const DeskTrade& t, Language language) {
  // A deal with a known broker but no mode counts as demo. The stored text is used only when the
  // broker itself is absent.
  return t.broker ? brokerModeText(*t.broker, t.isDemo.value_or(true), language) : t.brokerText;
}

// The account of an exposure ("IG Group demo", as the risk sources name it) in the trader's language.
std::string riskAccountText(const std::string& account, Language language) {
  // Cuts the mode off the end and looks the rest up among the broker names: "IG Group demo" loses
  // its 5 last characters, "IG Group" is matched, and the pair is written again in the trader's
  // language. A name without a suffix or with an unknown broker is returned whole.
  for (const auto& [suffix, isDemo] : {std::pair{std::string_view(" demo"), true}, std::pair{std::string_view(" live"), false}}) {
    // The length test comes first because the subtraction after it is unsigned and would wrap
    // round for a name shorter than the suffix. It also rejects a name made of the suffix alone.
    if (account.size() <= suffix.size() || account.compare(account.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string broker = account.substr(0, account.size() - suffix.size());
    for (std::size_t i = 0; i < EnumTraits<SupportedBroker>::names.size(); ++i) {
      // The cast relies on the broker enum running from 0 without gaps, in step with the names
      // array.
      const auto b = static_cast<SupportedBroker>(i);
      if (displayName(b) == broker) return brokerModeText(b, isDemo, language);
    }
  }
  return account;
}

// An exposure alert as a sentence of the trader's language; the figures as the risk book holds them.
std::string riskAlertText(const RiskAlert& a, Language l) {
  // The sign is kept and the decimals are rounded off: -41250.4 becomes "-41250". snprintf cuts
  // anything longer than the buffer instead of writing past it.
  char net[64];
  std::snprintf(net, sizeof net, "%.0f", a.exposure);
  const std::string text = a.severity == RiskSeverity::warning
                               ? T::kHighExposure.str(l) + a.currency + T::kHighExposureTail.str(l) + net + " " + a.measuredIn + T::kNearingLimit.str(l)
                               : T::kCorrelated.str(l) + a.currency + T::kCorrelatedTail.str(l) + a.currency + T::kFluctuations.str(l);
  return text + " (" + riskAccountText(a.account, l) + ")";
}

void clearDeskLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Gone from the screen at once; deleted once the event that may have come from it is over.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // takeAt hands the item over to the caller, and deleting an item does not delete its widget.
    // Stretches have no widget, so for them this is the only step.
    delete item;
  }
}

}  // namespace

// ---- Wrapping card grid and allocation donut ----

DeskWrapGrid::DeskWrapGrid(int minCellWidth, int maxColumns, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), minCellWidth_(minCellWidth), maxColumns_(maxColumns) {
  grid_->setContentsMargins(0, 0, 0, 0);
}

// Integer division gives the number of whole cells that fit, held between 1 and the maximum. With
// 230 and 4, a width of 1000 gives 4 columns, 700 gives 3, and 200 gives 0, raised to 1. The inner
// max keeps the upper bound of clamp from falling below the lower one, and a cell width of 0 or
// less never reaches the division.
int DeskWrapGrid::columnsFor(int width, int minCellWidth, int maxColumns) {
  if (minCellWidth <= 0) return std::max(1, maxColumns);
  return std::clamp(width / minCellWidth, 1, std::max(1, maxColumns));
}

// Takes over the widgets in the given order. A cell found in both the old and the new list is
// kept; the others are hidden at once and deleted later, so pointers to them held elsewhere must
// not be used after this call.
void DeskWrapGrid::setCells(std::vector<QWidget*> cells) {
  for (QWidget* old : cells_) {
    if (std::find(cells.begin(), cells.end(), old) != cells.end()) continue;
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  cells_ = std::move(cells);
  for (QWidget* c : cells_) c->setParent(this);
  place();
  // Widgets added to a parent that is already on screen stay hidden until they are shown, and
  // setParent hides a widget that changes parent.
  for (QWidget* c : cells_) c->show();
}

void DeskWrapGrid::layoutFor(int width) {
  const int columns = columnsFor(width, minCellWidth_, maxColumns_);
  // Resizing sends many events, and the grid is laid out again only when the column count changes.
  // setCells calls place directly, because new cells need placing even when the count stays the
  // same.
  if (columns == columns_) return;
  columns_ = columns;
  place();
}

void DeskWrapGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutFor(event->size().width());
}

void DeskWrapGrid::place() {
  while (QLayoutItem* item = grid_->takeAt(0)) delete item;  // the item only: its widget stays
  // Columns without a cell get no stretch, so two cells in a three-column grid share the full
  // width. The loop below runs over all possible columns, to clear stretches left by an earlier,
  // wider arrangement.
  const int used = std::min<int>(columns_, std::max<int>(1, static_cast<int>(cells_.size())));
  for (int c = 0; c < maxColumns_; ++c) grid_->setColumnStretch(c, c < used ? 1 : 0);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    // Fills row by row: with 3 columns, the cell at index 7 goes to row 2, column 1. This needs
    // columns_ to be at least 1, which columnsFor guarantees for the values it returns.
    grid_->addWidget(cells_[i], static_cast<int>(i) / columns_, static_cast<int>(i) % columns_);
  }
}

// Replaces the view's chart with a new donut. Only positive weights count, in the total and as
// slices, so the percentages are shares of what is drawn: weights 30 and 90 read 25% and 75%, and
// need not add up to 100 beforehand.
void showAllocation(QChartView* view, const WeightList& weights, Language language) {
  auto* chart = new QChart();
  chart->legend()->hide();
  chart->setTheme(QChart::ChartThemeDark);
  chart->setBackgroundVisible(false);
  auto* donut = new QPieSeries(chart);
  donut->setHoleSize(0.62);
  double total = 0;
  for (const auto& [name, weight] : weights) total += weight > 0 ? weight : 0;
  if (total <= 0) {
    // With nothing to share out, one unlabelled grey slice of value 1 draws a closed ring; a
    // series without slices would draw nothing.
    QPieSlice* ring = donut->append(QString(), 1);
    ring->setColor(QColor(0x33, 0x41, 0x55));
    ring->setBorderColor(QColor(0x33, 0x41, 0x55));
    ring->setLabelVisible(false);
  } else {
    for (const auto& [name, weight] : weights) {
      if (weight <= 0) continue;
      QPieSlice* slice = donut->append(qs(assetClassText(name, language) + " " + toStringAsFixed(100 * weight / total, 0) + "%"), weight);
      slice->setLabelVisible(true);
    }
  }
  chart->addSeries(donut);
  // setChart gives ownership of the previous chart back to the caller, so it is fetched first and
  // deleted once the new one is in place.
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
}

// ---- Blotter model ----

void DeskTradesModel::reset(std::vector<DeskTrade> rows, std::vector<std::size_t> order) {
  beginResetModel();
  rows_ = std::move(rows);
  order_ = std::move(order);
  endResetModel();
}

// The pointer leads into rows_ and is valid only until the next reset; callers read it at once and
// do not store it.
const DeskTrade* DeskTradesModel::tradeAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= order_.size()) return nullptr;
  return &rows_[order_[static_cast<std::size_t>(row)]];
}

int DeskTradesModel::rowCount(const QModelIndex& parent) const {
  // A cell has no children: for a valid parent, Qt's table models are expected to report 0 rows
  // and columns.
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int DeskTradesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 9; }

// The columns follow the order of kBlotterHeaders. Every role but the display role gets an empty
// value, which leaves alignment and colours to the view.
QVariant DeskTradesModel::data(const QModelIndex& index, int role) const {
  const DeskTrade* t = tradeAt(index.row());
  if (t == nullptr || role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0: return qs(t->symbol);
    case 1: return qs(dealBrokerText(*t, language_));
    case 2: return qs((t->direction == DealDirection::BUY ? T::kBuy : T::kSell).in(language_));
    // Sizes below 1 get four decimals so that small quantities stay visible: 0.025 shows as
    // "0.0250", while 1.5 shows as "1.50".
    case 3: return qs(toStringAsFixed(t->size, t->size >= 1 ? 2 : 4));
    case 4: return qs(toStringAsFixed(t->entryPrice, 2));
    case 5: return qs(toStringAsFixed(t->closePrice, 2));
    case 6: return qs(signedMoney(t->currency, t->realizedPnL, 2) + " (" + (t->realizedPnL >= 0 ? "+" : "") +
                      toStringAsFixed(t->realizedPnLPercent, 2) + "%)");
    // The short form without a zone; the time is UTC, and the audit dialog shows the same moment
    // with seconds and "UTC".
    case 7: return qs(deskTime(t->time(), false));
    // The deal's own reason is shown untranslated; only the fallback, closed or open by the
    // presence of a closing time, follows the language.
    case 8: return qs(t->closeReason ? *t->closeReason : (t->closedAt ? T::kClosed : T::kOpen).str(language_));
  }
  return {};
}

QVariant DeskTradesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section >= 0 && section < 9 ? qs(T::kBlotterHeaders[section].str(language_)) : QVariant();
}

void DeskTradesModel::setLanguage(Language language) {
  if (language == language_) return;
  language_ = language;
  // The rows stay and only their texts change, so the views are told to read again instead of
  // being reset, which keeps selection and scroll position.
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, 8);
  // With no rows there is no valid first index to announce, hence the test.
  if (!order_.empty()) Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(order_.size()) - 1, 8));
}

// The values stand in the order of kAuditLabels, which supplies the label at the same position.
// Prices and size have four decimals here, against two for prices in the blotter.
std::vector<std::pair<std::string, std::string>> tradeAuditRows(const DeskTrade& t, Language l) {
  const bool buy = t.direction == DealDirection::BUY;
  const std::string values[9] = {
      t.dealId,
      dealBrokerText(t, l),
      (buy ? T::kLong : T::kShort).str(l),
      toStringAsFixed(t.size, 4),
      toStringAsFixed(t.entryPrice, 4),
      toStringAsFixed(t.closePrice, 4),
      signedMoney(t.currency, t.realizedPnL, 2) + " (" + toStringAsFixed(t.realizedPnLPercent, 2) + "%)",
      t.closeReason.value_or(T::kManualClose.str(l)),
      deskTime(t.time(), true)};
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < 9; ++i) rows.emplace_back(T::kAuditLabels[i].str(l), values[i]);
  return rows;
}

// The deal's data is turned into label texts while the dialog is built, so the dialog no longer
// depends on `t` afterwards. The caller opens it and decides when it is deleted.
QDialog* tradeAuditDialog(const DeskTrade& t, Language language, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("tradeAuditDialog"));
  dialog->setWindowTitle(qs(T::kTradeAudit.str(language) + t.symbol));
  auto* rows = new QVBoxLayout(dialog);
  int n = 0;
  for (const auto& [label, value] : tradeAuditRows(t, language)) {
    // French typography puts a space before the colon; English and Russian do not.
    auto* l = deskLabel("", dialog, qs(label + (language == Language::fr ? " : " : ": ") + value));
    l->setObjectName(QStringLiteral("audit_%1").arg(n++));
    rows->addWidget(l);
  }
  auto* close = new QPushButton(qs(T::kClose.str(language)), dialog);
  close->setObjectName(QStringLiteral("auditClose"));
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  rows->addWidget(close);
  return dialog;
}

// ---- Audit export ----

PortfolioAuditExportDialog::PortfolioAuditExportDialog(AuditLedgerInput input, std::function<DateTime()> now, Language language,
                                                       QWidget* parent)
    : QDialog(parent), input_(std::move(input)), now_(std::move(now)), language_(language) {
  const Language l = language;
  setObjectName(QStringLiteral("auditExportDialog"));
  setWindowTitle(qs("ZEDEVID // " + T::kExportAudit.str(l)));
  auto* column = new QVBoxLayout(this);
  column->addWidget(deskLabel("auditSubtitle", this, qs(T::kLedgerOf.str(l) + input_.currency)));
  auto* choices = new QHBoxLayout();
  auto* scope = new QComboBox(this);
  scope->setObjectName(QStringLiteral("auditScope"));
  scope->addItem(qs(T::kScopeFull.str(l)));
  scope->addItem(qs(T::kScopePositions.str(l) + "0)"));
  scope->addItem(qs(T::kScopeTrades.str(l) + std::to_string(input_.trades.size()) + ")"));
  scope->addItem(qs(T::kScopeSummary.str(l)));
  choices->addWidget(scope);
  // Connected after the items have been added: the first addItem already changes the current
  // index, and would call select while the preview and digest widgets do not exist yet. The index
  // becomes the scope by a plain cast, so the order of the items matters.
  QObject::connect(scope, &QComboBox::currentIndexChanged, this, [this](int i) { select(static_cast<AuditScope>(i), format_); });
  const std::pair<const char*, AuditFormat> formats[] = {
      {"csv", AuditFormat::csv}, {"json", AuditFormat::json}, {"txt", AuditFormat::formattedTranscript}};
  for (const auto& [name, format] : formats) {
    auto* b = new QPushButton(QString::fromLatin1(name).toUpper(), this);
    b->setObjectName(QStringLiteral("auditFormat_") + QString::fromLatin1(name));
    const AuditFormat f = format;
    // Each button changes the format and passes the current scope on; the list above does the
    // reverse. Either choice therefore keeps the other.
    QObject::connect(b, &QPushButton::clicked, this, [this, f] { select(scope_, f); });
    choices->addWidget(b);
  }
  column->addLayout(choices);
  digest_ = deskLabel("auditDigest", this);
  column->addWidget(digest_);
  preview_ = new QPlainTextEdit(this);
  preview_->setObjectName(QStringLiteral("auditPreview"));
  preview_->setReadOnly(true);
  preview_->setFont(QFont(QStringLiteral("monospace")));
  column->addWidget(preview_, 1);
  auto* footer = new QHBoxLayout();
  fileName_ = deskLabel("auditFileName", this);
  footer->addWidget(fileName_, 1);
  auto* copy = new QPushButton(qs(T::kCopy.str(l)), this);
  copy->setObjectName(QStringLiteral("auditCopy"));
  QObject::connect(copy, &QPushButton::clicked, this, [this, copy] {
    // Copies the content of the bundle on display, the same text the checksum was shown for,
    // without generating it again.
    QApplication::clipboard()->setText(qs(bundle_.content));
    copy->setText(qs(T::kCopied.str(language_)));
  });
  auto* close = new QPushButton(qs(T::kClose.str(l)), this);
  close->setObjectName(QStringLiteral("auditClose"));
  QObject::connect(close, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(copy);
  footer->addWidget(close);
  column->addLayout(footer);
  resize(860, 640);
  // Has to come last, as it writes into the preview, the digest and the file name label.
  generate();
}

void PortfolioAuditExportDialog::select(AuditScope scope, AuditFormat format) {
  // Choosing what is already shown keeps the present bundle. Generating again would read the clock
  // again.
  if (scope == scope_ && format == format_) return;
  scope_ = scope;
  format_ = format;
  generate();
}

// One call yields content, checksum and file name together, and all three labels are filled from
// that one bundle, so they always belong to the same text. Without a clock hook the system time is
// used.
void PortfolioAuditExportDialog::generate() {
  bundle_ = generateAuditLedger(format_, scope_, input_, now_ ? now_() : DateTime::now());
  preview_->setPlainText(qs(bundle_.content));
  digest_->setText(qs(T::kChecksum.str(language_) + bundle_.sha256 + " (" + std::to_string(bundle_.content.size()) +
                      T::kBytes.str(language_)));
  fileName_->setText(qs(bundle_.fileName));
}

// ---- Rebalance planner and stress test ----

PortfolioRebalanceDialog::PortfolioRebalanceDialog(WeightList current, double nav, Language language, QWidget* parent)
    : QDialog(parent), current_(std::move(current)), targets_(current_), nav_(nav), language_(language) {
  setObjectName(QStringLiteral("rebalanceDialog"));
  setWindowTitle(qs("ZEDEVID // " + T::kRebalance.str(language)));
  auto* column = new QVBoxLayout(this);
  for (const auto& [name, weight] : current_) {
    auto* row = new QHBoxLayout();
    row->addWidget(deskLabel("rebalanceAsset", this, qs(assetClassText(name, language))));
    auto* target = new QLineEdit(qs(toStringAsFixed(weight, 0)), this);
    target->setObjectName(qs("target_" + name));
    // Runs on Enter or when the field loses focus, not on each key. Text that is not a number is
    // ignored and the last valid target stays in force. The class key is captured, not the
    // translated name on the label, as setTarget looks it up among the keys.
    QObject::connect(target, &QLineEdit::editingFinished, this, [this, target, name = name] {
      if (const auto v = tryParseDouble(target->text().toStdString())) setTarget(name, *v);
    });
    row->addWidget(target);
    column->addLayout(row);
  }
  summary_ = deskLabel("rebalanceSummary", this);
  orders_ = deskLabel("rebalanceOrders", this);
  column->addWidget(summary_);
  column->addWidget(orders_);
  stage_ = new QPushButton(this);
  stage_->setObjectName(QStringLiteral("stageOrders"));
  QObject::connect(stage_, &QPushButton::clicked, this, [this] { stage(); });
  column->addWidget(stage_);
  render();
}

// Sets the weight of a class, or appends the class when the plan does not know it yet. Any change
// withdraws an earlier staging, since the staged orders belonged to the old targets.
void PortfolioRebalanceDialog::setTarget(const std::string& assetClass, double weight) {
  bool found = false;
  for (auto& [name, w] : targets_) {
    if (name == assetClass) {
      w = weight;
      found = true;
    }
  }
  if (!found) targets_.emplace_back(assetClass, weight);
  staged_ = false;
  render();
}

// Tests the plan again although the button is disabled in these cases, because the method can also
// be called directly. It records the staging and redraws; no order leaves the dialog.
void PortfolioRebalanceDialog::stage() {
  if (!plan_.valid || plan_.orders.empty()) return;
  staged_ = true;
  render();
}

// Computes the plan afresh from the weights, targets and NAV on every call, so plan_ always
// matches the figures on screen and is what stage then tests.
void PortfolioRebalanceDialog::render() {
  plan_ = planRebalance(current_, targets_, nav_);
  const Language l = language_;
  summary_->setText(qs(T::kNav.str(l) + toStringAsFixed(nav_, 0) + "  \xC2\xB7  " + T::kTargetSum.str(l) +
                       toStringAsFixed(plan_.totalTargetWeight, 1) + "%  \xC2\xB7  " + T::kTurnover.str(l) + toStringAsFixed(plan_.turnover, 0) +
                       "  \xC2\xB7  " + T::kFees.str(l) + toStringAsFixed(plan_.estimatedFees, 2)));
  std::string orders;
  for (const RebalanceOrder& o : plan_.orders) {
    orders += (o.action == RebalanceAction::buy ? T::kBuyOrder : T::kSellOrder).str(l) + assetClassText(o.assetClass, l) + " " + toStringAsFixed(o.notional, 0) +
              T::kFee.str(l) + toStringAsFixed(o.estimatedFee, 2) + ")\n";
  }
  orders_->setText(qs(orders.empty() ? T::kBalanced.str(l) : orders));
  // Enabled only for a valid plan with at least one order that has not been staged; a changed
  // target enables it again through setTarget.
  stage_->setEnabled(plan_.valid && !plan_.orders.empty() && !staged_);
  stage_->setText(qs((staged_ ? T::kStaged : T::kStage).str(l)));
}

PortfolioStressDialog::PortfolioStressDialog(std::vector<StressPosition> positions, double nav, Language language, QWidget* parent)
    : QDialog(parent), positions_(std::move(positions)), nav_(nav), language_(language) {
  setObjectName(QStringLiteral("stressDialog"));
  setWindowTitle(qs("ZEDEVID // " + T::kStress.str(language)));
  auto* column = new QVBoxLayout(this);
  text_ = deskLabel("stressResult", this);
  column->addWidget(text_);
  column->addWidget(deskLabel("stressNote", this, qs(T::kStressNote.str(language))));
  render();
}

// Replaces all shocks at once and recomputes. The base NAV and the positions stay as given, so
// successive calls do not add up.
void PortfolioStressDialog::setShocks(StressShocks shocks) {
  shocks_ = shocks;
  render();
}

void PortfolioStressDialog::render() {
  result_ = simulateStress(positions_, nav_, shocks_);
  // The first line reads, for a NAV of 100000 falling by 5000, "Projected NAV 95000 (-5000,
  // -5.00%)". The empty currency makes signedMoney print the bare signed number.
  std::string text = T::kProjectedNav.str(language_) + toStringAsFixed(result_.stressedNav, 0) + " (" + signedMoney("", result_.pnlImpact, 0) + ", " +
                     toStringAsFixed(result_.navChangePercent, 2) + "%)\n";
  for (const auto& [name, impact] : result_.classImpacts) text += assetClassText(name, language_) + ": " + signedMoney("", impact, 0) + "\n";
  // The level is held within 0 to 3 because kLevels has four entries and is indexed without any
  // further check.
  text += T::kLevels[std::clamp(result_.circuitBreakerLevel, 0, 3)].str(language_);
  text_->setText(qs(text));
}

// ---- The desk ----

PortfolioTab::PortfolioTab(std::shared_ptr<PortfolioDeskController> controller, Hooks hooks, QWidget* parent)
    : Screen(parent), controller_(std::move(controller)), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("portfolioTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(28, 20, 28, 20);
  column->setSpacing(18);

  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  auto* title = deskLabel("portfolioTitle", page);
  translated_.emplace_back(title, T::kTitle);
  titles->addWidget(title);
  sync_ = deskLabel("portfolioSync", page);
  titles->addWidget(sync_);
  unsynchronised_ = deskLabel("portfolioUnsynchronised", page);
  titles->addWidget(unsynchronised_);
  header->addLayout(titles, 1);
  auto* reread = new QPushButton(page);
  translated_.emplace_back(reread, T::kReread);
  reread->setObjectName(QStringLiteral("syncDesk"));
  QObject::connect(reread, &QPushButton::clicked, this, [this] { controller_->refresh(); });
  rebalance_ = new QPushButton(page);
  translated_.emplace_back(rebalance_, T::kRebalance);
  rebalance_->setObjectName(QStringLiteral("rebalanceButton"));
  stress_ = new QPushButton(page);
  translated_.emplace_back(stress_, T::kStress);
  stress_->setObjectName(QStringLiteral("stressButton"));
  // Shown only once a positions source delivers positions; the allocation is then theirs.
  QObject::connect(rebalance_, &QPushButton::clicked, this, [this] { openRebalance()->open(); });
  QObject::connect(stress_, &QPushButton::clicked, this, [this] { openStress()->open(); });
  auto* exportAudit = new QPushButton(page);
  translated_.emplace_back(exportAudit, T::kExportAudit);
  exportAudit->setObjectName(QStringLiteral("exportAudit"));
  QObject::connect(exportAudit, &QPushButton::clicked, this, [this] {
    if (PortfolioAuditExportDialog* d = openAuditExport()) d->open();
  });
  for (QPushButton* b : {reread, rebalance_, stress_, exportAudit}) header->addWidget(b);
  column->addLayout(header);

  // Makes one empty row for pills and adds it to the page. The holder widget matters: pills takes
  // it from the layout as the parent of the buttons it creates.
  const auto row = [&](const char* name) {
    auto* holder = new QWidget(page);
    holder->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    return layout;
  };
  currencyRow_ = row("currencyPills");
  accountRow_ = row("accountPills");
  timeframeRow_ = row("timeframePills");

  // Four key figures a row on a wide window, two or one on a narrow one.
  kpis_ = new DeskWrapGrid(230, 4, page);
  kpis_->setObjectName(QStringLiteral("kpiRibbon"));
  std::vector<QWidget*> kpiCells;
  for (int i = 0; i < 8; ++i) {
    auto* card = deskLabel("", kpis_);
    card->setObjectName(QStringLiteral("kpi_%1").arg(i));
    // Cards of a row start their lines level, whatever their number of lines.
    card->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    card->setFrameShape(QFrame::StyledPanel);
    card->setMargin(6);
    // The grid and this list hold the same eight labels. render writes to them by index, so the
    // ribbon's cells are set once and not replaced; setCells would delete labels this list still
    // points to.
    kpiValues_.push_back(card);
    kpiCells.push_back(card);
  }
  kpis_->setCells(std::move(kpiCells));
  column->addWidget(kpis_);

  desks_ = new DeskWrapGrid(320, 3, page);
  desks_->setObjectName(QStringLiteral("brokerDesks"));
  column->addWidget(desks_);
  linkBroker_ = new QPushButton(page);
  translated_.emplace_back(linkBroker_, T::kLinkBroker);
  linkBroker_->setObjectName(QStringLiteral("linkBroker"));
  // The hook may be empty. render hides the button in that case, and the test here covers a click
  // that arrives all the same.
  QObject::connect(linkBroker_, &QPushButton::clicked, this, [this] {
    if (hooks_.openBrokers) hooks_.openBrokers();
  });
  column->addWidget(linkBroker_, 0, Qt::AlignLeft);

  auto* analytics = new QHBoxLayout();
  auto* curveColumn = new QVBoxLayout();
  curveState_ = deskLabel("growthState", page);
  curveColumn->addWidget(curveState_);
  chart_ = new QChartView(page);
  chart_->setObjectName(QStringLiteral("growthChart"));
  chart_->setMinimumHeight(220);
  curveColumn->addWidget(chart_);
  analytics->addLayout(curveColumn, 3);
  auto* allocationColumn = new QVBoxLayout();
  allocationChart_ = new QChartView(page);
  allocationChart_->setObjectName(QStringLiteral("allocationDonut"));
  allocationChart_->setMinimumHeight(180);
  allocationChart_->setRenderHint(QPainter::Antialiasing);
  allocationColumn->addWidget(allocationChart_, 1);
  // No positions source delivers weights yet: the donut shows its empty ring.
  showAllocation(allocationChart_, {}, Language::en);
  allocation_ = deskLabel("allocationEmpty", page);
  translated_.emplace_back(allocation_, T::kAllocationEmpty);
  allocationColumn->addWidget(allocation_);
  analytics->addLayout(allocationColumn, 2);
  column->addLayout(analytics);

  auto* tabs = new QHBoxLayout();
  positionsTab_ = new QPushButton(page);
  positionsTab_->setObjectName(QStringLiteral("tab_positions"));
  tradesTab_ = new QPushButton(page);
  tradesTab_->setObjectName(QStringLiteral("tab_trades"));
  for (QPushButton* b : {positionsTab_, tradesTab_}) {
    b->setCheckable(true);
    tabs->addWidget(b);
  }
  tabs->addStretch(1);
  QObject::connect(positionsTab_, &QPushButton::clicked, this, [this] { controller_->setTableTab("positions"); });
  QObject::connect(tradesTab_, &QPushButton::clicked, this, [this] { controller_->setTableTab("trades"); });
  column->addLayout(tabs);
  // The pages are chosen by position: index 0 is the note about open positions, index 1 the trades
  // with their filters. render relies on this order.
  tables_ = new QStackedWidget(page);
  auto* noPositions = deskLabel("positionsEmpty", tables_);
  translated_.emplace_back(noPositions, T::kNoPositions);
  tables_->addWidget(noPositions);
  auto* trades = new QWidget(tables_);
  auto* tradesColumn = new QVBoxLayout(trades);
  auto* filters = new QHBoxLayout();
  search_ = new QLineEdit(trades);
  search_->setObjectName(QStringLiteral("blotterSearch"));
  searchHint_ = T::kFilterSymbol;
  // Takes the whole filter, changes one field and hands it back, so that side, outcome and sorting
  // survive a change of the search text. The chips and the header clicks work the same way.
  QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    TradesFilter f = controller_->filter();
    f.search = text.toStdString();
    controller_->setFilter(f);
  });
  filters->addWidget(search_);
  // The first member is the value stored in the filter and the end of the object name; the second
  // is only the label. The filter thus holds the same value in every language.
  const std::pair<const char*, Tr> chips[] = {{"ALL", T::kAllSides}, {"BUY", T::kBuyOnly}, {"SELL", T::kSellOnly}};
  for (const auto& [value, label] : chips) {
    auto* chip = new QPushButton(trades);
    translated_.emplace_back(chip, label);
    chip->setObjectName(QStringLiteral("side_") + QString::fromLatin1(value));
    const std::string v = value;
    QObject::connect(chip, &QPushButton::clicked, this, [this, v] {
      TradesFilter f = controller_->filter();
      f.direction = v;
      controller_->setFilter(f);
    });
    filters->addWidget(chip);
  }
  const std::pair<const char*, Tr> outcomes[] = {{"ALL", T::kAllPnl}, {"PROFIT", T::kProfit}, {"LOSS", T::kLoss}};
  for (const auto& [value, label] : outcomes) {
    auto* chip = new QPushButton(trades);
    translated_.emplace_back(chip, label);
    chip->setObjectName(QStringLiteral("outcome_") + QString::fromLatin1(value));
    const std::string v = value;
    QObject::connect(chip, &QPushButton::clicked, this, [this, v] {
      TradesFilter f = controller_->filter();
      f.outcome = v;
      controller_->setFilter(f);
    });
    filters->addWidget(chip);
  }
  tradesColumn->addLayout(filters);
  metrics_ = deskLabel("blotterMetrics", trades);
  tradesColumn->addWidget(metrics_);
  model_ = new DeskTradesModel(this);
  blotter_ = new QTableView(trades);
  blotter_->setObjectName(QStringLiteral("tradeBlotter"));
  blotter_->setModel(model_);
  blotter_->verticalHeader()->setDefaultSectionSize(24);
  blotter_->setSelectionBehavior(QAbstractItemView::SelectRows);
  blotter_->setMinimumHeight(320);
  // Each column as wide as what it shows, the last one taking what is left: market names, signed
  // results and times are never cut short.
  blotter_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  blotter_->horizontalHeader()->setStretchLastSection(true);
  QObject::connect(blotter_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    // Only size, result and time can be sorted. The numbers are positions in the blotter, so
    // moving a column in the model means changing them here; a click on any other header does
    // nothing.
    const char* key = section == 3 ? "size" : section == 6 ? "pnl" : section == 7 ? "time" : nullptr;
    if (key == nullptr) return;
    TradesFilter f = controller_->filter();
    // A click on the sorted column turns the direction round, a click on another column starts
    // ascending. From "pnl" ascending, "pnl" gives descending and then "time" gives ascending. The
    // comparison needs the old column, so this line must stay ahead of the next one.
    f.sortAscending = f.sortColumn == key ? !f.sortAscending : true;
    f.sortColumn = key;
    controller_->setFilter(f);
  });
  QObject::connect(blotter_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // The view's row goes through the model, which maps it through the filtered order to the right
    // deal. Using the row directly on the unfiltered blotter would open another deal as soon as a
    // filter or sorting is active.
    const DeskTrade* t = model_->tradeAt(index.row());
    if (t == nullptr) return;
    QDialog* dialog = tradeAuditDialog(*t, context_.language, this);
    // The dialog is made anew for each double click; without this flag, closed ones would stay
    // alive as children of the desk.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
  tradesColumn->addWidget(blotter_);
  tables_->addWidget(trades);
  column->addWidget(tables_);

  alerts_ = new QWidget(page);
  alerts_->setObjectName(QStringLiteral("riskAlerts"));
  alertRows_ = new QVBoxLayout(alerts_);
  alertRows_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(alerts_);
  column->addStretch(1);

  // The listeners are attached once all widgets exist, since render and renderBlotter use nearly
  // all of them. The two calls below then draw the present state, which a listener would otherwise
  // show only after the next change.
  changes_ = controller_->onChanged().listen([this](const PortfolioDeskState& s) { render(s); });
  filterChanges_ = controller_->onFilterChanged().listen([this](const TradesFilter&) { renderBlotter(); });
  retranslate();
  render(controller_->state());
}

// The context is stored first, as both calls below read the language from it. Translating the
// fixed texts is not enough: pills, cards, key figures and alerts get their wording inside render.
void PortfolioTab::applyContext(const ScreenContext& context) {
  context_ = context;
  retranslate();
  render(controller_->state());
}

QString PortfolioTab::text(const Tr& t) const { return qs(t.in(context_.language)); }

// Covers the widgets with a fixed text, plus the search hint and the blotter model. Labels take
// the text as it is, whereas buttons need the doubled mark, which is why the two kinds are told
// apart.
void PortfolioTab::retranslate() {
  for (const auto& [widget, t] : translated_) {
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text(t));
    // A button reads "&" as its shortcut mark: "P&L" is written "P&&L" to show as itself.
    if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(text(t).replace(QLatin1Char('&'), QStringLiteral("&&")));
  }
  search_->setPlaceholderText(text(searchHint_));
  model_->setLanguage(context_.language);
}

// Rebuilds the row from scratch on every call; no button survives between two renders. `items`
// pairs a key with its label, and the key alone decides which button is checked and what `pick`
// receives.
void PortfolioTab::pills(QBoxLayout* row, const std::vector<std::pair<std::string, std::string>>& items,
                         const std::string& selected, const char* prefix, std::function<void(const std::string&)> pick) {
  clearDeskLayout(row);
  for (const auto& [key, label] : items) {
    auto* b = new QPushButton(qs(label), row->parentWidget());
    b->setObjectName(QString::fromLatin1(prefix) + qs(key));
    b->setCheckable(true);
    b->setChecked(key == selected);
    // The handler holds its own copies of `pick` and the key, because the arguments are gone by
    // the time someone clicks.
    QObject::connect(b, &QPushButton::clicked, this, [pick, key = key] { pick(key); });
    row->addWidget(b);
  }
  // Pushes the buttons to the left. clearDeskLayout removes this stretch too, so repeated renders
  // do not pile them up.
  row->addStretch(1);
}

// Brings the whole screen in line with `state`. `g` is the selected currency group and may be
// null, before the first reading for example, so each part below tests it and has a form without
// figures.
void PortfolioTab::render(const PortfolioDeskState& state) {
  const DeskCurrencyGroup* g = state.selected();
  // The order of the tests matters: before the accounts have been read, a count of 0 linked
  // accounts says nothing, so that case is settled first.
  if (!state.accountsRead) {
    sync_->setText(text(T::kNotRead));
  } else if (state.linkedAccounts == 0) {
    sync_->setText(text(T::kNoAccountLinked));
  } else if (g == nullptr || !g->syncedAt) {
    sync_->setText(text(T::kNotSynchronised));
  } else {
    sync_->setText(text(T::kAsOf) + qs(deskTime(*g->syncedAt, false)) + QStringLiteral(" UTC"));
  }
  std::string unsynced;
  for (const AccountFigures& a : state.unsynchronised) {
    unsynced += (unsynced.empty() ? "" : ", ") + brokerModeText(a.account.broker, a.account.isDemo, context_.language);
  }
  unsynchronised_->setText(unsynced.empty() ? QString() : text(T::kUnsynchronised) + qs(unsynced));
  unsynchronised_->setVisible(!unsynced.empty());
  std::vector<std::pair<std::string, std::string>> currencies;
  for (const DeskCurrencyGroup& c : state.groups) currencies.emplace_back(c.currency, c.currency);
  // With no group the selected key is empty and no currency pill is checked.
  pills(currencyRow_, currencies, g ? g->currency : std::string(), "currency_", [this](const std::string& c) { controller_->setCurrency(c); });
  // "ALL" is always the first entry and stays there without a group, so the account row is never
  // empty.
  std::vector<std::pair<std::string, std::string>> accounts = {{"ALL", T::kConsolidated.str(context_.language)}};
  if (g != nullptr) {
    for (const AccountFigures& a : g->accounts) {
      accounts.emplace_back(deskAccountKey(a.account.broker, a.account.isDemo),
                            brokerModeText(a.account.broker, a.account.isDemo, context_.language));
    }
  }
  pills(accountRow_, accounts, state.selections.accountFilter, "account_", [this](const std::string& k) { controller_->setAccountFilter(k); });
  std::vector<std::pair<std::string, std::string>> frames;
  for (const char* t : {"1D", "1W", "1M", "YTD", "ALL"}) frames.emplace_back(t, timeframeText(t, context_.language));
  pills(timeframeRow_, frames, state.selections.timeframe, "timeframe_", [this](const std::string& t) { controller_->setTimeframe(t); });

  // Without a group these are default figures. They only let the array below be built in one
  // piece; the branch for a null group shows dashes in their place.
  const DeskKeyFigures f = g ? g->figures : DeskKeyFigures{};
  // Empty without a group as well as for the dash currency. Testing `cur` further down therefore
  // also protects the reads of g->currency.
  const std::string cur = g && g->currency != kDash ? g->currency + " " : std::string();
  const Language lang = context_.language;
  // One text per card, in the order in which the constructor made the cards: title, main figure
  // and a secondary line, separated by line breaks. The labels array below repeats the same order.
  const std::string kpi[8] = {
      T::kKpiNav.str(lang) + "\n" + (f.netLiquidationValue ? cur + toStringAsFixed(*f.netLiquidationValue, 0) : T::kNotSynchronised.str(lang)) +
          "\n" + (f.navChangePercent >= 0 ? "+" : "") + toStringAsFixed(f.navChangePercent, 2) + "%",
      T::kKpiExposure.str(lang) + "\n" + cur + toStringAsFixed(f.grossExposure, 0) + "\n" + toStringAsFixed(f.grossLeverage, 2) + T::kLeverage.str(lang),
      T::kKpiFloating.str(lang) + "\n" + signedMoney(cur.empty() ? "" : g->currency, f.floatingPnL, 0) + "\n" + (f.floatingPnL >= 0 ? "+" : "") +
          toStringAsFixed(f.floatingPnLPercent, 1) + "%",
      T::kKpiRealized.str(lang) + " (" + timeframeText(state.selections.timeframe, lang) + ")\n" + signedMoney(cur.empty() ? "" : g->currency, f.realizedPnL, 0) + "\n" +
          toStringAsFixed(f.winRatePercent, 0) + T::kWin.str(lang),
      T::kKpiVar.str(lang) + "\n" + optionalFixed(f.oneDayValueAtRisk, 0) + "\n" + T::kNotAvailable.str(lang),
      T::kKpiMargin.str(lang) + "\n" + optionalFixed(f.marginUtilizationPercent, 1, "%") + "\n" + T::kScore.str(lang) + toStringAsFixed(f.healthScore, 0),
      T::kKpiSharpe.str(lang) + "\n" + toStringAsFixed(f.sharpeRatio, 2) + "\n" + T::kSortino.str(lang) + toStringAsFixed(f.sortinoRatio, 2),
      T::kKpiDrawdown.str(lang) + "\n" + toStringAsFixed(f.drawdownPercent, 1) + "%\n" + T::kLowestFloating.str(lang) + cur + toStringAsFixed(f.lowestFloatingPnL, 2),
  };
  if (g == nullptr) {
    // No currency group: nothing was measured, so no figure is shown as if it had been.
    const Tr& why = !state.accountsRead ? T::kNotRead : state.linkedAccounts == 0 ? T::kNoAccountLinked : T::kNotSynchronised;
    const Tr* labels[8] = {&T::kKpiNav, &T::kKpiExposure, &T::kKpiFloating, &T::kKpiRealized,
                           &T::kKpiVar, &T::kKpiMargin,   &T::kKpiSharpe,   &T::kKpiDrawdown};
    for (int i = 0; i < 8; ++i) {
      // Only the first card gives the reason, so it is not repeated eight times; the others show
      // their title and a dash.
      kpiValues_[static_cast<std::size_t>(i)]->setText(qs(labels[i]->str(lang) + "\n" + kDash + (i == 0 ? "\n" + why.str(lang) : std::string())));
    }
  } else {
    for (int i = 0; i < 8; ++i) kpiValues_[static_cast<std::size_t>(i)]->setText(qs(kpi[i]));
  }

  std::vector<QWidget*> deskCards;
  if (g == nullptr || g->accounts.empty()) {
    // The note is passed as the grid's only cell, so the cards of an earlier group disappear
    // through the same setCells call.
    deskCards.push_back(deskLabel("noBrokerDesk", desks_, text(T::kNoBroker)));
  } else {
    for (const AccountFigures& a : g->accounts) {
      auto* card = deskLabel("", desks_,
                             qs(brokerModeText(a.account.broker, a.account.isDemo, lang) + "  \xC2\xB7  " + T::kEquity.str(lang) +
                                a.equityText(lang) + "  \xC2\xB7  " + T::kBalance.str(lang) + a.balanceText(lang) +
                                (a.statusText(lang).empty() ? std::string() : "  \xC2\xB7  " + a.statusText(lang)) +
                                "  \xC2\xB7  " + T::kMarginUsage.str(lang) + kDash));
      card->setObjectName(qs("deskCard_" + deskAccountKey(a.account.broker, a.account.isDemo)));
      card->setFrameShape(QFrame::StyledPanel);
      card->setMargin(6);
      deskCards.push_back(card);
    }
  }
  desks_->setCells(std::move(deskCards));
  // Offered only when it is known that no account is linked: the accounts have been read, their
  // count is 0, and there is a hook to open the linking.
  linkBroker_->setVisible(hooks_.openBrokers && state.accountsRead && state.linkedAccounts == 0);

  auto* chart = new QChart();
  chart->legend()->hide();
  chart->setTheme(QChart::ChartThemeDark);
  chart->setBackgroundVisible(false);
  // The test for points is also needed further down: the lowest and highest points are
  // dereferenced, which an empty curve would not allow.
  if (g != nullptr && g->curve.available && !g->curve.points.empty()) {
    auto* series = new QLineSeries(chart);
    for (std::size_t i = 0; i < g->curve.points.size(); ++i) series->append(static_cast<double>(i), g->curve.points[i]);
    chart->addSeries(series);
    chart->createDefaultAxes();
    // A nearly flat curve keeps a readable band around it instead of labels that repeat one figure.
    const auto [lo, hi] = std::minmax_element(g->curve.points.begin(), g->curve.points.end());
    // The margin is a tenth of the span, but at least 1 and at least 0.2% of the highest point.
    // Points from 10000 to 10005 give max(0.5, 20.01), so the axis runs from 9979.99 to 10025.01.
    const double pad = std::max((*hi - *lo) * 0.1, std::max(1.0, std::abs(*hi) * 0.002));
    // The points are time buckets, not dates: their numbers would read as a scale.
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) axis->setLabelsVisible(false);
    for (QAbstractAxis* axis : chart->axes(Qt::Vertical)) {
      if (auto* values = qobject_cast<QValueAxis*>(axis)) {
        values->setRange(*lo - pad, *hi + pad);
        // The format follows the visible range. In the example above it is about 45, so whole
        // numbers are enough; from 99 to 100 the margin is 1 and the range 3, which needs two
        // decimals to keep the labels apart.
        values->setLabelFormat(*hi - *lo + 2 * pad >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
      }
    }
    curveState_->setText(qs(T::kGrowth.str(context_.language) + " (" + g->currency + ", " + timeframeText(state.selections.timeframe, lang) + "): " +
                            (g->curve.changePercent >= 0 ? "+" : "") + toStringAsFixed(g->curve.changePercent, 1) + "%"));
  } else {
    curveState_->setText(text(T::kCurveUnavailable));
  }
  QChart* old = chart_->chart();
  chart_->setChart(chart);
  // As in showAllocation, the view gives up the former chart when a new one is set. Each render
  // creates one, so the old one is deleted here.
  delete old;

  const bool positions = state.openPositions > 0;
  rebalance_->setVisible(positions);
  stress_->setVisible(positions);
  allocation_->setVisible(!positions);
  const std::size_t count = g ? g->blotter.size() : 0;
  positionsTab_->setText(text(T::kPositionsTab) + QString::number(state.openPositions) + QStringLiteral(")"));
  tradesTab_->setText(text(T::kTradesTab) + QString::number(count) + QStringLiteral(")"));
  // Anything other than "trades" shows the positions page. The buttons get their checked state
  // from here as well, so after a render exactly one of them is checked, whatever the click itself
  // toggled.
  const bool tradesShown = state.selections.tableTab == "trades";
  positionsTab_->setChecked(!tradesShown);
  tradesTab_->setChecked(tradesShown);
  tables_->setCurrentIndex(tradesShown ? 1 : 0);
  // Needed here as well as on filter changes, since a new state can bring other trades, another
  // currency or another language.
  renderBlotter();

  clearDeskLayout(alertRows_);
  for (const RiskAlert& a : state.alerts) {
    auto* l = deskLabel("riskAlert", alerts_, qs(riskAlertText(a, context_.language)));
    // Red matches warnings, the orange any other severity.
    l->setStyleSheet(a.severity == RiskSeverity::warning ? QStringLiteral("color:#EF4444;") : QStringLiteral("color:#F97316;"));
    alertRows_->addWidget(l);
  }
  if (state.lastRefusal) alertRows_->addWidget(deskLabel("riskRefusal", alerts_, text(T::kRefused) + qs(*state.lastRefusal)));
  // The whole block is hidden when there is neither an alert nor a refusal, so it takes no space
  // on the page.
  alerts_->setVisible(!state.alerts.empty() || state.lastRefusal.has_value());
}

// Filters the selected group's trades and shows the metrics and rows that result. Called on its
// own for a filter change, it leaves chart, cards and pills alone, and the search field keeps its
// focus while typing.
void PortfolioTab::renderBlotter() {
  const DeskCurrencyGroup* g = controller_->state().selected();
  // A copy, because the model keeps its own rows and the controller's state can change
  // independently of them.
  std::vector<DeskTrade> rows = g ? g->blotter : std::vector<DeskTrade>{};
  const FilteredTrades filtered = filterTrades(rows, controller_->filter());
  const TradesMetrics& m = filtered.metrics;
  const std::string c = g && g->currency != kDash ? g->currency : std::string();
  const Language l = context_.language;
  metrics_->setText(qs(T::kClosedVolume.str(l) + (c.empty() ? "" : c + " ") + toStringAsFixed(m.closedVolume, 0) + "  \xC2\xB7  " +
                       T::kNetRealized.str(l) + signedMoney(c, m.netRealizedPnl, 2) + "  \xC2\xB7  " + T::kWinRate.str(l) +
                       toStringAsFixed(m.winRatePercent, 1) + "%  \xC2\xB7  " + T::kProfitFactor.str(l) + toStringAsFixed(m.profitFactor, 2) +
                       "  \xC2\xB7  " + T::kAverageTrade.str(l) + signedMoney(c, m.averageTradePnl, 2)));
  // The rows move into the model only now, after filtering. The order refers to positions in
  // exactly this vector, so neither may be changed between the two steps.
  model_->reset(std::move(rows), filtered.order);
}

// Copies the selection, figures and trades into the input, so the export keeps describing the
// moment it was opened even if the desk refreshes meanwhile. The trades are the group's full
// blotter; the table's search, side and outcome filters do not narrow them. The dialog is returned
// unopened and deletes itself on closing.
PortfolioAuditExportDialog* PortfolioTab::openAuditExport() {
  const PortfolioDeskState& state = controller_->state();
  const DeskCurrencyGroup* g = state.selected();
  AuditLedgerInput input;
  input.accountFilter = state.selections.accountFilter;
  input.timeframe = state.selections.timeframe;
  if (g != nullptr) {
    input.currency = g->currency;
    input.figures = g->figures;
    input.trades = g->blotter;
  }
  auto* dialog = new PortfolioAuditExportDialog(std::move(input), hooks_.now, context_.language, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  return dialog;
}

PortfolioRebalanceDialog* PortfolioTab::openRebalance() {
  const DeskCurrencyGroup* g = controller_->state().selected();
  // A missing group or a group without a net liquidation value gives a NAV of 0.
  auto* d = new PortfolioRebalanceDialog({{"Cash & Reserves", 100}}, g ? g->figures.netLiquidationValue.value_or(0) : 0, context_.language, this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  return d;
}

PortfolioStressDialog* PortfolioTab::openStress() {
  const DeskCurrencyGroup* g = controller_->state().selected();
  auto* d = new PortfolioStressDialog({}, g ? g->figures.netLiquidationValue.value_or(0) : 0, context_.language, this);
  // Deletes the dialog on closing, so the returned pointer must not be kept beyond that.
  d->setAttribute(Qt::WA_DeleteOnClose);
  return d;
}

}  // namespace zedevid
