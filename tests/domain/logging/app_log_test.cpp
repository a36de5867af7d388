#include "domain/logging/app_log.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

const DateTime kNoon = DateTime::utc(2024, 7, 10, 12, 3, 4, 56);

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

}  // namespace
}  // namespace zedevid
