// The file-backed preferences store: values survive a new instance, writes replace the file whole,
// and a write that fails leaves both the file and the store as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "domain/core/errors.h"
#include "domain/storage/preferences_store.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

namespace fs = std::filesystem;

class PreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zedevid-prefs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs" / "preferences.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> filesIn(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
  }

  fs::path dir;
  fs::path file;
};

TEST_F(PreferencesStoreTest, ValuesSurviveANewInstance) {
  {
    PreferencesStore store(file);
    EXPECT_FALSE(store.containsKey("visitor_id"));
    store.setString("visitor_id", "3f2b8c1e-9a4d-4e21-b7c3-0d5e6f708192");
    store.setStringList("ov_offline_analytics_queue", {R"({"a":1})", R"({"b":"x"})"});
    store.setBool("onboarded", true);
    store.setInt("launches", 3);
    store.setDouble("zoom", 1.5);
    store.setString("temporary", "gone soon");
    store.remove("temporary");
  }
  PreferencesStore reopened(file);
  EXPECT_EQ(reopened.getString("visitor_id"), "3f2b8c1e-9a4d-4e21-b7c3-0d5e6f708192");
  EXPECT_EQ(reopened.getStringList("ov_offline_analytics_queue"),
            (std::vector<std::string>{R"({"a":1})", R"({"b":"x"})"}));
  EXPECT_EQ(reopened.getBool("onboarded"), true);
  EXPECT_EQ(reopened.getInt("launches"), 3);
  EXPECT_EQ(reopened.getDouble("launches"), 3.0);
  EXPECT_EQ(reopened.getDouble("zoom"), 1.5);
  EXPECT_FALSE(reopened.containsKey("temporary"));
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"visitor_id", "ov_offline_analytics_queue", "onboarded", "launches", "zoom"}));
  EXPECT_THROW(reopened.getInt("zoom"), TypeError);
  EXPECT_THROW(reopened.getStringList("visitor_id"), TypeError);
  // Only the file itself is left: every temporary file was renamed into place.
  EXPECT_EQ(filesIn(file.parent_path()), std::vector<std::string>{"preferences.json"});
}

TEST_F(PreferencesStoreTest, FailedWriteKeepsFileAndStore) {
  PreferencesStore store(file);
  store.setString("kept", "1");
  const std::string before = testing::readTextFile(file.string());
  // A directory where the file should go: the rename fails.
  PreferencesStore blocked(dir / "blocked");
  fs::create_directories(dir / "blocked");
  EXPECT_THROW(blocked.setString("k", "v"), PreferencesStoreError);
  EXPECT_FALSE(blocked.containsKey("k"));
  for (const auto& name : filesIn(dir)) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  EXPECT_EQ(testing::readTextFile(file.string()), before);
}

TEST_F(PreferencesStoreTest, UnreadableFileStartsEmpty) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "{not json";
  PreferencesStore store(file);
  EXPECT_TRUE(store.keys().empty());
  store.setString("k", "v");
  EXPECT_EQ(PreferencesStore(file).getString("k"), "v");
}

TEST_F(PreferencesStoreTest, AFileWithAnOutOfRangeNumberStartsEmpty) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << R"({"zoom":1e999,"k":"old"})";
  PreferencesStore store(file);
  EXPECT_TRUE(store.keys().empty());
}

}  // namespace
}  // namespace zedevid
