#include "domain/services/http_transport.h"

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <map>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include "domain/core/text.h"
#include "domain/services/network_thread.h"

namespace zedevid {

namespace asio = boost::asio;

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (equalsIgnoreCaseAscii(k, name)) return v;
  }
  return std::nullopt;
}

BackendFailureKind classifyCurlFailure(int curlCode, bool connected) {
  switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return BackendFailureKind::hostNotFound;
    case CURLE_COULDNT_CONNECT: return BackendFailureKind::connectionRefused;
    case CURLE_OPERATION_TIMEDOUT:
      return connected ? BackendFailureKind::receiveTimedOut : BackendFailureKind::connectionTimedOut;
    case CURLE_SSL_CONNECT_ERROR: return BackendFailureKind::tlsHandshakeFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS: return BackendFailureKind::badCertificate;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return BackendFailureKind::connectionReset;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return BackendFailureKind::connectionClosed;
    case CURLE_ABORTED_BY_CALLBACK: return BackendFailureKind::clientClosed;
    default: return BackendFailureKind::transportOther;
  }
}

// One request in flight; owned by the driver, touched only on the network thread. Outside the
// anonymous namespace: the driver, declared in the header, holds them.
struct HttpTransfer {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpRequest request;
  HttpResponse response;
  std::array<char, CURL_ERROR_SIZE> errorBuffer{};
  // Posts the outcome to the owner's loop; called once.
  std::function<void(Outcome<HttpResponse>)> deliver;

  ~HttpTransfer() {
    if (headerList) curl_slist_free_all(headerList);
  }
};

namespace {

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<HttpTransfer*>(user)->response.body.append(data, size * count);
  return size * count;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const std::string_view line = trim(std::string_view(data, size * count));
  if (startsWith(line, "HTTP/")) {
    // A new response begins (after an interim 100 Continue, say).
    t->response.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    t->response.headers.emplace_back(toLowerAscii(trim(line.substr(0, colon))),
                                     std::string(trim(line.substr(colon + 1))));
  }
  return size * count;
}

}  // namespace

// The libcurl multi handle driven by the network thread's I/O context: curl names the sockets and
// the time-out it waits for, the context watches them and calls back into curl.
class HttpTransport::Driver : public std::enable_shared_from_this<Driver> {
 public:
  Driver(asio::io_context& io, HttpTransportOptions options)
      : io_(io), timer_(io), options_(std::move(options)), multi_(curl_multi_init()) {
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Driver::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Driver::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  }

  ~Driver() {
    dropAll();
    curl_multi_cleanup(multi_);
  }

  void start(HttpRequest request, std::function<void(Outcome<HttpResponse>)> deliver) {
    if (closed_) {
      deliver(Outcome<HttpResponse>::failure(std::make_exception_ptr(BackendException::clientClosed())));
      return;
    }
    auto t = std::make_unique<HttpTransfer>();
    t->request = std::move(request);
    t->deliver = std::move(deliver);
    CURL* e = curl_easy_init();
    t->easy = e;
    const HttpRequest& r = t->request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer.data());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count() / 1000));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count() / 1000));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    if (options_.caFile) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile->c_str());
    // On a pooled connection that dies before the first reply byte, libcurl sends the request again
    // on a new one, although the server may have read and applied it. Only a request that may be
    // repeated goes over a pooled connection.
    if (!r.mayResend()) curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    if (r.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
      // A HEAD reply announces a body that never follows; libcurl must not wait for it.
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
      if (r.method == "POST" || !r.body.empty()) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      }
    }
    for (const auto& [name, value] : r.headers) {
      t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    }
    // No "100 Continue" round trip before large bodies.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    transfers_.emplace(e, std::move(t));
    curl_multi_add_handle(multi_, e);
  }

  // Completes every transfer with `clientClosed` and refuses later ones.
  void close() {
    closed_ = true;
    auto transfers = std::move(transfers_);
    transfers_.clear();
    for (auto& [easy, t] : transfers) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      t->deliver(Outcome<HttpResponse>::failure(std::make_exception_ptr(BackendException::clientClosed())));
    }
  }

  // Forgets every transfer without completing it, and every watch.
  void dropAll() {
    closed_ = true;
    for (auto& [easy, t] : transfers_) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
    transfers_.clear();
    for (auto& [fd, w] : sockets_) w->descriptor.release();
    sockets_.clear();
    timer_.cancel();
  }

 private:
  struct Watch {
    Watch(asio::io_context& io, std::uint64_t watchId) : descriptor(io), id(watchId) {}
    asio::posix::stream_descriptor descriptor;
    std::uint64_t id;
    int wanted = 0;  // CURL_POLL_IN, _OUT or _INOUT
    bool readPending = false;
    bool writePending = false;
  };

  static int onSocket(CURL*, curl_socket_t fd, int what, void* user, void*) {
    static_cast<Driver*>(user)->watch(fd, what);
    return 0;
  }

  static int onTimer(CURLM*, long timeoutMs, void* user) {
    static_cast<Driver*>(user)->setTimer(timeoutMs);
    return 0;
  }

  void watch(curl_socket_t fd, int what) {
    auto it = sockets_.find(fd);
    if (what == CURL_POLL_REMOVE) {
      if (it != sockets_.end()) {
        // curl closes the socket itself; the context only stops watching it.
        it->second->descriptor.release();
        sockets_.erase(it);
      }
      return;
    }
    if (it == sockets_.end()) {
      auto w = std::make_unique<Watch>(io_, ++lastWatchId_);
      boost::system::error_code ec;
      w->descriptor.assign(fd, ec);
      if (ec) return;
      it = sockets_.emplace(fd, std::move(w)).first;
    }
    it->second->wanted = what;
    arm(fd, *it->second);
  }

  void arm(curl_socket_t fd, Watch& w) {
    std::weak_ptr<Driver> self = weak_from_this();
    if ((w.wanted & CURL_POLL_IN) && !w.readPending) {
      w.readPending = true;
      w.descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                              [self, fd, id = w.id](const boost::system::error_code& ec) {
                                if (auto d = self.lock()) d->onReady(fd, id, CURL_CSELECT_IN, ec);
                              });
    }
    if ((w.wanted & CURL_POLL_OUT) && !w.writePending) {
      w.writePending = true;
      w.descriptor.async_wait(asio::posix::stream_descriptor::wait_write,
                              [self, fd, id = w.id](const boost::system::error_code& ec) {
                                if (auto d = self.lock()) d->onReady(fd, id, CURL_CSELECT_OUT, ec);
                              });
    }
  }

  void onReady(curl_socket_t fd, std::uint64_t id, int direction, const boost::system::error_code& ec) {
    auto it = sockets_.find(fd);
    // A watch that was removed, or replaced by a new socket with the same number, is not ours.
    if (it == sockets_.end() || it->second->id != id) return;
    Watch& w = *it->second;
    const int wantedBit = direction == CURL_CSELECT_IN ? CURL_POLL_IN : CURL_POLL_OUT;
    (direction == CURL_CSELECT_IN ? w.readPending : w.writePending) = false;
    if (ec || !(w.wanted & wantedBit)) return;
    int running = 0;
    curl_multi_socket_action(multi_, fd, direction, &running);
    collectFinished();
    it = sockets_.find(fd);
    if (it != sockets_.end() && it->second->id == id) arm(fd, *it->second);
  }

  void setTimer(long timeoutMs) {
    if (timeoutMs < 0) {
      timer_.cancel();
      return;
    }
    timer_.expires_after(std::chrono::milliseconds(timeoutMs));
    timer_.async_wait([self = weak_from_this()](const boost::system::error_code& ec) {
      if (ec) return;
      if (auto d = self.lock()) d->onTimeout();
    });
  }

  void onTimeout() {
    int running = 0;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    collectFinished();
  }

  void collectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;
      auto it = transfers_.find(easy);
      if (it == transfers_.end()) continue;
      std::unique_ptr<HttpTransfer> t = std::move(it->second);
      transfers_.erase(it);
      Outcome<HttpResponse> outcome = code == CURLE_OK ? succeeded(*t) : failed(*t, code);
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      t->deliver(std::move(outcome));
    }
  }

  static Outcome<HttpResponse> succeeded(HttpTransfer& t) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    return Outcome<HttpResponse>::success(std::move(t.response));
  }

  static Outcome<HttpResponse> failed(HttpTransfer& t, CURLcode code) {
    curl_off_t connectTime = 0;
    long requestSize = 0;
    curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_getinfo(t.easy, CURLINFO_REQUEST_SIZE, &requestSize);
    const bool connected = connectTime > 0 || requestSize > 0;
    std::string detail = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer.data()) : curl_easy_strerror(code);
    detail += " (" + t.request.method + " " + t.request.url.substr(0, t.request.url.find('?')) + ")";
    return Outcome<HttpResponse>::failure(
        std::make_exception_ptr(BackendException::transport(classifyCurlFailure(code, connected), detail)));
  }

  asio::io_context& io_;
  asio::steady_timer timer_;
  HttpTransportOptions options_;
  CURLM* multi_;
  std::map<CURL*, std::unique_ptr<HttpTransfer>> transfers_;
  std::map<curl_socket_t, std::unique_ptr<Watch>> sockets_;
  std::uint64_t lastWatchId_ = 0;
  bool closed_ = false;
};

HttpTransport::HttpTransport(NetworkThread& network, EventLoop& loop, HttpTransportOptions options)
    : network_(network), loop_(loop), alive_(std::make_shared<int>(0)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  driver_ = std::make_shared<Driver>(network_.context(), std::move(options));
}

HttpTransport::~HttpTransport() {
  alive_.reset();
  network_.runAndWait([d = std::move(driver_)]() mutable {
    d->dropAll();
    d.reset();
  });
  curl_global_cleanup();
}

void HttpTransport::send(HttpRequest request, Completion onDone) {
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = &loop_;
  auto deliver = [loop, alive, cb = std::move(onDone)](Outcome<HttpResponse> outcome) mutable {
    loop->post([alive, cb = std::move(cb), outcome = std::move(outcome)]() mutable {
      if (alive.lock()) cb(std::move(outcome));
    });
  };
  if (closed_) {
    deliver(Outcome<HttpResponse>::failure(std::make_exception_ptr(BackendException::clientClosed())));
    return;
  }
  network_.post([d = std::weak_ptr<Driver>(driver_), request = std::move(request),
                 deliver = std::move(deliver)]() mutable {
    if (auto driver = d.lock()) driver->start(std::move(request), std::move(deliver));
  });
}

void HttpTransport::close() {
  if (closed_) return;
  closed_ = true;
  network_.post([d = std::weak_ptr<Driver>(driver_)] {
    if (auto driver = d.lock()) driver->close();
  });
}

}  // namespace zedevid
