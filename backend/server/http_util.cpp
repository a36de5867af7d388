// Small HTTP and JSON helpers shared by the interfaces of the development backend.

#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "server.h"

namespace zedevid::backend {

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Gives two digits per byte, so 16 bytes make 32 characters. Each thread has its own device,
// because a shared one may not be called from several threads at once.
std::string randomHex(std::size_t bytes) {
  static thread_local std::random_device device;
  std::string out;
  static constexpr char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto v = static_cast<unsigned>(device()) & 0xFF;
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 0xF]);
  }
  return out;
}

// Gives 64 lowercase digits. The buffer has room for the longest digest OpenSSL knows, so the loop
// runs to the reported size and not to the end of the array.
std::string sha256Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(digits[digest[i] >> 4]);
    out.push_back(digits[digest[i] & 0xF]);
  }
  return out;
}

// The lock keeps lines of different threads from mixing, and std::endl flushes each one at once.
void logLine(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cerr << line << std::endl;
}

// Text that is no full escape stays as it is: "a%4" and "%zz" come back unchanged. A decoded
// character is not looked at again, so with `plusIsSpace` "+" becomes a space while "%2B" becomes
// a plus.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && i + 2 <= text.size() - 1 + 1) {
      const std::string hex(text.substr(i + 1, 2));
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && text[i] == '+' ? ' ' : text[i]);
  }
  return out;
}

// Splits before decoding, so an escaped "%26" stays inside its value. For example "a=1&&b&c=x=y"
// gives a with "1", b with an empty value and c with "x=y"; repeated names stay as separate
// entries in their order.
QueryParams parseQuery(std::string_view query) {
  QueryParams out;
  std::size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    const auto amp = query.find('&', start);
    const auto part = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    if (!part.empty()) {
      const auto eq = part.find('=');
      out.emplace_back(percentDecode(part.substr(0, eq), true),
                       eq == std::string_view::npos ? std::string() : percentDecode(part.substr(eq + 1), true));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return out;
}

Response reply(const Request& req, http::status status, const std::string& body, const std::string& type) {
  Response res{status, req.version()};
  res.set(http::field::server, "zedevid-dev-backend");
  // Only an empty 204 reply goes without a content type.
  if (!body.empty() || status != http::status::no_content) res.set(http::field::content_type, type);
  res.keep_alive(req.keep_alive());
  res.body() = body;
  // Sets the length header from the body, so it must come after the body is in place.
  res.prepare_payload();
  return res;
}

// Invalid UTF-8 in the body is replaced instead of making dump throw, so an error reply that
// quotes bad input can still be sent.
Response jsonReply(const Request& req, int status, const json& body) {
  return reply(req, static_cast<http::status>(status), body.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Tests exact codes first, then whole classes by prefix. A missing privilege (42501) is 403 for a
// signed-in caller, but 401 for one who could still sign in. 40001 gives 409 while a deadlock,
// 40P01, gives 500; whatever matches nothing, such as a failed check (23514), is 400.
int statusOfSqlState(const std::string& state, bool signedIn) {
  if (state == "23505" || state == "23503") return 409;
  if (state == "42501") return signedIn ? 403 : 401;
  if (state == "42883" || state == "42P01" || state == "P0002") return 404;
  if (state == "25006") return 405;
  if (state == "57014") return 500;
  if (state.rfind("08", 0) == 0 || state.rfind("53", 0) == 0 || state.rfind("57P", 0) == 0) return 503;
  if (state.rfind("40", 0) == 0) return state == "40001" ? 409 : 500;
  if (state.rfind("XX", 0) == 0 || state.rfind("58", 0) == 0 || state.rfind("F0", 0) == 0) return 500;
  return 400;
}

// Empty details and hint become JSON null, so all four keys are present in every body.
json restError(const std::string& code, const std::string& message, const std::string& details,
               const std::string& hint) {
  json body = json::object();
  body["code"] = code;
  body["details"] = details.empty() ? json() : json(details);
  body["hint"] = hint.empty() ? json() : json(hint);
  body["message"] = message;
  return body;
}

json authError(int status, const std::string& errorCode, const std::string& message) {
  return json{{"code", status}, {"error_code", errorCode}, {"msg", message}};
}

// The status appears twice: as the HTTP status and, in the body, as a string such as "404".
Response storageError(const Request& req, int status, const std::string& error, const std::string& message) {
  return jsonReply(req, status, json{{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

}  // namespace zedevid::backend
