// Round trips through the gateway to the development backend on one connection: simple selects
// and inserts per second. Needs a running backend:
//   scripts/dev-backend.sh start --dir build/rel/dev-backend --server build/rel/backend/server/zedevid_backend_server
//   ZEDEVID_BACKEND_ENV=build/rel/dev-backend/backend.env build/rel/bench/bench_dev_backend

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "domain/core/json.h"
#include "domain/services/http_transport.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "domain/services/supabase_client.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace {

struct Backend {
  ManualEventLoop loop;
  std::shared_ptr<SupabaseClient> client;
  std::unique_ptr<SupabaseService> gateway;
  std::string userId;
  bool ready = false;
};

void connect(Backend& out) {
    const char* path = std::getenv("ZEDEVID_BACKEND_ENV");
    if (!path) return;
    std::ifstream in(path);
    std::map<std::string, std::string> env;
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    SupabaseClientOptions o;
    o.url = env["ZEDEVID_BACKEND_URL"];
    o.anonKey = env["ZEDEVID_BACKEND_ANON_KEY"];
    // Sign up a fresh account over the auth interface.
    NetworkThread network;
    HttpTransport http(network, out.loop);
    HttpRequest r;
    r.method = "POST";
    r.url = o.url + "/auth/v1/signup";
    r.headers = {{"apikey", o.anonKey}, {"Content-Type", "application/json"}};
    std::mt19937_64 random{std::random_device{}()};
    r.body = Json{{"email", "bench-" + std::to_string(random()) + "@example.test"}, {"password", "bench password"}}.dump();
    std::optional<Outcome<HttpResponse>> reply;
    http.send(r, [&](Outcome<HttpResponse> res) { reply.emplace(std::move(res)); });
    out.loop.runUntil([&] { return reply.has_value(); });
    if (!reply || !*reply || reply->value().status != 200) return;
    const Json session = decodeJson(reply->value().body);
    out.client = std::make_shared<SupabaseClient>(out.loop, o);
    out.client->setSession(AuthSession::fromJson(session, out.loop.now()));
    out.gateway = std::make_unique<SupabaseService>(out.loop, [](LogLevel, std::string_view, std::string_view,
                                                                 const std::optional<std::string>&) {});
    out.gateway->setClient(out.client);
    out.userId = session["user"]["id"].get<std::string>();
    out.ready = true;
}

Backend& backend() {
  static Backend* b = [] {
    auto* out = new Backend;  // lives for the whole run: the client's threads report to its loop
    connect(*out);
    return out;
  }();
  return *b;
}

const RowMapper<Json> identity = [](const Json& row) { return row; };

template <typename Start>
bool roundTrip(Backend& b, Start start) {
  std::optional<Outcome<std::vector<Json>>> result;
  start([&](Outcome<std::vector<Json>> r) { result.emplace(std::move(r)); });
  b.loop.runUntil([&] { return result.has_value(); });
  return result && *result;
}

void BM_SelectRoundTrip(benchmark::State& state) {
  Backend& b = backend();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  roundTrip(b, [&](auto done) {
    b.gateway->upsert<Json>(identity, "user_settings", Json{{"user_id", b.userId}, {"locale", "en"}}, std::nullopt, done);
  });
  const SupabaseQuery query = SupabaseQuery().withFilter({"user_id", FilterType::equals, b.userId}).withLimit(1);
  for (auto _ : state) {
    if (!roundTrip(b, [&](auto done) { b.gateway->select<Json>(identity, "user_settings", "*", query, done); })) {
      return state.SkipWithError("select failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectRoundTrip)->UseRealTime()->MinTime(3.0);

void BM_InsertRoundTrip(benchmark::State& state) {
  Backend& b = backend();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  int i = 0;
  for (auto _ : state) {
    const Json row{{"title", "bench"}, {"message", "row " + std::to_string(++i)}};
    if (!roundTrip(b, [&](auto done) { b.gateway->insert<Json>(identity, "notifications", row, done); })) {
      return state.SkipWithError("insert failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertRoundTrip)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace zedevid
