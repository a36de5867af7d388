#pragma once

// The place where a screen lets the user pick a market: the screen draws its own control over the
// anchor's proxy controller; when the control asks to open the view, the anchor opens the symbol
// search with the control's text, hands the pick to the screen's `onSelected` once and writes the
// market's epic back into the control. A dialog closed without a pick changes nothing.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/features/market_data/application/market_search_actions.h"
#include "app/features/market_data/presentation/symbol_search_dialog.h"

namespace zedevid {

class MarketSearchAnchor {
 public:
  struct Config {
    SupportedBroker broker = SupportedBroker::interactiveBrokers;
    MarketSearchFunction searchFunction;
    SymbolSearchDialog::OnSelected onSelected;
  };
  MarketSearchAnchor(ProviderContainer& container, QWidget* host, Config config);

  MarketSearchController& controller() { return proxy_; }
  // Read when the view opens, so a screen that changes them is honoured.
  void setConfig(Config config) { config_ = std::move(config); }
  void setContext(const ScreenContext& context) { context_ = context; }

 private:
  void showMarketSearchDialogAction();

  ProviderContainer& container_;
  QPointer<QWidget> host_;
  Config config_;
  ScreenContext context_;
  MarketSearchController proxy_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
