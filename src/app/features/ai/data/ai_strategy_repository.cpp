/*
 * Sends the strategy chat to the backend function and turns its many failure forms into typed
 * exceptions, reads and watches a strategy's AI logs, and passes key mirroring and manager changes
 * to backend procedures. A chat request may re-enter `sendChat` with another Gemini model; a bit
 * mask carried along limits each substitute to one try, and `done` travels with the request until
 * a final answer. Pending callbacks use `this`, so the repository has to outlive them.
 */
#include "app/features/ai/data/ai_strategy_repository.h"

#include <cctype>

#include "domain/core/exceptions/app_exception.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"

namespace zedevid {

namespace {

constexpr const char* kRepositoryTag = "AiStrategyRepository";
// Bits of `fallbacksTried`: 3 means both substitutes were used.
constexpr int kTriedStable = 1;
constexpr int kTriedFallback = 2;

// Replaces older model names before sending: "gemini-1.5-pro" becomes the stable model,
// "gemini-2.5-flash" passes unchanged. "gemini-flash" must match exactly, so longer names that
// start with it are kept.
std::string legacyMapped(const std::string& model) {
  if (contains(model, "gemini-2.0") || contains(model, "gemini-1.5") || model == "gemini-flash") {
    return AiStrategyRepository::kStableGemini;
  }
  return model;
}

// Wraps a default-constructed `E` without a throw, so `E` needs a default constructor.
template <typename E>
std::exception_ptr raised() {
  return std::make_exception_ptr(E());
}

std::string lowerCase(std::string text) {
  // `std::tolower` is undefined for negative values other than EOF, hence the cast for bytes above
  // 0x7F.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void AiStrategyRepository::sendChatActivity(const std::vector<ChatTurn>& history, const std::string& model,
                                            const std::optional<std::string>& key, const std::string& provider,
                                            const std::optional<std::string>& locale, Completion<Json> done) {
  // The model goes in twice: once as the one to send, which retries replace, and once as the
  // caller's choice, which stays the same through all retries. The mask starts at 0.
  sendChat(history, model, key, provider, locale, model, 0, std::move(done));
}

void AiStrategyRepository::sendChat(std::vector<ChatTurn> history, std::string model, std::optional<std::string> key,
                                    std::string provider, std::optional<std::string> locale, std::string callerModel,
                                    int fallbacksTried, Completion<Json> done) {
  const std::string effective = legacyMapped(model);
  Json turns = Json::array();
  for (const ChatTurn& t : history) turns.push_back(Json{{"role", t.role}, {"text", t.text}});
  Json body = Json::object();
  body["history"] = turns;
  // A missing key is sent as an explicit null, while a missing locale is left out altogether.
  body["apiKey"] = key ? Json(*key) : Json();
  body["aiModel"] = effective;
  body["provider"] = provider;
  body["mode"] = "generator";
  if (locale) body["locale"] = *locale;
  // The callback is mutable because a retry moves `history` and `done` out of it; each path that
  // does so returns at once.
  gateway_.invokeFunction(
      "strategy-chat", body,
      [this, history = std::move(history), key, locale, provider, callerModel, effective, fallbacksTried,
       done = std::move(done)](Outcome<FunctionResponse> reply) mutable {
        if (reply) {
          const Json& data = reply.value().data;
          // A reply without "text" counts as a failure even though the call itself succeeded.
          if (data.is_object() && data.contains("text")) return done(Outcome<Json>::success(data));
          return done(Outcome<Json>::failure(std::make_exception_ptr(AiProviderFailure(AiProviderFailure::Kind::unreadable))));
        }
        std::optional<int> functionStatus;
        std::string functionBody;
        // Rethrown to sort the failure by type. Only a functions error with an HTTP status goes on
        // to the body checks below; the other paths answer and return.
        try {
          std::rethrow_exception(reply.error());
        } catch (const BackendException& e) {
          // Tested before the service and status, so a paused host is reported as such whichever
          // service raised it.
          if (e.isHostPaused()) {
            return done(Outcome<Json>::failure(std::make_exception_ptr(AiProviderFailure(AiProviderFailure::Kind::paused))));
          }
          if (e.service() != BackendService::functions || !e.httpStatus()) {
            return done(Outcome<Json>::failure(raised<UnavailableException>()));
          }
          functionStatus = e.httpStatus();
          functionBody = e.body();
        } catch (const AppException&) {
          // Already an application exception, so it is passed on unchanged.
          return done(Outcome<Json>::failure(reply.error()));
        } catch (...) {
          return done(Outcome<Json>::failure(raised<UnavailableException>()));
        }
        const int status = *functionStatus;
        Json details;
        // A body that is not JSON is no failure of its own: the details become null, the code
        // stays empty and the status alone decides.
        try {
          details = decodeJson(functionBody);
        } catch (...) {
          details = Json();
        }
        const std::string code = details.is_object() && details.contains("code") && details["code"].is_string()
                                     ? details["code"].get<std::string>()
                                     : std::string();
        // Either the code or the status is enough, and the first match wins: PROVIDER_RATE_LIMIT
        // with status 500 is still a rate limit. These checks stand before the retries, so
        // sign-in, permission, limit, timeout and size failures do not cause another request.
        if (code == "BYOK_KEY_REQUIRED" || status == 401) return done(Outcome<Json>::failure(raised<UnauthenticatedException>()));
        if (code == "PROVIDER_AUTH_INVALID" || status == 403) return done(Outcome<Json>::failure(raised<PermissionException>()));
        if (code == "PROVIDER_RATE_LIMIT" || status == 429) {
          return done(Outcome<Json>::failure(std::make_exception_ptr(AiBurstRateLimitException(0))));
        }
        if (code == "UPSTREAM_GATEWAY_TIMEOUT" || status == 504) {
          return done(Outcome<Json>::failure(std::make_exception_ptr(AiProviderFailure(AiProviderFailure::Kind::timedOut))));
        }
        if (code == "PAYLOAD_TOO_LARGE") return done(Outcome<Json>::failure(raised<InvalidArgumentException>()));
        // Without an error text the status is put into the message, and the word checks below then
        // read it: an unreadable body with 502 gives "AI call error (502)", which ends as
        // unavailable.
        std::string message = details.is_object() && details.contains("error") && details["error"].is_string()
                                  ? details["error"].get<std::string>()
                                  : "AI call error (" + std::to_string(status) + ")";
        const std::string l = lowerCase(message);
        // Looks at the caller's model rather than the one just sent, so the answer stays the same
        // across retries.
        const bool gemini = provider == "gemini" || contains(callerModel, "gemini");
        const bool gone = contains(l, "no longer available") || contains(l, "not found") || contains(l, "does not exist") ||
                          contains(l, "deprecated");
        // Skipped when the stable model is the one that failed or was already tried. Together with
        // the overload retry this allows at most three requests: a missing model goes to the
        // stable one (mask 1), an overloaded stable one to the fallback (mask 3), and the next
        // failure is reported.
        if (gemini && gone && effective != kStableGemini && !(fallbacksTried & kTriedStable)) {
          AppLog::w("AiStrategyRepository: Model " + effective + " unavailable (" + message +
                        "). Automatically retrying with gemini-3.6-flash...",
                    kRepositoryTag);
          return sendChat(std::move(history), kStableGemini, key, "gemini", locale, callerModel,
                          fallbacksTried | kTriedStable, std::move(done));
        }
        // Judged by the message, since the provider's own status may only appear in the text.
        // "unavailable" alone is too vague and needs "server error" or "status" beside it.
        const bool overloaded = contains(l, "503") || contains(l, "high demand") || contains(l, "spikes in demand") ||
                                (contains(l, "unavailable") && (contains(l, "server error") || contains(l, "status")));
        if (gemini && overloaded && effective != kFallbackGemini && !(fallbacksTried & kTriedFallback)) {
          AppLog::w("AiStrategyRepository: Model " + effective + " high demand (" + message +
                        "). Retrying with gemini-2.5-flash in 1.5s...",
                    kRepositoryTag);
          // The wait is a scheduled task, so the loop keeps running; `done` stays unanswered until
          // the retry ends.
          gateway_.eventLoop().schedule(
              milliseconds(1500), [this, history = std::move(history), key, locale, callerModel, fallbacksTried,
                                   done = std::move(done)]() mutable {
                sendChat(std::move(history), kFallbackGemini, key, "gemini", locale, callerModel,
                         fallbacksTried | kTriedFallback, std::move(done));
              });
          return;
        }
        // The backend's words about the provider ("AI provider error (500): ...", "... could not be
        // read", "... could not be reached") become their kinds; the chat says them in the user's language.
        if (status >= 500) {
          // Compiled once and matched against the message in its original case. "AI provider error
          // (529): busy" gives the code 529; exactly three digits keep `stoi` from failing. For
          // Gemini a 503 in the text first goes through the overload retry above, if that is still
          // open.
          static const Regex providerStatus("^AI provider error \\((\\d{3})\\)");
          if (const auto m = providerStatus.firstMatch(message)) {
            const int providerCode = std::stoi(std::string(m->group(1)));
            return done(Outcome<Json>::failure(
                std::make_exception_ptr(AiProviderFailure(AiProviderFailure::Kind::providerStatus, providerCode))));
          }
          if (contains(l, "could not be read")) {
            return done(Outcome<Json>::failure(std::make_exception_ptr(AiProviderFailure(AiProviderFailure::Kind::unreadable))));
          }
          if (contains(l, "could not be reached")) {
            return done(Outcome<Json>::failure(std::make_exception_ptr(AiProviderFailure(AiProviderFailure::Kind::unreachable))));
          }
        }
        // Server errors that say no more than their number become unavailable; those with other
        // words keep their message below.
        if (status >= 500 && (message.empty() || contains(message, "500") || contains(message, "502") || contains(message, "503"))) {
          return done(Outcome<Json>::failure(raised<UnavailableException>()));
        }
        // 11 is the length of "Exception: ", so "Exception: bad model" becomes "bad model". Only
        // the first occurrence is cut.
        if (const auto at = message.find("Exception: "); at != std::string::npos) message.erase(at, 11);
        done(Outcome<Json>::failure(std::make_exception_ptr(GeneralException(message))));
      },
      kChatTimeout, outside_);
}

void AiStrategyRepository::fetchAiLogs(const std::string& strategyId, Completion<std::vector<AiStrategyLog>> done) {
  // No strategy to ask about: answers an empty list at once, without a query.
  if (strategyId.empty() || strategyId == "none") return done(Outcome<std::vector<AiStrategyLog>>::success({}));
  // The row mapper gets the loop rather than `this`; it needs only the current time.
  EventLoop* loop = &gateway_.eventLoop();
  const auto query = SupabaseQuery()
                         .withFilter({"strategy_id", FilterType::equals, strategyId})
                         .withOrder({"created_at", false})
                         .withLimit(kLogLimit);
  gateway_.select<AiStrategyLog>([loop](const Json& row) { return AiStrategyLog::fromMap(row, loop->now()); },
                                 "ai_strategy_logs", query, std::move(done));
}

StreamSubscription AiStrategyRepository::watchAiLogs(const std::string& strategyId,
                                                    std::function<void(std::vector<AiStrategyLog>)> onData,
                                                    std::function<void(std::exception_ptr)> onError) {
  // The table stream keeps its own newest rows over all of the user's strategies, so it only says
  // that something changed; the rows come from a read that the backend filters by strategy, so a
  // busy strategy never pushes another's rows out of the newest 50.
  const auto newest = SupabaseQuery().withOrder({"created_at", false}).withLimit(1);
  // The streamed rows are ignored and each event starts a fresh read. A failed read is logged and
  // reported but does not cancel the subscription; the stream's own errors go to the same
  // `onError`. `onData` is called unchecked, so it must be set.
  return gateway_.stream<Json>(
      [](const Json& row) { return row; }, "ai_strategy_logs", {"id"}, newest,
      [this, strategyId, onData, onError](std::vector<Json>) {
        fetchAiLogs(strategyId, [onData, onError](Outcome<std::vector<AiStrategyLog>> logs) {
          if (logs) return onData(std::move(logs).value());
          AppLog::w("Failed reading a strategy's AI logs", kRepositoryTag, errorText(logs.error()));
          if (onError) onError(logs.error());
        });
      },
      onError);
}

void AiStrategyRepository::mirrorAiKey(const std::string& provider, const std::string& key, Completion<Json> done) {
  gateway_.rpcScalar<Json>("mirror_ai_key", Json{{"p_provider", provider}, {"p_key", key}}, std::move(done));
}

void AiStrategyRepository::unmirrorAiKeys(const std::optional<std::string>& provider, Completion<Json> done) {
  // Without a provider the parameter is still sent, as an explicit null.
  gateway_.rpcScalar<Json>("unmirror_ai_keys", Json{{"p_provider", provider ? Json(*provider) : Json()}}, std::move(done));
}

void AiStrategyRepository::mergeAiManager(const std::string& strategyId, const Json& patch,
                                          Completion<AiManagerProfile> done) {
  gateway_.rpcScalar<Json>("merge_ai_manager", Json{{"p_strategy_id", strategyId}, {"p_patch", patch}},
                           [done = std::move(done)](Outcome<Json> stored) {
                             if (!stored) return done(Outcome<AiManagerProfile>::failure(stored.error()));
                             // Parsed into an optional so that the success call stands outside the
                             // try: an exception thrown by `done` would otherwise be caught here
                             // and answered a second time as a parse failure.
                             std::optional<AiManagerProfile> profile;
                             try {
                               profile = AiManagerProfile::fromMap(stored.value());
                             } catch (...) {
                               return done(Outcome<AiManagerProfile>::failure(std::current_exception()));
                             }
                             done(Outcome<AiManagerProfile>::success(std::move(*profile)));
                           });
}

}  // namespace zedevid
