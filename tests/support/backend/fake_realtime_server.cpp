#include "support/backend/fake_realtime_server.h"

#include <deque>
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
using Json = FakeRealtimeServer::Json;

// Outside the anonymous namespace: the server's state, declared in the header, holds them.
class RealtimeSession;

struct FakeRealtimeServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;
  int port = 0;

  // Shared with the test thread.
  mutable std::mutex mutex;
  std::vector<Received> received;
  std::vector<std::string> targets;
  std::deque<Json> joinReplies;
  bool ignoreHeartbeats = false;
  int closed = 0;
  int joinedOnNewest = 0;

  // Network thread only.
  std::vector<std::shared_ptr<RealtimeSession>> sessions;

  void acceptNext();
};

class RealtimeSession : public std::enable_shared_from_this<RealtimeSession> {
 public:
  RealtimeSession(tcp::socket socket, FakeRealtimeServer::Impl& server, int number)
      : ws_(std::move(socket)), server_(server), number_(number) {}

  void start() {
    http::async_read(ws_.next_layer(), buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->ended();
      {
        std::lock_guard lock(self->server_.mutex);
        const auto target = self->request_.target();
        self->server_.targets.emplace_back(target.data(), target.size());
      }
      self->ws_.text(true);
      self->ws_.async_accept(self->request_, [self](beast::error_code e) {
        if (e) return self->ended();
        self->read();
      });
    });
  }

  void send(const Json& message) {
    outbox_.push_back(message.dump());
    if (!writing_) writeNext();
  }

  void closeWith(int code) {
    ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)), [self = shared_from_this()](beast::error_code) {});
  }

  void drop() {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

  const std::string& newestTopic() const { return topic_; }

 private:
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->ended();
      const std::string text = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      self->handle(Json::parse(text, nullptr, false));
      self->read();
    });
  }

  void ended() {
    if (ended_) return;
    ended_ = true;
    std::lock_guard lock(server_.mutex);
    ++server_.closed;
  }

  void reply(const Json& message, const Json& payload) {
    Json out = Json::object();
    out["topic"] = message["topic"];
    out["event"] = "phx_reply";
    out["payload"] = payload;
    out["ref"] = message["ref"];
    if (message.contains("join_ref")) out["join_ref"] = message["join_ref"];
    send(out);
  }

  void handle(const Json& message) {
    if (!message.is_object()) return;
    std::optional<Json> joinReply;
    bool ignoreHeartbeat = false;
    {
      std::lock_guard lock(server_.mutex);
      server_.received.push_back({number_, message});
      ignoreHeartbeat = server_.ignoreHeartbeats;
      if (message.value("event", "") == "phx_join" && !server_.joinReplies.empty()) {
        joinReply = server_.joinReplies.front();
        server_.joinReplies.pop_front();
      }
    }
    const std::string event = message.value("event", "");
    if (event == "heartbeat") {
      if (!ignoreHeartbeat) reply(message, Json{{"status", "ok"}, {"response", Json::object()}});
    } else if (event == "phx_join") {
      if (!joinReply) {
        Json change = message["payload"]["config"]["postgres_changes"][0];
        change["id"] = 31337;
        joinReply = Json{{"status", "ok"}, {"response", Json{{"postgres_changes", Json::array({change})}}}};
        topic_ = message.value("topic", "");
        bool newest = false;
        {
          std::lock_guard lock(server_.mutex);
          newest = !server_.sessions.empty() && server_.sessions.back().get() == this;
          if (newest) ++server_.joinedOnNewest;
        }
      }
      reply(message, *joinReply);
    } else if (event == "phx_leave") {
      reply(message, Json{{"status", "ok"}, {"response", Json::object()}});
    }
  }

  void writeNext() {
    writing_ = true;
    ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) return;
      self->outbox_.pop_front();
      if (!self->outbox_.empty()) self->writeNext();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  FakeRealtimeServer::Impl& server_;
  int number_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::deque<std::string> outbox_;
  bool writing_ = false;
  bool ended_ = false;
  std::string topic_;
};

void FakeRealtimeServer::Impl::acceptNext() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;
    std::shared_ptr<RealtimeSession> session;
    {
      std::lock_guard lock(mutex);
      joinedOnNewest = 0;
      session = std::make_shared<RealtimeSession>(std::move(socket), *this, static_cast<int>(sessions.size()) + 1);
      sessions.push_back(session);
    }
    session->start();
    acceptNext();
  });
}

FakeRealtimeServer::FakeRealtimeServer() : impl_(std::make_shared<Impl>()) {
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->acceptNext();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

FakeRealtimeServer::~FakeRealtimeServer() {
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->sessions.clear();
}

std::string FakeRealtimeServer::url() const {
  return "ws://127.0.0.1:" + std::to_string(impl_->port) + "/realtime/v1/websocket";
}

void FakeRealtimeServer::enqueueJoinReply(Json payload) {
  std::lock_guard lock(impl_->mutex);
  impl_->joinReplies.push_back(std::move(payload));
}

void FakeRealtimeServer::ignoreHeartbeats(bool ignore) {
  std::lock_guard lock(impl_->mutex);
  impl_->ignoreHeartbeats = ignore;
}

std::vector<FakeRealtimeServer::Received> FakeRealtimeServer::received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::vector<FakeRealtimeServer::Received> FakeRealtimeServer::receivedEvents(const std::string& event) const {
  std::vector<Received> out;
  for (const auto& r : received()) {
    if (r.message.value("event", "") == event) out.push_back(r);
  }
  return out;
}

std::vector<std::string> FakeRealtimeServer::upgradeTargets() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->targets;
}

int FakeRealtimeServer::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(impl_->sessions.size());
}

int FakeRealtimeServer::closedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->closed;
}

int FakeRealtimeServer::joinedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->joinedOnNewest;
}

void FakeRealtimeServer::pushChange(const std::string& type, const Json& record, const Json& oldRecord) {
  asio::post(impl_->io, [impl = impl_.get(), type, record, oldRecord] {
    if (impl->sessions.empty()) return;
    auto& s = impl->sessions.back();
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
    message["topic"] = s->newestTopic();
    message["event"] = "postgres_changes";
    message["payload"] = Json{{"data", data}, {"ids", Json::array({31337})}};
    message["ref"] = nullptr;
    s->send(message);
  });
}

void FakeRealtimeServer::pushRaw(const Json& message) {
  asio::post(impl_->io, [impl = impl_.get(), message] {
    if (!impl->sessions.empty()) impl->sessions.back()->send(message);
  });
}

void FakeRealtimeServer::closeNewest(int code) {
  asio::post(impl_->io, [impl = impl_.get(), code] {
    if (!impl->sessions.empty()) impl->sessions.back()->closeWith(code);
  });
}

void FakeRealtimeServer::dropNewest() {
  asio::post(impl_->io, [impl = impl_.get()] {
    if (!impl->sessions.empty()) impl->sessions.back()->drop();
  });
}

}  // namespace zedevid::testing
