#pragma once

// Demo or live trading for this window: demo at every start, never stored. Live needs the user's
// recorded acceptance of the live trading disclosure; without it the request asks for the
// disclosure and the mode stays demo. Loop thread only.

#include <functional>
#include <optional>

#include "domain/core/broadcast.h"

namespace zedevid {

enum class TradingModeVerdict { demoEnabled, liveEnabled, requiresDisclaimer };

class TradingModeController {
 public:
  // Answers whether the signed-in user's profile records the acceptance; none when there is no
  // profile (signed out, or it could not be read).
  using AcceptanceReader = std::function<void(std::function<void(std::optional<bool>)>)>;

  explicit TradingModeController(AcceptanceReader acceptance) : acceptance_(std::move(acceptance)) {}
  ~TradingModeController() { *alive_ = false; }

  bool demo() const { return demo_; }
  void evaluateToggle(bool wantLive, std::function<void(TradingModeVerdict)> done);
  // After the disclosure was accepted in its dialog.
  void confirmLiveAfterDisclaimer() { set(false); }
  // The new demo flag.
  Broadcast<bool>& onChanged() { return changes_; }

 private:
  void set(bool demo);

  AcceptanceReader acceptance_;
  bool demo_ = true;
  Broadcast<bool> changes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
