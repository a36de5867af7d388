/*
 * Builds the broker workspace page and takes it from choosing a market to showing one. The
 * constructor ties the search button to an anchor whose picks reach `openMarket`, which drops the
 * previous feed and then either embeds the factory's panel or subscribes to minute candles and
 * prints the newest. Texts are set in `applyContext`, not in the constructor, so a language change
 * and a changed anchor text take the same path.
 */
#include "app/features/market_data/presentation/broker_workspace_empty_state.h"

#include <QVBoxLayout>
#include <cstdio>

#include "app/core/state/core_providers.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/page_registry.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/presentation/market_data_texts.h"
#include "app/routing/route_table.h"

namespace zedevid {

namespace {

namespace mdt = market_data_texts;

// Prices and volume alike get two decimals: 1.23456 shows as "1.23". `snprintf` cuts a text that
// does not fit the buffer.
std::string candlePrice(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

BrokerWorkspaceEmptyState::BrokerWorkspaceEmptyState(ProviderContainer& container, const std::string& brokerText,
                                                     bool isDemo, QWidget* parent, MarketPanelFactory marketPanel)
    : Screen(parent),
      container_(container),
      brokerText_(brokerText),
      broker_(enumFromName<SupportedBroker>(brokerText)),
      isDemo_(isDemo),
      marketPanel_(std::move(marketPanel)) {
  setObjectName(QStringLiteral("brokerWorkspaceEmptyState"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(16);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("workspaceTitle"));
  applyTextStyle(title_, TextStyle::headlineSmall);
  column->addWidget(title_);
  // Without a known broker the page ends with its labels. `button_`, `live_`, `anchor_` and
  // `coordinator_` stay null, and the other methods test for this or for `broker_` before they use
  // them.
  if (!broker_) {
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("workspaceError"));
    error_->setWordWrap(true);
    applyTextStyle(error_, TextStyle::errorText);
    column->addWidget(error_);
    hint_ = new QLabel(this);
    applyTextStyle(hint_, TextStyle::labelMuted);
    column->addWidget(hint_);
    column->addStretch(1);
    return;
  }
  hint_ = new QLabel(this);
  applyTextStyle(hint_, TextStyle::labelMuted);
  column->addWidget(hint_);
  button_ = new QPushButton(this);
  button_->setObjectName(QStringLiteral("marketSearchButton"));
  button_->setMinimumWidth(260);
  button_->setCursor(Qt::PointingHandCursor);
  column->addWidget(button_, 0, Qt::AlignLeft);
  live_ = new QLabel(this);
  live_->setObjectName(QStringLiteral("liveCandle"));
  live_->setMinimumHeight(56);
  live_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(live_, TextStyle::monoSmallStrong);
  column->addWidget(live_);
  column->addStretch(1);
  // With a panel factory the candle line stays hidden, but the label keeps its place in the
  // column, where `openMarket` inserts the panel.
  if (marketPanel_) live_->hide();

  EventLoop* loop = container_.read(eventLoopProvider);
  coordinator_ = std::make_shared<WorkspaceSearchCoordinator>(*loop);
  const SupportedBroker broker = *broker_;
  ProviderContainer* c = &container_;
  MarketSearchAnchor::Config config;
  config.broker = broker;
  // The closure shares ownership of the coordinator, so a copy of the search function may outlive
  // this page. The container is held by plain pointer and must outlive every copy.
  config.searchFunction = MarketSearchFunction(
      [coordinator = coordinator_, broker, c](const std::string& query, MarketSearchFunction::Done done) {
        performMarketSearchAction(broker, *coordinator, query, *c,
                                  [done](MarketList markets) { done(Outcome<MarketList>::success(std::move(markets))); });
      });
  config.onSelected = [this](const MarketData& market) { openMarket(market); };
  anchor_ = std::make_unique<MarketSearchAnchor>(container_, this, std::move(config));
  // The button shows the anchor's text, so a change of that text applies the last context again.
  anchorText_ = anchor_->controller().listen([this] { applyContext(context_); });
  QObject::connect(button_, &QPushButton::clicked, this, [this] { openSearch(); });
}

// The listeners capture `this`, so they are closed before the members they use are destroyed.
BrokerWorkspaceEmptyState::~BrokerWorkspaceEmptyState() {
  events_.close();
  feedChanges_.close();
  anchorText_.close();
  if (subscription_) subscription_->close();
}

void BrokerWorkspaceEmptyState::openMarket(const MarketData& market) {
  if (!broker_) return;
  // The market on show already (the workspace opened it, then it was picked): its chart stays.
  if (panel_ != nullptr && market_ && market_->epic() == market.epic()) {
    // The fresh record still replaces the stored one and is still reported, though the epic is the
    // same. Without a panel a repeated pick does not end here but subscribes anew.
    market_ = market;
    if (onMarketOpened_) onMarketOpened_(market);
    return;
  }
  // Listeners and subscription close before the feed is cleared, so that a candle of the previous
  // market does not land in the emptied feed and clearing does not redraw the line.
  events_.close();
  feedChanges_.close();
  if (subscription_) subscription_->close();
  feed_.clear();
  market_ = market;
  if (onMarketOpened_) onMarketOpened_(market);
  // The invitation to choose a market is done with once one is chosen.
  hint_->hide();
  // A replaced panel is only scheduled for deletion, so one whose own event led here is not
  // destroyed while it still runs.
  if (marketPanel_) {
    // The window's chart takes the panel's place and stretches over the rest of the page.
    if (panel_ != nullptr) panel_->deleteLater();
    panel_ = marketPanel_(market, *broker_, isDemo_, this);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(live_), panel_, 1);
    if (column->count() > 0) {
      // The constructor's trailing stretch would share the free height with the panel, so it goes
      // when the first panel arrives. `removeItem` does not delete it, hence the `delete`. For
      // later markets the last item is the `live_` label, which is no spacer and stays.
      if (QLayoutItem* last = column->itemAt(column->count() - 1); last != nullptr && last->spacerItem() != nullptr) {
        column->removeItem(last);
        delete last;
      }
    }
    // `applyContext` forwards a context only to a panel that exists, so a new one is given the
    // stored context here.
    panel_->applyContext(context_);
    panel_->show();
    // The flag may have been set before a chart was open, when it had no visible effect; now that
    // `panel_` is set, the layout is worked out again.
    setChartOnlyOnceOpen(chartOnly_);
    return;
  }
  auto repository = container_.read(marketStreamingRepositoryFamily(BrokerEnvKey{*broker_, isDemo_}));
  subscription_ = repository->subscribeChartConsolidatedCandleData(CandleType::mid, market.epic(), {}, Resolution::MINUTE);
  // The feed's listener is attached before the stream's, so even the first candle redraws the
  // line.
  feedChanges_ = feed_.onInfoChanged().listen([this](const FeedChangeType&) { showCandle(); });
  ChartStreamListener listener;
  listener.onEvent = [this](const ChartStreamEvent& event) {
    if (const auto* candle = event.as<NewCandleEvent>()) feed_.onNewCandle(candle->response.candle(), Resolution::MINUTE);
  };
  events_ = subscription_->stream().listen(std::move(listener));
  // Replaces the previous market's text at once; while the feed is empty this shows the waiting
  // text.
  showCandle();
}

void BrokerWorkspaceEmptyState::showCandle() {
  if (live_ == nullptr) return;
  const Language language = context_.language;
  if (!market_) {
    live_->setText(qs(mdt::kNoLiveData.in(language)));
    return;
  }
  const auto last = feed_.last();
  if (!last) {
    live_->setText(qs(market_->epic() + " · " + std::string(mdt::kWaitingForCandle.in(language))));
    return;
  }
  // The time is the candle's open time in UTC, whatever the machine's zone, padded to two digits:
  // 9:05 gives "09:05 UTC".
  const CalendarFields f = last->openTime().toUtc().fields();
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d UTC", f.hour, f.minute);
  live_->setText(qs(market_->epic() + " · " + clock + "\n" + std::string(mdt::kOpen.in(language)) + " " + candlePrice(last->open()) +
                    "  " + std::string(mdt::kHigh.in(language)) + " " + candlePrice(last->high()) + "  " +
                    std::string(mdt::kLow.in(language)) + " " + candlePrice(last->low()) + "  " +
                    std::string(mdt::kClosePrice.in(language)) + " " + candlePrice(last->close()) + "  " +
                    std::string(mdt::kVolume.in(language)) + " " + candlePrice(last->volume())));
}

// The context is stored first because `showCandle` takes its language from `context_`. The
// anchor's listener passes `context_` itself, so the argument may be the member.
void BrokerWorkspaceEmptyState::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language language = context.language;
  if (!broker_) {
    title_->setText(qs(mdt::kWorkspaceTitle.in(language)));
    error_->setText(qs(std::string(mdt::kUnknownBroker.in(language)) + "\"" + brokerText_ + "\""));
    hint_->setText(qs(mdt::kUnknownBrokerHelp.in(language)));
    return;
  }
  anchor_->setContext(context);
  if (panel_ != nullptr) panel_->applyContext(context);
  title_->setText(qs(std::string(mdt::kWorkspaceTitle.in(language)) + " — " + std::string(displayName(*broker_))));
  hint_->setText(qs(mdt::kWorkspaceEmpty.in(language)));
  const std::string& text = anchor_->controller().text();
  button_->setText(qs("⌕  " + (text.empty() ? std::string(mdt::kSearchMarkets.in(language)) : text)));
  showCandle();
}

void registerMarketDataPages(PageRegistry& pages, ProviderContainer& container, MarketPanelFactory marketPanel) {
  // The container is captured by reference and must outlive the registration; the factory is
  // copied into it.
  pages.addPage("brokerWorkspace", [&container, marketPanel](const RouteMatch& match) -> QWidget* {
    // Only the exact text "false" turns demo off: a missing parameter, "0" and "False" all open a
    // demo page.
    const bool isDemo = match.queryParameter("demo").value_or("true") != "false";
    return new BrokerWorkspaceEmptyState(container, match.pathParameter("broker").value_or(""), isDemo, nullptr, marketPanel);
  });
}

void BrokerWorkspaceEmptyState::setChartOnlyOnceOpen(bool chartOnly) {
  chartOnly_ = chartOnly;
  if (button_ == nullptr) return;
  // Compact needs both the flag and an open panel. Going back restores the title, the button and
  // the constructor's margins and spacing, but not the hint, which stays hidden once a market is
  // chosen.
  const bool compact = chartOnly_ && panel_ != nullptr;
  title_->setVisible(!compact);
  button_->setVisible(!compact);
  if (compact) hint_->hide();
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->setContentsMargins(compact ? QMargins() : QMargins(32, 32, 32, 32));
  column->setSpacing(compact ? 0 : 16);
}

void BrokerWorkspaceEmptyState::openSearch() {
  if (anchor_) anchor_->controller().openView();
}

}  // namespace zedevid
