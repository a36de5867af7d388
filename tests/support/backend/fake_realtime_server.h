#pragma once

// A WebSocket stand-in for the backend's realtime interface on 127.0.0.1, started inside the test
// process (an endpoint of the loopback `FakeServer`). It speaks the channel protocol: it answers
// joins (ok, or a scripted error), heartbeats and leaves, records every message, and lets the test
// push row changes or end a connection normally or abruptly.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zedevid::testing {

class FakeRealtimeServer {
 public:
  using Json = nlohmann::ordered_json;

  FakeRealtimeServer();
  ~FakeRealtimeServer();
  FakeRealtimeServer(const FakeRealtimeServer&) = delete;
  FakeRealtimeServer& operator=(const FakeRealtimeServer&) = delete;

  // ws://127.0.0.1:<port>/realtime/v1/websocket
  std::string url() const;

  // The reply payload for the next join (consumed in order); without one, joins succeed.
  void enqueueJoinReply(Json payload);
  // When set, heartbeats go unanswered.
  void ignoreHeartbeats(bool ignore);

  // Messages received from clients, in order, with the connection's number (1 = first).
  struct Received {
    int connection;
    Json message;
  };
  std::vector<Received> received() const;
  std::vector<Received> receivedEvents(const std::string& event) const;
  // The request targets of the upgrades ("/realtime/v1/websocket?apikey=...&vsn=1.0.0").
  std::vector<std::string> upgradeTargets() const;
  int connectionCount() const;
  // Connections whose client has gone (closed or dropped).
  int closedCount() const;
  // Joins answered "ok" on the newest connection.
  int joinedCount() const;

  // A row change on the newest connection's newest joined channel.
  void pushChange(const std::string& type, const Json& record, const Json& oldRecord = Json::object());
  void pushRaw(const Json& message);
  // Ends the newest connection with a close frame carrying `code`.
  void closeNewest(int code);
  // Drops the newest connection's TCP socket without a close frame (the client sees 1006).
  void dropNewest();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zedevid::testing
