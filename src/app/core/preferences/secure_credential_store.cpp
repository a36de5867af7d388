/*
 * Keeps string secrets under string keys, either in a map that lives as long as its object or in
 * one JSON file. The file store caches nothing: each read loads the whole file, and a write or
 * removal loads it, edits the map and saves all entries again. Secrets of one account share a key
 * prefix, by which they are found and removed together.
 */
#include "app/core/preferences/secure_credential_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "domain/core/json.h"

namespace zedevid {

std::string userSecretKey(const std::string& userId, const std::string& name) { return "user/" + userId + "/" + name; }

std::size_t removeUserSecrets(SecureCredentialStore& store, const std::string& userId) {
  if (userId.empty()) return 0;
  // The closing slash keeps accounts apart: for id 1 the prefix is user/1/, which matches
  // user/1/token but not user/12/token.
  const std::string prefix = "user/" + userId + "/";
  std::size_t removed = 0;
  // keys() returns a list of its own, so removing entries does not disturb this loop.
  for (const auto& key : store.keys()) {
    if (key.rfind(prefix, 0) == 0) {
      store.remove(key);
      ++removed;
    }
  }
  return removed;
}

std::optional<std::string> MemoryCredentialStore::read(const std::string& key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}
void MemoryCredentialStore::write(const std::string& key, const std::string& value) { values_[key] = value; }
void MemoryCredentialStore::remove(const std::string& key) { values_.erase(key); }
std::vector<std::string> MemoryCredentialStore::keys() {
  std::vector<std::string> out;
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}
void MemoryCredentialStore::clear() { values_.clear(); }

FileCredentialStore::FileCredentialStore(std::filesystem::path file) : file_(std::move(file)) {}

std::map<std::string, std::string> FileCredentialStore::load() const {
  std::map<std::string, std::string> out;
  std::ifstream in(file_, std::ios::binary);
  // Before the first save there is no file, which reads as an empty store, as does a file of zero
  // bytes.
  if (!in) return out;
  std::ostringstream text;
  text << in.rdbuf();
  if (text.str().empty()) return out;
  const Json json = decodeJson(text.str());
  if (!json.is_object()) throw std::runtime_error("credential file is not an object");
  for (const auto& [k, v] : json.items()) {
    // Values of another kind are left out, so the next save writes the file without them.
    if (v.is_string()) out[k] = v.get<std::string>();
  }
  return out;
}

void FileCredentialStore::save(const std::map<std::string, std::string>& values) const {
  const auto folder = file_.parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create the credential folder: " + ec.message());
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    if (ec) throw std::runtime_error("cannot restrict the credential folder: " + ec.message());
  }
  Json json = Json::object();
  for (const auto& [k, v] : values) json[k] = v;
  const std::string bytes = encodeJson(json);
  // Written beside the target, so that the rename below stays within one file system and replaces
  // the old file in a single step.
  const std::string tmp = file_.string() + ".tmp";
  // Created owner-only before any byte is written, so the secrets are never readable by others.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) throw std::runtime_error(std::string("cannot write the credential file: ") + std::strerror(errno));
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  std::size_t written = 0;
  // write may take fewer bytes than offered: if 60 of 100 go out, the next round offers the
  // remaining 40 from offset 60. A call interrupted by a signal is simply repeated.
  while (written < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw std::runtime_error(std::string("cannot write the credential file: ") + std::strerror(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  // Comes after the sync and the close, so the old file stays in place until the new content has
  // been written out.
  std::filesystem::rename(tmp, file_, ec);
  if (ec) throw std::runtime_error("cannot replace the credential file: " + ec.message());
}

std::optional<std::string> FileCredentialStore::read(const std::string& key) {
  const auto values = load();
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void FileCredentialStore::write(const std::string& key, const std::string& value) {
  auto values = load();
  values[key] = value;
  save(values);
}

void FileCredentialStore::remove(const std::string& key) {
  auto values = load();
  // An unknown key leaves the file untouched.
  if (values.erase(key) == 0) return;
  save(values);
}

std::vector<std::string> FileCredentialStore::keys() {
  std::vector<std::string> out;
  for (const auto& [k, v] : load()) out.push_back(k);
  return out;
}

// Leaves a file holding an empty object rather than deleting it.
void FileCredentialStore::clear() { save({}); }

}  // namespace zedevid
