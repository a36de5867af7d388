#include "domain/logging/app_log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zedevid {
namespace {

const DateTime kNoon = DateTime::utc(2024, 7, 10, 12, 3, 4, 56);

// Sets the lowest written level for one test and puts the previous one back.
class ScopedLogLevel {
 public:
  explicit ScopedLogLevel(LogLevel level) : previous_(AppLog::minLevel()) { AppLog::setMinLevel(level); }
  ~ScopedLogLevel() { AppLog::setMinLevel(previous_); }

 private:
  LogLevel previous_;
};

TEST(AppLog, FormatsEveryPartInOrder) {
  EXPECT_EQ(AppLog::format(LogLevel::info, "Feed ready", std::nullopt, std::nullopt, "", kNoon),
            "[12:03:04.056] \x1b[32m[INFO]\x1b[0m Feed ready");
  EXPECT_EQ(AppLog::format(LogLevel::warn, "Slow", std::string("boom"), std::nullopt, "X", kNoon),
            "[12:03:04.056] \x1b[33m[WARN]\x1b[0m [X] Slow\n\x1b[33mDetails: boom\x1b[0m");
  EXPECT_EQ(AppLog::format(LogLevel::error, "Failed", std::nullopt, std::string("#0 main"), "", kNoon),
            "[12:03:04.056] \x1b[31m[ERROR]\x1b[0m Failed\n\x1b[31mStackTrace:\n#0 main\x1b[0m");
}

TEST(AppLog, SanitizesMessageDetailsAndStackTrace) {
  const std::string line = AppLog::format(LogLevel::debug, "password=hunter2", std::string("apiKey=abcdefghijklmnop"),
                                          std::string("at ?token=abcdefghijklmnop"), "T", kNoon);
  EXPECT_EQ(line.find("hunter2"), std::string::npos);
  EXPECT_EQ(line.find("abcdefghijklmnop"), std::string::npos);
  EXPECT_NE(line.find("[REDACTED_SECRET]"), std::string::npos);
}

TEST(AppLog, WarningsAndErrorsGoToStandardError) {
  const ScopedLogLevel everything(LogLevel::debug);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  AppLog::d("debug line", "Tag");
  AppLog::i("info line");
  AppLog::w("warn line", "Tag", std::string("err"));
  AppLog::e("error line");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[DEBUG]\x1b[0m [Tag] debug line\n"), std::string::npos);
  EXPECT_NE(out.find("info line\n"), std::string::npos);
  EXPECT_EQ(out.find("warn line"), std::string::npos);
  EXPECT_NE(err.find("[WARN]\x1b[0m [Tag] warn line\n\x1b[33mDetails: err\x1b[0m\n"), std::string::npos);
  EXPECT_NE(err.find("error line\n"), std::string::npos);
}

TEST(AppLog, DebugLinesAreWrittenOnlyWhenAsked) {
  {
    const ScopedLogLevel quiet(LogLevel::info);
    ::testing::internal::CaptureStdout();
    AppLog::d("debug line", "Tag");
    AppLog::i("info line");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("debug line"), std::string::npos) << out;
    EXPECT_NE(out.find("info line\n"), std::string::npos) << out;
  }
  {
    const ScopedLogLevel errorsOnly(LogLevel::error);
    ::testing::internal::CaptureStderr();
    AppLog::w("warn line");
    AppLog::e("error line");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("warn line"), std::string::npos) << err;
    EXPECT_NE(err.find("error line\n"), std::string::npos) << err;
  }

  const char* saved = std::getenv("ZEDEVID_LOG_LEVEL");
  const std::string previous = saved != nullptr ? saved : "";
  const struct {
    const char* value;  // nullptr: unset
    LogLevel level;
  } cases[] = {{nullptr, LogLevel::info}, {"debug", LogLevel::debug}, {"warn", LogLevel::warn},
               {"DEBUG", LogLevel::info}, {"verbose", LogLevel::info}, {"", LogLevel::info}};
  for (const auto& c : cases) {
    if (c.value != nullptr) {
      setenv("ZEDEVID_LOG_LEVEL", c.value, 1);
    } else {
      unsetenv("ZEDEVID_LOG_LEVEL");
    }
    EXPECT_EQ(AppLog::levelFromEnvironment(), c.level) << (c.value != nullptr ? c.value : "(unset)");
  }
  if (saved != nullptr) {
    setenv("ZEDEVID_LOG_LEVEL", previous.c_str(), 1);
  } else {
    unsetenv("ZEDEVID_LOG_LEVEL");
  }
}

}  // namespace
}  // namespace zedevid
