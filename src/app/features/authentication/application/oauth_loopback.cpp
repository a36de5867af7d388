/*
 * Runs the browser sign-in: it opens a listener on a loopback port, sends the browser to the
 * backend with that port as the redirect, and waits on a separate thread. The thread only reads
 * sockets and posts what it found to the event loop, where the code and the PKCE verifier are
 * exchanged for a session and `finished_` is told. The listener owns the server socket and closes
 * it itself, while the wake pipe belongs to the object and is closed only after the thread is
 * joined.
 */
#include "app/features/authentication/application/oauth_loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "app/routing/location.h"
#include "domain/core/event_loop.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/services/url.h"

namespace zedevid {
namespace {

constexpr const char* kOauthLoopbackTag = "LoopbackOAuthSignIn";

// Bits gather in `buffer` and leave six at a time; older bits shifted out of the top have already
// been written. For 32 bytes, 256 bits give 42 characters with four bits left, which are padded
// with zeros into the 43rd.
std::string base64Url(const unsigned char* bytes, std::size_t size) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < size; ++i) {
    buffer = (buffer << 8) | bytes[i];
    bits += 8;
    while (bits >= 6) out.push_back(alphabet[(buffer >> (bits -= 6)) & 0x3F]);
  }
  if (bits > 0) out.push_back(alphabet[(buffer << (6 - bits)) & 0x3F]);
  return out;
}

// The query values of a request line "GET /callback?code=...&state=... HTTP/1.1".
std::map<std::string, std::string> queryOf(const std::string& requestLine) {
  std::map<std::string, std::string> out;
  const auto q = requestLine.find('?');
  if (q == std::string::npos) return out;
  const auto end = requestLine.find(' ', q);
  // Cuts between the question mark and the next space: "GET /callback?code=ab&state=x HTTP/1.1"
  // gives code=ab and state=x. A piece without an equals sign is skipped, and a repeated name
  // keeps its last value.
  for (const auto& pair : split(requestLine.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1), "&")) {
    const auto eq = pair.find('=');
    if (eq != std::string::npos) out[percentDecode(pair.substr(0, eq), true)] = percentDecode(pair.substr(eq + 1), true);
  }
  return out;
}

void reply(int fd, bool ok) {
  const std::string body = ok ? "<html><body>Signed in. You can close this window.</body></html>"
                              : "<html><body>The sign-in did not complete. You can close this window.</body></html>";
  const std::string text = std::string(ok ? "HTTP/1.1 200 OK" : "HTTP/1.1 400 Bad Request") +
                           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n" + body;
  std::size_t sent = 0;
  while (sent < text.size()) {
    // `send` may take only part of the text, hence the loop. MSG_NOSIGNAL turns a browser that has
    // already hung up into an error return; without it SIGPIPE could end the program.
    const auto n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<std::string> loopbackCallbackCode(std::string_view request) {
  if (!request.starts_with("GET /callback")) return std::nullopt;
  const auto values = queryOf(std::string(request.substr(0, request.find("\r\n"))));
  const auto found = values.find("code");
  if (found == values.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::string pkceChallenge(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64Url(digest, sizeof digest);
}

// Throws when no random bytes can be had, so a guessable verifier is never used; `start` turns
// that into a failed result.
PkcePair makePkcePair() {
  unsigned char random[32];
  if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("no random bytes for the PKCE verifier");
  PkcePair p;
  p.verifier = base64Url(random, sizeof random);
  p.challenge = pkceChallenge(p.verifier);
  return p;
}

LoopbackOAuthSignIn::LoopbackOAuthSignIn(AuthRepository& auth, EventLoop& loop, std::string backendUrl,
                                         OpenBrowser openBrowser, std::chrono::seconds waitLimit)
    : auth_(auth), loop_(loop), backendUrl_(std::move(backendUrl)), openBrowser_(std::move(openBrowser)), waitLimit_(waitLimit) {}

LoopbackOAuthSignIn::~LoopbackOAuthSignIn() {
  // The token goes first, so tasks already posted to the loop do nothing once the object is gone;
  // the join then keeps the thread from using a destroyed `this`.
  alive_.reset();
  stopListener();
}

void LoopbackOAuthSignIn::stopListener() {
  if (wakeFds_[1] >= 0) {
    const char byte = 1;
    (void)!::write(wakeFds_[1], &byte, 1);
  }
  // Join before closing: the thread polls the read end of the pipe until it leaves its loop.
  // Resetting both ends to -1 makes a second call harmless.
  if (listener_.joinable()) listener_.join();
  for (int& fd : wakeFds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void LoopbackOAuthSignIn::start(OAuthProvider provider, std::function<void(Result<bool>)> done) {
  const std::string name = oauthProviderName(provider);
  auto fail = [&](const std::string& why) {
    AppLog::w("OAuth sign-in could not start: " + why, kOauthLoopbackTag);
    done(Result<bool>::failure(mapAuthFailure(std::make_exception_ptr(std::runtime_error(why)), AuthOperation::oauth,
                                              true, name)));
  };
  // Ends any earlier attempt first, since assigning to a `std::thread` that is still joinable
  // terminates the program and the pipe ends are about to be overwritten.
  stopListener();
  PkcePair pkce;
  try {
    pkce = makePkcePair();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one; `getsockname` below reads it back into `address` for
  // the redirect.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // The pipe comes last in the chain, so on any failure the server socket is the only descriptor
  // left to close.
  if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 4) != 0 ||
      ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(wakeFds_) != 0) {
    if (server >= 0) ::close(server);
    return fail("no loopback listener");
  }
  const std::string redirect = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/callback";
  // Only the challenge travels in the address; the verifier stays in the thread's capture until
  // the exchange.
  const std::string url = backendUrl_ + "/auth/v1/authorize?provider=" + name + "&redirect_to=" + percentEncode(redirect) +
                          "&code_challenge=" + pkce.challenge + "&code_challenge_method=s256";

  const int wake = wakeFds_[0];
  const auto limit = waitLimit_;
  listener_ = std::thread([this, server, wake, limit, verifier = pkce.verifier, alive = std::weak_ptr<int>(alive_)] {
    std::string code;
    // One deadline covers the whole attempt, so unrelated requests do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (code.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fds[2] = {{server, POLLIN, 0}, {wake, POLLIN, 0}};
      // A timeout, a poll error or the wake byte leaves the loop with `code` still empty.
      if (::poll(fds, 2, static_cast<int>(left.count())) <= 0 || (fds[1].revents & POLLIN)) break;
      const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      char buffer[2048];
      // The first line may arrive in several pieces, so reading goes on until its CRLF. Input
      // stops being read once 8192 bytes are held, or when the client stays silent for five
      // seconds.
      while (request.find("\r\n") == std::string::npos && request.size() < 8192) {
        pollfd c{client, POLLIN, 0};
        if (::poll(&c, 1, 5000) <= 0) break;
        const auto n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      const auto callbackCode = loopbackCallbackCode(request);
      reply(client, callbackCode.has_value());
      ::close(client);
      // A request without a code, such as one for an icon, gets the 400 page and the listener
      // keeps waiting.
      if (callbackCode) code = *callbackCode;
    }
    ::close(server);
    // Posted so that `auth_` and `finished_` are used on the loop and not from this thread.
    loop_.post([this, alive, code, verifier] {
      if (!alive.lock()) return;
      if (code.empty()) {
        if (finished_) finished_(std::make_exception_ptr(std::runtime_error("no authorisation code arrived")));
        return;
      }
      if (!auth_.gateway().isInitialized()) return;
      auth_.gateway().client().exchangeCodeForSession(code, verifier, [this, alive](Outcome<AuthSession> session) {
        if (!alive.lock()) return;
        // The session is adopted before `finished_` is called, so the callback runs after the
        // hand-over.
        if (session) auth_.adoptSession(session.value());
        if (finished_) finished_(session.error());
      });
    });
  });
  const bool opened = openBrowser_ && openBrowser_(url);
  if (!opened) stopListener();
  // A browser that did not open is reported as a success holding false, unlike the setup failures
  // above.
  done(Result<bool>::success(opened));
}

}  // namespace zedevid
