#pragma once

// A loopback HTTP/1.1 and WebSocket server for tests (Boost.Beast on its own I/O thread), the one
// place where the test stand-ins accept connections and do WebSocket handshakes. It listens on
// 127.0.0.1 on a port the system picks.
//
// HTTP requests are answered by the script of their method and path first (replies and faults, in
// order), then by their route's handler. A request for a WebSocket endpoint is upgraded unless its
// script says otherwise, so a refused upgrade is scripted like any reply. Every request, upgrade and
// received frame is recorded with the number of the connection it came on.
//
// Route handlers and WebSocket events run on the I/O thread; everything else may be called from any
// thread. Nothing here sleeps: a reply held back waits until the test releases it or the server
// stops.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zedevid::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

enum class Fault {
  none,              // the reply, and the connection stays open for the next request
  closeBeforeReply,  // the request is read, then the connection closes without a reply byte
  resetBeforeReply,  // the request is read, then the connection is reset without a reply byte
  closeMidReply,     // half the reply, then an orderly close
  resetMidReply,     // half the reply, then a reset
  hang,              // the request is read and never answered (until the server stops)
  held,              // the reply waits until `FakeServer::releaseHeld` (or the server stops)
};

// One scripted answer. A malformed body is just a body: the server sends whatever text it is given.
struct FaultReply {
  int status = 200;
  std::string body = "[]";
  HeaderList headers{};
  Fault fault = Fault::none;
  // The route's handler still runs (what it does happens), and this answer replaces its reply: a
  // server that acts on a request whose answer is lost.
  bool handlerRuns = false;
};

class FakeServer {
 public:
  struct Request {
    int connection = 0;    // 1 = the first connection accepted
    int onConnection = 0;  // 1 = the first request on its connection
    std::string method;
    std::string path;    // without the query
    std::string target;  // path and query as sent
    HeaderList headers;  // as received
    std::string body;

    // The first value of a query parameter, percent-decoded.
    std::optional<std::string> query(std::string_view name) const;
    // The first header of that name, in any letter case.
    std::optional<std::string> header(std::string_view name) const;
  };

  struct Reply {
    int status = 200;
    std::string body;
    // Content-Type is application/json unless named here.
    HeaderList headers{};
  };
  using Handler = std::function<Reply(const Request&)>;

  // The server's side of one WebSocket connection. Its commands go through the I/O thread in the
  // order given, and do nothing once the connection has ended or the server has stopped.
  class Socket {
   public:
    virtual ~Socket() = default;
    int connection() const { return connection_; }
    const std::string& path() const { return path_; }
    const std::string& target() const { return target_; }

    // A text frame to the client.
    virtual void send(std::string text) = 0;
    // A close frame with `code`, after the frames already queued.
    virtual void close(int code, std::string reason = {}) = 0;
    // Ends the TCP connection without a close frame: the client sees 1006.
    virtual void drop() = 0;
    // A protocol ping frame, after the frames already queued; the client's pongs are counted.
    virtual void ping(std::string payload = {}) = 0;
    int pongCount() const;

    std::vector<std::string> received() const;
    // Whether the connection has ended (closed by either side, or dropped).
    bool ended() const;
    // The code of the client's close frame, when it sent one.
    std::optional<int> clientCloseCode() const;

   protected:
    Socket(int connection, std::string path, std::string target)
        : connection_(connection), path_(std::move(path)), target_(std::move(target)) {}
    void noteReceived(std::string text);
    void noteEnded(std::optional<int> clientCode);
    void notePong();

   private:
    const int connection_;
    const std::string path_;
    const std::string target_;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    bool ended_ = false;
    std::optional<int> clientCloseCode_;
    int pongs_ = 0;
  };
  using SocketPtr = std::shared_ptr<Socket>;

  struct SocketEvents {
    std::function<void(Socket&)> onOpen;
    std::function<void(Socket&, const std::string& text)> onMessage;
  };

  struct Upgrade {
    int connection = 0;
    std::string path;
    std::string target;
    HeaderList headers;
  };
  struct Frame {
    int connection = 0;
    std::string path;
    std::string text;
  };

  FakeServer();
  // Closes every connection and joins the I/O thread.
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const;
  // http://127.0.0.1:<port>
  std::string url() const;
  // ws://127.0.0.1:<port>
  std::string webSocketUrl() const;

  // The handler of `method` ("*" for any) and `path`; a path that ends in "*" matches every path
  // that starts with what comes before it. An exact path wins over a prefix, a longer prefix over a
  // shorter one. A request that no route matches gets 404.
  void route(const std::string& method, const std::string& path, Handler handler);
  // A WebSocket endpoint at `path` (a trailing "*" matches by prefix, as for routes).
  void webSocket(const std::string& path, SocketEvents events = {});

  // The answers for requests of `method` to `path` (exact, without the query), used in order
  // before the route's handler.
  void script(const std::string& method, const std::string& path, FaultReply reply);
  // Sends every reply held so far.
  void releaseHeld();

  std::vector<Request> requests() const;
  std::vector<Request> requestsTo(const std::string& method, const std::string& path) const;
  std::size_t count(const std::string& method, const std::string& path) const;
  int connectionCount() const;

  std::vector<Upgrade> upgrades() const;
  std::vector<Frame> frames() const;
  // The upgraded connections, oldest first.
  std::vector<SocketPtr> sockets() const;
  std::vector<SocketPtr> socketsAt(const std::string& path) const;
  SocketPtr newestSocket() const;
  int endedSocketCount() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zedevid::testing
