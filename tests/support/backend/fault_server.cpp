/*
 * Installs a catch-all route that answers with the defaults of `FaultReply`.
 */
#include "support/backend/fault_server.h"

namespace zedevid::testing {

FaultServer::FaultServer() {
  route("*", "*", [](const Request&) {
    const FaultReply plain;
    return Reply{plain.status, plain.body, plain.headers};
  });
}

}  // namespace zedevid::testing
