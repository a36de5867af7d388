/*
 * Shows a backtest report on five tab pages, each filled with cards only when it is first needed.
 * The setters store what they are given and let render() decide what is visible; render() then has
 * buildPage fill the current page. A page is dropped by clearing its built_ flag together with its
 * layout, and the next render that needs it builds it anew. The controller for exports and the
 * Monte Carlo run is made on first use, and its state changes come back through onState to the
 * message bar and the Monte Carlo card.
 */
#include "app/features/workspace/presentation/strategy_report_panel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/workspace/domain/workspace_texts.h"

namespace zedevid {

namespace {

namespace wsc = workspace_texts;

QPushButton* headerButton(const char* name, const QString& glyph, QWidget* parent) {
  auto* b = new QPushButton(glyph, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setFixedSize(32, 32);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// takeAt hands the item over, so it is deleted here. The widgets belong to the page body and not
// to the layout: deleting layouts alone would leave them on screen. They are hidden at once
// because deleteLater waits for the event loop. Nested layouts are emptied first, then deleted as
// items themselves.
void clearPage(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // A button of the old page may be the sender of what replaces it.
      w->hide();
      w->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clearPage(inner);
    }
    delete item;
  }
}

// A live chart simulates again on every candle; a report of the same closed trades is the same
// report, and what was worked out from it (a Monte Carlo result) still holds.
bool sameClosedTrades(const BacktestReport& a, const BacktestReport& b) {
  // The same vector needs no comparison of its elements.
  if (&a.trades() == &b.trades()) return true;
  // Equal trades on another starting capital are a different report. The size test also keeps the
  // index below valid for both lists.
  if (a.initialCapital() != b.initialCapital() || a.trades().size() != b.trades().size()) return false;
  for (std::size_t i = 0; i < a.trades().size(); ++i) {
    const Trade& x = a.trades()[i];
    const Trade& y = b.trades()[i];
    // Compared position by position and exactly: the same trades in another order count as
    // different.
    if (x.id != y.id || x.openTime != y.openTime || x.closeTime != y.closeTime || x.closePrice != y.closePrice ||
        x.profit != y.profit) {
      return false;
    }
  }
  return true;
}

// In the order of ReportTab, whose values index the tabs, the pages and built_. Index 1 names the
// tab reportTabChart and its page reportTabChartPage.
constexpr const char* kTabNames[] = {"reportTabOverview", "reportTabChart", "reportTabTca", "reportTabJournal",
                                     "reportTabMonteCarlo"};

}  // namespace

// Builds every widget once, mostly without text, which applyContext supplies. The cards and the
// controller are not made here; only their factories are kept.
StrategyReportWidget::StrategyReportWidget(BottomPanelCommands commands, std::function<void()> onClose, ReportCardFactories cards,
                                           QWidget* parent, ControllerFactory controller)
    : QWidget(parent), commands_(std::move(commands)), onClose_(std::move(onClose)), cards_(std::move(cards)),
      makeController_(std::move(controller)) {
  setObjectName(QStringLiteral("strategyReportPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The header is exactly as tall as a minimised panel.
  auto* header = new QWidget(this);
  header_ = header;
  header->setObjectName(QStringLiteral("strategyReportHeader"));
  header->setFixedHeight(static_cast<int>(kBottomPanelHeaderHeight) - static_cast<int>(kPanelGrabStrip));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 0, 8, 0);
  row->setSpacing(4);
  title_ = roleLabel(TextStyle::titleSmall, "strategyReportTitle", header);
  row->addWidget(title_);
  // The tabs scroll sideways when the header is narrower than they are.
  tabStrip_ = new QScrollArea(header);
  tabStrip_->setObjectName(QStringLiteral("strategyReportTabs"));
  tabStrip_->setFrameShape(QFrame::NoFrame);
  tabStrip_->setWidgetResizable(true);
  tabStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* tabHost = new QWidget(tabStrip_);
  auto* tabRow = new QHBoxLayout(tabHost);
  tabRow->setContentsMargins(8, 0, 0, 0);
  tabRow->setSpacing(2);
  for (int i = 0; i < 5; ++i) {
    auto* tab = new QPushButton(tabHost);
    tab->setObjectName(QString::fromLatin1(kTabNames[i]));
    // A click toggles a checkable button by itself. There is no button group: render() sets all
    // five again, so a click on the current tab leaves it checked.
    tab->setCheckable(true);
    tab->setFlat(true);
    tab->setCursor(Qt::PointingHandCursor);
    tabRow->addWidget(tab);
    tabs_.push_back(tab);
    // The index is captured by value, so each button keeps its own.
    connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(static_cast<ReportTab>(i)); });
  }
  tabRow->addStretch(1);
  tabStrip_->setWidget(tabHost);
  row->addWidget(tabStrip_, 1);
  export_ = new QToolButton(header);
  export_->setObjectName(QStringLiteral("strategyReportExport"));
  export_->setText(QStringLiteral("⤓"));
  export_->setFixedSize(32, 32);
  export_->setAutoRaise(true);
  // A click opens the menu at once; the button has no action of its own.
  export_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(export_);
  menu->setObjectName(QStringLiteral("strategyReportExportMenu"));
  exportCsv_ = menu->addAction(QString());
  exportCsv_->setObjectName(QStringLiteral("exportCsvJournal"));
  exportJson_ = menu->addAction(QString());
  exportJson_->setObjectName(QStringLiteral("exportAuditBundle"));
  export_->setMenu(menu);
  connect(exportCsv_, &QAction::triggered, this, [this] { exportJournal(); });
  connect(exportJson_, &QAction::triggered, this, [this] { exportAuditBundle(); });
  row->addWidget(export_);
  minimize_ = headerButton("strategyReportMinimize", QStringLiteral("—"), header);
  maximize_ = headerButton("strategyReportMaximize", QStringLiteral("□"), header);
  restore_ = headerButton("strategyReportRestore", QStringLiteral("❐"), header);
  close_ = headerButton("strategyReportClose", QStringLiteral("✕"), header);
  for (auto* b : {minimize_, maximize_, restore_, close_}) row->addWidget(b);
  column->addWidget(header);
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("strategyReportDivider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  empty_ = roleLabel(TextStyle::bodyMedium, "strategyReportEmpty", this);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  column->addWidget(empty_, 1);
  runStrategy_ = new QPushButton(this);
  runStrategy_->setObjectName(QStringLiteral("runStrategyReport"));
  runStrategy_->setCursor(Qt::PointingHandCursor);
  QObject::connect(runStrategy_, &QPushButton::clicked, this, [this] {
    // Read at the click, so a callback set later by setOnRunStrategy is the one that runs.
    if (run_) run_();
  });
  column->addWidget(runStrategy_, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("strategyReportPages"));
  for (int i = 0; i < 5; ++i) {
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(QString::fromLatin1(kTabNames[i]) + QStringLiteral("Page"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No sideways scrolling: the cards have to fit the page's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    scroll->setWidget(body);
    pages_->addWidget(scroll);
    // Stored at the tab's index. buildPage finds the page body again as this layout's parent
    // widget.
    pageLayouts_.push_back(layout);
  }
  column->addWidget(pages_, 1);

  // The buttons only send commands and do not touch panel_; the resulting state has to come in
  // through setPanelState.
  connect(minimize_, &QPushButton::clicked, this, [this] {
    if (commands_.onMinimize) commands_.onMinimize();
  });
  connect(maximize_, &QPushButton::clicked, this, [this] {
    if (commands_.onMaximize) commands_.onMaximize();
  });
  connect(restore_, &QPushButton::clicked, this, [this] {
    if (commands_.onRestore) commands_.onRestore();
  });
  connect(close_, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  // No report yet, so this shows the empty text and hides the pages.
  render();
}

// Closed while all members still exist, so that no state change reaches a widget half torn down.
StrategyReportWidget::~StrategyReportWidget() { controllerChanges_.close(); }

void StrategyReportWidget::setHeaderShown(bool shown) {
  // In a sheet only the tabs stay: the sheet has the title and the close button.
  mobile_ = !shown;
  render();
}

void StrategyReportWidget::setOnRunStrategy(std::function<void()> run) {
  run_ = std::move(run);
  // The run button is visible only with a callback, so its visibility is worked out again.
  render();
}

// Minimising hides the pages but keeps them built, so restoring shows the same cards.
void StrategyReportWidget::setPanelState(const BottomPanelState& state) {
  panel_ = state;
  render();
}

void StrategyReportWidget::showReport(const std::optional<BacktestReport>& report, const BacktestAuditMetadata& provenance,
                                      std::vector<Trade> openTrades) {
  // Same means neither side has a report, or both have one with the same closed trades. The order
  // of the tests matters: report_ is dereferenced only after both are known to be present.
  const bool same = report.has_value() == (report_ != nullptr) && (!report || sameClosedTrades(*report, *report_));
  // Taken even for the same report, so an audit export uses the newest provenance.
  provenance_ = provenance;
  if (same) return;
  // One shared, constant copy serves the cards and the controller.
  report_ = report ? std::make_shared<const BacktestReport>(*report) : nullptr;
  openTrades_ = std::move(openTrades);
  // The old cards go before the controller drops the old run's result.
  for (bool& b : built_) b = false;
  // Emptied before its widget is deleted below, so a state change from the controller cannot call
  // into a card that is going away.
  monteCarlo_ = {};
  for (QVBoxLayout* layout : pageLayouts_) clearPage(layout);
  // A controller not made yet misses nothing: ensureController gives it report_.
  if (controller_) controller_->setReport(report_);
  render();
}

// The order matters: the subscription is closed first, then the controller goes, and showReport
// then finds none to pass the empty report to. A later export or Monte Carlo run makes a new
// controller.
void StrategyReportWidget::release() {
  controllerChanges_.close();
  controller_.reset();
  lastState_ = {};
  showReport(std::nullopt);
}

// Returns null if there is no factory or the factory gives nothing; callers test for that, and the
// next call tries again.
StrategyReportController* StrategyReportWidget::ensureController() {
  if (!controller_ && makeController_) {
    controller_ = makeController_();
    if (controller_) {
      // The report is set and the state read before listening starts. What setReport changes is
      // thus the baseline in lastState_, not news that onState would show.
      controller_->setReport(report_);
      lastState_ = controller_->state();
      // The returned subscription has to be kept: closing it is how the destructor and release()
      // stop the calls.
      controllerChanges_ = controller_->onChanged().listen([this](const StrategyReportState& s) { onState(s); });
    }
  }
  return controller_.get();
}

void StrategyReportWidget::exportJournal() {
  // Nothing to export, so no controller is made either.
  if (!report_) return;
  if (StrategyReportController* c = ensureController()) c->exportTradeJournalCsv();
}

void StrategyReportWidget::exportAuditBundle() {
  if (!report_) return;
  if (StrategyReportController* c = ensureController()) c->exportAuditBundleJson(provenance_);
}

void StrategyReportWidget::onState(const StrategyReportState& state) {
  // A copy, because lastState_ is overwritten on the next line and both are compared below.
  const StrategyReportState before = lastState_;
  lastState_ = state;
  // Each export clears both first, so a second equal outcome shows again.
  if (state.successMessage && state.successMessage != before.successMessage) showMessage(*state.successMessage, false);
  if (state.errorMessage && state.errorMessage != before.errorMessage) showMessage(*state.errorMessage, true);
  // show is empty until the Monte Carlo page is built and after pages are dropped; buildPage then
  // passes the current result itself. Changes to other parts of the state do not touch the card.
  if (monteCarlo_.show && (state.monteCarloResult != before.monteCarloResult ||
                           state.isRunningMonteCarlo != before.isRunningMonteCarlo)) {
    monteCarlo_.show(state.monteCarloResult, state.isRunningMonteCarlo);
  }
}

// A label floating over the whole window, in no layout. It belongs to the window, so it does not
// go when this panel is hidden.
void StrategyReportWidget::showMessage(const std::string& text, bool error) {
  QWidget* host = window();
  auto* bar = new QLabel(qs(wsc::localizedReportMessage(text, context_.language)), host);
  bar->setObjectName(QStringLiteral("strategyReportMessage"));
  bar->setProperty("error", error);
  bar->setWordWrap(true);
  const AppThemeStyle* s = context_.style;
  // Fixed colours stand in until a context has brought a style.
  const QString background = s != nullptr ? toQColor(error ? s->error : s->success).name()
                                           : QString::fromLatin1(error ? "#EF4444" : "#10B981");
  bar->setStyleSheet(QStringLiteral("QLabel#strategyReportMessage { background: %1; color: white; border-radius: 8px; padding: 12px 16px; }")
                         .arg(background));
  // At most 560 wide with 16 free on each side: a window of 1200 gives 560, one of 400 gives 368,
  // and one under 32 gives 0 rather than a negative width.
  bar->setFixedWidth(std::max(std::min(host->width() - 32, 560), 0));
  // After the width is fixed, so the height fits the wrapped text, and before the move, which
  // needs the final size. In a window of 1200 a bar of 560 then starts at 320, with 24 free below
  // it.
  bar->adjustSize();
  bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - 24);
  bar->show();
  bar->raise();
  // The bar is the timer's context object: if the window is destroyed earlier, the bar goes with
  // it and the call does not happen.
  QTimer::singleShot(4000, bar, [bar] { bar->deleteLater(); });
}

void StrategyReportWidget::selectTab(ReportTab tab) {
  tab_ = tab;
  render();
}

// Measures the window and not this widget, so a narrow panel in a wide window still gets two
// columns.
bool StrategyReportWidget::wideWindow() const { return window()->width() >= kReportTwoColumnMinWidth; }

void StrategyReportWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The overview's columns follow the window's width.
  if (built_[0] && wideWindow() != twoColumns_) {
    built_[0] = false;
    clearPage(pageLayouts_[0]);
    // Builds the overview again only if it is the tab on show; otherwise it waits until it is
    // selected.
    render();
  }
}

// Fills a page once per report and language; later calls return at once until the flag is cleared.
void StrategyReportWidget::buildPage(ReportTab tab) {
  const int index = static_cast<int>(tab);
  if (built_[index] || !report_) return;
  // Set before the cards are made, so a render during the building does not start the same page
  // twice.
  built_[index] = true;
  QVBoxLayout* page = pageLayouts_[static_cast<std::size_t>(index)];
  QWidget* parent = page->parentWidget();
  const ReportCardInput in{report_, context_.language};
  // An empty factory or a null card leaves its place out; the other cards still follow.
  auto add = [&](const std::function<QWidget*(const ReportCardInput&, QWidget*)>& make, QLayout* into) {
    if (!make) return;
    if (QWidget* card = make(in, parent)) into->addWidget(card);
  };
  // jump_ is tested when a trade is chosen, not when the card is built, so it may be set later.
  auto jump = [this](const Trade& trade) {
    if (jump_) jump_(trade.openTime);
  };
  switch (tab) {
    case ReportTab::overview: {
      add(cards_.keyFigures, page);
      // Remembered for resizeEvent, which compares it with the window's current width.
      twoColumns_ = wideWindow();
      auto* left = new QVBoxLayout();
      auto* right = new QVBoxLayout();
      for (auto* c : {left, right}) c->setSpacing(16);
      add(cards_.equity, left);
      add(cards_.drawdown, left);
      add(cards_.stats, left);
      // In one column the trade log follows the statistics instead of standing beside them.
      QVBoxLayout* logInto = twoColumns_ ? right : left;
      if (cards_.tradeLog) {
        if (QWidget* log = cards_.tradeLog(in, openTrades_, jump, parent)) logInto->addWidget(log);
      }
      if (twoColumns_) {
        // Keeps the log at the top when the left column is taller.
        right->addStretch(1);
        auto* columns = new QHBoxLayout();
        columns->setSpacing(16);
        // Shares of 58 and 42: of 1000 pixels, 16 go to the gap, and about 571 and 413 are left
        // for the columns as far as the cards' minimum widths allow.
        columns->addLayout(left, 58);
        columns->addLayout(right, 42);
        page->addLayout(columns);
      } else {
        // Empty here, as the log went to the left column, and never added to a parent that would
        // delete it.
        delete right;
        page->addLayout(left);
      }
      break;
    }
    case ReportTab::chart:
      // The same factories as on the overview, but called again: a widget has one parent, so each
      // page needs its own card.
      add(cards_.equity, page);
      add(cards_.drawdown, page);
      break;
    case ReportTab::tca:
      add(cards_.stats, page);
      break;
    case ReportTab::journal: {
      const Language l = context_.language;
      // The export bar needs closed trades; the log below is added without them too.
      if (!report_->trades().empty()) {
        auto* bar = new QFrame(parent);
        bar->setObjectName(QStringLiteral("journalExportBar"));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(12, 8, 12, 8);
        auto* badge = new QLabel(QStringLiteral("✔"), bar);
        badge->setObjectName(QStringLiteral("journalExportBadge"));
        row->addWidget(badge);
        row->addWidget(roleLabel(TextStyle::labelLarge, "journalExportLabel", bar), 1);
        // Item 0 is the badge and item 1 the label added just above; another widget put before it
        // would break the cast.
        static_cast<QLabel*>(row->itemAt(1)->widget())->setText(qs(wsc::kAuditExport.str(l)));
        auto* csv = new QPushButton(qs(wsc::kExportCsvJournal.str(l)), bar);
        csv->setObjectName(QStringLiteral("journalExportCsv"));
        auto* json = new QPushButton(qs(wsc::kExportAuditBundle.str(l)), bar);
        json->setObjectName(QStringLiteral("journalExportAudit"));
        json->setDefault(true);
        connect(csv, &QPushButton::clicked, this, [this] { exportJournal(); });
        connect(json, &QPushButton::clicked, this, [this] { exportAuditBundle(); });
        row->addWidget(csv);
        row->addWidget(json);
        page->addWidget(bar);
      }
      if (cards_.tradeLog) {
        if (QWidget* log = cards_.tradeLog(in, openTrades_, jump, parent)) page->addWidget(log);
      }
      break;
    }
    case ReportTab::monteCarlo:
      if (cards_.monteCarlo) {
        // The controller is made when a run is asked for, not when the page is opened.
        monteCarlo_ = cards_.monteCarlo(in, [this] {
          if (StrategyReportController* c = ensureController()) c->runMonteCarlo();
        }, parent);
        if (monteCarlo_.widget != nullptr) page->addWidget(monteCarlo_.widget);
        // A page built again shows the result the controller still holds, or the run in progress.
        // Without a controller it starts with no result and not running.
        if (monteCarlo_.show) monteCarlo_.show(controller_ ? controller_->state().monteCarloResult : nullptr,
                                               controller_ && controller_->state().isRunningMonteCarlo);
      }
      break;
  }
  // Takes up the spare height, so that a few cards stay at the top and are not stretched.
  page->addStretch(1);
}

void StrategyReportWidget::applyContext(const ScreenContext& context) {
  // Compared before context_ is replaced; afterwards both would be equal.
  const bool languageChanged = context.language != context_.language;
  context_ = context;
  const Language l = context.language;
  title_->setText(qs(wsc::kReportTitle.str(l)));
  minimize_->setToolTip(qs(wsc::kMinimize.str(l)));
  maximize_->setToolTip(qs(wsc::kMaximize.str(l)));
  restore_->setToolTip(qs(wsc::kRestoreReport.str(l)));
  close_->setToolTip(qs(wsc::kCloseReport.str(l)));
  export_->setToolTip(qs(wsc::kAuditExport.str(l)));
  exportCsv_->setText(qs(wsc::kExportCsvJournal.str(l)));
  exportJson_->setText(qs(wsc::kExportAuditBundle.str(l)));
  // "&" is a button's mnemonic mark: doubled, it shows as itself.
  for (int i = 0; i < 5; ++i) {
    tabs_[static_cast<std::size_t>(i)]->setText(qs(wsc::kReportTabs[i].str(l)).replace(QLatin1Char('&'), QStringLiteral("&&")));
  }
  tabStrip_->setFixedHeight(tabs_.front()->sizeHint().height() + 4);
  empty_->setText(qs(wsc::kNoReport.str(l)));
  runStrategy_->setText(qs(wsc::kRunStrategy.str(l)));
  if (context.style != nullptr) {
    const AppThemeStyle& s = *context.style;
    // Without this the palette's window colour would not be painted behind the panel.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(s.surface));
    setPalette(p);
    const QString buttons = QStringLiteral(
                                "QPushButton, QToolButton { color: %1; background: transparent; border: none; border-radius: 6px; padding: 0; font-size: 15px; }"
                                " QPushButton:hover, QToolButton:hover { background: %2; }"
                                " QToolButton::menu-indicator { image: none; }")
                                .arg(toQColor(s.onSurfaceVariant).name(), toQColor(s.surfaceContainerHigh).name());
    for (auto* b : {minimize_, maximize_, restore_, close_}) b->setStyleSheet(buttons);
    export_->setStyleSheet(buttons);
    const QString tabs = QStringLiteral(
                             "QPushButton { color: %1; background: transparent; border: none; border-radius: 6px; padding: 4px 10px; }"
                             " QPushButton:checked { color: %2; background: %3; font-weight: 600; }")
                             .arg(toQColor(s.onSurfaceVariant).name(), toQColor(s.primary).name(),
                                  toQColor(s.surfaceContainerHigh).name());
    for (auto* t : tabs_) t->setStyleSheet(tabs);
    // The selector reaches the scroll area, its viewport and the tab host, so the panel's surface
    // shows through all three.
    tabStrip_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  }
  // Cards receive the language only when they are built, so all pages are dropped. A Monte Carlo
  // result survives in the controller and is shown again by buildPage. A change of style alone
  // keeps the cards.
  if (languageChanged) {
    for (bool& b : built_) b = false;
    monteCarlo_ = {};
    for (QVBoxLayout* layout : pageLayouts_) clearPage(layout);
  }
  render();
}

// The visible parts follow from four things: the report, the panel state, mobile_ and run_. It may
// be called at any time, since a page already built is left as it is.
void StrategyReportWidget::render() {
  const bool open = !panel_.isMinimized;
  // Tabs, export and pages need a report and a panel that is not minimised.
  const bool full = report_ != nullptr && open;
  // On the desktop: the title always; in a sheet only without tabs to show, and then the sheet's.
  header_->setVisible(!mobile_ || full);
  title_->setVisible(!mobile_);
  tabStrip_->setVisible(full);
  export_->setVisible(full && !mobile_);
  // Minimise and maximise show only at normal size; in the two other states restore takes their
  // place.
  minimize_->setVisible(!mobile_ && !panel_.isMinimized && !panel_.isMaximized);
  maximize_->setVisible(!mobile_ && !panel_.isMinimized && !panel_.isMaximized);
  restore_->setVisible(!mobile_ && (panel_.isMinimized || panel_.isMaximized));
  restore_->setText(panel_.isMinimized ? QStringLiteral("⌃") : QStringLiteral("❐"));
  close_->setVisible(!mobile_);
  for (int i = 0; i < 5; ++i) tabs_[static_cast<std::size_t>(i)]->setChecked(i == static_cast<int>(tab_));
  empty_->setVisible(open && !report_);
  runStrategy_->setVisible(open && !report_ && run_ != nullptr);
  pages_->setVisible(full);
  if (full) {
    // Built before it is switched to, and only while the pages are visible: a report arriving in a
    // minimised panel costs no cards until the panel opens.
    buildPage(tab_);
    pages_->setCurrentIndex(static_cast<int>(tab_));
  }
}

}  // namespace zedevid
