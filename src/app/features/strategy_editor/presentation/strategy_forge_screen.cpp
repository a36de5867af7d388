/*
 * Runs the editor of one strategy: a title bar with shortcuts, a tab strip and a stack of pages.
 * The stored strategy arrives through a subscription in onStrategy, which first sets up the trade
 * controller and has buildEditor attach the pages, and later passes on what changed. Edits leave
 * through the builder controller and the reason string service, whose callbacks check a weak token
 * before they touch the screen. render brings texts and enabled states in line with strategy,
 * engine, lock and language, and the fit functions shape title and tabs to the width.
 */
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"

#include <algorithm>
#include <cstdlib>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/state/async_value.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/strategy_editor/domain/condition_summary_formatter.h"
#include "app/features/strategy_editor/presentation/compare_values_dialog.h"
#include "app/features/strategy_editor/presentation/composite_condition_dialog.h"
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "app/features/strategy_editor/presentation/strategy_properties_tab.h"
#include "app/features/strategy_editor/presentation/rename_strategy_dialog.h"
#include "app/features/strategy_editor/presentation/trigger_functions_tab.h"
#include "app/features/strategy_editor/presentation/strategy_view_tab.h"
#include "domain/core/json.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/crypto.h"
#include "domain/core/enum_traits.h"
#include "domain/core/text.h"
#include "domain/services/url.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "app/features/strategy_editor/domain/default_item_names.h"
#include "domain/models/chart/resolution_row_code.h"

namespace zedevid {

namespace {
// A language other than French and Russian gets the English text.
QString forgeText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}
}  // namespace

// Returns the base name if it is free, else the first free number from 2 on: with "X" as base and
// "x" and "X 2" taken, the result is "X 3". A gap left by a deleted name is filled again. The
// comparison goes through QString because it ignores case beyond ASCII too, which the French and
// Russian names need.
std::string newCompositeName(const std::vector<std::string>& existing, Language language) {
  const std::string base = kNewCompositeName.str(language);
  auto taken = [&](const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    return std::any_of(existing.begin(), existing.end(), [&](const std::string& e) {
      return QString::fromStdString(e).compare(wanted, Qt::CaseInsensitive) == 0;
    });
  };
  if (!taken(base)) return base;
  for (int n = 2;; ++n) {
    const std::string numbered = base + " " + std::to_string(n);
    if (!taken(numbered)) return numbered;
  }
}

// The widgets are built first and the subscriptions made last, because the listeners call
// onStrategy, render and setLocked, which use those widgets. A given engine is only noted here; it
// is taken up when the strategy arrives.
StrategyForgeScreen::StrategyForgeScreen(ProviderContainer& container, std::string strategyId, QWidget* parent,
                                         std::function<void(const std::string&)> go, ForgeExtraTab extraTab, bool readOnly,
                                         TradeController* engine, std::optional<Resolution> fallbackResolution)
    : Screen(parent), container_(container), strategyId_(std::move(strategyId)), go_(std::move(go)),
      extraTab_(std::move(extraTab)), readOnly_(readOnly) {
  sharedEngine_ = engine;
  fallbackResolution_ = fallbackResolution;
  setObjectName("strategyForgeScreen");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 16);
  titleRow_ = new QWidget(this);
  titleRow_->setObjectName("forgeTitleBar");
  titleRow_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* titleBar = new QHBoxLayout(titleRow_);
  titleBar->setContentsMargins(0, 0, 0, 0);
  titleBar->setSpacing(4);
  badge_ = new QLabel(this);
  badge_->setObjectName("forgeBadge");
  badge_->setStyleSheet(QStringLiteral("background: #6366f1; color: white; border-radius: 8px; padding: 2px 8px; font-weight: 700;"));
  title_ = new QLabel(this);
  title_->setObjectName("forgeTitle");
  QFont titleFont = title_->font();
  titleFont.setBold(true);
  // A font sized in pixels reports a point size of -1, so it is scaled by its pixels instead; the
  // integer division turns 13 into 16.
  if (titleFont.pointSizeF() > 0) titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  else titleFont.setPixelSize(titleFont.pixelSize() * 5 / 4);
  title_->setFont(titleFont);
  rename_ = new QPushButton(QStringLiteral("\u270E"), this);
  rename_->setObjectName("renameStrategy");
  rename_->setFlat(true);
  rename_->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; }"));
  tour_ = new QPushButton(QStringLiteral("?"), this);
  tour_->setObjectName("strategyCreationTour");
  tour_->setFlat(true);
  tour_->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; }"));
  openInChart_ = new QPushButton(this);
  openInChart_->setObjectName("openInChart");
  backtest_ = new QPushButton(this);
  backtest_->setObjectName("backtestStrategy");
  // Where the guided tour lights its steps.
  titleRow_->setProperty("tourTarget", QStringLiteral("forge_header_info"));
  backtest_->setProperty("tourTarget", QStringLiteral("forge_btn_backtest"));
  // The bar asks for no more than its narrowest form (no badge, glyphs for the shortcuts), so the
  // builder pane's 250 never clamps the editor wider than the pane.
  title_->setMinimumWidth(40);
  badge_->setMinimumWidth(1);
  openInChart_->setMinimumWidth(28);
  backtest_->setMinimumWidth(28);
  titleBar->addWidget(badge_);
  // Read-only hides the whole bar but still builds it, so render and the fit functions can use its
  // labels and buttons without a check.
  titleRow_->setVisible(!readOnly_);
  titleBar->addSpacing(12);
  titleBar->addWidget(title_, 0);
  titleBar->addSpacing(4);
  titleBar->addWidget(rename_);
  titleBar->addStretch(1);
  titleBar->addWidget(tour_);
  titleBar->addWidget(openInChart_);
  titleBar->addWidget(backtest_);
  column->addWidget(titleRow_);
  // The factory gives a widget and the function that feeds it; onStrategy calls that function with
  // every strategy it receives. A read-only screen gets neither, which is why both are checked
  // before use.
  if (extraTab_.meter && !readOnly_) {
    auto [meter, update] = extraTab_.meter(this);
    column->addWidget(meter);
    meter_ = meter;
    meterUpdate_ = std::move(update);
  }
  status_ = new QLabel(this);
  status_->setObjectName("forgeStatus");
  message_ = new QLabel(this);
  message_->setObjectName("forgeMessage");
  message_->setWordWrap(true);
  message_->hide();
  loadingRing_ = new BusyRing(QColor(0x8b, 0x5c, 0xf6), this, 32);
  loadingRing_->setObjectName(QStringLiteral("forgeLoading"));
  column->addWidget(status_);
  column->addWidget(loadingRing_, 0, Qt::AlignHCenter);
  column->addWidget(message_);

  // The tab strip scrolls sideways, a whole tab at a time, when the tabs are wider than the screen:
  // it shows only the tabs that fit whole, arrows at its ends step one tab on, and a picked tab
  // comes into view. Every tab keeps its label.
  tabStrip_ = new QScrollArea(this);
  tabStrip_->setObjectName("forgeTabStrip");
  tabStrip_->setFrameShape(QFrame::NoFrame);
  tabStrip_->setWidgetResizable(true);
  tabStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabStrip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* tabHost = new QWidget(tabStrip_);
  auto* tabRow = new QHBoxLayout(tabHost);
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->setSpacing(4);
  int index = 0;
  std::vector<std::string> tabNames = {"tabTriggers", "tabTriggerFunctions", "tabProperties"};
  // The fourth tab needs a factory and a strategy to make it for. Further down, more than three
  // tabs is the test for its page, and read-only, which clears the names, fails that test as well.
  if (extraTab_.make && !strategyId_.empty()) tabNames.push_back(extraTab_.objectName);
  if (readOnly_) tabNames.clear();
  for (const std::string& name : tabNames) {
    auto* tab = new QPushButton(tabHost);
    tab->setObjectName(QString::fromStdString(name));
    tab->setCheckable(true);
    tab->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; }"
                                      " QPushButton:checked { background: #6366f1; color: white; border-color: #6366f1; }"));
    tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    static const char* const kTourTargets[] = {"forge_tab_triggers", "forge_tab_functions", "forge_tab_properties"};
    // The array has three entries; the check keeps the extra tab from reading past its end.
    if (index < 3) tab->setProperty("tourTarget", QString::fromLatin1(kTourTargets[index]));
    tabs_.push_back(tab);
    tabRow->addWidget(tab);
    // The index is captured by value, so each button keeps its own number while the counter runs
    // on.
    connect(tab, &QPushButton::clicked, this, [this, index] { selectTab(index); });
    ++index;
  }
  tabRow->addStretch(1);
  tabStrip_->setWidget(tabHost);
  // A first height from the unlabelled tabs; fitTabLabels sets the real one once the labels are
  // known.
  tabStrip_->setFixedHeight(tabHost->sizeHint().height());
  tabsBack_ = new QPushButton(QStringLiteral("\u2039"), this);
  tabsBack_->setObjectName("forgeTabsBack");
  tabsForward_ = new QPushButton(QStringLiteral("\u203A"), this);
  tabsForward_->setObjectName("forgeTabsForward");
  for (QPushButton* arrow : {tabsBack_, tabsForward_}) {
    arrow->setFlat(true);
    arrow->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; font-size: 16px; }"));
    arrow->setFixedWidth(24);
    arrow->hide();
  }
  connect(tabsBack_, &QPushButton::clicked, this, [this] { stepTabs(-1); });
  connect(tabsForward_, &QPushButton::clicked, this, [this] { stepTabs(1); });
  tabStripRow_ = new QWidget(this);
  tabStripRow_->setObjectName("forgeTabRow");
  auto* stripRow = new QHBoxLayout(tabStripRow_);
  stripRow->setContentsMargins(0, 0, 0, 0);
  stripRow->setSpacing(2);
  stripRow->addWidget(tabsBack_);
  stripRow->addWidget(tabStrip_, 1);
  stripRow->addWidget(tabsForward_);
  tabStripRow_->setVisible(!tabNames.empty());
  column->addWidget(tabStripRow_);
  body_ = new QStackedWidget(this);
  triggersHost_ = new QWidget(body_);
  // The layout installs itself on the host, which then owns it. Both hosts stay empty until
  // buildEditor adds the widgets that need an engine.
  new QVBoxLayout(triggersHost_);
  triggersHost_->layout()->setContentsMargins(0, 0, 0, 0);
  triggerFunctionsHost_ = new QWidget(body_);
  new QVBoxLayout(triggerFunctionsHost_);
  triggerFunctionsHost_->layout()->setContentsMargins(0, 0, 0, 0);
  properties_ = new StrategyPropertiesTab(container_, [this](const std::string& text, bool error) { showMessage(text, error); },
                                          body_);
  // The pages go in the order of the tabs, because selectTab uses one index for both.
  body_->addWidget(triggersHost_);
  body_->addWidget(triggerFunctionsHost_);
  body_->addWidget(properties_);
  if (tabs_.size() > 3) {
    extra_ = extraTab_.make(strategyId_, body_);
    body_->addWidget(extra_);
  }
  column->addWidget(body_, 1);

  connect(rename_, &QPushButton::clicked, this, [this] {
    if (!strategy_) return;
    auto* dialog = new RenameStrategyDialog(strategy_->name(), context_.language, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is opened without waiting and the store answers later still, so both callbacks
    // test this token, which expires with the screen, before they use any member.
    std::weak_ptr<int> alive = alive_;
    connect(dialog, &QDialog::accepted, this, [this, dialog, alive] {
      if (alive.expired() || !strategy_) return;
      // A failed rename shows through the controller's state; the title keeps the stored name.
      if (const auto name = renamedStrategyName(dialog->result(), strategy_->name())) {
        container_.notifier(strategyBuilderControllerProvider)
            .renameStrategy(*name, strategyId_, [this, alive, name = *name](Result<Unit> renamed) {
              if (alive.expired() || !renamed.isSuccess() || !strategy_) return;
              // The editor's own state takes the stored name at once, so that no later write of
              // the properties carries the old one; the store's readers load it again.
              StrategyByMarketChanges changes;
              changes.name = name;
              onStrategy(strategy_->copyWith(changes));
              render();
              // An optimistic copy still held for an edit under way carries the name too.
              for (const auto& key : {StrategyOverrideKey::ofId(strategyId_), StrategyOverrideKey::ofEpic(strategy_->epic())}) {
                if (key.value.empty()) continue;
                auto& override = container_.notifier(strategyOverrideProvider(key));
                // Changes the name on a copy that is already held; where there is none, none is
                // made.
                if (const auto held = container_.read(strategyOverrideProvider(key))) override.setOverride(held->copyWith(changes));
              }
              container_.invalidate(fullStrategyProvider(strategyId_));
            });
      }
    });
    dialog->open();
  });
  connect(tour_, &QPushButton::clicked, this, [this] {
    // From the third step: the editor is already open.
    container_.notifier(guidedTourControllerProvider).startStrategyTour(2);
  });
  // The tab follows the tour when it moves to a step that names one.
  tourSubscription_ = container_.listen(guidedTourControllerProvider, [this](const GuidedTourState* before, const GuidedTourState& now) {
    if (readOnly_) return;
    const auto step = now.currentStep();
    if (!step || !step->forgeTabIndex) return;
    // Lets through a tour that has just started or has changed step. Another update within the
    // same step returns here, so it does not pull the user back from a tab picked meanwhile.
    if (before != nullptr && before->isActive && before->currentStepIndex == now.currentStepIndex) return;
    if (*step->forgeTabIndex != tab_) selectTab(*step->forgeTabIndex);
  });
  connect(backtest_, &QPushButton::clicked, this, [this] {
    if (strategy_ && go_) go_(backtestLocation(*strategy_));
  });
  connect(openInChart_, &QPushButton::clicked, this, [this] {
    if (!strategy_ || !go_) return;
    // Without a market the chart would show another one, with no data and no reason why: the
    // market is chosen in the properties first.
    if (strategy_->recommendedMarkets().empty()) {
      // Index 2 is the Properties tab, where the market can be chosen.
      selectTab(2);
      const Language l = context_.language;
      showMessage(toStd(forgeText(l, "Choose a market for this strategy in its properties to open it in the chart.",
                                  "Choisissez un marché pour cette stratégie dans ses propriétés pour l'ouvrir dans le graphique.",
                                  "Выберите рынок для этой стратегии в её свойствах, чтобы открыть её на графике.")),
                  true);
      return;
    }
    const auto linked = container_.read(linkedBrokersProvider);
    // While the linked brokers are still loading the list is empty, and workspaceLocation then
    // relies on the strategy's own broker or its default.
    const std::vector<BrokerEnvKey> keys = linked.valueOrNull() != nullptr ? *linked.valueOrNull() : std::vector<BrokerEnvKey>{};
    const auto& markets = strategy_->recommendedMarkets();
    const std::string epic = !markets.empty() ? markets.front() : !strategy_->epic().empty() ? strategy_->epic() : "EURUSD";
    // Set before the navigation, so the market already has this strategy as its active one when
    // the workspace opens.
    container_.notifier(activeStrategyIdProvider(epic)).setState(strategy_->id());
    // The workspace route names its broker: without one it found no page.
    go_(workspaceLocation(*strategy_, keys));
  });

  // Without an id there is nothing to listen to: strategy_ stays empty and render shows that no
  // strategy is selected.
  if (!strategyId_.empty()) {
    subscription_ = container_.listen(
        fullStrategyProvider(strategyId_),
        [this](const auto*, const AsyncValue<std::optional<StrategyByMarket>>& value) {
          // Two cases skip onStrategy: no value yet, where the pointer is null, and a load that
          // found no strategy, where the optional is empty. render runs in both, so the screen
          // still shows its state.
          if (const auto* found = value.valueOrNull(); found && *found) onStrategy(**found);
          render();
        },
        true);
    // The lock check's failure counts as locked; while it first runs the strategy is taken as open.
    try {
      lockSubscription_ = container_.listen(
          isStrategyLockedProvider(strategyId_),
          [this](const auto*, const AsyncValue<bool>& value) {
            if (value.hasError()) return setLocked(true);
            if (const bool* locked = value.valueOrNull()) setLocked(*locked);
          },
          true, [this](const std::exception_ptr&) { setLocked(true); });
    } catch (const std::exception&) {
      // Covers a listen call that throws itself instead of reporting the error through its
      // callbacks.
      setLocked(true);
    }
  }
  selectTab(0);
  render();
}

// Builds the chart's route from what the strategy knows, with a fallback for each part. The market
// is the first recommended one, then the strategy's epic, then EURUSD. The broker is the
// strategy's own, then the first linked one, then Binance. With none of these and no resolution
// the query starts isDemo=false&epic=EURUSD and carries resolution=1MINUTE.
std::string StrategyForgeScreen::workspaceLocation(const StrategyByMarket& strategy, const std::vector<BrokerEnvKey>& linked) {
  const auto& markets = strategy.recommendedMarkets();
  const std::string epic = !markets.empty() ? markets.front() : !strategy.epic().empty() ? strategy.epic() : "EURUSD";
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = false;
  if (strategy.broker()) {
    broker = *strategy.broker();
    // The strategy names a broker but not the account kind, so that comes from the first linked
    // entry of the same broker; a broker that is not linked counts as live.
    const auto same = std::find_if(linked.begin(), linked.end(), [&](const BrokerEnvKey& k) { return k.broker == broker; });
    isDemo = same != linked.end() && same->isDemo;
  } else if (!linked.empty()) {
    broker = linked.front().broker;
    isDemo = linked.front().isDemo;
  }
  const std::string resolution(
      strategy.resolutions().empty() ? std::string_view("1MINUTE") : resolutionRowCode(strategy.resolutions().front()));
  return "/broker-workspace/" + std::string(enumName(broker)) + "?isDemo=" + (isDemo ? "true" : "false") +
         "&epic=" + percentEncode(epic) + "&strategyId=" + percentEncode(strategy.id()) + "&resolution=" + resolution +
         "&showBuilder=true&showReport=false";
}

// The backtester's route takes the resolution as its enum name, with MINUTE as default, where the
// workspace route takes the row code, with 1MINUTE. The two spellings cannot be swapped.
std::string StrategyForgeScreen::backtestLocation(const StrategyByMarket& strategy) {
  const std::string epic = strategy.recommendedMarkets().empty() ? "EURUSD" : strategy.recommendedMarkets().front();
  const std::string resolution =
      strategy.resolutions().empty() ? "MINUTE" : std::string(enumName(strategy.resolutions().front()));
  return "/backtester?strategyId=" + percentEncode(strategy.id()) + "&epic=" + percentEncode(epic) +
         "&resolution=" + resolution;
}

void StrategyForgeScreen::selectTab(int index) {
  // Leaving the Properties tab writes out its pending edits before another page shows. Picking the
  // same tab again does not flush.
  if (tab_ == 2 && index != 2 && properties_) properties_->flush();
  tab_ = index;
  for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setChecked(static_cast<int>(i) == index);
  // Checked against the pages and not the tabs, since a read-only screen has pages but no tabs.
  if (index >= 0 && index < body_->count()) body_->setCurrentIndex(index);
  if (index >= 0 && index < static_cast<int>(tabs_.size())) {
    if (index < firstTab_) firstTab_ = index;
    // Moves on until the picked tab is among the shown ones.
    while (firstTab_ < index && lastShownTab(firstTab_) < index) ++firstTab_;
    fitTabs();
  }
}

// Moves the window of shown tabs by one and leaves the picked tab and its page alone. Forward
// stops once the last tab is in view, backward at the first.
void StrategyForgeScreen::stepTabs(int direction) {
  const int last = lastShownTab(firstTab_);
  if (direction > 0 && last < static_cast<int>(tabs_.size()) - 1) ++firstTab_;
  if (direction < 0 && firstTab_ > 0) --firstTab_;
  fitTabs();
}

// Width left for the tabs inside the screen's margins, less both arrows and their gaps when these
// show. At 400 wide with margins of 16 that is 368; two arrows of 24 with a spacing of 2 leave
// 316.
int StrategyForgeScreen::tabRoom(bool arrows) const {
  const QMargins margins = layout()->contentsMargins();
  const int row = std::max(0, width() - margins.left() - margins.right());
  return arrows ? row - 2 * (tabsBack_->width() + tabStripRow_->layout()->spacing()) : row;
}

// Index of the last tab that fits whole when the strip starts at first. The result is at least
// first, which the loops in selectTab and fitTabs rely on.
int StrategyForgeScreen::lastShownTab(int first) const {
  const int spacing = tabStrip_->widget()->layout()->spacing();
  // Judged from the full row and not from first, so the room stays the same wherever the strip has
  // been scrolled to.
  const bool arrows = tabsWidth(0) > tabRoom(false);
  const int room = tabRoom(arrows);
  int used = 0;
  int last = first;
  for (int i = first; i < static_cast<int>(tabs_.size()); ++i) {
    used += tabs_[static_cast<std::size_t>(i)]->sizeHint().width() + (i > first ? spacing : 0);
    // The first tab shows even when nothing fits beside it.
    if (used > room && i > first) break;
    last = i;
  }
  return last;
}

// Width of the tabs from first to the end, with spacing between them but not before the first:
// three tabs of 100 with a spacing of 4 make 308. Size hints are used because hidden tabs have
// them too, while their actual widths may be out of date.
int StrategyForgeScreen::tabsWidth(int first) const {
  const int spacing = tabStrip_->widget()->layout()->spacing();
  int used = 0;
  for (int i = first; i < static_cast<int>(tabs_.size()); ++i) {
    used += tabs_[static_cast<std::size_t>(i)]->sizeHint().width() + (i > first ? spacing : 0);
  }
  return used;
}

// Decides which tabs and arrows show. Until tabsReady_ is set all tabs are hidden and the arrows
// with them; when the full row fits, the strip starts at 0 and shows every tab.
void StrategyForgeScreen::fitTabs() {
  if (tabs_.empty()) return;
  const int count = static_cast<int>(tabs_.size());
  const bool arrows = tabsReady_ && tabsWidth(0) > tabRoom(false);
  firstTab_ = arrows ? std::clamp(firstTab_, 0, count - 1) : 0;
  // A wider strip takes back tabs on the left rather than leave room unused at the end.
  while (arrows && firstTab_ > 0 && lastShownTab(firstTab_ - 1) == count - 1) --firstTab_;
  const int last = arrows ? lastShownTab(firstTab_) : count - 1;
  for (int i = 0; i < count; ++i) tabs_[static_cast<std::size_t>(i)]->setVisible(tabsReady_ && i >= firstTab_ && i <= last);
  tabsBack_->setVisible(arrows);
  tabsForward_->setVisible(arrows);
  tabsBack_->setEnabled(firstTab_ > 0);
  tabsForward_->setEnabled(last < count - 1);
}

// Sets each tab's label on one line or two, then the strip's height, then which tabs show. render
// fills tabLabels_ before it calls here; while their number does not match the tabs there is
// nothing to fit.
void StrategyForgeScreen::fitTabLabels() {
  if (tabs_.empty() || tabLabels_.size() != tabs_.size()) return;
  const int row = tabRoom(false);
  const int spacing = tabStrip_->widget()->layout()->spacing();
  auto widestLine = [](const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
  };
  // What a tab adds to its label: its pads and border.
  std::vector<int> pads;
  int total = 0;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    // The style sheet's padding enters the size hint only once the button is polished, so this
    // comes before the first measurement.
    tabs_[i]->ensurePolished();
    // The shown text may already be broken in two by an earlier call, so the pads are the hint
    // less its widest line: a hint of 130 around a line of 104 gives 26. Measuring the whole text
    // as one line would make them too small.
    pads.push_back(tabs_[i]->sizeHint().width() - widestLine(tabs_[i]->fontMetrics(), tabs_[i]->text()));
    total += tabs_[i]->fontMetrics().horizontalAdvance(tabLabels_[i]) + pads.back() + spacing;
  }
  // With the arrows beside it the strip has less room; a label that would not fit in it even alone
  // takes two lines, broken at the space nearest its middle.
  const int room = tabRoom(total > row);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    QString text = tabLabels_[i];
    if (tabs_[i]->fontMetrics().horizontalAdvance(text) + pads[i] > room) {
      int best = -1;
      // "Fonctions de déclenchement" has 26 characters and spaces at 9 and 12; its middle is 13,
      // so the break goes at 12. Of two spaces equally far from the middle the first one wins.
      for (int at = text.indexOf(QLatin1Char(' ')); at >= 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        if (best < 0 || std::abs(at - text.size() / 2) < std::abs(best - text.size() / 2)) best = at;
      }
      // A label without a space leaves best at -1 and stays on one line. The break replaces the
      // space, so the length does not change.
      if (best > 0) text[best] = QLatin1Char('\n');
    }
    if (tabs_[i]->text() != text) tabs_[i]->setText(text);
  }
  // The tallest tab sets the strip's height whether or not it shows yet: hidden tabs give the row
  // no height, and a strip measured then stayed shut when they showed.
  int tallest = 0;
  for (QPushButton* tab : tabs_) tallest = std::max(tallest, tab->sizeHint().height());
  const QMargins rowMargins = tabStrip_->widget()->layout()->contentsMargins();
  tabStrip_->setFixedHeight(tallest + rowMargins.top() + rowMargins.bottom());
  // New texts and heights change how many tabs fit, so the shown range is worked out again.
  fitTabs();
}


// The lock can be known before the pages exist, so it is kept in locked_ and buildEditor hands it
// to the pages it makes. Those that exist already get it here.
void StrategyForgeScreen::setLocked(bool locked) {
  locked_ = locked;
  rename_->setEnabled(strategy_ && engine_ && !locked);
  if (panel_) panel_->setLocked(locked);
  if (triggerFunctions_) triggerFunctions_->setLocked(locked);
  if (properties_) properties_->setLocked(locked);
}

// Ends the listeners first, so no further stored strategy or lock state comes in, and then drops
// the token that buildEditor handed to the pages and the builder controller, so that work checking
// it stands down.
void StrategyForgeScreen::releaseEngine() {
  subscription_ = {};
  lockSubscription_ = {};
  tourSubscription_ = {};
  engineAlive_.reset();
  sharedEngine_ = nullptr;
}

// The order matters: listeners go first so that nothing calls back into a half-destroyed screen,
// then pending property edits are written while the tab still exists, and the engine is disposed
// of last.
StrategyForgeScreen::~StrategyForgeScreen() {
  subscription_ = {};
  lockSubscription_ = {};
  tourSubscription_ = {};
  if (properties_) properties_->flush();
  // Pending actions leave the engine alone from here on.
  engineAlive_.reset();
  // Deleted by hand because both were given the engine by reference. Left to Qt's parent-child
  // cleanup they would go only in the base class destructor, after the engine member is gone.
  delete panel_;
  panel_ = nullptr;
  delete triggerFunctions_;
  triggerFunctions_ = nullptr;
  // A given engine stays with its owner.
  if (ownEngine_) ownEngine_->dispose();
}

// The context is stored first, because pages built later read it from context_. Pages, view and
// meter are checked since each may be missing; the Properties tab exists from the constructor on.
void StrategyForgeScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  if (panel_) panel_->applyContext(context);
  if (triggerFunctions_) triggerFunctions_->applyContext(context);
  properties_->applyContext(context);
  if (extra_) extra_->applyContext(context);
  if (view_) view_->applyContext(context);
  if (meter_) meter_->applyContext(context);
  render();
}

// Takes every stored version of the strategy, and the renamed copy as well. The first call that
// succeeds sets up the engine; later ones update the Properties tab, meter and view and return
// early, so the engine is not built again.
void StrategyForgeScreen::onStrategy(const StrategyByMarket& stored) {
  StrategyByMarket strategy = stored;
  // The fallback resolution goes into this working copy; nothing is written to the store here.
  if (strategy.resolutions().empty() && fallbackResolution_) {
    StrategyByMarketChanges changes;
    changes.resolutions = std::vector<Resolution>{*fallbackResolution_};
    strategy = strategy.copyWith(changes);
  }
  strategy_ = strategy;
  properties_->showStrategy(strategy);
  if (meterUpdate_) {
    // The indicators as the editor's handler holds them, saved or not.
    StrategyByMarketChanges live;
    // handler_ is still null on the first call, and stays so with a given engine, as only an
    // engine built here comes with one. The strategy's stored indicators serve then.
    if (handler_) live.indicatorSettings = handler_->indicatorSettings();
    meterUpdate_(strategy.copyWith(live));
  }
  if (view_) view_->setStrategy(strategy);
  if (engine_) {
    // A refresh keeps the engine and its edits; indicators added or edited in the Properties tab
    // reach its handler, so the builder offers them.
    auto mapsOf = [](const std::vector<IndicatorSettings>& list) {
      Json maps = Json::array();
      for (const auto& s : list) maps.push_back(s.toMap());
      return maps;
    };
    // The lists are compared through their serialized maps, order included. When they match, as
    // after a mere rename, the handler is left alone.
    if (handler_ && mapsOf(handler_->indicatorSettings()) != mapsOf(strategy.indicatorSettings())) {
      handler_->updateIndicators(strategy.indicatorSettings());
    }
    return;
  }
  if (sharedEngine_ != nullptr) {
    engine_ = sharedEngine_;
    buildEditor(strategy);
    return;
  }
  // Kept in locals until init has succeeded. If it throws, the members stay empty and engine_
  // stays null, so the next stored version of the strategy tries again from the start.
  auto feed = std::make_unique<CandlesFeed>();
  auto handler = std::make_unique<IndicatorsHandler>();
  auto engine = std::make_unique<TradeController>(&strategy);
  engine->initNamesAndStrings(strategy.id(), strategy.indicatorSettings(), strategy.strategyReasonStringAndCompositeList(),
                              strategy.triggerFunctions());
  std::weak_ptr<int> alive = alive_;
  ProviderContainer* container = &container_;
  // Holds the container and the token instead of the screen, and checks the token first, because
  // the engine may call it at a time when the screen is already going.
  engine->setOnSaveTriggerFunctions([container, alive](const std::string& id, const std::vector<TriggerFunctionString>& functions) {
    if (alive.expired()) return;
    container->notifier(strategyBuilderControllerProvider).saveTriggerFunctions(id, functions, nullptr);
  });
  try {
    engine->init(*feed, *handler);
  } catch (const std::exception& error) {
    // Shut down in the order of use, the engine before the handler it was given; the locals then
    // free all three on return.
    engine->dispose();
    handler->dispose();
    showMessage(getExceptionString(&error, context_.language), true);
    return;
  }
  feed_ = std::move(feed);
  handler_ = std::move(handler);
  ownEngine_ = std::move(engine);
  // engine_ is what the rest of the screen works with, whoever owns it. ownEngine_ is set only for
  // an engine built here, and that is how the destructor knows whether to dispose of it.
  engine_ = ownEngine_.get();
  buildEditor(strategy);
}

// Runs once per screen, since onStrategy returns early as soon as engine_ is set. It attaches
// either the read-only view or the two editing pages, so the other pointers stay null and are
// checked wherever they are used.
void StrategyForgeScreen::buildEditor(const StrategyByMarket& strategy) {
  container_.notifier(strategyBuilderControllerProvider).guardEngine(*engine_, engineAlive_);
  if (readOnly_) {
    view_ = new StrategyViewTab(container_, *engine_, strategy, [this](const std::string& text, bool error) {
      showMessage(text, error);
    }, body_);
    view_->applyContext(context_);
    body_->addWidget(view_);
    body_->setCurrentWidget(view_);
    return;
  }
  BuilderPanelHost host;
  host.editComposite = [this](const std::string& reasonId, const std::string& compositeId) { editComposite(reasonId, compositeId); };
  host.addComposite = [this](const std::string& reasonId) { addComposite(reasonId); };
  host.addCompositeTemplate = [this](const std::string& reasonId) {
    auto picked = pickCompositeTemplate(this, context_.language);
    // The picker waits for the user, so the engine is looked at again after it closes. A cancelled
    // choice ends here.
    if (!picked || !engine_) return;
    auto built = picked->build(engine_->strategyIndicatorSettings());
    // A template that builds no composite adds nothing; otherwise its first one takes the same
    // path as a new empty composite.
    if (!built.composites.empty()) addComposite(reasonId, built.composites.front());
  };
  host.showMessage = [this](const std::string& text, bool error) { showMessage(text, error); };
  // The panel asks this while it refreshes, which is why addComposite refreshes it both when an
  // add starts and when it ends.
  host.addingComposite = [this](const std::string& reasonId) { return addingComposites_.count(reasonId) > 0; };
  panel_ = new StrategyBuilderPanel(container_, *engine_, strategyId_, std::move(host), triggersHost_);
  panel_->setProperty("tourTarget", QStringLiteral("forge_condition_builder"));
  // Token, context and lock may all have been set before the panel existed, so it is brought up to
  // date here; the functions tab below gets the same.
  panel_->setEngineAlive(engineAlive_);
  panel_->applyContext(context_);
  panel_->setLocked(locked_);
  triggersHost_->layout()->addWidget(panel_);

  TriggerFunctionsHost functionsHost;
  functionsHost.editComposite = [this](QWidget* owner, const CompositeConditionString& composite) {
    return openCompositeDialog(owner, composite);
  };
  functionsHost.showMessage = [this](const std::string& text, bool error) { showMessage(text, error); };
  triggerFunctions_ = new TriggerFunctionsTab(container_, *engine_, strategyId_, std::move(functionsHost), triggerFunctionsHost_);
  triggerFunctions_->setEngineAlive(engineAlive_);
  triggerFunctions_->applyContext(context_);
  triggerFunctions_->setLocked(locked_);
  triggerFunctionsHost_->layout()->addWidget(triggerFunctions_);
}

// Opens the composite editor for a caller that does its own saving: the result is handed back and
// nothing is stored here. Nullopt comes back without an engine.
std::optional<CompositeConditionString> StrategyForgeScreen::openCompositeDialog(QWidget* owner,
                                                                                const CompositeConditionString& composite) {
  if (!engine_) return std::nullopt;
  LogicBuilderDialogs dialogs;
  dialogs.editCompare = [this](QWidget* parent, const AtomicConditionsString& condition) {
    return CompareValuesDialog::edit(parent, container_, engine_, condition, context_.language);
  };
  return CompositeConditionSettingsDialog::edit(owner, engine_, composite, context_, std::move(dialogs));
}

// The message stays until the next one replaces it; there is no timer. The error flag is also set
// as a property on the label, next to the colour.
void StrategyForgeScreen::showMessage(const std::string& text, bool error) {
  message_->setText(qs(text));
  message_->setProperty("error", error);
  message_->setStyleSheet(error ? QStringLiteral("color: #ef4444;") : QStringLiteral("color: #22c55e;"));
  message_->show();
}

// Changes one composite of a reason. With edited given the dialog is skipped and that value is
// saved directly; otherwise the composite is looked up by both ids and opened for editing.
void StrategyForgeScreen::editComposite(const std::string& reasonId, const std::string& compositeId,
                                        const std::optional<CompositeConditionString>& edited) {
  if (!engine_) return;
  auto& parser = engine_->conditionParser();
  // A copy and not a reference, taken before any change, so that a refused save can put the
  // conditions back as they were.
  const ReasonCompositeMap snapshot = parser.reasonStrings().value_or(ReasonCompositeMap{});
  std::optional<CompositeConditionString> result = edited;
  if (!result) {
    for (const auto& [reason, composites] : snapshot) {
      for (const auto& c : composites) {
        if (reason.id() == reasonId && c.id() == compositeId) {
          LogicBuilderDialogs dialogs;
          dialogs.editCompare = [this](QWidget* owner, const AtomicConditionsString& condition) {
            return CompareValuesDialog::edit(owner, container_, engine_, condition, context_.language);
          };
          result = CompositeConditionSettingsDialog::edit(this, engine_, c, context_, std::move(dialogs));
        }
      }
    }
  }
  // Empty when the dialog was cancelled or no composite matches both ids; the engine and the store
  // are then left untouched.
  if (!result) return;
  // The engine first, so the chart and the summaries follow at once; put back when refused.
  parser.updateCompositeCondition(*result);
  // The parser holds only the condition strings; the strategies have to be set up from them again,
  // here and after each later change to them.
  engine_->initStrategies();
  std::weak_ptr<int> alive = alive_;
  container_.read(strategyReasonStringServiceProvider)
      ->setCompositeConditionString(strategyId_, *result, reasonId,
                                    [this, alive, snapshot](Result<CompositeConditionString> saved) {
                                      if (alive.expired()) return;
                                      const Language l = context_.language;
                                      if (saved.isSuccess()) {
                                        showMessage(toStd(forgeText(l, "Condition updated successfully",
                                                                    "Condition mise à jour avec succès",
                                                                    "Условие успешно обновлено")),
                                                    false);
                                        return;
                                      }
                                      // Undoes the early update in the same two steps as it was
                                      // made, and render then refreshes the panel to show the
                                      // former condition.
                                      engine_->conditionParser().setReasonStrings(snapshot);
                                      engine_->initStrategies();
                                      render();
                                      showMessage(toStd(forgeText(l, "Error updating composite condition: ",
                                                                  "Erreur lors de la mise à jour de la condition composite : ",
                                                                  "Ошибка при обновлении составного условия: ")) +
                                                      getExceptionString(*saved.error(), l),
                                                  true);
                                    });
}

void StrategyForgeScreen::addComposite(const std::string& reasonId, std::optional<CompositeConditionString> composite) {
  // One add per reason at a time: a second click while the store is still working is dropped,
  // while another reason can add its own.
  if (!engine_ || addingComposites_.count(reasonId) > 0) return;
  if (!composite) {
    std::vector<std::string> names;
    // Collects the names under every reason, so the new name is free in the whole strategy and not
    // just under this reason.
    for (const auto& [reason, composites] : engine_->conditionParser().reasonStrings().value_or(ReasonCompositeMap{})) {
      for (const auto& c : composites) names.push_back(c.name());
    }
    CompositeConditionString::Fields f;
    f.id = uuidV4();
    f.name = newCompositeName(names, context_.language);
    composite = CompositeConditionString(std::move(f));
  }
  // Stored first; the engine takes the composite only once the store has it.
  addingComposites_.insert(reasonId);
  // Shows the add as under way at once, as the panel asks addingComposites_ through its host.
  if (panel_) panel_->refresh();
  std::weak_ptr<int> alive = alive_;
  container_.read(strategyReasonStringServiceProvider)
      ->setCompositeConditionString(strategyId_, *composite, reasonId,
                                    [this, alive, reasonId](Result<CompositeConditionString> saved) {
                                      if (alive.expired()) return;
                                      // Cleared on success and failure alike; left in after a
                                      // failure, it would block further adds to this reason.
                                      addingComposites_.erase(reasonId);
                                      const Language l = context_.language;
                                      if (saved.isSuccess()) {
                                        showMessage(toStd(forgeText(l, "Composite condition added", "Condition composite ajoutée",
                                                                    "Составное условие добавлено")),
                                                    false);
                                        // The engine takes the value the store returned and not
                                        // the one sent, so both hold the same composite.
                                        engine_->conditionParser().addCompositeConditionString(saved.value(), reasonId);
                                        engine_->initStrategies();
                                      } else {
                                        showMessage(toStd(forgeText(l, "Error adding composite condition: ",
                                                                    "Erreur lors de l'ajout de la condition composite : ",
                                                                    "Ошибка при добавлении составного условия: ")) +
                                                        getExceptionString(*saved.error(), l),
                                                    true);
                                      }
                                      // After the erase and the engine update, so the panel drops
                                      // the pending mark and lists the new composite in one go.
                                      if (panel_) panel_->refresh();
                                      render();
                                    });
}

void StrategyForgeScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  fitTitleBar();
  fitTabLabels();
}

void StrategyForgeScreen::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  // A resize that came before the screen was visible did not count as laid out, so the bar is
  // fitted again now that it is.
  fitTitleBar();
}

void StrategyForgeScreen::fitTitleBar() {
  // The shortcuts show their labels while the bar has room, else their glyphs (the label stays the
  // tooltip); the name takes what is left, cut with an ellipsis.
  const QFontMetrics metrics(openInChart_->font());
  // Uses the full labels and not the shown texts, which may be glyphs at the moment; the choice
  // would otherwise depend on its own last result.
  const int labels = metrics.horizontalAdvance(chartLabel_) + metrics.horizontalAdvance(backtestLabel_) + 64;
  // Before it is laid out the screen has no width of its own to fit.
  const bool laidOut = isVisible() && testAttribute(Qt::WA_Resized);
  // Labels of 100 and 110 make 274 with the allowance, so the bar needs 2 * 274 + 120 = 668 before
  // it shows them.
  const bool roomy = !laidOut || width() >= 2 * labels + 120;
  openInChart_->setText(roomy ? chartLabel_ : QStringLiteral("\u2197"));
  backtest_->setText(roomy ? backtestLabel_ : QStringLiteral("\u25B6"));
  // Style sheets and badge are touched only when the form flips, because setting a style sheet
  // restyles the button, and this runs on every resize.
  if (compactTitle_ != !roomy) {
    compactTitle_ = !roomy;
    // Glyphs take a tight pad; the badge gives way to the name.
    const QString pad = roomy ? QString() : QStringLiteral("QPushButton { padding: 4px 8px; }");
    for (QPushButton* b : {openInChart_, backtest_}) b->setStyleSheet(pad);
    badge_->setVisible(roomy);
  }
  // Asks whether the badge would show within this screen, which also works while the screen itself
  // is still hidden.
  const int badge = badge_->isVisibleTo(this) ? badge_->sizeHint().width() + 4 : 0;
  // Sums the margins, the badge, the gaps and the buttons. It has to follow the choice of texts
  // above, because the buttons' size hints depend on them.
  int taken = 16 + 16 + badge + 12 + 4 + rename_->sizeHint().width() + tour_->sizeHint().width() +
              openInChart_->sizeHint().width() + backtest_->sizeHint().width() + 5 * 4;
  // With 500 in all and 380 taken the name gets 120; below that it stops at 40, the title's
  // minimum width.
  const int room = std::max(40, width() - taken);
  title_->setText(laidOut ? QFontMetrics(title_->font()).elidedText(fullTitle_, Qt::ElideRight, room) : fullTitle_);
  title_->setToolTip(fullTitle_);
}

// Sets the screen from its current state, so it can be called after any change and any number of
// times. It returns early without an id or while strategy or engine is missing, which leaves the
// rest free to use both.
void StrategyForgeScreen::render() {
  const Language l = context_.language;
  badge_->setText(forgeText(l, "VUD ADAVA", "VE VOZUD", "VUD ADAVA"));
  chartLabel_ = forgeText(l, "Open in Chart", "Ouvrir dans le graphique", "Открыть на графике");
  backtestLabel_ = forgeText(l, "Backtest Strategy", "Tester la stratégie", "Тестировать стратегию");
  openInChart_->setToolTip(chartLabel_);
  backtest_->setToolTip(backtestLabel_);
  const char* labels[3][3] = {{"Triggers", "Déclencheurs", "Триггеры"},
                              {"Trigger Functions", "Fonctions de déclenchement", "Функции триггеров"},
                              {"Properties", "Propriétés", "Свойства"}};
  // Starts from empty labels, one per tab, so the count matches what fitTabLabels expects even
  // when the extra tab has no label function.
  tabLabels_.assign(tabs_.size(), QString());
  for (std::size_t i = 0; i < tabs_.size() && i < 3; ++i) tabLabels_[i] = forgeText(l, labels[i][0], labels[i][1], labels[i][2]);
  if (tabs_.size() > 3 && extraTab_.label) tabLabels_[3] = QString::fromStdString(extraTab_.label(l));
  fitTabLabels();
  const bool ready = strategy_ && engine_;
  openInChart_->setEnabled(ready);
  rename_->setEnabled(ready && !locked_);
  rename_->setToolTip(forgeText(l, "Rename Strategy", "Renommer la stratégie", "Переименовать стратегию"));
  tour_->setToolTip(forgeText(l, "Strategy Creation Tour", "Visite de création de stratégie", "Тур по созданию стратегии"));
  backtest_->setEnabled(ready);
  // fitTabLabels above still ran with the former flag, so the tabs are fitted once more; without
  // that they would stay hidden at the first render that finds the editor ready.
  tabsReady_ = ready;
  fitTabs();
  body_->setVisible(ready);
  // Without an id nothing is being loaded, and the ring would otherwise turn for as long as the
  // screen is open.
  loadingRing_->setSpinning(!ready && !strategyId_.empty());
  if (readOnly_) {
    status_->hide();
    // The stack also holds the empty hosts and the Properties tab, so the view is put on top
    // again.
    if (view_) body_->setCurrentWidget(view_);
  }
  if (strategyId_.empty()) {
    fullTitle_ = forgeText(l, "No strategy selected", "Aucune stratégie sélectionnée", "Стратегия не выбрана");
    fitTitleBar();
    status_->clear();
    return;
  }
  if (!ready) {
    fullTitle_ = forgeText(l, "Strategy Editor", "Éditeur de stratégie", "Редактор стратегии");
    fitTitleBar();
    status_->setText(forgeText(l, "Loading strategy...", "Chargement de la stratégie...", "Загрузка стратегии..."));
    return;
  }
  fullTitle_ = strategy_->name().empty() ? forgeText(l, "Unnamed Strategy", "Stratégie sans nom", "Стратегия без названия")
                                         : qs(strategy_->name());
  fitTitleBar();
  status_->setText(locked_ ? forgeText(l, "This strategy is locked while it runs: editing is off.",
                                       "Cette stratégie est verrouillée pendant son exécution : la modification est désactivée.",
                                       "Стратегия заблокирована, пока она работает: редактирование отключено.")
                           : QString());
  status_->setVisible(locked_);
  // Last, with the strategy and engine known to be there; this is how changes to the conditions
  // reach the panel after a save or an undo.
  if (panel_) panel_->refresh();
}

}  // namespace zedevid
