// The strategy store against the development backend: a backup export of 100 strategies (10 reasons
// × 3 composites, 20 indicator settings each), read in full one by one as the export does, and a
// leaderboard of 5,000 published strategies fetched, filtered (minimum win rate) and sorted
// (collective pips) as the community list does. Requests per run are counted from the server's
// request log. Needs a running backend:
//   scripts/dev-backend.sh start --dir build/release/bench-backend
//       --server build/release/backend/server/zedevid_backend_server --no-fsync
//   ZEDEVID_BACKEND_ENV=build/release/bench-backend/backend.env build/release/bench/bench_strategy_store_backend
//
// Goals: the export ≤ 3 s; the leaderboard ≤ 1 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/features/strategies/application/strategy_backup_service.h"
#include "app/features/strategies/application/strategy_service.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "app/features/community/domain/leaderboard_filter.h"
#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/services/http_transport.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "domain/services/supabase_client.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace {

// Measures two whole user actions over the network: exporting an author's strategies and listing
// published ones. The first benchmark to call backend() triggers the set-up, which signs up two
// accounts, saves the author's strategies and inserts the published rows with the service key;
// later calls reuse the result. Everything runs on one manually driven event loop, so each request
// has to be followed by running that loop until its callback has fired. Without a usable
// environment or after failed seeding, both benchmarks are skipped. Request counts come from the
// difference between two readings of the server's log.
constexpr int kExported = 100;
constexpr int kReasons = 10;
constexpr int kComposites = 3;
constexpr int kSettings = 20;
constexpr int kPublished = 5000;

std::map<std::string, std::string> readEnv() {
  std::map<std::string, std::string> env;
  const char* path = std::getenv("ZEDEVID_BACKEND_ENV");
  // An unset variable gives an empty map, which backend() takes as having no server.
  if (!path) return env;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    // Splits at the first equals sign only, so a value may contain more of them: A=b=c gives A the
    // value b=c. Lines without one are passed over, and a repeated name keeps its last value.
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return env;
}

// Discards the services' log messages, so that writing them doesn't add to the timings or the
// report.
void quietLog(LogLevel, std::string_view, std::string_view, const std::optional<std::string>&) {}

// A signed-in gateway (or the service role's, with `key` the service key and no session).
struct Gateway {
  std::shared_ptr<SupabaseClient> client;
  std::unique_ptr<SupabaseService> service;
  std::string userId;
};

// Shared state of both benchmarks: the loop, the accounts and the strategies the export will read.
// The author owns the data, the reader lists it as another user would, and the admin writes
// figures in bulk.
struct Backend {
  ManualEventLoop loop;
  std::map<std::string, std::string> env;
  Gateway author;
  Gateway reader;
  Gateway admin;
  std::vector<StrategyByMarket> exported;
  bool ready = false;

  // Turns a callback call into a waiting one by running the loop until the completion arrives or
  // five minutes pass. An empty optional means it timed out, while a present outcome can still
  // hold an error, so callers test both, as in !saved || !*saved.
  template <typename T>
  std::optional<Outcome<T>> await(const std::function<void(Completion<T>)>& start) {
    std::optional<Outcome<T>> result;
    start([&](Outcome<T> r) { result.emplace(std::move(r)); });
    loop.runUntil([&] { return result.has_value(); }, std::chrono::minutes(5));
    return result;
  }
};

bool signUp(Backend& b, Gateway& out, const std::string& who) {
  SupabaseClientOptions o;
  o.url = b.env["ZEDEVID_BACKEND_URL"];
  o.anonKey = b.env["ZEDEVID_BACKEND_ANON_KEY"];
  // Sign-up is sent over a transport of its own, because the client below can only be given a
  // session once this reply has arrived.
  NetworkThread network;
  HttpTransport http(network, b.loop);
  HttpRequest r;
  r.method = "POST";
  r.url = o.url + "/auth/v1/signup";
  r.headers = {{"apikey", o.anonKey}, {"Content-Type", "application/json"}};
  // A random number in the account name lets the benchmark run repeatedly against a backend that
  // still holds the accounts of earlier runs.
  std::mt19937_64 random{std::random_device{}()};
  r.body = Json{{"email", who + "-" + std::to_string(random()) + "@example.test"}, {"password", "bench password"}}.dump();
  std::optional<Outcome<HttpResponse>> reply;
  http.send(r, [&](Outcome<HttpResponse> res) { reply.emplace(std::move(res)); });
  b.loop.runUntil([&] { return reply.has_value(); });
  // Three separate failures: no reply, a transport error, and a status other than 200. The order
  // matters, since each test makes the next access valid.
  if (!reply || !*reply || reply->value().status != 200) return false;
  const Json session = decodeJson(reply->value().body);
  out.client = std::make_shared<SupabaseClient>(b.loop, o);
  // The session's times are worked out against the loop's clock, the same clock the client is
  // given.
  out.client->setSession(AuthSession::fromJson(session, b.loop.now()));
  out.service = std::make_unique<SupabaseService>(b.loop, quietLog);
  out.service->setClient(out.client);
  out.userId = session["user"]["id"].get<std::string>();
  return true;
}

void asAdmin(Backend& b, Gateway& out) {
  SupabaseClientOptions o;
  o.url = b.env["ZEDEVID_BACKEND_URL"];
  // The service key takes the place of the anonymous key and no session is set, so requests go out
  // under the service role. userId stays empty.
  o.anonKey = b.env["ZEDEVID_BACKEND_SERVICE_KEY"];
  out.client = std::make_shared<SupabaseClient>(b.loop, o);
  out.service = std::make_unique<SupabaseService>(b.loop, quietLog);
  out.service->setClient(out.client);
}

// One strategy of the benchmark's size, with fresh ids.
StrategyByMarket benchStrategy(int index, const std::string& userId) {
  StrategyByMarketChanges changes;
  changes.name = "Bench " + std::to_string(index);
  changes.recommendedMarkets = std::vector<std::string>{"EURUSD", "GBPUSD"};
  std::vector<IndicatorSettings> settings;
  for (int i = 1; i <= kSettings; ++i) {
    const auto name = i % 2 == 0 ? IndicatorName::relativeStrengthIndex : IndicatorName::atrBands;
    settings.push_back(IndicatorSettings::createDefault(i, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)));
  }
  changes.indicatorSettings = settings;
  ReasonCompositeMap reasons;
  for (int r = 0; r < kReasons; ++r) {
    ReasonStringChanges reasonChanges;
    reasonChanges.reason = "Reason " + std::to_string(r);
    const auto category = r % 3 == 0 ? ReasonCategory::buy : (r % 3 == 1 ? ReasonCategory::sell : ReasonCategory::close);
    ReasonCompositeMap::Composites composites;
    for (int c = 0; c < kComposites; ++c) {
      CompositeConditionString::Fields f;
      f.id = uuidV4();
      f.name = "Composite " + std::to_string(c);
      for (int k = 0; k < 2; ++k) {
        AtomicConditionsString::Fields a;
        a.name = "CompareValuesCondition";
        // The indicator id is even and within 2 to 20, matching the RSI settings made above: r =
        // 9, c = 2, k = 1 gives 12 % 10 = 2, then 6.
        a.params = ConditionParams{
            {"source1", R"({"type":"indicator","indicatorName":"relativeStrengthIndex","indicatorId":)" +
                            std::to_string(2 * ((r + c + k) % (kSettings / 2) + 1)) + R"(,"curveName":"RSI","offset":0})"},
            {"operator", ">"},
            {"source2", R"({"type":"static","value":50.5})"}};
        f.children.emplace_back(std::to_string(k), AtomicConditionsString(std::move(a)));
      }
      // The numbers are the keys of the two children added above, so changing how many there are
      // means changing this expression too.
      f.expressionString = "0 && 1";
      composites.push_back(CompositeConditionString(std::move(f)));
    }
    reasons.set(ReasonString::newOne(category, uuidV4()).copyWith(reasonChanges), std::move(composites));
  }
  changes.strategyReasonStringAndLogicalList = std::move(reasons);
  return StrategyByMarket::createDefault(uuidV4(), userId).copyWith(changes);
}

// The requests the server has answered so far (one log line each).
std::int64_t requestsSoFar(const Backend& b) {
  // Reads the whole log again on each call, so it is called outside the timed loops. A log that
  // can't be opened counts as zero, whereas a missing directory entry makes at() throw.
  std::ifstream in(b.env.at("ZEDEVID_BACKEND_DIR") + "/server.log");
  std::int64_t n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" /rest/") != std::string::npos || line.find(" /auth/") != std::string::npos) ++n;
  }
  return n;
}

// Stops at the first failure and returns false, which leaves the backend marked as not ready. Rows
// written up to then stay on the server.
bool seed(Backend& b) {
  if (!signUp(b, b.author, "bench-author") || !signUp(b, b.reader, "bench-reader")) return false;
  asAdmin(b, b.admin);
  StrategyByMarketRepository repository(*b.author.service);
  for (int i = 0; i < kExported; ++i) {
    const auto saved = b.await<StrategyByMarket>(
        [&](auto done) { repository.createStrategyByMarket(benchStrategy(i, b.author.userId), done); });
    if (!saved || !*saved) return false;
    // Keeps the record the repository handed back, not the one generated here, so the export
    // starts from what was saved.
    b.exported.push_back(saved->value());
  }
  // The published ones with the server's figures, written as the service role in batches.
  std::mt19937 random(7);
  // The fixed generator seed gives the same figures in each run, so the filter and sort have the
  // same work; only the ids differ.
  std::uniform_real_distribution<double> share(0.0, 100.0);
  // Each batch writes a full 500 rows, so kPublished has to stay a multiple of 500. For 5,000 that
  // makes ten inserts.
  for (int first = 0; first < kPublished; first += 500) {
    Json rows = Json::array();
    for (int i = first; i < first + 500; ++i) {
      // Win rates spread over 0 to 100, drawdowns over 0 to 25, pips over -1,000 to 3,000 and
      // copiers over 0 to 6. Braced lists are evaluated left to right, which keeps the random
      // draws in a fixed order.
      rows.push_back(Json{{"id", uuidV4()},
                          {"author_id", b.author.userId},
                          {"name", "Published " + std::to_string(i)},
                          {"is_published", true},
                          {"recommended_markets", Json::array({"EURUSD"})},
                          {"win_rate", share(random)},
                          {"drawdown", share(random) / 4},
                          {"total_profit_pips", share(random) * 40 - 1000},
                          {"active_copiers_count", static_cast<int>(share(random)) % 7},
                          {"rank", i + 1}});
    }
    const auto inserted = b.await<std::vector<Json>>([&](auto done) {
      b.admin.service->insert<Json>([](const Json& row) { return row; }, "strategies", rows, done);
    });
    if (!inserted || !*inserted) return false;
  }
  return true;
}

Backend& backend() {
  // Seeding happens on the first call alone. A failure is remembered as well, so the second
  // benchmark is skipped without trying again.
  static Backend* b = [] {
    auto* out = new Backend;  // lives for the whole run: the clients' threads report to its loop
    out->env = readEnv();
    out->ready = !out->env.empty() && seed(*out);
    return out;
  }();
  return *b;
}

// Lets the backup service read from and write to the real repository by passing its calls on. It
// holds a reference, so the repository must outlive it; the export benchmark declares the
// repository first for that reason.
class RepositoryBackupStore final : public StrategyBackupStore {
 public:
  explicit RepositoryBackupStore(StrategyByMarketRepository& repository) : repository_(repository) {}
  void getFullStrategyByMarket(const std::string& id, std::function<void(Outcome<std::optional<StrategyByMarket>>)> done) override {
    repository_.getFullStrategyByMarket(id, std::move(done));
  }
  void getMyStrategies(std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) override {
    repository_.getMyStrategies(std::move(done));
  }
  void isStrategyLocked(const std::string& id, std::function<void(Outcome<bool>)> done) override {
    repository_.isStrategyLocked(id, std::move(done));
  }
  void createStrategyByMarket(const StrategyByMarket& s, std::function<void(std::exception_ptr)> done) override {
    // The backup interface reports success as a null exception pointer, so the saved record is
    // dropped and only an error is passed on.
    repository_.createStrategyByMarket(s, [done = std::move(done)](Outcome<StrategyByMarket> r) { done(r ? nullptr : r.error()); });
  }

 private:
  StrategyByMarketRepository& repository_;
};

void BM_ExportHundredStrategies(benchmark::State& state) {
  Backend& b = backend();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  StrategyByMarketRepository repository(*b.author.service);
  std::size_t fileBytes = 0;
  StrategyFileDialogs dialogs;
  // Stands in for the save dialog: it notes the size, writes nothing to disk and reports success,
  // so neither a user nor the disk is part of the timing.
  dialogs.save = [&](const std::string&, const std::string& bytes) {
    fileBytes = bytes.size();
    return true;
  };
  StrategyBackupService service(std::make_shared<RepositoryBackupStore>(repository), dialogs, b.loop, [] { return uuidV4(); });
  // Taken after seeding, so the set-up requests cancel out. If the log goes from 300 to 900 lines
  // over three iterations, the counter shows 200 per export.
  const std::int64_t before = requestsSoFar(b);
  for (auto _ : state) {
    std::optional<bool> saved;
    service.exportAllStrategies(b.exported, [&](bool ok) { saved = ok; });
    // The export finishes through callbacks on this loop, so nothing would complete unless it is
    // run here.
    b.loop.runUntil([&] { return saved.has_value(); }, std::chrono::minutes(5));
    if (!saved || !*saved) return state.SkipWithError("the export failed");
  }
  state.counters["requests_per_export"] =
      static_cast<double>(requestsSoFar(b) - before) / static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * kExported);
}
// Wall-clock time is used because most of the wait is for the server and the network thread, which
// the CPU time of this thread would miss.
BENCHMARK(BM_ExportHundredStrategies)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

void BM_LeaderboardOfFiveThousand(benchmark::State& state) {
  Backend& b = backend();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  StrategyService service(std::make_shared<StrategyRepository>(*b.reader.service));
  // The same filter serves twice: its server form shapes the request, and apply() then works on
  // the rows that came back. With win rates spread evenly over 0 to 100, a minimum of 40 should
  // keep about 3,000 of the 5,000.
  const StrategiesFilter filter = StrategiesFilter().copyWith(
      StrategiesFilterChanges{.sortBy = std::string("collective_pips"), .minWinRate = 40.0});
  std::size_t fetched = 0;
  std::size_t shown = 0;
  const std::int64_t before = requestsSoFar(b);
  for (auto _ : state) {
    std::optional<std::vector<StrategyModel>> list;
    service.fetchStrategies(filter.toServerFilter(), std::nullopt, [&](std::vector<StrategyModel> rows) {
      // The size has to be read before the rows are moved into the filter.
      fetched = rows.size();
      list = filter.apply(std::move(rows));
    });
    b.loop.runUntil([&] { return list.has_value(); }, std::chrono::minutes(2));
    // Requires the full list to arrive, so a server that capped or pre-filtered the rows can't
    // pass as fast. More than 5,000 is accepted, because each earlier run against the same backend
    // published its own set.
    if (!list || fetched < kPublished) return state.SkipWithError("the leaderboard did not list every published strategy");
    shown = list->size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["fetched"] = static_cast<double>(fetched);
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["requests_per_list"] =
      static_cast<double>(requestsSoFar(b) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LeaderboardOfFiveThousand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace
}  // namespace zedevid
