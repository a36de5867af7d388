#pragma once

// The authentication feature's routes: the login page (sign-in, two-step sign-up, recovery) with
// the appearance and language choices below it, and the signed-in user's profile page.

#include <functional>
#include <string>

#include "app/core/widgets/page_registry.h"
#include "app/features/authentication/presentation/start_screen.h"
#include "domain/core/subscription.h"

namespace zedevid {

class AuthScreensState;
class ProviderContainer;

struct AuthenticationPages {
  AuthScreensState* screens = nullptr;
  // Opens the legal documents and the provider's pages in the browser.
  std::function<void(const std::string& url)> openUrl;
  // Where the page sends the user: "dashboard" after a sign-in, else back to the login.
  std::function<void(const std::string& name)> navigate;
  bool hasBackend = false;
  // Calls its listener with whether the backend answers, now and at each change, until the
  // returned subscription ends; empty in windows without a link to follow.
  std::function<Subscription(std::function<void(bool)>)> followLink;
  StartScreen::Actions choices;
};

void registerAuthenticationPages(PageRegistry& pages, AuthenticationPages deps);
// The profile page; its controller is read from the window's container when the page is first shown.
void registerProfilePages(PageRegistry& pages, ProviderContainer& container);

}  // namespace zedevid
