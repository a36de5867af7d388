/*
 * Turns each repository call into a single select or upsert on the gateway and reduces the
 * returned rows to the first one. The calls that depend on the user ask signedInUser first;
 * without a user they invoke done before returning, while the other answers come from the
 * completion handed to the gateway. Completions hold a copy of done and decoders hold the loop's
 * address, not the repository, so the loop must outlive a request.
 */
#include "app/features/market_data/data/chart_persistence_repositories.h"

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// The pointer must not be null, since rethrowing a null one is undefined; the callers here pass
// only the error of a failed outcome.
std::string describeChartError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// A gateway that is not initialized counts as having nobody signed in. That test comes first, so
// repository() is reached only after initialization.
std::optional<std::string> signedInUser(SupabaseService& gateway) {
  if (!gateway.isInitialized()) return std::nullopt;
  const auto user = gateway.repository().currentUser();
  return user ? std::optional<std::string>(user->id) : std::nullopt;
}

}  // namespace

void ChartProfileRepository::getLatestProfile(SupportedBroker broker, bool isDemo,
                                              std::function<void(std::optional<ChartProfile>)> done) {
  const auto user = signedInUser(gateway_);
  if (!user) return done(std::nullopt);
  EventLoop* loop = &gateway_.eventLoop();
  // The limit applies after the ordering: of two rows updated at 10:00 and 12:00, only the 12:00
  // one comes back. Without the ordering the one row returned would be arbitrary.
  const auto query = SupabaseQuery()
                         .withFilter({"user_id", FilterType::equals, *user})
                         .withFilter({"broker", FilterType::equals, std::string(enumName(broker))})
                         .withFilter({"is_demo", FilterType::equals, isDemo})
                         .withOrder({"updated_at", false})
                         .withLimit(1);
  gateway_.select<ChartProfile>([loop](const Json& row) { return ChartProfile::fromMap(row, loop->now()); },
                                "chart_profiles", query, [done](Outcome<std::vector<ChartProfile>> rows) {
                                  if (!rows) {
                                    AppLog::e("Error fetching latest chart profile: " + describeChartError(rows.error()),
                                              "ChartProfileRepository");
                                    return done(std::nullopt);
                                  }
                                  // An account with no row is not logged, though the caller sees
                                  // the same answer as for a failed read.
                                  if (rows.value().empty()) return done(std::nullopt);
                                  done(rows.value().front());
                                });
}

// Selects by id alone, so broker and demo flag play no part. An unknown id and a failed read both
// answer none; only the latter is logged.
void ChartProfileRepository::getProfile(const std::string& id, std::function<void(std::optional<ChartProfile>)> done) {
  EventLoop* loop = &gateway_.eventLoop();
  const auto query = SupabaseQuery().withFilter({"id", FilterType::equals, id}).withLimit(1);
  gateway_.select<ChartProfile>([loop](const Json& row) { return ChartProfile::fromMap(row, loop->now()); },
                                "chart_profiles", query, [done](Outcome<std::vector<ChartProfile>> rows) {
                                  if (!rows) {
                                    AppLog::e("Error fetching chart profile: " + describeChartError(rows.error()),
                                              "ChartProfileRepository");
                                    return done(std::nullopt);
                                  }
                                  if (rows.value().empty()) return done(std::nullopt);
                                  done(rows.value().front());
                                });
}

void ChartProfileRepository::createOrUpdateProfile(const ChartProfile& profile,
                                                   std::function<void(Outcome<ChartProfile>)> done) {
  EventLoop* loop = &gateway_.eventLoop();
  gateway_.upsert<ChartProfile>(
      [loop](const Json& row) { return ChartProfile::fromMap(row, loop->now()); }, "chart_profiles", profile.toMap(),
      std::string("id"), [done](Outcome<std::vector<ChartProfile>> rows) {
        // An upsert that succeeds but returns no rows is turned into a failure first, so the
        // branch below logs and reports both cases and front() is never called on an empty list.
        if (rows && rows.value().empty()) {
          rows = Outcome<std::vector<ChartProfile>>::failure(
              std::make_exception_ptr(GeneralException("The backend stored no chart profile")));
        }
        if (!rows) {
          AppLog::e("Error updating chart profile: " + describeChartError(rows.error()), "ChartProfileRepository");
          return done(Outcome<ChartProfile>::failure(rows.error()));
        }
        done(Outcome<ChartProfile>::success(rows.value().front()));
      });
}

// Callers have three answers to tell apart: a failure, a success holding none and a success
// holding the row. They must test the outcome before looking inside the optional. Nobody signed in
// counts as a success holding none.
void ChartDrawingsRepository::getDrawings(const std::string& epic,
                                          std::function<void(Outcome<std::optional<ChartDrawing>>)> done) {
  const auto user = signedInUser(gateway_);
  if (!user) return done(Outcome<std::optional<ChartDrawing>>::success(std::nullopt));
  EventLoop* loop = &gateway_.eventLoop();
  const auto query = SupabaseQuery()
                         .withFilter({"user_id", FilterType::equals, *user})
                         .withFilter({"market_epic", FilterType::equals, epic})
                         .withLimit(1);
  gateway_.select<ChartDrawing>([loop](const Json& row) { return ChartDrawing::fromMap(row, loop->now()); },
                                "chart_drawings", query, [done](Outcome<std::vector<ChartDrawing>> rows) {
                                  if (!rows) {
                                    AppLog::e("Error fetching chart drawings: " + describeChartError(rows.error()),
                                              "ChartDrawingsRepository");
                                    return done(Outcome<std::optional<ChartDrawing>>::failure(rows.error()));
                                  }
                                  if (rows.value().empty()) {
                                    return done(Outcome<std::optional<ChartDrawing>>::success(std::nullopt));
                                  }
                                  done(Outcome<std::optional<ChartDrawing>>::success(rows.value().front()));
                                });
}

void ChartDrawingsRepository::saveDrawings(const std::vector<Json>& drawings, const std::string& epic,
                                           std::function<void(std::optional<ChartDrawing>)> done,
                                           const std::optional<std::string>& resolution) {
  const auto user = signedInUser(gateway_);
  if (!user) return done(std::nullopt);
  EventLoop* loop = &gateway_.eventLoop();
  const DateTime now = loop->now().toUtc();
  // The id is derived, not looked up: user "u1" and epic "EURUSD" give "u1_EURUSD", so a second
  // save meets the same id and updates that row. The drawings passed become the row's whole list,
  // so callers hand over the full set, not just the changes.
  const ChartDrawing row(ChartDrawing::Fields{*user + "_" + epic, *user, epic, resolution, drawings, now, now});
  gateway_.upsert<ChartDrawing>([loop](const Json& r) { return ChartDrawing::fromMap(r, loop->now()); },
                                "chart_drawings", row.toMap(), std::string("id"),
                                [done](Outcome<std::vector<ChartDrawing>> rows) {
                                  if (!rows) {
                                    AppLog::e("Error saving chart drawings: " + describeChartError(rows.error()),
                                              "ChartDrawingsRepository");
                                    return done(std::nullopt);
                                  }
                                  // No returned row is answered like a failure, so none means that
                                  // nothing was confirmed as stored.
                                  if (rows.value().empty()) return done(std::nullopt);
                                  done(rows.value().front());
                                });
}

}  // namespace zedevid
