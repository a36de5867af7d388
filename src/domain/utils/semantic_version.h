#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zedevid {

// major.minor.patch with an optional pre-release ("-rc.1") and build ("+45").
class SemanticVersion {
 public:
  SemanticVersion(int major, int minor, int patch, std::optional<std::int64_t> build = std::nullopt,
                  std::optional<std::string> preRelease = std::nullopt)
      : major_(major), minor_(minor), patch_(patch), build_(build), preRelease_(std::move(preRelease)) {}

  // Lenient: a leading "v" is dropped, missing minor or patch read as 0, a build that is no
  // integer is dropped; null when the major part is no integer.
  static std::optional<SemanticVersion> tryParse(std::string_view text);

  int major() const { return major_; }
  int minor() const { return minor_; }
  int patch() const { return patch_; }
  const std::optional<std::int64_t>& build() const { return build_; }
  const std::optional<std::string>& preRelease() const { return preRelease_; }

  // Numeric by major, minor, patch; a pre-release sorts before its release; then builds, when both
  // have one.
  int compareTo(const SemanticVersion& other) const;
  bool isOlderThan(const SemanticVersion& other) const { return compareTo(other) < 0; }

  std::string toString() const;
  bool operator==(const SemanticVersion& other) const = default;
  // Combines the five fields that equality compares.
  std::size_t hash() const;

 private:
  int major_;
  int minor_;
  int patch_;
  std::optional<std::int64_t> build_;
  std::optional<std::string> preRelease_;
};

}  // namespace zedevid
