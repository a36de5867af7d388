#include "domain/services/websocket_connection.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <deque>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "domain/services/backend_exception.h"
#include "domain/services/network_thread.h"
#include "domain/services/url.h"

namespace zedevid {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// The owner's side: events are posted here and dropped once the owner has let go.
struct WebSocketConnection::Receiver {
  EventLoop* loop = nullptr;
  WebSocketEvents events;
};

namespace {

// Hands network-thread events to the owner's loop.
class Bridge {
 public:
  Bridge(EventLoop* loop, std::weak_ptr<WebSocketConnection::Receiver> receiver)
      : loop_(loop), receiver_(std::move(receiver)) {}

  void open() const {
    loop_->post([r = receiver_] {
      if (auto receiver = r.lock(); receiver && receiver->events.onOpen) receiver->events.onOpen();
    });
  }
  void message(std::string text) const {
    loop_->post([r = receiver_, text = std::move(text)]() mutable {
      if (auto receiver = r.lock(); receiver && receiver->events.onMessage) receiver->events.onMessage(std::move(text));
    });
  }
  void closed(int code, std::string reason, std::exception_ptr failure) const {
    loop_->post([r = receiver_, code, reason = std::move(reason), failure] {
      if (auto receiver = r.lock(); receiver && receiver->events.onClosed) receiver->events.onClosed(code, reason, failure);
    });
  }

 private:
  EventLoop* loop_;
  std::weak_ptr<WebSocketConnection::Receiver> receiver_;
};

std::exception_ptr failure(BackendFailureKind kind, const std::string& detail) {
  return std::make_exception_ptr(BackendException::transport(kind, detail));
}

}  // namespace

class WebSocketConnection::Session {
 public:
  virtual ~Session() = default;
  virtual void start() = 0;
  virtual void send(std::string text) = 0;
  virtual void close(int code) = 0;
};

namespace {

template <bool Tls>
class WsSession final : public WebSocketConnection::Session, public std::enable_shared_from_this<WsSession<Tls>> {
 public:
  using Stream = std::conditional_t<Tls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                    websocket::stream<beast::tcp_stream>>;

  WsSession(asio::io_context& io, std::shared_ptr<asio::ssl::context> tls, UrlParts url, WebSocketOptions options,
            Bridge bridge)
      : tls_(std::move(tls)), resolver_(io), ws_(makeStream(io, tls_.get())), url_(std::move(url)),
        options_(std::move(options)), bridge_(std::move(bridge)) {}

  void start() override {
    resolver_.async_resolve(url_.host, url_.port,
                            [self = this->shared_from_this()](const beast::error_code& ec, tcp::resolver::results_type r) {
                              self->onResolved(ec, std::move(r));
                            });
  }

  void send(std::string text) override {
    if (closing_ || finished_) return;
    outbox_.push_back(std::move(text));
    if (open_ && !writing_) writeNext();
  }

  void close(int code) override {
    if (closing_ || finished_) return;
    closeRequested_ = true;
    closeCode_ = code;
    if (!open_) {
      // Still connecting: abandon the attempt.
      closing_ = true;
      resolver_.cancel();
      beast::get_lowest_layer(ws_).cancel();
      return;
    }
    if (!writing_) sendClose();
  }

 private:
  static Stream makeStream(asio::io_context& io, asio::ssl::context* tls) {
    if constexpr (Tls) {
      return Stream(io, *tls);
    } else {
      (void)tls;
      return Stream(io);
    }
  }

  void fail(std::exception_ptr error) {
    if (finished_) return;
    finished_ = true;
    if (!closing_) bridge_.closed(kWebSocketAbnormalClosure, "", std::move(error));
  }

  void onResolved(const beast::error_code& ec, tcp::resolver::results_type results) {
    if (closing_) return;
    if (ec) return fail(failure(BackendFailureKind::hostNotFound, "Failed host lookup: '" + url_.host + "' (" + ec.message() + ")"));
    beast::get_lowest_layer(ws_).expires_after(std::chrono::microseconds(options_.handshakeTimeout.count()));
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = this->shared_from_this()](const beast::error_code& e, const tcp::endpoint&) { self->onConnected(e); });
  }

  void onConnected(const beast::error_code& ec) {
    if (closing_) return;
    if (ec == beast::error::timeout) return fail(failure(BackendFailureKind::connectionTimedOut, "Connection timed out (" + endpoint() + ")"));
    if (ec) return fail(failure(BackendFailureKind::connectionRefused, "Connection refused (" + endpoint() + ": " + ec.message() + ")"));
    if constexpr (Tls) {
      auto& tlsStream = ws_.next_layer();
      if (!SSL_set_tlsext_host_name(tlsStream.native_handle(), url_.host.c_str())) {
        return fail(failure(BackendFailureKind::tlsHandshakeFailed, "Cannot set the TLS server name"));
      }
      tlsStream.set_verify_mode(asio::ssl::verify_peer);
      tlsStream.set_verify_callback(asio::ssl::host_name_verification(url_.host));
      tlsStream.async_handshake(asio::ssl::stream_base::client,
                                [self = this->shared_from_this()](const beast::error_code& e) { self->onTlsDone(e); });
    } else {
      upgrade();
    }
  }

  void onTlsDone(const beast::error_code& ec) {
    if (closing_) return;
    if (ec) {
      if constexpr (Tls) {
        if (SSL_get_verify_result(ws_.next_layer().native_handle()) != X509_V_OK) {
          return fail(failure(BackendFailureKind::badCertificate, "Certificate verify failed (" + endpoint() + ")"));
        }
      }
      const auto kind = ec == beast::error::timeout ? BackendFailureKind::connectionTimedOut
                                                    : BackendFailureKind::tlsHandshakeFailed;
      return fail(failure(kind, "Handshake error in client (" + endpoint() + ": " + ec.message() + ")"));
    }
    upgrade();
  }

  void upgrade() {
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::microseconds(options_.handshakeTimeout.count());
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(timeouts);
    ws_.text(true);
    const std::string host = url_.host + ":" + url_.port;
    ws_.async_handshake(response_, host, url_.target,
                        [self = this->shared_from_this()](const beast::error_code& e) { self->onUpgraded(e); });
  }

  void onUpgraded(const beast::error_code& ec) {
    if (closing_) return;
    if (ec) {
      const int status = static_cast<int>(response_.result_int());
      if (status != 0 && status != 101) {
        std::optional<Duration> retryAfter;
        if (const auto header = response_.find(beast::http::field::retry_after); header != response_.end()) {
          retryAfter = parseRetryAfter(std::string_view(header->value().data(), header->value().size()), DateTime::now());
        }
        return fail(std::make_exception_ptr(BackendException::upgradeRefused(status, response_.body(), retryAfter)));
      }
      const auto kind = ec == beast::error::timeout ? BackendFailureKind::connectionTimedOut
                                                    : BackendFailureKind::connectionClosed;
      return fail(failure(kind, "WebSocket handshake failed (" + endpoint() + ": " + ec.message() + ")"));
    }
    open_ = true;
    bridge_.open();
    readNext();
    if (!outbox_.empty()) {
      writeNext();
    } else if (closeRequested_) {
      sendClose();
    }
  }

  void readNext() {
    ws_.async_read(inbox_, [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(const beast::error_code& ec) {
    if (ec) {
      if (finished_) return;
      finished_ = true;
      if (closing_) return;
      if (ec == websocket::error::closed) {
        const auto& reason = ws_.reason();
        bridge_.closed(static_cast<int>(reason.code), std::string(reason.reason.c_str()),
                       reason.code == websocket::close_code::normal
                           ? nullptr
                           : failure(BackendFailureKind::connectionClosed,
                                     "WebSocket closed with code " + std::to_string(static_cast<int>(reason.code))));
      } else {
        const bool reset = ec == asio::error::connection_reset || ec == asio::error::broken_pipe;
        bridge_.closed(kWebSocketAbnormalClosure, "",
                       failure(reset ? BackendFailureKind::connectionReset : BackendFailureKind::connectionClosed,
                               "Connection closed (WebSocket code 1006: " + ec.message() + ")"));
      }
      return;
    }
    bridge_.message(beast::buffers_to_string(inbox_.data()));
    inbox_.consume(inbox_.size());
    readNext();
  }

  void writeNext() {
    writing_ = true;
    ws_.async_write(asio::buffer(outbox_.front()),
                    [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) { self->onWritten(ec); });
  }

  void onWritten(const beast::error_code& ec) {
    writing_ = false;
    if (ec) return;  // the pending read reports the failure
    outbox_.pop_front();
    if (!outbox_.empty() && !closeRequested_) {
      writeNext();
    } else if (closeRequested_) {
      sendClose();
    }
  }

  void sendClose() {
    if (closing_) return;
    closing_ = true;
    ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(closeCode_)),
                    [self = this->shared_from_this()](const beast::error_code&) {});
  }

  std::string endpoint() const { return url_.host + ":" + url_.port; }

  std::shared_ptr<asio::ssl::context> tls_;
  tcp::resolver resolver_;
  Stream ws_;
  UrlParts url_;
  WebSocketOptions options_;
  Bridge bridge_;
  beast::flat_buffer inbox_;
  std::deque<std::string> outbox_;
  beast::http::response<beast::http::string_body> response_;
  bool open_ = false;
  bool writing_ = false;
  bool closeRequested_ = false;
  bool closing_ = false;
  bool finished_ = false;
  int closeCode_ = kWebSocketNormalClosure;
};

}  // namespace

WebSocketConnection::WebSocketConnection(NetworkThread& network, EventLoop& loop, std::string url,
                                         WebSocketOptions options, WebSocketEvents events)
    : network_(network), receiver_(std::make_shared<Receiver>()) {
  receiver_->loop = &loop;
  receiver_->events = std::move(events);
  Bridge bridge(&loop, receiver_);
  const auto parts = parseUrl(url);
  if (!parts || (parts->scheme != "ws" && parts->scheme != "wss")) {
    bridge.closed(kWebSocketAbnormalClosure, "",
                  std::make_exception_ptr(BackendException::transport(BackendFailureKind::transportOther,
                                                                      "Not a WebSocket address: " + url)));
    return;
  }
  if (parts->scheme == "wss") {
    auto tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    if (options.caFile) {
      tls->load_verify_file(*options.caFile);
    } else {
      tls->set_default_verify_paths();
    }
    session_ = std::make_shared<WsSession<true>>(network.context(), std::move(tls), *parts, options, bridge);
  } else {
    session_ = std::make_shared<WsSession<false>>(network.context(), nullptr, *parts, options, bridge);
  }
  network_.post([s = session_] { s->start(); });
}

WebSocketConnection::~WebSocketConnection() { close(kWebSocketNormalClosure); }

void WebSocketConnection::send(std::string text) {
  if (closed_ || !session_) return;
  network_.post([s = session_, text = std::move(text)]() mutable { s->send(std::move(text)); });
}

void WebSocketConnection::close(int code) {
  if (closed_) return;
  closed_ = true;
  receiver_.reset();
  if (session_) {
    network_.post([s = std::move(session_), code] { s->close(code); });
  }
}

}  // namespace zedevid
