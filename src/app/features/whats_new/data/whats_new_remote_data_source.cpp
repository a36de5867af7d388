/*
 * Queries one configuration row and turns its value into release notes. Whatever goes wrong ends
 * in an empty list for `done`, with query and reading failures logged on the way.
 */
#include "app/features/whats_new/data/whats_new_remote_data_source.h"

#include <exception>

#include "domain/core/json.h"
#include "domain/logging/app_log.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

void WhatsNewRemoteDataSource::fetchRemoteReleaseNotes(std::function<void(std::vector<ReleaseNote>)> done) const {
  // Here `done` runs before this call returns, so the caller must be ready for it.
  if (gateway_ == nullptr || !gateway_->isInitialized()) return done({});
  const auto failed = [](const std::string& why) {
    AppLog::w("Failed to fetch remote release notes: " + why, "WhatsNewRemote");
  };
  // A local copy keeps `this` out of the handler below; the service itself must still live when
  // the answer comes.
  SupabaseService* gateway = gateway_;
  try {
    gateway->select<Json>(
        [](const Json& row) { return row; }, "system_configurations",
        SupabaseQuery().withFilter(QueryFilter("key", FilterType::equals, kReleaseNotesConfigKey)),
        [gateway, failed, done](Outcome<std::vector<Json>> rows) {
          if (!rows) {
            failed(errorText(rows.error()));
            return done({});
          }
          if (rows.value().empty()) return done({});
          const Json& row = rows.value().front();
          const auto value = row.is_object() ? row.find("value") : row.end();
          if (value == row.end() || value->is_null()) return done({});
          std::vector<ReleaseNote> notes;
          // Only the reading is guarded: a text that does not parse leaves `notes` empty and
          // `done` still runs.
          try {
            notes = readRemoteReleaseNotes(*value, gateway->eventLoop().now());
          } catch (const std::exception& error) {
            failed(error.what());
          }
          done(std::move(notes));
        });
  } catch (const std::exception& error) {
    failed(error.what());
    done({});
  }
}

}  // namespace zedevid
