#pragma once

// A small key-value store of preferences kept in one JSON file. Every change rewrites the file
// under a temporary name and renames it into place, so a crash leaves either the old file or the
// new one, never half of one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>

namespace zedevid {

// The store's file could not be written; the store keeps its previous contents.
class PreferencesStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PreferencesStore {
 public:
  // Reads `file` when it exists; a missing file is an empty store. A file that cannot be read as a
  // JSON object is logged and treated as empty (it is replaced on the next change).
  explicit PreferencesStore(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }

  // Getters: absent when the key is missing; a value of another kind fails with TypeError.
  std::optional<std::string> getString(const std::string& key) const;
  std::optional<std::vector<std::string>> getStringList(const std::string& key) const;
  std::optional<bool> getBool(const std::string& key) const;
  std::optional<std::int64_t> getInt(const std::string& key) const;
  // Whole numbers are read as reals too.
  std::optional<double> getDouble(const std::string& key) const;

  // Setters write the file before they return; a failure to write (PreferencesStoreError) leaves
  // the store as it was.
  void setString(const std::string& key, const std::string& value);
  void setStringList(const std::string& key, const std::vector<std::string>& value);
  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, std::int64_t value);
  void setDouble(const std::string& key, double value);
  void remove(const std::string& key);
  void clear();

  bool containsKey(const std::string& key) const;
  std::vector<std::string> keys() const;

 private:
  void put(const std::string& key, Json value);
  const Json* find(const std::string& key) const;
  void write(const Json& values) const;

  std::filesystem::path file_;
  Json values_;
};

}  // namespace zedevid
