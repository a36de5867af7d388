/*
 * Keeps the state behind the "what's new" prompt and dialog: the running version, the active note,
 * the known notes and the pending and showing flags. build seeds it from the app version,
 * checkShouldPrompt asks the local store whether to prompt and then starts a remote sync, and
 * acknowledge records the version and clears both flags. After build, each change copies the
 * current state, edits the copy and hands it to setState. The tracking methods only send events
 * through log.
 */
#include "app/features/whats_new/application/whats_new_controller.h"

#include <algorithm>
#include <exception>
#include <map>

#include "app/core/state/core_providers.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kWhatsNewTag = "WhatsNewController";

// Compares the items explicitly, so a note that differs only in its items counts as changed
// whatever ReleaseNote's own operator covers.
bool sameNote(const ReleaseNote& a, const ReleaseNote& b) { return a == b && a.items() == b.items(); }
}  // namespace

bool WhatsNewState::operator==(const WhatsNewState& other) const {
  return currentVersion == other.currentVersion && sameNote(activeReleaseNote, other.activeReleaseNote) &&
         std::equal(allNotes.begin(), allNotes.end(), other.allNotes.begin(), other.allNotes.end(), sameNote) &&
         isPromptPending == other.isPromptPending && isModalShowing == other.isModalShowing;
}

WhatsNewState WhatsNewController::build(Ref& ref) {
  WhatsNewState state;
  try {
    const std::string full = ref.read(appVersionProvider);
    if (!full.empty()) {
      fullVersion_ = full;
      // "1.1.0+45" gives "1.1.0"; without a plus sign find returns npos and substr keeps the whole
      // text. The full text stays in fullVersion_ for the local store's check.
      state.currentVersion = full.substr(0, full.find('+'));
    }
  } catch (const std::exception&) {
    // No version given (a test's container): the first version.
  }
  state.activeReleaseNote = ReleaseNotesRegistry::getLatestOrForVersion(state.currentVersion);
  return state;
}

void WhatsNewController::checkShouldPrompt(std::function<void(bool prompt)> done) {
  if (state().isModalShowing) return done(false);
  const bool pending = deps_.local ? deps_.local->shouldShowForVersion(fullVersion_) : false;
  WhatsNewState next = state();
  next.activeReleaseNote = ReleaseNotesRegistry::getLatestOrForVersion(next.currentVersion);
  next.isPromptPending = pending;
  // Set before the sync starts, because a fetch that answers at once merges into the state it
  // finds.
  setState(next);
  // Not waited for: the backend's notes join while the dialog may already show.
  if (deps_.local) syncRemote();
  // The flag is read again, since the dialog may have opened while the state was being set or
  // synced.
  done(pending && !state().isModalShowing);
}

void WhatsNewController::syncRemote() {
  if (!deps_.fetchRemote) return;
  // The answer may come after the controller is gone, so the callback tests this token before it
  // touches any member.
  const std::weak_ptr<void> alive = aliveToken();
  deps_.fetchRemote([this, alive](std::vector<ReleaseNote> remote) {
    if (alive.expired() || remote.empty()) return;
    try {
      // A remote note replaces the known note of exactly its version text.
      std::vector<ReleaseNote> merged;
      const auto has = [&merged](const std::string& version) {
        return std::any_of(merged.begin(), merged.end(), [&](const ReleaseNote& n) { return n.version() == version; });
      };
      for (ReleaseNote& note : remote) {
        const auto same = std::find_if(merged.begin(), merged.end(),
                                       [&](const ReleaseNote& n) { return n.version() == note.version(); });
        if (same != merged.end()) *same = std::move(note);
        else merged.push_back(std::move(note));
      }
      // Remote notes went in first, so a known note is added only when its version is still
      // absent. Remote 1.2.0 and 1.1.0 with known 1.1.0 and 1.0.0 give three notes, with 1.1.0 the
      // remote one.
      for (const ReleaseNote& note : state().allNotes) {
        if (!has(note.version())) merged.push_back(note);
      }
      std::stable_sort(merged.begin(), merged.end(), [](const ReleaseNote& a, const ReleaseNote& b) {
        return a.parsedVersion().compareTo(b.parsedVersion()) > 0;
      });
      WhatsNewState next = state();
      const auto exact = std::find_if(merged.begin(), merged.end(),
                                      [&](const ReleaseNote& n) { return n.version() == next.currentVersion; });
      // Falls back to the newest note; front() exists because an empty answer returned early. The
      // note is copied before merged is moved away on the next line.
      next.activeReleaseNote = exact != merged.end() ? *exact : merged.front();
      next.allNotes = std::move(merged);
      setState(std::move(next));
    } catch (const std::exception& error) {
      AppLog::d(std::string("Failed to refresh remote release notes in WhatsNewController: ") + error.what(), kWhatsNewTag);
    }
  });
}

void WhatsNewController::showWhatsNewDialog(bool forced, std::function<void()> closed) {
  setModalShowing(true);
  const std::weak_ptr<void> alive = aliveToken();
  // The flag is reset only while the controller lives, but the caller's closed callback runs
  // either way.
  auto close = [this, alive, closed = std::move(closed)] {
    if (!alive.expired()) setModalShowing(false);
    if (closed) closed();
  };
  if (!deps_.showDialog) return close();
  try {
    deps_.showDialog(forced, std::move(close));
  } catch (...) {
    // A dialog that failed to open must not leave the flag set, or checkShouldPrompt would keep
    // answering false.
    setModalShowing(false);
    throw;
  }
}

void WhatsNewController::setModalShowing(bool showing) {
  // Skips setState when nothing changes, so closing after acknowledge sets no second state.
  if (state().isModalShowing == showing) return;
  WhatsNewState next = state();
  next.isModalShowing = showing;
  setState(std::move(next));
}

void WhatsNewController::acknowledge() {
  const std::string version = state().currentVersion;
  if (deps_.local) deps_.local->acknowledgeVersion(version);
  WhatsNewState next = state();
  next.isPromptPending = false;
  next.isModalShowing = false;
  setState(std::move(next));
  log(Json{{"analytics_action", "whats_new_acknowledged"}, {"version", version}});
}

void WhatsNewController::trackDialogViewed(bool forced) {
  // Reports the active note's version, which can differ from the running one when no note matches
  // it exactly.
  log(Json{{"analytics_action", "whats_new_viewed"},
           {"version", state().activeReleaseNote.version()},
           {"source", forced ? "manual_user" : "auto_startup"}});
}

void WhatsNewController::trackHistoryViewed() { log(Json{{"analytics_action", "whats_new_history_viewed"}}); }

void WhatsNewController::trackItemActionClicked(const std::string& itemId, const std::string& route) {
  log(Json{{"analytics_action", "whats_new_cta_clicked"},
           {"version", state().activeReleaseNote.version()},
           {"item_id", itemId},
           {"target_route", route}});
}

void WhatsNewController::log(Json metadata) {
  if (!deps_.logEvent) return;
  // A failing event sink ends in a warning, so acknowledge and the tracking calls carry on.
  try {
    deps_.logEvent(metadata);
  } catch (const std::exception& error) {
    AppLog::w(std::string("Failed to log WhatsNew analytics event: ") + error.what(), kWhatsNewTag);
  }
}

const std::vector<std::string>& releaseNoteRoutes() {
  static const std::vector<std::string> routes = {
      "/dashboard",      "/strategy-hub",          "/discovery",         "/backtester",
      "/portfolio",      "/vps",                   "/settings",          "/settings/risk",
      "/settings/notifications", "/settings/profile", "/settings/import-market-data", "/broker-integration",
      "/runner-health"};
  return routes;
}

// Matches whole routes only: "/settings/risk" passes, while "/settings/" or a route with a query
// string does not.
bool releaseNoteRouteAllowed(std::string_view route) {
  const auto& routes = releaseNoteRoutes();
  return std::find(routes.begin(), routes.end(), route) != routes.end();
}

const NotifierProvider<WhatsNewController> whatsNewControllerProvider("whatsNewControllerProvider", Lifetime::keepAlive);

// Stays true after the dialog is merely closed; acknowledge, or a later check that finds nothing
// pending, clears it.
const Provider<bool> hasUnreadWhatsNewProvider(
    "hasUnreadWhatsNewProvider", [](Ref& ref) { return ref.watch(whatsNewControllerProvider).isPromptPending; },
    Lifetime::keepAlive);

}  // namespace zedevid
