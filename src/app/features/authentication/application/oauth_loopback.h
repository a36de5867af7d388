#pragma once

// OAuth sign-in for a desktop program: the provider's page opens in the system browser and the
// backend's redirect comes back to a one-shot listener on loopback, carrying an authorisation
// code that only this program can trade for a session, since only it holds the PKCE verifier.
// The listener takes one request on its own thread and hands the code to the event loop; it gives
// up after `waitLimit`, and closing the object stops it. A browser that cannot be opened ends the
// attempt at once.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/features/authentication/application/auth_controller.h"

namespace zedevid {

class EventLoop;

// A PKCE verifier (43 characters of the URL-safe alphabet) and its S256 challenge.
struct PkcePair {
  std::string verifier;
  std::string challenge;
};
PkcePair makePkcePair();
// base64url without padding of SHA-256(verifier).
std::string pkceChallenge(const std::string& verifier);

// The authorisation code of the request a browser sends to the listener, from its request line
// ("GET /callback?code=...&state=... HTTP/1.1"); absent for any other request or an empty code.
std::optional<std::string> loopbackCallbackCode(std::string_view request);

class LoopbackOAuthSignIn final : public OAuthSignIn {
 public:
  using OpenBrowser = std::function<bool(const std::string& url)>;
  // `backendUrl`: the project address whose "/auth/v1/authorize" starts the provider's sign-in.
  LoopbackOAuthSignIn(AuthRepository& auth, EventLoop& loop, std::string backendUrl, OpenBrowser openBrowser,
                      std::chrono::seconds waitLimit = std::chrono::seconds(300));
  ~LoopbackOAuthSignIn() override;

  void start(OAuthProvider provider, std::function<void(Result<bool>)> done) override;
  // Called on the loop when the listener's attempt ended: the session came, or the failure.
  void setOnFinished(std::function<void(std::exception_ptr)> finished) { finished_ = std::move(finished); }

 private:
  void stopListener();

  AuthRepository& auth_;
  EventLoop& loop_;
  std::string backendUrl_;
  OpenBrowser openBrowser_;
  std::chrono::seconds waitLimit_;
  std::function<void(std::exception_ptr)> finished_;
  std::thread listener_;
  int wakeFds_[2] = {-1, -1};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
