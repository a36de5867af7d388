// The interceptor's headers, refusals, telemetry events and redaction.

#include "app/core/network/api_interceptors.h"

#include <gtest/gtest.h>

#include "domain/core/crypto.h"
#include "app/support/fake_http.h"

namespace zedevid {
namespace {

using testing::RecordingTelemetry;

// Gives each test an interceptor whose clock, telemetry, notice and window width are plain
// members. The callbacks capture this and read the members when they are called, so a test can
// change now, width or analyticsReady at any time without building a new interceptor.
struct InterceptorFixture : ::testing::Test {
  DateTime now = DateTime::utc(2024, 1, 1);
  RecordingTelemetry telemetry;
  bool analyticsReady = true;
  int notices = 0;
  std::optional<double> width = 1440;
  // Declared after the members its callbacks use, since members are initialised in order of
  // declaration and settings() already runs during this initialisation. A null telemetry pointer
  // stands for an analytics service that is not set yet.
  OVAPIInterceptors interceptor{[this]() -> ApiTelemetry* { return analyticsReady ? &telemetry : nullptr; },
                                [this] { return now; }, settings()};

  ApiInterceptorSettings settings() {
    ApiInterceptorSettings s;
    // The fragments are in lower case, while the refusal test sends the same hosts in mixed case
    // and expects a match.
    s.retiredHostFragments = {"legacy-api.zedevid.app", "old-cloud.example.net"};
    s.windowWidth = [this] { return width; };
    s.showReassuringNotice = [this] { ++notices; };
    return s;
  }
  static HttpRequestContext request(std::string method, std::string path) {
    HttpRequestContext r;
    r.method = std::move(method);
    r.path = std::move(path);
    return r;
  }
  static HttpResponse response(int status, std::string body = "{}") {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
};

TEST_F(InterceptorFixture, StampsRequestIdOnEveryRequestAndIdempotencyKeyOnWrites) {
  struct Case {
    const char* method;
    bool idempotencyKey;
  };
  // The lower-case "put" shows that the method is compared without regard to letter case.
  for (const Case c : {Case{"GET", false}, Case{"POST", true}, Case{"put", true}, Case{"PATCH", true},
                       Case{"DELETE", true}, Case{"HEAD", false}}) {
    SCOPED_TRACE(c.method);
    auto r = request(c.method, "https://api.example.com/v2/droplets");
    // An empty result lets the request go on; a value is the error it is refused with.
    EXPECT_FALSE(interceptor.onRequest(r).has_value());
    // ASSERT ends the test if the header is missing, so the dereference on the next line never
    // meets an empty optional.
    ASSERT_TRUE(r.header("X-Request-Id"));
    EXPECT_TRUE(isUuidV4(*r.header("X-Request-Id")));
    EXPECT_EQ(r.header("X-Idempotency-Key").has_value(), c.idempotencyKey);
    if (c.idempotencyKey) {
      EXPECT_TRUE(isUuidV4(*r.header("X-Idempotency-Key")));
    }
    // The start time travels with the request, and the latency of the later event is counted from
    // it.
    EXPECT_EQ(r.extra["ov_request_start"], now.millisecondsSinceEpoch());
  }
  // Header names are matched without regard to letter case. The caller's lower-case key must be
  // found, or a second one would be added and the count of two headers at the end would fail.
  auto kept = request("POST", "https://api.example.com/v2/droplets");
  kept.setHeader("x-idempotency-key", "caller-key");
  kept.setHeader("X-Request-Id", "caller-id");
  interceptor.onRequest(kept);
  EXPECT_EQ(kept.header("X-Idempotency-Key"), "caller-key");
  EXPECT_EQ(kept.header("X-Request-Id"), "caller-id");
  EXPECT_EQ(kept.headers.size(), 2u);
}

TEST_F(InterceptorFixture, RefusesRelativeAddressesAndTheRetiredBackendInAnyLetterCase) {
  struct Case {
    const char* path;
    bool allowed;
  };
  const Case cases[] = {
      {"https://api.example.com/v2/account", true},
      {"HTTPS://API.EXAMPLE.COM/v2/account", true},
      {"http://127.0.0.1:8080/klines", true},
      {"/api/strategies", false},
      {"api/strategies", false},
      {"ftp://api.example.com/file", false},
      {"https://", false},
      {"https://legacy-api.zedevid.app/api/users", false},
      {"https://LEGACY-API.Zedevid.App/api/users", false},
      {"HTTPS://eu.OLD-CLOUD.example.NET/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = request("GET", c.path);
    const auto refusal = interceptor.onRequest(r);
    EXPECT_EQ(!refusal.has_value(), c.allowed);
    if (refusal) {
      // Relative addresses and retired hosts get the same kind and the same message, so a caller
      // can't tell the two reasons apart.
      EXPECT_EQ(refusal->kind(), HttpFailureKind::cancel);
      EXPECT_EQ(refusal->message(), std::string(kLegacyBackendRefusal));
      // The refusal passes the error step as a cancellation: no telemetry.
      HttpTransportError e = *refusal;
      interceptor.onError(r, e);
    }
  }
  // Checked after the whole table, so it covers onRequest() for the allowed rows as well as both
  // steps for the refused ones.
  EXPECT_TRUE(telemetry.events.empty());
}

TEST_F(InterceptorFixture, SuccessEventCarriesLatencyFeatureAndRecordCount) {
  auto r = request("GET", "https://api.binance.com/api/v3/market/klines");
  interceptor.onRequest(r);
  // Only the clock moves between the two steps, which makes the expected latency exactly 250 ms.
  now = now.add(milliseconds(250));
  interceptor.onResponse(r, response(200, R"({"data":[1,2,3]})"));
  ASSERT_EQ(telemetry.events.size(), 1u);
  const auto& e = telemetry.events[0];
  EXPECT_EQ(e.name, "api_get");
  EXPECT_EQ(e.feature, AnalyticsFeature::broker);
  EXPECT_EQ(e.details.status, UserActionStatus::success);
  EXPECT_EQ(e.details.httpStatus, 200);
  EXPECT_EQ(e.details.latencyMs, 250);
  EXPECT_EQ(e.details.platform, "linux");
  // The fixture's width of 1440 lies above the tablet limit of 1200.
  EXPECT_EQ(e.details.breakpoint, "desktop");
  // The length of the list under "data" in the response body.
  EXPECT_EQ(e.details.metadata["record_count"], 3);
  EXPECT_EQ(e.details.metadata["status_code"], 200);
  // A body that is not JSON still gives an event, just without a record count. The check uses
  // contains() because reading an absent key through a const Json is not allowed.
  interceptor.onResponse(r, response(201, "not json"));
  EXPECT_FALSE(telemetry.events[1].details.metadata.contains("record_count"));
}

TEST_F(InterceptorFixture, FeatureByPathFirstMatchWins) {
  struct Case {
    const char* path;
    AnalyticsFeature feature;
  };
  // The order of the rules matters: the first path contains both "strategies" and "backtest" and
  // belongs to strategies. Letter case is ignored, and a path that matches no rule counts as
  // dashboard.
  for (const Case c : {Case{"https://x.io/strategies/backtest", AnalyticsFeature::strategies},
                       Case{"https://x.io/backtest/run", AnalyticsFeature::backtester},
                       Case{"https://x.io/AUTH/token", AnalyticsFeature::auth},
                       Case{"https://x.io/ai/chat", AnalyticsFeature::copilot},
                       Case{"https://x.io/order/1", AnalyticsFeature::broker},
                       Case{"https://x.io/v2/droplets", AnalyticsFeature::dashboard}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OVAPIInterceptors::resolveFeature(c.path), c.feature);
  }
}

TEST_F(InterceptorFixture, PollingPathsSendOneSuccessPer120SecondsAndNoFailures) {
  auto status = request("GET", "https://api.example.com/v1/status");
  interceptor.onRequest(status);
  interceptor.onResponse(status, response(200));
  now = now.add(seconds(60));
  interceptor.onResponse(status, response(200));
  // Now 130 seconds after the first event, so a second one is sent. The interval runs from the
  // last event sent, not from the last response: counted from the silent response at 60 seconds,
  // only 70 would have passed and this one would be dropped too.
  now = now.add(seconds(70));
  interceptor.onResponse(status, response(200));
  EXPECT_EQ(telemetry.count(UserActionStatus::success), 2u);

  // A 503 on an ordinary path would send a failure event and show the notice, as the 502 in the
  // next test does; a polling path does neither.
  auto health = request("GET", "https://api.example.com/health");
  HttpTransportError failed(HttpFailureKind::badResponse, "bad", response(503));
  interceptor.onError(health, failed);
  EXPECT_EQ(telemetry.count(UserActionStatus::failed), 0u);
  EXPECT_EQ(notices, 0);
}

TEST_F(InterceptorFixture, FailureEventsRedactTheRequestAndShowTheNoticeAfterServerErrors) {
  auto r = request("POST", "https://api.example.com/v2/account");
  // Secrets sit at the top level, inside a list of maps, and under a key with capitals and a
  // hyphen, so redaction has to descend into lists and match key names loosely. The harmless
  // neighbours must come through unchanged.
  r.data = Json{{"email", "a@b.c"},
                {"password", "hunter22"},
                {"keys", Json::array({Json{{"api_key", "K1"}, {"label", "main"}}, Json{{"Refresh-Token", "R"}}})}};
  r.query = {{"access_token", "abc"}, {"page", "2"}};
  interceptor.onRequest(r);
  // The response body is a text here, so it has to be parsed before the token inside it can be
  // found and replaced.
  HttpTransportError e(HttpFailureKind::badResponse, "502", response(502, R"({"error":"bad gateway","token":"t"})"));
  interceptor.onError(r, e);
  // Guards the access to events[0] below, which would be out of range without an event.
  ASSERT_EQ(telemetry.events.size(), 1u);
  const auto& d = telemetry.events[0].details;
  EXPECT_EQ(d.status, UserActionStatus::failed);
  EXPECT_EQ(d.httpStatus, 502);
  const Json& body = (*d.injectedPayload)["body"];
  EXPECT_EQ(body["email"], "a@b.c");
  EXPECT_EQ(body["password"], "[REDACTED]");
  EXPECT_EQ(body["keys"][0]["api_key"], "[REDACTED]");
  EXPECT_EQ(body["keys"][0]["label"], "main");
  EXPECT_EQ(body["keys"][1]["Refresh-Token"], "[REDACTED]");
  EXPECT_EQ((*d.injectedPayload)["query"]["access_token"], "[REDACTED]");
  EXPECT_EQ((*d.injectedPayload)["query"]["page"], "2");
  EXPECT_EQ((*d.errorDetails)["error_type"], "badResponse");
  EXPECT_EQ((*d.errorDetails)["response_data"]["token"], "[REDACTED]");
  EXPECT_EQ((*d.errorDetails)["response_data"]["error"], "bad gateway");
  EXPECT_EQ(notices, 1);

  // Before the analytics service is set: nothing at all.
  analyticsReady = false;
  // The same failure again: both counts stay at one, so the notice too depends on the analytics
  // service being there.
  interceptor.onError(r, e);
  EXPECT_EQ(telemetry.events.size(), 1u);
  EXPECT_EQ(notices, 1);
}

TEST_F(InterceptorFixture, SilencedAndOfflineFailures) {
  auto silent = request("GET", "https://api.example.com/v2/account");
  // This flag on the request suppresses the failure event altogether.
  silent.extra["ov_silent"] = true;
  HttpTransportError timeout(HttpFailureKind::receiveTimeout, "slow");
  interceptor.onError(silent, timeout);
  EXPECT_TRUE(telemetry.events.empty());

  auto r = request("GET", "https://api.example.com/v2/account");
  // Without a message the reason falls back to "Network unreachable".
  HttpTransportError refused(HttpFailureKind::connectionError, std::nullopt);
  interceptor.onError(r, refused);
  // The kind is only unknown here, so it is the message about the host lookup that marks the
  // failure as offline. The message then becomes the reason.
  HttpTransportError lookup(HttpFailureKind::unknown, "Failed host lookup: api.example.com");
  interceptor.onError(r, lookup);
  // The silenced request left nothing behind, so these two events are the only ones and the
  // indexes 0 and 1 below are valid.
  ASSERT_EQ(telemetry.count(UserActionStatus::offline), 2u);
  EXPECT_EQ(telemetry.events[0].details.metadata["reason"], "Network unreachable");
  EXPECT_EQ(telemetry.events[0].details.metadata["offline_detected"], true);
  EXPECT_EQ(telemetry.events[1].details.metadata["reason"], "Failed host lookup: api.example.com");
  EXPECT_FALSE(telemetry.events[0].details.httpStatus.has_value());
}

TEST(ApiRedaction, SensitiveKeysAndErrorBodies) {
  // Separators and letter case don't matter, and a sensitive word may be only part of the name, as
  // in "csrf_token_v2".
  for (const char* key : {"X-Api-Key", "refreshToken", "user_password", "csrf_token_v2", "Authorization", "seed-phrase",
                          "client_secret", "aws_credentials", "privateKey", "PASSPHRASE"}) {
    EXPECT_TRUE(api_redaction::isSensitiveKey(key)) << key;
  }
  // "keyword" contains "key", so a bare search for that word would redact too much.
  for (const char* key : {"email", "symbol", "page", "keyword", "path"}) {
    EXPECT_FALSE(api_redaction::isSensitiveKey(key)) << key;
  }
  HttpResponse text;
  text.status = 500;
  // 5000 characters are cut to 4000 plus the marker, while a text of exactly 4000 further down
  // stays whole.
  text.body = std::string(5000, 'x');
  const auto cut = api_redaction::safeExtractErrorResponse(text);
  EXPECT_EQ(cut->get<std::string>(), std::string(4000, 'x') + "... [TRUNCATED]");
  text.body = std::string(4000, 'y');
  EXPECT_EQ(api_redaction::safeExtractErrorResponse(text)->get<std::string>().size(), 4000u);

  // A long structured body is redacted first and then cut, so no secret survives in the stored part.
  Json big = Json::object();
  // Inserted before the long text, so the token lies within the first 4000 characters. Cutting
  // alone would leave it in the stored part.
  big["token"] = "tok-secret-value";
  big["detail"] = std::string(6000, 'z');
  text.body = big.dump();
  const std::string stored = api_redaction::safeExtractErrorResponse(text)->get<std::string>();
  EXPECT_EQ(stored.size(), 4000u + std::string("... [TRUNCATED]").size());
  EXPECT_EQ(stored.find("tok-secret-value"), std::string::npos);

  HttpResponse binary;
  binary.status = 500;
  // A body of zero bytes is reported only by its size, not as text.
  binary.body = std::string(2048, '\0');
  EXPECT_EQ((*api_redaction::safeExtractErrorResponse(binary))["binary_error_size_bytes"], 2048);
  EXPECT_FALSE(api_redaction::safeExtractErrorResponse(HttpResponse{}).has_value());

  HttpRequestContext r;
  r.path = "https://api.example.com/x";
  // The query is part of the logged address, so its values need the same redaction by key name.
  r.query = {{"apiKey", "k-123"}, {"q", "btc"}};
  const std::string uri = api_redaction::redactedUri(r);
  EXPECT_EQ(uri.find("k-123"), std::string::npos);
  EXPECT_NE(uri.find("q=btc"), std::string::npos);
}

// `depth` lists or maps, one in the other, around `inner`.
std::string nested(std::size_t depth, bool maps, const std::string& inner) {
  std::string text;
  // nested(2, true, "1") gives {"a":{"a":1}}. Plain loops let the depth grow to tens of thousands
  // without recursion in the test itself.
  for (std::size_t i = 0; i < depth; ++i) text += maps ? "{\"a\":" : "[";
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += maps ? "}" : "]";
  return text;
}

TEST(ApiRedaction, DeeplyNestedErrorBodiesAreRedactedWithinTheirDepthBound) {
  // The map adds a level of its own. Inside kMaxRedactionDepth - 1 wrappers it sits exactly at the
  // bound and its note survives; one wrapper more and the note must vanish along with the token.
  // The word "secret" occurs only in the values to be hidden, so searching for it is enough.
  const std::string secret = R"({"token":"tok-deep-secret","note":"ok"})";
  const struct {
    const char* what;
    std::string body;
    bool keepsNote;  // the inner map's harmless text survives
  } cases[] = {
      {"50,000 lists", nested(50'000, false, secret), false},
      {"50,000 maps", nested(50'000, true, secret), false},
      {"a secret just within the bound", nested(api_redaction::kMaxRedactionDepth - 1, true, secret), true},
      {"a secret just past it", nested(api_redaction::kMaxRedactionDepth, true, secret), false},
      {"a secret in a list in a map", R"({"items":[1,{"password":"pw-secret","note":"ok"}]})", true},
  };
  for (const auto& c : cases) {
    HttpResponse response;
    response.status = 500;
    response.body = c.body;
    const auto logged = api_redaction::safeExtractErrorResponse(response);
    ASSERT_TRUE(logged) << c.what;
    // A result that was cut is a plain text, otherwise it may be a structure. Calling dump() on
    // the text would escape its quotes, and the search for "ok" with quotes below would then miss
    // it.
    const std::string text = logged->is_string() ? logged->get<std::string>() : logged->dump();
    EXPECT_EQ(text.find("secret"), std::string::npos) << c.what;
    EXPECT_EQ(text.find("\"ok\"") != std::string::npos, c.keepsNote) << c.what << ": " << text.substr(0, 300);
    // The margin of 20 leaves room for the truncation marker, which has 15 characters.
    EXPECT_LE(text.size(), api_redaction::kMaxErrorBody + 20) << c.what;
  }
  // The order of a map's keys is kept.
  EXPECT_EQ(api_redaction::sanitizeData(Json::parse(R"({"z":1,"apiKey":"k","a":[true,null,"x"]})")).dump(),
            R"({"z":1,"apiKey":"[REDACTED]","a":[true,null,"x"]})");
}

TEST_F(InterceptorFixture, BreakpointOfTheWindow) {
  struct Case {
    std::optional<double> width;
    ResponsiveBreakpoint expected;
  };
  // The limits on both sides: 600 and 1200 themselves still count as tablet, and a window without
  // a known width is unknown rather than mobile.
  for (const Case c : {Case{599, ResponsiveBreakpoint::mobile}, Case{600, ResponsiveBreakpoint::tablet},
                       Case{1200, ResponsiveBreakpoint::tablet}, Case{1201, ResponsiveBreakpoint::desktop},
                       Case{std::nullopt, ResponsiveBreakpoint::unknown}}) {
    // The interceptor asks for the width on each call, so setting the fixture's member is enough.
    width = c.width;
    EXPECT_EQ(interceptor.currentBreakpoint(), c.expected);
  }
}

}  // namespace
}  // namespace zedevid
