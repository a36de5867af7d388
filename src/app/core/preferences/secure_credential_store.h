#pragma once

// Where the program keeps secrets (sign-in tokens, broker keys, provider keys, cloud tokens): a small
// key-value interface with an in-memory store for tests and a private file store (owner-only folder
// and file, replaced atomically) for machines without a desktop secret service; the desktop keychain
// store is a platform class of the window (app/window/keychain_credential_store.h). Secrets of one account
// are written under `userSecretKey`, so that a sign-out removes exactly that account's entries and
// the next account on the machine never reads them. Failures throw `std::runtime_error`.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zedevid {

// Which store holds the secrets, as the settings name it.
enum class CredentialStoreKind { memory, privateFile, desktopKeychain };

class SecureCredentialStore {
 public:
  virtual ~SecureCredentialStore() = default;
  virtual CredentialStoreKind kind() const { return CredentialStoreKind::memory; }
  virtual std::optional<std::string> read(const std::string& key) = 0;
  virtual void write(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
  virtual std::vector<std::string> keys() = 0;
  virtual void clear() = 0;
};

// "user/<id>/<name>": the key of one account's secret.
std::string userSecretKey(const std::string& userId, const std::string& name);
// Removes every entry of the account; answers how many went.
std::size_t removeUserSecrets(SecureCredentialStore& store, const std::string& userId);

class MemoryCredentialStore final : public SecureCredentialStore {
 public:
  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() override;
  void clear() override;

 private:
  std::map<std::string, std::string> values_;
};

// One JSON file in a folder that only the owner may enter; the file itself is owner read/write.
class FileCredentialStore final : public SecureCredentialStore {
 public:
  explicit FileCredentialStore(std::filesystem::path file);
  CredentialStoreKind kind() const override { return CredentialStoreKind::privateFile; }
  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() override;
  void clear() override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::map<std::string, std::string> load() const;
  void save(const std::map<std::string, std::string>& values) const;

  std::filesystem::path file_;
};

}  // namespace zedevid
