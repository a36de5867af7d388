// The decisions of the version and security gates, as tables of backend values.

#include "app/core/guards/app_guards.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zedevid {
namespace {

// Wraps one backend value in a settings row. The value stays a Json, so a case can hold a number
// as well as a text.
std::vector<Json> minRow(Json value) { return {Json{{"key", "min_supported_version"}, {"value", std::move(value)}}}; }

TEST(VersionGuard, MinimumVersionTable) {
  struct Case {
    const char* version;
    const char* build;
    std::vector<Json> rows;
    bool required;
    const char* minimum;
  };
  // Builds are compared once the versions are equal: against 1.2.0+16, build 15 must update and
  // build 17 need not. A missing part counts as zero, so v1.3 lies above 1.2.9, and the number 2
  // above 1.9.0 but not above 2.0.0. The reported minimum is the row's trimmed text; without a
  // readable value it is the running version.
  const std::vector<Case> cases{
      {"1.2.0", "15", minRow("1.2.0"), false, "1.2.0"},
      {"1.2.0", "15", minRow("1.2.0+16"), true, "1.2.0+16"},
      {"1.2.0", "17", minRow("1.2.0+16"), false, "1.2.0+16"},
      {"1.2.9", "1", minRow("v1.3"), true, "v1.3"},
      {"1.2.9", "1", minRow("  2.0.0 "), true, "2.0.0"},
      {"1.9.0", "1", minRow(2), true, "2"},
      {"2.0.0", "1", minRow(2), false, "2"},
      {"1.2.0", "1", minRow("1.2.0-rc.1"), false, "1.2.0-rc.1"},
      {"1.2.0-rc.1", "", minRow("1.2.0"), true, "1.2.0"},
      {"1.2.0", "1", minRow("latest"), false, "1.2.0"},
      {"1.2.0", "1", {}, false, "1.2.0"},
      {"1.2.0", "1", {Json{{"key", "min_supported_version"}}}, false, "1.2.0"},
  };
  for (const auto& c : cases) {
    // The empty() test must come before rows[0], since one case has no row at all.
    SCOPED_TRACE(std::string(c.version) + " vs " + (c.rows.empty() ? "no row" : c.rows[0].dump()));
    const auto s = evaluateVersionGuard({c.version, c.build}, c.rows, {{"force_update_message", "Please update"}});
    EXPECT_EQ(s.isUpdateRequired, c.required);
    EXPECT_EQ(s.minimumVersion, c.minimum);
    EXPECT_EQ(s.currentVersion, c.version);
  }
  const auto s = evaluateVersionGuard({"1.0.0", "1"}, minRow("2.0.0"),
                                      {{"force_update_message", "Please update"}, {"force_update_store_url", "https://x"}});
  EXPECT_EQ(s.forceUpdateMessage, "Please update");
  EXPECT_EQ(s.forceUpdateStoreUrl, "https://x");
  // Unparsable or absent: the permissive state carries no texts.
  EXPECT_FALSE(evaluateVersionGuard({"1.0.0", "1"}, {}, {{"force_update_message", "m"}}).forceUpdateMessage);
}

TEST(VersionGuard, VersionInfo) {
  EXPECT_EQ((AppVersionInfo{"1.4.0", "27"}).fullDisplay(), "Zedevid v1.4.0 (Build 27)");
  EXPECT_EQ((AppVersionInfo{"1.4.0", "27"}).semanticVersion(), SemanticVersion(1, 4, 0, 27));
  EXPECT_EQ((AppVersionInfo{"1.4.0", ""}).semanticVersion(), SemanticVersion(1, 4, 0));
  // Text that can be read neither as a version nor as a build gives 1.0.0+1, whereas the empty
  // build above is simply left out.
  EXPECT_EQ((AppVersionInfo{"garbage", "x"}).semanticVersion(), SemanticVersion(1, 0, 0, 1));
}

TEST(SecurityGuard, MaintenanceValuesAndSuspensionFirst) {
  struct Case {
    Json value;
    bool maintenance;
  };
  // Matching is narrow: the boolean true, three exact texts, and an object whose enabled is the
  // boolean true. "TRUE" counts but "True" does not, so a comparison that ignores letter case
  // would break this table.
  const std::vector<Case> cases{
      {true, true},
      {"true", true},
      {"TRUE", true},
      {"enabled", true},
      {Json{{"enabled", true}}, true},
      {"True", false},
      {Json{{"enabled", "true"}}, false},
      {false, false},
      {"false", false},
      {1, false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const std::vector<Json> rows{Json{{"key", "maintenance_mode"}, {"value", c.value}}};
    EXPECT_EQ(securityStateFor(false, rows), c.maintenance ? SecurityState::maintenance : SecurityState::active);
    // The same rows with the first argument true: suspension wins even while maintenance is on.
    EXPECT_EQ(securityStateFor(true, rows), SecurityState::suspended);
  }
  EXPECT_EQ(securityStateFor(false, {}), SecurityState::active);  // the row was deleted
}

}  // namespace
}  // namespace zedevid
