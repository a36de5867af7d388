// The development backend under load from many clients at once: row reads per second and their
// latency, row reads while a burst of password sign-ins runs, and one change fanned out to many
// realtime channels. Needs a running backend, for the two-core figures pinned to two cores
// (PostgreSQL and the server both) while the clients run on others:
//   taskset -c 0,1 scripts/dev-backend.sh start --dir build/release/bench-backend
//       --server build/release/backend/server/zedevid_backend_server
//   ZEDEVID_BACKEND_ENV=build/release/bench-backend/backend.env taskset -c 2-7
//       build/release/bench/bench_backend_load
//
// Goals: >= 2,000 selects/s with 20 clients at p99 <= 50 ms; reads during 40 sign-ins at
// p99 <= 20 ms; one change to 1,000 channels over 20 users delivered to all at p99 <= 50 ms; 50
// clients of mixed reads and writes no slower than 2,026 requests/s at p99 125 ms; a client
// behind 2,000 silent sockets answered within 1 s, and a silent socket closed at 5 s.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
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

struct LoadUser {
  std::string id;
  std::string email;
  std::string token;
};

// Shared by signUp and the sign-in burst, which logs in to the same accounts again.
constexpr const char* kLoadPassword = "bench password 1";

// Gives nullopt for any status but 200, which loadUsers takes as the sign to stop.
std::optional<LoadUser> signUp(KeepAliveConnection& c, const BackendEnv& b) {
  static std::mt19937_64 random{std::random_device{}()};
  static std::mutex randomMutex;
  std::string email;
  {
    // The generator is shared and not thread-safe, so drawing a number needs the lock. The block
    // ends before the request, so sign-ups do not wait for one another's network time.
    std::lock_guard lock(randomMutex);
    // The random part keeps repeated runs against the same backend from asking for an address that
    // is already registered.
    email = "load-" + std::to_string(random()) + "@example.test";
  }
  // There is no user token yet, so the anonymous key also serves as the bearer token.
  const auto r = c.send(http::verb::post, "/auth/v1/signup", b.anonKey,
                        json{{"email", email}, {"password", kLoadPassword}}.dump());
  if (r.status != 200) return std::nullopt;
  const json session = json::parse(r.body);
  return LoadUser{session["user"]["id"].get<std::string>(), email, session["access_token"].get<std::string>()};
}

// `count` accounts with a settings row each, made once for the whole run.
const std::vector<LoadUser>& loadUsers(std::size_t count) {
  // Grows on demand and is reused by later benchmarks: a call for 20 followed by one for 50 signs
  // up 30 more. The result may hold more users than asked for, so callers index only the first
  // ones. Growth can move the elements, so no call may add users while client threads still read
  // them.
  static std::vector<LoadUser> users;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const BackendEnv& b = backendEnv();
  KeepAliveConnection c(b);
  while (users.size() < count) {
    auto u = signUp(c, b);
    // A refused sign-up ends the loop with too few users; the callers compare the size with what
    // they need and skip.
    if (!u) break;
    c.send(http::verb::post, "/rest/v1/user_settings", u->token, json{{"user_id", u->id}, {"locale", "en"}}.dump());
    users.push_back(std::move(*u));
  }
  return users;
}

double microsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

std::string readTarget(const LoadUser& u) { return "/rest/v1/user_settings?select=*&user_id=eq." + u.id; }

// Closed loop: every client sends its next select as soon as the last one is answered.
void BM_RowReads(benchmark::State& state) {
  const BackendEnv& b = backendEnv();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  const auto clients = static_cast<std::size_t>(state.range(0));
  const auto& users = loadUsers(clients);
  if (users.size() < clients) return state.SkipWithError("sign-up failed");
  // Requests in the warm-up are sent but not timed into the result; their failures still count.
  constexpr auto kWarmUp = std::chrono::milliseconds(500);
  constexpr auto kMeasure = std::chrono::seconds(5);
  for (auto _ : state) {
    // One vector per client, so each thread appends to its own and needs no lock. They are merged
    // after the join.
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<std::size_t> failures{0};
    std::vector<std::thread> threads;
    // Lies 200 ms ahead to give the threads time to connect, so that they begin together and
    // connecting stays out of the latencies.
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    for (std::size_t i = 0; i < clients; ++i) {
      threads.emplace_back([&, i] {
        KeepAliveConnection c(b);
        std::this_thread::sleep_until(start);
        const auto measureFrom = start + kWarmUp;
        const auto until = measureFrom + kMeasure;
        // The one clock reading serves as end test, warm-up test and send time. A request begun
        // before the end is still finished and counted, even if its answer comes later.
        for (auto now = Clock::now(); now < until; now = Clock::now()) {
          const auto r = c.send(http::verb::get, readTarget(users[i]), users[i].token);
          if (r.status != 200) ++failures;
          if (now >= measureFrom) latencies[i].push_back(microsSince(now));
        }
      });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    // Divides by the measured 5 s without the warm-up: 10,000 recorded selects give 2,000 per
    // second.
    state.counters["selects_per_s"] = static_cast<double>(all.size()) / std::chrono::duration<double>(kMeasure).count();
    state.counters["p50_ms"] = percentileMs(all, 0.50);
    state.counters["p99_ms"] = percentileMs(all, 0.99);
    state.counters["failures"] = static_cast<double>(failures.load());
  }
}
// One iteration is already a complete timed run with thousands of requests, so repeating it is
// left out. Real time is used because the work happens in other threads.
BENCHMARK(BM_RowReads)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Closed loop of many clients, each sending three reads then one write of its own row, for a
// minute: requests per second and their latency under a mixed load.
void BM_MixedReadsAndWrites(benchmark::State& state) {
  const BackendEnv& b = backendEnv();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  const auto clients = static_cast<std::size_t>(state.range(0));
  const auto& users = loadUsers(clients);
  if (users.size() < clients) return state.SkipWithError("sign-up failed");
  constexpr auto kWarmUp = std::chrono::seconds(1);
  constexpr auto kMeasure = std::chrono::seconds(60);
  for (auto _ : state) {
    std::vector<std::vector<double>> reads(clients), writes(clients);
    std::atomic<std::size_t> failures{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now() + std::chrono::milliseconds(300);
    for (std::size_t i = 0; i < clients; ++i) {
      threads.emplace_back([&, i] {
        KeepAliveConnection c(b);
        std::this_thread::sleep_until(start);
        const auto measureFrom = start + kWarmUp;
        const auto until = measureFrom + kMeasure;
        const std::string own = "/rest/v1/user_settings?user_id=eq." + users[i].id;
        std::size_t n = 0;
        for (auto now = Clock::now(); now < until; now = Clock::now(), ++n) {
          // Requests 3, 7, 11 and so on are writes, which gives three reads to one write. The
          // count starts in the warm-up, so the pattern runs on into the measured part.
          const bool write = n % 4 == 3;
          // Alternates the value: "fr" at n = 3 and 11, "en" at n = 7 and 15. Each successful
          // write therefore changes the row instead of storing what it already holds.
          const auto r = write ? c.send(http::verb::patch, own, users[i].token,
                                        json{{"locale", n % 8 == 3 ? "fr" : "en"}}.dump())
                               : c.send(http::verb::get, readTarget(users[i]), users[i].token);
          if (r.status >= 300) ++failures;
          // Reads and writes are kept apart so that each gets its own p99; both are indexed by
          // client, so again no lock is needed.
          if (now >= measureFrom) (write ? writes : reads)[i].push_back(microsSince(now));
        }
      });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all, r, w;
    for (std::size_t i = 0; i < clients; ++i) {
      r.insert(r.end(), reads[i].begin(), reads[i].end());
      w.insert(w.end(), writes[i].begin(), writes[i].end());
    }
    // The overall percentiles come from the merged samples, because percentiles of the two groups
    // cannot be combined afterwards.
    all.insert(all.end(), r.begin(), r.end());
    all.insert(all.end(), w.begin(), w.end());
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / std::chrono::duration<double>(kMeasure).count();
    state.counters["p50_ms"] = percentileMs(all, 0.50);
    state.counters["p99_ms"] = percentileMs(all, 0.99);
    state.counters["read_p99_ms"] = percentileMs(r, 0.99);
    state.counters["write_p99_ms"] = percentileMs(w, 0.99);
    state.counters["failures"] = static_cast<double>(failures.load());
  }
}
BENCHMARK(BM_MixedReadsAndWrites)->Arg(50)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Open loop: 20 clients read at a steady 1,000 selects/s in all while 40 password sign-ins start
// at once; the reads' latency is taken while the sign-ins run.
void BM_RowReadsDuringSignInBurst(benchmark::State& state) {
  const BackendEnv& b = backendEnv();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  constexpr std::size_t kReaders = 20;
  constexpr std::size_t kSignIns = 40;
  constexpr auto kInterval = std::chrono::milliseconds(20);  // 50 reads/s per reader
  // Readers and sign-ins draw on the same accounts: 40 users in all, the first 20 of which also
  // read.
  const auto& users = loadUsers(std::max(kReaders, kSignIns));
  if (users.size() < kSignIns) return state.SkipWithError("sign-up failed");
  for (auto _ : state) {
    // Set once every sign-in thread has been joined. Readers use it both to sort their samples and
    // to know when to stop.
    std::atomic<bool> burstDone{false};
    std::atomic<std::size_t> failures{0};
    // A read counts as "during" if it was sent at or after burstAt and the burst was still running
    // when its answer came. One that is in flight as the last sign-in ends goes to "quiet".
    std::vector<std::vector<double>> during(kReaders), quiet(kReaders);
    // Sized up front so that each sign-in thread writes its own slot without a lock.
    std::vector<double> signInMicros(kSignIns);
    const auto start = Clock::now() + std::chrono::milliseconds(300);
    // Leaves one second of reads before the burst, which supply the quiet figures.
    const auto burstAt = start + std::chrono::seconds(1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kReaders; ++i) {
      threads.emplace_back([&, i] {
        KeepAliveConnection c(b);
        // Spread the readers over the interval so that they do not send in step.
        auto next = start + kInterval * static_cast<long>(i) / static_cast<long>(kReaders);
        // Until the burst is done the loop always goes on. Afterwards it goes on while the reader
        // is ahead of its schedule, and a reader that has fallen behind stops here.
        while (!burstDone || Clock::now() < next) {
          std::this_thread::sleep_until(next);
          const auto sent = Clock::now();
          const auto r = c.send(http::verb::get, readTarget(users[i]), users[i].token);
          if (r.status != 200) ++failures;
          (sent >= burstAt && !burstDone ? during : quiet)[i].push_back(microsSince(sent));
          // Advances from the planned time, not from now. After a read of 50 ms the next planned
          // times have already passed, so sleep_until returns at once until the reader has caught
          // up.
          next += kInterval;
          // Keeps the readers going for at least a second after burstAt if they are on schedule,
          // even when the sign-ins finish sooner.
          if (burstDone && sent > burstAt + std::chrono::seconds(1)) break;
        }
      });
    }
    {
      std::vector<std::thread> signIns;
      // Expects exactly kSignIns arrivals; with fewer threads the others would wait for ever. It
      // lives in this block and must outlast the threads, which are joined before the block ends.
      std::barrier ready(static_cast<std::ptrdiff_t>(kSignIns));
      for (std::size_t i = 0; i < kSignIns; ++i) {
        signIns.emplace_back([&, i] {
          KeepAliveConnection c(b);
          std::this_thread::sleep_until(burstAt);
          // The sleep sets the earliest moment and the barrier holds everyone until the slowest
          // has connected, so the 40 requests leave together.
          ready.arrive_and_wait();
          const auto sent = Clock::now();
          const auto r = c.send(http::verb::post, "/auth/v1/token?grant_type=password", b.anonKey,
                                json{{"email", users[i].email}, {"password", kLoadPassword}}.dump());
          if (r.status != 200) ++failures;
          signInMicros[i] = microsSince(sent);
        });
      }
      for (auto& t : signIns) t.join();
      // Has to precede the join of the readers, whose loops do not end until they see it.
      burstDone = true;
    }
    for (auto& t : threads) t.join();
    std::vector<double> d, q;
    for (const auto& l : during) d.insert(d.end(), l.begin(), l.end());
    for (const auto& l : quiet) q.insert(q.end(), l.begin(), l.end());
    // Shows how many samples the burst percentiles rest on; a short burst leaves few.
    state.counters["reads_during_burst"] = static_cast<double>(d.size());
    state.counters["burst_read_p50_ms"] = percentileMs(d, 0.50);
    state.counters["burst_read_p99_ms"] = percentileMs(d, 0.99);
    state.counters["quiet_read_p99_ms"] = percentileMs(q, 0.99);
    state.counters["sign_in_max_ms"] = percentileMs(signInMicros, 1.0);
    state.counters["failures"] = static_cast<double>(failures.load());
  }
}
BENCHMARK(BM_RowReadsDuringSignInBurst)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Sockets that connect and never send a byte, more than one address may hold: a real client that
// comes after them is still answered, and each silent one is closed once its time is up.
void BM_ServedPastSilentSockets(benchmark::State& state) {
  const BackendEnv& b = backendEnv();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  const auto count = static_cast<std::size_t>(state.range(0));
  rlimit files{};
  // Every socket takes a file descriptor, and 2,000 exceed a common soft limit of 1,024. A process
  // may raise its soft limit up to the hard one without privileges. If that is still too low, the
  // connect loop below reports it.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  asio::io_context ioc;
  tcp::resolver resolver(ioc);
  const auto endpoints = resolver.resolve(b.host, b.port);
  std::vector<double> served;
  std::vector<double> closedAfter;
  for (auto _ : state) {
    // Declared inside the loop, so the sockets of one round are closed before the next one opens
    // its own.
    std::vector<std::unique_ptr<tcp::socket>> silent;
    for (std::size_t i = 0; i < count; ++i) {
      auto s = std::make_unique<tcp::socket>(ioc);
      beast::error_code ec;
      asio::connect(*s, endpoints, ec);
      if (ec) return state.SkipWithError(("connect failed: " + ec.message()).c_str());
      silent.push_back(std::move(s));
    }
    // Read after the last silent socket has connected and before the real client does, so served
    // time includes the client's own connection.
    const auto opened = Clock::now();
    KeepAliveConnection client(b);
    const auto r = client.send(http::verb::get, "/health", b.anonKey);
    if (r.status != 200) return state.SkipWithError("the real client was not answered");
    served.push_back(microsSince(opened));
    // The newest silent socket outlives the ones closed for room: its end is its own deadline.
    auto& last = *silent.back();
    char byte = 0;
    beast::error_code ec;
    // Blocks until the server closes the connection or sends something, as nothing is ever written
    // here. The error code is not examined, since the moment of return is what is measured.
    last.read_some(asio::buffer(&byte, 1), ec);
    closedAfter.push_back(microsSince(opened));
  }
  state.counters["silent_sockets"] = static_cast<double>(count);
  state.counters["served_max_ms"] = percentileMs(served, 1.0);
  // Of three rounds 0.5 picks the middle one. percentileMs turns 5,000,000 microseconds into 5,000
  // ms, and the division makes that 5 s.
  state.counters["silent_closed_after_s"] = percentileMs(closedAfter, 0.5) / 1000.0;
}
BENCHMARK(BM_ServedPastSilentSockets)->Arg(2000)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

// A realtime socket with channels joined on it; a thread of its own counts the changes that arrive.
class LoadSocket {
 public:
  // Joins the channels synchronously and starts the reader thread last, so two threads never read
  // the socket at once. When the constructor returns, every channel has been confirmed and a
  // change written afterwards can be counted.
  LoadSocket(const BackendEnv& b, const std::string& token, const std::string& table, std::size_t channels)
      : ws_(ioc_) {
    tcp::resolver resolver(ioc_);
    asio::connect(ws_.next_layer(), resolver.resolve(b.host, b.port));
    ws_.handshake(b.host, "/realtime/v1/websocket?apikey=" + b.anonKey + "&vsn=1.0.0");
    for (std::size_t i = 0; i < channels; ++i) {
      // References start at 1 and topics at 0, so the topic ending in 0 is joined with reference
      // "1".
      const std::string ref = std::to_string(i + 1);
      json join{{"topic", "realtime:load-" + std::to_string(i)},
                {"event", "phx_join"},
                {"ref", ref},
                {"join_ref", ref},
                {"payload",
                 {{"access_token", token},
                  {"config", {{"postgres_changes", json::array({{{"event", "*"}, {"schema", "public"}, {"table", table}}})}}}}}};
      // Sends the joins without waiting for each answer; the loop below then collects the replies
      // in whatever order they come.
      ws_.write(asio::buffer(join.dump()));
    }
    std::size_t joined = 0;
    while (joined < channels) {
      beast::flat_buffer buffer;
      ws_.read(buffer);
      const json m = json::parse(beast::buffers_to_string(buffer.data()));
      if (m.value("event", "") == "phx_reply" && m["payload"].value("status", "") == "ok") ++joined;
      // A refused join would leave the count short for ever, so it throws. The reader has not
      // started yet, so there is no thread to join, and the caller turns the exception into a
      // skipped benchmark.
      if (m.value("event", "") == "phx_reply" && m["payload"].value("status", "") != "ok") {
        throw std::runtime_error("join refused: " + m.dump());
      }
    }
    reader_ = std::thread([this] {
      for (;;) {
        beast::flat_buffer buffer;
        beast::error_code ec;
        ws_.read(buffer, ec);
        if (ec) return;
        // Searches the text instead of parsing it, which keeps the client's own cost per message
        // low while a thousand arrive together.
        if (beast::buffers_to_string(buffer.data()).find("\"postgres_changes\"") != std::string::npos) {
          std::lock_guard lock(mutex_);
          ++received_;
          last_ = Clock::now();
        }
      }
    });
  }
  // The shutdown makes the reader's blocking read fail, which ends its loop and lets join return.
  // The thread uses the members, so it must have ended before they are destroyed.
  ~LoadSocket() {
    beast::error_code ec;
    ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    ws_.next_layer().close(ec);
    if (reader_.joinable()) reader_.join();
  }
  // Copies the count and the time under one lock, so the time belongs to the last change counted.
  std::pair<std::size_t, Clock::time_point> received() {
    std::lock_guard lock(mutex_);
    return {received_, last_};
  }

 private:
  asio::io_context ioc_;
  websocket::stream<tcp::socket> ws_;
  std::thread reader_;
  std::mutex mutex_;
  std::size_t received_ = 0;
  // Starts at the clock's epoch, so it does not affect the caller's maximum until a change has
  // arrived.
  Clock::time_point last_;
};

// One change of a row every subscriber may read, to channels spread over several sockets and users.
void BM_RealtimeFanOut(benchmark::State& state) {
  const BackendEnv& b = backendEnv();
  if (!b.ready) return state.SkipWithError("no development backend (set ZEDEVID_BACKEND_ENV)");
  const auto sockets = static_cast<std::size_t>(state.range(0));
  const auto perSocket = static_cast<std::size_t>(state.range(1));
  const auto& users = loadUsers(sockets);
  if (users.size() < sockets) return state.SkipWithError("sign-up failed");
  std::vector<std::unique_ptr<LoadSocket>> subscribers;
  try {
    for (std::size_t i = 0; i < sockets; ++i) {
      subscribers.push_back(std::make_unique<LoadSocket>(b, users[i].token, "system_configurations", perSocket));
    }
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  KeepAliveConnection writer(b);
  const std::size_t channels = sockets * perSocket;
  std::vector<double> deliveries, writes;
  // Grows with the rounds because the sockets never reset their counts: after the third round
  // 3,000 changes must have arrived.
  std::size_t expected = 0;
  int round = 0;
  for (auto _ : state) {
    expected += channels;
    const auto sent = Clock::now();
    // The service key is the bearer token here, while the subscribers listen with their users'
    // tokens. The preference asks for an existing row with this key to be updated, and the rising
    // value makes each round a real change.
    const auto r = writer.send(http::verb::post, "/rest/v1/system_configurations", b.serviceKey,
                               json{{"key", "bench_fan_out"}, {"value", ++round}}.dump(), "resolution=merge-duplicates");
    if (r.status >= 300) return state.SkipWithError(("write failed: " + r.body).c_str());
    // Measures the write up to its own answer; deliveries are timed from the same start and may
    // come in before that answer.
    writes.push_back(microsSince(sent));
    Clock::time_point last = sent;
    const auto deadline = sent + std::chrono::seconds(5);
    for (;;) {
      std::size_t total = 0;
      for (auto& s : subscribers) {
        const auto [n, t] = s->received();
        total += n;
        // The latest stamp over all sockets marks the end of the fan-out. It was taken by a reader
        // on arrival, so the 200 microsecond pause between polls does not add to the result.
        last = std::max(last, t);
      }
      if (total >= expected) break;
      // Without a limit, one lost change would keep this loop running for ever.
      if (Clock::now() > deadline) return state.SkipWithError("changes missing after 5 s");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    deliveries.push_back(std::chrono::duration<double, std::micro>(last - sent).count());
  }
  state.counters["channels"] = static_cast<double>(channels);
  state.counters["delivered_p50_ms"] = percentileMs(deliveries, 0.50);
  // Over 100 rounds this is index 98, the second slowest round, where a round's figure is the time
  // of its last delivery.
  state.counters["delivered_p99_ms"] = percentileMs(deliveries, 0.99);
  state.counters["delivered_max_ms"] = percentileMs(deliveries, 1.0);
  state.counters["write_p50_ms"] = percentileMs(writes, 0.5);
}
BENCHMARK(BM_RealtimeFanOut)->Args({20, 50})->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
