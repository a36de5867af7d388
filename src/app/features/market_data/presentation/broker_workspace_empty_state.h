#pragma once

// The broker workspace before a market is open: its title, the "marketSearchButton" that opens
// the symbol search over the workspace's broker and linked brokers, and the "liveCandle" panel,
// which follows the newest candle of the picked market's live feed (a `CandlesFeed` filled from
// the workspace account's streaming repository). A route whose broker names no broker shows a
// localized error instead ("workspaceError").

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/widgets/screen.h"
#include "app/features/market_data/domain/market_streaming_repository.h"
#include "app/features/market_data/presentation/market_search_anchor.h"
#include "domain/candles/candles_feed.h"

namespace zedevid {

// Builds the panel that shows an opened market (the window's chart); without one the page shows
// the newest candle as a line of text.
using MarketPanelFactory =
    std::function<Screen*(const MarketData& market, SupportedBroker broker, bool isDemo, QWidget* parent)>;

class BrokerWorkspaceEmptyState : public Screen {
 public:
  BrokerWorkspaceEmptyState(ProviderContainer& container, const std::string& brokerText, bool isDemo,
                            QWidget* parent = nullptr, MarketPanelFactory marketPanel = {});
  ~BrokerWorkspaceEmptyState() override;
  void applyContext(const ScreenContext& context) override;

  const std::optional<SupportedBroker>& broker() const { return broker_; }
  const CandlesFeed& feed() const { return feed_; }
  // Opens the live feed of a market, as a pick in the dialog does.
  void openMarket(const MarketData& market);
  // Opens the symbol search dialog, as the search button does (the workspace toolbar's market button).
  void openSearch();
  // Inside the workspace, whose toolbar names the market and opens the same search: once a chart
  // shows, the page's own title, hint and search button give the chart their room.
  void setChartOnlyOnceOpen(bool chartOnly);
  // Told of every market opened here (the workspace's controller follows it).
  void setOnMarketOpened(std::function<void(const MarketData&)> opened) { onMarketOpened_ = std::move(opened); }

 private:
  void showCandle();

  ProviderContainer& container_;
  std::string brokerText_;
  std::optional<SupportedBroker> broker_;
  bool isDemo_;
  ScreenContext context_;
  std::unique_ptr<MarketSearchAnchor> anchor_;
  std::shared_ptr<WorkspaceSearchCoordinator> coordinator_;
  std::optional<MarketData> market_;
  ChartSubscriptionPtr subscription_;
  Subscription events_;
  Subscription feedChanges_;
  Subscription anchorText_;
  CandlesFeed feed_{5000};
  QLabel* title_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* button_ = nullptr;
  QLabel* live_ = nullptr;
  MarketPanelFactory marketPanel_;
  Screen* panel_ = nullptr;
  std::function<void(const MarketData&)> onMarketOpened_;
  bool chartOnly_ = false;
};

// The workspace route's page (a later registration than the workspace's placeholder replaces it).
class PageRegistry;
void registerMarketDataPages(PageRegistry& pages, ProviderContainer& container, MarketPanelFactory marketPanel = {});

}  // namespace zedevid
