#pragma once

// A keep-alive HTTP/1.1 server on 127.0.0.1 that answers each request from a script of replies and
// faults: a normal reply that keeps the connection open, a connection that dies after the request
// was read (before any reply byte, or halfway through the reply), a reset, or a reply that never
// comes. Unscripted requests get `FaultReply{}`. It records every request with the connection it
// came on, so a test can tell a pooled connection from a new one and count what reached the server.

#include <string>

#include "support/fakes/fake_server.h"

namespace zedevid::testing {

class FaultServer : public FakeServer {
 public:
  using Seen = FakeServer::Request;

  FaultServer();

  // The replies for requests of `method` to `path` (without the query), in order; once they are
  // used up, every request gets `FaultReply{}`.
  void enqueue(const std::string& method, const std::string& path, FaultReply reply) {
    script(method, path, std::move(reply));
  }
};

}  // namespace zedevid::testing
