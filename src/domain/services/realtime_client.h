#pragma once

// The backend's realtime channel protocol over one WebSocket: channels join with the row changes
// they want, the socket sends a heartbeat and expects its reply, a new access token is pushed to
// every joined channel. The socket opens with the first channel and closes with the last. All of it
// runs on the owner's event loop; only the socket's I/O is on the network thread.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>
#include "domain/core/event_loop.h"
#include "domain/services/websocket_connection.h"

namespace zedevid {

class NetworkThread;

struct RealtimeOptions {
  std::string url;  // ws(s)://host/realtime/v1/websocket
  std::string apiKey;
  Duration heartbeatInterval = seconds(25);
  Duration joinTimeout = seconds(10);
  Duration handshakeTimeout = seconds(10);
  std::optional<std::string> caFile;
};

// One row change: type "INSERT", "UPDATE" or "DELETE"; the new row (empty object for a delete)
// and the old row (the primary key at least for updates and deletes).
struct RealtimeChange {
  std::string type;
  Json record;
  Json oldRecord;
};

struct RealtimeChannelEvents {
  std::function<void()> onJoined;
  std::function<void(const RealtimeChange&)> onChange;
  // The channel failed (a `BackendException`); it is gone afterwards.
  std::function<void(std::exception_ptr)> onError;
  // The channel or its socket ended normally; it is gone afterwards.
  std::function<void()> onClosed;
};

using ChannelId = std::uint64_t;

class RealtimeClient {
 public:
  // `accessToken` gives the token that a join carries.
  RealtimeClient(NetworkThread& network, EventLoop& loop, RealtimeOptions options,
                 std::function<std::string()> accessToken);
  ~RealtimeClient();
  RealtimeClient(const RealtimeClient&) = delete;
  RealtimeClient& operator=(const RealtimeClient&) = delete;

  // Joins a channel for every row change of `table` in the public schema.
  // `filter` ("column=eq.value") is applied by the server, to the changes it sends.
  ChannelId subscribeTable(const std::string& table, RealtimeChannelEvents events,
                           std::optional<std::string> filter = std::nullopt);
  // Leaves the channel; it reports nothing more.
  void unsubscribe(ChannelId id);
  // Sends `token` to every joined channel.
  void setAuth(const std::string& token);
  // Closes the socket; every channel fails with `clientClosed`, and so does every later join.
  void close();

  std::size_t channelCount() const { return channels_.size(); }

 private:
  enum class ChannelState { waiting, joining, joined };
  struct Channel {
    std::string topic;
    std::string table;
    std::optional<std::string> filter;
    RealtimeChannelEvents events;
    ChannelState state = ChannelState::waiting;
    std::string joinRef;
    std::optional<TimerId> joinTimer;
    // The server's id of the channel's one row-change binding (from the join reply): a change is
    // this channel's when its `ids` name it.
    std::optional<Json> bindingId;
  };

  void connect();
  void onOpen();
  void onMessage(const std::string& text);
  void onSocketClosed(int code, std::exception_ptr failure);
  void join(ChannelId id);
  void fail(ChannelId id, std::exception_ptr error);
  void endNormally(ChannelId id);
  void heartbeat();
  void dropSocket();
  void send(const std::string& topic, const std::string& event, const Json& payload, const std::string& ref,
            const std::optional<std::string>& joinRef);
  std::string nextRef() { return std::to_string(++lastRef_); }
  std::optional<ChannelId> channelOf(const std::string& topic) const;

  NetworkThread& network_;
  EventLoop& loop_;
  RealtimeOptions options_;
  std::function<std::string()> accessToken_;
  std::map<ChannelId, Channel> channels_;
  std::unique_ptr<WebSocketConnection> socket_;
  bool socketOpen_ = false;
  bool closed_ = false;
  std::optional<TimerId> heartbeatTimer_;
  std::optional<std::string> pendingHeartbeat_;
  std::uint64_t lastRef_ = 0;
  ChannelId lastChannel_ = 0;
  std::shared_ptr<int> alive_;
};

}  // namespace zedevid
