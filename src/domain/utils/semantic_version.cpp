#include "domain/utils/semantic_version.h"

#include <functional>
#include <vector>

#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {

std::optional<int> readInt(std::string_view s) {
  auto v = tryParseInt(s);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::tryParse(std::string_view input) {
  std::string_view text = trim(input);
  if (text.empty()) return std::nullopt;
  if (text.front() == 'v' || text.front() == 'V') text = trim(text.substr(1));
  std::string rest(text);
  std::optional<std::int64_t> build;
  if (contains(rest, "+")) {
    const std::vector<std::string> parts = split(rest, "+");
    build = tryParseInt(parts[1]);
    rest = parts[0];
  }
  std::optional<std::string> preRelease;
  if (contains(rest, "-")) {
    std::vector<std::string> parts = split(rest, "-");
    rest = parts[0];
    parts.erase(parts.begin());
    preRelease = join(parts, "-");
  }
  const std::vector<std::string> numbers = split(rest, ".");
  const auto major = readInt(numbers[0]);
  if (!major) return std::nullopt;
  const int minor = numbers.size() > 1 ? readInt(numbers[1]).value_or(0) : 0;
  const int patch = numbers.size() > 2 ? readInt(numbers[2]).value_or(0) : 0;
  return SemanticVersion(*major, minor, patch, build, std::move(preRelease));
}

int SemanticVersion::compareTo(const SemanticVersion& o) const {
  if (major_ != o.major_) return major_ < o.major_ ? -1 : 1;
  if (minor_ != o.minor_) return minor_ < o.minor_ ? -1 : 1;
  if (patch_ != o.patch_) return patch_ < o.patch_ ? -1 : 1;
  if (preRelease_.has_value() != o.preRelease_.has_value()) return preRelease_ ? -1 : 1;
  if (preRelease_ && *preRelease_ != *o.preRelease_) return *preRelease_ < *o.preRelease_ ? -1 : 1;
  if (build_ && o.build_ && *build_ != *o.build_) return *build_ < *o.build_ ? -1 : 1;
  return 0;
}

std::string SemanticVersion::toString() const {
  std::string out = std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(patch_);
  if (preRelease_ && !preRelease_->empty()) {
    out += '-';
    out += *preRelease_;
  }
  if (build_) {
    out += '+';
    out += std::to_string(*build_);
  }
  return out;
}

std::size_t SemanticVersion::hash() const {
  std::size_t seed = 0;
  const auto combine = [&seed](std::size_t v) { seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  combine(std::hash<int>{}(major_));
  combine(std::hash<int>{}(minor_));
  combine(std::hash<int>{}(patch_));
  combine(build_ ? std::hash<std::int64_t>{}(*build_) : 0x51ed27ULL);
  combine(preRelease_ ? std::hash<std::string>{}(*preRelease_) : 0x51ed28ULL);
  return seed;
}

}  // namespace zedevid
