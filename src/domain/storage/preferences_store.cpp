#include "domain/storage/preferences_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "domain/core/crypto.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kPreferencesStoreTag = "PreferencesStore";

TypeError wrongKind(const std::string& key, const char* expected, const Json& value) {
  return TypeError("Preference \"" + key + "\" holds " + jsonKindName(value) + ", not " + expected);
}

}  // namespace

PreferencesStore::PreferencesStore(std::filesystem::path file) : file_(std::move(file)), values_(Json::object()) {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    Json parsed = decodeJson(text.str());
    if (parsed.is_object()) {
      values_ = std::move(parsed);
      return;
    }
  } catch (const FormatException&) {
  }
  AppLog::w("Preferences file " + file_.string() + " is not a JSON object; starting empty", kPreferencesStoreTag);
}

const Json* PreferencesStore::find(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

std::optional<std::string> PreferencesStore::getString(const std::string& key) const {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw wrongKind(key, "text", *v);
  return v->get<std::string>();
}

std::optional<std::vector<std::string>> PreferencesStore::getStringList(const std::string& key) const {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_array()) throw wrongKind(key, "a list of texts", *v);
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& e : *v) {
    if (!e.is_string()) throw wrongKind(key, "a list of texts", *v);
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<bool> PreferencesStore::getBool(const std::string& key) const {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) throw wrongKind(key, "a boolean", *v);
  return v->get<bool>();
}

std::optional<std::int64_t> PreferencesStore::getInt(const std::string& key) const {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) throw wrongKind(key, "a whole number", *v);
  return v->get<std::int64_t>();
}

std::optional<double> PreferencesStore::getDouble(const std::string& key) const {
  const Json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_number()) throw wrongKind(key, "a number", *v);
  return v->get<double>();
}

void PreferencesStore::setString(const std::string& key, const std::string& value) { put(key, Json(value)); }

void PreferencesStore::setStringList(const std::string& key, const std::vector<std::string>& value) {
  Json list = Json::array();
  for (const auto& s : value) list.push_back(s);
  put(key, std::move(list));
}

void PreferencesStore::setBool(const std::string& key, bool value) { put(key, Json(value)); }
void PreferencesStore::setInt(const std::string& key, std::int64_t value) { put(key, Json(value)); }
void PreferencesStore::setDouble(const std::string& key, double value) { put(key, Json(value)); }

void PreferencesStore::put(const std::string& key, Json value) {
  Json next = values_;
  next[key] = std::move(value);
  write(next);
  values_ = std::move(next);
}

void PreferencesStore::remove(const std::string& key) {
  if (!find(key)) return;
  Json next = values_;
  next.erase(key);
  write(next);
  values_ = std::move(next);
}

void PreferencesStore::clear() {
  write(Json::object());
  values_ = Json::object();
}

bool PreferencesStore::containsKey(const std::string& key) const { return find(key) != nullptr; }

std::vector<std::string> PreferencesStore::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : values_.items()) out.push_back(k);
  return out;
}

void PreferencesStore::write(const Json& values) const {
  const std::string text = encodeJson(values, 2);
  if (file_.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
  }
  // A name of its own per write, so that two stores on one file never share a temporary file.
  const std::filesystem::path temporary = file_.string() + ".tmp-" + uuidV4();
  const auto fail = [&](const std::string& what) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    throw PreferencesStoreError("Cannot " + what + " " + temporary.string() + ": " + reason);
  };
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw PreferencesStoreError("Cannot create " + temporary.string() + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      fail("write");
    }
    written += static_cast<std::size_t>(n);
  }
  // On disk before the rename, so that the rename never exposes an empty file after a crash.
  if (::fsync(fd) != 0) {
    ::close(fd);
    fail("flush");
  }
  if (::close(fd) != 0) fail("close");
  if (::rename(temporary.c_str(), file_.c_str()) != 0) fail("rename");
}

}  // namespace zedevid
