#pragma once

// A loopback stand-in for the AI providers' text generation, in the three dialects their public
// documents describe, on one `FakeServer`:
//
//   OpenAI-compatible chat completions  POST /v1/chat/completions, key in "Authorization: Bearer";
//                                       {"choices": [{"message": {"role": "assistant", "content"}}],
//                                        "usage": {"total_tokens"}}
//   Anthropic Messages                  POST /v1/messages, key in "x-api-key", "anthropic-version";
//                                       {"content": [{"type": "text", "text"}], "usage":
//                                        {"input_tokens", "output_tokens"}}
//   Gemini generateContent              POST /v1beta/models/<model>:generateContent, key in
//                                       "x-goog-api-key"; {"candidates": [{"content": {"parts":
//                                        [{"text"}]}}], "usageMetadata": {"totalTokenCount"}}
//
// Every dialect answers the same reply text (prose around a fenced strategy, say). Scripted answers
// replace the next replies in order, whatever the dialect: a refused key whose error text echoes the
// key, as some providers do, a rate limit, a server error, a body that is not JSON. A held reply is
// the server's own fault, scripted on one path. A request without a key is refused with 401.

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "support/fakes/fake_server.h"

namespace zedevid::testing {

class FakeAiProvider {
 public:
  static constexpr const char* kChatCompletions = "/v1/chat/completions";
  static constexpr const char* kMessages = "/v1/messages";
  static std::string geminiPath(const std::string& model) { return "/v1beta/models/" + model + ":generateContent"; }

  enum class Scripted { refusedKeyEchoed, rateLimited, serverError, overloaded, notJson };

  FakeAiProvider();
  ~FakeAiProvider();
  FakeAiProvider(const FakeAiProvider&) = delete;
  FakeAiProvider& operator=(const FakeAiProvider&) = delete;

  // http://127.0.0.1:<port>
  std::string url() const { return server_.url(); }
  FakeServer& server() { return server_; }

  // The text and token count of every successful reply from now on.
  void setReply(std::string text, int tokens = 321);
  // The next reply (after those scripted before) is this fault instead.
  void scriptNext(Scripted fault);
  // The next request to `path` waits until `releaseHeld` (or the server stops).
  void holdNext(const std::string& path);
  void releaseHeld() { server_.releaseHeld(); }

  std::vector<FakeServer::Request> requests() const { return server_.requests(); }

  struct State;

 private:
  std::shared_ptr<State> state_;
  FakeServer server_;
};

}  // namespace zedevid::testing
