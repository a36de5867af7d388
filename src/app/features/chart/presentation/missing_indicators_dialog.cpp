/*
 * Asks the user what to do when a chart lacks indicators its strategy needs, and starts that check
 * when the market's strategy changes. ChartStrategyAlignment hears the new strategy, brings the
 * indicator list in line first, then passes checkAndPrompt() a set of callbacks and the screen.
 * The screen opens its dialogs over an anchor widget that may vanish at any time. The dialogs do
 * not block: the prompt's answer travels as the dialog's result code and comes back through a
 * callback, and each dialog deletes itself once closed.
 */
#include "app/features/chart/presentation/missing_indicators_dialog.h"

#include <QColor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

namespace {

QString midCss(std::uint32_t argb) { return QColor::fromRgba(argb).name(); }

}  // namespace

// Builds only the buttons the prompt allows; Cancel and Create New Strategy are there in every
// case. The colours have fixed fallbacks because the style may be null.
MissingIndicatorsDialog::MissingIndicatorsDialog(const MissingIndicatorsPrompt& prompt, Language language,
                                                 const AppThemeStyle* style, QWidget* parent)
    : QDialog(parent) {
  namespace mit = missing_indicator_texts;
  setObjectName(QStringLiteral("missingIndicatorsDialog"));
  setWindowTitle(qs(mit::kTitle.in(language)));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(qs(mit::kTitle.in(language)), this);
  title->setObjectName(QStringLiteral("missingIndicatorsTitle"));
  title->setStyleSheet(QStringLiteral("font-weight:600;font-size:16px;"));
  title->setWordWrap(true);
  layout->addWidget(title);
  auto* message = new QLabel(qs(prompt.message), this);
  message->setObjectName(QStringLiteral("missingIndicatorsMessage"));
  message->setWordWrap(true);
  message->setMinimumWidth(360);
  message->setMaximumWidth(520);
  layout->addWidget(message);

  const QString outline = style ? midCss(style->outline) : QStringLiteral("#6B7280");
  const QString error = style ? midCss(style->error) : QStringLiteral("#EF4444");
  const QString onError = style ? midCss(style->onError) : QStringLiteral("#FFFFFF");
  const QString primary = style ? midCss(style->primary) : QStringLiteral("#2196F3");
  const QString onPrimary = style ? midCss(style->onPrimary) : QStringLiteral("#FFFFFF");
  const QString textButton = QStringLiteral("QPushButton{border:none;background:transparent;padding:6px 10px;color:%1;}");
  const QString filled = QStringLiteral("QPushButton{border:none;border-radius:4px;padding:6px 12px;background:%1;color:%2;}");

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  // The answer's number serves both as the index into buttons_ and as the dialog's result code, so
  // the enum values must stay within 0 to 3.
  const auto add = [&](MissingIndicatorsAnswer answer, const Tr& text, const char* name, const QString& css) {
    auto* button = new QPushButton(qs(text.in(language)), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(css);
    // In a dialog, push buttons are auto-default, so Enter could otherwise pick an answer.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, answer] { done(static_cast<int>(answer)); });
    buttons->addWidget(button);
    buttons_[static_cast<int>(answer)] = button;
  };
  add(MissingIndicatorsAnswer::cancel, mit::kCancel, "missingIndicatorsCancel", textButton.arg(outline));
  if (prompt.canDelete) {
    // Beside Add it is the lesser choice; alone it is the one the prompt is about.
    add(MissingIndicatorsAnswer::deleteReasons, mit::kDelete, "missingIndicatorsDelete",
        prompt.canAdd ? textButton.arg(error) : filled.arg(error, onError));
  }
  if (prompt.canAdd) {
    add(MissingIndicatorsAnswer::addIndicators, mit::kAdd, "missingIndicatorsAdd", filled.arg(primary, onPrimary));
  }
  add(MissingIndicatorsAnswer::createNewStrategy, mit::kCreateNew, "missingIndicatorsCreate", textButton.arg(primary));
  layout->addLayout(buttons);
}

// Null for an answer the prompt did not offer.
QPushButton* MissingIndicatorsDialog::button(MissingIndicatorsAnswer answer) const {
  return buttons_[static_cast<int>(answer)];
}

LoadingSpinnerDialog::LoadingSpinnerDialog(EventLoop& loop, std::shared_ptr<LoadingDialogGate> gate, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), loop_(loop), gate_(std::move(gate)) {
  setObjectName(QStringLiteral("loadingSpinnerDialog"));
  setModal(true);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* spinner = new QProgressBar(this);
  spinner->setObjectName(QStringLiteral("loadingSpinner"));
  // An empty range turns the bar into a busy indicator without a percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(120, 8);
  layout->addWidget(spinner, 0, Qt::AlignCenter);
}

void LoadingSpinnerDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The gate may keep the callback longer than the dialog lives, since the dialog deletes itself
  // on close. The guarded pointer turns such a late call into a no-op. Posting the close, rather
  // than calling it here, keeps the dialog from closing inside its own show event.
  QPointer<LoadingSpinnerDialog> self(this);
  const auto close = [self] {
    if (self) self->close();
  };
  // Ended before this first frame: close once the frame is done.
  if (gate_->built(close)) loop_.post(close);
}

// QDialog answers Esc with reject(), so the key is stopped before it gets there; other keys keep
// their usual effect.
void LoadingSpinnerDialog::keyPressEvent(QKeyEvent* event) {
  // The deletions cannot be walked away from.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

WidgetMissingIndicatorsScreen::WidgetMissingIndicatorsScreen(QWidget* anchor, EventLoop& loop,
                                                             std::function<ScreenContext()> context,
                                                             std::function<void(const std::string&, bool)> notify)
    : anchor_(anchor), loop_(loop), context_(std::move(context)), notify_(std::move(notify)) {}

void WidgetMissingIndicatorsScreen::showMissingIndicatorsDialog(const MissingIndicatorsPrompt& prompt,
                                                               std::function<void(MissingIndicatorsAnswer)> answer) {
  // The caller waits for an answer, so a vanished anchor counts as Cancel and is answered before
  // this call returns.
  if (!anchor_) {
    answer(MissingIndicatorsAnswer::cancel);
    return;
  }
  // Read at each opening, so the dialog takes the language and style of that moment.
  const ScreenContext context = context_();
  auto* dialog = new MissingIndicatorsDialog(prompt, context.language, context.style, anchor_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished covers the buttons as well as a rejection. A button whose answer is 2 calls done(2),
  // and 2 is cast back to that answer here; a code outside 0 to 3 falls back to Cancel. The
  // callback lives in the connection and goes with the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [answer = std::move(answer)](int result) {
    // Esc or the window's close: rejected, which reads as Cancel.
    const bool known = result >= 0 && result <= 3;
    answer(known ? static_cast<MissingIndicatorsAnswer>(result) : MissingIndicatorsAnswer::cancel);
  });
  // Returns at once; the answer arrives later through the handler above.
  dialog->open();
}

void WidgetMissingIndicatorsScreen::showFloatingMessage(const std::string& text, bool success) {
  if (notify_) notify_(text, success);
}

void WidgetMissingIndicatorsScreen::openLoadingDialog(std::shared_ptr<LoadingDialogGate> gate) {
  // Nobody waits for an answer here, so without an anchor the spinner is just left out.
  if (!anchor_) return;
  auto* dialog = new LoadingSpinnerDialog(loop_, std::move(gate), anchor_);
  dialog->open();
}

ChartStrategyAlignment::ChartStrategyAlignment(Deps deps, std::shared_ptr<MissingIndicatorsScreen> screen)
    : deps_(std::move(deps)), screen_(std::move(screen)) {
  subscription_ = deps_.container->listen(
      activeStrategyByMarketProvider(deps_.epic),
      [this](const AsyncValue<StrategyByMarket>*, const AsyncValue<StrategyByMarket>& next) {
        // An update that carries no value is passed over, and current_ keeps the last known
        // strategy.
        if (const StrategyByMarket* strategy = next.valueOrNull()) attached(*strategy);
      },
      true);
}

// Records the strategy on each call, but goes on to align and check only when a later call brings
// a different id that is a real strategy.
void ChartStrategyAlignment::attached(const StrategyByMarket& strategy) {
  // The placeholder of a market without a strategy is no strategy.
  std::optional<StrategyByMarket> next;
  if (strategy.id() != "none") next = strategy;
  // No strategy compares as an empty id. Going from none to "a" is a change; "a" arriving again
  // with fresh data is not, though current_ still takes the new data.
  const bool changed = (current_ ? current_->id() : std::string()) != (next ? next->id() : std::string());
  // Swapped before the early return below, so the next change has the right predecessor even when
  // this one is not checked.
  std::optional<StrategyByMarket> previous = std::exchange(current_, next);
  // What the market ran when the chart opened is no selection: only a later one is checked.
  if (!std::exchange(heard_, true) || !changed || !next) return;
  // Runs before the check, so that the check reads the list already carried over. An empty result
  // leaves the chart's list untouched.
  if (auto synced = WorkspaceIndicatorHelper::alignAndSyncIndicators(deps_.indicators(), &*next,
                                                                     previous ? &*previous : nullptr)) {
    deps_.updateIndicators(std::move(*synced));
  }
  // The callbacks capture copies and the container pointer, not this object, so they do not depend
  // on its lifetime. The container has to outlive them.
  MissingIndicatorsWorkspace workspace;
  workspace.activeIndicators = [get = deps_.indicators] { return std::optional(get()); };
  workspace.updateIndicators = deps_.updateIndicators;
  // An unset hook becomes an empty function, so the handler can call it without testing;
  // createNewStrategy below stays unset instead.
  workspace.hideStrategyPanels = deps_.hideStrategyPanels ? deps_.hideStrategyPanels : [] {};
  workspace.activeEpic = [epic = deps_.epic] { return std::optional(epic); };
  ProviderContainer* container = deps_.container;
  workspace.removeReason = [container](const std::string& strategyId, const std::string& reasonId,
                                       std::function<void(Result<Unit>)> done) {
    container->read(strategyReasonStringServiceProvider)->removeReasonString(strategyId, reasonId, std::move(done));
  };
  // Reloading the market's strategy brings the same id back to attached(), which sees no change
  // and raises no second prompt. Without an epic only the panel's provider is refreshed.
  workspace.reloadStrategy = [container](const std::optional<std::string>& epic, const std::string& strategyId) {
    if (epic) container->invalidate(activeStrategyByMarketProvider(*epic));
    container->invalidate(strategyByMarketInitPanelWidgetProvider(strategyId));
  };
  if (deps_.createNewStrategy) {
    workspace.createNewStrategy = [create = deps_.createNewStrategy, screen = screen_](std::function<void()> done) {
      create(screen, std::move(done));
    };
  }
  WorkspaceIndicatorPromptHandler::checkAndPrompt(*deps_.loop, screen_, std::move(workspace), next);
}

}  // namespace zedevid
