#pragma once

// A keep-alive HTTP/1.1 server on 127.0.0.1 (real sockets, one thread per connection) that answers
// each request from a script of replies and faults: a normal reply that keeps the connection open, a
// connection that dies after the request was read (before any reply byte, or halfway through the
// reply), a reset, or a reply that never comes. It records every request with the connection it came
// on, so a test can tell a pooled connection from a new one and count what reached the server.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zedevid::testing {

enum class Fault {
  none,              // the reply, and the connection stays open for the next request
  closeBeforeReply,  // the request is read, then the connection closes without a reply byte
  resetBeforeReply,  // the request is read, then the connection is reset without a reply byte
  closeMidReply,     // half the reply, then an orderly close
  resetMidReply,     // half the reply, then a reset
  hang,              // the request is read and never answered (until the server stops)
};

struct FaultReply {
  int status = 200;
  std::string body = "[]";
  std::vector<std::pair<std::string, std::string>> headers;
  Fault fault = Fault::none;
};

class FaultServer {
 public:
  FaultServer();
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  std::string url() const;

  // The replies for requests of `method` to `path` (without the query), in order; once they are
  // used up, every request gets `FaultReply{}`.
  void enqueue(const std::string& method, const std::string& path, FaultReply reply);

  struct Seen {
    int connection = 0;    // 1 = the first connection accepted
    int onConnection = 0;  // 1 = the first request on its connection
    std::string method;
    std::string path;
    std::string target;
    std::string body;
  };
  std::vector<Seen> requests() const;
  std::vector<Seen> requestsTo(const std::string& method, const std::string& path) const;
  std::size_t count(const std::string& method, const std::string& path) const;
  int connectionCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zedevid::testing
