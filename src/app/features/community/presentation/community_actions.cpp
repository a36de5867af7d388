/*
 * Carries out what a user picks on a community strategy: open a dialog, write the chosen ids into
 * the provider container, then navigate. The fork and market dialogs are opened without blocking,
 * so fork and openInWorkspace can return before the user answers, and the rest runs in callbacks.
 * Those callbacks hold a plain this, so the CommunityActions object has to outlive the dialogs and
 * a pending copy.
 */
#include "app/features/community/presentation/community_actions.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/chart/application/active_workspace.h"
#include "app/features/community/presentation/community_texts.h"
#include "app/features/community/presentation/fork_strategy_dialog.h"
#include "app/features/community/presentation/strategy_inspector_dialog.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/strategies/application/community_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/services/url.h"

namespace zedevid {

namespace cmt = community_texts;

void CommunityActions::inspect(QWidget* from, const StrategyModel& strategy, Language language) {
  showStrategyInspectorDialog(from, *this, strategy, language);
}

void CommunityActions::fork(QWidget* from, const StrategyModel& strategy, Language language,
                            std::function<void(const QString&)> failed) {
  // Turns null when the widget is destroyed, which may happen while the dialog or the copy is
  // still pending.
  QPointer<QWidget> view(from);
  auto* dialog = new ForkStrategyDialog(strategy, language, from);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The id is copied because the strategy reference need not be valid any more when the dialog
  // finishes.
  QObject::connect(dialog, &QDialog::finished, dialog, [this, view, id = strategy.id(), language, failed](int result) {
    if (result != QDialog::Accepted || !view) return;
    container_.notifier(strategyBuilderControllerProvider)
        .duplicateStrategy(id, [this, view, language, failed](Result<StrategyByMarket> copy) {
          // Checked again since the copy's answer may come later than the dialog's: with the view
          // gone there is no navigation and no message.
          if (!view) return;
          if (!copy) {
            // Calling an empty std::function throws, so the test lets a caller pass none.
            if (failed) failed(qs(cmt::kForkFailed.in(language)) + qs(getExceptionString(*copy.error(), language)));
            return;
          }
          const std::string copyId = copy.value().id();
          // The copy is selected before the editor's route is pushed, so the selection is already
          // set when the editor opens.
          container_.notifier(selectedStrategyIdProvider).select(copyId);
          navigator_.push("/strategy-builder?strategyId=" + percentEncode(copyId));
        });
  });
  dialog->open();
}

void CommunityActions::backtest(const std::string& strategyId) {
  navigator_.go("/backtester?strategyId=" + percentEncode(strategyId));
}

void CommunityActions::openInWorkspace(QWidget* from, const StrategyByMarket& strategy, Language language) {
  // Broker and mode come from the active workspace, else from the first linked broker, else stay
  // at the demo default below.
  const auto workspace = container_.read(activeBrokerWorkspaceProvider);
  std::string broker = "binance";
  bool isDemo = true;
  if (workspace) {
    broker = std::string(enumName(workspace->broker));
    isDemo = workspace->isDemo;
  } else {
    const auto linked = container_.read(linkedBrokersProvider);
    if (const auto* list = linked.valueOrNull(); list && !list->empty()) {
      broker = std::string(enumName(list->front().broker));
      isDemo = list->front().isDemo;
    }
  }
  // Everything but this is captured by value, as the dialog path calls the lambda after this
  // function has returned. The strategy becomes the active one of its market before navigation,
  // and an empty market is left out of both the provider and the route.
  auto open = [this, broker, isDemo, id = strategy.id()](const std::string& market) {
    if (!market.empty()) container_.notifier(activeStrategyIdProvider(market)).setState(id);
    std::string location = "/broker-workspace/" + percentEncode(broker) + "?isDemo=" + (isDemo ? "true" : "false");
    if (!market.empty()) location += "&epic=" + percentEncode(market);
    location += "&strategyId=" + percentEncode(id) + "&showBuilder=true";
    navigator_.go(location);
  };
  std::string market = strategy.epic();
  // The strategy's own market wins over the one on screen.
  if (market.empty() && workspace && workspace->activeMarket) market = workspace->activeMarket->epic();
  if (!market.empty()) return open(market);
  // No market of its own and none on screen: the trader names one rather than getting a default.
  auto* dialog = new QDialog(from);
  dialog->setObjectName(QStringLiteral("marketChoice"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);
  auto* prompt = roleLabel(TextStyle::bodyMedium, "marketChoicePrompt", dialog);
  prompt->setText(qs(cmt::kPickMarket.in(language)));
  auto* field = new QLineEdit(dialog);
  field->setObjectName(QStringLiteral("marketChoiceField"));
  auto* buttons = new QHBoxLayout();
  auto* cancel = new QPushButton(qs(cmt::kCancel.in(language)), dialog);
  cancel->setObjectName(QStringLiteral("marketChoiceCancel"));
  auto* ok = primaryButton("marketChoiceOpen", dialog);
  ok->setText(qs(cmt::kOpen.in(language)));
  // Stays off until the field holds more than spaces, so a click cannot hand an empty market to
  // open.
  ok->setEnabled(false);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addWidget(prompt);
  layout->addWidget(field);
  layout->addLayout(buttons);
  QObject::connect(field, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, field, open] {
    // Taken before accept(), which closes the dialog and so schedules the field's deletion. "
    // eurusd " becomes "EURUSD".
    const std::string chosen = toStd(field->text().trimmed().toUpper());
    dialog->accept();
    open(chosen);
  });
  dialog->open();
}

}  // namespace zedevid
