#pragma once

// The authentication feature's route: the login page (sign-in, two-step sign-up, recovery) with
// the appearance and language choices below it.

#include <functional>
#include <string>

#include "app/core/widgets/page_registry.h"
#include "app/features/authentication/presentation/start_screen.h"

namespace zedevid {

class AuthScreensState;

struct AuthenticationPages {
  AuthScreensState* screens = nullptr;
  // Opens the legal documents and the provider's pages in the browser.
  std::function<void(const std::string& url)> openUrl;
  // Where the page sends the user: "dashboard" after a sign-in, else back to the login.
  std::function<void(const std::string& name)> navigate;
  bool hasBackend = false;
  StartScreen::Actions choices;
};

void registerAuthenticationPages(PageRegistry& pages, AuthenticationPages deps);

}  // namespace zedevid
