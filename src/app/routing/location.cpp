#include "app/routing/location.h"

#include <cctype>

namespace zedevid {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

Location Location::parse(std::string_view text) {
  Location location;
  if (const auto hash = text.find('#'); hash != std::string_view::npos) {
    location.fragment = std::string(text.substr(hash + 1));
    text = text.substr(0, hash);
  }
  std::string_view queryText;
  if (const auto mark = text.find('?'); mark != std::string_view::npos) {
    queryText = text.substr(mark + 1);
    text = text.substr(0, mark);
  }
  location.path.clear();
  if (text.empty() || text.front() != '/') location.path.push_back('/');
  location.path.append(text);
  while (!queryText.empty()) {
    const auto amp = queryText.find('&');
    const std::string_view pair = queryText.substr(0, amp);
    queryText = amp == std::string_view::npos ? std::string_view{} : queryText.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    std::string key = percentDecode(pair.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
    location.query.emplace_back(std::move(key), std::move(value));
  }
  return location;
}

std::string Location::toString() const {
  std::string out = path;
  for (std::size_t i = 0; i < query.size(); ++i) {
    out += i == 0 ? '?' : '&';
    out += percentEncode(query[i].first);
    out += '=';
    out += percentEncode(query[i].second);
  }
  if (!fragment.empty()) out += "#" + fragment;
  return out;
}

std::optional<std::string> Location::queryValue(std::string_view key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return v;
  }
  return std::nullopt;
}

Location Location::withQueryValue(const std::string& key, const std::string& value) const {
  Location next = *this;
  next.query.clear();
  bool placed = false;
  for (const auto& [k, v] : query) {
    if (k != key) {
      next.query.emplace_back(k, v);
    } else if (!placed) {
      next.query.emplace_back(key, value);
      placed = true;
    }
  }
  if (!placed) next.query.emplace_back(key, value);
  return next;
}

}  // namespace zedevid
