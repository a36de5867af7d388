#pragma once

// The "strategy-chat" edge function's parts without the listener: reading the request, the
// provider's request in its own dialect, reading the provider's reply, and the error answers. The
// caller's provider key travels only into the provider's auth header; it is never kept or logged, and
// any provider text passed back has it masked.

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace zedevid::backend {

// Where each provider is reached, and how long and how much the function waits for and takes.
struct AiSettings {
  // Provider identifier → base address (scheme, host, optional port and path prefix, no trailing "/").
  std::map<std::string, std::string> baseUrls;
  int timeoutSeconds = 90;
  std::size_t maxPromptBytes = 256 * 1024;
  std::size_t maxReplyBytes = 4 * 1024 * 1024;

  // The public hosts; "custom" and "rerove" have none until one is set.
  static AiSettings defaults();
  // "NAME=URL"; false (with the reason) for an unknown provider or an address that is neither https
  // nor plain http on loopback.
  bool setBaseUrl(const std::string& assignment, std::string& problem);
};

enum class AiDialect { openAiChat, anthropicMessages, geminiGenerate };

struct ChatTurn {
  std::string role;  // "user" or "model"
  std::string text;
};

struct ChatRequest {
  std::vector<ChatTurn> history;
  std::string apiKey;
  std::string model;
  std::string provider;
  std::string mode;
  std::optional<std::string> locale;
};

// A reply the function gives: status and JSON body.
struct FunctionAnswer {
  int status = 200;
  nlohmann::json body;
};

// The request read from the caller's body, or the 4xx answer that refuses it.
std::optional<ChatRequest> readChatRequest(const std::string& body, const AiSettings& settings,
                                           FunctionAnswer& refusal);

std::optional<AiDialect> dialectOf(const std::string& provider);

// The provider's request: address, headers (the key in its auth header) and JSON body.
struct UpstreamCall {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};
UpstreamCall buildUpstreamCall(const ChatRequest& request, AiDialect dialect, const std::string& baseUrl);

// What came back from the provider (or that nothing did).
struct UpstreamResult {
  bool reached = false;
  bool timedOut = false;
  bool tooLarge = false;
  int status = 0;
  std::string body;
};

// The function's answer to the provider's result.
FunctionAnswer answerOf(const UpstreamResult& result, AiDialect dialect, const std::string& apiKey);

// The system message of "generator" mode: what the strategy map looks like.
const std::string& generatorSystemMessage();

// `text` with the key and the common provider key shapes replaced by a mask.
std::string maskKeys(std::string text, const std::string& apiKey);

// Sends one POST and waits for the whole reply (libcurl; no redirects, http and https only).
UpstreamResult postUpstream(const UpstreamCall& call, const AiSettings& settings);

}  // namespace zedevid::backend
