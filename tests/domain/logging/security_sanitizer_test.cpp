#include "domain/logging/security_sanitizer.h"

#include <gtest/gtest.h>

#include "domain/core/json.h"

namespace zedevid {
namespace {

TEST(MaskKey, ShowsAtMostAQuarterAndNeverMoreThanEight) {
  struct Case {
    std::string value;
    std::string mask;
  };
  const Case cases[] = {
      {"", "(not set)"},
      {"12345678", "***"},
      {"123456789", "1...9"},                                  // 9 characters: 2 shown
      {"abcdefghijkl", "ab...l"},                               // 12: 3 shown
      {"abcdefghijklmnop", "ab...op"},                          // 16: 4 shown
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcd...6789"},  // long: 8 shown
      {"abcd...wxyz", "abcd...wxyz"},                           // masked before
      {"[REDACTED_SECRET]", "[REDACTED_SECRET]"},
  };
  for (const Case& c : cases) EXPECT_EQ(SecuritySanitizer::maskKey(c.value), c.mask) << c.value;
}

TEST(SecuritySanitizer, RedactsEachKindOfSecret) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";
  const Case cases[] = {
      {"url token", "GET https://x.io/a?token=abcdefghijklmnopqrstuvwxyz012345&page=2",
       "GET https://x.io/a?token=abcd...2345&page=2"},
      {"short api key untouched", "apiKey=abc123", "apiKey=abc123"},
      {"api key", "apiKey=abcdefghijklmnopqrstuvwxyz012345", "apiKey=abcd...2345"},
      {"password with =", "login password=hunter2 ok", "login password=[REDACTED_SECRET]"},
      {"password runs to its end", "password: correct horse battery, user: bob",
       "password: [REDACTED_SECRET], user: bob"},
      {"quoted password", "password='correct horse battery' next", "password=[REDACTED_SECRET] next"},
      {"json password", R"({"password": "hunter2"})", R"({"password": "[REDACTED]"})"},
      {"bearer", "Authorization: Bearer abcdefghijklmnopqrstuvwxyz0123456789",
       "Authorization: Bearer abcd...6789"},
      {"short bearer untouched", "Bearer abc", "Bearer abc"},
      {"card with blanks", "card 4111 1111 1111 1111 end", "card [REDACTED_PAYMENT_CARD] end"},
      {"card with hyphens", "4111-1111-1111-1111", "[REDACTED_PAYMENT_CARD]"},
      {"15 digits untouched", "411111111111111", "411111111111111"},
      {"17 digits untouched", "41111111111111111", "41111111111111111"},
      {"jwt", "token " + jwt, "token eyJhbGci...[REDACTED_JWT]"},
      {"signature", "signature=0123456789abcdef0123456789abcdef", "signature=0123...[REDACTED_SIGNATURE]"},
      {"ig token", "X-SECURITY-TOKEN: abcdefghijklmnopqrstuvwxyz", "X-SECURITY-TOKEN: abc...xyz"},
      {"env var", "RUNNER_TOKEN=abcdefghijklmnopqrstuvwxyz0123", "RUNNER_TOKEN=abcd...123"},
      {"private key",
       "before -----BEGIN RSA PRIVATE KEY-----\nMIIB\nabc=\n-----END RSA PRIVATE KEY----- after",
       "before [REDACTED_PRIVATE_KEY] after"},
      {"openai key in prose", "Incorrect API key provided: sk-proj-Ab12Cd34Ef56Gh78. See docs",
       "Incorrect API key provided: sk-***[REDACTED_KEY]. See docs"},
      {"gemini key", "key AIzaSyD-0123456789abcdefghijklmnop rejected", "key AIza***[REDACTED_KEY] rejected"},
      {"groq key", "(gsk_0123456789abcdefXYZ)", "(gsk_***[REDACTED_KEY])"},
      {"words that contain the prefixes stay", "risk-management-strategy and task-scheduler",
       "risk-management-strategy and task-scheduler"},
      {"a short look-alike stays", "sk-short", "sk-short"},
      {"empty", "", ""},
      {"nothing secret", "Candle feed ready with 500 candles", "Candle feed ready with 500 candles"},
  };
  for (const Case& c : cases) EXPECT_EQ(SecuritySanitizer::sanitize(c.input), c.output) << c.name;
}

TEST(SecretSanitizer, RedactsSensitiveKeysRecursively) {
  const Json in = decodeJson(R"({
    "Authorization": {"nested": 1},
    "company": "Acme",
    "feature": "backtest",
    "count": 3,
    "details": {"access_token": "x", "note": "password=hunter2 and more", "items": ["Bearer abc.def", 4, null]}
  })");
  const Json out = SecretSanitizer::sanitizeMap(in);
  EXPECT_EQ(out["Authorization"], "[REDACTED_SECRET]");  // whatever the value's kind
  EXPECT_EQ(out["company"], "[REDACTED_SECRET]");        // contains "pan": substring search
  EXPECT_EQ(out["feature"], "backtest");
  EXPECT_EQ(out["count"], 3);
  EXPECT_EQ(out["details"]["access_token"], "[REDACTED_SECRET]");
  EXPECT_EQ(out["details"]["note"], "password=[REDACTED_SECRET]");
  EXPECT_EQ(out["details"]["items"], decodeJson(R"(["Bearer [REDACTED_SECRET]", 4, null])"));
  // The input is not changed and keys keep their order.
  EXPECT_EQ(in["company"], "Acme");
  EXPECT_EQ(out.begin().key(), "Authorization");
}

TEST(SecretSanitizer, StringRules) {
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"token: abc123", "token:[REDACTED_SECRET]"},
      {"pin=1234, other=x", "pin=[REDACTED_SECRET], other=x"},
      {"secret=[REDACTED_SECRET]", "secret=[REDACTED_SECRET]"},
      {"-----BEGIN PRIVATE KEY-----\nProc-Type: 4\nabc==\n-----END PRIVATE KEY-----", "[REDACTED_SECRET]"},
      {"card 4111111111111111", "card [REDACTED_SECRET]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SecretSanitizer::sanitizeString(c.input), c.output) << c.input;
}

}  // namespace
}  // namespace zedevid
