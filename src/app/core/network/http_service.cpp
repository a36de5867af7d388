/*
 * Carries HTTP calls through a circuit breaker per host and port, the interceptors, the transport
 * and bounded retries. The public methods build a Call for run, which asks the breaker and
 * registers for cancellation. Then attempt sends, finishAttempt judges the outcome and either
 * schedules another attempt or passes it to complete, which reports to the breaker and calls done.
 * Late callbacks are recognised by expired weak tokens, one for the service and one for the
 * attempt. Calls made through send get the transport's own outcome; the others get a mapped
 * exception.
 */
#include "app/core/network/http_service.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "domain/logging/app_log.h"
#include "domain/logging/security_sanitizer.h"
#include "domain/services/backend_exception.h"
#include "domain/services/url.h"

namespace zedevid {

namespace {

constexpr std::string_view kHttpServiceTag = "OVHttpService";
// The longest wait a burst-limited reply may ask for; a longer one is read as this.
constexpr double kMaxBurstWaitSeconds = 3600;

// Goes through a throw because std::make_exception_ptr on the dereferenced pointer would keep only
// its static type. The error must not be null.
std::exception_ptr asExceptionPtr(const AppExceptionPtr& error) {
  try {
    error->raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The whole text must be a number: "12" gives 12, while "12a", "+5", an empty text or a value too
// large for 64 bits gives nothing.
std::optional<std::int64_t> headerNumber(const HttpResponse& response, std::string_view name) {
  const auto text = response.header(name);
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::shared_ptr<const IgAllowanceExceededException> allowanceError(const HttpResponse& response) {
  return std::make_shared<IgAllowanceExceededException>(headerNumber(response, "X-Zedevid-Allowance-Remaining"),
                                                        headerNumber(response, "X-Zedevid-Allowance-Limit"),
                                                        headerNumber(response, "X-Zedevid-Candles-Consumed"));
}

// A kind without a case here becomes unknown, which isRetryable turns down when there is no reply,
// so a new kind that should be retried needs its own line.
HttpFailureKind kindOf(BackendFailureKind kind) {
  switch (kind) {
    case BackendFailureKind::connectionRefused:
    case BackendFailureKind::hostNotFound:
    case BackendFailureKind::tlsHandshakeFailed:
    case BackendFailureKind::connectionReset:
    case BackendFailureKind::connectionClosed: return HttpFailureKind::connectionError;
    case BackendFailureKind::badCertificate: return HttpFailureKind::badCertificate;
    case BackendFailureKind::connectionTimedOut: return HttpFailureKind::connectionTimeout;
    case BackendFailureKind::receiveTimedOut: return HttpFailureKind::receiveTimeout;
    case BackendFailureKind::clientClosed: return HttpFailureKind::cancel;
    case BackendFailureKind::invalidResponse: return HttpFailureKind::badResponse;
    default: return HttpFailureKind::unknown;
  }
}

}  // namespace

// The state of one call across all its attempts. The transport and timer callbacks share ownership
// of it; the cancel listener holds it weakly, so a long-lived token does not keep finished calls
// in memory.
struct OVHttpService::Call {
  HttpRequestContext request;
  CancelTokenPtr cancelToken;
  bool retry = false;
  bool readAllowance = false;
  int attemptNumber = 1;
  ResponseDone done;
  CircuitBreaker* breaker = nullptr;
  std::shared_ptr<int> attemptToken;  // expires when the attempt is decided
  std::optional<TimerId> timeoutTimer;
  std::optional<TimerId> retryTimer;
  std::optional<std::uint64_t> cancelListener;
  bool finished = false;
  // A request of an outside client: sent as built, completed as by the bare transport.
  bool raw = false;
  Duration timeout{};
  Duration connectTimeout{};
  bool resendable = false;
  std::optional<Outcome<HttpResponse>> rawOutcome;  // the last attempt's own outcome
};

OVHttpService::OVHttpService(HttpSender& sender, EventLoop& loop, HttpServiceOptions options)
    : sender_(sender),
      loop_(loop),
      options_(std::move(options)),
      breakers_([&loop] { return loop.now(); }),
      random_(options_.randomSeed) {
  // Analytics and time are passed as functions, so they are looked up when the interceptor asks
  // and not at construction.
  interceptors_.push_back(std::make_shared<OVAPIInterceptors>([this] { return analytics(); },
                                                              [&loop] { return loop.now(); }, options_.interceptor));
  interceptorTypes_.emplace_back(typeid(OVAPIInterceptors));
}

// Expires the weak copies held by callbacks still waiting in the transport, the loop or a cancel
// token, so they return before touching the service. The done of a call still in flight is then
// not called.
OVHttpService::~OVHttpService() { alive_.reset(); }

// Interceptors run in the order they were added, after the built-in one. A second one of the same
// dynamic type is ignored, even when it is configured differently.
void OVHttpService::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
  if (!interceptor) return;
  const HttpInterceptor& installed = *interceptor;
  const std::type_index type(typeid(installed));
  for (const auto& t : interceptorTypes_) {
    if (t == type) return;
  }
  interceptorTypes_.push_back(type);
  interceptors_.push_back(std::move(interceptor));
}

CircuitBreaker& OVHttpService::breakerFor(const std::string& url) {
  std::string name(kBreakerName);
  // Host "h" and port "443" add " h:443" to the base name; addresses that cannot be parsed share
  // the breaker with the bare name.
  if (auto parts = parseUrl(url)) name += " " + parts->host + ":" + parts->port;
  return breakers_.getOrCreate(name, &OVHttpService::countsAsBreakerFailure);
}

bool OVHttpService::countsAsBreakerFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpTransportError& e) {
    // A reply below 500, such as 404 or 429, shows that the host answers and does not count; a 503
    // or a failure without a reply does.
    return !(e.response() && e.response()->status < 500);
  } catch (...) {
    return true;
  }
}

bool OVHttpService::isRetryable(const HttpTransportError& error) {
  switch (error.kind()) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::receiveTimeout:
    case HttpFailureKind::connectionError: return true;
    // A 503 is worth another attempt, a 429 is not; the kinds without a case, such as sendTimeout,
    // are retried only if they carry a reply of 500 or more.
    default: return error.response() && error.response()->status >= 500;
  }
}

namespace {

// The parts every method shares: the default headers, the caller's headers over them, the extras.
template <typename CallT>
std::shared_ptr<CallT> newCall(const char* method, std::string url, const HttpCallOptions& options,
                               ResponseDone done) {
  auto call = std::make_shared<CallT>();
  call->request.method = method;
  call->request.path = std::move(url);
  // The interceptor writes a key into the extras, so anything but an object is replaced by an
  // empty one.
  call->request.extra = options.extra.is_object() ? options.extra : Json::object();
  call->request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json;charset=UTF-8"}};
  // Because setHeader ignores case, a caller's "content-type" takes the place of the default
  // instead of going out beside it.
  for (const auto& [n, v] : options.headers) call->request.setHeader(n, v);
  call->done = std::move(done);
  return call;
}

}  // namespace

void OVHttpService::get(std::string url, HttpCallOptions options, QueryParameters query, ResponseDone done) {
  auto call = newCall<Call>("GET", std::move(url), options, std::move(done));
  call->request.query = std::move(query);
  call->cancelToken = std::move(options.cancelToken);
  // A GET can be repeated without a second effect on the server; post and del leave this false, so
  // their first outcome is final.
  call->retry = true;
  call->readAllowance = true;
  run(std::move(call));
}

void OVHttpService::post(std::string url, std::optional<Json> data, HttpCallOptions options, ResponseDone done) {
  auto call = newCall<Call>("POST", std::move(url), options, std::move(done));
  // No value sends no body, whereas a JSON null sends the four letters null.
  call->request.data = std::move(data);
  run(std::move(call));
}

void OVHttpService::del(std::string url, HttpCallOptions options, ResponseDone done) {
  run(newCall<Call>("DELETE", std::move(url), options, std::move(done)));
}

// The request goes out without the default headers and its allowance header is not read, but the
// interceptors, the breaker and, for a GET, the retries still apply.
void OVHttpService::send(HttpRequest request, Completion onDone) {
  auto call = std::make_shared<Call>();
  call->raw = true;
  // Copied and not moved, because the method is read again below to decide on retries.
  call->request.method = request.method;
  call->request.path = std::move(request.url);
  call->request.headers = std::move(request.headers);
  if (!request.body.empty()) call->request.body = std::move(request.body);
  call->timeout = request.timeout;
  call->connectTimeout = request.connectTimeout;
  call->resendable = request.mayResend();
  call->retry = request.method == "GET";
  call->done = std::move(onDone);
  run(std::move(call));
}

void OVHttpService::run(std::shared_ptr<Call> call) {
  call->breaker = &breakerFor(call->request.path);
  // Asked once per call and not before each retry, and only the final outcome is reported, so a
  // GET whose attempts all fail counts as one failure. A refusal is not reported at all and so
  // does not prolong the pause. In that case done runs before the public method returns.
  if (!call->breaker->allowRequest()) {
    call->finished = true;
    // Published whether or not the request is silenced: the caller was not even tried.
    auto refused = std::make_shared<CircuitBreakerOpenException>(call->breaker->name(), std::chrono::seconds(20));
    errors_.emit(refused);
    if (call->raw) {
      // Not sent, so a client with another mirror may try it there; marked so that nobody tries
      // this host again during the pause.
      call->done(Outcome<HttpResponse>::failure(std::make_exception_ptr(
          BackendException::hostPaused("The host failed too often; requests to it pause: " + call->breaker->name()))));
      return;
    }
    call->done(Outcome<HttpResponse>::failure(asExceptionPtr(refused)));
    return;
  }
  // A token cancelled already would run the listener at once; the attempt below refuses the call.
  if (call->cancelToken && !call->cancelToken->isCancelled()) {
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<Call> weak = call;
    call->cancelListener = call->cancelToken->onCancel([this, alive, weak] {
      auto c = weak.lock();
      if (alive.expired() || !c || c->finished) return;
      // Forgotten first, so that complete does not remove a listener from the token while that
      // listener is running.
      c->cancelListener.reset();
      // Set only while the call waits between two attempts. With an attempt in flight,
      // finishAttempt drops the attempt's token instead, and the transport's later reply is
      // ignored.
      if (c->retryTimer) {
        loop_.cancel(*c->retryTimer);
        c->retryTimer.reset();
      }
      finishAttempt(c, Outcome<HttpResponse>::failure(std::make_exception_ptr(
                           HttpTransportError(HttpFailureKind::cancel, std::string("The request was cancelled.")))));
    });
  }
  attempt(std::move(call));
}

void OVHttpService::attempt(std::shared_ptr<Call> call) {
  // The timer has fired or was never set; a stale id here would make the cancel listener cancel a
  // timer that is gone.
  call->retryTimer.reset();
  // Catches a token that was cancelled before the call began, for which run registered no
  // listener.
  if (call->cancelToken && call->cancelToken->isCancelled()) {
    finishAttempt(call, Outcome<HttpResponse>::failure(std::make_exception_ptr(
                            HttpTransportError(HttpFailureKind::cancel, std::string("The request was cancelled.")))));
    return;
  }
  // Runs again for every attempt on the same request, so what an interceptor changed earlier is
  // still there. The first refusal ends the loop and is treated like a failed transfer, including
  // the rules for retries.
  for (const auto& interceptor : interceptors_) {
    if (auto refusal = interceptor->onRequest(call->request)) {
      finishAttempt(call, Outcome<HttpResponse>::failure(std::make_exception_ptr(std::move(*refusal))));
      return;
    }
  }
  HttpRequest request;
  request.method = call->request.method;
  request.url = call->request.uri();
  request.headers = call->request.headers;
  // The JSON data wins over a ready-made body when both are set.
  if (call->request.data) {
    request.body = call->request.data->dump();
  } else if (call->request.body) {
    request.body = *call->request.body;
  }
  // A fresh token for each attempt. The callbacks hold it weakly, since a strong copy would keep
  // it from ever expiring; finishAttempt drops it, so the first of reply, time-out and
  // cancellation decides and the rest find it gone.
  call->attemptToken = std::make_shared<int>(call->attemptNumber);
  std::weak_ptr<int> attemptAlive = call->attemptToken;
  std::weak_ptr<int> alive = alive_;
  if (call->raw) {
    // The client's own limits, kept by the transport as before.
    request.timeout = call->timeout;
    request.connectTimeout = call->connectTimeout;
    request.resendable = call->resendable;
    sender_.send(std::move(request), [this, alive, attemptAlive, call](Outcome<HttpResponse> outcome) {
      if (alive.expired() || attemptAlive.expired()) return;
      finishAttempt(call, std::move(outcome));
    });
    return;
  }
  request.connectTimeout = options_.connectTimeout;
  // The loop's timer decides the receive time-out; the transport's own limit only ends a transfer
  // that nobody waits for any more.
  request.timeout = options_.connectTimeout + options_.receiveTimeout + options_.sendTimeout;
  // Only a GET may go over a pooled connection, where libcurl would resend it after a drop.
  request.resendable = call->request.method == "GET";

  // Scheduled before the request is sent, so that finishAttempt finds a timer to cancel even if
  // the sender answers at once.
  call->timeoutTimer = loop_.schedule(options_.receiveTimeout, [this, alive, attemptAlive, call] {
    if (alive.expired() || attemptAlive.expired()) return;
    call->timeoutTimer.reset();
    finishAttempt(call, Outcome<HttpResponse>::failure(std::make_exception_ptr(HttpTransportError(
                            HttpFailureKind::receiveTimeout, std::string("The request took longer than the receive time-out.")))));
  });
  sender_.send(std::move(request), [this, alive, attemptAlive, call](Outcome<HttpResponse> outcome) {
    if (alive.expired() || attemptAlive.expired()) return;
    finishAttempt(call, std::move(outcome));
  });
}

// Brings any exception into the one type that the retry rule and the mapping read. The specific
// types are caught before std::exception, which would otherwise take an HttpTransportError and
// lose its kind and its reply.
HttpTransportError OVHttpService::transportError(const std::exception_ptr& error) const {
  try {
    std::rethrow_exception(error);
  } catch (const HttpTransportError& e) {
    return e;
  } catch (const BackendException& e) {
    HttpTransportError out(kindOf(e.kind()), e.message());
    out.setUnderlying(std::string(enumName(e.kind())) + ": " + e.toString());
    return out;
  } catch (const std::exception& e) {
    HttpTransportError out(HttpFailureKind::unknown, std::string(e.what()));
    out.setUnderlying(e.what());
    return out;
  } catch (...) {
    return HttpTransportError(HttpFailureKind::unknown);
  }
}

void OVHttpService::finishAttempt(const std::shared_ptr<Call>& call, Outcome<HttpResponse> outcome) {
  // Dropped first, so that nothing else can settle this attempt a second time.
  call->attemptToken.reset();
  if (call->timeoutTimer) {
    loop_.cancel(*call->timeoutTimer);
    call->timeoutTimer.reset();
  }
  // Copied before a status outside 2xx is turned into a failure: a 404 thus reaches the outside
  // client as a reply it can read and not as an exception.
  if (call->raw) call->rawOutcome = outcome;
  std::optional<HttpTransportError> failure;
  if (outcome) {
    const HttpResponse& response = outcome.value();
    // Only 2xx is a success; a 304 or a 404 becomes a badResponse failure that carries the reply
    // along.
    if (response.status >= 200 && response.status <= 299) {
      for (const auto& interceptor : interceptors_) interceptor->onResponse(call->request, response);
      complete(call, std::move(outcome));
      return;
    }
    failure.emplace(HttpFailureKind::badResponse,
                    "The request returned an invalid status code of " + std::to_string(response.status) + ".", response);
  } else {
    failure.emplace(transportError(outcome.error()));
  }
  // Told of every failed attempt, also of those that are retried below.
  for (const auto& interceptor : interceptors_) interceptor->onError(call->request, *failure);

  const bool cancelled = failure->kind() == HttpFailureKind::cancel;
  // Numbers start at 1, so a GET is sent at most kMaxRetries + 1 times. A cancelled call is never
  // sent again.
  if (call->retry && !cancelled && call->attemptNumber <= kMaxRetries && isRetryable(*failure)) {
    // The wait grows with the attempt: 500 to 849 ms after the first, 1000 to 1349 ms after the
    // second.
    const int delayMs = call->attemptNumber * 500 + jitterMs();
    AppLog::w("Retrying idempotent GET " + api_redaction::redactedUri(call->request) + " (attempt " +
                  std::to_string(call->attemptNumber) + "/" + std::to_string(kMaxRetries) + " after " +
                  std::to_string(delayMs) + "ms)...",
              kHttpServiceTag);
    ++call->attemptNumber;
    std::weak_ptr<int> alive = alive_;
    call->retryTimer = loop_.schedule(milliseconds(delayMs), [this, alive, call] {
      // The call may have been cancelled while it waited.
      if (alive.expired() || call->finished) return;
      attempt(call);
    });
    return;
  }
  complete(call, Outcome<HttpResponse>::failure(std::make_exception_ptr(std::move(*failure))));
}

void OVHttpService::complete(const std::shared_ptr<Call>& call, Outcome<HttpResponse> outcome) {
  if (call->finished) return;
  // Set before done runs, so a done that cancels the token or starts other calls finds this one
  // already over.
  call->finished = true;
  if (call->cancelListener && call->cancelToken) call->cancelToken->removeListener(*call->cancelListener);
  call->cancelListener.reset();
  if (outcome) {
    // The breaker is told before done, so a call started from within done already meets the new
    // state.
    call->breaker->recordSuccess();
    const HttpResponse& response = outcome.value();
    // The reply still counts as a success and goes to the caller; the exceeded allowance is only
    // published beside it.
    if (call->readAllowance && response.header("x-allowance-exceeded") == std::optional<std::string>("true")) {
      errors_.emit(allowanceError(response));
    }
    call->done(std::move(outcome));
    return;
  }
  if (call->raw) {
    // A reply below 500 is the client's to read: it neither counts nor is published.
    if (countsAsBreakerFailure(outcome.error())) {
      call->breaker->recordFailure(outcome.error());
      // Called for its log entry and publication only; the mapped exception is dropped, because
      // the outside client gets its own outcome.
      handleError(transportError(outcome.error()), call->request);
    }
    call->done(call->rawOutcome ? std::move(*call->rawOutcome) : std::move(outcome));
    return;
  }
  // Gets the transport error and not the mapped one, because the breaker's predicate reads the
  // status of the reply.
  call->breaker->recordFailure(outcome.error());
  const HttpTransportError failure = transportError(outcome.error());
  call->done(Outcome<HttpResponse>::failure(asExceptionPtr(handleError(failure, call->request))));
}

// Maps a failure to its exception and, unless the request is silenced, logs and publishes it. The
// exception is returned either way, so silencing never hides a failure from the caller. An error
// set by an interceptor passes through unmapped.
AppExceptionPtr OVHttpService::handleError(const HttpTransportError& error, const HttpRequestContext& request) {
  const bool silenced = request.silenced();
  if (error.appException()) {
    if (!silenced) errors_.emit(error.appException());
    return error.appException();
  }
  if (!silenced) {
    AppLog::e("HTTP request failed: " + request.method + " " + api_redaction::redactedUri(request), kHttpServiceTag,
              SecuritySanitizer::sanitize(error.what()));
  }
  AppExceptionPtr result;
  bool publish = !silenced;
  switch (error.kind()) {
    case HttpFailureKind::connectionTimeout: result = std::make_shared<HttpConnectionTimeoutException>(); break;
    case HttpFailureKind::sendTimeout: result = std::make_shared<HttpSendTimeoutException>(); break;
    case HttpFailureKind::receiveTimeout: result = std::make_shared<HttpReceiveTimeoutException>(); break;
    case HttpFailureKind::badCertificate: result = std::make_shared<HttpBadCertificateException>(); break;
    case HttpFailureKind::cancel: result = std::make_shared<HttpCancelException>(); break;
    case HttpFailureKind::connectionError: result = std::make_shared<HttpConnectionErrorException>(); break;
    case HttpFailureKind::unknown: result = std::make_shared<HttpUnknownException>(); break;
    case HttpFailureKind::badResponse: {
      // A bad response can come without a reply, when the transport could not read one; status 0
      // and an empty body then end in the general case below.
      const int status = error.response() ? error.response()->status : 0;
      const std::string body = error.response() ? error.response()->body : std::string();
      if (auto logged = api_redaction::safeExtractErrorResponse(error.response())) {
        AppLog::d("response data: " + (logged->is_string() ? logged->get<std::string>() : logged->dump()), kHttpServiceTag);
      } else {
        AppLog::d("response data: null", kHttpServiceTag);
      }
      if (status == 401) {
        // A 401 can also mean that an account is not linked. Those replies become a permission
        // error and stay off the error stream; the other 401 replies are published as
        // unauthenticated. The match on the body is case-sensitive.
        const bool notLinked = body.find("Missing") != std::string::npos ||
                               body.find("not linked") != std::string::npos ||
                               request.path.find("is_connected") != std::string::npos;
        if (notLinked) {
          result = std::make_shared<PermissionException>();
          publish = false;
        } else {
          result = std::make_shared<UnauthenticatedException>();
        }
      } else if (status == 403) {
        result = std::make_shared<PermissionException>();
        // The caller gets the permission error, but the error stream does not.
        publish = false;
      } else if (status == 429) {
        // Parsing without exceptions: a body that is not JSON gives a discarded value, which is no
        // object and so falls through to the plain 429 error.
        const Json parsed = Json::parse(body, nullptr, false);
        // A 429 status can only have come from a reply, so the response is present here. The
        // allowance headers are checked before the body and win over a burst code in it.
        if (error.response()->header("x-allowance-exceeded") == std::optional<std::string>("true") ||
            error.response()->header("X-Zedevid-Allowance-Remaining")) {
          result = allowanceError(*error.response());
        } else if (parsed.is_object() && parsed.value("code", Json()) == Json("BURST_RATE_LIMIT_EXCEEDED")) {
          const auto wait = parsed.find("retry_after_seconds");
          // Checked before the conversion: a wait beyond what an int holds is undefined there.
          int seconds = 15;
          // The fraction is cut off after clamping: 2.9 gives 2, -5 gives 0 and 7200 gives 3600. A
          // missing wait or one sent as a string leaves 15.
          if (wait != parsed.end() && wait->is_number()) {
            const double asked = wait->get<double>();
            if (std::isfinite(asked)) seconds = static_cast<int>(std::clamp(asked, 0.0, kMaxBurstWaitSeconds));
          }
          const auto text = parsed.find("error");
          std::string message = "Too many requests. Please wait a moment.";
          // An error that is not a string is shown as its JSON text; a missing or null one keeps
          // the default message.
          if (text != parsed.end() && !text->is_null()) message = text->is_string() ? text->get<std::string>() : text->dump();
          result = std::make_shared<AiBurstRateLimitException>(seconds, message);
        } else {
          result = std::make_shared<HttpBadResponseException>(429, body);
        }
      } else {
        result = std::make_shared<HttpBadResponseException>(status, body);
      }
      break;
    }
  }
  // Each HttpFailureKind has a case above, so the result is set. A new kind needs one too, since
  // asExceptionPtr dereferences what is returned here.
  if (publish) errors_.emit(result);
  return result;
}

// Both ends are included. The random part spreads out calls that failed together, so that they do
// not all return to the host at the same moment.
int OVHttpService::jitterMs() { return static_cast<int>(std::uniform_int_distribution<int>(0, 349)(random_)); }

}  // namespace zedevid
