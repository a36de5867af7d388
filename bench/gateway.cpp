// Work the gateway and the telemetry do on the event loop: client-side stream filters on every
// delivered row list, the fingerprint of an error report, and building a REST query.

#include <benchmark/benchmark.h>

#include <vector>

#include "domain/core/json.h"
#include "domain/services/postgrest_request.h"
#include "domain/services/supabase_query.h"
#include "domain/telemetry/error_fingerprint.h"

namespace zedevid {
namespace {

std::vector<Json> makeRows(int n) {
  std::vector<Json> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    rows.push_back(Json{{"id", "row-" + std::to_string(i)},
                        {"status", i % 3 == 0 ? "active" : "paused"},
                        {"score", i % 17},
                        {"name", "Strategy " + std::to_string(i)},
                        {"tags", Json::array({"fx", i % 2 ? "eu" : "us"})}});
  }
  return rows;
}

void BM_StreamFilterPerRow(benchmark::State& state) {
  const auto rows = makeRows(1000);
  const std::vector<QueryFilter> filters{{"status", FilterType::equals, "active"},
                                         {"score", FilterType::gte, 5},
                                         {"name", FilterType::ilike, "%strategy 1%"},
                                         {"tags", FilterType::contains, Json::array({"fx"})}};
  for (auto _ : state) {
    int kept = 0;
    for (const auto& row : rows) kept += streamRowPassesAll(row, filters) ? 1 : 0;
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_StreamFilterPerRow);

void BM_FingerprintPerReport(benchmark::State& state) {
  const std::string message =
      "SocketException: Connection refused (127.0.0.1:54321) for request 3f2b8c1e-9a4d-4e21-b7c3-0d5e6f708192 at "
      "2024-07-10T20:59:00.123Z";
  const std::string stack =
      "#0  0x00007f3a in std::__throw_system_error (int) at /usr/include/c++/12/bits/functexcept.h:10\n"
      "#1  0x00007f3b in boost::asio::detail::do_throw_error () at /usr/include/boost/asio/detail/throw_error.hpp:40\n"
      "#2  zedevid::AnalyticsService::logError (src/domain/telemetry/analytics_service.cpp:120)\n"
      "#3  zedevid::StrategyStore::load (src/domain/strategies/strategy_store.cpp:88)\n"
      "#4  zedevid::Dashboard::refresh (src/app/dashboard/dashboard.cpp:41)\n"
      "#5  main (src/host/main.cpp:12)\n";
  for (auto _ : state) benchmark::DoNotOptimize(ErrorFingerprint::compute("ClientException", message, stack));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FingerprintPerReport);

void BM_BuildSelectQuery(benchmark::State& state) {
  for (auto _ : state) {
    PostgrestRequest r = PostgrestRequest::select("strategies", "*, strategy_reasons(*, composite_conditions(*))");
    r.eq("user_id", "3f2b8c1e-9a4d-4e21-b7c3-0d5e6f708192").isNull("deleted_at").inList("status", Json::array({"active", "paused"}));
    r.order("created_at", false).limit(50);
    benchmark::DoNotOptimize(r.encodedQuery());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildSelectQuery);

}  // namespace
}  // namespace zedevid
