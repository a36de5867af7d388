/*
 * Answers text generation requests in three JSON dialects from one shared reply text and token
 * count. The constructor ties each route to the same answering function, which checks the key,
 * then the body, then takes a queued fault if there is one, and otherwise builds the success body
 * of the dialect. The setters and the request handlers meet in one state object, guarded by its
 * mutex.
 */
#include "support/fakes/fake_ai_provider.h"

#include <nlohmann/json.hpp>

namespace zedevid::testing {

using nlohmann::json;

struct FakeAiProvider::State {
  std::mutex mutex;
  std::string text = "Here is your strategy.";
  int tokens = 321;
  std::deque<Scripted> script;

  // Takes the oldest queued fault off the queue, or returns nothing when the queue is empty. It
  // locks the mutex itself, and std::mutex is not recursive, so call it without holding the lock.
  std::optional<Scripted> nextFault() {
    std::lock_guard lock(mutex);
    if (script.empty()) return std::nullopt;
    const Scripted s = script.front();
    script.pop_front();
    return s;
  }
};

namespace {

enum class Dialect { openAi, anthropic, gemini };

std::optional<std::string> keyOf(const FakeServer::Request& r, Dialect d) {
  switch (d) {
    case Dialect::openAi: {
      const auto h = r.header("Authorization");
      // "Bearer " is 7 characters long, so a header of exactly that size has no key after the
      // prefix and counts as missing.
      if (!h || h->rfind("Bearer ", 0) != 0 || h->size() == 7) return std::nullopt;
      return h->substr(7);
    }
    case Dialect::anthropic:
      return r.header("x-api-key");
    case Dialect::gemini:
      return r.header("x-goog-api-key");
  }
  return std::nullopt;
}

FakeServer::Reply error(int status, const std::string& message, const std::string& kind) {
  return {status, json{{"error", {{"message", message}, {"type", kind}, {"code", status}}}}.dump()};
}

FakeServer::Reply answer(FakeAiProvider::State& s, const FakeServer::Request& r, Dialect d) {
  const auto key = keyOf(r, d);
  if (!key || key->empty()) return error(401, "No API key provided.", "invalid_request_error");
  if (!json::accept(r.body)) return error(400, "We could not parse the JSON body of your request.", "invalid_request_error");
  // The queue is touched only after the key and body checks, so a request refused by those leaves
  // the scripted fault in place for the next one.
  if (const auto fault = s.nextFault()) {
    switch (*fault) {
      case FakeAiProvider::Scripted::refusedKeyEchoed:
        return error(401, "Incorrect API key provided: " + *key + ". You can find your API key in your account.",
                     "invalid_request_error");
      case FakeAiProvider::Scripted::rateLimited:
        return error(429, "Rate limit reached for requests", "rate_limit_error");
      case FakeAiProvider::Scripted::serverError:
        return error(500, "The server had an error while processing your request.", "server_error");
      case FakeAiProvider::Scripted::overloaded:
        return error(503, "The model is overloaded due to high demand (503).", "overloaded_error");
      case FakeAiProvider::Scripted::notJson:
        return {200, "<html>upstream proxy error</html>", {{"Content-Type", "text/html"}}};
    }
  }
  std::string text;
  int tokens = 0;
  {
    // Text and count are copied under one lock, so a setReply at the same moment cannot pair a new
    // text with an old count.
    std::lock_guard lock(s.mutex);
    text = s.text;
    tokens = s.tokens;
  }
  json body;
  switch (d) {
    case Dialect::openAi:
      // The prompt share rounds down and the completion takes the rest, so the parts add up to the
      // total: 100 tokens are reported as 33 and 67.
      body = {{"id", "chatcmpl-fake"},
              {"object", "chat.completion"},
              {"choices", json::array({{{"index", 0}, {"message", {{"role", "assistant"}, {"content", text}}},
                                        {"finish_reason", "stop"}}})},
              {"usage", {{"prompt_tokens", tokens / 3}, {"completion_tokens", tokens - tokens / 3}, {"total_tokens", tokens}}}};
      break;
    case Dialect::anthropic:
      body = {{"id", "msg_fake"},
              {"type", "message"},
              {"role", "assistant"},
              {"content", json::array({{{"type", "text"}, {"text", text}}})},
              {"stop_reason", "end_turn"},
              {"usage", {{"input_tokens", tokens / 3}, {"output_tokens", tokens - tokens / 3}}}};
      break;
    case Dialect::gemini:
      body = {{"candidates", json::array({{{"content", {{"role", "model"}, {"parts", json::array({{{"text", text}}})}}},
                                           {"finishReason", "STOP"}}})},
              {"usageMetadata", {{"promptTokenCount", tokens / 3}, {"totalTokenCount", tokens}}}};
      break;
  }
  return {200, body.dump()};
}

}  // namespace

FakeAiProvider::FakeAiProvider() : state_(std::make_shared<State>()) {
  // Each handler holds its own shared pointer, so the state lives as long as any handler that may
  // still use it.
  auto s = state_;
  server_.route("POST", kChatCompletions, [s](const FakeServer::Request& r) { return answer(*s, r, Dialect::openAi); });
  server_.route("POST", kMessages, [s](const FakeServer::Request& r) { return answer(*s, r, Dialect::anthropic); });
  server_.route("POST", "/v1beta/models/*", [s](const FakeServer::Request& r) {
    // ":generateContent" has 16 characters. The size test comes first because the unsigned
    // subtraction would wrap around on a shorter path. A wrong method gets its 404 without using
    // up a scripted fault.
    if (r.path.size() < 16 || r.path.substr(r.path.size() - 16) != ":generateContent") {
      return error(404, "Method not found.", "not_found");
    }
    return answer(*s, r, Dialect::gemini);
  });
}

FakeAiProvider::~FakeAiProvider() = default;

void FakeAiProvider::setReply(std::string text, int tokens) {
  std::lock_guard lock(state_->mutex);
  state_->text = std::move(text);
  state_->tokens = tokens;
}

void FakeAiProvider::scriptNext(Scripted fault) {
  std::lock_guard lock(state_->mutex);
  state_->script.push_back(fault);
}

void FakeAiProvider::holdNext(const std::string& path) {
  // This goes to the server's script for one path, not to the queue in the state, which serves
  // whichever dialect asks next.
  server_.script("POST", path, FaultReply{200, json{{"choices", json::array()}}.dump(), {}, Fault::held});
}

}  // namespace zedevid::testing
