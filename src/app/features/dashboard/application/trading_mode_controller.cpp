/*
 * Switches to demo at once, but to live only when the acceptance reader answers true; false and
 * none leave the mode as it was.
 */
#include "app/features/dashboard/application/trading_mode_controller.h"

namespace zedevid {

void TradingModeController::set(bool demo) {
  if (demo_ == demo) return;
  demo_ = demo;
  changes_.emit(demo_);
}

void TradingModeController::evaluateToggle(bool wantLive, std::function<void(TradingModeVerdict)> done) {
  if (!wantLive) {
    set(true);
    return done(TradingModeVerdict::demoEnabled);
  }
  if (!acceptance_) return done(TradingModeVerdict::requiresDisclaimer);
  acceptance_([this, alive = alive_, done = std::move(done)](std::optional<bool> accepted) {
    // The answer may arrive after the controller is gone; done is then never called.
    if (!*alive) return;
    if (accepted != true) return done(TradingModeVerdict::requiresDisclaimer);
    set(false);
    done(TradingModeVerdict::liveEnabled);
  });
}

}  // namespace zedevid
