/*
 * Runs SharedConfig against real files in a scratch directory and real process variables, then
 * tests the env file parser on its own. Each fixture test starts with an empty tree and both
 * Supabase variables unset, writes the files it needs, and calls init on the "work" subdirectory
 * while the standard streams are captured. The values read back show which source won, and the
 * captured text shows what was reported.
 */
#include "domain/config/shared_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

namespace fs = std::filesystem;

class SharedConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zedevid-config-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    // The search starts in this subdirectory and not in dir_, so a test can also place a file one
    // level above the starting point.
    fs::create_directories(dir_ / "work");
    // Values inherited from the shell would outrank the added ones and fill in what a test expects
    // to be empty.
    unsetenv("SUPABASE_URL");
    unsetenv("SUPABASE_ANON_KEY");
  }
  void TearDown() override {
    fs::remove_all(dir_);
    unsetenv("SUPABASE_URL");
  }
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((dir_ / relative).parent_path());
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // init reads it.
    std::ofstream(dir_ / relative) << text;
  }
  // Logs go to the captured streams so that the warning can be checked.
  std::string initCapturing(SharedConfig& config, Environment env) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    config.init(env, dir_ / "work");
    const std::string out = ::testing::internal::GetCapturedStdout();
    return out + ::testing::internal::GetCapturedStderr();
  }

  fs::path dir_;
};

TEST_F(SharedConfigTest, NoFileAnywhereGivesEmptyValuesAndOneWarning) {
  SharedConfig config;
  EXPECT_FALSE(config.isStaging());
  const std::string logs = initCapturing(config, Environment::prod);
  EXPECT_EQ(config.supabaseUrl(), "");
  EXPECT_EQ(config.supabaseAnonKey(), "");
  EXPECT_NE(logs.find("[SharedConfig] No env file found on disk for .env.prod"), std::string::npos) << logs;
  EXPECT_FALSE(config.isStaging());
}

TEST_F(SharedConfigTest, TheFirstFileFoundWinsInTheFixedOrder) {
  // work/.env.staging is still absent, so the file under work/packages/shared beats the one beside
  // work.
  write("work/packages/shared/.env.staging", "SUPABASE_URL=https://second.example\n");
  write("packages/shared/.env.staging", "SUPABASE_URL=https://third.example\n");
  SharedConfig config;
  const std::string logs = initCapturing(config, Environment::staging);
  EXPECT_EQ(config.supabaseUrl(), "https://second.example");
  EXPECT_NE(logs.find("Loaded env from packages/shared/.env.staging"), std::string::npos);
  EXPECT_TRUE(config.isStaging());

  write("work/.env.staging", "SUPABASE_URL=https://first.example\n");
  SharedConfig again;
  initCapturing(again, Environment::staging);
  EXPECT_EQ(again.supabaseUrl(), "https://first.example");
}

TEST_F(SharedConfigTest, PrecedenceRisesFromPackagedFileToProcessToDiskFile) {
  setenv("SUPABASE_URL", "https://process.example", 1);
  SharedConfig config;
  config.addAll({{"SUPABASE_URL", "https://packaged.example"}, {"SUPABASE_ANON_KEY", "packaged-key"}});
  EXPECT_EQ(config.supabaseUrl(), "https://packaged.example");
  initCapturing(config, Environment::prod);
  EXPECT_EQ(config.supabaseUrl(), "https://process.example");
  EXPECT_EQ(config.supabaseAnonKey(), "packaged-key");

  // The file sets just the key; on this second init it replaces the packaged value that survived
  // the first.
  write("work/.env.prod", "SUPABASE_ANON_KEY=disk-key\n");
  initCapturing(config, Environment::prod);
  EXPECT_EQ(config.supabaseAnonKey(), "disk-key");
}

TEST_F(SharedConfigTest, AnUnreadableFileCountsAsNotLoaded) {
  // This file comes first in the order, but the search must go on to the next place instead of
  // stopping with empty values.
  write("work/.env.dev", "this line has no separator\n");
  write("work/packages/shared/.env.dev", "SUPABASE_URL=https://fallback.example\n");
  SharedConfig config;
  initCapturing(config, Environment::dev);
  EXPECT_EQ(config.supabaseUrl(), "https://fallback.example");
}

TEST(EnvFile, Syntax) {
  const EnvStore s = parseEnvFile(
      "# comment\n\nexport A=1\nB = two words # note\nC=\"quoted # kept\\n\"\nD='single \\n'\nE=\nF=x=y\r\n");
  // Quoting decides what is interpreted: C keeps its # and turns \n into a line break, D keeps the
  // backslash and the n, and unquoted B loses the note and the space before it. F splits at the
  // first = and drops the carriage return.
  EXPECT_EQ(s.at("A"), "1");
  EXPECT_EQ(s.at("B"), "two words");
  EXPECT_EQ(s.at("C"), "quoted # kept\n");
  EXPECT_EQ(s.at("D"), "single \\n");
  EXPECT_EQ(s.at("E"), "");
  EXPECT_EQ(s.at("F"), "x=y");
  EXPECT_THROW(parseEnvFile("NOVALUE\n"), FormatException);
  EXPECT_THROW(parseEnvFile("1BAD=x\n"), FormatException);
  EXPECT_THROW(parseEnvFile("A=\"open\n"), FormatException);
}

}  // namespace
}  // namespace zedevid
