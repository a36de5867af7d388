#include "support/fakes/fake_server.h"

#include <atomic>
#include <cctype>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace zedevid::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Outside the anonymous namespace: the server's state, declared in the header, holds them.
class FakeServerConnection;
class FakeServerSocket;

namespace {

bool fakeServerSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int fakeServerHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one query name or value: "a%2Bb+c" becomes "a+b c". A '%' without two hex digits after
// it is copied as it stands.
std::string fakeServerDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && fakeServerHexDigit(text[i + 1]) >= 0 &&
               fakeServerHexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(fakeServerHexDigit(text[i + 1]) * 16 + fakeServerHexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// How closely `pattern` matches `path`: absent when it does not match, higher when closer.
std::optional<std::size_t> fakeServerPathScore(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*') {
    const std::string_view prefix(pattern.data(), pattern.size() - 1);
    if (std::string_view(path).substr(0, prefix.size()) != prefix) return std::nullopt;
    return prefix.size();
  }
  if (pattern == path) return std::numeric_limits<std::size_t>::max();
  return std::nullopt;
}

std::string fakeServerReplyText(const FaultReply& reply, bool keepAlive) {
  const auto status = http::int_to_status(static_cast<unsigned>(reply.status));
  // A code Beast does not list maps to unknown. The status line then gets a fixed word, and the
  // number is still sent unchanged.
  const std::string reason = status == http::status::unknown ? "Status" : std::string(http::obsolete_reason(status));
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason + "\r\n";
  bool typed = false;
  for (const auto& [name, value] : reply.headers) typed = typed || fakeServerSameText(name, "content-type");
  // JSON is only the default: a Content-Type among the reply's headers, in any letter case,
  // suppresses it so the header is not sent twice.
  if (!typed) text += "Content-Type: application/json\r\n";
  text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
  if (!keepAlive) text += "Connection: close\r\n";
  return text + "\r\n" + reply.body;
}

}  // namespace

// The io context is declared first and so destroyed last, after the acceptor and the other members
// that depend on it.
struct FakeServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;
  int port = 0;
  // Set when the server begins to stop; commands from other threads are dropped after that.
  std::atomic<bool> stopped{false};
  // This state's owning pointer, for the sockets' commands from other threads.
  std::weak_ptr<Impl> owner;

  struct Route {
    std::string method;
    std::string path;
    Handler handler;
  };
  struct Endpoint {
    std::string path;
    SocketEvents events;
  };

  // Shared with the test thread.
  mutable std::mutex mutex;
  // On equal scores the earlier entry wins, so registering the same method and path again does not
  // replace the first handler.
  std::vector<Route> routes;
  std::vector<Endpoint> endpoints;
  // Keyed by exact method and path without the query; '*' patterns do not apply here. Each answer
  // is used once, in the order it was added.
  std::map<std::pair<std::string, std::string>, std::deque<FaultReply>> scripts;
  std::vector<Request> requests;
  std::vector<Upgrade> upgrades;
  std::vector<Frame> frames;
  // Strong references that stay until the server goes, so a test can inspect a socket after it has
  // ended.
  std::vector<std::shared_ptr<FakeServerSocket>> sockets;
  int connections = 0;

  // I/O thread only.
  bool stopping = false;
  // Weak, so that a connection lives only while a pending operation or a parked entry holds it.
  std::vector<std::weak_ptr<FakeServerConnection>> live;
  std::vector<std::weak_ptr<FakeServerSocket>> liveSockets;
  // Connections with a held or hanging reply have no operation pending. This list alone keeps them
  // alive; without it the stream would be destroyed and the client would see a close.
  std::vector<std::shared_ptr<FakeServerConnection>> parked;

  void acceptNext();
  void shutdown();

  // Records `request` and takes its next scripted answer.
  std::optional<FaultReply> record(const Request& request) {
    std::lock_guard lock(mutex);
    // Recorded before an answer is chosen, so scripted replies, upgrades and unrouted requests are
    // in the list too.
    requests.push_back(request);
    auto it = scripts.find({request.method, request.path});
    if (it == scripts.end() || it->second.empty()) return std::nullopt;
    FaultReply reply = std::move(it->second.front());
    it->second.pop_front();
    return reply;
  }

  std::optional<SocketEvents> endpointFor(const std::string& path) const {
    std::lock_guard lock(mutex);
    const Endpoint* best = nullptr;
    std::size_t bestScore = 0;
    for (const auto& e : endpoints) {
      const auto score = fakeServerPathScore(e.path, path);
      // The test for no best yet is needed because the bare pattern "*" scores 0, which does not
      // exceed the initial bestScore.
      if (score && (!best || *score > bestScore)) {
        best = &e;
        bestScore = *score;
      }
    }
    if (!best) return std::nullopt;
    return best->events;
  }

  FaultReply answer(const Request& request) const {
    // The handler is copied out and called after the lock is released, so it may itself call
    // methods of this server that take the mutex.
    Handler handler;
    {
      std::lock_guard lock(mutex);
      std::pair<std::size_t, bool> bestScore{0, false};
      for (const auto& r : routes) {
        if (r.method != "*" && r.method != request.method) continue;
        const auto score = fakeServerPathScore(r.path, request.path);
        if (!score) continue;
        // Pairs compare by path score first and by a named method over "*" second. A "*" route on
        // the exact path therefore beats a GET route on a prefix.
        const std::pair<std::size_t, bool> candidate{*score, r.method != "*"};
        if (!handler || candidate > bestScore) {
          handler = r.handler;
          bestScore = candidate;
        }
      }
    }
    if (!handler) return FaultReply{404, R"({"error":"no route"})", {}, Fault::none};
    try {
      Reply reply = handler(request);
      return FaultReply{reply.status, std::move(reply.body), std::move(reply.headers), Fault::none};
    } catch (const std::exception& e) {
      // The exception becomes a 500 with its text; if it left the I/O thread's function it would
      // end the process.
      return FaultReply{500, e.what(), {{"Content-Type", "text/plain"}}, Fault::none};
    }
  }
};

// One upgraded connection. The commands overridden from Socket may come from other threads and are
// posted; the Now methods, the queues and the flags belong to the I/O thread. Pending operations
// hold shared_from_this(), so the object lives until they complete.
class FakeServerSocket final : public FakeServer::Socket, public std::enable_shared_from_this<FakeServerSocket> {
 public:
  // The buffer comes along with the stream because it may already hold bytes the client sent after
  // its upgrade request.
  FakeServerSocket(beast::tcp_stream stream, beast::flat_buffer buffer, FakeServer::Impl& server,
                   FakeServer::SocketEvents events, int connection, std::string path, std::string target)
      : Socket(connection, std::move(path), std::move(target)), ws_(std::in_place, std::move(stream)),
        buffer_(std::move(buffer)), server_(server), owner_(server.owner), events_(std::move(events)) {}

  // The socket is known, and its endpoint has seen it open, before the client gets the handshake's
  // reply: a test that waits for the client's open event finds the server ready. Frames sent before
  // the handshake is done wait for it.
  void accept(http::request<http::string_body> request, HeaderList headers) {
    upgradeRequest_ = std::move(request);
    {
      std::lock_guard lock(server_.mutex);
      server_.upgrades.push_back({connection(), path(), target(), std::move(headers)});
      server_.sockets.push_back(shared_from_this());
    }
    if (events_.onOpen) events_.onOpen(*this);
    ws_->text(true);
    // The callback is stored in the stream this object owns, so a shared pointer in it would keep
    // the object alive through itself. Beast runs it during reads, so pongs are counted while a
    // read is pending.
    ws_->control_callback([self = weak_from_this()](websocket::frame_type kind, beast::string_view) {
      if (kind != websocket::frame_type::pong) return;
      if (const auto socket = self.lock()) socket->notePong();
    });
    ws_->async_accept(upgradeRequest_, [self = shared_from_this()](beast::error_code ec) {
      if (ec) {
        self->finished_ = true;
        self->noteEnded(std::nullopt);
        return;
      }
      // Sends asked for in onOpen or during the handshake are waiting in the queues; setting open_
      // and flushing starts them.
      self->open_ = true;
      self->readNext();
      self->flush();
    });
  }

  void send(std::string text) override {
    post([text = std::move(text)](FakeServerSocket& s) mutable { s.sendNow(std::move(text)); });
  }
  void close(int code, std::string reason) override {
    post([code, reason = std::move(reason)](FakeServerSocket& s) mutable { s.closeNow(code, std::move(reason)); });
  }
  void drop() override {
    post([](FakeServerSocket& s) { s.dropNow(); });
  }
  void ping(std::string payload) override {
    post([payload = std::move(payload)](FakeServerSocket& s) mutable {
      if (s.finished_ || s.closing_) return;
      s.pings_.push_back(std::move(payload));
      s.flush();
    });
  }

  // I/O thread: ends the TCP connection without a close frame.
  void dropNow() {
    // There is no stream after releaseStream(). Closing the TCP socket makes the pending read
    // fail, and onRead() then records the end without a close code. Errors are ignored because the
    // client may have gone already.
    if (!ws_) return;
    beast::error_code ec;
    beast::get_lowest_layer(*ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(*ws_).socket().close(ec);
  }
  // Once the I/O thread has ended: the stream goes with the I/O context, whoever still holds this.
  void releaseStream() { ws_.reset(); }

 private:
  template <typename Command>
  void post(Command command) {
    // Locking the weak pointer keeps the I/O context alive while the command is posted. Once the
    // server is gone or stopping the command is dropped, so a test may go on holding a socket.
    const auto owner = owner_.lock();
    if (!owner || owner->stopped) return;
    asio::post(owner->io, [self = shared_from_this(), command = std::move(command)]() mutable { command(*self); });
  }

  void readNext() {
    ws_->async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec) {
      finished_ = true;
      std::optional<int> code;
      // Only a completed close handshake gives a code; a dropped connection is recorded with none.
      if (ec == websocket::error::closed) code = static_cast<int>(ws_->reason().code);
      noteEnded(code);
      return;
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    // Recorded before onMessage runs, so a test that sees the handler's effect also finds the
    // message in received() and frames().
    noteReceived(text);
    {
      std::lock_guard lock(server_.mutex);
      server_.frames.push_back({connection(), path(), text});
    }
    if (events_.onMessage) events_.onMessage(*this, text);
    // The next read starts after the handler has returned, so messages are handled one at a time
    // and in order.
    if (!server_.stopping) readNext();
  }

  void sendNow(std::string text) {
    if (finished_ || closing_) return;
    outbox_.push_back(std::move(text));
    flush();
  }

  void closeNow(int code, std::string reason) {
    if (finished_ || closing_) return;
    // From here new sends, pings and closes are ignored, while what is already queued still goes
    // out ahead of the close frame.
    closing_ = true;
    pendingClose_.emplace(code, std::move(reason));
    flush();
  }

  // Writes what is queued, then the close frame asked for.
  void flush() {
    // One write or ping is in progress at a time: its completion clears writing_ and calls flush()
    // again. Texts go before pings, and the close frame waits until both queues are empty.
    if (!open_ || writing_ || finished_) return;
    if (!outbox_.empty()) return writeNext();
    if (!pings_.empty()) return pingNext();
    if (pendingClose_) {
      const auto [code, reason] = *pendingClose_;
      pendingClose_.reset();
      startClose(code, reason);
    }
  }

  void startClose(int code, const std::string& reason) {
    websocket::close_reason why(static_cast<std::uint16_t>(code));
    why.reason = reason;
    ws_->async_close(why, [self = shared_from_this()](beast::error_code) {});
  }

  void pingNext() {
    writing_ = true;
    // A WebSocket control frame carries at most 125 bytes of payload, so a longer one is cut.
    pingPayload_ = websocket::ping_data(pings_.front().substr(0, 125).c_str());
    pings_.pop_front();
    ws_->async_ping(pingPayload_, [self = shared_from_this()](beast::error_code ec) {
      self->writing_ = false;
      if (!ec) self->flush();
    });
  }

  void writeNext() {
    writing_ = true;
    // The write refers to the front string, so it is popped only on completion. Adding to the back
    // of a deque leaves references to its elements valid, which lets more sends queue up
    // meanwhile.
    ws_->async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      self->outbox_.pop_front();
      if (!ec) self->flush();
    });
  }

  std::optional<websocket::stream<beast::tcp_stream>> ws_;
  std::deque<std::string> pings_;
  websocket::ping_data pingPayload_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> upgradeRequest_;
  FakeServer::Impl& server_;
  // Weak because the server's state holds the sockets strongly; a shared pointer here would form a
  // cycle that frees neither.
  std::weak_ptr<FakeServer::Impl> owner_;
  FakeServer::SocketEvents events_;
  std::deque<std::string> outbox_;
  std::optional<std::pair<int, std::string>> pendingClose_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool finished_ = false;
};

// One HTTP connection, serving requests in turn until a fault, a close or an upgrade. The next
// read starts only after the reply is written, so the request, reply and keep-alive members serve
// one request at a time.
class FakeServerConnection : public std::enable_shared_from_this<FakeServerConnection> {
 public:
  FakeServerConnection(tcp::socket socket, FakeServer::Impl& server, int number)
      : stream_(std::move(socket)), server_(server), number_(number) {}

  void start() { readNext(); }

  void abort() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

  // Sends the held reply, if there is one; true when there was.
  bool release() {
    // A connection parked by Fault::hang has no held text and stays parked. A true result lets
    // releaseHeld() remove the entry, since the write started here now keeps the connection alive.
    if (!held_) return false;
    std::string text = std::move(*held_);
    held_.reset();
    write(std::move(text), keepAlive_ ? After::next : After::close);
    return true;
  }

 private:
  enum class After { next, close, reset };

  void readNext() {
    // The message is read into this member, so what the previous request left in it is cleared
    // first.
    request_ = {};
    http::async_read(stream_, buffer_, request_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRequest(ec); });
  }

  void onRequest(beast::error_code ec) {
    // Starting no new operation here lets go of the last reference, which ends the connection, for
    // example after the client has closed it.
    if (ec || server_.stopping) return;
    FakeServer::Request seen;
    seen.connection = number_;
    seen.onConnection = ++requestsRead_;
    seen.method = std::string(request_.method_string());
    seen.target = std::string(request_.target());
    seen.path = seen.target.substr(0, seen.target.find('?'));
    for (const auto& field : request_) seen.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    seen.body = request_.body();
    keepAlive_ = request_.keep_alive();

    // The script comes before the upgrade check, so a scripted answer can refuse a WebSocket
    // upgrade with a plain HTTP reply.
    std::optional<FaultReply> step = server_.record(seen);
    if (!step && websocket::is_upgrade(request_)) {
      if (auto events = server_.endpointFor(seen.path)) {
        // The stream moves to the socket under the same connection number, and this object ends
        // after the return. An upgrade for a path without an endpoint falls through to the routes.
        auto socket = std::make_shared<FakeServerSocket>(std::move(stream_), std::move(buffer_), server_,
                                                         std::move(*events), number_, seen.path, seen.target);
        server_.liveSockets.push_back(socket);
        socket->accept(std::move(request_), std::move(seen.headers));
        return;
      }
    }
    if (!step) {
      step = server_.answer(seen);
    } else if (step->handlerRuns) {
      // The handler runs for its side effects and its reply is discarded, as when a server did the
      // work but the answer was lost.
      server_.answer(seen);
    }
    respond(*step);
  }

  void respond(const FaultReply& reply) {
    std::string text = fakeServerReplyText(reply, keepAlive_);
    switch (reply.fault) {
      case Fault::none: return write(std::move(text), keepAlive_ ? After::next : After::close);
      case Fault::held: held_ = std::move(text); [[fallthrough]];
      case Fault::hang: server_.parked.push_back(shared_from_this()); return;
      case Fault::closeBeforeReply: return end(After::close);
      case Fault::resetBeforeReply: return end(After::reset);
      // For a body of 10 bytes the cut is 10 / 2 + 1 = 6, so 4 are sent against a Content-Length
      // of 10. With an empty body the last byte of the head is missing.
      case Fault::closeMidReply:
      case Fault::resetMidReply: {
        // The head and at most half the body: the client cannot take it for a whole reply.
        text.resize(text.size() - reply.body.size() / 2 - 1);
        return write(std::move(text), reply.fault == Fault::closeMidReply ? After::close : After::reset);
      }
    }
  }

  void write(std::string text, After after) {
    // The asynchronous write does not copy the data, so the text must stay in a member until it
    // completes.
    outgoing_ = std::move(text);
    asio::async_write(stream_, asio::buffer(outgoing_), [self = shared_from_this(), after](beast::error_code ec, std::size_t) {
      if (ec || self->server_.stopping) return;
      if (after == After::next) return self->readNext();
      self->end(after);
    });
  }

  void end(After how) {
    beast::error_code ec;
    if (how == After::reset) {
      // A zero linger time turns the close into a reset.
      stream_.socket().set_option(asio::socket_base::linger(true, 0), ec);
    } else {
      // Ending the send side first gives an orderly close: the client reads what was sent, then
      // end of stream.
      stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  FakeServer::Impl& server_;
  int number_;
  int requestsRead_ = 0;
  bool keepAlive_ = true;
  std::string outgoing_;
  std::optional<std::string> held_;
};

void FakeServer::Impl::acceptNext() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    // Closing the acceptor completes this with an error, and returning without another
    // acceptNext() ends the chain.
    if (ec || stopping) return;
    int number = 0;
    {
      std::lock_guard lock(mutex);
      number = ++connections;
    }
    auto connection = std::make_shared<FakeServerConnection>(std::move(socket), *this, number);
    std::erase_if(live, [](const auto& w) { return w.expired(); });
    live.push_back(connection);
    connection->start();
    acceptNext();
  });
}

void FakeServer::Impl::shutdown() {
  // Set first, so that completions caused by the closes below do not start new reads.
  stopping = true;
  beast::error_code ec;
  acceptor.close(ec);
  for (const auto& w : live) {
    if (auto c = w.lock()) c->abort();
  }
  parked.clear();
  for (const auto& w : liveSockets) {
    if (auto s = w.lock()) s->dropNow();
  }
}


// ---------------------------------------------------------------------------------------------

std::optional<std::string> FakeServer::Request::query(std::string_view name) const {
  // For "/p?a=1&b", "a" gives "1", "b" gives an empty string and "c" gives nothing. Names are
  // decoded before they are compared, and the first of repeated names wins.
  const auto mark = target.find('?');
  if (mark == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(target).substr(mark + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (fakeServerDecode(pair.substr(0, eq)) == name) {
      return eq == std::string_view::npos ? std::string() : fakeServerDecode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::optional<std::string> FakeServer::Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (fakeServerSameText(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> FakeServer::Socket::received() const {
  // Returned by copy under the lock, since the I/O thread may append at the same time.
  std::lock_guard lock(mutex_);
  return received_;
}

bool FakeServer::Socket::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::optional<int> FakeServer::Socket::clientCloseCode() const {
  std::lock_guard lock(mutex_);
  return clientCloseCode_;
}

void FakeServer::Socket::notePong() {
  std::lock_guard lock(mutex_);
  ++pongs_;
}

int FakeServer::Socket::pongCount() const {
  std::lock_guard lock(mutex_);
  return pongs_;
}

void FakeServer::Socket::noteReceived(std::string text) {
  std::lock_guard lock(mutex_);
  received_.push_back(std::move(text));
}

void FakeServer::Socket::noteEnded(std::optional<int> clientCode) {
  std::lock_guard lock(mutex_);
  ended_ = true;
  clientCloseCode_ = clientCode;
}

FakeServer::FakeServer() : impl_(std::make_shared<Impl>()) {
  // Possible only once the shared pointer exists; each socket copies it for its posted commands.
  impl_->owner = impl_;
  // Port 0 lets the system pick a free port, read back below, so several servers can run side by
  // side.
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  // An accept must be pending before the thread starts, or run() would find no work and return at
  // once.
  impl_->acceptNext();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

FakeServer::~FakeServer() {
  // Set before the shutdown is queued, so commands that other threads issue from now on are
  // dropped.
  impl_->stopped = true;
  asio::post(impl_->io, [impl = impl_.get()] { impl->shutdown(); });
  // Every connection is closed, so every operation completes and the I/O thread runs out of work.
  impl_->thread.join();
  std::lock_guard lock(impl_->mutex);
  // Tests may still hold sockets, whose streams must be destroyed while the I/O context exists.
  // After the join the I/O thread can no longer be using them.
  for (const auto& s : impl_->sockets) s->releaseStream();
  for (const auto& w : impl_->liveSockets) {
    if (auto s = w.lock()) s->releaseStream();
  }
}

int FakeServer::port() const { return impl_->port; }
std::string FakeServer::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
std::string FakeServer::webSocketUrl() const { return "ws://127.0.0.1:" + std::to_string(impl_->port); }

void FakeServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.push_back({method, path, std::move(handler)});
}

void FakeServer::webSocket(const std::string& path, SocketEvents events) {
  std::lock_guard lock(impl_->mutex);
  impl_->endpoints.push_back({path, std::move(events)});
}

void FakeServer::script(const std::string& method, const std::string& path, FaultReply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts[{method, path}].push_back(std::move(reply));
}

void FakeServer::releaseHeld() {
  // The parked list belongs to the I/O thread, so the work is posted and this call may return
  // before the replies go out.
  asio::post(impl_->io, [impl = impl_.get()] {
    std::erase_if(impl->parked, [](const auto& c) { return c->release(); });
  });
}

std::vector<FakeServer::Request> FakeServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<FakeServer::Request> FakeServer::requestsTo(const std::string& method, const std::string& path) const {
  std::vector<Request> out;
  // The loop walks a copy, so moving entries out of it leaves the server's record intact.
  for (auto& r : requests()) {
    if (r.method == method && r.path == path) out.push_back(std::move(r));
  }
  return out;
}

std::size_t FakeServer::count(const std::string& method, const std::string& path) const {
  return requestsTo(method, path).size();
}

int FakeServer::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

std::vector<FakeServer::Upgrade> FakeServer::upgrades() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->upgrades;
}

std::vector<FakeServer::Frame> FakeServer::frames() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->frames;
}

std::vector<FakeServer::SocketPtr> FakeServer::sockets() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->sockets.begin(), impl_->sockets.end()};
}

std::vector<FakeServer::SocketPtr> FakeServer::socketsAt(const std::string& path) const {
  std::vector<SocketPtr> out;
  for (auto& s : sockets()) {
    if (s->path() == path) out.push_back(std::move(s));
  }
  return out;
}

FakeServer::SocketPtr FakeServer::newestSocket() const {
  std::lock_guard lock(impl_->mutex);
  // Null until the first upgrade; later the latest socket is returned even if it has ended.
  if (impl_->sockets.empty()) return nullptr;
  return impl_->sockets.back();
}

int FakeServer::endedSocketCount() const {
  int n = 0;
  for (const auto& s : sockets()) n += s->ended() ? 1 : 0;
  return n;
}

}  // namespace zedevid::testing
