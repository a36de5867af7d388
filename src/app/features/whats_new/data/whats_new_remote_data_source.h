#pragma once

// The release notes kept in the backend: the value of the system configuration
// "whats_new_release_notes" (a JSON list of notes, or a text holding one). Only the service role
// writes that table. Never fails: no client, no row, a failed query or a value that does not read
// give no notes.

#include <functional>
#include <vector>

#include "app/features/whats_new/domain/release_note.h"

namespace zedevid {

class SupabaseService;

inline constexpr const char* kReleaseNotesConfigKey = "whats_new_release_notes";

class WhatsNewRemoteDataSource {
 public:
  explicit WhatsNewRemoteDataSource(SupabaseService* gateway) : gateway_(gateway) {}
  // The notes in the order of the remote list.
  void fetchRemoteReleaseNotes(std::function<void(std::vector<ReleaseNote>)> done) const;

 private:
  SupabaseService* gateway_;
};

}  // namespace zedevid
