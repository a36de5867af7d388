// The client's retry, breaker and error mapping over a sender that the test answers, on a loop
// whose clock only the test moves.

#include "app/core/network/http_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "app/support/fake_http.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using testing::FakeSender;
using testing::RecordingTelemetry;

// Drives the client through a fake sender and checks how many attempts a call makes, which error
// the caller gets, what the error stream publishes and what the host's breaker counts. An accepted
// call hands its request to the sender at once; the test answers it with reply or fail, and moves
// the loop's timers to get past a retry pause or a time-out. The sender and the loop stay when a
// test replaces the client, so their records carry over while breaker counts start afresh. The
// second fixture sends ready-built requests, whose callers read the status themselves.
constexpr const char* kUrl = "https://api.example.com/v2/droplets";

struct ClientFixture : ::testing::Test {
  ManualEventLoop loop;
  FakeSender sender;
  // Built after the loop and the sender that it refers to, and destroyed before them. `published`
  // and `notices` are declared further down, so the callbacks must not run while the client is
  // being built here.
  std::unique_ptr<OVHttpService> client = makeClient(7);
  std::vector<AppExceptionPtr> published;
  std::shared_ptr<RecordingTelemetry> telemetry = std::make_shared<RecordingTelemetry>();
  int notices = 0;

  // A new client starts with unused breakers and a jitter sequence set by its seed, so a test
  // takes one to begin from a count of zero or to repeat a sequence.
  std::unique_ptr<OVHttpService> makeClient(std::uint64_t seed) {
    HttpServiceOptions o;
    o.randomSeed = seed;
    o.interceptor.showReassuringNotice = [this] { ++notices; };
    auto c = std::make_unique<OVHttpService>(sender, loop, o);
    c->errorStream().subscribe([this](const AppExceptionPtr& e) { published.push_back(e); });
    return c;
  }

  // The callback shares ownership, so the result outlives a test's own pointer while the call is
  // pending. A completion overwrites `outcome`, so a second one after a late answer would show up
  // in a later check.
  struct Result {
    std::optional<Outcome<HttpResponse>> outcome;
    bool done() const { return outcome.has_value(); }
    // Empty both while the call is pending and after a success; a test that must tell these apart
    // also checks done() or ok().
    std::string errorType() const {
      if (!outcome || outcome->ok()) return "";
      return errorTypeName(outcome->error());
    }
  };
  std::shared_ptr<Result> get(HttpCallOptions options = {}, std::string url = kUrl) {
    auto r = std::make_shared<Result>();
    client->get(std::move(url), std::move(options), {}, [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
    return r;
  }
  std::shared_ptr<Result> post(HttpCallOptions options = {}, std::string url = kUrl) {
    auto r = std::make_shared<Result>();
    client->post(std::move(url), Json{{"name", "runner-1"}}, std::move(options),
                 [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
    return r;
  }
  // Answers every attempt with `answer` and steps through the retry pauses until the call ends.
  void answerEveryAttempt(Result& r, const std::function<void()>& answer) {
    // A GET that is refused each time takes five rounds: answer, pause, answer, pause, answer. The
    // limit of 20 turns a call that never ends into a failed check instead of a hang.
    for (int guard = 0; !r.done() && guard < 20; ++guard) {
      if (!sender.pending.empty()) {
        answer();
      } else {
        loop.fireNextTimer();
      }
      loop.runPending();
    }
  }
  // The back-off pauses scheduled so far (the receive time-outs are the 15-second timers).
  std::vector<std::int64_t> backoffsMs() const {
    std::vector<std::int64_t> out;
    // The list covers the loop's whole history, so it describes a single call only while the loop
    // has served no other. Durations count microseconds, hence the division.
    for (const Duration d : loop.scheduledDelays()) {
      if (d < seconds(15)) out.push_back(d.count() / 1000);
    }
    return out;
  }
};

TEST_F(ClientFixture, GetRetriesOnlyTransientFailuresAtMostTwice) {
  struct Case {
    const char* what;
    std::function<void(FakeSender&)> answer;
    std::size_t attempts;
    const char* error;
  };
  // Three attempts are the first one plus two retries. Time-outs, refused or reset connections and
  // the 500 and 503 replies get them; a bad certificate, an unclassified failure, 404 and 429 end
  // the call at the first attempt.
  const std::vector<Case> cases{
      {"refused", [](FakeSender& s) { s.fail(BackendFailureKind::connectionRefused); }, 3, "HttpConnectionErrorException"},
      {"connect time-out", [](FakeSender& s) { s.fail(BackendFailureKind::connectionTimedOut); }, 3,
       "HttpConnectionTimeoutException"},
      {"receive time-out", [](FakeSender& s) { s.fail(BackendFailureKind::receiveTimedOut); }, 3,
       "HttpReceiveTimeoutException"},
      {"reset", [](FakeSender& s) { s.fail(BackendFailureKind::connectionReset); }, 3, "HttpConnectionErrorException"},
      {"500", [](FakeSender& s) { s.reply(500); }, 3, "HttpBadResponseException"},
      {"503", [](FakeSender& s) { s.reply(503); }, 3, "HttpBadResponseException"},
      {"bad certificate", [](FakeSender& s) { s.fail(BackendFailureKind::badCertificate); }, 1,
       "HttpBadCertificateException"},
      {"unknown", [](FakeSender& s) { s.fail(BackendFailureKind::transportOther); }, 1, "HttpUnknownException"},
      {"404", [](FakeSender& s) { s.reply(404); }, 1, "HttpBadResponseException"},
      {"429", [](FakeSender& s) { s.reply(429); }, 1, "HttpBadResponseException"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sender.sent.clear();
    // Counted failures on one host add up over calls, and four in a row open its breaker. With one
    // client for the whole table, a later case could be refused without being sent.
    client = makeClient(7);
    auto r = get();
    answerEveryAttempt(*r, [&] { c.answer(sender); });
    ASSERT_TRUE(r->done());
    EXPECT_EQ(sender.sent.size(), c.attempts);
    EXPECT_EQ(r->errorType(), c.error);
  }
}

TEST_F(ClientFixture, BackoffIsAttemptTimesHalfASecondPlusSeededJitter) {
  std::vector<std::int64_t> firstRun;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // A loop for each seed, since the pauses are read from everything the loop ever scheduled.
    ManualEventLoop fresh;
    FakeSender s;
    HttpServiceOptions o;
    o.randomSeed = seed;
    OVHttpService c(s, fresh, o);
    bool done = false;
    c.get(kUrl, {}, {}, [&](Outcome<HttpResponse>) { done = true; });
    while (!done) {
      if (!s.pending.empty()) {
        s.fail(BackendFailureKind::connectionRefused);
      } else {
        fresh.fireNextTimer();
      }
    }
    std::vector<std::int64_t> pauses;
    for (const Duration d : fresh.scheduledDelays()) {
      if (d < seconds(15)) pauses.push_back(d.count() / 1000);
    }
    ASSERT_EQ(pauses.size(), 2u);
    // The n-th pause is n times 500 ms plus a jitter of 0 to 349 ms: 500 to 849 for the first,
    // 1000 to 1349 for the second.
    EXPECT_GE(pauses[0], 500);
    EXPECT_LE(pauses[0], 849);
    EXPECT_GE(pauses[1], 1000);
    EXPECT_LE(pauses[1], 1349);
    if (seed == 1) firstRun = pauses;
  }
  // The same seed gives the same pauses.
  client = makeClient(1);
  // The fixture's loop has served no earlier call in this test, so backoffsMs() returns just the
  // two pauses of this one.
  auto r = get();
  answerEveryAttempt(*r, [&] { sender.fail(BackendFailureKind::connectionRefused); });
  EXPECT_EQ(backoffsMs(), firstRun);
}

TEST_F(ClientFixture, TwoServerErrorsThenSuccessIsOneBreakerSuccess) {
  client->setAnalytics(telemetry);
  auto r = get();
  int n = 0;
  answerEveryAttempt(*r, [&] {
    if (++n < 3) {
      sender.reply(503, R"({"message":"busy"})");
    } else {
      sender.reply(200, R"([{"id":1}])");
    }
  });
  ASSERT_TRUE(r->outcome->ok());
  EXPECT_EQ(r->outcome->value().body, R"([{"id":1}])");
  EXPECT_EQ(client->breakerFor(kUrl).consecutiveFailures(), 0);
  // Analytics and the notice follow the attempts: two failed and one succeeded, with a notice for
  // each failure. The error stream follows the call, so errors that a retry overcame are not
  // published.
  EXPECT_EQ(telemetry->count(UserActionStatus::failed), 2u);
  EXPECT_EQ(telemetry->count(UserActionStatus::success), 1u);
  EXPECT_EQ(notices, 2);
  EXPECT_TRUE(published.empty());
  // The same request id on every attempt; the client's default headers are sent.
  ASSERT_EQ(sender.sent.size(), 3u);
  // Gives an empty string when the header is absent. The check for a non-empty first id keeps two
  // missing ids from passing as equal.
  auto id = [](const HttpRequest& q) {
    for (const auto& [n, v] : q.headers) {
      if (n == "X-Request-Id") return v;
    }
    return std::string();
  };
  EXPECT_FALSE(id(sender.sent[0]).empty());
  EXPECT_EQ(id(sender.sent[2]), id(sender.sent[0]));
}

TEST_F(ClientFixture, WritesGoOutOnceOnAConnectionOfTheirOwn) {
  for (const auto kind : {BackendFailureKind::connectionReset, BackendFailureKind::connectionClosed,
                          BackendFailureKind::receiveTimedOut}) {
    SCOPED_TRACE(std::string(enumName(kind)));
    sender.sent.clear();
    auto r = post();
    ASSERT_EQ(sender.sent.size(), 1u);
    // A GET is repeated after a reset or a time-out, but a write may already have taken effect at
    // the server, so neither the client nor the transport may send it twice.
    EXPECT_FALSE(sender.sent[0].mayResend());
    EXPECT_EQ(sender.sent[0].body, R"({"name":"runner-1"})");
    sender.fail(kind);
    loop.runPending();
    ASSERT_TRUE(r->done());
    EXPECT_FALSE(r->outcome->ok());
    // With no timer left, no retry pause was scheduled and the receive time-out was withdrawn when
    // the call ended.
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_EQ(sender.sent.size(), 1u);
  }
  // A stalled write times out on the loop's clock and is not sent again either.
  auto r = std::make_shared<Result>();
  client->del(kUrl, {}, [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
  loop.advance(seconds(15));
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->errorType(), "HttpReceiveTimeoutException");
  EXPECT_FALSE(sender.sent.back().mayResend());
  EXPECT_EQ(sender.pending.size(), 1u);  // the transport's late answer is ignored
  sender.reply(200);
  // Had the late 200 completed the call again, the callback would have replaced the outcome and
  // this type would be empty.
  EXPECT_EQ(r->errorType(), "HttpReceiveTimeoutException");
}

TEST_F(ClientFixture, ErrorMappingByStatusAndWhatIsPublished) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    HttpHeaders headers;
    std::string url;
    const char* type;
    bool published;
  };
  const std::string url = "https://api.example.com/v1/accounts";
  // For a 401 the body or the address decides: texts such as "Account not linked" and "Missing
  // credentials", or an is_connected address, give a PermissionException. Letter case matters, so
  // "NOT LINKED" ends as UnauthenticatedException. PermissionException is the one type in this
  // table that is not published.
  const std::vector<Case> cases{
      {"401 not linked", 401, R"({"error":"Account not linked"})", {}, url, "PermissionException", false},
      {"401 Missing", 401, "Missing credentials", {}, url, "PermissionException", false},
      {"401 is_connected", 401, "nope", {}, "https://api.example.com/is_connected", "PermissionException", false},
      {"401 other", 401, "expired", {}, url, "UnauthenticatedException", true},
      {"401 letter case", 401, "NOT LINKED", {}, url, "UnauthenticatedException", true},
      {"403", 403, "", {}, url, "PermissionException", false},
      {"429 allowance", 429, "", {{"x-allowance-exceeded", "true"}, {"x-zedevid-allowance-remaining", "0"}}, url,
       "IgAllowanceExceededException", true},
      {"429 burst", 429, R"({"code":"BURST_RATE_LIMIT_EXCEEDED","retry_after_seconds":30})", {}, url,
       "AiBurstRateLimitException", true},
      {"429 plain", 429, "slow down", {}, url, "HttpBadResponseException", true},
      {"404", 404, "not found", {}, url, "HttpBadResponseException", true},
      {"418", 418, "", {}, url, "HttpBadResponseException", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    published.clear();
    auto r = std::make_shared<Result>();
    // One client serves all eleven cases on the same host. That works because these statuses do
    // not count for the breaker; if they did, the fifth case would be refused instead of mapped.
    client->post(c.url, std::nullopt, {}, [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
    sender.reply(c.status, c.body, c.headers);
    ASSERT_TRUE(r->done());
    EXPECT_EQ(r->errorType(), c.type);
    EXPECT_EQ(published.size(), c.published ? 1u : 0u);
    if (c.published && !published.empty()) {
      EXPECT_EQ(published[0]->typeName(), c.type);
    }
  }
  // The figures of the answers that carry them.
  auto r = std::make_shared<Result>();
  client->post(url, std::nullopt, {}, [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
  sender.reply(429, R"({"code":"BURST_RATE_LIMIT_EXCEEDED"})");
  try {
    // A type other than the one caught would leave the test as an uncaught exception and fail it,
    // so the checks in the handler cannot be skipped unnoticed.
    std::rethrow_exception(r->outcome->error());
  } catch (const AiBurstRateLimitException& e) {
    // The body names no retry_after_seconds, and the wait falls back to 15.
    EXPECT_EQ(e.waitSeconds(), 15);
    EXPECT_EQ(e.errorText(), "Too many requests. Please wait a moment.");
  }
  client->post(url, std::nullopt, {}, [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
  sender.reply(418, "teapot");
  try {
    std::rethrow_exception(r->outcome->error());
  } catch (const HttpBadResponseException& e) {
    EXPECT_EQ(e.statusCode(), 418);
    EXPECT_EQ(e.data(), "teapot");
  }
}

TEST_F(ClientFixture, ABurstLimitsWaitIsReadWithinItsRange) {
  // The wait is cut to whole seconds and held between 0 and 3600: 2.9 gives 2, -5 gives 0 and 3601
  // gives 3600. A value that is not a JSON number, such as a quoted 20 or null, gives the default
  // of 15. The huge values need the limit before any conversion to int, since C++ leaves that
  // conversion undefined for a double out of range.
  const struct {
    const char* wait;
    int seconds;
  } cases[] = {{"30", 30}, {"2.9", 2}, {"1e300", 3600}, {"-1e300", 0}, {"-5", 0}, {"18446744073709551615", 3600},
               {"3601", 3600}, {"\"20\"", 15}, {"null", 15}};
  const std::string url = "https://api.example.com/v1/accounts";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait);
    auto r = std::make_shared<Result>();
    client->post(url, std::nullopt, {}, [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
    // The number is pasted in as text so that the client's parser meets it exactly as written in
    // the table.
    sender.reply(429, std::string(R"({"code":"BURST_RATE_LIMIT_EXCEEDED","retry_after_seconds":)") + c.wait + "}");
    ASSERT_TRUE(r->done());
    try {
      std::rethrow_exception(r->outcome->error());
    } catch (const AiBurstRateLimitException& e) {
      EXPECT_EQ(e.waitSeconds(), c.seconds);
    } catch (...) {
      ADD_FAILURE() << r->errorType();
    }
  }
}

TEST_F(ClientFixture, BreakerOpensPerHostAndRefusesUntilTheProbe) {
  // Each call makes three attempts but counts as one failure, so it takes four calls, twelve
  // requests, to open the breaker.
  for (int i = 0; i < 4; ++i) {
    auto r = get();
    answerEveryAttempt(*r, [&] { sender.fail(BackendFailureKind::connectionRefused); });
    EXPECT_EQ(r->errorType(), "HttpConnectionErrorException");
  }
  EXPECT_EQ(client->breakerFor(kUrl).state(), CircuitState::open);
  // The last answer ended the fourth call without a further pause, so the clock still stands at
  // the moment the breaker opened.
  const DateTime tripped = loop.now();

  published.clear();
  HttpCallOptions silent;
  silent.extra["silent"] = true;
  const std::size_t sentBefore = sender.sent.size();
  auto refused = get(silent);
  // The loop has not run and the sender has answered nothing: the refusal completes inside the
  // call itself.
  ASSERT_TRUE(refused->done());
  EXPECT_EQ(refused->errorType(), "CircuitBreakerOpenException");
  EXPECT_EQ(sender.sent.size(), sentBefore);
  ASSERT_EQ(published.size(), 1u);  // published even when silenced
  EXPECT_EQ(published[0]->typeName(), "CircuitBreakerOpenException");

  // Another service is not refused because this one fails.
  auto other = get({}, "https://api.hetzner.cloud/v1/servers");
  ASSERT_EQ(sender.pending.size(), 1u);
  sender.reply(200, "[]");
  EXPECT_TRUE(other->outcome->ok());

  // 20 seconds after the fourth failure the next call runs as the probe, and closes the breaker.
  loop.advance(seconds(20) - loop.now().difference(tripped));
  auto probe = get();
  ASSERT_EQ(sender.pending.size(), 1u);
  sender.reply(200, "[]");
  EXPECT_TRUE(probe->outcome->ok());
  EXPECT_EQ(client->breakerFor(kUrl).state(), CircuitState::closed);
}

TEST_F(ClientFixture, ClientErrorsNeitherCountNorResetTheBreaker) {
  for (int i = 0; i < 3; ++i) {
    auto r = get();
    answerEveryAttempt(*r, [&] { sender.fail(BackendFailureKind::connectionRefused); });
  }
  auto notFound = get();
  sender.reply(404);
  EXPECT_EQ(notFound->errorType(), "HttpBadResponseException");
  // Counting the 404 would give 4 and open the breaker; treating it as a success would give 0.
  EXPECT_EQ(client->breakerFor(kUrl).consecutiveFailures(), 3);
  auto r = get();
  // Unlike the 404, a 502 that lasts through the retries is a counted failure, here the fourth in
  // a row.
  answerEveryAttempt(*r, [&] { sender.reply(502); });
  EXPECT_EQ(client->breakerFor(kUrl).state(), CircuitState::open);
}

TEST_F(ClientFixture, CancelledGetIsNotRetriedAndCountsAsAFailure) {
  HttpCallOptions options;
  options.cancelToken = CancelToken::create();
  auto r = get(options);
  ASSERT_EQ(sender.pending.size(), 1u);
  // The copy of the options passed to the call shares this token, so cancelling here reaches the
  // call, which ends before cancel() returns.
  options.cancelToken->cancel();
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->errorType(), "HttpCancelException");
  EXPECT_EQ(client->breakerFor(kUrl).consecutiveFailures(), 1);
  sender.reply(200);  // the late answer changes nothing
  EXPECT_EQ(r->errorType(), "HttpCancelException");
  EXPECT_EQ(sender.sent.size(), 1u);

  // Cancelled while waiting for its retry: no further attempt.
  options.cancelToken = CancelToken::create();
  auto waiting = get(options);
  sender.fail(BackendFailureKind::connectionRefused);
  EXPECT_FALSE(waiting->done());
  options.cancelToken->cancel();
  EXPECT_EQ(waiting->errorType(), "HttpCancelException");
  // The first pause lasts at most 849 ms, so a retry still waiting on the loop would go out within
  // these five seconds and become the third request.
  loop.advance(seconds(5));
  EXPECT_EQ(sender.sent.size(), 2u);
}

TEST_F(ClientFixture, SilencedTimeoutRaisesButPublishesNothing) {
  client->setAnalytics(telemetry);
  HttpCallOptions silent;
  silent.extra["silent"] = true;
  auto r = get(silent);
  answerEveryAttempt(*r, [&] { sender.fail(BackendFailureKind::connectionTimedOut); });
  EXPECT_EQ(r->errorType(), "HttpConnectionTimeoutException");
  EXPECT_TRUE(published.empty());
  // The flag also mutes analytics, for the attempts that were retried as well as for the last one.
  // The caller still gets the error.
  EXPECT_TRUE(telemetry->events.empty());
}

TEST_F(ClientFixture, AllowanceHeaderOnSuccessPublishesAndReturnsTheData) {
  auto r = get();
  // The limit cannot be read as a number and no remaining header is sent, so both figures end up
  // without a value. That does not stop the allowance error from being published, and the call
  // still succeeds with its data.
  sender.reply(200, R"([1,2])", {{"x-allowance-exceeded", "true"}, {"x-zedevid-allowance-limit", "abc"}});
  ASSERT_TRUE(r->outcome->ok());
  ASSERT_EQ(published.size(), 1u);
  const auto* allowance = dynamic_cast<const IgAllowanceExceededException*>(published[0].get());
  ASSERT_NE(allowance, nullptr);
  EXPECT_FALSE(allowance->remaining().has_value());
  EXPECT_FALSE(allowance->limit().has_value());
}

TEST_F(ClientFixture, RefusedAddressIsACancellationThatCountsForTheBreaker) {
  client->setAnalytics(telemetry);
  auto r = get({}, "/api/strategies");
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->errorType(), "HttpCancelException");
  // An address without a host is turned down before the sender sees it and leaves no analytics
  // event. It still counts one failure, found again by looking the breaker up with the same
  // address.
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_TRUE(telemetry->events.empty());
  EXPECT_EQ(client->breakerFor("/api/strategies").consecutiveFailures(), 1);
}

struct DownloaderErrors final : HttpInterceptor {
  // Returning no error lets the request go on.
  std::optional<HttpTransportError> onRequest(HttpRequestContext&) override { return std::nullopt; }
  void onResponse(const HttpRequestContext&, const HttpResponse&) override {}
  void onError(const HttpRequestContext&, HttpTransportError& error) override {
    ++seen;
    if (error.response() && error.response()->status == 429) {
      // This runs before the error is published and handed over, so the replacement is what both
      // the stream and the caller receive.
      error.setAppException(std::make_shared<MarketDataRateLimitException>("candle mirror is rate limited"));
    }
  }
  int seen = 0;
};

TEST_F(ClientFixture, InterceptorsOfOneTypeAreInstalledOnceAndMayReplaceTheError) {
  auto first = std::make_shared<DownloaderErrors>();
  auto second = std::make_shared<DownloaderErrors>();
  client->addInterceptor(first);
  // The type decides, not the object: this second instance is not installed and sees no error.
  client->addInterceptor(second);
  auto r = get();
  // A 429 is not retried, so this one answer ends the call and the interceptor sees a single
  // error.
  sender.reply(429);
  EXPECT_EQ(r->errorType(), "MarketDataRateLimitException");
  EXPECT_EQ(first->seen, 1);
  EXPECT_EQ(second->seen, 0);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0]->typeName(), "MarketDataRateLimitException");
}

TEST_F(ClientFixture, AFailingParserReachesTheCallerUnchanged) {
  std::optional<Outcome<int>> result;
  // parsed() joins a body parser and a typed callback into the callback that get() takes. What the
  // parser throws becomes the failed outcome, with its own type rather than one of the client's.
  client->get(kUrl, {}, {}, HttpService::parsed<int>([](const std::string& body, const HttpHeaders&) -> int {
                 if (body == "oops") throw std::invalid_argument("not a number");
                 return 1;
               }, [&](Outcome<int> o) { result.emplace(std::move(o)); }));
  sender.reply(200, "oops");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(errorTypeName(result->error()), "invalid_argument");
  // The exchange itself succeeded, so a body that the parser rejects is not held against the host.
  EXPECT_EQ(client->breakerFor(kUrl).consecutiveFailures(), 0);
}

// The outside clients' requests (exchange mirrors, market lists, captions) through the same client.
struct OutsideClientFixture : ClientFixture {
  static HttpRequest klines(std::string url = "https://mirror-a.example.com/api/v3/klines?symbol=BTCUSDT") {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = {{"User-Agent", "Zedevid/1.0"}};
    // Differs from the 15 seconds that the client's own calls get, so the later check of `timeout`
    // shows that the request's value was kept.
    request.timeout = seconds(45);
    return request;
  }
  std::shared_ptr<Result> send(HttpRequest request) {
    auto r = std::make_shared<Result>();
    client->send(std::move(request), [r](Outcome<HttpResponse> o) { r->outcome.emplace(std::move(o)); });
    return r;
  }
};

TEST_F(OutsideClientFixture, KeepsTheClientsRequestAndAddsTheInterceptorsHeaders) {
  HttpRequest form = klines("https://captions.example.com/api/timedtext");
  form.method = "POST";
  form.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
  form.body = "lang=en&v=abc";
  auto r = send(form);
  ASSERT_EQ(sender.sent.size(), 1u);
  const HttpRequest& out = sender.sent[0];
  EXPECT_EQ(out.method, "POST");
  EXPECT_EQ(out.url, "https://captions.example.com/api/timedtext");
  EXPECT_EQ(out.body, "lang=en&v=abc");
  EXPECT_EQ(out.timeout, seconds(45));
  // A ready-built POST is held to the same rule as the client's own writes.
  EXPECT_FALSE(out.mayResend());
  auto header = [&](const char* name) -> std::optional<std::string> {
    for (const auto& [n, v] : out.headers) {
      if (n == name) return v;
    }
    return std::nullopt;
  };
  EXPECT_EQ(header("User-Agent"), "Zedevid/1.0");
  EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_TRUE(header("X-Request-Id").has_value());  // the interceptor saw it
  EXPECT_FALSE(header("Accept").has_value());       // no JSON defaults on a request built elsewhere
  sender.reply(200, "ok");
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->outcome->value().body, "ok");
}

TEST_F(OutsideClientFixture, RepliesOfAnyStatusReachTheClientAndOnlyHostFailuresArePublished) {
  struct Case {
    const char* name;
    std::function<void(FakeSender&)> answer;  // every attempt
    int attempts;
    // A case sets either `status` or `failure`: without a status, the check below dereferences
    // `failure`.
    std::optional<int> status;             // the reply the client reads, else the transport's failure
    std::optional<BackendFailureKind> failure;
    const char* published;                 // empty: nothing
    int breakerFailures;
  };
  // A 404 or 429 comes back after one attempt and is not published, unlike a 429 from get(). A 503
  // uses up three attempts and still reaches the caller as a reply, although it is published and
  // counts for the breaker.
  const std::vector<Case> cases{
      {"ok", [](FakeSender& s) { s.reply(200, "[]"); }, 1, 200, std::nullopt, "", 0},
      {"not found", [](FakeSender& s) { s.reply(404, "no such symbol"); }, 1, 404, std::nullopt, "", 0},
      {"rate limited", [](FakeSender& s) { s.reply(429); }, 1, 429, std::nullopt, "", 0},
      {"unavailable", [](FakeSender& s) { s.reply(503); }, 3, 503, std::nullopt, "HttpBadResponseException", 1},
      {"refused", [](FakeSender& s) { s.fail(BackendFailureKind::connectionRefused); }, 3, std::nullopt,
       BackendFailureKind::connectionRefused, "HttpConnectionErrorException", 1},
      {"too slow", [](FakeSender& s) { s.fail(BackendFailureKind::receiveTimedOut); }, 3, std::nullopt,
       BackendFailureKind::receiveTimedOut, "HttpReceiveTimeoutException", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `breakerFailures` is the count after one call, so each case needs a breaker that starts at
    // zero.
    client = makeClient(7);
    published.clear();
    sender.sent.clear();
    auto r = send(klines());
    answerEveryAttempt(*r, [&] { c.answer(sender); });
    ASSERT_TRUE(r->done());
    EXPECT_EQ(sender.sent.size(), static_cast<std::size_t>(c.attempts));
    if (c.status) {
      ASSERT_TRUE(r->outcome->ok());
      EXPECT_EQ(r->outcome->value().status, *c.status);
    } else {
      ASSERT_FALSE(r->outcome->ok());
      try {
        std::rethrow_exception(r->outcome->error());
      } catch (const BackendException& e) {
        // The caller gets the transport's own exception with its kind, while the stream carries
        // the client's mapped type for the same failure.
        EXPECT_EQ(e.kind(), *c.failure);
      } catch (...) {
        ADD_FAILURE() << "not the transport's failure: " << errorTypeName(r->outcome->error());
      }
    }
    if (*c.published == '\0') {
      EXPECT_TRUE(published.empty());
    } else {
      ASSERT_EQ(published.size(), 1u);
      EXPECT_EQ(published[0]->typeName(), c.published);
    }
    EXPECT_EQ(client->breakerFor(klines().url).consecutiveFailures(), c.breakerFailures);
  }
}

TEST_F(OutsideClientFixture, AMirrorThatKeepsFailingIsPausedWhileTheOtherStillAnswers) {
  const std::string mirrorA = "https://mirror-a.example.com/api/v3/klines";
  const std::string mirrorB = "https://mirror-b.example.com/api/v3/klines";
  for (int i = 0; i < 4; ++i) {
    auto r = send(klines(mirrorA));
    answerEveryAttempt(*r, [&] { sender.reply(503); });
  }
  // Replies that reached the caller as successful outcomes have opened the breaker: it judges the
  // 503, not the outcome.
  EXPECT_EQ(client->breakerFor(mirrorA).state(), CircuitState::open);
  const DateTime tripped = loop.now();

  // Refused without a request, as a connection that was never made, so the client tries its next mirror.
  published.clear();
  const std::size_t before = sender.sent.size();
  auto refused = send(klines(mirrorA));
  ASSERT_TRUE(refused->done());
  EXPECT_EQ(sender.sent.size(), before);
  ASSERT_FALSE(refused->outcome->ok());
  try {
    std::rethrow_exception(refused->outcome->error());
  } catch (const BackendException& e) {
    EXPECT_EQ(e.kind(), BackendFailureKind::connectionRefused);
    // Nothing was sent, so a caller can turn to another address without risking a second delivery.
    EXPECT_TRUE(e.certainlyNotDelivered());
  } catch (...) {
    ADD_FAILURE() << errorTypeName(refused->outcome->error());
  }
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0]->typeName(), "CircuitBreakerOpenException");

  // The refused call left nothing pending, so the reply below answers this request.
  auto other = send(klines(mirrorB));
  sender.reply(200, "[]");
  EXPECT_TRUE(other->outcome->ok());

  // Waits for what is left of the 20 seconds. Nothing has moved the clock since the breaker
  // opened, so here that is all of them.
  loop.advance(seconds(20) - loop.now().difference(tripped));
  auto probe = send(klines(mirrorA));
  sender.reply(200, "[]");
  EXPECT_TRUE(probe->outcome->ok());
  // One good reply to the probe is enough; the breaker does not ask for a run of successes.
  EXPECT_EQ(client->breakerFor(mirrorA).state(), CircuitState::closed);
}

}  // namespace
}  // namespace zedevid
