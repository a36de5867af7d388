#pragma once

// The version whose release notes the user last acknowledged, in the preferences store. Reading
// never fails (an unreadable value offers the notes again); a failed write is logged and swallowed.

#include <string>

namespace zedevid {

class Preferences;

class WhatsNewLocalRepository {
 public:
  static constexpr const char* kLastSeenKey = "ov_last_seen_whats_new_version";

  explicit WhatsNewLocalRepository(Preferences* preferences) : preferences_(preferences) {}

  // True when nothing valid is stored or `runningVersion` is newer than the stored version.
  bool shouldShowForVersion(const std::string& runningVersion) const;
  void acknowledgeVersion(const std::string& version);

 private:
  Preferences* preferences_;
};

}  // namespace zedevid
