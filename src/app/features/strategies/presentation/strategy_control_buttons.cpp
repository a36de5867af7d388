/*
 * Starts or stops one strategy from a single button, whose role is fixed by the strategy's status
 * when the widget is built. A launch checks for a user, then calls launchStrategy and, once that
 * succeeds, controlStrategy with resume; a stop passes through the confirmation dialog first.
 * setRequested locks the button around a request, and say shows the outcome and times its removal.
 * The stored strategy is not updated by an answer, so a button for the new status takes a new
 * widget, which is left to the owner behind onStatusChanged_.
 */
#include "app/features/strategies/presentation/strategy_control_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/state/core_providers.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/strategies/application/my_strategy_service.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

namespace {

// Each entry holds the English, French and Russian text in that order. The failure texts end in a
// colon and a space because the error's own text is appended to them.
constexpr Tr kControlLaunch{"Launch Strategy", "Lancer la stratégie", "Запустить стратегию"};
constexpr Tr kControlStop{"Stop Strategy", "Arrêter la stratégie", "Остановить стратегию"};
constexpr Tr kControlRequested{"Requested…", "Demandé…", "Запрошено…"};
constexpr Tr kControlLaunched{"Strategy Launched Successfully!", "Stratégie lancée avec succès !", "Стратегия успешно запущена!"};
constexpr Tr kControlLaunchFailed{"Error launching strategy: ", "Erreur lors du lancement de la stratégie : ", "Ошибка запуска стратегии: "};
constexpr Tr kControlStartFailed{"Error starting strategy: ", "Erreur lors du démarrage de la stratégie : ", "Ошибка старта стратегии: "};
constexpr Tr kControlStopped{"Strategy Stopped Successfully!", "Stratégie arrêtée avec succès !", "Стратегия успешно остановлена!"};
constexpr Tr kControlStopFailed{"Error stopping strategy: ", "Erreur lors de l'arrêt de la stratégie : ", "Ошибка остановки стратегии: "};
// The question is stored in two halves with the quoted name between them. The French second half
// begins with the space that French puts before a question mark.
constexpr Tr kControlAskBefore{"Are you sure you want to stop ", "Voulez-vous vraiment arrêter ", "Вы уверены, что хотите остановить "};
constexpr Tr kControlAskAfter{"? Active signals and automatic executions for this strategy will be halted.",
                       " ? Les signaux actifs et les exécutions automatiques de cette stratégie seront interrompus.",
                       "? Активные сигналы и автоматическое исполнение для этой стратегии будут прекращены."};
constexpr Tr kControlCancel{"Cancel", "Annuler", "Отмена"};

// How long a message stays, on the loop's clock.
constexpr Duration kControlMessageTime = seconds(4);

// A null error gives an empty string, so the message then ends after its prefix.
QString controlErrorText(const AppExceptionPtr& error, Language language) {
  return error ? qs(getExceptionString(*error, language)) : QString();
}

}  // namespace

// The dialog stops nothing itself: its buttons only accept or reject it, and askStop acts on the
// accepted signal.
StrategyStopConfirmDialog::StrategyStopConfirmDialog(const std::string& strategyName, Language l, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("strategyStopConfirm"));
  setModal(true);
  setWindowTitle(qs(kControlStop.in(l)));
  auto* column = new QVBoxLayout(this);
  auto* title = roleLabel(TextStyle::titleMedium, "strategyStopTitle", this);
  title->setText(qs(kControlStop.in(l)));
  auto* body = roleLabel(TextStyle::bodyMedium, "strategyStopBody", this);
  body->setWordWrap(true);
  body->setText(qs(kControlAskBefore.in(l)) + QStringLiteral("\"") + qs(strategyName) + QStringLiteral("\"") + qs(kControlAskAfter.in(l)));
  column->addWidget(title);
  column->addWidget(body);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(kControlCancel.in(l)), this);
  cancel->setObjectName(QStringLiteral("cancelStopStrategy"));
  cancel->setFlat(true);
  auto* confirm = new QPushButton(qs(kControlStop.in(l)), this);
  confirm->setObjectName(QStringLiteral("confirmStopStrategy"));
  confirm->setStyleSheet(QStringLiteral("QPushButton { background: #ef4444; color: white; border-radius: 6px; padding: 6px 14px; }"));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// loop_ is read through container_, which works because container_ is declared before it and so is
// initialised first.
StrategyControlButtons::StrategyControlButtons(ProviderContainer& container, StrategyByMarket strategy, Language language,
                                               std::function<void()> onStatusChanged, QWidget* parent)
    : QWidget(parent),
      container_(container),
      strategy_(std::move(strategy)),
      language_(language),
      onStatusChanged_(std::move(onStatusChanged)),
      loop_(container_.read(eventLoopProvider)) {
  setObjectName(QStringLiteral("strategyControlButtons"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // The click handler below keeps a copy of this value, so the button's name, colour and action
  // agree for the widget's whole life.
  const bool running = strategy_.status() == StrategyStatus::running;
  button_ = new QPushButton(this);
  button_->setObjectName(running ? QStringLiteral("stopStrategyControl") : QStringLiteral("launchStrategyControl"));
  button_->setProperty("action", running ? QStringLiteral("stop") : QStringLiteral("launch"));
  button_->setToolTip(qs((running ? kControlStop : kControlLaunch).in(language_)));
  button_->setCursor(Qt::PointingHandCursor);
  // The stop control in the error colour, the launch control in emerald, each on a 10 % tint.
  button_->setStyleSheet(running ? QStringLiteral("QPushButton { color: #ef4444; background: rgba(239, 68, 68, 0.10);"
                                                  " border: 1px solid #ef4444; border-radius: 6px; padding: 2px 8px; }")
                                 : QStringLiteral("QPushButton { color: #10b981; background: rgba(16, 185, 129, 0.10);"
                                                  " border: 1px solid #10b981; border-radius: 6px; padding: 2px 8px; }"));
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("strategyControlMessage"));
  message_->hide();
  row->addWidget(button_);
  row->addWidget(message_);
  // Gives the button its first symbol and enables it; no text has been set before this.
  setRequested(false);
  connect(button_, &QPushButton::clicked, this, [this, running] { running ? askStop() : launch(); });
}

// The loop may outlive the widget, so a hide that is still pending is taken off it here.
StrategyControlButtons::~StrategyControlButtons() {
  if (hideScheduled_ && loop_ != nullptr) loop_->cancel(hideMessage_);
}

// While requested, the button is disabled and shows the waiting text; otherwise it shows the
// symbol for its role. Each path that locks it must unlock it in the answer, failures included.
void StrategyControlButtons::setRequested(bool requested) {
  const bool running = strategy_.status() == StrategyStatus::running;
  button_->setProperty("requested", requested);
  button_->setEnabled(!requested);
  button_->setText(requested ? qs(kControlRequested.in(language_)) : running ? QStringLiteral("■") : QStringLiteral("▶"));
}

// Shows one message at a time. Without a loop the message stays until the next one replaces it.
void StrategyControlButtons::say(const QString& text, bool isError) {
  message_->setText(text);
  message_->setProperty("isError", isError);
  message_->setStyleSheet(isError ? QStringLiteral("color: #ef4444;") : QStringLiteral("color: #10b981;"));
  message_->show();
  if (loop_ == nullptr) return;
  // A new message restarts the clock: with one shown at 0 s and another at 3 s, the hide comes at
  // 7 s. Without the cancel, the first timer would remove the second message at 4 s.
  if (hideScheduled_) loop_->cancel(hideMessage_);
  hideScheduled_ = true;
  hideMessage_ = loop_->schedule(kControlMessageTime, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    hideScheduled_ = false;
    message_->hide();
  });
}

// Two requests in a row, with the button locked from the first until the last answer. A failed
// first step ends the launch, and resume is then not sent.
void StrategyControlButtons::launch() {
  // Without a signed-in user nothing is sent, so the button stays enabled and onStatusChanged_ is
  // not run.
  const auto user = container_.read(strategyUserIdProvider);
  if (!user) {
    say(qs(getExceptionString(UnauthenticatedException(), language_)), true);
    return;
  }
  setRequested(true);
  const auto service = container_.read(myStrategyServiceProvider);
  const std::string id = strategy_.id();
  service->launchStrategy(strategy_, *user, [this, alive = std::weak_ptr<int>(alive_), service, id](Result<Unit> launched) {
    // The callback holds a plain this, so alive has to be tested before any member is touched. The
    // inner callback tests it again, since the widget can go between the two answers.
    if (alive.expired()) return;
    if (!launched) {
      setRequested(false);
      say(qs(kControlLaunchFailed.in(language_)) + controlErrorText(launched.error(), language_), true);
      // The owner may replace this control from inside the callback, so it comes last in each
      // answer and no member is used after it.
      if (onStatusChanged_) onStatusChanged_();
      return;
    }
    // Shown before the runner has answered; a failed resume replaces it with the start error.
    say(qs(kControlLaunched.in(language_)), false);
    // Marked running; the runner is told to resume, and the button waits for its answer.
    service->controlStrategy(StrategyControlAction::resume, id, [this, alive](Result<Unit> resumed) {
      if (alive.expired()) return;
      setRequested(false);
      if (!resumed) say(qs(kControlStartFailed.in(language_)) + controlErrorText(resumed.error(), language_), true);
      if (onStatusChanged_) onStatusChanged_();
    });
  });
}

// open() returns at once, so the stop is started by the accepted signal and not after this call.
// The dialog deletes itself when closed, and as a child it also goes with the control.
void StrategyControlButtons::askStop() {
  auto* dialog = new StrategyStopConfirmDialog(strategy_.name(), language_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this] { stop(); });
  dialog->open();
}

// Unlike launch, this needs no user id: the strategy's id is enough for the request.
void StrategyControlButtons::stop() {
  setRequested(true);
  container_.read(myStrategyServiceProvider)
      ->controlStrategy(StrategyControlAction::stop, strategy_.id(), [this, alive = std::weak_ptr<int>(alive_)](Result<Unit> done) {
        if (alive.expired()) return;
        setRequested(false);
        // The second argument is !done, so a failed stop is shown in the error colour.
        say(done ? qs(kControlStopped.in(language_)) : qs(kControlStopFailed.in(language_)) + controlErrorText(done.error(), language_), !done);
        if (onStatusChanged_) onStatusChanged_();
      });
}

}  // namespace zedevid
