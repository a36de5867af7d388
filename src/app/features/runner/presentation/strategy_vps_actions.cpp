/*
 * Carries out a strategy card's two buttons. Each function first picks its case from the session,
 * asks for confirmation before a stop or an unload, marks the action as running under the
 * strategy's id, and hands the work to the operations controller. The controller's callback clears
 * that mark and reports the outcome over the screen, if the screen still exists.
 */
#include "app/features/runner/presentation/strategy_vps_actions.h"

#include <QPointer>
#include <QWidget>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/domain/runner_texts.h"
#include "app/features/runner/presentation/runner_dialogs.h"

namespace zedevid {

namespace rt = runner_texts;

namespace {

// An address made up of spaces and tabs counts as no address.
bool sessionHasAddress(const RunnerSession& s) {
  return s.serverIp && s.serverIp->find_first_not_of(" \t") != std::string::npos;
}

}  // namespace

void toggleRunStop(QWidget* screen, const RunnerScreenDeps& deps, const std::optional<RunnerSession>& session,
                   const StrategyVpsTarget& target) {
  auto operations = deps.container->read(runnerOperationsControllerProvider);
  const bool online = session && session->isActuallyOnline(operations->clock().now());
  // Deployment opens when there is no session, or when the session has neither an address nor a
  // live runner. A session without an address that is online passes this test, so it can still be
  // stopped.
  if (!session || (!sessionHasAddress(*session) && !online)) {
    if (deps.openers.deployment) deps.openers.deployment(screen, {target.strategyId, target.strategyName, target.broker, false});
    return;
  }
  // The callbacks may run after the screen is gone; the guarded pointer then reads as null.
  // Everything else they need is copied, because the references passed in end with this call.
  QPointer<QWidget> shown(screen);
  const Language l = deps.language;
  const RunnerSession s = *session;
  const std::string id = target.strategyId;
  if (online) {
    askRunnerConfirmation(screen, l, RunnerConfirmation::stopStrategy, target.strategyName, 0,
                          [shown, operations, s, id, l](std::optional<bool> answer) {
                            if (!answer || !*answer || !shown) return;
                            operations->startAction(id, kRunStopAction);
                            operations->stopVpsSession(s, [shown, operations, id, l](Outcome<RunnerCommand> done) {
                              // Cleared before the screen is tested, so the card's busy mark does
                              // not stay set when the screen was closed during the wait.
                              operations->stopAction(id, kRunStopAction);
                              if (!shown) return;
                              if (done) {
                                showRunnerMessage(shown, qs(rt::kOffline.in(l)), RunnerMessageRole::warning);
                              } else {
                                showRunnerMessage(shown, qs(getExceptionString(done.error(), l)), RunnerMessageRole::plain);
                              }
                            });
                          });
    return;
  }
  operations->startAction(id, kRunStopAction);
  operations->startVpsSession(s, [shown, operations, id, l](Outcome<RunnerCommand> done) {
    operations->stopAction(id, kRunStopAction);
    if (!shown) return;
    if (done) {
      showRunnerMessage(shown, qs(rt::kOnline.in(l)), RunnerMessageRole::success);
    } else {
      showRunnerMessage(shown, qs(getExceptionString(done.error(), l)), RunnerMessageRole::plain);
    }
  });
}

void loadUnload(QWidget* screen, const RunnerScreenDeps& deps, const std::optional<RunnerSession>& session,
                const StrategyVpsTarget& target) {
  auto operations = deps.container->read(runnerOperationsControllerProvider);
  QPointer<QWidget> shown(screen);
  const Language l = deps.language;
  const std::string id = target.strategyId;
  if (!session) {
    const auto sessions = deps.container->read(userRunnerSessionsStreamProvider);
    // Without a value in the stream yet, the host stays empty and the load is requested without
    // one.
    const auto host = sessions.valueOrNull() ? firstServerOf(*sessions.valueOrNull()) : std::nullopt;
    operations->startAction(id, kLoadUnloadAction);
    operations->loadStrategyToVps(target.broker.value_or("binance"), id, host, [shown, operations, id, l](Outcome<RunnerSession> done) {
      operations->stopAction(id, kLoadUnloadAction);
      if (!shown) return;
      if (done) {
        showRunnerMessage(shown, qs(rt::kLoaded.in(l)), RunnerMessageRole::success);
      } else {
        showRunnerMessage(shown, qs(getExceptionString(done.error(), l)), RunnerMessageRole::plain);
      }
    });
    return;
  }
  const RunnerSession s = *session;
  askRunnerConfirmation(screen, l, RunnerConfirmation::unloadStrategy, target.strategyName, 0,
                        [shown, operations, s, id, l](std::optional<bool> answer) {
                          // A dismissed dialog gives no answer and counts as a refusal. The busy
                          // mark is set after this test, so cancelling leaves nothing to clear.
                          if (!answer || !*answer || !shown) return;
                          operations->startAction(id, kLoadUnloadAction);
                          operations->unloadStrategyFromVps(s, [shown, operations, id, l](std::exception_ptr error) {
                            operations->stopAction(id, kLoadUnloadAction);
                            if (!shown) return;
                            // Here a null exception pointer means success, unlike the Outcome used
                            // by the other actions.
                            if (!error) {
                              showRunnerMessage(shown, qs(rt::kUnloaded.in(l)), RunnerMessageRole::success);
                            } else {
                              showRunnerMessage(shown, qs(getExceptionString(error, l)), RunnerMessageRole::plain);
                            }
                          });
                        });
}

}  // namespace zedevid
