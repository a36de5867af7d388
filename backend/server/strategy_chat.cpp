// The "strategy-chat" edge function: see strategy_chat.h. The listener's side (who may call it, the
// log line) is in server.cpp.

#include "strategy_chat.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>

#include "bounded_json.h"

namespace zedevid::backend {

using nlohmann::json;

namespace {

// "custom" and "rerove" are known names without an address in AiSettings::defaults(), so theirs
// has to come through setBaseUrl.
const char* const kProviders[] = {"openai", "anthropic", "gemini", "groq", "deepseek", "openrouter", "custom", "rerove"};

bool knownProvider(const std::string& name) {
  return std::find(std::begin(kProviders), std::end(kProviders), name) != std::end(kProviders);
}

std::string lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "https://host[:port][/prefix]", or plain http to a loopback host.
bool acceptableBase(const std::string& url) {
  const std::string l = lower(url);
  if (l.rfind("https://", 0) == 0) return l.size() > 8;
  if (l.rfind("http://", 0) != 0) return false;
  std::string host = l.substr(7);
  host = host.substr(0, host.find('/'));
  // The bracketed IPv6 form is tested before the port is cut off, because cutting at the first
  // colon would leave just "[".
  if (host == "[::1]" || host.rfind("[::1]:", 0) == 0) return true;
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // An address literal in 127.0.0.0/8, not a name that merely starts like one.
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Model ids name a path segment for one provider and a JSON value for the others: letters, digits
// and . _ - : / only (":" and "/" refused where the id goes into the path).
bool acceptableModel(const std::string& model, bool inPath) {
  if (model.empty() || model.size() > 128) return false;
  return std::all_of(model.begin(), model.end(), [inPath](unsigned char c) {
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') return true;
    // In the Gemini URL a "/" would open another path segment and a ":" would run into the
    // ":generateContent" suffix.
    return !inPath && (c == ':' || c == '/');
  });
}

FunctionAnswer failure(int status, const std::string& error, const std::string& code = {}) {
  json body{{"error", error}};
  // The "code" key is left out when there is none, so a client has to treat it as optional.
  if (!code.empty()) body["code"] = code;
  return {status, body};
}

// The turns a provider accepts: leading model turns dropped (the greeting), neighbours of one role
// joined, so that every dialect sees user and model taking turns and starting with the user.
std::vector<ChatTurn> alternating(const std::vector<ChatTurn>& history) {
  // For example, model "Hi", user "A", user "B", model "C", user "D" becomes user "A\n\nB", model
  // "C", user "D". A history that passed readChatRequest ends with a user turn, so the result then
  // holds at least one turn.
  std::vector<ChatTurn> out;
  for (const ChatTurn& t : history) {
    if (out.empty() && t.role != "user") continue;
    if (!out.empty() && out.back().role == t.role) {
      out.back().text += "\n\n" + t.text;
    } else {
      out.push_back(t);
    }
  }
  return out;
}

// Tries the shapes in turn: "error" as a text, "error" as an object with a "message", then a
// "message" at the top level. Anything else gives an empty string, and answerOf then reports the
// status alone.
std::string providerMessage(const json& body) {
  if (!body.is_object()) return {};
  // The contains test must come first: operator[] on a const json is undefined for a missing key.
  const json* e = body.contains("error") ? &body["error"] : nullptr;
  if (e && e->is_string()) return e->get<std::string>();
  if (e && e->is_object() && e->contains("message") && (*e)["message"].is_string()) return (*e)["message"].get<std::string>();
  if (body.contains("message") && body["message"].is_string()) return body["message"].get<std::string>();
  return {};
}

// Follows the keys one level at a time. A missing step or a value that is no integer, 12.5 for
// instance, gives nothing, which stays distinct from a count of 0.
std::optional<std::int64_t> integerAt(const json& body, std::initializer_list<const char*> path) {
  const json* at = &body;
  for (const char* key : path) {
    if (!at->is_object() || !at->contains(key)) return std::nullopt;
    at = &(*at)[key];
  }
  // This test has to precede is_number_integer, which is also true for unsigned values.
  if (at->is_number_unsigned()) {
    // Past the signed range it reads as the largest count rather than wrapping to a negative one.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(at->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
  }
  if (!at->is_number_integer()) return std::nullopt;
  return at->get<std::int64_t>();
}

// Two counts added without overflow: a sum out of range stays at the nearest end.
std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum can overflow just when both numbers have the same sign, so the sign of the first tells
  // which end was passed.
  return a < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// The generated text and token count of a successful reply, in each dialect.
std::optional<std::pair<std::string, std::optional<std::int64_t>>> readReply(const json& body, AiDialect dialect) {
  if (!body.is_object()) return std::nullopt;
  std::string text;
  std::optional<std::int64_t> tokens;
  switch (dialect) {
    case AiDialect::openAiChat: {
      if (!body.contains("choices") || !body["choices"].is_array() || body["choices"].empty()) return std::nullopt;
      const json& choice = body["choices"][0];
      if (!choice.is_object() || !choice.contains("message") || !choice["message"].is_object()) return std::nullopt;
      // value() returns a copy, and binding it to a const reference keeps that copy alive for the
      // scope. A missing "content" becomes null and is refused by the next test.
      const json& content = choice["message"].value("content", json());
      if (!content.is_string()) return std::nullopt;
      text = content.get<std::string>();
      tokens = integerAt(body, {"usage", "total_tokens"});
      break;
    }
    case AiDialect::anthropicMessages: {
      if (!body.contains("content") || !body["content"].is_array()) return std::nullopt;
      // Tells a reply whose text blocks are empty, which is accepted, from one without a text
      // block, which is not. Blocks of other types are passed over.
      bool any = false;
      for (const json& block : body["content"]) {
        if (block.is_object() && block.contains("type") && block["type"] == "text" && block.contains("text") &&
            block["text"].is_string()) {
          text += block["text"].get<std::string>();
          any = true;
        }
      }
      if (!any) return std::nullopt;
      const auto in = integerAt(body, {"usage", "input_tokens"});
      const auto out = integerAt(body, {"usage", "output_tokens"});
      // One count is enough: 120 input tokens with no output figure are reported as 120. With
      // neither, the count stays unknown rather than 0.
      if (in || out) tokens = saturatingSum(in.value_or(0), out.value_or(0));
      break;
    }
    case AiDialect::geminiGenerate: {
      if (!body.contains("candidates") || !body["candidates"].is_array() || body["candidates"].empty()) return std::nullopt;
      const json& c = body["candidates"][0];
      if (!c.is_object() || !c.contains("content") || !c["content"].is_object()) return std::nullopt;
      // An absent "parts" reads as null and fails the array test below, so it ends as an
      // unreadable reply.
      const json& parts = c["content"].value("parts", json());
      if (!parts.is_array()) return std::nullopt;
      bool any = false;
      for (const json& p : parts) {
        if (p.is_object() && p.contains("text") && p["text"].is_string()) {
          text += p["text"].get<std::string>();
          any = true;
        }
      }
      if (!any) return std::nullopt;
      tokens = integerAt(body, {"usageMetadata", "totalTokenCount"});
      break;
    }
  }
  return std::make_pair(text, tokens);
}

// Write callback for libcurl; user points to the pair of target string and byte limit set up in
// postUpstream. Returning fewer bytes than were offered makes libcurl stop with CURLE_WRITE_ERROR,
// which postUpstream reports as tooLarge.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<std::pair<std::string*, std::size_t>*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the string stays within the limit. With a limit of 100 and 90
  // bytes held, a chunk of 10 still fits and one of 11 ends the transfer.
  if (sink->first->size() + n > sink->second) return 0;  // ends the transfer: over the limit
  sink->first->append(data, n);
  return n;
}

}  // namespace

AiSettings AiSettings::defaults() {
  AiSettings s;
  s.baseUrls = {
      {"openai", "https://api.openai.com"},
      {"anthropic", "https://api.anthropic.com"},
      {"gemini", "https://generativelanguage.googleapis.com"},
      {"groq", "https://api.groq.com/openai"},
      {"deepseek", "https://api.deepseek.com"},
      {"openrouter", "https://openrouter.ai/api"},
  };
  return s;
}

// Takes one NAME=URL assignment and replaces any earlier address of that provider. On failure the
// reason goes into problem and baseUrls stays as it was.
bool AiSettings::setBaseUrl(const std::string& assignment, std::string& problem) {
  // Splits at the first "=", so the URL itself may contain more of them.
  const auto eq = assignment.find('=');
  if (eq == std::string::npos) {
    problem = "expected NAME=URL";
    return false;
  }
  const std::string name = assignment.substr(0, eq);
  std::string url = assignment.substr(eq + 1);
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!knownProvider(name)) {
    problem = "unknown AI provider " + name;
    return false;
  }
  if (!acceptableBase(url)) {
    problem = "the address of " + name + " must be https, or plain http on loopback";
    return false;
  }
  baseUrls[name] = url;
  return true;
}

std::optional<AiDialect> dialectOf(const std::string& provider) {
  if (provider == "anthropic") return AiDialect::anthropicMessages;
  if (provider == "gemini") return AiDialect::geminiGenerate;
  // The two providers with a format of their own are handled above; the remaining known names
  // share the OpenAI chat format.
  if (knownProvider(provider)) return AiDialect::openAiChat;
  return std::nullopt;
}

// Returns the checked request, or nothing with refusal filled in for the caller to send. On
// success refusal is left untouched.
std::optional<ChatRequest> readChatRequest(const std::string& body, const AiSettings& settings, FunctionAnswer& refusal) {
  // The size is tested before parsing, so an oversized body costs no parsing work.
  if (body.size() > settings.maxPromptBytes) {
    refusal = failure(413, "The prompt is too large", "PAYLOAD_TOO_LARGE");
    return std::nullopt;
  }
  json data;
  try {
    data = parseClientJson(body);
  } catch (const std::exception&) {
    refusal = failure(400, "The request body is not JSON");
    return std::nullopt;
  }
  if (!data.is_object()) {
    refusal = failure(400, "The request body must be a JSON object");
    return std::nullopt;
  }
  ChatRequest r;
  // A missing "history" reads as null and fails the array test. value() throws on anything but an
  // object, so the is_object check above has to stay in front.
  const json& history = data.value("history", json());
  if (!history.is_array() || history.empty()) {
    refusal = failure(400, "\"history\" must be a non-empty list");
    return std::nullopt;
  }
  for (const json& turn : history) {
    if (!turn.is_object() || !turn.contains("text") || !turn["text"].is_string() || !turn.contains("role") ||
        !turn["role"].is_string()) {
      refusal = failure(400, "Each history entry needs a \"role\" and a \"text\"");
      return std::nullopt;
    }
    const std::string role = turn["role"].get<std::string>();
    if (role != "user" && role != "model") {
      refusal = failure(400, "A history role is \"user\" or \"model\"");
      return std::nullopt;
    }
    r.history.push_back({role, turn["text"].get<std::string>()});
  }
  // Together with the joining in alternating, this makes the conversation sent upstream end with a
  // user turn.
  if (r.history.back().role != "user") {
    refusal = failure(400, "The last history entry must be the user's");
    return std::nullopt;
  }
  // A missing provider and one of the wrong type both become an empty string, which dialectOf does
  // not know, so both end in the same 400.
  r.provider = data.value("provider", json()).is_string() ? data["provider"].get<std::string>() : std::string();
  const auto dialect = dialectOf(r.provider);
  if (!dialect) {
    refusal = failure(400, "Unknown AI provider");
    return std::nullopt;
  }
  r.model = data.value("aiModel", json()).is_string() ? data["aiModel"].get<std::string>() : std::string();
  // The dialect has to be known by now, since it decides whether the id goes into a URL path and
  // must pass the stricter test.
  if (!acceptableModel(r.model, *dialect == AiDialect::geminiGenerate)) {
    refusal = failure(400, "Unknown AI model");
    return std::nullopt;
  }
  // Without a mode the request counts as "generator", the one value for which buildUpstreamCall
  // adds the system message.
  r.mode = data.value("mode", json()).is_string() ? data["mode"].get<std::string>() : std::string("generator");
  if (data.contains("locale") && data["locale"].is_string()) r.locale = data["locale"].get<std::string>();
  const json& key = data.value("apiKey", json());
  std::string trimmed = key.is_string() ? key.get<std::string>() : std::string();
  const auto first = trimmed.find_first_not_of(" \t\r\n");
  // Whitespace at the ends is trimmed before the control character test, so a key pasted with a
  // final newline passes while one with a newline inside is refused. For " ab\n" the first and
  // last kept positions are 1 and 2, giving length 2. An all-blank key needs its own case, since
  // substr would throw at npos.
  trimmed = first == std::string::npos ? std::string() : trimmed.substr(first, trimmed.find_last_not_of(" \t\r\n") - first + 1);
  // A key with a line break or a control character would split the auth header.
  const bool clean = std::none_of(trimmed.begin(), trimmed.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  if (trimmed.empty() || !clean) {
    refusal = failure(401, "An API key of your own for this provider is required", "BYOK_KEY_REQUIRED");
    return std::nullopt;
  }
  r.apiKey = trimmed;
  return r;
}

const std::string& generatorSystemMessage() {
  // Built once on first use, which C++ makes thread-safe, so the returned reference stays valid
  // for later calls.
  static const std::string text =
      "You are the strategy copilot of a rule-based trading workstation. Talk with the trader about their "
      "idea, then give the complete strategy as one JSON object inside a ```json fenced block. The object "
      "has: \"name\" (text); \"recommended_markets\" (list of symbols such as \"EURUSD\"); \"resolutions\" "
      "(list of bar lengths: MINUTE, MINUTE_5, MINUTE_15, MINUTE_30, HOUR, HOUR_4, DAY, WEEK); "
      "\"indicatorSettings\" (list of {\"id\": number, \"indicatorName\": e.g. exponentialMovingAverage, "
      "relativeStrengthIndex, averageTrueRange, \"inputIndicators\": list of {\"title\", \"type\", "
      "\"value\"}}); \"strategy_reasons\" (list of {\"key\": {\"reason\": text, \"category\": \"buy\", "
      "\"sell\" or \"close\", \"is_enable\": true}, \"value\": list of conditions {\"name\", "
      "\"expression_string\" joining the children's indexes with && and ||, \"children\": map from index "
      "to {\"name\": \"CompareValuesCondition\", \"params\": {\"source1\", \"operator\" (crossover, "
      "crossunder, <, >, <=, >=, ==), \"source2\"}}}, where a source is the JSON text of "
      "{\"type\": \"indicator\", \"indicatorName\", \"indicatorId\", \"curveName\", \"offset\"} or "
      "{\"type\": \"static\", \"value\"}}); \"properties\" (initial_capital, default_order_size, "
      "pyramiding, commission, deal_tickets with stop loss and take profit); optionally \"direction\". "
      "Never set a status, an AI manager, ratings or counters: the trader reviews and starts the strategy "
      "themselves.";
  return text;
}

// Expects a request accepted by readChatRequest, the dialect of its provider and a base URL
// without a trailing slash. The key travels in a header in each dialect, so it appears in neither
// the URL nor the body.
UpstreamCall buildUpstreamCall(const ChatRequest& request, AiDialect dialect, const std::string& baseUrl) {
  UpstreamCall call;
  const bool generator = request.mode == "generator";
  const std::vector<ChatTurn> turns = alternating(request.history);
  json body;
  switch (dialect) {
    case AiDialect::openAiChat: {
      call.url = baseUrl + "/v1/chat/completions";
      call.headers = {{"Authorization", "Bearer " + request.apiKey}};
      json messages = json::array();
      // In this dialect the instructions are the first entry of the message list; the other two
      // carry them in a field beside the conversation.
      if (generator) messages.push_back({{"role", "system"}, {"content", generatorSystemMessage()}});
      for (const ChatTurn& t : turns) {
        messages.push_back({{"role", t.role == "user" ? "user" : "assistant"}, {"content", t.text}});
      }
      body = {{"model", request.model}, {"messages", messages}, {"stream", false}};
      break;
    }
    case AiDialect::anthropicMessages: {
      call.url = baseUrl + "/v1/messages";
      call.headers = {{"x-api-key", request.apiKey}, {"anthropic-version", "2023-06-01"}};
      json messages = json::array();
      for (const ChatTurn& t : turns) {
        messages.push_back({{"role", t.role == "user" ? "user" : "assistant"}, {"content", t.text}});
      }
      // The Anthropic API requires max_tokens, so this limit cannot simply be dropped.
      body = {{"model", request.model}, {"max_tokens", 8192}, {"messages", messages}};
      if (generator) body["system"] = generatorSystemMessage();
      break;
    }
    case AiDialect::geminiGenerate: {
      call.url = baseUrl + "/v1beta/models/" + request.model + ":generateContent";
      call.headers = {{"x-goog-api-key", request.apiKey}};
      json contents = json::array();
      for (const ChatTurn& t : turns) {
        // Gemini calls the other side "model", the name the history already uses, whereas the
        // other dialects need "assistant". json::array makes the outer level a list, giving
        // [{"text": ...}].
        contents.push_back({{"role", t.role == "user" ? "user" : "model"}, {"parts", json::array({{{"text", t.text}}})}});
      }
      body = {{"contents", contents}};
      if (generator) body["systemInstruction"] = {{"parts", json::array({{{"text", generatorSystemMessage()}}})}};
      break;
    }
  }
  call.headers.emplace_back("Content-Type", "application/json");
  // With the replace handler, invalid UTF-8 in a turn becomes the replacement character; the
  // default handler would throw here.
  call.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return call;
}

// Works in two passes: first the caller's exact key, then anything shaped like a provider key,
// which also catches keys other than the caller's.
std::string maskKeys(std::string text, const std::string& apiKey) {
  // A very short key could match ordinary words all over the text, so below 4 characters the exact
  // pass is skipped.
  if (apiKey.size() >= 4) {
    for (auto at = text.find(apiKey); at != std::string::npos; at = text.find(apiKey, at)) {
      text.replace(at, apiKey.size(), "***");
      // Moves past the inserted stars, so the search does not match its own replacement.
      at += 3;
    }
  }
  const auto keyChar = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; };
  for (const std::string prefix : {"sk-", "AIza", "gsk_"}) {
    std::size_t from = 0;
    for (auto at = text.find(prefix, from); at != std::string::npos; at = text.find(prefix, from)) {
      std::size_t end = at + prefix.size();
      while (end < text.size() && keyChar(static_cast<unsigned char>(text[end]))) ++end;
      // A tail of 8 or more key characters counts as a key: "sk-abcdefgh1" becomes "sk-***".
      // "risk-averse" also contains "sk-", but its tail has 6 characters and stays. Both branches
      // move from forward, which is what ends the loop.
      if (end - at - prefix.size() >= 8) {
        text.replace(at + prefix.size(), end - at - prefix.size(), "***");
        from = at + prefix.size() + 3;
      } else {
        from = end;
      }
    }
  }
  return text;
}

// Turns the outcome of postUpstream into the answer for the client. Transport failures are settled
// first, because without a complete reply neither status nor body can be relied on.
FunctionAnswer answerOf(const UpstreamResult& result, AiDialect dialect, const std::string& apiKey) {
  if (result.timedOut) return failure(504, "The AI provider did not answer in time", "UPSTREAM_GATEWAY_TIMEOUT");
  if (result.tooLarge) return failure(502, "The AI provider's reply is too large");
  if (!result.reached) return failure(502, "The AI provider could not be reached");
  json body;
  // A body that is not JSON is no failure yet: a 429 with an HTML page is still reported as a rate
  // limit by its status.
  bool readable = true;
  try {
    body = json::parse(result.body);
  } catch (const std::exception&) {
    readable = false;
  }
  const int s = result.status;
  // A 401 from the provider goes out as 403, which keeps it apart from the 401 that
  // readChatRequest gives for a missing key.
  if (s == 401 || s == 403) return failure(403, "The AI provider refused the API key", "PROVIDER_AUTH_INVALID");
  if (s == 429) return failure(429, "The AI provider's rate limit was reached", "PROVIDER_RATE_LIMIT");
  if (s == 504) return failure(504, "The AI provider did not answer in time", "UPSTREAM_GATEWAY_TIMEOUT");
  // Redirects land here too, since postUpstream does not follow them. A 400 whose body carries the
  // message "bad model" goes out as a 502 reading "AI provider error (400): bad model".
  if (s < 200 || s >= 300) {
    std::string message = readable ? providerMessage(body) : std::string();
    if (message.size() > 500) message = message.substr(0, 500);
    message = maskKeys(message, apiKey);
    return failure(502, "AI provider error (" + std::to_string(s) + ")" + (message.empty() ? "" : ": " + message));
  }
  std::optional<std::pair<std::string, std::optional<std::int64_t>>> reply;
  try {
    if (readable) reply = readReply(body, dialect);
  } catch (const json::exception&) {
    // A field of an unexpected kind is an unreadable reply like any other, never an internal fault.
    reply.reset();
  }
  if (!reply) return failure(502, "The AI provider's reply could not be read");
  json out{{"text", maskKeys(reply->first, apiKey)}};
  // The key is present even when the provider gave no count; its value is then null.
  out["tokenCount"] = reply->second ? json(*reply->second) : json();
  return {200, out};
}

// Blocks the calling thread until the reply is complete, a limit is hit or the transfer fails. The
// status is filled in either way, and the flags tell answerOf which of these happened.
UpstreamResult postUpstream(const UpstreamCall& call, const AiSettings& settings) {
  static std::once_flag init;
  // Global setup of libcurl must not run twice at once, and calls may come from several threads.
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  UpstreamResult result;
  CURL* e = curl_easy_init();
  if (!e) return result;
  curl_slist* headers = nullptr;
  // curl_slist_append copies the text, so the temporary string may go away at once.
  for (const auto& [name, value] : call.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // An empty "Expect:" removes the header libcurl may add to larger posts, which would make it
  // wait for a 100 Continue before sending the body.
  headers = curl_slist_append(headers, "Expect:");
  // libcurl keeps just a pointer to this pair, so it has to stay in scope until the transfer ends.
  std::pair<std::string*, std::size_t> sink{&result.body, settings.maxReplyBytes};
  curl_easy_setopt(e, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Following a redirect would resend custom headers such as x-api-key to whatever host it names.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for timeouts, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_POST, 1L);
  // The body is not copied, so call has to outlive the transfer. The explicit size below spares
  // libcurl from measuring it with strlen.
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, call.body.data());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
  // This limit covers the whole transfer including the connection phase, which has its own cap of
  // 10 seconds above.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeoutSeconds) * 1000L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(e);
  long status = 0;
  // Must be read before the handle is cleaned up. It stays 0 when no response arrived.
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(e);
  result.status = static_cast<int>(status);
  if (code == CURLE_OPERATION_TIMEDOUT) {
    result.timedOut = true;
  } else if (code == CURLE_WRITE_ERROR) {
    result.tooLarge = true;
  } else {
    // A transfer that broke off partway counts as not reached, even if a status line had already
    // come in.
    result.reached = code == CURLE_OK;
  }
  return result;
}

}  // namespace zedevid::backend
