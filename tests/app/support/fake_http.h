/*
 * Lets a test play the server by hand: requests pile up in FakeSender, and reply() or fail()
 * completes them one at a time, oldest first. The callback runs inside that call, so its effects
 * can be checked on the next line. RecordingTelemetry keeps the logged events in order and counts
 * them by status.
 */
#pragma once

// Stand-ins for the HTTP client's tests: a sender whose requests wait until the test answers them,
// and a telemetry sink that records every event.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/network/http_service.h"
#include "domain/services/backend_exception.h"

namespace zedevid::testing {

class FakeSender final : public HttpSender {
 public:
  struct Pending {
    HttpRequest request;
    std::function<void(Outcome<HttpResponse>)> done;
  };
  void send(HttpRequest request, std::function<void(Outcome<HttpResponse>)> onDone) override {
    // The request is copied here before it is moved below. The sent list is the full history,
    // while pending shrinks as answers are given.
    sent.push_back(request);
    pending.push_back({std::move(request), std::move(onDone)});
  }
  // Answers the oldest request still waiting.
  void reply(int status, std::string body = "{}", HttpHeaders headers = {}) {
    // Reports a test failure and returns, because taking the front of an empty vector is undefined
    // behaviour.
    if (pending.empty()) {
      ADD_FAILURE() << "no request waits for a reply";
      return;
    }
    // The entry leaves the queue before its callback runs. The callback may send another request,
    // for example a retry, and that must join the queue without disturbing the one being answered.
    auto p = take();
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    p.done(Outcome<HttpResponse>::success(std::move(r)));
  }
  void fail(BackendFailureKind kind, std::string detail = "transport failure") {
    if (pending.empty()) {
      ADD_FAILURE() << "no request waits for a reply";
      return;
    }
    auto p = take();
    // Failures travel as an exception pointer inside the outcome; nothing is thrown at the caller
    // here.
    p.done(Outcome<HttpResponse>::failure(std::make_exception_ptr(BackendException::transport(kind, std::move(detail)))));
  }
  std::vector<HttpRequest> sent;
  std::vector<Pending> pending;

 private:
  // Requires a non-empty queue; both callers check that first.
  Pending take() {
    Pending p = std::move(pending.front());
    pending.erase(pending.begin());
    return p;
  }
};

class RecordingTelemetry final : public ApiTelemetry {
 public:
  struct Event {
    std::string name;
    AnalyticsFeature feature;
    UserActionDetails details;
  };
  void logUserAction(const std::string& event, AnalyticsFeature feature, UserActionDetails details) override {
    events.push_back({event, feature, std::move(details)});
  }
  std::size_t count(UserActionStatus status) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e.details.status == status ? 1 : 0;
    return n;
  }
  std::vector<Event> events;
};

}  // namespace zedevid::testing
