// Realtime: the sockets' channels and the listener that passes each change to the channels
// whose caller may see it.
#include <sys/select.h>

#include <string_view>
#include <unordered_map>

#include "bounded_json.h"
#include "server.h"

namespace zedevid::backend {
namespace {

// A field of a client's frame: absent, or of the expected type; anything else refuses the frame.
struct FrameError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

std::optional<std::string> optionalText(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || object[key].is_null()) return std::nullopt;
  if (!object[key].is_string()) throw FrameError(std::string("\"") + key + "\" must be a string");
  return object[key].get<std::string>();
}

json frameRef(const json& m, const char* key) {
  if (!m.contains(key) || m[key].is_null()) return json();
  if (m[key].is_string()) return m[key];
  throw FrameError(std::string("\"") + key + "\" must be a string");
}

bool channelExpired(const RealtimeSession::Channel& channel) {
  return channel.expiresAt && *channel.expiresAt <= nowSeconds();
}

}  // namespace

RealtimeSession::~RealtimeSession() {
  server_.forgetSession(this);
  for (const auto& [topic, channel] : channels_) server_.releaseUserChannel(channel.caller->sub);
}

void RealtimeSession::start(Request request) {
  ws_.read_message_max(kMaxRealtimeMessage);
  const std::string target(request.target());
  const auto q = target.find('?');
  const QueryParams query = q == std::string::npos ? QueryParams{} : parseQuery(std::string_view(target).substr(q + 1));
  for (const auto& [k, v] : query) {
    if (k == "apikey") apikey_ = v;
  }
  std::string failure;
  bool expired = false;
  if (!server_.callerOf(apikey_, failure, expired)) {
    Response res = jsonReply(request, 401, json{{"message", "Invalid API key"}});
    res.keep_alive(false);
    writeReply(ws_.next_layer(), res);
    return;
  }
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  asio::post(ws_.get_executor(), [self = shared_from_this(), request = std::move(request)]() mutable {
    auto req = std::make_shared<Request>(std::move(request));
    self->ws_.async_accept(*req, [self, req](beast::error_code ec) {
      if (!ec) self->readNext();
    });
  });
}

void RealtimeSession::send(std::string text) {
  std::vector<std::string> texts;
  texts.push_back(std::move(text));
  sendAll(std::move(texts));
}

void RealtimeSession::sendAll(std::vector<std::string> texts) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), texts = std::move(texts)]() mutable {
    if (self->closing_) return;
    // A socket that does not read its messages is closed rather than left to hold them all.
    if (self->outbox_.size() + texts.size() > kMaxRealtimeOutbox) {
      self->closing_ = true;
      beast::error_code ec;
      beast::get_lowest_layer(self->ws_).close(ec);
      return;
    }
    const bool idle = self->outbox_.empty();
    for (auto& t : texts) self->outbox_.push_back(std::move(t));
    if (idle && !self->outbox_.empty()) self->writeNext();
  });
}

std::vector<RealtimeSession::TableChannel> RealtimeSession::channelsOf(const std::string& table) {
  std::vector<TableChannel> out;
  std::vector<std::pair<std::string, std::string>> expired;
  {
    std::lock_guard lock(mutex_);
    for (auto it = channels_.begin(); it != channels_.end();) {
      if (channelExpired(it->second)) {
        expired.emplace_back(it->first, it->second.joinRef);
        server_.releaseUserChannel(it->second.caller->sub);
        it = channels_.erase(it);
        continue;
      }
      TableChannel tc{it->first, it->second.caller, {}};
      for (const auto& b : it->second.bindings) {
        if (b.table == table) tc.bindings.push_back(b);
      }
      if (!tc.bindings.empty()) out.push_back(std::move(tc));
      ++it;
    }
  }
  for (const auto& [topic, joinRef] : expired) closeExpired(topic, joinRef);
  return out;
}

void RealtimeSession::closeExpired(const std::string& topic, const std::string& joinRef) {
  const json ref = joinRef.empty() ? json() : json(joinRef);
  push(topic, "system", json{{"status", "error"}, {"message", "Token has expired"}, {"extension", "system"}}, json(), ref);
  push(topic, "phx_close", json::object(), json(), ref);
}

void RealtimeSession::readNext() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;
    const std::string text = beast::buffers_to_string(self->buffer_.data());
    self->buffer_.consume(self->buffer_.size());
    // A frame that fails ends in an error reply; the socket and the server go on.
    try {
      self->onMessage(text);
    } catch (const FrameError& e) {
      self->push("phoenix", "phx_reply", json{{"status", "error"}, {"response", {{"reason", e.what()}}}}, json());
    } catch (const std::exception& e) {
      logLine(std::string("realtime frame failed: ") + escapeForLog(e.what()));
      self->push("phoenix", "phx_reply", json{{"status", "error"}, {"response", {{"reason", "internal error"}}}}, json());
    }
    self->readNext();
  });
}

void RealtimeSession::onMessage(const std::string& text) {
  json m;
  try {
    m = parseClientJson(text);
  } catch (const std::exception&) {
    throw FrameError("malformed message");
  }
  if (!m.is_object()) throw FrameError("a message must be an object");
  const std::string topic = optionalText(m, "topic").value_or("");
  const std::string event = optionalText(m, "event").value_or("");
  const json ref = frameRef(m, "ref");
  const json joinRef = frameRef(m, "join_ref");
  const json payload = m.contains("payload") && !m["payload"].is_null() ? m["payload"] : json::object();
  if (!payload.is_object()) throw FrameError("\"payload\" must be an object");
  auto refuse = [&](const std::string& reason) {
    push(topic, "phx_reply", json{{"status", "error"}, {"response", {{"reason", reason}}}}, ref, joinRef);
  };
  if (topic == "phoenix" && event == "heartbeat") {
    channelsOf("");  // closes the channels whose token has expired
    push("phoenix", "phx_reply", json{{"status", "ok"}, {"response", json::object()}}, ref);
    return;
  }
  if (topic.empty()) throw FrameError("a message needs a topic");
  if (event == "phx_join") {
    // Without a token of its own, a channel joins with the socket's key, as the hosted service does.
    const std::string token = optionalText(payload, "access_token").value_or(apikey_);
    std::string failure;
    bool expired = false;
    const auto caller = server_.callerOf(token, failure, expired);
    if (!caller) return refuse("InvalidJWTToken: " + failure);
    const json config = payload.contains("config") ? payload["config"] : json::object();
    if (!config.is_object()) return refuse("\"config\" must be an object");
    std::vector<ChangeBinding> bindings;
    try {
      bindings = parseChangeBindings(server_.schema_, config, server_.lastBindingId_);
    } catch (const RequestError& e) {
      return refuse(e.what());
    }
    // Filter values are read as their columns' types now, so that one that cannot be is refused
    // here rather than failing the read of every change later.
    if (const auto problem = server_.filterValueProblem(*caller, bindings)) return refuse(*problem);
    // Each binding as asked, with the id that the change messages name it by.
    const json changes = confirmedBindings(bindings);
    {
      std::lock_guard lock(mutex_);
      auto existing = channels_.find(topic);
      if (existing == channels_.end()) {
        if (channels_.size() >= kMaxChannelsPerSocket) return refuse("Too many channels on this socket");
        if (!server_.claimUserChannel(caller->sub)) return refuse("Too many channels for this user");
      } else if (existing->second.caller->sub != caller->sub) {
        if (!server_.claimUserChannel(caller->sub)) return refuse("Too many channels for this user");
        server_.releaseUserChannel(existing->second.caller->sub);
      }
      for (const auto& b : bindings) server_.watchTable(b.table, shared_from_this());
      channels_[topic] = Channel{std::move(bindings), joinRef.is_string() ? joinRef.get<std::string>() : "",
                                 std::make_shared<const ChannelCaller>(*caller), server_.expiryOf(*caller)};
    }
    push(topic, "phx_reply", json{{"status", "ok"}, {"response", {{"postgres_changes", changes}}}}, ref, joinRef);
    return;
  }
  if (event == "access_token") {
    const auto token = optionalText(payload, "access_token");
    if (!token) throw FrameError("\"access_token\" must be a string");
    std::string failure;
    bool expired = false;
    auto caller = server_.callerOf(*token, failure, expired);
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(topic);
    if (it == channels_.end()) return;
    // A refreshed token of the same user carries the channel on; another user's is no refresh.
    if (caller && caller->sub != it->second.caller->sub) {
      caller.reset();
      failure = "the token names another user";
    }
    if (caller) {
      it->second.caller = std::make_shared<const ChannelCaller>(*caller);
      it->second.expiresAt = server_.expiryOf(*caller);
    } else {
      server_.releaseUserChannel(it->second.caller->sub);
      channels_.erase(it);
      push(topic, "system", json{{"status", "error"}, {"message", "InvalidJWTToken: " + failure}}, json(), joinRef);
    }
    return;
  }
  if (event == "phx_leave") {
    {
      std::lock_guard lock(mutex_);
      if (const auto it = channels_.find(topic); it != channels_.end()) {
        server_.releaseUserChannel(it->second.caller->sub);
        channels_.erase(it);
      }
    }
    push(topic, "phx_reply", json{{"status", "ok"}, {"response", json::object()}}, ref, joinRef);
    push(topic, "phx_close", json::object(), ref, joinRef);
  }
}

std::optional<std::string> Server::filterValueProblem(const Caller& caller, const std::vector<ChangeBinding>& bindings) {
  std::map<std::string, std::vector<std::string>> filtersByTable;
  for (const auto& b : bindings) {
    if (b.filter) filtersByTable[b.table].push_back(*b.filter);
  }
  if (filtersByTable.empty()) return std::nullopt;
  std::vector<CallerStatement> reads;
  for (const auto& [table, filters] : filtersByTable) {
    // No key: the statement reads no row, but its values are still taken as the columns' types.
    Statement st = buildChangeRead(schema_, table, json::object(), filters);
    reads.push_back({caller, std::move(st.sql), std::move(st.params)});
  }
  std::vector<StatementOutcome> outcomes;
  {
    auto lease = pool_.acquire();
    outcomes = runReadsAs(lease->get(), reads);
  }
  for (const auto& o : outcomes) {
    if (!o.error) continue;
    // A value its column's type cannot take; any other failure is the server's, not the filter's.
    if (o.error->sqlState.rfind("22", 0) == 0) return "Invalid filter value: " + o.error->message;
    return "Cannot check the filter now: " + o.error->message;
  }
  return std::nullopt;
}

bool Server::claimUserChannel(const std::string& sub) {
  if (sub.empty()) return true;
  std::lock_guard lock(channelCountMutex_);
  auto& n = channelsByUser_[sub];
  if (n >= kMaxChannelsPerUser) return false;
  ++n;
  return true;
}

void Server::releaseUserChannel(const std::string& sub) {
  if (sub.empty()) return;
  std::lock_guard lock(channelCountMutex_);
  const auto it = channelsByUser_.find(sub);
  if (it == channelsByUser_.end()) return;
  if (--it->second == 0) channelsByUser_.erase(it);
}

std::optional<std::int64_t> Server::expiryOf(const Caller& caller) const {
  const auto it = caller.claims.find("exp");
  if (it == caller.claims.end() || !it->is_number()) return std::nullopt;
  return static_cast<std::int64_t>(it->get<double>());
}

namespace {

std::string textOfChangeValue(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.is_null() ? std::string() : value.dump();
}

// A deleted row cannot be read again: a filter is judged on what the announcement holds (the key and
// the owner with its column), and passes when it names another column, as the hosted server does not
// filter deletes.
bool deleteMatchesFilter(const std::string& filter, const json& key, const std::optional<std::string>& owner,
                         const std::string& ownerColumn) {
  const auto eq = filter.find('=');
  const auto dot = filter.find('.', eq);
  if (eq == std::string::npos || dot == std::string::npos) return true;
  const std::string column = filter.substr(0, eq);
  const std::string op = filter.substr(eq + 1, dot - eq - 1);
  const std::string value = filter.substr(dot + 1);
  std::optional<std::string> known;
  if (key.is_object() && key.contains(column)) known = textOfChangeValue(key[column]);
  else if (owner && column == ownerColumn) known = *owner;
  if (!known) return true;
  if (op == "eq") return *known == value;
  if (op == "neq") return *known != value;
  if (op == "in" && value.size() >= 2 && value.front() == '(' && value.back() == ')') {
    std::string list = value.substr(1, value.size() - 2);
    std::size_t start = 0;
    for (;;) {
      const auto comma = list.find(',', start);
      std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
      if (item == *known) return true;
      if (comma == std::string::npos) return false;
      start = comma + 1;
    }
  }
  return true;
}

}  // namespace

// Whether `caller` may see the deletion of a row of `table` whose change named `owner`. The row is
// gone, so it cannot be read again: a row with an owner goes to that owner, and a published strategy
// to every signed-in user as well (all of them could read it); an owner-less row goes to the roles
// whose read rule on the table admits every row.
bool Server::seesDeletion(const std::string& table, const std::optional<std::string>& owner, bool published,
                          const Caller& caller) const {
  if (caller.role == "service_role") return true;
  if (published && caller.role == "authenticated") return true;
  if (owner) return *owner == caller.sub;
  const auto it = openReaders_.find(table);
  return it != openReaders_.end() && it->second.count(caller.role) > 0;
}

// One change to every channel with a binding that takes it. The row is read again once per caller
// (their rights and every filter of their bindings in one statement), and the reads of all callers go
// to the database in one pipeline, so a change that a thousand channels watch costs one round trip.
void Server::announce(const std::string& text) {
  const json change = parseClientJson(text);
  if (!change.is_object()) return;
  const std::string table = optionalText(change, "table").value_or("");
  const std::string type = optionalText(change, "type").value_or("");
  const std::optional<std::string> owner = optionalText(change, "owner");
  const std::string ownerColumn = optionalText(change, "owner_column").value_or("user_id");
  const bool published = change.contains("published") && change["published"] == true;
  const json key = change.contains("key") && change["key"].is_object() ? change["key"] : json::object();
  const json commitTimestamp = change.contains("commit_timestamp") ? change["commit_timestamp"] : json();
  if (!schema_.tables.count(table) || (type != "INSERT" && type != "UPDATE" && type != "DELETE")) return;
  struct Target {
    std::shared_ptr<RealtimeSession> session;
    std::string topic;
    std::vector<ChangeBinding> bindings;  // those that take this kind of change
  };
  struct Group {
    std::shared_ptr<const RealtimeSession::ChannelCaller> caller;
    std::vector<Target> targets;
    std::vector<std::string> filters;  // distinct, in first-seen order
  };
  // Callers are told apart by the key made at join; the work per change is a lookup per channel.
  std::unordered_map<std::string_view, Group> groups;
  {
    std::vector<std::shared_ptr<RealtimeSession>> sessions;
    {
      std::lock_guard lock(realtimeMutex_);
      if (const auto it = watchers_.find(table); it != watchers_.end()) {
        for (const auto& [raw, w] : it->second) {
          if (auto s = w.lock()) sessions.push_back(s);
        }
      }
    }
    for (const auto& s : sessions) {
      for (auto& ch : s->channelsOf(table)) {
        Target t{s, ch.topic, {}};
        for (auto& b : ch.bindings) {
          if (bindingTakes(b, type)) t.bindings.push_back(std::move(b));
        }
        if (t.bindings.empty()) continue;
        Group& g = groups[ch.caller->key];
        if (!g.caller) g.caller = ch.caller;
        for (const auto& b : t.bindings) {
          if (b.filter && std::find(g.filters.begin(), g.filters.end(), *b.filter) == g.filters.end()) {
            g.filters.push_back(*b.filter);
          }
        }
        g.targets.push_back(std::move(t));
      }
    }
  }
  // The row read again for every caller at once: one pipeline, a transaction per caller.
  std::vector<Group*> order;
  std::vector<CallerStatement> reads;
  for (auto& [groupKey, g] : groups) {
    order.push_back(&g);
    if (type == "DELETE") continue;
    try {
      Statement st = buildChangeRead(schema_, table, key, g.filters);
      reads.push_back({*g.caller, std::move(st.sql), std::move(st.params)});
    } catch (const std::exception& e) {
      logLine(std::string("realtime read failed: ") + e.what());
      return;
    }
  }
  std::vector<StatementOutcome> outcomes;
  if (!reads.empty()) {
    auto lease = pool_.acquire();
    outcomes = runReadsAs(lease->get(), reads);
  }
  std::unordered_map<const RealtimeSession*, std::pair<std::shared_ptr<RealtimeSession>, std::vector<std::string>>> outgoing;
  for (std::size_t gi = 0; gi < order.size(); ++gi) {
    Group& g = *order[gi];
    json record = json::object();
    json old = json::object();
    std::map<std::string, bool> matches;
    if (type == "DELETE") {
      if (!seesDeletion(table, owner, published, *g.caller)) continue;
      old = key;
      for (const auto& f : g.filters) matches[f] = deleteMatchesFilter(f, key, owner, ownerColumn);
    } else {
      const auto& row = outcomes[gi];
      if (row.error || !row.value) continue;
      json read = json::parse(*row.value, nullptr, false);
      if (!read.is_object() || !read.contains("row") || !read["row"].is_object()) continue;
      record = read["row"];
      for (std::size_t i = 0; i < g.filters.size(); ++i) {
        matches[g.filters[i]] = read["match"].is_array() && i < read["match"].size() && read["match"][i] == true;
      }
      if (type == "UPDATE") old = key;
    }
    const std::string data = json{{"schema", "public"},
                                  {"table", table},
                                  {"commit_timestamp", commitTimestamp},
                                  {"type", type},
                                  {"record", record},
                                  {"old_record", old},
                                  {"columns", json::array()},
                                  {"errors", json()}}
                                 .dump();
    for (const auto& t : g.targets) {
      std::vector<std::int64_t> ids;
      for (const auto& b : t.bindings) {
        if (!b.filter || matches[*b.filter]) ids.push_back(b.id);
      }
      if (ids.empty()) continue;
      // The data is the same for every channel of the caller: written once, framed per channel.
      auto& out = outgoing[t.session.get()];
      if (!out.first) out.first = t.session;
      out.second.push_back("{\"event\":\"postgres_changes\",\"payload\":{\"data\":" + data + ",\"ids\":" +
                           json(ids).dump() + "},\"ref\":null,\"topic\":" + json(t.topic).dump() + "}");
    }
  }
  // A socket's messages go to it in one hand-over rather than one each.
  for (auto& [raw, out] : outgoing) out.first->sendAll(std::move(out.second));
}

// Reads change announcements and passes each to every channel of its table whose caller may see
// the row: the row is read again with that caller's rights.
void Server::listen() {
  PGconn* conn = PQconnectdb(pool_.conninfo().c_str());
  Result(PQexec(conn, "listen zedevid_changes"));
  while (!stopping_) {
    if (PQstatus(conn) != CONNECTION_OK) {
      PQreset(conn);
      Result(PQexec(conn, "listen zedevid_changes"));
      if (PQstatus(conn) != CONNECTION_OK) {
        timeval pause{0, 200000};
        select(0, nullptr, nullptr, nullptr, &pause);
        continue;
      }
    }
    const int fd = PQsocket(conn);
    fd_set set;
    FD_ZERO(&set);
    if (fd >= 0) FD_SET(fd, &set);
    timeval timeout{0, 200000};
    select(fd + 1, &set, nullptr, nullptr, &timeout);
    PQconsumeInput(conn);
    while (PGnotify* n = PQnotifies(conn)) {
      const std::string text = n->extra;
      PQfreemem(n);
      // One change that cannot be passed on is dropped; the listener goes on.
      try {
        announce(text);
      } catch (const std::exception& e) {
        logLine(std::string("realtime change dropped: ") + escapeForLog(e.what()));
      }
    }
  }
  PQfinish(conn);
}

}  // namespace zedevid::backend
