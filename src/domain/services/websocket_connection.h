#pragma once

// One client WebSocket (ws or wss) whose I/O runs on the network thread. Its events arrive on the
// owner's event loop, in order; once the owner closes or destroys it, none arrive any more.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/event_loop.h"

namespace zedevid {

class NetworkThread;

struct WebSocketEvents {
  std::function<void()> onOpen;
  std::function<void(std::string text)> onMessage;
  // `code` is the peer's close code (1000 for a normal close). A connection that failed or dropped
  // without a close frame reports 1006 with the failure (a `BackendException`).
  std::function<void(int code, std::string reason, std::exception_ptr failure)> onClosed;
};

struct WebSocketOptions {
  // Connecting, the TLS handshake and the upgrade together.
  Duration handshakeTimeout = seconds(10);
  std::optional<std::string> caFile;
};

inline constexpr int kWebSocketNormalClosure = 1000;
inline constexpr int kWebSocketAbnormalClosure = 1006;

class WebSocketConnection {
 public:
  // Starts connecting to `url` (ws:// or wss://). An address that cannot be read fails through
  // `onClosed` like any other connection failure.
  WebSocketConnection(NetworkThread& network, EventLoop& loop, std::string url, WebSocketOptions options,
                      WebSocketEvents events);
  // Closes with 1000 when open; no events after this.
  ~WebSocketConnection();
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;

  // Queues a text frame; frames sent before the connection opens go out once it does.
  void send(std::string text);
  // Sends a close frame with `code`; no events after this.
  void close(int code = kWebSocketNormalClosure);

  class Session;
  struct Receiver;

 private:
  NetworkThread& network_;
  std::shared_ptr<Receiver> receiver_;
  std::shared_ptr<Session> session_;
  bool closed_ = false;
};

}  // namespace zedevid
