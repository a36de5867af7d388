#pragma once

// HTTP requests through libcurl on the network thread. Each request completes exactly once, on the
// owner's event loop: with the response (any status), or with a `BackendException` whose kind says
// how the transfer failed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/event_loop.h"
#include "domain/services/backend_exception.h"
#include "domain/services/outcome.h"

namespace zedevid {

class NetworkThread;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // GET, HEAD, POST, PATCH, PUT or DELETE
  std::string url;
  HttpHeaders headers;
  std::string body;
  Duration timeout = seconds(30);
  Duration connectTimeout = seconds(10);
  // Whether the transport itself may send the request again when a pooled connection fails before
  // any reply byte; by default only for GET and HEAD. Other requests always use a new connection.
  std::optional<bool> resendable;

  bool mayResend() const { return resendable.value_or(method == "GET" || method == "HEAD"); }
};

struct HttpResponse {
  int status = 0;
  HttpHeaders headers;  // names in lower case, in the order received
  std::string body;

  // The first header of that name (any letter case).
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpTransportOptions {
  // A bundle of trusted certificates instead of the system's.
  std::optional<std::string> caFile;
};

// The kind of a failed transfer from libcurl's result code; `connected` tells whether a connection
// was made before it failed (a time-out before connecting is a connection time-out).
BackendFailureKind classifyCurlFailure(int curlCode, bool connected);

// What a client of an outside service sends its requests through. The program hands its clients
// the window's HTTP client (breaker per host, retries, interceptors) rather than the bare transport;
// either way a reply of any status is a response and a failed transfer is a `BackendException`.
class HttpRequester {
 public:
  virtual ~HttpRequester() = default;
  using Completion = std::function<void(Outcome<HttpResponse>)>;
  virtual void send(HttpRequest request, Completion onDone) = 0;
};

class HttpTransport final : public HttpRequester {
 public:
  HttpTransport(NetworkThread& network, EventLoop& loop, HttpTransportOptions options = {});
  // Drops the transfers in flight without completing them.
  ~HttpTransport() override;
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  void send(HttpRequest request, Completion onDone) override;
  // Completes every transfer in flight, and fails every later one, with `clientClosed`.
  void close();
  bool isClosed() const { return closed_; }

 private:
  class Driver;

  NetworkThread& network_;
  EventLoop& loop_;
  std::shared_ptr<Driver> driver_;
  std::shared_ptr<int> alive_;
  bool closed_ = false;
};

}  // namespace zedevid
