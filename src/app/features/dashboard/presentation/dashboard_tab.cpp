/*
 * Builds the account overview page and redraws it from one shared account snapshot. The
 * constructor lays out all the widgets once, then subscribes to snapshots, mode changes and
 * command requests. A new snapshot, a mode change or a new language leads to refreshAll(), which
 * fills the figures and calls the render methods for accounts, curve, deals, switches and
 * strategies. User actions go to the injected services, and their answers come back as a timed
 * message and a redraw. Those callbacks test the shared `alive_` flag before they touch a member,
 * because an answer can arrive after the tab is gone.
 */
#include "app/features/dashboard/presentation/dashboard_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cstdio>

#include "app/core/widgets/qt_text.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/dashboard/presentation/dashboard_texts.h"
#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

namespace dbt = dashboard_texts;

// The demo and the live account of one broker get different keys. The key names the switch's map
// entry and the widgets of the row, and renderSwitches() joins the keys to notice that the
// accounts have changed.
std::string accountKeyName(SupportedBroker broker, bool isDemo) {
  return std::string(enumName(broker)) + (isDemo ? "_demo" : "_live");
}

// Converts to UTC first, so a deal reads the same in every time zone. The fields are padded with
// zeros, as in "2024-03-05 07:09": 16 characters and the terminator, which fit the buffer.
std::string minuteText(const DateTime& t) {
  const auto f = t.toUtc().fields();
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", f.year, f.month, f.day, f.hour, f.minute);
  return buffer;
}

QPushButton* chip(const QString& name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setCheckable(true);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// "2 of 3 paused" in the screen's language.
std::string summaryText(const SafetyReport& report, const Tr& verb, Language l) {
  return std::to_string(report.succeeded) + dbt::kOf.str(l) + std::to_string(report.total) + " " + verb.str(l);
}

// A runner's line of the liquidation ("<strategy>: stopped") with its outcome in the screen's
// language; a reason the runner gave stays as it wrote it.
std::string runnerLineText(const std::string& line, Language l) {
  const std::string stopped = ": stopped";
  // The line must be longer than the suffix, so a bare ": stopped" without a strategy name stays
  // as it is. "Grid: stopped" has 13 characters and the suffix 9, so the first 4, "Grid", are kept
  // and the outcome is translated.
  if (line.size() > stopped.size() && line.compare(line.size() - stopped.size(), stopped.size(), stopped) == 0) {
    return line.substr(0, line.size() - stopped.size()) + ": " + dbt::kRunnerStopped.str(l);
  }
  return line;
}

// Turns a window's name into its earliest moment. "1M" is a fixed 30 days, not a calendar month.
// "ALL" matches none of the names and gives none, which stands for no start.
std::optional<DateTime> windowStart(const std::string& window, DateTime now) {
  if (window == "24H") return now.subtract(hours(24));
  if (window == "7D") return now.subtract(days(7));
  if (window == "1M") return now.subtract(days(30));
  return std::nullopt;
}

}  // namespace

// The button runs `confirmed` through the hold, not through a click: pressing starts the hold and
// releasing ends it. Both handlers change the hold first and redraw second, so the text shows the
// new state at once.
SafetyHoldButton::SafetyHoldButton(EventLoop& loop, std::function<void()> confirmed, QWidget* parent)
    : QPushButton(parent), hold_(loop, std::move(confirmed)), ticker_(new QTimer(this)) {
  setMinimumHeight(60);
  setCursor(Qt::PointingHandCursor);
  // The timer only redraws the progress; the hold itself is timed on the loop's clock.
  ticker_->setInterval(50);
  connect(ticker_, &QTimer::timeout, this, [this] {
    refresh();
    // Releasing the button early lets the next tick stop the timer. The timer goes on while the
    // hold counts as triggered, so the text still follows the hold when that state ends.
    if (!hold_.holding() && !hold_.triggered()) ticker_->stop();
  });
  connect(this, &QPushButton::pressed, this, [this] {
    hold_.press();
    ticker_->start();
    refresh();
  });
  connect(this, &QPushButton::released, this, [this] {
    hold_.release();
    refresh();
  });
}

// Stores all five texts and redraws from the hold's current state, so a change of language during
// a hold replaces the words without disturbing the hold.
void SafetyHoldButton::setTexts(QString title, QString subtitle, QString hold, QString holding, QString executed) {
  title_ = std::move(title);
  subtitle_ = std::move(subtitle);
  holdText_ = std::move(hold);
  holdingText_ = std::move(holding);
  executedText_ = std::move(executed);
  refresh();
}

// The triggered state is tested first, so it wins over holding. The percentage is cut, not
// rounded: a progress of 0.576 shows as 57%.
void SafetyHoldButton::refresh() {
  if (hold_.triggered()) {
    setText(executedText_);
  } else if (hold_.holding()) {
    setText(holdingText_ + QStringLiteral("  ") + QString::number(static_cast<int>(hold_.progress() * 100)) + QStringLiteral("%"));
  } else {
    // Two lines: a long subtitle beside the title would widen the whole page in French or Russian.
    setText(title_ + QStringLiteral("   [") + holdText_ + QStringLiteral("]\n") + subtitle_);
  }
}

// The widgets are created before any service is followed, because the callbacks registered at the
// end write straight into them. Optional services are null pointers or empty functions, and the
// parts that depend on them are hidden, left out or do nothing.
DashboardTab::DashboardTab(DashboardDeps deps, QWidget* parent) : Screen(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("dashboardTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(24);

  heading_ = roleLabel(TextStyle::headlineMedium, "dashboardHeading", content);
  subheading_ = roleLabel(TextStyle::labelMuted, "dashboardSubheading", content);
  column->addWidget(heading_);
  column->addWidget(subheading_);
  auto* bannerRow = new QHBoxLayout();
  banner_ = roleLabel(TextStyle::bodyMedium, "tradingModeBanner", content);
  bannerRow->addWidget(banner_, 1);
  liveMode_ = new QCheckBox(content);
  liveMode_->setObjectName(QStringLiteral("liveMode"));
  bannerRow->addWidget(liveMode_);
  column->addLayout(bannerRow);
  liveMode_->setVisible(deps_.mode != nullptr);
  // The handler listens to `clicked`, which only the user causes. refreshAll() sets the box from
  // the real mode, and that must not count as a new request.
  connect(liveMode_, &QCheckBox::clicked, this, [this](bool on) { requestMode(on); });
  // The returned subscription is kept in a member so that the tab goes on hearing changes of the
  // mode, also those made elsewhere.
  if (deps_.mode) modeChanges_ = deps_.mode->onChanged().listen([this](const bool&) { refreshAll(); });
  message_ = roleLabel(TextStyle::bodyMedium, "dashboardMessage", content);
  message_->hide();
  column->addWidget(message_);
  messageTimer_ = new QTimer(this);
  // A single shot hides the message once. showMessage() starts the timer again each time, so a
  // newer message gets its full six seconds.
  messageTimer_->setSingleShot(true);
  messageTimer_->setInterval(6000);
  connect(messageTimer_, &QTimer::timeout, message_, &QWidget::hide);

  // The four figures, each one total per currency.
  totals_ = roleLabel(TextStyle::titleMedium, "accountTotals", content);
  totals_->setWordWrap(true);
  column->addWidget(totals_);
  auto* noteRow = new QHBoxLayout();
  totalsNote_ = roleLabel(TextStyle::labelMuted, "accountTotalsNote", content);
  totalsNote_->setWordWrap(true);
  noteRow->addWidget(totalsNote_, 1);
  linkBroker_ = new QPushButton(content);
  linkBroker_->setObjectName(QStringLiteral("linkBroker"));
  linkBroker_->setCursor(Qt::PointingHandCursor);
  connect(linkBroker_, &QPushButton::clicked, this, [this] {
    if (deps_.go) deps_.go("/broker-integration");
  });
  noteRow->addWidget(linkBroker_, 0, Qt::AlignTop);
  column->addLayout(noteRow);
  auto* cards = new QHBoxLayout();
  // These names are the keys of `cards_`. buildTexts() and refreshAll() look the cards up by the
  // same strings, so a card renamed here must be renamed there too.
  for (const char* name : {"totalBalance", "totalPl", "equityMargin", "availableFunds"}) {
    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("statCard"));
    auto* l = new QVBoxLayout(card);
    auto* label = roleLabel(TextStyle::labelMuted, QString::fromLatin1(name) + QStringLiteral("Label"), card);
    auto* value = roleLabel(TextStyle::titleLarge, name, card);
    // Two currencies side by side may not fit a quarter of the row: they wrap at the dot.
    value->setWordWrap(true);
    auto* note = roleLabel(TextStyle::labelMuted, QString::fromLatin1(name) + QStringLiteral("Note"), card);
    note->setWordWrap(true);
    l->addWidget(label);
    l->addWidget(value);
    l->addWidget(note);
    l->addStretch(1);
    cards->addWidget(card, 1);
    cards_[name] = {label, value};
    cardNotes_[name] = note;
  }
  column->addLayout(cards);

  auto* body = new QHBoxLayout();
  body->setSpacing(32);
  auto* left = new QVBoxLayout();
  auto* right = new QVBoxLayout();
  body->addLayout(left, 7);
  body->addLayout(right, 3);
  column->addLayout(body);

  // The equity curve.
  auto* curveCard = new QFrame(content);
  curveCard->setObjectName(QStringLiteral("equityCurveCard"));
  auto* cl = new QVBoxLayout(curveCard);
  auto* curveHead = new QHBoxLayout();
  curveTitle_ = roleLabel(TextStyle::cardTitle, "curveTitle", curveCard);
  curveHead->addWidget(curveTitle_, 1);
  curveCurrency_ = new QComboBox(curveCard);
  curveCurrency_->setObjectName(QStringLiteral("curveCurrency"));
  curveHead->addWidget(curveCurrency_);
  for (const char* tf : {"24H", "7D", "1M", "ALL", "YTD"}) {
    auto* b = chip(QStringLiteral("curve_") + QString::fromLatin1(tf), curveCard);
    // `tf` points to a string literal, which lives as long as the program, so the handler may keep
    // the pointer after the loop has ended.
    connect(b, &QPushButton::clicked, this, [this, tf] {
      curveTimeframe_ = tf;
      renderCurve();
    });
    curveChips_[tf] = b;
    curveHead->addWidget(b);
  }
  cl->addLayout(curveHead);
  auto* valueRow = new QHBoxLayout();
  curveValue_ = roleLabel(TextStyle::heroValue, "curveValue", curveCard);
  curveChange_ = roleLabel(TextStyle::badgeSuccess, "curveChange", curveCard);
  valueRow->addWidget(curveValue_);
  valueRow->addWidget(curveChange_);
  valueRow->addStretch(1);
  cl->addLayout(valueRow);
  curveUnavailable_ = roleLabel(TextStyle::labelMuted, "curveUnavailable", curveCard);
  cl->addWidget(curveUnavailable_);
  curveView_ = new QChartView(curveCard);
  curveView_->setObjectName(QStringLiteral("equityCurve"));
  curveView_->setRenderHint(QPainter::Antialiasing);
  curveView_->setMinimumHeight(220);
  cl->addWidget(curveView_);
  // renderCurve() also refills this box, so it blocks the box's signals while it does; otherwise
  // it would call itself through this connection.
  connect(curveCurrency_, &QComboBox::currentIndexChanged, this, [this] { renderCurve(); });
  left->addWidget(curveCard);

  // Every deal of the window, page by page.
  auto* tradesCard = new QFrame(content);
  tradesCard->setObjectName(QStringLiteral("recentTradesCard"));
  auto* tl = new QVBoxLayout(tradesCard);
  auto* tradesHead = new QHBoxLayout();
  tradesTitle_ = roleLabel(TextStyle::cardTitle, "recentTradesTitle", tradesCard);
  tradesHead->addWidget(tradesTitle_, 1);
  for (const char* w : {"24H", "7D", "1M", "ALL"}) {
    auto* b = chip(QStringLiteral("tradesWindow_") + QString::fromLatin1(w), tradesCard);
    connect(b, &QPushButton::clicked, this, [this, w] {
      tradesWindow_ = w;
      // A page number belongs to one window. Another window starts at its first page again.
      page_ = 0;
      renderDeals();
    });
    tradeWindows_[w] = b;
    tradesHead->addWidget(b);
  }
  tl->addLayout(tradesHead);
  trades_ = new QTableWidget(0, 8, tradesCard);
  trades_->setObjectName(QStringLiteral("recentTrades"));
  trades_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trades_->setSelectionMode(QAbstractItemView::NoSelection);
  trades_->verticalHeader()->hide();
  // Each column as wide as what it shows (a scroll bar when they outgrow the card), never cut short.
  trades_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  trades_->horizontalHeader()->setStretchLastSection(true);
  trades_->setMinimumHeight(260);
  tl->addWidget(trades_);
  tradesEmpty_ = roleLabel(TextStyle::labelMuted, "tradesEmpty", tradesCard);
  tl->addWidget(tradesEmpty_);
  auto* pager = new QHBoxLayout();
  tradesPrev_ = new QPushButton(QStringLiteral("\u2039"), tradesCard);
  tradesPrev_->setObjectName(QStringLiteral("tradesPrev"));
  tradesNext_ = new QPushButton(QStringLiteral("\u203a"), tradesCard);
  tradesNext_->setObjectName(QStringLiteral("tradesNext"));
  tradesPage_ = roleLabel(TextStyle::labelMuted, "tradesPage", tradesCard);
  connect(tradesPrev_, &QPushButton::clicked, this, [this] {
    if (page_ > 0) --page_;
    renderDeals();
  });
  // The number is raised without a check here, because renderDeals() clamps it to the last page
  // and disables the button there.
  connect(tradesNext_, &QPushButton::clicked, this, [this] {
    ++page_;
    renderDeals();
  });
  pager->addWidget(tradesPrev_);
  pager->addWidget(tradesPage_);
  pager->addWidget(tradesNext_);
  pager->addStretch(1);
  viewAll_ = new QPushButton(tradesCard);
  viewAll_->setObjectName(QStringLiteral("viewAllActivity"));
  connect(viewAll_, &QPushButton::clicked, this, [this] {
    if (deps_.go) deps_.go("/portfolio");
  });
  pager->addWidget(viewAll_);
  tl->addLayout(pager);
  left->addWidget(tradesCard);

  // The safety actions.
  auto* quick = new QFrame(content);
  quick->setObjectName(QStringLiteral("quickActions"));
  auto* ql = new QVBoxLayout(quick);
  quickTitle_ = roleLabel(TextStyle::cardTitle, "quickActionsTitle", quick);
  ql->addWidget(quickTitle_);
  auto* tiles = new QHBoxLayout();
  deployAgent_ = new QPushButton(quick);
  deployAgent_->setObjectName(QStringLiteral("deployAgent"));
  connect(deployAgent_, &QPushButton::clicked, this, [this] {
    if (deps_.go) deps_.go("/strategy-hub?mode=forge");
  });
  syncAccounts_ = new QPushButton(quick);
  syncAccounts_->setObjectName(QStringLiteral("syncAccounts"));
  connect(syncAccounts_, &QPushButton::clicked, this, [this] { syncAccounts(); });
  tiles->addWidget(deployAgent_);
  tiles->addWidget(syncAccounts_);
  ql->addLayout(tiles);
  switchesTitle_ = roleLabel(TextStyle::overlineLabel, "executionSwitchesTitle", quick);
  ql->addWidget(switchesTitle_);
  switchRows_ = new QVBoxLayout();
  ql->addLayout(switchRows_);
  noSwitches_ = roleLabel(TextStyle::labelMuted, "noExecutionSwitches", quick);
  noSwitches_->setWordWrap(true);
  noSwitches_->hide();
  ql->addWidget(noSwitches_);
  // Both hold buttons need the loop's clock and the safety controller. Without either of them both
  // pointers stay null, and buildTexts() tests one pointer for the pair.
  if (deps_.loop && deps_.safety) {
    haltAll_ = new SafetyHoldButton(
        *deps_.loop,
        [this, alive = alive_] {
          showMessage(dbt::kHalting.str(language_), false);
          deps_.safety->haltAll([this, alive](SafetyReport report) {
            if (!*alive) return;
            const std::string summary = summaryText(report, dbt::kPaused, language_);
            if (report.ok()) {
              showMessage(dbt::kHaltDone.str(language_) + summary, false);
            } else {
              // An overall error replaces the count, since it says more than "0 of 3". The single
              // failures follow, each on its own line.
              std::string text = dbt::kHaltFailed.str(language_) + (report.error ? *report.error : summary);
              for (const auto& f : report.failures) text += "\n" + f;
              showMessage(text, true);
            }
          });
        },
        quick);
    haltAll_->setObjectName(QStringLiteral("haltAll"));
    ql->addWidget(haltAll_);
    liquidate_ = new SafetyHoldButton(
        *deps_.loop,
        [this, alive = alive_] {
          deps_.safety->liquidateAll([this, alive](SafetyReport report) {
            if (!*alive) return;
            // An error here means that the liquidation did not start, so there are no runner lines
            // to show. Otherwise every runner's line is listed, and the message is marked as a
            // failure unless the whole report is ok.
            if (report.error) return showMessage(dbt::kLiquidationUnstarted.str(language_) + *report.error, true);
            std::string text = dbt::kLiquidationDone.str(language_) + summaryText(report, dbt::kStopped, language_);
            for (const auto& line : report.lines) text += "\n" + runnerLineText(line, language_);
            showMessage(text, !report.ok());
          });
        },
        quick);
    liquidate_->setObjectName(QStringLiteral("emergencyLiquidation"));
    ql->addWidget(liquidate_);
  }
  left->addWidget(quick);

  // Three of the user's strategies, each with where it trades.
  auto* strategiesCard = new QFrame(content);
  strategiesCard->setObjectName(QStringLiteral("dashboardStrategies"));
  auto* sl = new QVBoxLayout(strategiesCard);
  strategiesTitle_ = roleLabel(TextStyle::cardTitle, "dashboardStrategiesTitle", strategiesCard);
  sl->addWidget(strategiesTitle_);
  strategyRows_ = new QVBoxLayout();
  sl->addLayout(strategyRows_);
  createStrategy_ = new QPushButton(strategiesCard);
  createStrategy_->setObjectName(QStringLiteral("createStrategy"));
  createStrategy_->setCursor(Qt::PointingHandCursor);
  connect(createStrategy_, &QPushButton::clicked, this, [this] {
    if (deps_.go) deps_.go("/strategy-hub?mode=forge");
  });
  sl->addWidget(createStrategy_, 0, Qt::AlignLeft);
  left->addWidget(strategiesCard);
  // The cards keep their own heights when the right column is the longer one.
  left->addStretch(1);
  if (deps_.writer) {
    // A command that is requested or settled changes the Run and Stop buttons, so the rows are
    // drawn again without waiting for the next snapshot.
    requested_ = deps_.writer->onRequestedChanged().listen([this](const std::string&) { renderStrategies(); });
  }

  // The linked accounts with their runner-written figures, then the brokers' own section.
  auto* accountsCard = new QFrame(content);
  accountsCard->setObjectName(QStringLiteral("accountFigures"));
  auto* al = new QVBoxLayout(accountsCard);
  accountsTitle_ = roleLabel(TextStyle::cardTitle, "accountFiguresTitle", accountsCard);
  al->addWidget(accountsTitle_);
  accountRows_ = new QVBoxLayout();
  al->addLayout(accountRows_);
  right->addWidget(accountsCard);
  if (deps_.brokerAccounts) {
    // The factory may return null, and then the column simply has no such section. A section that
    // is a plain widget and not a Screen leaves `brokerSection_` null, and applyContext() skips
    // it.
    if (QWidget* section = deps_.brokerAccounts()) {
      section->setParent(content);
      section->setObjectName(QStringLiteral("brokerAccountsSection"));
      right->addWidget(section);
      // A screen inside the page: the router speaks to the page only, the page passes the language on.
      brokerSection_ = dynamic_cast<Screen*>(section);
    }
  }
  auto* thought = new QFrame(content);
  thought->setObjectName(QStringLiteral("aiThoughtStream"));
  auto* thl = new QVBoxLayout(thought);
  thoughtTitle_ = roleLabel(TextStyle::cardTitle, "aiThoughtStreamTitle", thought);
  thoughtText_ = roleLabel(TextStyle::labelMuted, "aiThoughtStreamText", thought);
  openCopilot_ = new QPushButton(thought);
  openCopilot_->setObjectName(QStringLiteral("openCopilot"));
  connect(openCopilot_, &QPushButton::clicked, this, [this] {
    if (deps_.go) deps_.go("/strategy-hub?mode=copilot");
  });
  auto* thoughtHead = new QHBoxLayout();
  thoughtHead->addWidget(thoughtTitle_, 1);
  agentStatus_ = roleLabel(TextStyle::monoLabel, "agentStatus", thought);
  thoughtHead->addWidget(agentStatus_);
  thl->addLayout(thoughtHead);
  auto* terminal = new QScrollArea(thought);
  terminal->setObjectName(QStringLiteral("thoughtTerminal"));
  terminal->setWidgetResizable(true);
  terminal->setFixedHeight(250);
  thoughtLines_ = roleLabel(TextStyle::monoLabel, "thoughtLines", terminal);
  thoughtLines_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  thoughtLines_->setWordWrap(true);
  terminal->setWidget(thoughtLines_);
  thl->addWidget(terminal);
  thl->addWidget(thoughtText_);
  thl->addWidget(openCopilot_);
  right->addWidget(thought);
  right->addStretch(1);
  column->addStretch(1);

  // The texts are set before the first loads, so the page has its words in the default language
  // until applyContext() brings the real one.
  buildTexts();
  loadStrategies();
  followThoughts();
  if (deps_.accounts) {
    // The subscription comes before follow() and refresh(), so a snapshot that they deliver is not
    // missed. A snapshot the service already holds is taken over first, which lets the page open
    // with figures instead of ellipses.
    snapshots_ = deps_.accounts->onSnapshot().listen([this](const AccountSnapshot& s) { present(s); });
    if (deps_.accounts->snapshot()) shown_ = deps_.accounts->snapshot();
    deps_.accounts->follow();
    deps_.accounts->refresh();
  }
  refreshAll();
}

// Replaces the whole snapshot and redraws everything from it. Nothing is merged, so a figure
// missing in the new snapshot disappears from the page as well.
void DashboardTab::present(AccountSnapshot snapshot) {
  shown_ = std::move(snapshot);
  refreshAll();
}

// Asks the mode controller for a verdict instead of switching directly. The verdict may change the
// mode at once or call for the disclaimer first. In each case the box is set from the controller's
// mode afterwards, so a refused request makes it jump back.
void DashboardTab::requestMode(bool wantLive) {
  if (!deps_.mode) return;
  deps_.mode->evaluateToggle(wantLive, [this, alive = alive_](TradingModeVerdict verdict) {
    if (!*alive) return;
    switch (verdict) {
      case TradingModeVerdict::demoEnabled: showMessage(dbt::kSwitchedDemo.str(language_), false); break;
      case TradingModeVerdict::liveEnabled: showMessage(dbt::kSwitchedLive.str(language_), true); break;
      case TradingModeVerdict::requiresDisclaimer:
        if (deps_.showDisclaimer) {
          deps_.showDisclaimer(this, context_, [this, alive](bool accepted) {
            // A refusal only redraws, which puts the box back to the current mode. After an
            // acceptance no redraw follows here: it is left to the mode subscription made in the
            // constructor.
            if (!*alive || !accepted) return refreshAll();
            deps_.mode->confirmLiveAfterDisclaimer();
            showMessage(dbt::kSwitchedLive.str(language_), true);
          });
        }
        break;
    }
    // The switch shows the mode, not the click.
    refreshAll();
  });
}

// The language is stored before the texts are built, because the builders read `language_` and not
// the context. The context is kept as well, since the disclaimer needs it later.
void DashboardTab::applyContext(const ScreenContext& context) {
  context_ = context;
  language_ = context.language;
  if (brokerSection_ != nullptr) brokerSection_->applyContext(context);
  buildTexts();
  refreshAll();
}

// Sets the words that depend on the language alone. Texts that also depend on the snapshot are
// written by refreshAll() and the render methods, so applyContext() calls both, in this order.
void DashboardTab::buildTexts() {
  const Language l = language_;
  heading_->setText(qs(dbt::kHeading.in(l)));
  subheading_->setText(qs(dbt::kSubheading.in(l)));
  const std::pair<const char*, const Tr*> labels[] = {
      {"totalBalance", &dbt::kTotalBalance}, {"totalPl", &dbt::kTotalPl}, {"equityMargin", &dbt::kEquity}, {"availableFunds", &dbt::kAvailable}};
  // operator[] would add an entry with a null label for a name that the constructor did not
  // create, so these four names must match the ones used there.
  for (const auto& [name, text] : labels) cards_[name].first->setText(qs(text->in(l)));
  accountsTitle_->setText(qs(dbt::kLinkedAccounts.in(l)));
  curveTitle_->setText(qs(dbt::kCurveTitle.in(l)));
  tradesTitle_->setText(qs(dbt::kRecentTrades.in(l)));
  // These four windows exist both for the deals and for the curve. The year to date exists only
  // for the curve, so it is set separately below.
  const std::pair<const char*, const Tr*> windows[] = {{"24H", &dbt::kLast24h}, {"7D", &dbt::kLast7d}, {"1M", &dbt::kLast1m}, {"ALL", &dbt::kAll}};
  for (const auto& [w, text] : windows) {
    tradeWindows_[w]->setText(qs(text->in(l)));
    curveChips_[w]->setText(qs(text->in(l)));
  }
  curveChips_["YTD"]->setText(qs(dbt::kYearToDate.in(l)));
  linkBroker_->setText(qs(dbt::kLinkBroker.in(l)));
  noSwitches_->setText(qs(dbt::kNoSwitches.in(l)));
  createStrategy_->setText(qs(dbt::kCreateStrategy.in(l)));
  trades_->setHorizontalHeaderLabels({qs(dbt::kColOpened.in(l)), qs(dbt::kColMarket.in(l)), qs(dbt::kColSide.in(l)),
                                      qs(dbt::kColBroker.in(l)), qs(dbt::kColAccount.in(l)), qs(dbt::kColCurrency.in(l)),
                                      qs(dbt::kColClosed.in(l)), qs(dbt::kColResult.in(l))});
  tradesEmpty_->setText(qs(dbt::kNoTrades.in(l)));
  viewAll_->setText(qs(dbt::kViewAll.in(l)));
  quickTitle_->setText(qs(dbt::kQuickActions.in(l)));
  deployAgent_->setText(qs(dbt::kDeployAgent.in(l)));
  syncAccounts_->setText(qs(dbt::kSyncAccounts.in(l)));
  switchesTitle_->setText(qs(dbt::kSwitches.in(l)));
  // The two hold buttons are created together, so this test covers `liquidate_` too.
  if (haltAll_) {
    haltAll_->setTexts(qs(dbt::kHaltAll.in(l)), qs(dbt::kHaltAllSub.in(l)), qs(dbt::kHold.in(l)), qs(dbt::kHolding.in(l)),
                       qs(dbt::kExecuted.in(l)));
    liquidate_->setTexts(qs(dbt::kLiquidate.in(l)), qs(dbt::kLiquidateSub.in(l)), qs(dbt::kHold.in(l)), qs(dbt::kHolding.in(l)),
                         qs(dbt::kExecuted.in(l)));
  }
  strategiesTitle_->setText(qs(dbt::kMyStrategies.in(l)));
  thoughtTitle_->setText(qs(dbt::kThoughtStream.in(l)));
  thoughtText_->setText(qs(dbt::kThoughtStreamText.in(l)));
  openCopilot_->setText(qs(dbt::kOpenCopilot.in(l)));
  // The thought lines contain translated words, so a new language needs them composed again.
  // refreshAll() does not do that.
  if (agentStatus_) renderThoughts();
}

// Shows one message at a time: a new one replaces the text and restarts the countdown. `failure`
// is set as a dynamic property on the label, where a style sheet can select on it.
void DashboardTab::showMessage(const std::string& text, bool failure) {
  message_->setText(qs(text));
  message_->setProperty("failure", failure);
  message_->show();
  messageTimer_->start();
}

// Redraws all that depends on the snapshot or the mode. It starts no request for the figures, so
// it can be called after any change; only renderSwitches() may ask for a switch's state when the
// accounts have changed.
void DashboardTab::refreshAll() {
  const Language l = language_;
  int live = 0;
  if (shown_) {
    for (const auto& s : shown_->sessions) {
      // A paused runner counts as well, since it still has a session on a live account. Sessions
      // on demo accounts are left out whatever their status is.
      if ((s.status == RunnerStatus::online || s.status == RunnerStatus::paused) && s.brokerEnv == "live") ++live;
    }
  }
  // Without a mode controller the page presents itself as demo.
  const bool demo = !deps_.mode || deps_.mode->demo();
  {
    // The box is set by the program here, so its signals are blocked for the moment. The block
    // ends with the braces, before the label is changed.
    const QSignalBlocker block(liveMode_);
    liveMode_->setChecked(!demo);
  }
  liveMode_->setText(qs(dbt::kLiveSwitch.in(l)));
  banner_->setProperty("live", !demo);
  banner_->setText(qs((demo ? dbt::kDemoTitle : dbt::kLiveTitle).in(l)) + QStringLiteral("\n") +
                   (live == 0 ? qs(dbt::kLiveRunnersNone.in(l)) : QString::number(live) + qs(dbt::kLiveRunnersSome.in(l))));
  // Why figures are missing: said once above the cards, and in a word on each card.
  QString note;
  QString cardNote;
  bool offerLink = false;
  // Three cases look different on purpose. An ellipsis means that no snapshot has come yet, a dash
  // that the accounts could not be read or have no totals, and a figure that there is something to
  // add up.
  if (!shown_) {
    totals_->setText(QString());
    for (auto& [name, card] : cards_) card.second->setText(QStringLiteral("\u2026"));
  } else if (!shown_->accountsRead) {
    totals_->show();
    totals_->setText(qs(dbt::kReadFailed.in(l)));
    for (auto& [name, card] : cards_) card.second->setText(QStringLiteral("\u2014"));
  } else {
    const auto& t = shown_->totals;
    std::string unsynced;
    for (const auto& f : shown_->accounts) {
      // Collects the accounts without figures, separated by commas. With two of them the text is
      // "first, second"; the separator is left out only while the list is still empty.
      if (!f.hasFigures()) unsynced += (unsynced.empty() ? "" : ", ") + brokerModeText(f.account.broker, f.account.isDemo, l);
    }
    // The order runs from the widest reason to the narrowest: no account at all, accounts but no
    // totals, and totals that lack some accounts. Only the first offers the link button, and the
    // last leaves the cards without a note because they do show figures.
    if (shown_->accounts.empty()) {
      note = qs(dbt::kNoAccountsWhy.in(l));
      cardNote = qs(dbt::kNoLinkedAccount.in(l));
      offerLink = true;
    } else if (t.empty()) {
      note = qs(dbt::kNoneSyncedWhy.in(l));
      cardNote = qs(dbt::kNotSynchronised.in(l));
    } else if (!unsynced.empty()) {
      note = qs(dbt::kSomeUnsynced.str(l) + unsynced);
    }
    totals_->setText(qs(totalsLine(t, TotalFigure::balance, l)));
    // Without totals the note says why; "Not synchronised" above it would only repeat it.
    totals_->setVisible(!t.empty());
    const std::pair<const char*, TotalFigure> figures[] = {{"totalBalance", TotalFigure::balance},
                                                           {"totalPl", TotalFigure::profitLoss},
                                                           {"equityMargin", TotalFigure::equity},
                                                           {"availableFunds", TotalFigure::available}};
    for (const auto& [name, figure] : figures) {
      // A currency a line: a quarter of the row holds one total, not two.
      cards_[name].second->setText(t.empty() ? QStringLiteral("\u2014")
                                             : qs(totalsLine(t, figure, l)).replace(QStringLiteral(" \u00b7 "), QStringLiteral("\n")));
    }
  }
  totalsNote_->setText(note);
  totalsNote_->setVisible(!note.isEmpty());
  linkBroker_->setVisible(offerLink);
  // The same word goes to every card, and an empty word hides the labels so that they take no
  // room.
  for (auto& [name, label] : cardNotes_) {
    label->setText(cardNote);
    label->setVisible(!cardNote.isEmpty());
  }
  renderAccounts();
  renderCurve();
  renderDeals();
  renderSwitches();
  renderStrategies();
}

// Asks for three strategies of the user's own. Without the service the list stays empty, and
// renderStrategies() shows its hint instead of rows.
void DashboardTab::loadStrategies() {
  if (!deps_.strategies) return;
  StrategyFilter filter;
  filter.onlyMine = true;
  deps_.strategies->fetchStrategies(filter, 3, [this, alive = alive_](std::vector<StrategyModel> list) {
    if (!*alive) return;
    strategies_ = std::move(list);
    renderStrategies();
  });
}

void DashboardTab::renderStrategies() {
  // takeAt() hands the layout item over, so it is deleted here. The widget is deleted later,
  // through the event loop, because the redraw may be caused by a click on a button in one of
  // these very rows.
  while (QLayoutItem* item = strategyRows_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const Language l = language_;
  if (strategies_.empty()) {
    auto* none = roleLabel(TextStyle::labelMuted, "noDashboardStrategies", nullptr);
    none->setText(qs(dbt::kNoStrategies.in(l)));
    strategyRows_->addWidget(none);
    return;
  }
  // The loop's clock is preferred, so that the cards agree with the other parts that run on it;
  // the system clock is only the fallback.
  const DateTime now = deps_.loop ? deps_.loop->now() : DateTime::now();
  // Stands in for the sessions until the first snapshot, so the cards can be built without one. It
  // is static, so no new list is made at each redraw.
  static const std::vector<RunnerSession> kNoSessions;
  for (const auto& strategy : strategies_) {
    const DashboardStrategyCard card = strategyCardOf(strategy, shown_ ? shown_->sessions : kNoSessions, now, l);
    auto* row = new QFrame();
    row->setObjectName(qs("strategyCard_" + card.id));
    auto* rl = new QHBoxLayout(row);
    rl->setSpacing(12);
    auto* name = roleLabel(TextStyle::titleSmall, qs("strategyName_" + card.id), row);
    name->setText(qs(card.name));
    auto* pips = roleLabel(strategy.totalProfitPips() < 0 ? TextStyle::valueNegative : TextStyle::valuePositive,
                           qs("strategyPips_" + card.id), row);
    pips->setText(qs(card.pipsText));
    auto* rate = roleLabel(TextStyle::labelMuted, qs("strategyWinRate_" + card.id), row);
    rate->setText(qs(card.winRateText));
    rate->setWordWrap(false);
    auto* broker = roleLabel(TextStyle::labelMuted, qs("strategyBroker_" + card.id), row);
    broker->setText(qs(card.brokerText));
    rl->addWidget(name, 1);
    rl->addWidget(pips);
    rl->addWidget(rate);
    rl->addWidget(broker);
    // The button needs a runner session to act on and a writer to send the command. Without either
    // the row only informs.
    if (card.session && deps_.writer) {
      auto* run = new QPushButton(row);
      run->setObjectName(qs("strategyRun_" + card.id));
      // A pending request wins over the session's state: the button says so and is disabled, which
      // prevents a second command while the first is open.
      const bool requested = deps_.writer->isRequested(card.session->id);
      run->setText(qs((requested ? dbt::kRequested : card.online ? dbt::kStop : dbt::kRun).in(l)));
      run->setEnabled(!requested);
      // The session is copied into the click handler, because a new snapshot can replace the list
      // it came from before the user clicks.
      const RunnerSession session = *card.session;
      const bool online = card.online;
      connect(run, &QPushButton::clicked, this, [this, session, online] {
        // The action fits the word on the button: a session drawn as online is paused, any other
        // is resumed.
        deps_.writer->control(session, online ? RunnerControlAction::pause : RunnerControlAction::resume,
                              [this, alive = alive_](Outcome<RunnerCommand> done) {
                                if (!*alive) return;
                                if (!done) showMessage(errorText(done.error()), true);
                                // The figures are read again after a failure as well, since the
                                // runner's state may differ from what the row showed.
                                if (deps_.accounts) deps_.accounts->refresh();
                              });
      });
      rl->addWidget(run);
    }
    strategyRows_->addWidget(row);
  }
}

// Picks one running strategy of the user and follows the log of its AI. The choice is made once,
// when the constructor calls this; a strategy that starts later is not picked up by this tab.
void DashboardTab::followThoughts() {
  if (!deps_.strategies) return;
  StrategyFilter filter;
  filter.onlyMine = true;
  filter.status = StrategyStatus::running;
  deps_.strategies->fetchStrategies(filter, 1, [this, alive = alive_](std::vector<StrategyModel> running) {
    if (!*alive) return;
    // Set even when nothing is running. renderThoughts() uses it to tell "still loading" from "no
    // running strategy".
    thoughtsLoaded_ = true;
    if (!running.empty()) thinking_ = running.front();
    if (thinking_ && deps_.aiLogs) {
      // The subscription is kept in a member. Each delivery replaces the whole list of logs, so
      // renderThoughts() never has to merge.
      thoughtStream_ = deps_.aiLogs->watchAiLogs(thinking_->id(), [this, alive](std::vector<AiStrategyLog> logs) {
        if (!*alive) return;
        thoughtLogs_ = std::move(logs);
        renderThoughts();
      });
    }
    renderThoughts();
  });
}

// Turns the state of the stream into lines first and into translated text second. There are four
// states: loading, nothing running, a running strategy without logs, and one with logs. The first
// three make up their lines with the current time as the stamp.
void DashboardTab::renderThoughts() {
  const Language l = language_;
  const DateTime now = deps_.loop ? deps_.loop->now() : DateTime::now();
  std::vector<ThoughtLine> lines;
  AgentStatus status = AgentStatus::idle;
  if (!thoughtsLoaded_) {
    lines.push_back({now, ThoughtKind::loading, ThoughtTone::info, ""});
  } else if (!thinking_) {
    lines.push_back({now, ThoughtKind::standby, ThoughtTone::warning, ""});
    lines.push_back({now, ThoughtKind::startHint, ThoughtTone::info, ""});
  } else {
    const std::vector<AiStrategyLog> none;
    // No delivery yet and an empty delivery are treated alike: both show that the strategy is
    // monitored and waiting.
    const auto& logs = thoughtLogs_ ? *thoughtLogs_ : none;
    status = agentStatusOf(true, logs, now);
    if (logs.empty()) {
      lines.push_back({now, ThoughtKind::monitoring, ThoughtTone::info,
                       "'" + thinking_->name() + "' (" + thinking_->fields().market.value_or("\u2014") + ")"});
      lines.push_back({now, ThoughtKind::waiting, ThoughtTone::info, ""});
    } else {
      lines = thoughtLinesOf(logs);
    }
  }
  // The status stays idle while loading or without a strategy, and idle is what the last word,
  // standby, covers.
  const Tr& word = status == AgentStatus::active ? dbt::kExecuting : status == AgentStatus::analyzing ? dbt::kAnalyzing : dbt::kStandby;
  agentStatus_->setText(QStringLiteral("\u25cf ") + qs(word.in(l)));
  QString text;
  for (const auto& line : lines) {
    const auto f = line.at.fields();
    char stamp[16];
    // The stamp uses the fields of the time as it is, without the conversion to UTC that
    // minuteText() makes. "[07:05:09]" takes 10 characters and the terminator, which fits.
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d]", f.hour, f.minute, f.second);
    std::string body;
    switch (line.kind) {
      case ThoughtKind::wakeup: body = dbt::kWakeup.str(l) + line.detail; break;
      case ThoughtKind::summary: body = line.detail; break;
      case ThoughtKind::bias: body = dbt::kBias.str(l) + line.detail; break;
      case ThoughtKind::mutations: body = dbt::kMutations.str(l); break;
      case ThoughtKind::standby: body = dbt::kSystemStandby.str(l); break;
      case ThoughtKind::startHint: body = dbt::kStartHint.str(l); break;
      case ThoughtKind::monitoring: body = dbt::kMonitoring.str(l) + line.detail; break;
      case ThoughtKind::waiting: body = dbt::kWaitingWakeup.str(l); break;
      case ThoughtKind::loading: body = dbt::kLoadingStrategies.str(l); break;
    }
    // The line break goes before each line but the first, so the text has no empty line at its
    // end.
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QString::fromLatin1(stamp) + QStringLiteral(" \u203a ") + qs(body);
  }
  thoughtLines_->setText(text);
}

// Rebuilds the account rows from nothing at each call. Before the first snapshot the list stays
// empty; a failed read and a read without accounts each get a single line of their own, so the
// user can tell them apart.
void DashboardTab::renderAccounts() {
  while (QLayoutItem* item = accountRows_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const Language l = language_;
  if (!shown_) return;
  if (!shown_->accountsRead) {
    accountRows_->addWidget(roleLabel(TextStyle::errorText, "accountsReadFailed", nullptr));
    // The layout was emptied above, so the item at index 0 is the label just added.
    static_cast<QLabel*>(accountRows_->itemAt(0)->widget())->setText(qs(dbt::kReadFailed.in(l)));
    return;
  }
  if (shown_->accounts.empty()) {
    auto* none = roleLabel(TextStyle::labelMuted, "noAccounts", nullptr);
    none->setText(qs(dbt::kNoAccounts.in(l)));
    accountRows_->addWidget(none);
    return;
  }
  for (const auto& f : shown_->accounts) {
    const std::string key = accountKeyName(f.account.broker, f.account.isDemo);
    auto* row = new QWidget();
    row->setObjectName(qs("account_" + key));
    auto* rl = new QVBoxLayout(row);
    rl->setContentsMargins(0, 4, 0, 4);
    auto* name = roleLabel(TextStyle::titleSmall, qs("account_" + key + "_name"), row);
    name->setText(qs(std::string(displayName(f.account.broker)) + " \u00b7 " + (f.account.isDemo ? dbt::kDemo : dbt::kLive).str(l)));
    // Without figures the balance text takes the muted style, so it does not pass for an amount.
    auto* balance = roleLabel(f.hasFigures() ? TextStyle::titleMedium : TextStyle::labelMuted, qs("account_" + key + "_balance"), row);
    balance->setText(qs(f.balanceText(l)));
    rl->addWidget(name);
    rl->addWidget(balance);
    if (f.hasFigures()) {
      auto* detail = roleLabel(TextStyle::labelMuted, qs("account_" + key + "_detail"), row);
      // French sets a space before the colon.
      const std::string colon = l == Language::fr ? " : " : ": ";
      detail->setText(qs(dbt::kEquity.str(l) + colon + f.equityText(l) + " \u00b7 " + dbt::kAvailable.str(l) + colon + f.availableText(l) +
                         " \u00b7 P/L" + colon + f.profitLossText(l)));
      detail->setWordWrap(true);
      rl->addWidget(detail);
    }
    const std::string status = f.statusText(l);
    // The status line only qualifies figures that are shown. For an account without figures it is
    // left out.
    if (!status.empty() && f.hasFigures()) {
      auto* when = roleLabel(TextStyle::warningText, qs("account_" + key + "_status"), row);
      when->setText(qs(status));
      rl->addWidget(when);
    }
    accountRows_->addWidget(row);
  }
}

// Draws the curve of one currency in one timeframe. It first brings the currency box in line with
// the snapshot, then asks the snapshot for the curve, and then either hides the chart with a
// reason or rebuilds its series and axes.
void DashboardTab::renderCurve() {
  const Language l = language_;
  for (auto& [tf, b] : curveChips_) b->setChecked(tf == curveTimeframe_);
  // The currencies with figures; the choice survives new snapshots.
  const QString chosen = curveCurrency_->currentText();
  QStringList currencies;
  if (shown_) {
    for (const auto& t : shown_->totals) currencies << qs(t.currency);
  }
  QStringList present;
  for (int i = 0; i < curveCurrency_->count(); ++i) present << curveCurrency_->itemText(i);
  // The box is refilled only when the currencies or their order differ. If USD was chosen and the
  // list becomes EUR, USD, the choice moves to index 1 and stays USD; if USD is gone, the first
  // currency is taken.
  if (present != currencies) {
    const QSignalBlocker block(curveCurrency_);
    curveCurrency_->clear();
    curveCurrency_->addItems(currencies);
    const int keep = currencies.indexOf(chosen);
    curveCurrency_->setCurrentIndex(keep >= 0 ? keep : 0);
  }
  curveCurrency_->setVisible(currencies.size() > 1);
  // An empty box gives an empty currency, and that leads to the unavailable curve below instead of
  // a request for a currency without a name.
  const std::string currency = toStd(curveCurrency_->currentText());
  // The chip's text is parsed into a timeframe; a text that is not recognised counts as a week.
  const auto timeframe = curveTimeframeFromText(curveTimeframe_).value_or(CurveTimeframe::week);
  const EquityCurve curve = shown_ && !currency.empty() && deps_.loop
                                ? shown_->curve(currency, timeframe, deps_.loop->now())
                                : unavailableCurve(currency);
  QChart* chart = curveView_->chart();
  // removeAllSeries() deletes the series, but removeAxis() hands the axis back to the caller, so
  // each axis is deleted here. Otherwise every redraw would leave two axes behind.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  if (!curve.available) {
    curveUnavailable_->setText(qs(dbt::kCurveUnavailable.in(l)) +
                               (shown_ && shown_->accountsRead && shown_->dealsRead && shown_->totals.empty()
                                    ? QStringLiteral(" \u2014 ") +
                                          qs((shown_->accounts.empty() ? dbt::kNoLinkedAccount : dbt::kNotSynchronised).in(l))
                                    : QString()));
    curveUnavailable_->show();
    curveValue_->setText(QStringLiteral("\u2014"));
    curveChange_->setText(QString());
    curveView_->hide();
    return;
  }
  curveUnavailable_->hide();
  curveView_->show();
  curveValue_->setText(qs(moneyText(curve.currency, curve.points.empty() ? 0 : curve.points.back())));
  // Only the plus sign is added by hand, as a negative number brings its own. A positive change of
  // 2.5 reads "+2.50%".
  curveChange_->setText(qs((curve.isPositive ? std::string("+") : std::string()) + toStringAsFixed(curve.changePercent, 2) + "%"));
  auto* upper = new QLineSeries();
  auto* lower = new QLineSeries();
  // The x value is the point's index, so the points are evenly spaced whatever time lies between
  // them. The lower line runs along the bottom of the y range, and the area fills what lies
  // between the two.
  for (std::size_t i = 0; i < curve.points.size(); ++i) {
    upper->append(static_cast<double>(i), curve.points[i]);
    lower->append(static_cast<double>(i), curve.minY);
  }
  auto* area = new QAreaSeries(upper, lower);
  // The area does not own its two border lines. As its children they are deleted with it when the
  // next redraw clears the chart.
  upper->setParent(area);
  lower->setParent(area);
  QLinearGradient fill(0, 0, 0, 1);
  // In this mode the gradient's coordinates run from 0 to 1 over the filled shape, so the colour
  // fades from its top to its bottom at any size of the chart.
  fill.setCoordinateMode(QGradient::ObjectBoundingMode);
  fill.setColorAt(0, QColor(59, 130, 246, 64));
  fill.setColorAt(1, QColor(59, 130, 246, 0));
  area->setBrush(fill);
  // The fill has no outline; the curve is its own line above it.
  area->setPen(QPen(Qt::NoPen));
  chart->addSeries(area);
  auto* line = new QLineSeries();
  for (std::size_t i = 0; i < curve.points.size(); ++i) line->append(static_cast<double>(i), curve.points[i]);
  QPen pen(QColor(59, 130, 246), 3.5);
  pen.setCapStyle(Qt::RoundCap);
  line->setPen(pen);
  chart->addSeries(line);
  auto* x = new QValueAxis();
  // The range is at least 1 wide. Five points give 0 to 4, while a single point would give 0 to 0
  // and an empty list a negative end.
  x->setRange(0, std::max<double>(1, static_cast<double>(curve.points.size()) - 1));
  x->setVisible(false);
  auto* y = new QValueAxis();
  y->setRange(curve.minY, curve.maxY);
  y->setGridLinePen(QPen(QColor(100, 116, 139, 50), 1, Qt::DashLine));
  y->setLabelsVisible(false);
  y->setLineVisible(false);
  // The axes and the series must belong to the chart before attachAxis() can join them, so this
  // comes after both addSeries() calls.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(area), static_cast<QAbstractSeries*>(line)}) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
}

// Shows one page of the deals in the chosen window. It is called for a new snapshot, a new window
// and a turned page, and it corrects the page number itself, so the callers need not know how many
// pages there are.
void DashboardTab::renderDeals() {
  const Language l = language_;
  for (auto& [w, b] : tradeWindows_) b->setChecked(w == tradesWindow_);
  trades_->setRowCount(0);
  if (!shown_ || !shown_->dealsRead) {
    // Before the first snapshot the empty table stays visible without a hint. Once a snapshot has
    // come without readable deals, the hint replaces the table.
    tradesEmpty_->setText(qs((shown_ ? dbt::kDealsUnavailable : dbt::kNoTrades).in(l)));
    tradesEmpty_->setVisible(shown_.has_value());
    trades_->setVisible(!shown_.has_value());
    tradesPage_->setText(QString());
    tradesPrev_->setEnabled(false);
    tradesNext_->setEnabled(false);
    tradesPrev_->hide();
    tradesNext_->hide();
    return;
  }
  const auto deals = shown_->dealsSince(windowStart(tradesWindow_, deps_.loop ? deps_.loop->now() : DateTime::now()));
  const int total = static_cast<int>(deals.size());
  // Rounds up, and keeps one page when there are no deals. If a page held 10 deals, 23 deals would
  // give (23 + 9) / 10 = 3 pages.
  const int pages = std::max(1, (total + kDealsPerPage - 1) / kDealsPerPage);
  // The list can get shorter between two calls, and the next button adds one without a check, so
  // the number is brought back into range before it is used.
  page_ = std::clamp(page_, 0, pages - 1);
  tradesEmpty_->setText(qs(dbt::kNoTrades.in(l)));
  tradesEmpty_->setVisible(total == 0);
  trades_->setVisible(total > 0);
  const int first = page_ * kDealsPerPage;
  const int last = std::min(total, first + kDealsPerPage);
  // The rows must exist before setItem() can fill them. The last page may have fewer rows than a
  // full one.
  trades_->setRowCount(last - first);
  for (int i = first; i < last; ++i) {
    const AccountDeal& d = *deals[static_cast<std::size_t>(i)];
    const QString cells[] = {qs(minuteText(d.openedAt)),
                             qs(d.marketName),
                             qs((d.direction == TradeDirection::buy ? dbt::kLong : dbt::kShort).in(l)),
                             qs(d.brokerText(l)),
                             qs(d.accountText()),
                             qs(d.currencyText()),
                             d.closedAt ? qs(minuteText(*d.closedAt)) : QStringLiteral("\u2014"),
                             qs(d.profitText())};
    // The eight cells follow the order of the header labels in buildTexts() and the column count
    // set in the constructor, so a new column needs all three changed. The table takes ownership
    // of the items.
    for (int c = 0; c < 8; ++c) trades_->setItem(i - first, c, new QTableWidgetItem(cells[c]));
  }
  // The numbers shown start at 1. With 10 deals a page and 23 in all, page index 2 gives first =
  // 20 and last = 23, so the text names 21 to 23 of 23.
  tradesPage_->setText(total == 0 ? QString()
                                  : QString::number(first + 1) + QStringLiteral("\u2013") + QString::number(last) +
                                        qs(dbt::kOf.in(l)) + QString::number(total));
  tradesPrev_->setEnabled(page_ > 0);
  tradesNext_->setEnabled(page_ + 1 < pages);
  tradesPrev_->setVisible(total > 0);
  tradesNext_->setVisible(total > 0);
}

// Works in two steps. The rows are rebuilt, and their states asked for, only when the set of
// accounts has changed; the texts, ticks and enabled states are set at every call.
void DashboardTab::renderSwitches() {
  const Language l = language_;
  std::string keys;
  if (shown_) {
    for (const auto& f : shown_->accounts) keys += accountKeyName(f.account.broker, f.account.isDemo) + ";";
  }
  // The comparison keeps the rows over ordinary snapshots. Rebuilding each time would lose the
  // state already read and the mark of a request under way.
  if (keys != switchAccounts_) {
    switchAccounts_ = keys;
    while (QLayoutItem* item = switchRows_->takeAt(0)) {
      if (item->widget()) item->widget()->deleteLater();
      delete item;
    }
    // The map holds plain pointers to the widgets just scheduled for deletion, so it is emptied
    // along with the rows.
    switches_.clear();
    if (shown_) {
      for (const auto& f : shown_->accounts) {
        const BrokerEnvKey key{f.account.broker, f.account.isDemo};
        const std::string name = accountKeyName(key.broker, key.isDemo);
        auto* row = new QWidget();
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(row);
        box->setObjectName(qs("execution_" + name));
        auto* state = roleLabel(TextStyle::labelMuted, qs("executionState_" + name), row);
        rl->addWidget(box, 1);
        rl->addWidget(state);
        switchRows_->addWidget(row);
        SwitchRow& sr = switches_[name];
        sr.box = box;
        sr.state = state;
        // The box stays disabled until the account's state is known, so the user cannot change a
        // value that the page has not read yet.
        box->setEnabled(false);
        connect(box, &QCheckBox::clicked, this, [this, key](bool checked) { toggleExecution(key, checked); });
        // A read-only account has no state to ask for: the second step below shows it as
        // read-only, unticked and disabled.
        if (f.account.readOnly()) continue;
        if (deps_.safety) {
          // The answer carries the name and not a reference to the row, because the rows may have
          // been rebuilt before it arrives. It looks the row up again and is dropped if the
          // account is gone.
          deps_.safety->readExecutionDisabled(key, [this, alive = alive_, name](Outcome<bool> disabled) {
            if (!*alive) return;
            const auto at = switches_.find(name);
            if (at == switches_.end()) return;
            at->second.disabled = disabled ? std::optional<bool>(disabled.value()) : std::optional<bool>(false);
            renderSwitches();
          });
        }
      }
    }
  }
  // The hint appears only after a successful read that found no accounts, not while loading and
  // not after a failure.
  noSwitches_->setVisible(shown_ && shown_->accountsRead && shown_->accounts.empty());
  if (!shown_) return;
  for (const auto& f : shown_->accounts) {
    const std::string name = accountKeyName(f.account.broker, f.account.isDemo);
    const auto at = switches_.find(name);
    if (at == switches_.end()) continue;
    SwitchRow& sr = at->second;
    sr.box->setText(qs(std::string(displayName(f.account.broker)) + " \u00b7 " + (f.account.isDemo ? dbt::kDemo : dbt::kLive).str(l)));
    const bool readOnly = f.account.readOnly();
    const QSignalBlocker block(sr.box);
    // `disabled` has three states, and an unknown one equals neither true nor false. The tick
    // therefore means that trading is known to be allowed, and the box can be used only when the
    // state is known and no request is open.
    sr.box->setChecked(!readOnly && sr.disabled == false);
    sr.box->setEnabled(!readOnly && sr.disabled.has_value() && !sr.requested);
    // The first reason that applies gives the word: read-only, then a pending request, then
    // blocked, then active. The line below replaces it with an ellipsis while the state is still
    // unknown.
    const Tr& word = readOnly ? dbt::kReadOnly : sr.requested ? dbt::kRequested : sr.disabled == true ? dbt::kBlocked : dbt::kActive;
    sr.state->setText(sr.disabled.has_value() || readOnly || sr.requested ? qs(word.in(l)) : QStringLiteral("\u2026"));
  }
}

// The box says "enabled" while the stored flag says "disabled", so the value is inverted on the
// way out and again when the result is kept.
void DashboardTab::toggleExecution(const BrokerEnvKey& key, bool enabled) {
  const std::string name = accountKeyName(key.broker, key.isDemo);
  const auto at = switches_.find(name);
  if (at == switches_.end() || !deps_.safety) return;
  // Marked and drawn before the call, so the box is locked at once and a second click cannot
  // overtake the first.
  at->second.requested = true;
  renderSwitches();
  deps_.safety->setExecutionDisabled(key, !enabled, [this, alive = alive_, name, key, enabled](std::exception_ptr error) {
    if (!*alive) return;
    // The row is looked up anew, since a changed set of accounts may have cleared the map while
    // the write was under way.
    const auto row = switches_.find(name);
    if (row == switches_.end()) return;
    row->second.requested = false;
    const Language l = language_;
    const std::string account =
        std::string(displayName(key.broker)) + " (" + (key.isDemo ? dbt::kDemo : dbt::kLive).str(l) + ")";
    // After a failure `disabled` keeps its old value, so the redraw below puts the tick back to
    // where it was before the click.
    if (error) {
      showMessage(dbt::kSwitchFailed.str(l) + errorText(error), true);
    } else {
      row->second.disabled = !enabled;
      // Switching an account off succeeds too, yet its message is marked like a failure so that it
      // stands out.
      showMessage((enabled ? dbt::kSwitchEnabled : dbt::kSwitchDisabled).str(l) + account, !enabled);
    }
    renderSwitches();
  });
}

// Reads the accounts again at the user's wish and reports the result. The callback only writes the
// message; the figures are redrawn by the snapshot subscription made in the constructor.
void DashboardTab::syncAccounts() {
  if (!deps_.accounts) return;
  showMessage(dbt::kSyncing.str(language_), false);
  deps_.accounts->refresh([this, alive = alive_](const AccountSnapshot& s) {
    if (!*alive) return;
    if (!s.accountsRead) return showMessage(dbt::kReadFailed.str(language_), true);
    int synced = 0;
    // Counts the accounts that have figures, so the message can name both numbers: with three
    // linked accounts of which two have figures, it says 3 and 2.
    for (const auto& f : s.accounts) synced += f.hasFigures() ? 1 : 0;
    showMessage(dbt::kSynced.str(language_) + std::to_string(s.accounts.size()) + ", " + std::to_string(synced) +
                    dbt::kSyncedWith.str(language_),
                false);
  });
}

}  // namespace zedevid
