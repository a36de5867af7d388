#pragma once

// An HTTP stand-in for the hosted backend on 127.0.0.1 (a port the system picks), started inside
// the test process. It records every request exactly as received and answers from scripted replies
// or from handlers that behave as the backend's REST, auth, function and storage interfaces do.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace zedevid::testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> params;  // decoded, in the order sent
  std::map<std::string, std::string> headers;              // lower-case names
  std::string body;

  std::optional<std::string> param(const std::string& key) const;
  std::vector<std::string> paramAll(const std::string& key) const;
  std::string header(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  // Hold the request until the server is released or stopped (a reply that never comes).
  bool hang = false;
};

class FakeBackend {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  FakeBackend();
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  std::string url() const;
  int port() const { return port_; }

  // Replies for requests of `method` to `path`, used in order before the handler.
  void enqueue(const std::string& method, const std::string& path, Reply reply);
  // The answer once the queue for that method and path is empty. Without one, REST writes echo
  // their rows as the backend returns them, reads answer "[]", and anything else answers 404.
  void setHandler(const std::string& method, const std::string& path, Handler handler);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;
  std::size_t count(const std::string& method, const std::string& path) const;
  // Lets every held request go (they answer 504).
  void releaseHanging();

 private:
  Reply answer(const RecordedRequest& request);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool releasing_ = false;
  std::vector<RecordedRequest> requests_;
  std::map<std::pair<std::string, std::string>, std::deque<Reply>> queued_;
  std::map<std::pair<std::string, std::string>, Handler> handlers_;
};

// A raw TCP server for faults below HTTP: it reads one request per connection and, for the first
// `resets` connections, writes part of a reply and resets the connection; later connections get
// `reply` in full.
class ResetServer {
 public:
  ResetServer(int resets, std::string replyBody);
  ~ResetServer();
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::size_t requestCount() const;
  std::vector<std::string> requestLines() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (taken from the system and released again).
int closedPort();

}  // namespace zedevid::testing
