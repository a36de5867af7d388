#pragma once

// The backend access of the AI features: the "strategy-chat" function, which forwards a conversation
// to the user's AI provider with the user's own key, the newest rows of a strategy's AI manager
// log, and the per-key writes of a strategy's AI manager settings. Chat failures arrive as the application's exception members; log reads pass the gateway's
// failure on, and a row that cannot be read fails the read that carries it. Loop thread only.

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/features/strategies/domain/ai_strategy_log.h"
#include "domain/models/ai/ai_manager_profile.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

// What the backend reported about the AI provider itself, so that the chat can say it in the
// user's language: an error status of the provider's, a reply it could not read, no answer within
// its limit, or no way to reach it; or that the window's HTTP client holds requests to it back for
// a while after failures in a row (`paused`, reported at once without a request).
class AiProviderFailure : public std::exception {
 public:
  enum class Kind { providerStatus, unreadable, timedOut, unreachable, paused };
  AiProviderFailure(Kind kind, int providerStatus = 0) : kind_(kind), providerStatus_(providerStatus) {}
  Kind kind() const { return kind_; }
  // The provider's HTTP status for `providerStatus`, else 0.
  int providerStatus() const { return providerStatus_; }
  const char* what() const noexcept override { return "AI provider failure"; }

 private:
  Kind kind_;
  int providerStatus_;
};

class AiStrategyRepository {
 public:
  static constexpr std::int64_t kLogLimit = 50;

  // The backend gives up on the provider after 90 s; the client waits a little longer for its answer.
  static constexpr Duration kChatTimeout = seconds(100);
  static constexpr const char* kStableGemini = "gemini-3.6-flash";
  static constexpr const char* kFallbackGemini = "gemini-2.5-flash";

  // `outside`: what the chat function's requests go through; the window gives its HTTP client, so
  // the call to the AI provider takes its interceptors, breaker per host and error telemetry.
  explicit AiStrategyRepository(SupabaseService& gateway, HttpRequester* outside = nullptr)
      : gateway_(gateway), outside_(outside) {}

  struct ChatTurn {
    std::string role;  // "user" or "model"
    std::string text;
  };

  // The reply object (its "text" the generated text, "tokenCount" when the provider counted), or
  // {"text": "Error: Invalid response format from strategy-chat"} for a reply of another form.
  // Failures: UnauthenticatedException (no key), PermissionException (key refused),
  // AiBurstRateLimitException, DeadlineExceededException, InvalidArgumentException (too large),
  // UnavailableException, GeneralException with the provider's text. A gemini model that is gone
  // or overloaded is sent once more with a stable one; each fallback at most once per request.
  void sendChatActivity(const std::vector<ChatTurn>& history, const std::string& model, const std::optional<std::string>& key,
                        const std::string& provider, const std::optional<std::string>& locale, Completion<Json> done);

  // The newest 50 rows of the strategy, newest first. An empty id or "none" answers an empty list
  // without a request.
  void fetchAiLogs(const std::string& strategyId, Completion<std::vector<AiStrategyLog>> done);

  // The newest 50 rows of the strategy, newest first, read again on every change of the table: the
  // backend sends only this strategy's rows, so another strategy's busy log never pushes these out.
  // A read already running when the subscription ends may still answer: callers guard their state.
  [[nodiscard]] StreamSubscription watchAiLogs(const std::string& strategyId,
                                               std::function<void(std::vector<AiStrategyLog>)> onData,
                                               std::function<void(std::exception_ptr)> onError = nullptr);

  // The write-only backend copy of a provider key (`provider` its identifier, "openai"…), and its
  // removal (one provider, or all without one). Failures are the gateway's.
  void mirrorAiKey(const std::string& provider, const std::string& key, Completion<Json> done);
  void unmirrorAiKeys(const std::optional<std::string>& provider, Completion<Json> done);

  // Merges `patch` (snake-case settings, only the keys that change) into the strategy's stored AI
  // manager settings in one backend statement, and answers the stored settings. Another user's
  // strategy fails with the backend's permission error, a locked one with its lock refusal.
  void mergeAiManager(const std::string& strategyId, const Json& patch, Completion<AiManagerProfile> done);

 private:
  void sendChat(std::vector<ChatTurn> history, std::string model, std::optional<std::string> key, std::string provider,
                std::optional<std::string> locale, std::string callerModel, int fallbacksTried, Completion<Json> done);

  SupabaseService& gateway_;
  HttpRequester* outside_;
};

}  // namespace zedevid
