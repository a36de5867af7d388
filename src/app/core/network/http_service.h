#pragma once

// The one HTTP client of a window for outside services (cloud interfaces, candle mirrors): absolute
// addresses only, the interceptors of api_interceptors.h on every attempt, a circuit breaker per
// host, and GET retried twice on transient failures with a jittered back-off. Every transport
// failure reaches the caller as a member of the exception family and, unless the request is
// silenced, is published on the error stream first.
//
// Only GET is ever sent again, by this client or by the transport: POST and DELETE go out once, on
// a connection of their own, because a reused keep-alive connection that drops after the server
// read the request makes libcurl resend it. Time-outs run on the window loop's clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

#include "app/core/network/api_interceptors.h"
#include "app/core/network/circuit_breaker.h"
#include "app/core/network/http_request.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/services/outcome.h"

namespace zedevid {

// Carries a request to the server and completes once, on the loop.
class HttpSender {
 public:
  virtual ~HttpSender() = default;
  virtual void send(HttpRequest request, std::function<void(Outcome<HttpResponse>)> onDone) = 0;
};

// libcurl through the domain's transport.
class CurlHttpSender final : public HttpSender {
 public:
  explicit CurlHttpSender(HttpTransport& transport) : transport_(transport) {}
  void send(HttpRequest request, std::function<void(Outcome<HttpResponse>)> onDone) override {
    transport_.send(std::move(request), std::move(onDone));
  }

 private:
  HttpTransport& transport_;
};

// Published errors reach the listeners present at the time; nothing is buffered.
using ErrorStream = Broadcast<AppExceptionPtr>;

using ResponseDone = std::function<void(Outcome<HttpResponse>)>;

// Also the requester every outside client sends through (see `OVHttpService::send`).
class HttpService : public HttpRequester {
 public:
  ~HttpService() override = default;

  virtual void get(std::string url, HttpCallOptions options, QueryParameters query, ResponseDone done) = 0;
  virtual void post(std::string url, std::optional<Json> data, HttpCallOptions options, ResponseDone done) = 0;
  virtual void del(std::string url, HttpCallOptions options, ResponseDone done) = 0;
  // Appended after the installed ones unless one of the same type is installed.
  virtual void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) = 0;
  virtual ErrorStream& errorStream() = 0;

  // The parsed body; a failure of the parser reaches the caller unchanged.
  template <typename T>
  using Parser = std::function<T(const std::string& body, const HttpHeaders& headers)>;
  template <typename T>
  static ResponseDone parsed(Parser<T> parser, std::function<void(Outcome<T>)> done) {
    return [parser = std::move(parser), done = std::move(done)](Outcome<HttpResponse> r) {
      if (!r) return done(Outcome<T>::failure(r.error()));
      std::optional<Outcome<T>> out;
      try {
        out.emplace(Outcome<T>::success(parser(r.value().body, r.value().headers)));
      } catch (...) {
        out.emplace(Outcome<T>::failure(std::current_exception()));
      }
      done(std::move(*out));
    };
  }
};

struct HttpServiceOptions {
  Duration connectTimeout = seconds(10);
  Duration receiveTimeout = seconds(15);
  Duration sendTimeout = seconds(10);
  std::uint64_t randomSeed = std::random_device{}();
  ApiInterceptorSettings interceptor;
};

// Also the requester of the window's outside clients (exchange mirrors, finance chart, market lists,
// caption and embed services): their requests take the same interceptors, breaker per host and GET
// retries, but keep their own headers, body and time-out, and complete as the bare transport does (a
// reply of any status is a response, a failed transfer the transport's `BackendException`, an open
// breaker a refused connection). What fails at the host (no reply, or a status of 500 or more) is
// published on the error stream; a 4xx is the client's to read.
class OVHttpService final : public HttpService {
 public:
  static constexpr std::string_view kBreakerName = "ov_http_service";
  static constexpr int kMaxRetries = 2;

  OVHttpService(HttpSender& sender, EventLoop& loop, HttpServiceOptions options = {});
  ~OVHttpService() override;
  OVHttpService(const OVHttpService&) = delete;
  OVHttpService& operator=(const OVHttpService&) = delete;

  void get(std::string url, HttpCallOptions options, QueryParameters query, ResponseDone done) override;
  void post(std::string url, std::optional<Json> data, HttpCallOptions options, ResponseDone done) override;
  void del(std::string url, HttpCallOptions options, ResponseDone done) override;
  void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) override;
  ErrorStream& errorStream() override { return errors_; }
  void send(HttpRequest request, Completion onDone) override;

  // Set by the analytics entry; telemetry flows once it is present.
  void setAnalytics(std::shared_ptr<ApiTelemetry> analytics) { analytics_ = std::move(analytics); }
  ApiTelemetry* analytics() const { return analytics_.get(); }

  // The breaker that guards calls to `url` ("ov_http_service" plus the host and port).
  CircuitBreaker& breakerFor(const std::string& url);
  CircuitBreakerRegistry& breakers() { return breakers_; }
  // The member of the family for a transport failure, published unless the request is silenced.
  AppExceptionPtr handleError(const HttpTransportError& error, const HttpRequestContext& request);
  // Counts toward opening: every failure except a reply with a status below 500.
  static bool countsAsBreakerFailure(const std::exception_ptr& error);
  static bool isRetryable(const HttpTransportError& error);

 private:
  struct Call;
  void run(std::shared_ptr<Call> call);
  void attempt(std::shared_ptr<Call> call);
  void finishAttempt(const std::shared_ptr<Call>& call, Outcome<HttpResponse> outcome);
  void complete(const std::shared_ptr<Call>& call, Outcome<HttpResponse> outcome);
  HttpTransportError transportError(const std::exception_ptr& error) const;
  int jitterMs();

  HttpSender& sender_;
  EventLoop& loop_;
  HttpServiceOptions options_;
  std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
  std::vector<std::type_index> interceptorTypes_;
  CircuitBreakerRegistry breakers_;
  ErrorStream errors_;
  std::shared_ptr<ApiTelemetry> analytics_;
  std::mt19937_64 random_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
