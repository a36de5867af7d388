#include "app/features/whats_new/application/whats_new_controller.h"

#include <memory>

namespace zedevid {

WhatsNewState WhatsNewController::build(Ref&) { return {}; }

void WhatsNewController::checkShouldPrompt(std::function<void(bool prompt)> done) {
  if (state().dialogShowing || !hooks_.checkPending) {
    done(false);
    return;
  }
  const std::weak_ptr<void> alive = aliveToken();
  hooks_.checkPending([this, alive, done = std::move(done)](bool pending) {
    if (alive.expired()) return;
    WhatsNewState next = state();
    next.pending = pending;
    setState(next);
    // A dialog opened by the user meanwhile wins over the start-up prompt.
    done(pending && !next.dialogShowing);
  });
}

void WhatsNewController::showWhatsNewDialog(bool forced, std::function<void()> closed) {
  WhatsNewState showing = state();
  showing.dialogShowing = true;
  setState(showing);
  const std::weak_ptr<void> alive = aliveToken();
  auto close = [this, alive, closed = std::move(closed)] {
    if (!alive.expired()) {
      WhatsNewState next = state();
      next.dialogShowing = false;
      setState(next);
    }
    if (closed) closed();
  };
  if (!hooks_.showDialog) {
    close();
    return;
  }
  hooks_.showDialog(forced, std::move(close));
}

void WhatsNewController::acknowledge() {
  WhatsNewState next = state();
  next.pending = false;
  setState(next);
}

const NotifierProvider<WhatsNewController> whatsNewControllerProvider("whatsNewControllerProvider", Lifetime::keepAlive);

const Provider<bool> hasUnreadWhatsNewProvider(
    "hasUnreadWhatsNewProvider", [](Ref& ref) { return ref.watch(whatsNewControllerProvider).pending; },
    Lifetime::keepAlive);

}  // namespace zedevid
