/*
 * Decides whether a version's notes are still to be offered by comparing it with the one stored in
 * the preferences, which are borrowed and may be null; when the comparison cannot be made, the
 * notes are offered.
 */
#include "app/features/whats_new/data/whats_new_local_repository.h"

#include <exception>
#include <optional>

#include "app/core/preferences/preferences.h"
#include "domain/logging/app_log.h"
#include "domain/utils/semantic_version.h"

namespace zedevid {

bool WhatsNewLocalRepository::shouldShowForVersion(const std::string& runningVersion) const {
  if (preferences_ == nullptr) return true;
  std::optional<std::string> stored;
  try {
    stored = preferences_->getString(kLastSeenKey);
  } catch (const std::exception& e) {
    AppLog::d(std::string("Failed to read last acknowledged version: ") + e.what(), "WhatsNewLocal");
    return true;
  }
  if (!stored) return true;
  const auto seen = SemanticVersion::tryParse(*stored);
  const auto running = SemanticVersion::tryParse(runningVersion);
  if (!seen || !running) return true;
  // Strictly older: stored 1.0.0 against running 1.1.0 offers the notes, while an equal or newer
  // stored version, as after a downgrade, does not.
  return seen->isOlderThan(*running);
}

void WhatsNewLocalRepository::acknowledgeVersion(const std::string& version) {
  if (preferences_ == nullptr) return;
  try {
    preferences_->setString(kLastSeenKey, version);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to persist acknowledged version: ") + e.what(), "WhatsNew");
  }
}

}  // namespace zedevid
