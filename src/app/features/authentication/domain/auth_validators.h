#pragma once

// The input rules of the account forms. One password rule everywhere: at least six characters,
// counted as typed; a password is never trimmed, so what the user typed is what is checked, sent
// and compared. Addresses are checked with surrounding white space removed.

#include <optional>
#include <string>
#include <string_view>

namespace zedevid {

struct AuthValidators {
  static constexpr std::size_t kMinPasswordLength = 6;
  static bool isValidEmail(const std::optional<std::string>& text);
  static bool isValidPassword(const std::optional<std::string>& text);
  static bool doPasswordsMatch(const std::string& a, const std::string& b);
  static bool isNotEmpty(const std::string& text);
};

// What keeps the sign-up's second step from being sent, in the order the form reports it: a
// missing address, phone number or password first, then the address, the password rule, and last
// the confirmation.
enum class SignUpProblem { missingData, invalidEmail, invalidPassword, passwordsDiffer };
std::optional<SignUpProblem> checkSignUpCredentials(std::string_view email, const std::optional<std::string>& phoneNumber,
                                                    const std::string& password, const std::string& confirmation);

// Whether a text the user pasted can be a link of the backend's mail: a web or program-scheme
// address that carries a session or is a confirmation or recovery link.
bool isAuthLinkShape(std::string_view link);

}  // namespace zedevid
