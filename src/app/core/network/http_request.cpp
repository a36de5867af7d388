/*
 * Builds a request's final address, looks up and replaces headers without regard to case, and
 * composes the text of a transport failure.
 */
#include "app/core/network/http_request.h"

#include <algorithm>
#include <cctype>

#include "domain/services/url.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

}  // namespace

std::string HttpRequestContext::uri() const {
  if (query.empty()) return path;
  std::string out = path;
  // An address with a query of its own is extended: "/a?x=1" with y=2 gives "/a?x=1&y=2".
  out += path.find('?') == std::string::npos ? '?' : '&';
  bool first = true;
  for (const auto& [name, value] : query) {
    if (!first) out += '&';
    first = false;
    out += percentEncode(name) + "=" + percentEncode(value);
  }
  return out;
}

bool HttpRequestContext::silenced() const {
  auto flag = [&](const char* key) {
    auto it = extra.find(key);
    // Only a JSON boolean true counts; the string "true" or the number 1 does not silence a
    // request.
    return it != extra.end() && it->is_boolean() && it->get<bool>();
  };
  return flag("silent") || flag("ov_silent");
}

std::optional<std::string> HttpRequestContext::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (equalsIgnoreCaseAscii(n, name)) return v;
  }
  return std::nullopt;
}

void HttpRequestContext::setHeader(std::string name, std::string value) {
  for (auto& [n, v] : headers) {
    if (equalsIgnoreCaseAscii(n, name)) {
      // Replaced in place, so the header keeps its position and its first spelling.
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

HttpTransportError::HttpTransportError(HttpFailureKind kind, std::optional<std::string> message,
                                       std::optional<HttpResponse> response)
    : kind_(kind), message_(std::move(message)), response_(std::move(response)) {
  // Built once here, because what() is noexcept and returns a pointer that must stay valid with
  // the object.
  text_ = "HttpTransportError [" + std::string(enumName(kind_)) + "]";
  if (response_) text_ += " status " + std::to_string(response_->status);
  if (message_) text_ += ": " + *message_;
}

}  // namespace zedevid
