#pragma once

// The desktop keychain as the program's secret store: every entry is one item of the desktop's
// Secret Service (through QtKeychain) under one service name. The Secret Service cannot list a
// program's items, so the store keeps the list of its keys in an item of its own, written before a
// new entry and cleaned after a removal: no secret is ever left out of `keys()`, so an account's
// removal finds all of its entries.
//
// QtKeychain's jobs are asynchronous and run one at a time on a queue that belongs to the thread of
// the first job; the store runs them all on one thread of its own and waits for each answer, so the
// calling loop is never re-entered. An answer that does not come in time, and every failure of the
// keychain, throws `std::runtime_error`; until a late answer arrives, further calls fail at once.
// Needs the application object (QCoreApplication).

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/preferences/secure_credential_store.h"

namespace zedevid {

inline constexpr const char* kKeychainServiceName = "Zedevid";

class KeychainCredentialStore final : public SecureCredentialStore {
 public:
  explicit KeychainCredentialStore(std::string service = kKeychainServiceName,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(30));
  CredentialStoreKind kind() const override { return CredentialStoreKind::desktopKeychain; }
  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() override;
  void clear() override;

  // Writes, reads back and removes a test entry: true when the keychain answers all three in time.
  // Never throws; the reason of a failure goes to the log.
  bool probe(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  const std::string& service() const { return service_; }

 private:
  std::vector<std::string> loadIndex();
  void saveIndex(const std::vector<std::string>& keys);

  std::string service_;
  std::chrono::milliseconds timeout_;
};

// The program's secret store: the desktop keychain when a Secret Service answers the probe, else
// the owner-only file `fallbackFile`. When the keychain is chosen, the entries a fallback file holds
// from starts without a keychain move into the keychain and the file goes.
std::unique_ptr<SecureCredentialStore> openCredentialStore(const std::filesystem::path& fallbackFile,
                                                           const std::string& service = kKeychainServiceName);

// The private file of the secrets beside a preferences file: <folder>/credentials/secrets.json.
std::filesystem::path credentialFileBeside(const std::filesystem::path& preferencesFile);

}  // namespace zedevid
