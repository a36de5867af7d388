#pragma once

// Leaving the walkthrough stores it as seen for the signed-in user, in the user's metadata (which
// the router reads, so the walkthrough does not come back at the next sign-in) and on the profile
// row; the user moves on at once, whatever the backend answers.

#include <functional>

namespace zedevid {

class AccountServices;
class AuthRepository;

void completeWalkthrough(AuthRepository& auth, AccountServices& accounts, const std::function<void()>& leave);

}  // namespace zedevid
