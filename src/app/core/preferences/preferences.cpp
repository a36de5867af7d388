/*
 * Writes a preference through to the store and then calls the registered listeners with the
 * changed key.
 */
#include "app/core/preferences/preferences.h"

#include <vector>

namespace zedevid {

Preferences::Preferences(std::filesystem::path file) : store_(std::move(file)) {}

std::optional<std::string> Preferences::getString(const std::string& key) const { return store_.getString(key); }

void Preferences::setString(const std::string& key, const std::string& value) {
  store_.setString(key, value);
  // Walks a copy of the ids, since a listener may add or remove others: one removed meanwhile is
  // skipped, one added first hears the next write.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, listener] : listeners_) ids.push_back(id);
  for (const auto id : ids) {
    const auto found = listeners_.find(id);
    if (found != listeners_.end()) found->second(key);
  }
}

std::uint64_t Preferences::addListener(Listener listener) {
  const auto id = ++lastListener_;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void Preferences::removeListener(std::uint64_t id) { listeners_.erase(id); }

}  // namespace zedevid
