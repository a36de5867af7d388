// The runner control plane on the development backend, with plain clients standing in for the
// program and for runners (none of the program's code):
// - a command's round trip: the program inserts a pending row; a runner told by its realtime
//   channel (the service key's, as a runner's own deal writer has) takes it and reports it
//   executed; the program sees "executed" on its own realtime channel. Goal: p50 <= 50 ms,
//   p99 <= 200 ms.
// - 100 runners heartbeating every second for 60 seconds (ZEDEVID_RUNNER_BENCH_SECONDS shortens
//   it): every beat stored, the heartbeat procedure's p99 <= 50 ms on a two-core backend, and the
//   trader's all-sessions stream showing each beat within 1 s (p99).
// Run as bench_backend_load is run: the backend pinned to two cores, the clients on others.
//   ZEDEVID_BACKEND_ENV=build/release/bench-backend/backend.env taskset -c 2-7
//       build/release/bench/bench_runner_control

#include <benchmark/benchmark.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend_clients.h"

namespace zedevid {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using backend_clients::BackendEnv;
using backend_clients::backendEnv;
using backend_clients::KeepAliveConnection;
using backend_clients::percentileMs;

// A realtime socket on one table, `filter` applied by the server; each change goes to `onChange`
// on the socket's own thread.
class ChangeSocket {
 public:
  // Returns only after the server has accepted the join, and throws when it refuses. Frames read
  // before the reply are dropped, so onChange sees only changes that arrive after it. The
  // handshake carries the anonymous key, while the token in the join payload says on whose behalf
  // the changes are read.
  ChangeSocket(const BackendEnv& b, const std::string& token, const std::string& table, const std::string& filter,
               std::function<void(const json& record)> onChange)
      : ws_(ioc_), onChange_(std::move(onChange)) {
    tcp::resolver resolver(ioc_);
    asio::connect(ws_.next_layer(), resolver.resolve(b.host, b.port));
    // Small frames go out at once instead of waiting to be merged, a wait that would count in the
    // measured times.
    ws_.next_layer().set_option(tcp::no_delay(true));
    ws_.handshake(b.host, "/realtime/v1/websocket?apikey=" + b.anonKey + "&vsn=1.0.0");
    json binding{{"event", "*"}, {"schema", "public"}, {"table", table}};
    // With an empty filter the key is left out altogether, and the binding covers the whole table.
    if (!filter.empty()) binding["filter"] = filter;
    ws_.write(asio::buffer(json{{"topic", "realtime:runner-bench"},
                                {"event", "phx_join"},
                                {"ref", "1"},
                                {"join_ref", "1"},
                                {"payload", {{"access_token", token}, {"config", {{"postgres_changes", json::array({binding})}}}}}}
                               .dump()));
    // This loop runs before the reader thread exists, so the socket has one reader at a time and a
    // throw here leaves no thread to join.
    for (;;) {
      beast::flat_buffer buffer;
      ws_.read(buffer);
      const json m = json::parse(beast::buffers_to_string(buffer.data()));
      if (m.value("event", "") != "phx_reply") continue;
      if (m["payload"].value("status", "") != "ok") throw std::runtime_error("join refused: " + m.dump());
      break;
    }
    // Started last, because the thread uses ws_ and onChange_ at once. It ends on the first read
    // error, which is also how the destructor stops it.
    reader_ = std::thread([this] {
      for (;;) {
        beast::flat_buffer buffer;
        beast::error_code ec;
        ws_.read(buffer, ec);
        if (ec) return;
        // Parsing without exceptions gives a discarded value for malformed text, which the
        // is_object test then skips. An exception leaving this thread would end the process.
        const json m = json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
        if (!m.is_object() || m.value("event", "") != "postgres_changes") continue;
        const json& data = m["payload"]["data"];
        // The row is taken from "record" if present, else from "new", else it is an empty object.
        // Callbacks therefore read fields through value() with a default.
        const json record = data.contains("record") ? data["record"] : data.value("new", json::object());
        onChange_(record);
      }
    });
  }
  // Shutting the TCP socket down makes the blocked read fail, so the reader returns and can be
  // joined. Once this has finished no callback runs, so whatever onChange captures by reference
  // must outlive the socket but no longer. The error code overloads keep a connection that is
  // already closed from throwing.
  ~ChangeSocket() {
    beast::error_code ec;
    ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    ws_.next_layer().close(ec);
    if (reader_.joinable()) reader_.join();
  }

 private:
  // Declared before ws_, which is built on it and must be destroyed first. It is never run, as all
  // the socket calls here are synchronous.
  asio::io_context ioc_;
  websocket::stream<tcp::socket> ws_;
  std::function<void(const json&)> onChange_;
  std::thread reader_;
};

struct Trader {
  std::string id;
  std::string token;
};

// The random address gives each call its own account, so filters on the trader's id leave out rows
// of earlier runs. Any status other than 200 gives nullopt.
std::optional<Trader> signUp(KeepAliveConnection& c) {
  static std::mt19937_64 random{std::random_device{}()};
  const auto r = c.post("/auth/v1/signup", backendEnv().anonKey,
                        json{{"email", "runner-bench-" + std::to_string(random()) + "@example.test"}, {"password", "bench password 1"}});
  if (r.status != 200) return std::nullopt;
  const json s = json::parse(r.body);
  return Trader{s["user"]["id"].get<std::string>(), s["access_token"].get<std::string>()};
}

// The three values serve different ends: sessionId matches rows of the heartbeat stream, token
// addresses and filters commands, and credential goes with the runner's own procedure calls.
struct Runner {
  std::string sessionId;
  std::string token;
  std::string credential;
};

// A strategy of the trader with its runner record, its runner enrolled.
std::optional<Runner> enrolledRunner(KeepAliveConnection& c, const Trader& t, int n) {
  // Each step needs a value from the one before: strategy id, session row, enrolment code,
  // credential. The inserts ask for the stored row back because the ids and the runner token are
  // read from it.
  auto r = c.post("/rest/v1/strategies", t.token, json{{"author_id", t.id}, {"name", "Bench " + std::to_string(n)}, {"status", "stopped"}},
                  "return=representation");
  if (r.status != 201) return std::nullopt;
  const std::string strategy = json::parse(r.body).at(0)["id"].get<std::string>();
  r = c.post("/rest/v1/runner_sessions", t.token, json{{"user_id", t.id}, {"strategy_id", strategy}, {"host_id", "bench-host"}},
             "return=representation");
  if (r.status != 201) return std::nullopt;
  const json row = json::parse(r.body).at(0);
  Runner out{row["id"].get<std::string>(), row["runner_token"].get<std::string>(), {}};
  const json code = c.rpc("create_runner_enrolment", t.token, {{"p_session", out.sessionId}});
  if (!code.is_array() || code.empty()) return std::nullopt;
  // Enrolment is called with the anonymous key, not the trader's token; the code alone ties the
  // call to the session.
  const json enrolled = c.rpc("runner_enrol", backendEnv().anonKey, {{"p_code", code[0]["code"]}});
  if (!enrolled.is_array() || enrolled.empty()) return std::nullopt;
  out.credential = enrolled[0]["credential"].get<std::string>();
  return out;
}

// Signed: the result is negative when b is earlier than a, which the stream delay below relies on
// and clamps.
double microsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

void BM_CommandRoundTrip(benchmark::State& state) {
  const BackendEnv& b = backendEnv();
  if (!b.ready || b.serviceKey.empty()) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  KeepAliveConnection program(b);
  const auto trader = signUp(program);
  if (!trader) return state.SkipWithError("sign-up failed");
  const auto runner = enrolledRunner(program, *trader, 0);
  if (!runner) return state.SkipWithError("no runner record");

  // The runner: told of a pending row by its channel, it takes and executes its commands.
  std::mutex mutex;
  // Declared before the channels and the thread that use it, as are the mutex and the counters, so
  // that they are destroyed after them.
  std::condition_variable wake;
  int pendingSeen = 0;
  bool stopping = false;
  ChangeSocket runnerChannel(b, b.serviceKey, "runner_commands", "runner_token=eq." + runner->token, [&](const json& row) {
    // Reporting a command changes the same row again; without this test the runner would be woken
    // by its own "executed" reports.
    if (row.value("status", "") != "pending") return;
    std::lock_guard lock(mutex);
    ++pendingSeen;
    wake.notify_all();
  });
  std::thread runnerThread([&] {
    KeepAliveConnection c(b);
    int handled = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        // A count is kept, not a flag, so that rows arriving during the calls below are not
        // missed. With handled at 3 and two more rows seen meanwhile, 5 > 3 lets the next wait
        // return at once, and one take serves both. The lock is released before the calls, so the
        // channel can go on counting.
        wake.wait(lock, [&] { return stopping || pendingSeen > handled; });
        if (stopping) return;
        handled = pendingSeen;
      }
      const json taken = c.rpc("runner_take_commands", b.anonKey, {{"p_credential", runner->credential}});
      if (!taken.is_array()) continue;
      for (const json& command : taken) {
        c.rpc("runner_report_command", b.anonKey,
              {{"p_credential", runner->credential}, {"p_command", command["id"]}, {"p_status", "executed"}, {"p_report", json::object()}});
      }
    }
  });

  // The program: its channel on its own commands.
  std::map<std::string, Clock::time_point> executedAt;
  std::condition_variable executed;
  ChangeSocket programChannel(b, trader->token, "runner_commands", "user_id=eq." + trader->id, [&](const json& row) {
    if (row.value("status", "") != "executed") return;
    std::lock_guard lock(mutex);
    // The time is taken on the channel's thread, so the waking of the waiting program is not part
    // of the trip. emplace keeps the first time if the same id is reported again.
    executedAt.emplace(row.value("id", ""), Clock::now());
    executed.notify_all();
  });

  std::vector<double> trips;
  std::size_t lost = 0;
  for (auto _ : state) {
    const auto sent = Clock::now();
    const auto r = program.post("/rest/v1/runner_commands", trader->token,
                                json{{"user_id", trader->id}, {"runner_token", runner->token}, {"command", "PAUSE"},
                                     {"payload", {{"action", "PAUSE"}}}, {"status", "pending"}},
                                "return=representation");
    if (r.status != 201) {
      // Refused inserts and commands not executed within two seconds count here and add no sample,
      // so the percentiles describe only completed trips and must be read together with "lost".
      ++lost;
      continue;
    }
    const std::string id = json::parse(r.body).at(0)["id"].get<std::string>();
    std::unique_lock lock(mutex);
    // The change may arrive before the insert's reply has been parsed. The predicate checks the
    // map first, so such a command is found without waiting for a notification.
    if (!executed.wait_for(lock, std::chrono::seconds(2), [&] { return executedAt.count(id) > 0; })) {
      ++lost;
      continue;
    }
    trips.push_back(microsBetween(sent, executedAt[id]));
  }
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so that the runner thread cannot check the flag, miss the notification
    // and then sleep for good.
    stopping = true;
    wake.notify_all();
  }
  runnerThread.join();
  state.counters["p50_ms"] = percentileMs(trips, 0.50);
  state.counters["p99_ms"] = percentileMs(trips, 0.99);
  state.counters["lost"] = static_cast<double>(lost);
}
// The fixed count keeps the number of samples known: the p99 of 300 trips rests on about the three
// slowest. Real time is used because the work happens in other threads and in the backend.
BENCHMARK(BM_CommandRoundTrip)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HundredRunnersHeartbeating(benchmark::State& state) {
  const BackendEnv& b = backendEnv();
  if (!b.ready || b.serviceKey.empty()) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  const int runners = static_cast<int>(state.range(0));
  const char* secondsText = std::getenv("ZEDEVID_RUNNER_BENCH_SECONDS");
  // Text that is not a number reads as 0 and is raised to 1, so "abc" and "0" both give a
  // one-second run.
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 60;
  KeepAliveConnection setup(b);
  const auto trader = signUp(setup);
  if (!trader) return state.SkipWithError("sign-up failed");
  std::vector<Runner> fleet;
  for (int i = 0; i < runners; ++i) {
    auto r = enrolledRunner(setup, *trader, i);
    if (!r) return state.SkipWithError("no runner record");
    fleet.push_back(std::move(*r));
  }
  // Filled before the stream opens and only read afterwards, which lets the callback search it
  // without the lock.
  std::map<std::string, std::size_t> indexOf;
  for (std::size_t i = 0; i < fleet.size(); ++i) indexOf[fleet[i].sessionId] = i;

  for (auto _ : state) {
    std::mutex mutex;
    // Per runner: when each beat was answered, and when the stream showed a beat.
    std::vector<std::vector<Clock::time_point>> answered(fleet.size());
    std::vector<std::vector<Clock::time_point>> shown(fleet.size());
    std::vector<double> rpc;
    std::atomic<std::size_t> refused{0};
    ChangeSocket stream(b, trader->token, "runner_sessions", "user_id=eq." + trader->id, [&](const json& row) {
      const auto it = indexOf.find(row.value("id", ""));
      // A row without a heartbeat time comes from a change other than a beat and is not counted as
      // one.
      if (it == indexOf.end() || row.value("last_heartbeat_at", json()).is_null()) return;
      std::lock_guard lock(mutex);
      // Taking the time under the lock keeps each list in ascending order, as the binary search
      // below requires.
      shown[it->second].push_back(Clock::now());
    });
    constexpr int kThreads = 10;
    // The lead of 200 ms lets the threads open their connections before the first beat is due.
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        KeepAliveConnection c(b);
        for (int second = 0; second < seconds; ++second) {
          // Runners are dealt out by stride. With 100 runners, thread 3 has 3, 13, up to 93, due
          // at 30, 130, up to 930 ms of each second, which leaves 100 ms for each call. The due
          // times are absolute, so a slow call does not shift the later schedule.
          for (std::size_t i = static_cast<std::size_t>(t); i < fleet.size(); i += kThreads) {
            // Each runner beats at its own offset within the second.
            std::this_thread::sleep_until(start + std::chrono::seconds(second) +
                                          std::chrono::milliseconds(static_cast<long>(i) * 1000 / static_cast<long>(fleet.size())));
            const auto sent = Clock::now();
            const auto reply = c.post("/rest/v1/rpc/runner_heartbeat", b.anonKey,
                                      json{{"p_credential", fleet[i].credential}, {"p_status", "online"},
                                           {"p_figures", {{"latency_ms", 10}, {"cpu_percent", 3.5}}}});
            // Taken before the lock, so waiting for other threads does not count as procedure
            // time.
            const auto done = Clock::now();
            std::lock_guard lock(mutex);
            if (reply.status != 200 && reply.status != 204) {
              ++refused;
              continue;
            }
            rpc.push_back(microsBetween(sent, done));
            answered[i].push_back(done);
          }
        }
      });
    }
    for (auto& th : threads) th.join();
    // The stream stays open one more second so that changes from the last beats can still arrive.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A beat is shown when the stream delivered a change of its runner after it was answered; its
    // delay is the time to the first such change.
    std::vector<double> shownAfter;
    std::size_t missing = 0;
    {
      std::lock_guard lock(mutex);
      for (std::size_t i = 0; i < fleet.size(); ++i) {
        for (const auto& beat : answered[i]) {
          // The change can reach the stream before the reply reaches the caller, hence the 50 ms
          // of slack. For a beat answered at 1,030 ms the search starts at 980; a change shown at
          // 1,020 is found and its delay of -10 ms becomes 0. A beat is missing only if no change
          // of its runner follows from that point on.
          const auto first = std::lower_bound(shown[i].begin(), shown[i].end(), beat - std::chrono::milliseconds(50));
          if (first == shown[i].end()) {
            ++missing;
          } else {
            shownAfter.push_back(std::max(0.0, microsBetween(beat, *first)));
          }
        }
      }
    }
    state.counters["beats"] = static_cast<double>(rpc.size());
    state.counters["refused"] = static_cast<double>(refused.load());
    state.counters["rpc_p99_ms"] = percentileMs(rpc, 0.99);
    state.counters["stream_p99_ms"] = percentileMs(shownAfter, 0.99);
    state.counters["not_shown"] = static_cast<double>(missing);
  }
}
// One iteration is enough, as a single pass already lasts the whole configured time; the argument
// is the size of the fleet.
BENCHMARK(BM_HundredRunnersHeartbeating)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zedevid
