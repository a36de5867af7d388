/*
 * Pure checks on form input, without state or network. `checkSignUpCredentials` chains the single
 * validators and returns the first problem, so the order of its tests decides what the form shows.
 */
#include "app/features/authentication/domain/auth_validators.h"

#include <regex>

#include "domain/core/text.h"

namespace zedevid {

bool AuthValidators::isValidEmail(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::string t(trim(*text));
  if (t.empty()) return false;
  static const std::regex pattern("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$");
  return std::regex_match(t, pattern);
}

bool AuthValidators::isValidPassword(const std::optional<std::string>& text) {
  if (!text) return false;
  // Characters, not bytes: a continuation byte of UTF-8 does not start a character.
  std::size_t characters = 0;
  // "ééé" is six bytes, but its three 0xA9 bytes are continuations, so it counts as 3 and is
  // refused.
  for (const unsigned char c : *text) {
    if ((c & 0xC0) != 0x80) ++characters;
  }
  return characters >= kMinPasswordLength;
}

bool AuthValidators::doPasswordsMatch(const std::string& a, const std::string& b) { return a == b; }

bool AuthValidators::isNotEmpty(const std::string& text) { return !trim(text).empty(); }

std::optional<SignUpProblem> checkSignUpCredentials(std::string_view email, const std::optional<std::string>& phoneNumber,
                                                    const std::string& password, const std::string& confirmation) {
  // An address of blanks is not empty here and is reported as invalidEmail.
  if (email.empty() || !phoneNumber || phoneNumber->empty() || password.empty()) return SignUpProblem::missingData;
  if (!AuthValidators::isValidEmail(std::string(email))) return SignUpProblem::invalidEmail;
  if (!AuthValidators::isValidPassword(password)) return SignUpProblem::invalidPassword;
  if (!AuthValidators::doPasswordsMatch(password, confirmation)) return SignUpProblem::passwordsDiffer;
  return std::nullopt;
}

bool isAuthLinkShape(std::string_view link) {
  const auto starts = [&](std::string_view prefix) { return link.substr(0, prefix.size()) == prefix; };
  if (!starts("https://") && !starts("http://") && !starts("zedevid://")) return false;
  for (const char c : link) {
    // The cast matters: where char is signed, bytes of non-ASCII letters are negative and would be
    // refused like blanks.
    if (static_cast<unsigned char>(c) <= 0x20) return false;
  }
  return link.find("access_token=") != std::string_view::npos || link.find("/auth/v1/verify?") != std::string_view::npos;
}

}  // namespace zedevid
