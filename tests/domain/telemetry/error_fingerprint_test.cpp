// Fingerprints, titles and culprits of error reports. The expected digests were computed apart
// from this code, from the normalised key "type::message::culprit", with:
//   python3 -c "import hashlib,sys; print(hashlib.sha256(sys.argv[1].encode()).hexdigest()[:32])" '<key>'

#include <gtest/gtest.h>

#include "domain/core/errors.h"
#include "domain/services/backend_exception.h"
#include "domain/telemetry/error_fingerprint.h"

namespace zedevid {
namespace {

struct Case {
  const char* what;
  const char* typeName;
  const char* message;
  std::optional<std::string> stack;
  std::optional<std::string> culprit;
  const char* title;
  const char* fingerprint;
};

const std::string kLibraryOnlyStack =
    "#0  std::optional<int>::value (/usr/include/c++/12/optional:1000)\n"
    "#1  0x000055d1 in QApplication::exec ()\n";

const Case kCases[] = {
    {"plain message, no stack", "StateError", "Bad state: No element", std::nullopt, std::nullopt,
     "StateError: Bad state: No element", "a8b33ce4aaa4c076cd775db2db29ad74"},
    {"socket prefix and numbers; own frame after a library frame", "ClientException",
     "SocketException: Connection refused (127.0.0.1:54321)",
     std::string("#0  0x00007f3a in std::__throw_system_error (int) at /usr/include/c++/12/bits/functexcept.h:10\n"
                 "\n"
                 "   #1  zedevid::StrategyStore::load (src/domain/strategies/strategy_store.cpp:88)  \n"
                 "#2  main (src/host/main.cpp:12)\n"),
     "strategy_store.cpp:88", "SocketException: strategy_store.cpp:88", "f0ed7c5e8b1fd7eba5d70cee1585fa68"},
    {"address, uuid, timestamp and number normalised", "FormatException",
     "FormatException: Unexpected token at 0x7ffd1234 for id 3f2b8c1e-9a4d-4e21-b7c3-0d5e6f708192 at "
     "2024-07-10T20:59:00.123Z after 42 tries",
     std::nullopt, std::nullopt,
     "FormatException: Unexpected token at <addr> for id <uuid> at <timestamp> after <num> tries",
     "d0adad975d60adc6fe02dcfa296b0822"},
    {"failed access to an absent value; only library frames", "bad_optional_access", "bad optional access",
     kLibraryOnlyStack, "std::optional", "NullCheckOperatorError: std::optional", "77758b5edfa6501e91ced9c243cb8d9b"},
    {"telemetry frames are skipped", "ArgumentError", "RangeError: index 5 out of range 0..3",
     std::string("#0  zedevid::AnalyticsService::logError (src/domain/telemetry/analytics_service.cpp:120)\n"
                 "#1  zedevid::ChartView::paint (src/app/chart/chart_view.cpp:77)\n"),
     "chart_view.cpp:77", "RangeError: chart_view.cpp:77", "7db23305f37a513b3124f9ca4f7fa819"},
    {"first frame outside the libraries; leading underscore dropped", "_Custom", "",
     std::string("#0  std::vector<int>::at (/usr/include/c++/12/bits/stl_vector.h:1123)\n"
                 "#1  0x00007f12 in libthird::parse (libthird.so)\n"),
     "libthird::parse", "Custom: libthird::parse", "d81f98dadf446c7c4a29f8599c4abac8"},
    {"no message, no stack", "UnknownException", "", std::nullopt, std::nullopt, "UnknownException",
     "f8c6225148e4b0f29469f0bb57d5bc1f"},
    {"layout overflow report", "LayoutReport", "A layout overflowed by 12 pixels on the right.", std::nullopt,
     std::nullopt, "RenderFlexOverflowError: A layout overflowed by <num> pixels on the right.",
     "7d832ae82a2c265a3f5c413a0c81619d"},
};

TEST(ErrorFingerprint, MatchesIndependentlyComputedDigests) {
  for (const auto& c : kCases) {
    const ErrorFingerprint f = ErrorFingerprint::compute(c.typeName, c.message, c.stack);
    EXPECT_EQ(f.fingerprint, c.fingerprint) << c.what;
    EXPECT_EQ(f.title, c.title) << c.what;
    EXPECT_EQ(f.culprit, c.culprit) << c.what;
  }
}

TEST(ErrorFingerprint, ReadsTheTypeAndTextOfAnErrorObject) {
  const ErrorFingerprint state = ErrorFingerprint::compute(StateError("Bad state: No element"), std::nullopt);
  EXPECT_EQ(state.fingerprint, "a8b33ce4aaa4c076cd775db2db29ad74");

  // A line without a file or a frame number is cut to 50 characters.
  const auto denied = BackendException::rest(403, {"permission denied for table strategies", "42501", std::nullopt, std::nullopt});
  const ErrorFingerprint f =
      ErrorFingerprint::compute(denied, std::string("some opaque frame text that is quite a bit longer than fifty characters"));
  EXPECT_EQ(f.culprit, "some opaque frame text that is quite a bit longer ");
  EXPECT_EQ(f.fingerprint, "8d823e291529aa5a153906823587f643");
}

TEST(ErrorFingerprint, VolatilePartsShareOneFingerprint) {
  const char* variants[][2] = {
      {"Order 1234 failed at 0x7ffd0001", "Order 98 failed at 0xDEADBEEF"},
      {"user 3f2b8c1e-9a4d-4e21-b7c3-0d5e6f708192 missing", "user AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE missing"},
      {"stale since 2024-07-10T20:59:00Z", "stale since 2025-01-01T00:00:00.5"},
      {"TimeoutException:   waited   30 s", "waited 5 s"},
  };
  for (const auto& v : variants) {
    EXPECT_EQ(ErrorFingerprint::compute("E", v[0], std::nullopt).fingerprint,
              ErrorFingerprint::compute("E", v[1], std::nullopt).fingerprint)
        << v[0];
  }
  EXPECT_NE(ErrorFingerprint::compute("E", "a", std::nullopt).fingerprint,
            ErrorFingerprint::compute("F", "a", std::nullopt).fingerprint);
  EXPECT_EQ(ErrorFingerprint::normalizeErrorMessage(std::string(300, 'x')).size(), 200u);
}

TEST(ErrorFingerprint, TitlesAreCutAt120Characters) {
  // "E: " and 117 letters is 120 characters and stays; one more letter makes 121, cut to 117 and "...".
  const ErrorFingerprint fits = ErrorFingerprint::compute("E", std::string(117, 'a'), std::nullopt);
  EXPECT_EQ(fits.title, "E: " + std::string(117, 'a'));
  const ErrorFingerprint cut = ErrorFingerprint::compute("E", std::string(118, 'a'), std::nullopt);
  EXPECT_EQ(cut.title, "E: " + std::string(114, 'a') + "...");
  EXPECT_EQ(cut.fingerprint.size(), 32u);
}

}  // namespace
}  // namespace zedevid
