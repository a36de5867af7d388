// The secret stores: per-account keys, the owner-only file store and its reopening.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/core/preferences/secure_credential_store.h"

namespace zedevid {
namespace {

namespace fs = std::filesystem;

// The parameter picks the implementation: false runs the body against the memory store, true
// against the file store, so both must give the same answers.
class Stores : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The process id and the parameter keep parallel runs and the two variants apart. SetUp still
    // clears the folder first, as an earlier process may have had the same id and left files.
    folder_ = fs::temp_directory_path() /
              ("zedevid-secrets-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam() ? 1 : 0));
    fs::remove_all(folder_);
    // Neither the folder nor its "private" child exists at this point, so the first write also
    // shows that missing parents get created.
    if (GetParam()) store_ = std::make_unique<FileCredentialStore>(folder_ / "private" / "credentials.json");
    else store_ = std::make_unique<MemoryCredentialStore>();
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  std::unique_ptr<SecureCredentialStore> store_;
};

TEST_P(Stores, AccountsKeepTheirOwnSecrets) {
  store_->write(userSecretKey("ann", "ai_key_openai"), "sk-ann");
  store_->write(userSecretKey("ann", "ov_broker_bybit"), "bb-ann");
  store_->write(userSecretKey("annabel", "ai_key_openai"), "sk-annabel");
  store_->write("device_secret", "d");
  EXPECT_EQ(store_->read(userSecretKey("ann", "ai_key_openai")), "sk-ann");
  // The count covers just ann's two keys, not annabel's or the device's.
  EXPECT_EQ(removeUserSecrets(*store_, "ann"), 2u);
  EXPECT_EQ(store_->read(userSecretKey("ann", "ai_key_openai")), std::nullopt);
  // A user id that is a prefix of another's does not take the other's secrets.
  EXPECT_EQ(store_->read(userSecretKey("annabel", "ai_key_openai")), "sk-annabel");
  EXPECT_EQ(store_->read("device_secret"), "d");
  // An empty user id matches nobody; it must not act as a prefix of every user's keys.
  EXPECT_EQ(removeUserSecrets(*store_, ""), 0u);
  store_->clear();
  EXPECT_TRUE(store_->keys().empty());
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, Stores, ::testing::Values(false, true));

TEST(FileCredentialStore, IsOwnerOnlyAndSurvivesReopening) {
  const fs::path folder = fs::temp_directory_path() / ("zedevid-secret-file-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const fs::path file = folder / "credentials.json";
  {
    // The scope ends the first store before the checks, so the reopened one can get the value from
    // the file alone.
    FileCredentialStore store(file);
    store.write("user/u1/ai_key_x", "value with \"quotes\" and ünïcode");
  }
  struct stat fileInfo {}, folderInfo {};
  ASSERT_EQ(::stat(file.c_str(), &fileInfo), 0);
  ASSERT_EQ(::stat(folder.c_str(), &folderInfo), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(fileInfo.st_mode & 0777, 0600u);
  EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
  FileCredentialStore reopened(file);
  EXPECT_EQ(reopened.read("user/u1/ai_key_x"), "value with \"quotes\" and ünïcode");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zedevid
