// The form rules as one table of addresses and one of passwords, the panel chosen by a route, and
// what the sign-in's loopback listener takes from the one request it reads.

#include <gtest/gtest.h>

#include "app/features/authentication/application/auth_controller.h"
#include "app/features/authentication/application/oauth_loopback.h"
#include "app/features/authentication/domain/auth_validators.h"

namespace zedevid {
namespace {

// Runs the sign-in rules as plain functions over tables, with no window, loop or backend, and
// prints the input of a row that fails. An address is trimmed before it is judged, while passwords
// are taken exactly as typed, blanks included. The sign-up check builds on such rules and gives
// back a single problem or none. The remaining tables cover text from outside the form: the word
// of a route, a link from a mail and the raw request of a browser.
TEST(AuthValidators, Addresses) {
  const std::vector<std::pair<std::optional<std::string>, bool>> cases{
      {"ann@example.com", true},
      {"  ann@example.com \t", true},
      {"first.last+tag%x@mail.example.co", true},
      {"a_b-c@sub-domain.example.io", true},
      {"ann@example.c", false},
      {"ann@example", false},
      {"ann@@example.com", false},
      {"ann example@example.com", false},
      {"anné@example.com", false},
      {"ann@exämple.com", false},
      {"@example.com", false},
      {"", false},
      {"   ", false},
      {std::nullopt, false},
      {"Ann@Example.COM", true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(AuthValidators::isValidEmail(text), valid) << text.value_or("<none>");
}

TEST(AuthValidators, PasswordsAreCountedAndComparedAsTyped) {
  // Length is counted in characters, not bytes: "ééééé" is ten bytes in UTF-8 but five characters,
  // so it fails, and one more é passes. Blanks count, so " 12345" has the six that are needed.
  const std::vector<std::pair<std::optional<std::string>, bool>> length{
      {"12345", false},  {"123456", true}, {" 12345", true},  {"12345 ", true},
      {"ééééé", false},  {"éééééé", true}, {"", false},       {std::nullopt, false},
  };
  for (const auto& [text, valid] : length) EXPECT_EQ(AuthValidators::isValidPassword(text), valid) << text.value_or("<none>");

  // Two empty passwords do match; that they are missing is for other checks to say.
  const std::vector<std::tuple<std::string, std::string, bool>> match{
      {"secret1", "secret1", true}, {"secret1", "secret1 ", false}, {" secret1", "secret1", false},
      {"Secret1", "secret1", false}, {"", "", true},
  };
  for (const auto& [a, b, same] : match) EXPECT_EQ(AuthValidators::doPasswordsMatch(a, b), same) << a << "|" << b;

  EXPECT_TRUE(AuthValidators::isNotEmpty(" a "));
  EXPECT_FALSE(AuthValidators::isNotEmpty(" \t\n"));
}

// Several faults at once report the first in the form's order.
TEST(SignUpCredentials, TheFirstProblemInTheFormsOrderIsReported) {
  using P = std::optional<SignUpProblem>;
  // An accepted number shared by the rows, so that only those testing the phone differ in it. A
  // missing phone and an empty one are the same fault.
  const std::optional<std::string> phone = "+33612345678";
  struct Case {
    const char* email;
    std::optional<std::string> phone;
    const char* password;
    const char* confirmation;
    P expected;
  };
  // The order is missing data, address, password length, then the match. "not an address" with
  // empty passwords stops at missing data; with "123" and "456" it stops at the address, though
  // the passwords are also short and different; "12345" against "456" stops at the length.
  for (const Case& c : {Case{"", phone, "secret1", "secret1", SignUpProblem::missingData},
                        Case{"ann@example.test", std::nullopt, "secret1", "secret1", SignUpProblem::missingData},
                        Case{"ann@example.test", std::string(), "secret1", "secret1", SignUpProblem::missingData},
                        Case{"not an address", phone, "", "", SignUpProblem::missingData},
                        Case{"not an address", phone, "123", "456", SignUpProblem::invalidEmail},
                        Case{"ann@example.test", phone, "12345", "456", SignUpProblem::invalidPassword},
                        Case{"ann@example.test", phone, "secret1", "secret2", SignUpProblem::passwordsDiffer},
                        Case{"ann@example.test", phone, "secret1 ", "secret1", SignUpProblem::passwordsDiffer},
                        Case{"ann@example.test", phone, "secret1", "secret1", P{}}}) {
    EXPECT_EQ(checkSignUpCredentials(c.email, c.phone, c.password, c.confirmation), c.expected)
        << c.email << " / " << c.password << " / " << c.confirmation;
  }
}

TEST(AuthViewFromRoute, WordsAndTheRecoveryFlag) {
  // Words are compared without regard to case, but spelling counts: "sign-up" is unknown and, like
  // "dashboard", falls back to login. The recovery flag outranks the word, so "signup" with the
  // flag opens the new-password panel.
  const std::vector<std::tuple<std::optional<std::string>, bool, AuthView>> cases{
      {std::nullopt, false, AuthView::login},       {"signup", false, AuthView::signUp},
      {"SignUp", false, AuthView::signUp},           {"sign-up", false, AuthView::login},
      {"recovery", false, AuthView::recovery},       {"reset-password", false, AuthView::updatePassword},
      {"update-password", false, AuthView::updatePassword}, {"UPDATEPASSWORD", false, AuthView::updatePassword},
      {"signup", true, AuthView::updatePassword},    {std::nullopt, true, AuthView::updatePassword},
      {"dashboard", false, AuthView::login},
  };
  for (const auto& [word, recovery, view] : cases) {
    EXPECT_EQ(authViewFromRoute(word, recovery), view) << word.value_or("<none>") << " " << recovery;
  }
}

TEST(AuthLinkShape, OnlyMailLinksAndTheirRedirectsPass) {
  // Two shapes pass: a web link to the verify path with a token, and a redirect that carries
  // tokens after the "#". The app's own scheme without tokens does not pass, nor do a relative
  // path, another scheme, or a blank or line break inside the link.
  const std::vector<std::pair<std::string, bool>> cases{
      {"http://127.0.0.1:5432/auth/v1/verify?token=abc&type=recovery", true},
      {"https://project.example.co/auth/v1/verify?token=abc&type=signup&redirect_to=zedevid://login-callback", true},
      {"zedevid://login-callback#access_token=a&refresh_token=b&type=recovery", true},
      {"https://app.example.co/#access_token=a&refresh_token=b", true},
      {"https://example.test/somewhere", false},
      {"zedevid://login-callback", false},
      {"ftp://host/auth/v1/verify?token=abc", false},
      {"/auth/v1/verify?token=abc", false},
      {"javascript:alert(1)//access_token=", false},
      {"https://host/auth/v1/verify?token=a b", false},
      {"https://host/auth/v1/verify?token=a\r\nX: y", false},
      {"", false},
  };
  for (const auto& [link, ok] : cases) EXPECT_EQ(isAuthLinkShape(link), ok) << link;
}

TEST(LoopbackCallback, TheCodeOfTheBrowsersRequestOnly) {
  // The code may stand anywhere in the query and is percent-decoded: "a%20b%2Bc" gives "a b+c".
  // Both the method and the path must fit, so a POST or "/other" gives nothing.
  const struct {
    const char* request;
    // An empty "code=" counts as no code, so a caller does not get an empty string to exchange.
    std::optional<std::string> code;
  } cases[] = {
      {"GET /callback?code=abc&state=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "abc"},
      {"GET /callback?state=x&code=a%20b%2Bc HTTP/1.1\r\n", "a b+c"},
      {"GET /callback?code=abc", "abc"},  // cut before the protocol
      {"GET /callback?code= HTTP/1.1\r\n", std::nullopt},
      {"GET /callback?state=x HTTP/1.1\r\n", std::nullopt},
      {"GET /callback HTTP/1.1\r\n", std::nullopt},
      {"POST /callback?code=abc HTTP/1.1\r\n", std::nullopt},
      {"GET /other?code=abc HTTP/1.1\r\n", std::nullopt},
      {"GET /callback HTTP/1.1\r\nReferer: /x?code=abc\r\n", std::nullopt},  // only the request line counts
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(loopbackCallbackCode(c.request), c.code) << c.request;
}

}  // namespace
}  // namespace zedevid
