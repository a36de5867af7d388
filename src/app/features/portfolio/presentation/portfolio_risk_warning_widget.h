#pragma once

// The exposure pill of the workspace toolbar: the live book's exposure and floating result per
// account currency, hidden while nothing is open, tinted as a warning past the limits.

#include <QLabel>
#include <functional>
#include <memory>

#include "app/core/l10n/language.h"
#include "app/features/portfolio/application/portfolio_risk_manager.h"
#include "domain/core/subscription.h"

namespace zedevid {

// "Exp: EUR 45000 · USDT 100 | PnL: EUR -20.00"; empty when every account's book is empty.
std::string riskPillText(const PortfolioRiskState& state, Language language = Language::en);

class PortfolioRiskWarningWidget : public QLabel {
 public:
  // language: the trader's language at the moment the pill is drawn or its tooltip is asked for.
  PortfolioRiskWarningWidget(std::shared_ptr<PortfolioRiskManager> manager, std::function<Language()> language,
                             QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;

 private:
  void render(const PortfolioRiskState& state);
  // The texts only: safe while a show is under way.
  void paint(const PortfolioRiskState& state);

  std::shared_ptr<PortfolioRiskManager> manager_;
  std::function<Language()> language_;
  Subscription changes_;
};

}  // namespace zedevid
