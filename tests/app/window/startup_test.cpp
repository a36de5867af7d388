// Start-up steps with a fake clock: the version text, the environment file, the visitor id over a
// real preferences file (first and second run), the start arguments, and the backend connection
// (missing configuration, failure, time-out with a client that arrives late).

#include "app/window/startup.h"

#include <gtest/gtest.h>

#include "app/window/multi_window_app.h"

#include <filesystem>
#include <fstream>

#include "app/core/preferences/preferences.h"
#include "domain/core/crypto.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_client.h"

namespace zedevid {
namespace {

// Owns one fresh directory for the life of a test. The random id in the name keeps two tests, or
// two runs at once, from meeting in the same place.
class TempDir {
 public:
  TempDir() : path_(std::filesystem::temp_directory_path() / ("zedevid-startup-" + uuidV4())) {
    std::filesystem::create_directories(path_);
  }
  // Takes the files inside along with the directory. A test declares its TempDir first, so objects
  // that use those files are destroyed before this runs.
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(Startup, VersionTextJoinsVersionAndBuild) {
  EXPECT_EQ(appVersionText("1.4.0", "27"), "1.4.0+27");
  EXPECT_EQ(appVersionText("1.4.0", ""), "1.4.0");
  // With both parts empty a whole fixed text comes back, so the caller never gets an empty version
  // or a lone plus sign.
  EXPECT_EQ(appVersionText("", ""), "1.0.0+1");
}

TEST(Startup, EnvironmentFileMustExistAndHoldPairs) {
  TempDir dir;
  const auto file = dir.path() / ".env.prod";
  EXPECT_FALSE(loadEnvironmentFile(file).ok()) << "missing";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line loads it. A blank line and a comment give no pair, and that counts as a failure just
  // as a missing file does.
  std::ofstream(file) << "\n# nothing yet\n";
  const auto empty = loadEnvironmentFile(file);
  ASSERT_FALSE(empty.ok());
  EXPECT_NE(errorText(empty.error()).find(".env.prod"), std::string::npos) << "the message names the file";
  // Opening the stream again truncates the file, so the earlier comment line is gone. The second
  // value is written in double quotes and must come back without them: "k" in the file reads as k.
  std::ofstream(file) << "SUPABASE_URL=http://127.0.0.1:1\nSUPABASE_ANON_KEY=\"k\"\n";
  const auto loaded = loadEnvironmentFile(file);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().at("SUPABASE_URL"), "http://127.0.0.1:1");
  EXPECT_EQ(loaded.value().at("SUPABASE_ANON_KEY"), "k");
}

TEST(Startup, VisitorIdIsCreatedOnceAndKept) {
  TempDir dir;
  const auto file = dir.path() / "preferences.json";
  std::string first;
  {
    // The inner scope ends this Preferences object before the next one opens the same file, so the
    // second run cannot pass on values still held in memory.
    Preferences preferences(file);
    first = loadOrCreateVisitorId(&preferences);
    EXPECT_TRUE(isUuidV4(first)) << first;
  }
  {
    // The second run reads the same id from the file.
    Preferences preferences(file);
    EXPECT_EQ(loadOrCreateVisitorId(&preferences), first);
    // An empty stored id counts as no id. The next call must make a new one and not return the
    // empty text.
    preferences.setString(kVisitorIdKey, "");
    const auto replaced = loadOrCreateVisitorId(&preferences);
    EXPECT_TRUE(isUuidV4(replaced));
    EXPECT_NE(replaced, first);
  }
  // Without preferences there is nowhere to keep an id, so a fixed constant is returned and not a
  // fresh id that would differ on each call.
  EXPECT_EQ(loadOrCreateVisitorId(nullptr), kUnknownVisitorId);
}

TEST(Startup, StartArgumentsSelectTheSubWindowOnlyWithMultiWindowFirst) {
  // The arguments go by position: the marker, the window id, then a JSON object with the window's
  // own settings.
  const auto sub = parseStartArguments({"multi_window", "7", R"({"windowType":"workspace","isDemo":true})"});
  EXPECT_TRUE(sub.multiWindow);
  EXPECT_EQ(sub.windowId, "7");
  EXPECT_EQ(sub.windowArguments.at("windowType"), "workspace");
  // Text that does not parse leaves the window arguments null. The parse raises nothing, so a
  // caller has to expect null here.
  EXPECT_TRUE(parseStartArguments({"multi_window", "8", "{not json"}).windowArguments.is_null());
  EXPECT_FALSE(parseStartArguments({}).multiWindow);
  // The marker must match exactly and stand first: the dashed spelling and the marker in second
  // place both start the main window.
  EXPECT_FALSE(parseStartArguments({"--multi_window"}).multiWindow);
  EXPECT_FALSE(parseStartArguments({"other", "multi_window"}).multiWindow);
}

// Answers when the test says so.
class HeldConnector final : public BackendConnector {
 public:
  explicit HeldConnector(EventLoop& loop) : loop_(loop) {}
  // Only stores the callback and returns, which lets a test move the clock before any answer. One
  // callback is held at a time, so a second connect replaces the first.
  void connect(const std::string& url, const std::string&,
               std::function<void(Outcome<std::shared_ptr<SupabaseClient>>)> done) override {
    ++calls;
    // Kept because succeed() builds its client later, when the caller's address is no longer at
    // hand.
    url_ = url;
    done_ = std::move(done);
  }
  // Needs an earlier connect(), since it calls the stored callback. The callback stays stored
  // after a call, so a test can still answer once the time-out has passed.
  void succeed() {
    SupabaseClientOptions options;
    options.url = url_;
    options.anonKey = "k";
    // The connector keeps its own share of the client, so a test can look at it even when the code
    // under test has let it go.
    client = std::make_shared<SupabaseClient>(loop_, options);
    done_(Outcome<std::shared_ptr<SupabaseClient>>::success(client));
  }
  void fail(const std::string& why) {
    // The reason travels as an exception pointer inside the outcome. Nothing is thrown through
    // connectBackend.
    done_(Outcome<std::shared_ptr<SupabaseClient>>::failure(std::make_exception_ptr(std::runtime_error(why))));
  }
  // Makes a client without any answer from a backend. It is held apart from the connected one so
  // that a test can tell by pointer which of the two was handed out.
  std::shared_ptr<SupabaseClient> standby(const std::string& url, const std::string& anonKey) override {
    SupabaseClientOptions options;
    options.url = url;
    options.anonKey = anonKey;
    standbyClient = std::make_shared<SupabaseClient>(loop_, options);
    return standbyClient;
  }
  // Lets a test show that the connector was not asked at all.
  int calls = 0;
  std::shared_ptr<SupabaseClient> client;
  std::shared_ptr<SupabaseClient> standbyClient;

 private:
  EventLoop& loop_;
  std::string url_;
  std::function<void(Outcome<std::shared_ptr<SupabaseClient>>)> done_;
};

TEST(Startup, BackendConnectionOutcomes) {
  ManualEventLoop loop;
  HeldConnector connector(loop);
  std::vector<BackendConnection> results;
  const auto record = [&](BackendConnection c) { results.push_back(std::move(c)); };

  connectBackend(loop, connector, "", "key", kBackendInitTimeout, record);
  // The loop is turned before the count is read, so a result that is posted to it and not
  // delivered directly is counted as well.
  loop.runPending();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].status, BackendStatus::missingConfiguration);
  EXPECT_EQ(results[0].client, nullptr);
  // An empty address ends the attempt before the connector is reached, and there is no client
  // either, as there is no address to build one for.
  EXPECT_EQ(connector.calls, 0);

  connectBackend(loop, connector, "http://127.0.0.1:9", "key", kBackendInitTimeout, record);
  // The answer runs the stored callback at once, so the second result is there without turning the
  // loop.
  connector.fail("connection refused");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].status, BackendStatus::failed);
  ASSERT_NE(results[1].client, nullptr) << "a backend down at start keeps a client for when it answers";
  EXPECT_EQ(results[1].client, connector.standbyClient);
  EXPECT_EQ(results[1].client->options().url, "http://127.0.0.1:9");

  connectBackend(loop, connector, "http://127.0.0.1:9", "key", kBackendInitTimeout, record);
  connector.succeed();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[2].status, BackendStatus::connected);
  EXPECT_EQ(results[2].client, connector.client);
  // The count covers the whole loop, so this also shows that the failed attempt above left no
  // timer behind.
  EXPECT_EQ(loop.timerCount(), 0u) << "the time-out is cancelled";
}

TEST(Startup, BackendSlowerThanTheTimeOutIsNeverHandedOut) {
  ManualEventLoop loop;
  HeldConnector connector(loop);
  std::vector<BackendConnection> results;
  connectBackend(loop, connector, "http://127.0.0.1:9", "key", kBackendInitTimeout,
                 [&](BackendConnection c) { results.push_back(std::move(c)); });
  // Stops one millisecond short of the limit, where nothing may be reported yet. The next single
  // millisecond lands exactly on it, and that already counts as timed out.
  loop.advance(kBackendInitTimeout - milliseconds(1));
  EXPECT_TRUE(results.empty());
  loop.advance(milliseconds(1));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].status, BackendStatus::timedOut);
  ASSERT_NE(results[0].client, nullptr);
  EXPECT_EQ(results[0].client, connector.standbyClient) << "the window waits on a client of its own";
  // The held callback is called after the time-out result went out. The result count must stay at
  // one.
  connector.succeed();
  EXPECT_EQ(results.size(), 1u) << "the late client does not reach the window";
  // The late client is closed since nobody will use it, while the standby client given to the
  // window stays open. Closing the wrong one would leave the window without a backend.
  EXPECT_TRUE(connector.client->isClosed());
  EXPECT_FALSE(results[0].client->isClosed());
}

TEST(SubWindowStart, AWorkspaceWindowOpensItsAccountsWorkspaceAndTheLayoutItNames) {
  EXPECT_EQ(runMultiWindowApp("3", Json{{"windowType", "workspace"}, {"broker", "binance"}}).initialLocation,
            "/broker-workspace/binance");
  // The profile id becomes a further path segment, and a demo flag that is present goes into the
  // query. The case above, without either key, gets the bare broker path.
  EXPECT_EQ(runMultiWindowApp("3", Json{{"windowType", "workspace"}, {"broker", "bybit"}, {"isDemo", false}, {"profileId", "p-1"}})
                .initialLocation,
            "/broker-workspace/bybit/p-1?demo=false");
  // An empty profile id is treated like a missing one, so the path has no trailing slash.
  EXPECT_EQ(runMultiWindowApp("3", Json{{"windowType", "workspace"}, {"broker", "binance"}, {"profileId", ""}}).initialLocation,
            "/broker-workspace/binance");
  // Any other kind is a chart window on its market's chart.
  EXPECT_EQ(runMultiWindowApp("4", Json{{"windowType", "chart"}, {"epic", "BTCUSDT"}}).initialLocation, "/chart-window");
}

}  // namespace
}  // namespace zedevid
