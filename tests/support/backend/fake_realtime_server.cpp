/*
 * Answers a realtime client's channel messages from the callbacks of a loopback server, and lets a
 * test push messages the other way. Incoming text goes to `Impl::handle`, which reads the shared
 * state under the mutex and sends its reply after releasing it. The scripted join replies, the
 * heartbeat switch and the join records are touched by both the server's callbacks and the test's
 * calls, so one mutex guards them. Frames, upgrades and connection counts are read from the
 * server's own records. A row change goes out under the topic that an earlier join stored, so the
 * join has to come first.
 */
#include "support/backend/fake_realtime_server.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "support/fakes/fake_server.h"

namespace zedevid::testing {

namespace {

constexpr const char* kRealtimePath = "/realtime/v1/websocket";

}  // namespace

struct FakeRealtimeServer::Impl {
  mutable std::mutex mutex;
  std::deque<Json> joinReplies;
  bool ignoreHeartbeats = false;
  int newestConnection = 0;
  int joinedOnNewest = 0;
  // The channel each connection joined last.
  std::map<int, std::string> topics;
  // Last, so that it stops (and its thread stops calling `handle`) before the state above goes.
  FakeServer server;

  // Echoes the request's `topic` and `ref`, by which a client pairs the answer with its message;
  // `join_ref` is echoed only if the client sent one.
  static void reply(FakeServer::Socket& socket, const Json& message, const Json& payload) {
    Json out = Json::object();
    out["topic"] = message["topic"];
    out["event"] = "phx_reply";
    out["payload"] = payload;
    out["ref"] = message["ref"];
    if (message.contains("join_ref")) out["join_ref"] = message["join_ref"];
    socket.send(out.dump());
  }

  // Restarts the join count for each new connection: after one join on connection 1, opening
  // connection 2 brings it from 1 back to 0.
  void opened(const FakeServer::Socket& socket) {
    std::lock_guard lock(mutex);
    newestConnection = socket.connection();
    joinedOnNewest = 0;
  }

  void handle(FakeServer::Socket& socket, const std::string& text) {
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // the next line drops it unanswered.
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) return;
    const std::string event = message.value("event", "");
    std::optional<Json> joinReply;
    bool ignoreHeartbeat = false;
    {
      std::lock_guard lock(mutex);
      ignoreHeartbeat = ignoreHeartbeats;
      // Only a join takes a scripted reply, so heartbeats and leaves in between do not use up the
      // queue.
      if (event == "phx_join" && !joinReplies.empty()) {
        joinReply = joinReplies.front();
        joinReplies.pop_front();
      }
    }
    if (event == "heartbeat") {
      if (!ignoreHeartbeat) reply(socket, message, Json{{"status", "ok"}, {"response", Json::object()}});
    } else if (event == "phx_join") {
      if (!joinReply) {
        Json change = message["payload"]["config"]["postgres_changes"][0];
        // `pushChange` sends this same id in `ids`, which ties a pushed row to the subscription
        // confirmed here; the two must stay equal.
        change["id"] = 31337;
        joinReply = Json{{"status", "ok"}, {"response", Json{{"postgres_changes", Json::array({change})}}}};
        // The join is recorded before the reply is sent, so a test that has seen the client joined
        // can push a change at once. A scripted reply skips this block and leaves the topic and
        // the count as they were.
        std::lock_guard lock(mutex);
        topics[socket.connection()] = message.value("topic", "");
        if (socket.connection() == newestConnection) ++joinedOnNewest;
      }
      reply(socket, message, *joinReply);
    } else if (event == "phx_leave") {
      reply(socket, message, Json{{"status", "ok"}, {"response", Json::object()}});
    }
  }
};

FakeRealtimeServer::FakeRealtimeServer() : impl_(std::make_shared<Impl>()) {
  // The callbacks hold a plain pointer because the server is a member of `Impl`: a shared pointer
  // here would make `Impl` own itself and never be destroyed.
  impl_->server.webSocket(kRealtimePath, {[impl = impl_.get()](FakeServer::Socket& s) { impl->opened(s); },
                                          [impl = impl_.get()](FakeServer::Socket& s, const std::string& text) {
                                            impl->handle(s, text);
                                          }});
}

FakeRealtimeServer::~FakeRealtimeServer() = default;

std::string FakeRealtimeServer::url() const { return impl_->server.webSocketUrl() + kRealtimePath; }

void FakeRealtimeServer::enqueueJoinReply(Json payload) {
  std::lock_guard lock(impl_->mutex);
  impl_->joinReplies.push_back(std::move(payload));
}

void FakeRealtimeServer::ignoreHeartbeats(bool ignore) {
  std::lock_guard lock(impl_->mutex);
  impl_->ignoreHeartbeats = ignore;
}

std::vector<FakeRealtimeServer::Received> FakeRealtimeServer::received() const {
  std::vector<Received> out;
  // Parses the recorded frames afresh on each call and leaves out those that are not JSON objects.
  for (const auto& frame : impl_->server.frames()) {
    Json message = Json::parse(frame.text, nullptr, false);
    if (message.is_object()) out.push_back({frame.connection, std::move(message)});
  }
  return out;
}

std::vector<FakeRealtimeServer::Received> FakeRealtimeServer::receivedEvents(const std::string& event) const {
  std::vector<Received> out;
  for (auto& r : received()) {
    if (r.message.value("event", "") == event) out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> FakeRealtimeServer::upgradeTargets() const {
  std::vector<std::string> out;
  for (const auto& u : impl_->server.upgrades()) out.push_back(u.target);
  return out;
}

int FakeRealtimeServer::connectionCount() const { return impl_->server.connectionCount(); }

int FakeRealtimeServer::closedCount() const { return impl_->server.endedSocketCount(); }

int FakeRealtimeServer::joinedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->joinedOnNewest;
}

void FakeRealtimeServer::pushChange(const std::string& type, const Json& record, const Json& oldRecord) {
  const auto socket = impl_->server.newestSocket();
  // Without a connection to push to, the change is dropped silently.
  if (!socket) return;
  Json data = Json::object();
  data["schema"] = "public";
  data["table"] = "";
  data["commit_timestamp"] = "2024-01-01T00:00:00Z";
  data["type"] = type;
  data["record"] = record;
  data["old_record"] = oldRecord;
  data["columns"] = Json::array();
  data["errors"] = nullptr;
  Json message = Json::object();
  {
    std::lock_guard lock(impl_->mutex);
    message["topic"] = impl_->topics[socket->connection()];
  }
  message["event"] = "postgres_changes";
  message["payload"] = Json{{"data", data}, {"ids", Json::array({31337})}};
  message["ref"] = nullptr;
  socket->send(message.dump());
}

void FakeRealtimeServer::pushRaw(const Json& message) {
  if (const auto socket = impl_->server.newestSocket()) socket->send(message.dump());
}

void FakeRealtimeServer::closeNewest(int code) {
  if (const auto socket = impl_->server.newestSocket()) socket->close(code);
}

void FakeRealtimeServer::dropNewest() {
  if (const auto socket = impl_->server.newestSocket()) socket->drop();
}

}  // namespace zedevid::testing
