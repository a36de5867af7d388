// The "strategy-chat" function of the development backend against the loopback AI provider: each
// provider's dialect (address, key header, model, roles, system message), the reply's text and token
// count, every error answer, and that the caller's key reaches the provider's auth header only: not
// the reply, not the server's log.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/features/ai/data/ai_strategy_repository.h"
#include "domain/core/exceptions/app_exception.h"
#include "backend_env.h"
#include "strategy_chat.h"
#include "support/backend/dev_server_process.h"
#include "support/fakes/fake_ai_provider.h"

namespace zedevid {
namespace {

using nlohmann::json;
using testing::DevBackend;
using testing::FakeAiProvider;

// Runs the function end to end: a test posts a chat payload to a server process whose provider
// addresses all point at one fake, then compares the HTTP answer with the request the fake
// recorded. The fake holds the scripted replies and the recorded requests, so a test scripts a
// reply first, calls next and reads the record last. One test goes through the client's repository
// instead of raw HTTP, to check how answers turn into exceptions. The two settings tests at the
// end need no server and call the address and masking code directly.
constexpr const char* kKey = "sk-test-9f8e7d6c5b4a39281706";
// Each name becomes one address argument of the server, and they share the fake's address, so the
// fake can tell the providers apart by path, headers and body only.
const char* const kProviders[] = {"openai", "anthropic", "gemini", "groq", "deepseek", "openrouter", "custom", "rerove"};

// GoogleTest builds a new fixture object for each test, so every test has its own server process
// and a fake with no requests yet. The checks that the fake's list is empty rely on this.
class StrategyChatBackend : public ::testing::Test {
 protected:
  // Both the skip and the fatal assertion end SetUp early, and GoogleTest then leaves out the test
  // body, so the tests can use server and session without checking them.
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
    // One second keeps the timeout row short. It must stay well below the read timeout in call(),
    // or the client would give up before the server could answer 504 itself.
    std::vector<std::string> args{"--ai-timeout-seconds", "1"};
    for (const char* p : kProviders) {
      args.push_back("--ai-provider-url");
      // The base address ends in a slash here, so the exact path comparisons also cover how the
      // server joins the base to the provider's own path.
      args.push_back(std::string(p) + "=" + fake.url() + "/");
    }
    // The process shares the running backend's database and secret, which is why a session signed
    // up through backend is accepted here too.
    server = std::make_unique<testing::DevServerProcess>(backend.server, backend.db, backend.dir + "/storage",
                                                         backend.secret(), args);
    ASSERT_FALSE(server->url().empty()) << "the server with AI providers did not start";
    session = backend.signUp("strategy-chat");
  }

  // The key is a json value and not a string so that a row can pass null for a missing key. The
  // history opens with a model greeting, which is not expected to reach the provider; the user
  // turn at index 1 is.
  static json body(const std::string& provider, const std::string& model, const json& key = kKey) {
    return json{{"history", json::array({{{"role", "model"}, {"text", "What strategy would you like to build today?"}},
                                          {{"role", "user"}, {"text", "EMA 9/21 cross with RSI filter"}}})},
                {"apiKey", key},
                {"aiModel", model},
                {"provider", provider},
                {"mode", "generator"},
                {"locale", "en"}};
  }

  // An empty url means the fixture's own server. A transport failure comes back as status 0 with a
  // null body, and a body that isn't JSON as a discarded value because parsing runs without
  // exceptions, so a test sees a wrong status and not a throw from here.
  std::pair<int, json> call(const json& payload, const std::string& url = {}, bool signedIn = true) {
    httplib::Client c(url.empty() ? server->url() : url);
    c.set_read_timeout(20);
    const std::string token = signedIn ? session["access_token"].get<std::string>() : std::string();
    auto res = c.Post("/functions/v1/strategy-chat", backend.headers(token), payload.dump(), "application/json");
    if (!res) return {0, json()};
    return {res->status, json::parse(res->body, nullptr, false)};
  }

  DevBackend backend;
  FakeAiProvider fake;
  // Declared after fake: members are destroyed in reverse order, so this handle goes before the
  // fake whose address the process was given.
  std::unique_ptr<testing::DevServerProcess> server;
  // The sign-up answer. call() takes the access token from it, and the repository test turns the
  // whole of it into a client session.
  json session;
};

TEST_F(StrategyChatBackend, EachDialectGetsItsAddressKeyModelAndRoles) {
  // The last three fields are what the fake must have recorded. The value for Authorization
  // carries the "Bearer " prefix, while the x-api-key and x-goog-api-key headers carry the bare
  // key.
  struct Row {
    std::string provider, model, path, keyHeader, keyValue;
  };
  const std::vector<Row> rows{
      {"openai", "gpt-4o", FakeAiProvider::kChatCompletions, "Authorization", std::string("Bearer ") + kKey},
      {"groq", "llama-3.3-70b-versatile", FakeAiProvider::kChatCompletions, "Authorization", std::string("Bearer ") + kKey},
      {"deepseek", "deepseek-chat", FakeAiProvider::kChatCompletions, "Authorization", std::string("Bearer ") + kKey},
      {"openrouter", "anthropic/claude-3.5-sonnet", FakeAiProvider::kChatCompletions, "Authorization",
       std::string("Bearer ") + kKey},
      {"custom", "my-local-model", FakeAiProvider::kChatCompletions, "Authorization", std::string("Bearer ") + kKey},
      {"anthropic", "claude-3-5-sonnet-20241022", FakeAiProvider::kMessages, "x-api-key", kKey},
      {"gemini", "gemini-3.6-flash", FakeAiProvider::geminiPath("gemini-3.6-flash"), "x-goog-api-key", kKey},
  };
  // Set once for all seven rows, so the same text and count must come out of three different reply
  // formats. The text has a fenced block in the middle to show that the function hands the reply
  // on whole and does not cut the JSON out.
  fake.setReply("Here it is:\n```json\n{\"name\": \"EMA cross\"}\n```\nEnjoy.", 777);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.provider);
    // The fake keeps its requests across rows, so each row counts from here. For the third row
    // this is 2, and exactly 3 is expected after the call.
    const std::size_t before = fake.requests().size();
    const auto [status, reply] = call(body(row.provider, row.model));
    ASSERT_EQ(status, 200) << reply.dump();
    EXPECT_EQ(reply["text"], "Here it is:\n```json\n{\"name\": \"EMA cross\"}\n```\nEnjoy.");
    EXPECT_EQ(reply["tokenCount"], 777);
    const auto requests = fake.requests();
    // Exactly one more request: a silent resend would fail here. It is fatal because the next line
    // takes the last entry as this row's request.
    ASSERT_EQ(requests.size(), before + 1);
    const auto& sent = requests.back();
    EXPECT_EQ(sent.path, row.path);
    EXPECT_EQ(sent.header(row.keyHeader).value_or(""), row.keyValue);
    const json upstream = json::parse(sent.body);
    // Five of the providers share this path and body format, so the branch goes by path. The other
    // two are told apart by name, with gemini in the last branch.
    if (row.path == FakeAiProvider::kChatCompletions) {
      EXPECT_EQ(upstream["model"], row.model);
      ASSERT_EQ(upstream["messages"].size(), 2u) << "the greeting before the first user turn is dropped";
      EXPECT_EQ(upstream["messages"][0]["role"], "system");
      // The system message must name this field of the strategy format, which shows that the
      // instructions themselves were sent and not just some text.
      EXPECT_NE(upstream["messages"][0]["content"].get<std::string>().find("strategy_reasons"), std::string::npos);
      EXPECT_EQ(upstream["messages"][1], json({{"role", "user"}, {"content", "EMA 9/21 cross with RSI filter"}}));
    } else if (row.provider == "anthropic") {
      EXPECT_EQ(upstream["model"], row.model);
      EXPECT_EQ(sent.header("anthropic-version").value_or(""), "2023-06-01");
      // This dialect has the system text in a field of its own, so the messages list holds nothing
      // but the user's turn.
      EXPECT_TRUE(upstream["system"].is_string());
      EXPECT_EQ(upstream["messages"], json::array({{{"role", "user"}, {"content", "EMA 9/21 cross with RSI filter"}}}));
      // The Messages API demands an output limit in every request, so a missing or zero value
      // would be refused there.
      EXPECT_GT(upstream["max_tokens"].get<int>(), 0);
    } else {
      // The model is not checked in this body because it is part of the path, which was already
      // compared above.
      EXPECT_TRUE(upstream["systemInstruction"]["parts"][0]["text"].is_string());
      EXPECT_EQ(upstream["contents"],
                json::array({{{"role", "user"}, {"parts", json::array({{{"text", "EMA 9/21 cross with RSI filter"}}})}}}));
    }
    EXPECT_EQ(sent.body.find(kKey), std::string::npos) << "the key travels in the header only";
  }
}

// Five history entries become three messages. The opening greeting is dropped, "model" is renamed
// "assistant", and the two user turns in a row are joined with a blank line, "EURUSD" and "hourly"
// giving one message, so that the roles alternate.
TEST_F(StrategyChatBackend, LaterTurnsKeepTheirRolesInEachDialect) {
  json payload = body("anthropic", "claude-3-5-sonnet-20241022");
  payload["history"].push_back({{"role", "model"}, {"text", "Which market?"}});
  payload["history"].push_back({{"role", "user"}, {"text", "EURUSD"}});
  payload["history"].push_back({{"role", "user"}, {"text", "hourly"}});
  ASSERT_EQ(call(payload).first, 200);
  const json sent = json::parse(fake.requests().back().body);
  EXPECT_EQ(sent["messages"], json::array({{{"role", "user"}, {"content", "EMA 9/21 cross with RSI filter"}},
                                           {{"role", "assistant"}, {"content", "Which market?"}},
                                           {{"role", "user"}, {"content", "EURUSD\n\nhourly"}}}));
}

// The rows fall into two groups: input the function refuses by itself, with no request to the
// provider, and provider trouble that it translates into a status of its own.
TEST_F(StrategyChatBackend, EachFailureHasItsStatusAndCode) {
  struct Row {
    std::string what;
    // Kept as a function and run just before the row's call. Scripting while the table is built
    // would queue all the replies at once, ahead of rows that expect none.
    std::function<void()> setUp;
    json payload;
    int status;
    std::string code;       // empty: none
    // An empty part is found in any string, so such a row checks only that "error" is a string.
    std::string errorPart;  // within "error"
    bool reachesProvider;
  };
  // A key of three spaces counts as no key. A key with a line break is refused as well, since in a
  // header the text after the break would read as another header line. A provider's 500 or 503
  // becomes 502 with the original number in the text, while its rate limit stays 429.
  const std::vector<Row> rows{
      {"no key", [] {}, body("openai", "gpt-4o", nullptr), 401, "BYOK_KEY_REQUIRED", "", false},
      {"a blank key", [] {}, body("openai", "gpt-4o", "   "), 401, "BYOK_KEY_REQUIRED", "", false},
      {"a key with a line break", [] {}, body("openai", "gpt-4o", "sk-a\r\nX-Evil: 1"), 401, "BYOK_KEY_REQUIRED", "", false},
      {"refused key", [&] { fake.scriptNext(FakeAiProvider::Scripted::refusedKeyEchoed); }, body("openai", "gpt-4o"), 403,
       "PROVIDER_AUTH_INVALID", "refused", true},
      {"rate limit", [&] { fake.scriptNext(FakeAiProvider::Scripted::rateLimited); }, body("gemini", "gemini-3.6-flash"), 429,
       "PROVIDER_RATE_LIMIT", "", true},
      {"server error", [&] { fake.scriptNext(FakeAiProvider::Scripted::serverError); }, body("anthropic", "claude-3-haiku"),
       502, "", "(500)", true},
      {"overloaded", [&] { fake.scriptNext(FakeAiProvider::Scripted::overloaded); }, body("gemini", "gemini-3.6-flash"), 502,
       "", "high demand (503)", true},
      {"not JSON", [&] { fake.scriptNext(FakeAiProvider::Scripted::notJson); }, body("deepseek", "deepseek-chat"), 502, "",
       "could not be read", true},
      {"no answer in time", [&] { fake.holdNext(FakeAiProvider::kChatCompletions); }, body("openai", "gpt-4o"), 504,
       "UPSTREAM_GATEWAY_TIMEOUT", "", true},
      {"unknown provider", [] {}, body("mistery", "x"), 400, "", "provider", false},
      {"a model that would leave the path", [] {}, body("gemini", "../../v1/other"), 400, "", "model", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.setUp();
    const std::size_t before = fake.requests().size();
    const auto [status, reply] = call(row.payload);
    EXPECT_EQ(status, row.status) << reply.dump();
    // An absent code reads as the empty string, so the rows with an empty code demand that none is
    // sent.
    EXPECT_EQ(reply.value("code", ""), row.code);
    // Fatal, because get<std::string>() below throws on a value that is not a string.
    ASSERT_TRUE(reply["error"].is_string()) << reply.dump();
    EXPECT_NE(reply["error"].get<std::string>().find(row.errorPart), std::string::npos) << reply.dump();
    EXPECT_EQ(reply.dump().find(kKey), std::string::npos) << "the provider's echo of the key never comes back";
    // Compares only whether the list grew, so it tells refused input from forwarded input without
    // fixing the number of requests.
    EXPECT_EQ(fake.requests().size() > before, row.reachesProvider);
    // Lets go of the request parked by the timeout row, so that it is not still held while the
    // next rows run.
    fake.releaseHeld();
  }
}

// Replies as each provider would send them, with counts at and past the ends of the 64-bit range and
// blocks of unexpected kinds: a count is added without overflow, stopping at the nearest end, and a
// reply whose parts cannot be read is the provider's fault (502), never the function's (500).
TEST_F(StrategyChatBackend, OddCountsAndBlocksInProviderRepliesAreReadSafely) {
  // This and the two builders below take the content and the usage as raw json, so a row can put a
  // number or a list where the dialect has text or an object.
  const auto anthropic = [](const json& content, const json& usage) {
    return json{{"id", "msg_x"}, {"type", "message"}, {"role", "assistant"}, {"content", content}, {"usage", usage}}.dump();
  };
  const auto textBlock = json::array({{{"type", "text"}, {"text", "ok"}}});
  const auto openAi = [](const json& message, const json& usage) {
    return json{{"choices", json::array({{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}})}, {"usage", usage}}
        .dump();
  };
  const auto gemini = [](const json& parts, const json& usage) {
    return json{{"candidates", json::array({{{"content", {{"role", "model"}, {"parts", parts}}}}})}, {"usageMetadata", usage}}
        .dump();
  };
  struct Row {
    std::string what, provider, model, reply;
    int status;
    // Null stands for a reply without a readable count, which is kept apart from a count of zero.
    json tokens;  // for 200
  };
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  // Worked cases: 2^62 + 2^62 is 2^63, one past the largest signed value, so the sum stops at max;
  // min + -1 stops at min. The largest unsigned value is cut to max before 0 is added. 1e300 is
  // not an integer and is ignored, so 3 remains. An odd block alone leaves no text and gives 502,
  // but beside a good text block it is passed over and the reply counts.
  const std::vector<Row> rows{
      {"counts adding up past the range", "anthropic", "claude-3-haiku",
       anthropic(textBlock, {{"input_tokens", max}, {"output_tokens", 1}}), 200, max},
      {"counts adding up to the range's end", "anthropic", "claude-3-haiku",
       anthropic(textBlock, {{"input_tokens", max - 1}, {"output_tokens", 1}}), 200, max},
      {"two halves of the range", "anthropic", "claude-3-haiku",
       anthropic(textBlock, {{"input_tokens", std::int64_t{1} << 62}, {"output_tokens", std::int64_t{1} << 62}}), 200, max},
      {"counts adding up below the range", "anthropic", "claude-3-haiku",
       anthropic(textBlock, {{"input_tokens", min}, {"output_tokens", -1}}), 200, min},
      {"a count beyond the signed range", "anthropic", "claude-3-haiku",
       anthropic(textBlock, {{"input_tokens", std::numeric_limits<std::uint64_t>::max()}, {"output_tokens", 0}}), 200, max},
      {"ordinary counts", "anthropic", "claude-3-haiku", anthropic(textBlock, {{"input_tokens", 120}, {"output_tokens", 80}}),
       200, 200},
      {"a fractional count is none", "anthropic", "claude-3-haiku",
       anthropic(textBlock, {{"input_tokens", 1e300}, {"output_tokens", 3}}), 200, 3},
      {"no counts", "anthropic", "claude-3-haiku", anthropic(textBlock, json::object()), 200, nullptr},
      {"a block whose type is a number", "anthropic", "claude-3-haiku",
       anthropic(json::array({{{"type", 5}}}), {{"input_tokens", 1}}), 502, nullptr},
      {"a block whose type is a list", "anthropic", "claude-3-haiku",
       anthropic(json::array({{{"type", json::array({"text"})}, {"text", "ok"}}}), {{"input_tokens", 1}}), 502, nullptr},
      {"a block whose text is a number", "anthropic", "claude-3-haiku",
       anthropic(json::array({{{"type", "text"}, {"text", 5}}}), {{"input_tokens", 1}}), 502, nullptr},
      {"an odd block beside a text block", "anthropic", "claude-3-haiku",
       anthropic(json::array({{{"type", 5}}, {{"type", "text"}, {"text", "ok"}}}), {{"input_tokens", 2}}), 200, 2},
      {"a total beyond the signed range", "openai", "gpt-4o",
       openAi({{"role", "assistant"}, {"content", "ok"}}, {{"total_tokens", std::numeric_limits<std::uint64_t>::max()}}), 200,
       max},
      {"a total at the range's end", "openai", "gpt-4o", openAi({{"role", "assistant"}, {"content", "ok"}}, {{"total_tokens", max}}),
       200, max},
      {"a message that is a number", "openai", "gpt-4o", openAi(5, {{"total_tokens", 1}}), 502, nullptr},
      {"content that is a list", "openai", "gpt-4o", openAi({{"content", json::array({"ok"})}}, {{"total_tokens", 1}}), 502,
       nullptr},
      {"a gemini total at the range's end", "gemini", "gemini-3.6-flash",
       gemini(json::array({{{"text", "ok"}}}), {{"totalTokenCount", max}}), 200, max},
      {"a gemini part whose text is a number", "gemini", "gemini-3.6-flash",
       gemini(json::array({{{"text", 5}}}), {{"totalTokenCount", 1}}), 502, nullptr},
      {"gemini usage that is a list", "gemini", "gemini-3.6-flash", gemini(json::array({{{"text", "ok"}}}), json::array({1})),
       200, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = row.provider == "anthropic" ? FakeAiProvider::kMessages
                             : row.provider == "gemini"  ? FakeAiProvider::geminiPath(row.model)
                                                         : FakeAiProvider::kChatCompletions;
    // Scripts the raw body for this exact method and path, because setReply builds a well-formed
    // answer from a text and a count and could not carry these shapes. A wrong path here would
    // leave the script unused.
    fake.server().script("POST", path, testing::FaultReply{200, row.reply, {{"Content-Type", "application/json"}}});
    const auto [status, reply] = call(body(row.provider, row.model));
    // Fatal, so the first wrong status ends the test. Past this point status equals the row's, and
    // it can choose which fields to check.
    ASSERT_EQ(status, row.status) << reply.dump();
    if (status == 200) {
      EXPECT_EQ(reply["text"], "ok");
      EXPECT_EQ(reply["tokenCount"], row.tokens) << reply.dump();
    } else {
      // One fixed sentence for every unreadable reply, so no part of the provider's body is quoted
      // to the caller.
      EXPECT_EQ(reply["error"], "The AI provider's reply could not be read") << reply.dump();
    }
  }
}

TEST_F(StrategyChatBackend, AnOversizePromptIsRefusedBeforeTheProvider) {
  json payload = body("openai", "gpt-4o");
  // Index 1 is the user's turn; the greeting at index 0 would not be sent on. The text is 307200
  // characters long.
  payload["history"][1]["text"] = std::string(300 * 1024, 'x');
  const auto [status, reply] = call(payload);
  EXPECT_EQ(status, 413);
  EXPECT_EQ(reply["code"], "PAYLOAD_TOO_LARGE");
  EXPECT_TRUE(fake.requests().empty());
}

// A missing sign-in and a missing key both answer 401, so the code is what lets the client ask for
// the right one of the two.
TEST_F(StrategyChatBackend, OnlySignedInCallersMayUseIt) {
  const auto [status, reply] = call(body("openai", "gpt-4o"), {}, false);
  EXPECT_EQ(status, 401);
  EXPECT_NE(reply.value("code", ""), "BYOK_KEY_REQUIRED") << "a missing sign-in is not a missing key";
  EXPECT_TRUE(fake.requests().empty());
}

// The url argument sends this call to the standing backend and not to the process started in
// SetUp. The session is valid there because that is where it was signed up.
TEST_F(StrategyChatBackend, AProviderWithoutAnAddressIsNotCalled) {
  // The fixture's own server has no address for the self-hosted provider.
  const auto [status, reply] = call(body("custom", "my-local-model"), backend.url);
  EXPECT_EQ(status, 503);
  EXPECT_NE(reply["error"].get<std::string>().find("no address"), std::string::npos);
}

// Three calls in a row give 403, 200 and 502. The first reply echoes the key, so the provider's
// own text is one of the ways it could have reached the log.
TEST_F(StrategyChatBackend, TheKeyIsInNoLogLine) {
  fake.scriptNext(FakeAiProvider::Scripted::refusedKeyEchoed);
  call(body("openai", "gpt-4o"));
  call(body("gemini", "gemini-3.6-flash"));
  fake.scriptNext(FakeAiProvider::Scripted::serverError);
  call(body("anthropic", "claude-3-haiku"));
  // The server logs each request once it has answered it.
  EXPECT_TRUE(server->waitForLog("POST /functions/v1/strategy-chat 502")) << server->log();
  const std::string log = server->log();
  EXPECT_NE(log.find("POST /functions/v1/strategy-chat 200"), std::string::npos) << log;
  EXPECT_EQ(log.find(kKey), std::string::npos) << log;
  // The key's opening characters are searched for as well, so a shortened form of it in the log
  // also fails.
  EXPECT_EQ(log.find("sk-test"), std::string::npos) << log;
}

// The client's side of the same table: each answer becomes its exception member, and a gemini model
// that is gone or overloaded is sent once more with a stable one, each fallback at most once.
TEST_F(StrategyChatBackend, TheRepositoryRaisesOneMemberPerAnswerAndFallsBackOnce) {
  SupabaseClientOptions options = backend.options();
  // Only the fixture's server knows the fake's address, so the client is pointed there while the
  // other options stay those of the backend.
  options.url = server->url();
  testing::GatewayHarness h(options);
  h.client->setSession(AuthSession::fromJson(session, h.loop.now()));
  AiStrategyRepository repository(h.gateway);
  const std::vector<AiStrategyRepository::ChatTurn> history{{"user", "EMA 9/21 cross with RSI filter"}};
  // Runs one chat request to its end. The key is optional, so the case of a user who has stored
  // none can be asked for too.
  auto ask = [&](const std::string& model, const std::optional<std::string>& key, const std::string& provider) {
    return h.await<Json>([&](Completion<Json> done) { repository.sendChatActivity(history, model, key, provider, "en", done); });
  };
  // Turns an outcome into one comparable string by rethrowing its error. An app exception gives
  // its type name and a provider failure its kind, with the provider's status where there is one.
  auto typeOf = [](const Outcome<Json>& r) -> std::string {
    if (r) return "success";
    try {
      std::rethrow_exception(r.error());
    } catch (const AppException& e) {
      return e.typeName();
    } catch (const AiProviderFailure& e) {
      // What the backend said of the provider, for the chat to say in the user's language.
      switch (e.kind()) {
        case AiProviderFailure::Kind::providerStatus: return "provider status " + std::to_string(e.providerStatus());
        case AiProviderFailure::Kind::unreadable: return std::string("provider reply unreadable");
        case AiProviderFailure::Kind::timedOut: return std::string("provider too slow");
        case AiProviderFailure::Kind::unreachable: return std::string("provider unreachable");
        case AiProviderFailure::Kind::paused: return std::string("provider paused");
      }
      return std::string("provider");
    } catch (...) {
      return "other";
    }
  };
  fake.setReply("plain reply", 12);
  const auto ok = ask("gpt-4o", std::string(kKey), "openai");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value()["text"], "plain reply");
  EXPECT_EQ(ok.value()["tokenCount"], 12);

  // The backend's 401 for a missing key reaches the app as the same exception as a missing
  // sign-in.
  EXPECT_EQ(typeOf(ask("gpt-4o", std::nullopt, "openai")), "UnauthenticatedException");
  fake.scriptNext(FakeAiProvider::Scripted::refusedKeyEchoed);
  EXPECT_EQ(typeOf(ask("gpt-4o", std::string(kKey), "openai")), "PermissionException");
  fake.scriptNext(FakeAiProvider::Scripted::rateLimited);
  EXPECT_EQ(typeOf(ask("gpt-4o", std::string(kKey), "openai")), "AiBurstRateLimitException");
  fake.scriptNext(FakeAiProvider::Scripted::serverError);
  // The number is the provider's own 500, not the 502 that the function answers with.
  EXPECT_EQ(typeOf(ask("claude-3-haiku", std::string(kKey), "anthropic")), "provider status 500");
  fake.holdNext(FakeAiProvider::kChatCompletions);
  EXPECT_EQ(typeOf(ask("gpt-4o", std::string(kKey), "openai")), "provider too slow");
  fake.releaseHeld();

  // Overloaded twice: one resend with the fallback model after 1.5 s, then the failure.
  fake.scriptNext(FakeAiProvider::Scripted::overloaded);
  fake.scriptNext(FakeAiProvider::Scripted::overloaded);
  const std::size_t before = fake.requests().size();
  // Receives the time the client waited between the two requests. The exact comparison at the end
  // holds because the harness steps the loop's clock itself.
  Duration paused{};
  const auto busy = h.await<Json>(
      [&](Completion<Json> done) { repository.sendChatActivity(history, "gemini-1.5-pro", std::string(kKey), "gemini", "en", done); },
      &paused);
  EXPECT_FALSE(busy);
  const auto requests = fake.requests();
  // Exactly two requests, so there is no third try. The requested gemini-1.5-pro goes out as
  // gemini-3.6-flash, and its fallback is gemini-2.5-flash.
  ASSERT_EQ(requests.size(), before + 2);
  EXPECT_EQ(requests[before].path, FakeAiProvider::geminiPath("gemini-3.6-flash")) << "the legacy id is mapped";
  EXPECT_EQ(requests[before + 1].path, FakeAiProvider::geminiPath("gemini-2.5-flash"));
  EXPECT_EQ(paused, milliseconds(1500));
}

// An https address may name any host, while http is accepted for the loopback host only, as the
// key would otherwise cross the network in plain text.
TEST(StrategyChatSettings, ProviderAddressesMustBeSecureOrLoopback) {
  struct Row {
    std::string assignment;
    bool accepted;
  };
  // The host 127.0.0.1.example.test merely begins like the loopback address, so a prefix
  // comparison would wrongly let it in. An unknown provider name is refused even with https, and
  // so is an assignment without "=".
  const std::vector<Row> rows{{"openai=https://proxy.example.test/v1", true},
                              {"custom=http://127.0.0.1:8080", true},
                              {"custom=http://localhost:11434", true},
                              {"custom=http://[::1]:9000", true},
                              {"custom=http://models.example.test", false},
                              {"custom=http://127.0.0.1.example.test", false},
                              {"custom=ftp://127.0.0.1", false},
                              {"nobody=https://example.test", false},
                              {"openai", false}};
  for (const Row& row : rows) {
    // Fresh defaults for each row, so an address accepted earlier cannot influence a later one.
    backend::AiSettings s = backend::AiSettings::defaults();
    std::string problem;
    EXPECT_EQ(s.setBaseUrl(row.assignment, problem), row.accepted) << row.assignment;
  }
}

// A recognised key shape keeps its prefix and loses the rest, up to the first character that
// cannot belong to it: the comma after the second key stays. In "task-list" the letters "sk-"
// stand inside a word, and "sk-a" is too short to be a key. The caller's own key, given as the
// second argument, is masked whole whatever its shape, and the "!" after it is kept.
TEST(StrategyChatSettings, KeyShapesAreMaskedInProviderTexts) {
  EXPECT_EQ(backend::maskKeys("bad key sk-proj-abcdef1234567890 here", ""), "bad key sk-*** here");
  EXPECT_EQ(backend::maskKeys("AIzaSyA1234567890abcdefghij, gsk_abcdefghijkl", ""), "AIza***, gsk_***");
  EXPECT_EQ(backend::maskKeys("task-list sk-a", ""), "task-list sk-a") << "short look-alikes stay";
  EXPECT_EQ(backend::maskKeys("key=my-own-secret-key!", "my-own-secret-key"), "key=***!");
}

}  // namespace
}  // namespace zedevid
