#pragma once

// TLS for the loopback stand-ins: a throw-away certificate made when the test runs, and a TLS front
// that ends TLS on its own port and hands each connection's bytes to a plain loopback server, so
// every fake serves https and wss without knowing it.
//
// The certificate is self-signed for 127.0.0.1 and localhost and lives for a day. A client trusts
// it only when told to (its file as the bundle of trusted certificates); the system's store never
// holds it.

#include <filesystem>
#include <memory>
#include <string>

namespace zedevid::testing {

struct LoopbackCertificate {
  std::filesystem::path certificateFile;  // PEM; also the only trusted certificate of a client
  std::filesystem::path keyFile;          // PEM, unencrypted
};

// A fresh key and certificate written into `folder` (created when missing).
LoopbackCertificate makeLoopbackCertificate(const std::filesystem::path& folder);

class FakeTlsFront {
 public:
  // Listens on 127.0.0.1 (a port the system picks) and forwards to 127.0.0.1:`backendPort`.
  FakeTlsFront(int backendPort, const LoopbackCertificate& certificate);
  // Closes every connection and joins its I/O thread.
  ~FakeTlsFront();
  FakeTlsFront(const FakeTlsFront&) = delete;
  FakeTlsFront& operator=(const FakeTlsFront&) = delete;

  int port() const;
  // https://127.0.0.1:<port>
  std::string httpsUrl() const;
  // wss://127.0.0.1:<port>
  std::string webSocketUrl() const;
  // Connections whose TLS handshake completed.
  int handshakes() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zedevid::testing
