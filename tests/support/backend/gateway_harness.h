#pragma once

// A gateway wired to a backend address, on a loop whose clock only the test moves.

#include <memory>
#include <optional>
#include <string>

#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_client.h"
#include "domain/services/supabase_service.h"
#include "support/backend/log_recorder.h"

namespace zedevid::testing {

inline constexpr const char* kAnonKey = "anon-public-key";

inline SupabaseClientOptions clientOptions(const std::string& url, std::optional<std::string> realtimeUrl = std::nullopt) {
  SupabaseClientOptions o;
  o.url = url;
  o.anonKey = kAnonKey;
  o.realtimeUrl = std::move(realtimeUrl);
  // Loopback answers in milliseconds; these only stop a broken test from hanging.
  o.connectTimeout = seconds(20);
  o.requestTimeout = seconds(20);
  return o;
}

class GatewayHarness {
 public:
  explicit GatewayHarness(SupabaseClientOptions options)
      : client(std::make_shared<SupabaseClient>(loop, std::move(options))), gateway(loop, logs.sink()) {
    gateway.setClient(client);
  }
  explicit GatewayHarness(const std::string& url) : GatewayHarness(clientOptions(url)) {}
  ~GatewayHarness() {
    // Nothing may post to the loop once it is gone.
    gateway.setClient(nullptr);
    client.reset();
  }

  // Pumps network results and steps the clock through every timer until `done` holds; the total
  // step of the clock is returned.
  Duration runToCompletion(const std::function<bool()>& done, int maxTimers = 50) {
    Duration elapsed{0};
    for (int i = 0; i <= maxTimers; ++i) {
      loop.runUntil([&] { return done() || loop.timerCount() > 0; });
      if (done()) return elapsed;
      if (auto step = loop.fireNextTimer()) elapsed += *step;
    }
    return elapsed;
  }

  // Runs an operation to its end: `start` receives the completion to pass to the gateway.
  template <typename T>
  Outcome<T> await(const std::function<void(Completion<T>)>& start, Duration* paused = nullptr) {
    std::optional<Outcome<T>> result;
    start([&](Outcome<T> r) { result.emplace(std::move(r)); });
    const Duration d = runToCompletion([&] { return result.has_value(); });
    if (paused) *paused = d;
    if (!result) return Outcome<T>::failure(std::make_exception_ptr(std::runtime_error("operation never completed")));
    return std::move(*result);
  }

  ManualEventLoop loop;
  LogRecorder logs;
  std::shared_ptr<SupabaseClient> client;
  SupabaseService gateway;
};

}  // namespace zedevid::testing
