// The migrations on an empty database, applied twice: every table the program reads and writes,
// with its columns, under row rules, and every remote procedure it calls.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// Takes the .sql files directly in the migrations folder, without descending into subfolders. A
// missing folder throws from the iterator, so it cannot pass for an empty list.
std::vector<std::filesystem::path> migrationFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ZEDEVID_SOURCE_DIR) / "backend/migrations")) {
    if (e.path().extension() == ".sql") files.push_back(e.path());
  }
  // A directory iterator gives its entries in no set order, while a migration may build on the
  // ones before it. The comparison is by text, not by number: "10_x.sql" would sort before
  // "2_x.sql", so numbers in file names need equal width.
  std::sort(files.begin(), files.end());
  return files;
}

// Returns the whole file as one string. A file that cannot be opened gives an empty string and no
// error.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each table with the columns that the program's repositories read and write.
const std::map<std::string, std::vector<std::string>> kTables{
    {"app_users", {"id", "first_name", "last_name", "email", "phone_number", "created_at", "last_open_connection_at",
                   "last_close_connection_at", "total_time_spent_seconds", "average_time_spending_seconds", "login_count",
                   "avatar_url", "favorite_indicators", "favorite_strategies", "disclaimer_accepted",
                   "disclaimer_accepted_at", "has_seen_walkthrough", "walkthrough_completed_at", "is_suspended", "timezone"}},
    {"user_devices", {"user_id", "device_id", "device_name", "platform", "browser", "os_version", "last_active", "fcm_token"}},
    {"legal_documents", {"id", "title", "version", "content"}},
    {"user_settings", {"user_id", "theme_mode", "locale", "push_enabled", "email_enabled", "marketing_enabled",
                       "notify_trade_opened", "notify_trade_closed", "notify_trade_duration",
                       "trade_duration_alert_minutes", "updated_at"}},
    {"user_risk_policies", {"id", "user_id", "max_daily_drawdown_percent", "max_open_positions", "max_leverage",
                            "is_circuit_breaker_tripped", "updated_at"}},
    {"notifications", {"id", "user_id", "title", "body", "message", "type", "is_read", "data", "scheduled_send", "created_at"}},
    {"system_configurations", {"key", "value"}},
    {"strategies", {"id", "recommended_markets", "epic", "resolutions", "indicator_settings", "trade_subscription",
                    "market_detail", "max_consecutive_loss", "contract_size", "author_id", "trigger_functions", "status",
                    "price_domain", "name", "properties", "rating", "followers_count", "active_copiers_count", "total_pnl",
                    "total_profit_pips", "ai_manager", "is_verified", "parent_id", "broker", "structural_hash",
                    "description", "name_en", "description_en", "source_language", "rank", "strategy_type", "asset_class",
                    "timeframe", "market", "profit_factor", "win_rate", "drawdown", "active_days", "trades_count", "is_published"}},
    {"strategy_reasons", {"id", "strategy_id", "reason", "category", "is_enable", "inverted_type", "deal_ticket_id",
                          "close_percentage", "move_to_breakeven_on_partial_close"}},
    {"composite_conditions", {"id", "reason_id", "expression_string", "name", "y_time", "always_occurred_on_x_periods",
                              "period", "is_opposite", "previous_index", "children"}},
    {"strategy_followers", {"user_id", "strategy_id", "is_using"}},
    {"deal_history", {"deal_id", "market_name", "opened_at", "closed_at", "entry_price", "exit_price", "profit", "direction",
                      "status", "open_reason", "close_reason", "trading_style", "contract_size", "min_pips", "max_pips",
                      "min_rrr", "max_rrr", "strategy_id", "verification_signature"}},
    {"chart_profiles", {"id", "user_id", "name", "market_epic", "active_strategy_id", "resolution", "indicators",
                        "is_strategy_builder_visible", "is_strategy_view_visible", "is_strategy_report_visible",
                        "strategy_report_height_ratio", "strategy_builder_width_ratio", "chart_panel_heights", "is_demo",
                        "broker", "created_at", "updated_at"}},
    {"chart_drawings", {"id", "user_id", "market_epic", "resolution", "drawings", "created_at", "updated_at"}},
    {"broker_accounts", {"id", "user_id", "name", "type", "balance", "equity", "available", "profit_loss", "currency",
                         "is_demo", "broker", "access_mode", "synced_at"}},
    {"app_user_keys", {"user_id", "provider", "mode", "secret", "created_at", "updated_at"}},
    {"runner_sessions", {"id", "user_id", "strategy_id", "runner_token", "broker", "broker_env", "status",
                         "last_heartbeat_at", "latency_ms", "ip_country", "runner_version", "deployment_mode",
                         "error_message", "cloud_provider", "cloud_instance_id", "server_ip", "datacenter_region",
                         "host_name", "host_id", "cpu_percent", "memory_rss_mb", "uptime_seconds", "active_trades_count",
                         "created_at"}},
    {"runner_commands", {"id", "user_id", "strategy_id", "runner_token", "command", "payload", "status", "execution_report",
                         "error_message", "created_at", "acknowledged_at", "executed_at"}},
    {"runner_incidents", {"id", "user_id", "strategy_id", "runner_token", "event_type", "trigger_reason", "executed_via",
                          "broker", "broker_response", "created_at"}},
    {"ai_strategy_logs", {"id", "strategy_id", "created_at", "market_context", "ai_response", "evaluation_checks", "summary",
                          "execution_duration_ms", "price_drift_pips", "is_approved", "drift_veto_applied"}},
    {"user_activity_logs", {"visitor_id", "user_id", "event_type", "feature", "metadata", "created_at"}},
    {"system_error_logs", {"visitor_id", "user_id", "severity", "error_type", "message", "stack_trace", "feature", "platform",
                           "app_version", "fingerprint", "metadata", "created_at"}},
};

// Listed by name only, without arguments. The test wants exactly one function for each name, so an
// overload left beside a changed signature fails it just as a missing procedure does.
const std::vector<std::string> kProcedures{"is_strategy_locked", "upsert_strategy_reasons_and_conditions",
                                           "link_visitor_to_user", "record_session_start", "increment_user_time_spent",
                                           "delete_user_account", "get_indicator_popularity", "fetch_leaderboard_stats",
                                           "audit_creator_community_impact", "save_strategy_with_reasons",
                                           "link_broker_account", "unlink_broker_account", "has_online_runner",
                                           "backend_now", "create_runner_enrolment", "create_host_enrolment",
                                           "revoke_runner_access", "rekey_runner_session", "runner_enrol", "runner_config",
                                           "runner_heartbeat", "runner_take_commands", "runner_report_command",
                                           "runner_log_incident"};

// Builds a scratch database, runs the migrations in it through a second connection, compares the
// catalogue with the two lists above, and drops the database again.
TEST(Migrations, ApplyTwiceToAnEmptyDatabaseAndHoldEveryTableRuleAndProcedure) {
  const auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend fixture is not running";
  // The process id lets test runs on the same server work side by side, each in a database of its
  // own. The name is spliced into the statements, as identifiers cannot be bound, and it holds
  // only lower-case letters, digits and underscores, so it needs no quoting.
  const std::string name = "zedevid_migration_test_" + std::to_string(::getpid());
  // Stays connected to the ordinary database throughout, because PostgreSQL does not let a session
  // drop the database it is connected to.
  testing::PgConnection admin(backend->db);
  ASSERT_TRUE(admin.connected()) << admin.error();
  // Clears what a run with the same process id may have left when it ended before its own drop.
  admin.rows("drop database if exists " + name);
  // Sent as a statement of its own: PostgreSQL refuses to create a database inside a transaction
  // block, and several statements sent together count as one.
  admin.rows("create database " + name);
  {
    std::string info = backend->db;
    // Swaps only the database name and keeps the host, user and other settings. With process id
    // 42, "dbname=zedevid" becomes "dbname=zedevid_migration_test_42". The connection string must
    // contain that exact text, or replace throws for a position out of range.
    info.replace(info.find("dbname=zedevid"), std::string("dbname=zedevid").size(), "dbname=" + name);
    testing::PgConnection db(info);
    ASSERT_TRUE(db.connected()) << db.error();
    // Silences the notices that "if exists" and "if not exists" statements raise, which the second
    // round would repeat for objects already there.
    db.rows("set client_min_messages = warning");
    const auto files = migrationFiles();
    // Guards against reading the wrong folder: with too few files the loops below would do little,
    // and the failure would only show later as missing tables.
    ASSERT_GE(files.size(), 5u);
    // The whole sequence runs to its end before it starts again. The first file is thus applied a
    // second time to the finished schema, a harder test than running each file twice in a row.
    for (int round = 0; round < 2; ++round) {
      for (const auto& f : files) {
        // Names the file and the round in any failure reported from this scope, with rounds
        // counted from 1.
        SCOPED_TRACE(f.filename().string() + " round " + std::to_string(round + 1));
        // One transaction for each file, so a statement that fails leaves no half of its file
        // behind. The line break before the commit matters: if a file ends in a line comment
        // without one, the commit would become part of that comment.
        db.rows("begin;\n" + readFile(f) + "\ncommit;");
      }
    }

    // The check runs one way: each listed column must exist, while further columns in the database
    // are accepted.
    for (const auto& [table, columns] : kTables) {
      SCOPED_TRACE(table);
      std::set<std::string> present;
      // Table names are joined into the query text here and below. They come from the constant
      // list above and contain no quotes.
      for (const auto& r : db.rows("select column_name from information_schema.columns where table_schema = 'public' "
                                   "and table_name = '" + table + "'")) {
        present.insert(r[0]);
      }
      // An ASSERT, because the cast to regclass below raises an error for a table that does not
      // exist. It also reports a missing table once, not once for each of its columns.
      ASSERT_FALSE(present.empty()) << "missing table";
      for (const auto& c : columns) EXPECT_TRUE(present.count(c)) << "missing column " << c;
      // Policies have no effect on a table until row security is switched on for it, so the switch
      // is checked apart from the policies.
      const auto rls = db.rows("select relrowsecurity from pg_class where oid = 'public." + table + "'::regclass");
      EXPECT_EQ(rls.at(0).at(0), "t") << "row rules are off";
      // The opposite gap: with row security on and no policy, PostgreSQL hides all rows from roles
      // that are subject to it, and the program would see an empty table.
      const auto policies = db.rows("select count(*) from pg_policies where schemaname = 'public' and tablename = '" + table + "'");
      EXPECT_NE(policies.at(0).at(0), "0") << "no policy";
    }
    for (const auto& p : kProcedures) {
      // Only the public schema is searched, so a function of the same name in another schema does
      // not count.
      EXPECT_EQ(db.rows("select count(*) from pg_proc where pronamespace = 'public'::regnamespace and proname = '" + p + "'")
                    .at(0)
                    .at(0),
                "1")
          << p;
    }
    // Applying twice made no second copy of any rule, trigger or seed.
    EXPECT_EQ(db.rows("select count(*) from pg_trigger where tgname = 'refuse_locked_write'").at(0).at(0), "3");
    // The second round must leave the seeded row single and in place: 0 would mean that it was
    // lost, 2 that it was inserted again.
    EXPECT_EQ(db.rows("select count(*) from system_configurations where key = 'maintenance_mode'").at(0).at(0), "1");
    // Groups by the first two columns, table and policy name, and keeps only pairs that occur more
    // than once, so an empty answer is the pass.
    const auto dup = db.rows("select tablename, policyname, count(*) from pg_policies group by 1, 2 having count(*) > 1");
    EXPECT_TRUE(dup.empty());
    // The anonymous role reads no user table.
    db.rows("begin; set local role anon");
    // 42501 is PostgreSQL's code for insufficient privilege. The role is refused the table itself,
    // which is stricter than row rules that would answer with a count of 0.
    EXPECT_EQ(db.refusal("select count(*) from public.strategies"), "42501");
    // The refused query has left the transaction in a failed state, in which PostgreSQL accepts
    // nothing more until it ends. Rolling back also ends the local role.
    db.rows("rollback");
  }
  // Comes after the inner scope because the second connection has to be closed first: PostgreSQL
  // does not drop a database that still has sessions.
  admin.rows("drop database " + name);
}

}  // namespace
}  // namespace zedevid
