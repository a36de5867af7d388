#include "app/features/portfolio/presentation/portfolio_risk_warning_widget.h"

#include "app/core/widgets/qt_text.h"
#include "domain/core/number_text.h"

namespace zedevid {

std::string riskPillText(const PortfolioRiskState& state) {
  std::string exposure, profit;
  for (const AccountExposure& a : state.accounts) {
    if (a.totalExposure == 0 && a.currentProfit == 0) continue;
    exposure += (exposure.empty() ? "" : " \xC2\xB7 ") + a.currency + " " + toStringAsFixed(a.totalExposure, 0);
    profit += (profit.empty() ? "" : " \xC2\xB7 ") + a.currency + " " + toStringAsFixed(a.currentProfit, 2);
  }
  if (exposure.empty()) return {};
  return "Exp: " + exposure + " | PnL: " + profit;
}

PortfolioRiskWarningWidget::PortfolioRiskWarningWidget(std::shared_ptr<PortfolioRiskManager> manager, QWidget* parent)
    : QLabel(parent), manager_(std::move(manager)) {
  setObjectName(QStringLiteral("riskPill"));
  if (!manager_) {
    hide();
    return;
  }
  changes_ = manager_->onChanged().listen([this](const PortfolioRiskState& s) { render(s); });
  render(manager_->state());
}

void PortfolioRiskWarningWidget::render(const PortfolioRiskState& state) {
  const std::string text = riskPillText(state);
  setVisible(!text.empty());
  setText(qs(text));
  std::string tip = "Portfolio Risk Metrics";
  for (const AccountExposure& a : state.accounts) {
    tip += "\n" + a.account + " (" + a.currency + "): exposure " + toStringAsFixed(a.totalExposure, 2) + ", lowest floating P/L " +
           toStringAsFixed(a.lowestProfit, 2) + ", current profit " + toStringAsFixed(a.currentProfit, 2);
  }
  if (state.lastRefusal) tip += "\nLast refused entry: " + *state.lastRefusal;
  setToolTip(qs(tip));
  setProperty("warning", state.hasWarning());
  setStyleSheet(state.hasWarning() ? QStringLiteral("QLabel{border:1px solid #EF4444;border-radius:10px;padding:2px 8px;color:#EF4444;}")
                                   : QStringLiteral("QLabel{border:1px solid #64748B;border-radius:10px;padding:2px 8px;}"));
}

}  // namespace zedevid
