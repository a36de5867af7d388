/*
 * Draws the risk book as a small toolbar label: one line of exposure and profit per account, with
 * the details in the tooltip. Each change announced by the manager goes through render, which sets
 * visibility, colour and texts; the event handler refreshes the texts alone.
 */
#include "app/features/portfolio/presentation/portfolio_risk_warning_widget.h"

#include <QEvent>

#include "app/core/widgets/qt_text.h"
#include "app/features/portfolio/domain/portfolio_texts.h"
#include "domain/core/number_text.h"

namespace zedevid {

namespace T = portfolio_texts;

std::string riskPillText(const PortfolioRiskState& state, Language language) {
  std::string exposure, profit;
  for (const AccountExposure& a : state.accounts) {
    // Skipped only when both figures are 0, so a lone floating result still shows.
    if (a.totalExposure == 0 && a.currentProfit == 0) continue;
    exposure += (exposure.empty() ? "" : " \xC2\xB7 ") + a.currency + " " + toStringAsFixed(a.totalExposure, 0);
    profit += (profit.empty() ? "" : " \xC2\xB7 ") + a.currency + " " + toStringAsFixed(a.currentProfit, 2);
  }
  if (exposure.empty()) return {};
  return T::kPillExposure.str(language) + exposure + T::kPillPnl.str(language) + profit;
}

PortfolioRiskWarningWidget::PortfolioRiskWarningWidget(std::shared_ptr<PortfolioRiskManager> manager,
                                                       std::function<Language()> language, QWidget* parent)
    : QLabel(parent), manager_(std::move(manager)), language_(std::move(language)) {
  setObjectName(QStringLiteral("riskPill"));
  // Without a manager the pill stays hidden and subscribes to nothing; event checks for the same
  // case.
  if (!manager_) {
    hide();
    return;
  }
  changes_ = manager_->onChanged().listen([this](const PortfolioRiskState& s) { render(s); });
  // Draws the present state at once, as the subscription only brings later changes.
  render(manager_->state());
}

// Calls paint, not render: render would change the visibility from inside the show event being
// handled.
bool PortfolioRiskWarningWidget::event(QEvent* e) {
  // The language may have changed since the last tick: the texts are drawn again before they show.
  if (manager_ && (e->type() == QEvent::ToolTip || e->type() == QEvent::Show)) paint(manager_->state());
  return QLabel::event(e);
}

void PortfolioRiskWarningWidget::render(const PortfolioRiskState& state) {
  // The default language will do here, since whether the text is empty does not depend on it.
  setVisible(!riskPillText(state).empty());
  setProperty("warning", state.hasWarning());
  setStyleSheet(state.hasWarning() ? QStringLiteral("QLabel{border:1px solid #EF4444;border-radius:10px;padding:2px 8px;color:#EF4444;}")
                                   : QStringLiteral("QLabel{border:1px solid #64748B;border-radius:10px;padding:2px 8px;}"));
  paint(state);
}

void PortfolioRiskWarningWidget::paint(const PortfolioRiskState& state) {
  const Language l = language_ ? language_() : Language::en;
  setText(qs(riskPillText(state, l)));
  std::string tip = T::kRiskMetrics.str(l);
  for (const AccountExposure& a : state.accounts) {
    tip += "\n" + a.account + " (" + a.currency + T::kTipExposure.str(l) + toStringAsFixed(a.totalExposure, 2) + T::kTipLowest.str(l) +
           toStringAsFixed(a.lowestProfit, 2) + T::kTipProfit.str(l) + toStringAsFixed(a.currentProfit, 2);
  }
  // The refusal comes last and appears even when no account is listed.
  if (state.lastRefusal) tip += "\n" + T::kLastRefused.str(l) + *state.lastRefusal;
  setToolTip(qs(tip));
}

}  // namespace zedevid
