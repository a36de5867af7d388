#include "domain/services/realtime_client.h"

#include <vector>

#include "domain/core/json.h"
#include "domain/core/regex.h"
#include "domain/services/backend_exception.h"

namespace zedevid {
namespace {

constexpr std::string_view kPhoenixTopic = "phoenix";

// A reason such as "InvalidJWTToken: Token has expired 3 seconds ago" leads with the backend's code.
std::optional<std::string> reasonCode(const std::string& reason) {
  static const Regex code("^([A-Za-z_][A-Za-z0-9_]*):");
  if (auto m = code.firstMatch(reason)) return std::string(m->group(1));
  return std::nullopt;
}

std::string textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.is_null() ? std::string() : encodeJson(value);
}

// The binding the server confirmed in a join reply, if the reply lists one: absent when it lists
// none, an error text when it lists another binding than the one asked for.
struct ConfirmedBinding {
  std::optional<Json> id;
  std::optional<std::string> mismatch;
};

ConfirmedBinding confirmedBinding(const Json& reply, const std::string& table) {
  ConfirmedBinding out;
  const Json* response = reply.is_object() && reply.contains("response") ? &reply["response"] : nullptr;
  if (!response || !response->is_object() || !response->contains("postgres_changes")) return out;
  const Json& bindings = (*response)["postgres_changes"];
  if (!bindings.is_array() || bindings.empty()) return out;
  const Json& b = bindings[0];
  if (!b.is_object() || textOf(b.value("table", Json())) != table || textOf(b.value("schema", Json())) != "public" ||
      textOf(b.value("event", Json())) != "*") {
    out.mismatch = "mismatch between server and client bindings for postgres changes";
    return out;
  }
  if (b.contains("id") && (b["id"].is_number_integer() || b["id"].is_string())) out.id = b["id"];
  return out;
}

bool namesBinding(const Json& payload, const Json& bindingId) {
  if (!payload.contains("ids") || !payload["ids"].is_array()) return false;
  for (const Json& id : payload["ids"]) {
    if (id == bindingId) return true;
  }
  return false;
}

}  // namespace

RealtimeClient::RealtimeClient(NetworkThread& network, EventLoop& loop, RealtimeOptions options,
                               std::function<std::string()> accessToken)
    : network_(network), loop_(loop), options_(std::move(options)), accessToken_(std::move(accessToken)),
      alive_(std::make_shared<int>(0)) {}

RealtimeClient::~RealtimeClient() {
  alive_.reset();
  if (heartbeatTimer_) loop_.cancel(*heartbeatTimer_);
  for (auto& [id, ch] : channels_) {
    if (ch.joinTimer) loop_.cancel(*ch.joinTimer);
  }
}

ChannelId RealtimeClient::subscribeTable(const std::string& table, RealtimeChannelEvents events, std::optional<std::string> filter) {
  const ChannelId id = ++lastChannel_;
  if (closed_) {
    loop_.post([alive = std::weak_ptr<int>(alive_), onError = events.onError] {
      if (alive.lock() && onError) onError(std::make_exception_ptr(BackendException::clientClosed()));
    });
    return id;
  }
  Channel ch;
  // Each subscription has a topic of its own, so that a late reply to an earlier one is not taken
  // for its reply.
  ch.topic = "realtime:public:" + table + ":" + std::to_string(id);
  ch.table = table;
  ch.filter = std::move(filter);
  ch.events = std::move(events);
  channels_.emplace(id, std::move(ch));
  if (socketOpen_) {
    join(id);
  } else if (!socket_) {
    connect();
  }
  return id;
}

void RealtimeClient::unsubscribe(ChannelId id) {
  const auto it = channels_.find(id);
  if (it == channels_.end()) return;
  if (it->second.joinTimer) loop_.cancel(*it->second.joinTimer);
  if (socketOpen_ && it->second.state != ChannelState::waiting) {
    send(it->second.topic, "phx_leave", Json::object(), nextRef(), it->second.joinRef);
  }
  channels_.erase(it);
  if (channels_.empty()) dropSocket();
}

void RealtimeClient::setAuth(const std::string& token) {
  if (!socketOpen_) return;
  for (const auto& [id, ch] : channels_) {
    if (ch.state == ChannelState::joined) {
      Json payload = Json::object();
      payload["access_token"] = token;
      send(ch.topic, "access_token", payload, nextRef(), ch.joinRef);
    }
  }
}

void RealtimeClient::close() {
  closed_ = true;
  dropSocket();
  std::vector<ChannelId> ids;
  for (const auto& [id, ch] : channels_) ids.push_back(id);
  for (const ChannelId id : ids) fail(id, std::make_exception_ptr(BackendException::clientClosed()));
}

void RealtimeClient::connect() {
  const std::string url = options_.url + (options_.url.find('?') == std::string::npos ? "?" : "&") +
                          "apikey=" + options_.apiKey + "&vsn=1.0.0";
  WebSocketEvents events;
  // The socket is owned here and reports nothing once destroyed, so `this` outlives every event.
  events.onOpen = [this] { onOpen(); };
  events.onMessage = [this](std::string text) { onMessage(text); };
  events.onClosed = [this](int code, std::string, std::exception_ptr failure) { onSocketClosed(code, failure); };
  WebSocketOptions wsOptions;
  wsOptions.handshakeTimeout = options_.handshakeTimeout;
  wsOptions.caFile = options_.caFile;
  socketOpen_ = false;
  pendingHeartbeat_.reset();
  socket_ = std::make_unique<WebSocketConnection>(network_, loop_, url, wsOptions, std::move(events));
}

void RealtimeClient::onOpen() {
  socketOpen_ = true;
  std::vector<ChannelId> waiting;
  for (const auto& [id, ch] : channels_) {
    if (ch.state == ChannelState::waiting) waiting.push_back(id);
  }
  for (const ChannelId id : waiting) join(id);
  heartbeatTimer_ = loop_.schedule(options_.heartbeatInterval, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.lock()) heartbeat();
  });
}

void RealtimeClient::join(ChannelId id) {
  Channel& ch = channels_.at(id);
  ch.state = ChannelState::joining;
  ch.joinRef = nextRef();
  Json change = Json::object();
  change["event"] = "*";
  change["schema"] = "public";
  change["table"] = ch.table;
  if (ch.filter) change["filter"] = *ch.filter;
  Json config = Json::object();
  config["broadcast"] = Json{{"ack", false}, {"self", false}};
  config["presence"] = Json{{"key", ""}};
  config["postgres_changes"] = Json::array({change});
  config["private"] = false;
  Json payload = Json::object();
  payload["config"] = config;
  payload["access_token"] = accessToken_ ? accessToken_() : options_.apiKey;
  send(ch.topic, "phx_join", payload, ch.joinRef, ch.joinRef);
  ch.joinTimer = loop_.schedule(options_.joinTimeout, [this, id, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.lock()) return;
    const auto it = channels_.find(id);
    if (it == channels_.end() || it->second.state == ChannelState::joined) return;
    it->second.joinTimer.reset();
    fail(id, std::make_exception_ptr(
                 BackendException::realtime(BackendFailureKind::subscribeFailed, std::nullopt, "join timed out")));
  });
}

std::optional<ChannelId> RealtimeClient::channelOf(const std::string& topic) const {
  for (const auto& [id, ch] : channels_) {
    if (ch.topic == topic) return id;
  }
  return std::nullopt;
}

void RealtimeClient::onMessage(const std::string& text) {
  Json message;
  try {
    message = decodeJson(text);
  } catch (const std::exception&) {
    return;  // not a protocol message
  }
  if (!message.is_object()) return;
  const std::string topic = textOf(message.value("topic", Json()));
  const std::string event = textOf(message.value("event", Json()));
  const std::string ref = textOf(message.value("ref", Json()));
  const Json payload = message.value("payload", Json::object());
  if (topic == kPhoenixTopic) {
    if (event == "phx_reply" && pendingHeartbeat_ && ref == *pendingHeartbeat_) pendingHeartbeat_.reset();
    return;
  }
  const auto id = channelOf(topic);
  if (!id) return;
  Channel& ch = channels_.at(*id);
  if (event == "phx_reply") {
    if (ch.state != ChannelState::joining || ref != ch.joinRef) return;
    const std::string status = payload.is_object() ? textOf(payload.value("status", Json())) : std::string();
    if (status == "ok") {
      const ConfirmedBinding binding = confirmedBinding(payload, ch.table);
      if (binding.mismatch) {
        fail(*id, std::make_exception_ptr(
                      BackendException::realtime(BackendFailureKind::subscribeFailed, std::nullopt, *binding.mismatch)));
        return;
      }
      ch.bindingId = binding.id;
      ch.state = ChannelState::joined;
      if (ch.joinTimer) loop_.cancel(*ch.joinTimer);
      ch.joinTimer.reset();
      if (auto onJoined = ch.events.onJoined) onJoined();
      return;
    }
    std::string reason = "join refused";
    if (payload.is_object() && payload.contains("response")) {
      const Json& response = payload["response"];
      reason = response.is_object() && response.contains("reason") ? textOf(response["reason"]) : textOf(response);
    }
    fail(*id, std::make_exception_ptr(
                  BackendException::realtime(BackendFailureKind::subscribeFailed, reasonCode(reason), reason)));
  } else if (event == "postgres_changes") {
    if (ch.state != ChannelState::joined || !payload.is_object()) return;
    // A server that numbers its bindings routes each change by them; one that does not sends only ours.
    if (ch.bindingId && !namesBinding(payload, *ch.bindingId)) return;
    const Json data = payload.value("data", Json::object());
    if (!data.is_object()) return;
    RealtimeChange change;
    change.type = textOf(data.value("type", Json()));
    change.record = data.value("record", Json::object());
    change.oldRecord = data.value("old_record", Json::object());
    if (auto onChange = ch.events.onChange) onChange(change);
  } else if (event == "phx_error") {
    fail(*id, std::make_exception_ptr(
                  BackendException::realtime(BackendFailureKind::channelError, std::nullopt, "channel error")));
  } else if (event == "phx_close") {
    endNormally(*id);
  } else if (event == "system") {
    if (payload.is_object() && textOf(payload.value("status", Json())) == "error") {
      const std::string reason = textOf(payload.value("message", Json()));
      fail(*id, std::make_exception_ptr(
                    BackendException::realtime(BackendFailureKind::channelError, reasonCode(reason), reason)));
    }
  }
}

void RealtimeClient::fail(ChannelId id, std::exception_ptr error) {
  const auto it = channels_.find(id);
  if (it == channels_.end()) return;
  auto onError = it->second.events.onError;
  unsubscribe(id);
  if (onError) onError(error);
}

void RealtimeClient::endNormally(ChannelId id) {
  const auto it = channels_.find(id);
  if (it == channels_.end()) return;
  auto onClosed = it->second.events.onClosed;
  unsubscribe(id);
  if (onClosed) onClosed();
}

void RealtimeClient::heartbeat() {
  heartbeatTimer_.reset();
  if (!socketOpen_) return;
  if (pendingHeartbeat_) {
    // The last heartbeat went unanswered: the connection is dead even if the socket does not know.
    onSocketClosed(kWebSocketAbnormalClosure,
                   std::make_exception_ptr(BackendException::transport(BackendFailureKind::connectionClosed,
                                                                       "Connection closed (heartbeat timed out)")));
    return;
  }
  pendingHeartbeat_ = nextRef();
  send(std::string(kPhoenixTopic), "heartbeat", Json::object(), *pendingHeartbeat_, std::nullopt);
  heartbeatTimer_ = loop_.schedule(options_.heartbeatInterval, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.lock()) heartbeat();
  });
}

void RealtimeClient::onSocketClosed(int code, std::exception_ptr failure) {
  dropSocket();
  if (!failure && code != kWebSocketNormalClosure) {
    failure = std::make_exception_ptr(BackendException::transport(
        BackendFailureKind::connectionClosed, "WebSocket closed with code " + std::to_string(code)));
  }
  std::vector<ChannelId> ids;
  for (const auto& [id, ch] : channels_) ids.push_back(id);
  for (const ChannelId id : ids) {
    if (failure) {
      fail(id, failure);
    } else {
      endNormally(id);
    }
  }
}

void RealtimeClient::dropSocket() {
  if (heartbeatTimer_) loop_.cancel(*heartbeatTimer_);
  heartbeatTimer_.reset();
  pendingHeartbeat_.reset();
  socketOpen_ = false;
  socket_.reset();
  for (auto& [id, ch] : channels_) {
    if (ch.joinTimer) loop_.cancel(*ch.joinTimer);
    ch.joinTimer.reset();
    ch.state = ChannelState::waiting;
  }
}

void RealtimeClient::send(const std::string& topic, const std::string& event, const Json& payload,
                          const std::string& ref, const std::optional<std::string>& joinRef) {
  if (!socket_) return;
  Json message = Json::object();
  message["topic"] = topic;
  message["event"] = event;
  message["payload"] = payload;
  message["ref"] = ref;
  if (joinRef) message["join_ref"] = *joinRef;
  socket_->send(encodeJson(message));
}

}  // namespace zedevid
