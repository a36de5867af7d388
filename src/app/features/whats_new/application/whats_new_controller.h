#pragma once

// The release notes as the shell and the settings tab see them: whether a note waits to be read
// (the sidebar's dot, the sheet's dot, the settings tile's badge), the start-up question whether
// to show it, and the dialog that the user may open at any time. Which notes exist, which version
// was acknowledged and the dialog itself belong to the onboarding feature and come in through
// `Hooks`; without them nothing is pending and opening the dialog closes it at once.
//
// One controller per window, on the window's loop. While the dialog shows, the start-up question
// answers no, so the notes are never offered twice at once.

#include <functional>

#include "app/core/state/provider_container.h"

namespace zedevid {

struct WhatsNewState {
  // A release note is pending: the user has not acknowledged the newest one.
  bool pending = false;
  bool dialogShowing = false;
  bool operator==(const WhatsNewState&) const = default;
};

class WhatsNewController : public Notifier<WhatsNewState> {
 public:
  struct Hooks {
    // Compares the running version with the acknowledged one (and syncs the remote notes);
    // answers whether a note is pending.
    std::function<void(std::function<void(bool pending)>)> checkPending;
    // Shows the release-notes dialog; `forced` records a manual opening. Calls `closed` once.
    std::function<void(bool forced, std::function<void()> closed)> showDialog;
  };

  WhatsNewState build(Ref& ref) override;
  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // Whether to show the notes at start-up; false while the dialog shows.
  void checkShouldPrompt(std::function<void(bool prompt)> done);
  // Opens the dialog whatever the pending flag; `closed` runs when it closes.
  void showWhatsNewDialog(bool forced, std::function<void()> closed = {});
  // The user acknowledged the notes.
  void acknowledge();

 private:
  Hooks hooks_;
};

extern const NotifierProvider<WhatsNewController> whatsNewControllerProvider;
// True while a release note is pending.
extern const Provider<bool> hasUnreadWhatsNewProvider;

}  // namespace zedevid
