#pragma once

// A trader's chart workspace kept in the backend: chart profiles (which market, resolution,
// indicators and panels an account's workspace shows; table chart_profiles) and the drawings of a
// market's chart (one row per user and market, "<user id>_<epic>", every resolution sharing it;
// table chart_drawings). The callers debounce and make the profile ids; these store and read what
// they are given, through the backend gateway, on the window's loop.
//
// Reads without a signed-in user answer none without touching the backend. A failed read of a
// profile answers none after logging (the workspace then opens with its defaults). A failed read of
// the drawings is a failure, not "no drawings": a chart that saved over drawings it never read
// would erase them. Saving a profile reports its failure; saving drawings answers none on failure.
// Times are written in UTC with the "Z" designator.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/broker/supported_broker.h"
#include "domain/models/chart/chart_drawing.h"
#include "domain/models/chart/chart_profile.h"
#include "domain/services/outcome.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class ChartProfileRepository {
 public:
  explicit ChartProfileRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // The account's newest profile (by `updated_at`), or none.
  void getLatestProfile(SupportedBroker broker, bool isDemo, std::function<void(std::optional<ChartProfile>)> done);
  void getProfile(const std::string& id, std::function<void(std::optional<ChartProfile>)> done);
  // Inserts the profile or updates the row of its id; answers the stored row.
  void createOrUpdateProfile(const ChartProfile& profile, std::function<void(Outcome<ChartProfile>)> done);

 private:
  SupabaseService& gateway_;
};

class ChartDrawingsRepository {
 public:
  explicit ChartDrawingsRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // The market's drawings row, none when it has none; a failed read fails.
  void getDrawings(const std::string& epic, std::function<void(Outcome<std::optional<ChartDrawing>>)> done);
  // Upserts the row "<user id>_<epic>"; `resolution` (a row code) is written only when given.
  void saveDrawings(const std::vector<Json>& drawings, const std::string& epic, std::function<void(std::optional<ChartDrawing>)> done,
                    const std::optional<std::string>& resolution = std::nullopt);

 private:
  SupabaseService& gateway_;
};

}  // namespace zedevid
