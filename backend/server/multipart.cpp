/*
 * Takes the uploaded file out of a multipart/form-data body held fully in memory. formFile reads
 * the boundary from the content type, cuts the body into parts that are views of it, then picks
 * one part and copies its bytes out. A body that breaks the format or ends early gives no file at
 * all, not a partial one.
 */
#include "multipart.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zedevid::backend {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be as plain char.
std::string formLowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Returns a view of the caller's text, not a copy.
std::string_view formTrimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of parameter `name` of a header value such as `form-data; name=""; filename="blob"`.
std::optional<std::string> formHeaderParameter(std::string_view value, std::string_view name) {
  std::size_t pos = 0;
  // Starting behind the first semicolon keeps the main value, such as form-data, from being taken
  // for a parameter.
  while ((pos = value.find(';', pos)) != std::string_view::npos) {
    ++pos;
    std::string_view rest = formTrimmed(value.substr(pos));
    const auto eq = rest.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the header's side is lowered, so `name` must be given in lower case.
    if (formLowered(formTrimmed(rest.substr(0, eq))) != name) continue;
    rest = formTrimmed(rest.substr(eq + 1));
    // A quoted empty value gives a present but empty string, which formFile treats differently
    // from a missing `filename`.
    if (!rest.empty() && rest.front() == '"') {
      const auto close = rest.find('"', 1);
      return std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return std::string(formTrimmed(rest.substr(0, rest.find(';'))));
  }
  return std::nullopt;
}

// `bytes` points into the body, so a part is valid only as long as the body is.
struct FormPart {
  std::optional<std::string> name;
  std::optional<std::string> filename;
  std::string contentType;
  std::string_view bytes;
};

}  // namespace

std::optional<FormFile> formFile(std::string_view contentType, std::string_view body) {
  if (formLowered(formTrimmed(contentType.substr(0, contentType.find(';')))) != "multipart/form-data") return std::nullopt;
  const auto boundary = formHeaderParameter(contentType, "boundary");
  // An empty boundary would make every "--" in the file a delimiter.
  if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  std::vector<FormPart> parts;
  // Text before the first delimiter is skipped.
  std::size_t pos = body.find(delimiter);
  while (pos != std::string_view::npos) {
    pos += delimiter.size();
    if (body.substr(pos, 2) == "--") break;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const auto headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    FormPart part;
    std::string_view headers = body.substr(pos, headersEnd - pos);
    while (!headers.empty()) {
      const auto eol = headers.find("\r\n");
      const std::string_view line = headers.substr(0, eol);
      headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string field = formLowered(formTrimmed(line.substr(0, colon)));
      const std::string_view value = formTrimmed(line.substr(colon + 1));
      if (field == "content-disposition") {
        part.name = formHeaderParameter(value, "name");
        part.filename = formHeaderParameter(value, "filename");
      } else if (field == "content-type") {
        part.contentType = std::string(value);
      }
    }
    const std::size_t start = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter. A file ending in its own line
    // break keeps it: "abc\r\n\r\n--b" gives "abc\r\n".
    const auto next = body.find("\r\n" + delimiter, start);
    if (next == std::string_view::npos) return std::nullopt;
    part.bytes = body.substr(start, next - start);
    parts.push_back(part);
    // Skips only the line break, so `pos` stands on the delimiter again, as the top of the loop
    // expects.
    pos = next + 2;
  }
  const FormPart* file = nullptr;
  for (const auto& p : parts) {
    // The first part with a file name wins, even if that name is empty.
    if (p.filename) {
      file = &p;
      break;
    }
  }
  if (!file) {
    for (const auto& p : parts) {
      // Has no break, so among several parts without a name the last one is taken.
      if (!p.name || p.name->empty()) file = &p;
    }
  }
  if (!file) return std::nullopt;
  return FormFile{file->contentType, std::string(file->bytes)};
}

}  // namespace zedevid::backend
