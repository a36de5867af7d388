#pragma once

// The release notes as the program sees them: the running version, the note the dialog shows, every
// known note (the built-in ones, replaced and joined by the backend's), whether this version's notes
// still wait to be acknowledged (the sidebar's dot, the settings tile's badge) and whether the dialog
// is on screen. The shell asks `checkShouldPrompt` after its first frame and opens the dialog when
// the answer is yes; the user opens it at any time.
//
// Acknowledging stores the running version, so a version without a note of its own is not offered
// again at every start. One controller per window, on the window's loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/whats_new/data/whats_new_local_repository.h"
#include "app/features/whats_new/domain/release_note.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

struct WhatsNewState {
  // The running version without its build ("1.1.0").
  std::string currentVersion = "1.0.0";
  ReleaseNote activeReleaseNote = ReleaseNotesRegistry::getLatest();
  // Newest first.
  std::vector<ReleaseNote> allNotes = ReleaseNotesRegistry::getAll();
  bool isPromptPending = false;
  bool isModalShowing = false;
  // Items included: a remote note that changes only its items is a change.
  bool operator==(const WhatsNewState& other) const;
};

class WhatsNewController : public Notifier<WhatsNewState> {
 public:
  struct Dependencies {
    std::shared_ptr<WhatsNewLocalRepository> local;
    // The backend's notes, in their list's order; an empty list when there are none.
    std::function<void(std::function<void(std::vector<ReleaseNote>)>)> fetchRemote;
    // One analytics event; the metadata's first key is "analytics_action".
    std::function<void(const Json& metadata)> logEvent;
    // Shows the what's-new dialog; `forced` when the user opened it. Calls `closed` once.
    std::function<void(bool forced, std::function<void()> closed)> showDialog;
  };

  WhatsNewController() = default;
  explicit WhatsNewController(Dependencies dependencies) : deps_(std::move(dependencies)) {}

  WhatsNewState build(Ref& ref) override;

  // True when the dialog should open now: this version's notes were not acknowledged and no
  // dialog shows. Starts merging the backend's notes without waiting for them.
  void checkShouldPrompt(std::function<void(bool prompt)> done);
  // Opens the dialog whatever the pending flag; `closed` runs when it closes.
  void showWhatsNewDialog(bool forced, std::function<void()> closed = {});
  void setModalShowing(bool showing);
  // Stores the running version as acknowledged and clears the pending and modal flags.
  void acknowledge();

  void trackDialogViewed(bool forced);
  void trackHistoryViewed();
  void trackItemActionClicked(const std::string& itemId, const std::string& route);

 private:
  void syncRemote();
  void log(Json metadata);

  Dependencies deps_;
  std::string fullVersion_ = "1.0.0+1";
};

extern const NotifierProvider<WhatsNewController> whatsNewControllerProvider;
// True while this version's notes wait to be acknowledged.
extern const Provider<bool> hasUnreadWhatsNewProvider;

// The routes a note's item may open: the shell's routes without parameters. Anything else (a route
// of another screen, a path with parameters, a query, an outside address) shows "Navigation route
// unavailable.", whoever wrote the note.
bool releaseNoteRouteAllowed(std::string_view route);
const std::vector<std::string>& releaseNoteRoutes();

}  // namespace zedevid
