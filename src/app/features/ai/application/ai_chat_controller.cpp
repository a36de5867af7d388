/*
 * Runs the AI chat: it keeps the message list, sends the user's text with the history to a
 * provider, and turns a strategy found in the reply into a saved one. sendMessage first tries to
 * convert a Pine script locally; on success importLocalStrategy saves it and no AI is asked.
 * Otherwise the answer comes back to onReply or onFailure, which append a message, lower loading_
 * and publish. Callbacks hold a weak pointer to alive_ and check it before using the controller,
 * and request_ marks which answer is still awaited. ChatSendGate separately limits how often a
 * message may be sent, with a countdown read from rate-limit notices.
 */
#include "app/features/ai/application/ai_chat_controller.h"

#include "app/core/errors/exception_text.h"
#include "app/features/strategies/application/ai_strategy_intake.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/ai/domain/ai_chat_texts.h"
#include "app/features/strategies/domain/strategy_rows.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"
#include "domain/import/pine_script_optimizer.h"
#include "domain/import/pine_script_transpiler.h"
#include "domain/logging/app_log.h"
#include "domain/logging/security_sanitizer.h"
#include "domain/models/ai/ai_model_catalog.h"

namespace zedevid {

namespace aict = ai_chat_texts;

namespace {

constexpr const char* kChatTag = "AiChatController";

// The lazy group grows until a closing brace is followed by the closing fence, so nested objects
// stay whole: in {"a":{"b":1}} the first closing brace is followed by another one, not the fence,
// and the match goes on.
const Regex& jsonBlockRegex() {
  static const Regex r("```json\\s*(\\{.*?\\})\\s*```", Regex::Options{false, false, true});
  return r;
}

// Tells a strategy from other JSON when the reply has no fence to mark it. One key is enough:
// {"name":"A"} passes, {"a":1} does not.
bool holdsStrategyKey(const Json& map) {
  for (const char* key : {"name", "indicatorSettings", "indicator_settings", "strategy_reasons", "strategyReasons"}) {
    if (map.contains(key)) return true;
  }
  return false;
}

std::string statusWord(StrategyStatus s) {
  switch (s) {
    case StrategyStatus::running: return "running";
    case StrategyStatus::paused: return "paused";
    case StrategyStatus::stopped: return "stopped";
  }
  return "stopped";
}

// Gives a string without its quotes and anything else as JSON text, so the number 7 becomes "7"
// and can serve as a map key.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Where a strategy the reply meant to give but that cannot be read begins: a json fence, else an
// opening brace before a strategy key. A reply cut off mid-JSON reads as prose otherwise.
std::optional<std::size_t> brokenStrategyStart(const std::string& reply) {
  if (const auto fence = reply.find("```json"); fence != std::string::npos) return fence;
  // The bare word "name" is not among these keys, although holdsStrategyKey accepts it. The list
  // order decides, not the position in the reply.
  for (const char* key : {"\"indicatorSettings\"", "\"indicator_settings\"", "\"strategy_reasons\"", "\"strategyReasons\""}) {
    const auto at = reply.find(key);
    if (at == std::string::npos) continue;
    // Searches backwards from the key for the nearest opening brace. In 'Sure:
    // {"name":"A","indicatorSettings":' that is position 6, so "Sure:" survives as prose.
    const auto brace = reply.rfind('{', at);
    if (brace != std::string::npos) return brace;
  }
  return std::nullopt;
}

}  // namespace

// The greeting already asks deps_ for the language and the time, so both language and loop must be
// set before construction.
AiChatController::AiChatController(AiChatDeps deps) : deps_(std::move(deps)) { messages_.push_back(greeting()); }

// The role "model" with the model "System" is the mark by which retranslate recognises the
// greeting in first place; change them together.
ChatMessage AiChatController::greeting() const {
  ChatMessage m;
  m.role = "model";
  m.text = std::string(aict::kGreeting.in(deps_.language()));
  m.timestamp = deps_.loop->now();
  m.model = "System";
  return m;
}

// The text is sanitized here, so callers can pass raw error text.
ChatMessage AiChatController::notice(std::string text) const {
  ChatMessage m;
  m.role = "model";
  m.text = SecuritySanitizer::sanitize(text);
  m.timestamp = deps_.loop->now();
  m.model = "System";
  return m;
}

void AiChatController::publish() { changes_.emit(0); }

// Rebuilds the greeting in the current language but keeps its first timestamp. Later messages stay
// in the language they were written in.
void AiChatController::retranslate() {
  if (!messages_.empty() && messages_.front().role == "model" && messages_.front().model == "System") {
    const DateTime at = messages_.front().timestamp;
    messages_.front() = greeting();
    messages_.front().timestamp = at;
    publish();
  }
}

// Picks the market by precedence: the active strategy's, then a non-empty workspace one, then
// EURUSD.
std::string AiChatController::fallbackMarket(const std::optional<StrategyByMarket>& active) const {
  if (active) return active->epic();
  if (deps_.workspaceEpic) {
    if (const auto epic = deps_.workspaceEpic(); epic && !epic->empty()) return *epic;
  }
  return "EURUSD";
}

// Returns the JSON to decode and the block to replace in the reply; for a fenced match the block
// includes the fences. Fenced JSON is not decoded here, so a syntax error in it surfaces in
// onReply as a failed save. Unfenced text must decode to an object with a strategy key, or it
// counts as prose.
std::optional<AiChatController::Candidate> AiChatController::findCandidate(const std::string& reply) {
  try {
    if (const auto m = jsonBlockRegex().firstMatch(reply)) {
      return Candidate{std::string(m->group(1)), std::string(m->group(0))};
    }
  } catch (const std::exception& e) {
    // A reply too tangled for the bounded search: look for the braces instead.
    AppLog::d(std::string("JSON block search skipped: ") + e.what(), kChatTag);
  }
  const auto first = reply.find('{');
  const auto last = reply.rfind('}');
  // Besides missing braces this rejects a closing brace that comes before the first opening one,
  // where the length below would wrap around.
  if (first == std::string::npos || last == std::string::npos || first >= last) return std::nullopt;
  const std::string text = reply.substr(first, last - first + 1);
  try {
    const Json decoded = decodeJson(text);
    if (decoded.is_object() && holdsStrategyKey(decoded)) return Candidate{text, text};
  } catch (const std::exception& e) {
    AppLog::d(std::string("JSON candidate parse skip: ") + e.what(), kChatTag);
  }
  return std::nullopt;
}

// Brings the reply's loose JSON into the shape handed to the intake. Most missing fields come from
// the active strategy or a default, while id and author_id are overwritten whatever the reply
// says. Camel-case keys are copied to their snake-case names and left in place.
Json AiChatController::completeMap(Json map, const std::optional<StrategyByMarket>& active, const std::string& fallbackMarket,
                                   const std::string& userId) {
  // Set without looking at the reply, so the model cannot point an update at another strategy; a
  // new strategy gets an empty id.
  map["id"] = active ? active->id() : std::string();
  const Json* markets = map.contains("recommended_markets") ? &map["recommended_markets"]
                        : map.contains("recommendedMarkets") ? &map["recommendedMarkets"]
                                                              : nullptr;
  if (markets && markets->is_array()) {
    // The list is built apart and assigned afterwards, since markets points into the map that the
    // assignment changes.
    Json list = Json::array();
    for (const Json& e : *markets) list.push_back(textOf(e));
    map["recommended_markets"] = list;
  }
  if (!map.contains("epic") && !map.contains("recommended_markets")) map["epic"] = fallbackMarket;
  if (!map.contains("resolutions")) {
    Json list = Json::array();
    if (active) {
      for (const Resolution r : active->resolutions()) list.push_back(std::string(enumName(r)));
    } else {
      list.push_back("MINUTE");
    }
    map["resolutions"] = list;
  }
  if (!map.contains("max_consecutive_loss")) map["max_consecutive_loss"] = active ? active->maxConsecutiveLoss() : 3;
  if (!map.contains("contract_size")) map["contract_size"] = active ? active->contractSize().toDouble() : 1.0;
  // The current user wins over the active strategy's owner; with neither the id is empty.
  map["author_id"] = !userId.empty() ? userId : active ? active->userId() : std::string();
  if (!map.contains("status")) map["status"] = active ? statusWord(active->status()) : "stopped";
  if (!map.contains("price_domain")) map["price_domain"] = active ? std::string(enumName(active->priceDomain())) : "mid";
  const Json* settings = map.contains("indicatorSettings")     ? &map["indicatorSettings"]
                         : map.contains("indicator_settings") ? &map["indicator_settings"]
                                                               : nullptr;
  if (settings) {
    // Settings may come as a list or as a map by id. A list [{"id":7}] becomes {"7":{"id":7}};
    // entries without an id are dropped, and of two with the same id the later one stays. A value
    // of any other kind ends as an empty map.
    Json byId = Json::object();
    if (settings->is_array()) {
      for (const Json& e : *settings) {
        if (e.is_object() && e.contains("id") && !e["id"].is_null()) byId[textOf(e["id"])] = e;
      }
    } else if (settings->is_object()) {
      byId = *settings;
    }
    for (auto& [id, setting] : byId.items()) {
      if (!setting.is_object()) continue;
      const Json* inputs = setting.contains("inputIndicators")    ? &setting["inputIndicators"]
                           : setting.contains("input_indicators") ? &setting["input_indicators"]
                                                                   : nullptr;
      if (inputs && inputs->is_array()) {
        // The same change one level down: inputs listed in an array are keyed by title, or by name
        // if there is no title. Inputs with neither are dropped.
        Json byTitle = Json::object();
        for (const Json& input : *inputs) {
          if (!input.is_object()) continue;
          const Json* title = input.contains("title") ? &input["title"] : input.contains("name") ? &input["name"] : nullptr;
          if (title && !title->is_null()) byTitle[textOf(*title)] = input;
        }
        setting["inputIndicators"] = byTitle;
      }
    }
    map["indicator_settings"] = byId;
  }
  // Copied out first: the map keeps its keys in a vector, which a new key may move.
  if (map.contains("triggerFunctions") && map["triggerFunctions"].is_array()) {
    Json v = map["triggerFunctions"];
    map["trigger_functions"] = std::move(v);
  }
  if (map.contains("aiManager")) {
    Json v = map["aiManager"];
    map["ai_manager"] = std::move(v);
  }
  if (map.contains("strategyReasons") && map["strategyReasons"].is_array()) {
    Json v = map["strategyReasons"];
    map["strategy_reasons"] = std::move(v);
  }
  if (map.contains("direction")) {
    // The top-level direction wins over one already inside properties. Properties that are not an
    // object are replaced by a fresh one.
    Json properties = map.contains("properties") && map["properties"].is_object() ? Json(map["properties"]) : Json::object();
    properties["direction"] = map["direction"];
    map["properties"] = properties;
  }
  return map;
}

// Blank text, or a send while an answer is awaited, is dropped without a message. A Pine script
// that converts ends in importLocalStrategy; one that is refused still goes to the AI, after a
// notice with the reason.
void AiChatController::sendMessage(const std::string& typed, const std::string& model,
                                   const std::optional<StrategyByMarket>& active) {
  const std::string text(trim(typed));
  if (text.empty() || loading_) return;
  const Language language = deps_.language();
  const std::string userId = deps_.userId ? deps_.userId().value_or("") : std::string();

  const std::string script = PineScriptOptimizer::extractRawScript(text);
  const bool isPine = PineScriptOptimizer::isPineScript(text);
  std::optional<std::string> refusedReason;
  if (isPine) {
    PineScriptTranspileOptions options;
    if (!userId.empty()) options.userId = userId;
    options.epic = fallbackMarket(active);
    options.resolution = Resolution::MINUTE;
    if (active) options.strategyId = active->id();
    const auto converted = PineScriptTranspiler::tryTranspile(script, options);
    // Returns before the user's message is added, because importLocalStrategy adds it itself once
    // the result is known.
    if (converted.isSuccess()) {
      return importLocalStrategy(*converted.strategy(), text, active, converted.untranslated());
    }
    refusedReason = converted.reason();
  }

  ChatMessage user;
  user.role = "user";
  user.text = text;
  user.timestamp = deps_.loop->now();
  messages_.push_back(user);
  if (refusedReason) {
    // The converter's reason is a sentence of its own ("The script uses a loop (for or while).").
    std::string reason(trim(*refusedReason));
    if (!reason.empty() && reason.back() != '.') reason += '.';
    messages_.push_back(notice(std::string(aict::kPineRefused.in(language)) + reason +
                               std::string(aict::kPineRefusedEnd.in(language))));
  }
  // Raised before publish, so listeners already see the chat as busy. It stays up until the answer
  // has been handled or cancelled.
  loading_ = true;
  publish();

  // Model and key: the chosen model's provider, else the active provider's (or the first stored)
  // first catalogue model.
  std::string effectiveModel = model;
  AiProviderType provider = AiModelCatalog::deduceProvider(model);
  const AiKeysView keys = deps_.keys ? deps_.keys() : AiKeysView{};
  auto keyOf = [&keys](AiProviderType p) -> std::optional<std::string> {
    for (const auto& [q, k] : keys.keys) {
      if (q == p) return k;
    }
    return std::nullopt;
  };
  std::optional<std::string> key = keyOf(provider);
  // A blank key counts as missing. The fallback then replaces model, key and provider together, so
  // that the key matches the provider it is sent to.
  if ((!key || trim(*key).empty()) && !keys.keys.empty()) {
    // The active provider is used if it has an entry among the stored keys, otherwise the first
    // stored one.
    const AiProviderType fallback = keyOf(keys.activeProvider) ? keys.activeProvider : keys.keys.front().first;
    const auto models = AiModelCatalog::getModelsForProvider(fallback);
    if (!models.empty()) {
      effectiveModel = models.front().id();
      key = keyOf(fallback);
      provider = fallback;
    }
  }

  std::vector<AiStrategyRepository::ChatTurn> history;
  for (const ChatMessage& m : messages_) history.push_back({m.role, m.text});
  // The notice about the refused script is for the user, not the AI.
  if (refusedReason) history.erase(history.end() - 1);
  const std::string locale(languageCode(language));
  if (isPine) {
    const auto optimised = PineScriptOptimizer::optimize(script);
    // The last turn is the user's again, now that the notice is gone. This and the additions below
    // change the history copy; messages_ keeps what the user typed.
    history.back().text = optimised.buildPrompt(locale);
  }
  const char* directive = language == Language::ru ? aict::kDirectiveRu
                          : language == Language::fr ? aict::kDirectiveFr
                                                     : aict::kDirectiveEn;
  if (active) {
    const Json full = active->toFullMap();
    Json summary = Json::object();
    summary["id"] = active->id();
    summary["name"] = active->name();
    // value() supplies an empty object or list for an absent key, so the summary has the same
    // shape for each strategy.
    summary["indicatorSettings"] = full.value("indicator_settings", Json::object());
    summary["properties"] = full.value("properties", Json::object());
    summary["strategy_reasons"] = full.value("strategy_reasons", Json::array());
    history.back().text += "\n\nCurrently active strategy configuration:\n" + encodeJson(summary) +
                           "\n\nIMPORTANT: If you suggest changes or updates, please output a complete updated strategy "
                           "JSON within ```json ... ``` matching this structure. Do NOT change the strategy ID (" +
                           active->id() + ").";
  }
  // Added after the script prompt and the strategy summary, so the directive ends the last turn.
  history.back().text += directive;

  const std::string providerName(enumName(provider));
  const std::uint64_t request = ++request_;
  deps_.sendChat(history, effectiveModel, key, providerName, locale,
                 [this, alive = std::weak_ptr<int>(alive_), model, active, providerName, request](Outcome<Json> reply) {
                   // The alive check must come first: the other two read members, which are gone
                   // if the controller is. A differing number means that the request was cancelled
                   // or a newer one was sent.
                   if (alive.expired() || request != request_ || !loading_) return;
                   if (!reply) return onFailure(reply.error(), providerName);
                   onReply(reply.value(), model, active);
                 });
}

// Looks for a strategy in the reply, completes it, passes it through the intake and saves it, then
// swaps its block in the text for the result. Failures before and after the save take the same
// route, so the prose around the block survives either way.
void AiChatController::onReply(Json reply, std::string model, std::optional<StrategyByMarket> active) {
  const Language language = deps_.language();
  std::string text = reply.contains("text") && reply["text"].is_string() ? reply["text"].get<std::string>()
                                                                          : std::string(aict::kNoText.in(language));
  ChatMessage out;
  out.role = "model";
  out.timestamp = deps_.loop->now();
  out.model = model;
  if (reply.contains("tokenCount") && reply["tokenCount"].is_number_integer()) out.tokenCount = reply["tokenCount"].get<std::int64_t>();

  // The common end of a handled reply: it lowers both flags before publishing, so listeners see
  // the message and an idle chat at once.
  auto finish = [this](ChatMessage message) {
    messages_.push_back(std::move(message));
    loading_ = false;
    saving_ = false;
    publish();
  };
  const auto candidate = findCandidate(text);
  if (!candidate) {
    if (const auto start = brokenStrategyStart(text)) {
      // The prose before it stays; the unreadable block gives way to the plain word that nothing was saved.
      std::string prose(trimRight(std::string_view(text).substr(0, *start)));
      out.text = (prose.empty() ? std::string() : prose + "\n") + std::string(aict::kNoValidStrategy.in(language));
      AppLog::w("AI reply held a strategy block that cannot be read; nothing saved", kChatTag);
      return finish(std::move(out));
    }
    out.text = text;
    return finish(std::move(out));
  }
  // Holds copies of the text and the candidate, since the save may answer after onReply has
  // returned. It turns "Here: {...} Bye" into "Here: ", the failure text and " Bye".
  auto saveFailed = [text, candidate, language, model, finish](ChatMessage message, const std::string& error) {
    AppLog::e("Error parsing or saving strategy JSON: " + error, kChatTag);
    std::string replaced = text;
    const std::string notice = std::string(aict::kSaveFailedStart.in(language)) + SecuritySanitizer::sanitize(error) +
                               std::string(aict::kSaveFailedEnd.in(language));
    // The block was cut from this same text, so find() has a match and replace() gets a valid
    // position.
    replaced.replace(replaced.find(candidate->block), candidate->block.size(), notice);
    message.text = replaced;
    finish(std::move(message));
  };
  Json map;
  try {
    map = decodeJson(candidate->json);
    if (map.is_array()) map = map.empty() ? Json() : map[0];
  } catch (const std::exception& e) {
    return saveFailed(std::move(out), e.what());
  }
  if (!map.is_object()) return saveFailed(std::move(out), "the reply holds no strategy object");
  const std::string userId = deps_.userId ? deps_.userId().value_or("") : std::string();
  map = completeMap(std::move(map), active, fallbackMarket(active), userId);
  const AiIntakeOutcome intake = AiStrategyIntake::prepare(std::move(map), active ? &*active : nullptr, userId);
  if (!intake.strategy) return saveFailed(std::move(out), intake.refusal());
  const bool update = active.has_value();
  // loading_ stays up too, so sendMessage refuses new text until finish has run.
  saving_ = true;
  publish();
  // The alive check stands before saveFailed and finish because both end in the controller's
  // members. The lambda is mutable so that out can be moved on.
  auto onSaved = [alive = std::weak_ptr<int>(alive_), out, text, candidate, language, update, saveFailed,
                  finish](Outcome<StrategyByMarket> saved) mutable {
               if (alive.expired()) return;
               if (!saved) return saveFailed(std::move(out), getExceptionString(saved.error(), language));
               const StrategyByMarket& s = saved.value();
               const std::string confirmation =
                   update ? std::string(aict::kUpdatedStart.in(language)) + s.name() + std::string(aict::kUpdatedEnd.in(language))
                          : std::string(aict::kCreatedStart.in(language)) + s.name() + std::string(aict::kCreatedEnd.in(language));
               std::string replaced = text;
               replaced.replace(replaced.find(candidate->block), candidate->block.size(), confirmation);
               out.text = replaced;
               out.strategyId = s.id();
               finish(std::move(out));
             };
  // An update keeps its name as it is; a new strategy goes through saveNew, which may rename it.
  if (update) return deps_.save(*intake.strategy, true, std::move(onSaved));
  saveNew(*intake.strategy, std::move(onSaved));
}

// Makes the name unique among the existing ones, then saves. If there is no source of names, or
// reading them fails, the strategy is still saved under its own name, so a naming problem does not
// lose the reply.
void AiChatController::saveNew(StrategyByMarket strategy, Completion<StrategyByMarket> done) {
  if (!deps_.strategyNames) return deps_.save(strategy, false, std::move(done));
  deps_.strategyNames([this, alive = std::weak_ptr<int>(alive_), strategy = std::move(strategy),
                       done = std::move(done)](Outcome<std::vector<std::string>> names) mutable {
    // done is not called in this case, as the chat it would report to no longer exists.
    if (alive.expired()) return;
    if (names) {
      const std::string unique = uniqueStrategyName(strategy.name(), names.value());
      if (unique != strategy.name()) {
        StrategyByMarketChanges changes;
        changes.name = unique;
        strategy = strategy.copyWith(changes);
      }
    } else {
      AppLog::w("Strategy names could not be read; the reply's name is kept", kChatTag);
    }
    deps_.save(strategy, false, std::move(done));
  });
}

// The user's message stays in the list, followed by the notice; both are part of the history on
// the next send.
void AiChatController::cancel() {
  if (!canCancel()) return;
  // The awaited reply now finds a newer number and is dropped.
  ++request_;
  loading_ = false;
  messages_.push_back(notice(std::string(aict::kCancelled.in(deps_.language()))));
  publish();
}

// Rethrows the stored error so that the catch clauses can sort it by type. They are tried from top
// to bottom, so a broader type must stay below the narrower ones. The result is a notice, after
// which the chat is idle again.
void AiChatController::onFailure(std::exception_ptr error, const std::string& provider) {
  const Language language = deps_.language();
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const AiProviderFailure& e) {
    switch (e.kind()) {
      case AiProviderFailure::Kind::providerStatus:
        // 503 gets its own wording; another status, such as 429, is shown as a number inside the
        // general sentence.
        text = e.providerStatus() == 503 ? std::string(aict::kHighDemand.in(language))
                                         : std::string(aict::kProviderStatusStart.in(language)) +
                                               std::to_string(e.providerStatus()) +
                                               std::string(aict::kProviderStatusEnd.in(language));
        break;
      case AiProviderFailure::Kind::unreadable: text = std::string(aict::kProviderUnreadable.in(language)); break;
      case AiProviderFailure::Kind::timedOut: text = std::string(aict::kProviderTimedOut.in(language)); break;
      case AiProviderFailure::Kind::unreachable: text = std::string(aict::kProviderUnreachable.in(language)); break;
      case AiProviderFailure::Kind::paused: text = std::string(aict::kProviderPaused.in(language)); break;
    }
    text = "⚠️ " + text;
  } catch (const DeadlineExceededException&) {
    // The backend itself gave no answer within the client's wait.
    text = "⚠️ " + std::string(aict::kProviderTimedOut.in(language));
  } catch (const AiBurstRateLimitException& e) {
    // The hourglass is more than decoration: ChatSendGate::onMessage looks for it, and for a
    // number followed by "s", to start its countdown.
    text = "⏳ " + (e.errorText() && !e.errorText()->empty() ? *e.errorText() : std::string(aict::kBurst.in(language)));
  } catch (const UnauthenticatedException&) {
    text = "⚠️ " + std::string(aict::kKeyRequiredStart.in(language)) +
           std::string(aiProviderLabel(aiProviderTypeFromString(provider))) + std::string(aict::kKeyRequiredEnd.in(language));
  } catch (const PermissionException&) {
    text = "⚠️ " + std::string(aict::kInvalidKey.in(language));
  } catch (const GeneralException& e) {
    const std::string message = e.toString();
    // Here the kind of error is known only from its text. The first match wins, so a message with
    // both "503" and "bad response" is reported as high demand.
    if (contains(message, "503") || contains(message, "high demand") || contains(message, "UNAVAILABLE")) {
      text = std::string(aict::kHighDemand.in(language));
    } else if (contains(message, "500") || contains(message, "bad response")) {
      text = std::string(aict::kServerError.in(language));
    } else if (contains(message, "API key not valid")) {
      text = std::string(aict::kInvalidKey.in(language));
    } else {
      text = message;
    }
    text = "⚠️ " + text;
  } catch (...) {
    text = "⚠️ " + getExceptionString(error, language);
  }
  AppLog::w("AI request failed: " + text, kChatTag);
  messages_.push_back(notice(text));
  loading_ = false;
  saving_ = false;
  publish();
}

// Saves a locally converted strategy through the same intake as an AI reply. The user's message is
// added when the outcome is known, directly before the notice or the confirmation, so the pair
// stays together.
void AiChatController::importLocalStrategy(const StrategyByMarket& strategy, const std::string& typed,
                                           const std::optional<StrategyByMarket>& edited,
                                           const std::vector<std::string>& leftOut) {
  const bool isUpdate = edited.has_value();
  const Language language = deps_.language();
  const std::string text(trim(typed));
  const std::string userId = deps_.userId ? deps_.userId().value_or("") : std::string();
  auto addUser = [this, text] {
    // Blank text leaves no empty bubble; the outcome then stands alone.
    if (text.empty()) return;
    ChatMessage user;
    user.role = "user";
    user.text = text;
    user.timestamp = deps_.loop->now();
    messages_.push_back(user);
  };
  auto failed = [this, addUser, language](const std::string& error) {
    AppLog::e("Failed to import local fast-path strategy: " + error, kChatTag);
    addUser();
    // The error goes in raw, as notice() sanitizes the whole text.
    messages_.push_back(notice("⚠️ " + std::string(aict::kSaveFailedStart.in(language)) + error +
                               std::string(aict::kSaveFailedEnd.in(language))));
    publish();
  };
  // An update over the edited strategy keeps what the intake keeps; the converter gave its id.
  const AiIntakeOutcome intake = AiStrategyIntake::prepare(strategy, isUpdate ? &*edited : nullptr, userId);
  if (!intake.strategy) return failed(intake.refusal());
  deps_.save(*intake.strategy, isUpdate,
             [this, alive = std::weak_ptr<int>(alive_), addUser, failed, language, leftOut](Outcome<StrategyByMarket> saved) {
    if (alive.expired()) return;
    if (!saved) return failed(getExceptionString(saved.error(), language));
    const StrategyByMarket& s = saved.value();
    addUser();
    ChatMessage m;
    m.role = "model";
    m.text = std::string(aict::kFastPathStart.in(language)) + s.name() + std::string(aict::kFastPathEnd.in(language));
    // Lists what the converter could not translate, one bullet a line, so the user learns that the
    // saved strategy is not the full script.
    if (!leftOut.empty()) {
      m.text += "\n\n" + std::string(aict::kFastPathLeftOut.in(language));
      for (const std::string& line : leftOut) m.text += "\n• " + line;
    }
    m.model = "Fast-Path (0 tokens)";
    m.strategyId = s.id();
    m.timestamp = deps_.loop->now();
    messages_.push_back(m);
    publish();
  });
}

// The scheduled task holds this, so a pending one must be cancelled before the gate goes.
ChatSendGate::~ChatSendGate() {
  if (timer_) loop_.cancel(*timer_);
}

// Busy during a countdown and for the first second after a send: 0.9 seconds later it still is, at
// exactly one second no longer.
bool ChatSendGate::busy() const {
  return countdown_ > 0 || (lastSend_ && loop_.now().difference(*lastSend_) < seconds(1));
}

// The time is noted only for an accepted send, so repeated refused tries do not prolong the wait.
bool ChatSendGate::accept() {
  if (busy()) return false;
  lastSend_ = loop_.now();
  return true;
}

// Reads the wait from a rate-limit notice: "⏳ retry in 30s" starts 30 seconds. Messages without
// the hourglass or such a number leave a running countdown alone.
void ChatSendGate::onMessage(const ChatMessage& message) {
  if (message.role != "model" || !contains(message.text, "⏳")) return;
  static const Regex wait("(\\d+)s");
  const auto m = wait.firstMatch(message.text);
  if (!m) return;
  const std::string digits(m->group(1));
  int n = 15;
  // At most six digits are parsed, so the value fits an int and stoi cannot overflow; "1234567s"
  // falls back to 15.
  if (digits.size() <= 6) n = std::stoi(digits);
  start(n);
}

// Replaces a running countdown instead of adding a second timer. start(3) emits 3 at once, then 2,
// 1 and 0 a second apart; zero or a negative value emits 0 and schedules nothing.
void ChatSendGate::start(int secondsLeft) {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
  countdown_ = std::max(0, secondsLeft);
  changes_.emit(countdown_);
  if (countdown_ > 0) timer_ = loop_.schedule(seconds(1), [this] { tick(); });
}

void ChatSendGate::tick() {
  // The task has just fired, so its id is cleared before the next one is stored; otherwise start
  // or the destructor could cancel a spent id.
  timer_.reset();
  countdown_ = countdown_ > 1 ? countdown_ - 1 : 0;
  changes_.emit(countdown_);
  if (countdown_ > 0) timer_ = loop_.schedule(seconds(1), [this] { tick(); });
}

}  // namespace zedevid
