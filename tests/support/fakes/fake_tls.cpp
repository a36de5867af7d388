/*
 * Makes a throwaway self-signed certificate for loopback use and runs a TLS front that decrypts
 * client traffic and passes it to a plain TCP server on 127.0.0.1. The certificate and key files
 * must exist before a front is built, since its constructor loads them. Each accepted connection
 * becomes a pipe that does the TLS handshake, connects to the server behind and then copies bytes
 * in both directions independently. Sockets and the list of pipes are used on one I/O thread once
 * it runs; the handshake count is atomic so that other threads can read it. Destruction closes the
 * sockets on that thread and then joins it.
 */
#include "support/fakes/fake_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

namespace zedevid::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Frees an OpenSSL object on scope exit, including when a later step throws. A null pointer throws
// from the constructor, so the destructor never runs for it. Copying is deleted because two owners
// would free the same object twice.
template <typename T, void (*Free)(T*)>
struct OpenSslOwned {
  T* value = nullptr;
  explicit OpenSslOwned(T* v) : value(v) {
    if (value == nullptr) throw std::runtime_error("OpenSSL could not make the test certificate");
  }
  ~OpenSslOwned() { Free(value); }
  OpenSslOwned(const OpenSslOwned&) = delete;
  OpenSslOwned& operator=(const OpenSslOwned&) = delete;
};

// Takes OpenSSL's result convention: zero or negative is failure, any positive number is success.
// That matters for X509_sign, which returns the signature's size rather than 1. Pointer
// comparisons passed in arrive as 1 or 0.
void tlsCheck(int ok, const char* what) {
  if (ok <= 0) throw std::runtime_error(std::string("OpenSSL could not make the test certificate: ") + what);
}

void writePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  const int ok = write(file);
  // Closed before the result is checked, so a failed write throws without leaving the file open.
  std::fclose(file);
  tlsCheck(ok, path.c_str());
}

}  // namespace

LoopbackCertificate makeLoopbackCertificate(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  OpenSslOwned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
  OpenSslOwned<X509, X509_free> cert(X509_new());
  // X.509 versions count from zero, so 2 means version 3, the one that allows the extensions added
  // below.
  tlsCheck(X509_set_version(cert.value, 2), "version");
  std::array<unsigned char, 8> serial{};
  tlsCheck(RAND_bytes(serial.data(), static_cast<int>(serial.size())), "serial");
  serial[0] &= 0x7F;  // a positive serial
  OpenSslOwned<BIGNUM, BN_free> number(BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr));
  tlsCheck(BN_to_ASN1_INTEGER(number.value, X509_get_serialNumber(cert.value)) != nullptr, "serial");
  // Offsets are in seconds from now: valid from 5 minutes ago until 86400 seconds (one day) ahead.
  tlsCheck(X509_gmtime_adj(X509_getm_notBefore(cert.value), -300) != nullptr, "validity");
  tlsCheck(X509_gmtime_adj(X509_getm_notAfter(cert.value), 24 * 3600) != nullptr, "validity");
  tlsCheck(X509_set_pubkey(cert.value, key.value), "key");
  // This pointer belongs to the certificate, so adding an entry edits the certificate directly and
  // the name must not be freed here.
  X509_NAME* name = X509_get_subject_name(cert.value);
  tlsCheck(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                      -1, -1, 0),
           "name");
  // Issuer equals subject, which together with signing by its own key makes the certificate
  // self-signed.
  tlsCheck(X509_set_issuer_name(cert.value, name), "issuer");
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is both issuer and subject here. The "hash" identifier below is computed from
  // the subject's public key, so the key has to be set before this loop runs.
  X509V3_set_ctx(&context, cert.value, cert.value, nullptr, nullptr, 0);
  const std::pair<int, const char*> extensions[] = {
      {NID_basic_constraints, "critical,CA:TRUE"},
      {NID_key_usage, "critical,digitalSignature,keyCertSign"},
      {NID_ext_key_usage, "serverAuth"},
      {NID_subject_key_identifier, "hash"},
      {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
  };
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    tlsCheck(extension != nullptr ? 1 : 0, value);
    const int added = X509_add_ext(cert.value, extension, -1);
    // X509_add_ext stores a copy, so this one is freed either way, and before the check that may
    // throw.
    X509_EXTENSION_free(extension);
    tlsCheck(added, value);
  }
  // Signing comes last because the signature covers every field and extension set above.
  tlsCheck(X509_sign(cert.value, key.value, EVP_sha256()), "signature");

  LoopbackCertificate out{folder / "loopback-cert.pem", folder / "loopback-key.pem"};
  // With no cipher given, the key is written unencrypted, so it loads without a password.
  writePem(out.keyFile, [&](FILE* f) { return PEM_write_PrivateKey(f, key.value, nullptr, nullptr, 0, nullptr, nullptr); });
  writePem(out.certificateFile, [&](FILE* f) { return PEM_write_X509(f, cert.value); });
  return out;
}

// One client connection: TLS towards the client, plain TCP towards the server behind.
class FakeTlsPipe : public std::enable_shared_from_this<FakeTlsPipe> {
 public:
  FakeTlsPipe(tcp::socket socket, asio::ssl::context& tls, int backendPort, std::atomic<int>& handshakes)
      : client_(std::move(socket), tls), backend_(client_.get_executor()), backendPort_(backendPort),
        handshakes_(handshakes) {}

  void start() {
    // Each pending operation captures a shared pointer to the pipe; these keep it alive, and it is
    // destroyed once no handler holds it. The server behind is contacted only after the handshake
    // succeeds, so a failed one opens no connection there.
    client_.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](const boost::system::error_code& ec) {
      if (ec) return self->close();
      ++self->handshakes_;
      const tcp::endpoint behind(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(self->backendPort_));
      self->backend_.async_connect(behind, [self](const boost::system::error_code& e) {
        if (e) return self->close();
        self->pumpUp();
        self->pumpDown();
      });
    });
  }

  // Errors go into `ec` and are ignored, so a repeated call or an unconnected socket does not
  // throw. Closing cancels pending operations, whose handlers then release the pipe.
  void close() {
    boost::system::error_code ec;
    client_.lowest_layer().shutdown(tcp::socket::shutdown_both, ec);
    client_.lowest_layer().close(ec);
    backend_.shutdown(tcp::socket::shutdown_both, ec);
    backend_.close(ec);
  }

 private:
  // Client to server: decrypted bytes go on as they come.
  void pumpUp() {
    client_.async_read_some(asio::buffer(up_), [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
      if (ec) {
        boost::system::error_code ignored;
        // Only the sending half is closed, so the server sees the end of input while its remaining
        // reply can still flow through pumpDown.
        self->backend_.shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      // The next read starts only after all `n` bytes are written, so the buffer is never
      // overwritten while in use. For example, 20000 bytes need at least two rounds, as one read
      // takes at most 16384.
      asio::async_write(self->backend_, asio::buffer(self->up_.data(), n),
                        [self](const boost::system::error_code& e, std::size_t) {
                          if (e) return self->close();
                          self->pumpUp();
                        });
    });
  }

  // Server to client; when the server ends the connection, so does the front, with a TLS close.
  void pumpDown() {
    backend_.async_read_some(asio::buffer(down_), [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
      if (ec) {
        self->client_.async_shutdown([self](const boost::system::error_code&) { self->close(); });
        return;
      }
      asio::async_write(self->client_, asio::buffer(self->down_.data(), n),
                        [self](const boost::system::error_code& e, std::size_t) {
                          if (e) return self->close();
                          self->pumpDown();
                        });
    });
  }

  asio::ssl::stream<tcp::socket> client_;
  tcp::socket backend_;
  int backendPort_;
  std::atomic<int>& handshakes_;
  // One buffer per direction, because both directions can be in progress at once.
  std::array<char, 16384> up_{};
  std::array<char, 16384> down_{};
};

struct FakeTlsFront::Impl {
  // Before the I/O context, so that it outlives every stream the context still holds.
  asio::ssl::context tls{asio::ssl::context::tls_server};
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;
  int port = 0;
  int backendPort = 0;
  std::atomic<int> handshakes{0};
  // I/O thread only.
  std::vector<std::weak_ptr<FakeTlsPipe>> pipes;

  void acceptNext() {
    acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
      // Closing the acceptor ends up here, and not accepting again lets the I/O thread run out of
      // work.
      if (ec) return;
      auto pipe = std::make_shared<FakeTlsPipe>(std::move(socket), tls, backendPort, handshakes);
      // The list holds weak pointers so that it does not prolong a pipe's life; finished ones are
      // dropped at each new connection.
      std::erase_if(pipes, [](const auto& w) { return w.expired(); });
      pipes.push_back(pipe);
      pipe->start();
      acceptNext();
    });
  }
};

FakeTlsFront::FakeTlsFront(int backendPort, const LoopbackCertificate& certificate) : impl_(std::make_shared<Impl>()) {
  impl_->backendPort = backendPort;
  impl_->tls.use_certificate_chain_file(certificate.certificateFile.string());
  impl_->tls.use_private_key_file(certificate.keyFile.string(), asio::ssl::context::pem);
  // Port 0 lets the system choose a free port, which is read back after binding.
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  // The first accept is queued before the thread starts, since run() returns at once when there is
  // no work. Starting the thread last also means that a throw in an earlier step leaves no running
  // thread behind.
  impl_->acceptNext();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

FakeTlsFront::~FakeTlsFront() {
  // Posted rather than done here because the sockets and `pipes` belong to the I/O thread. The raw
  // pointer stays valid because the join below waits for that thread to finish.
  asio::post(impl_->io, [impl = impl_.get()] {
    boost::system::error_code ec;
    impl->acceptor.close(ec);
    for (const auto& w : impl->pipes) {
      if (auto pipe = w.lock()) pipe->close();
    }
  });
  // With every socket closed, every operation completes and the thread runs out of work.
  impl_->thread.join();
}

int FakeTlsFront::port() const { return impl_->port; }
std::string FakeTlsFront::httpsUrl() const { return "https://127.0.0.1:" + std::to_string(impl_->port); }
std::string FakeTlsFront::webSocketUrl() const { return "wss://127.0.0.1:" + std::to_string(impl_->port); }
int FakeTlsFront::handshakes() const { return impl_->handshakes.load(); }

}  // namespace zedevid::testing
