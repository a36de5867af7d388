#pragma once

// The exposure pill of the workspace toolbar: the live book's exposure and floating result per
// account currency, hidden while nothing is open, tinted as a warning past the limits.

#include <QLabel>
#include <memory>

#include "app/features/portfolio/application/portfolio_risk_manager.h"
#include "domain/core/subscription.h"

namespace zedevid {

// "Exp: EUR 45000 · USDT 100 | PnL: EUR -20.00"; empty when every account's book is empty.
std::string riskPillText(const PortfolioRiskState& state);

class PortfolioRiskWarningWidget : public QLabel {
 public:
  explicit PortfolioRiskWarningWidget(std::shared_ptr<PortfolioRiskManager> manager, QWidget* parent = nullptr);

 private:
  void render(const PortfolioRiskState& state);

  std::shared_ptr<PortfolioRiskManager> manager_;
  Subscription changes_;
};

}  // namespace zedevid
