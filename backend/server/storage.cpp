// Storage: the avatars bucket on disk. A user writes only below a folder named by their id.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "server.h"

namespace zedevid::backend {

namespace {

// Returns the image type read from the leading bytes, or nothing for any other content.
// handleStorage relies on it twice: to accept an upload and to label a download.
std::optional<std::string> sniffImage(const std::string& bytes) {
  // compare clips its range to the string's length, so input shorter than the magic compares
  // unequal instead of throwing.
  auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xff\xd8\xff")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  // Bytes 4 to 7 of a RIFF file hold a length, so they are skipped. The size test has to come
  // first, because compare throws when its start lies past the end.
  if (bytes.size() >= 12 && starts("RIFF") && bytes.compare(8, 4, "WEBP") == 0) return "image/webp";
  return std::nullopt;
}

// A decoded "%2F" leaves a slash inside a segment, and this check refuses it, so one segment
// cannot turn into two path levels.
bool validSegment(const std::string& s) {
  if (s.empty() || s == "." || s == ".." || s.size() > 200) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

// Bytes below `folder` (regular files only).
std::uintmax_t folderBytes(const std::filesystem::path& folder) {
  // The error_code overloads keep a missing folder from throwing: a user's first upload finds no
  // folder and counts 0 bytes.
  std::error_code ec;
  std::uintmax_t total = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

std::uintmax_t fileSize(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // A file that does not exist counts as 0, so a new object takes nothing off the quota sum.
  return ec ? 0 : size;
}

// What one user may keep in the bucket, all objects together.
constexpr std::uintmax_t kMaxBytesPerUser = 20 * 1024 * 1024;

}  // namespace

Response Server::handleStorage(const Request& req, const Caller& caller, const std::string& path) {
  // A path under the public prefix is handled as a read whatever its method.
  const bool isPublicRead = path.rfind("/storage/v1/object/public/", 0) == 0;
  // The path must be at least as long as the prefix, or substr throws.
  std::string rest = path.substr(isPublicRead ? std::string("/storage/v1/object/public/").size()
                                              : std::string("/storage/v1/object/").size());
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const auto slash = rest.find('/', start);
    // Splitting comes before decoding, so an encoded slash stays within its segment. Empty
    // segments are dropped: "avatars//u1/a.png" names the same object as "avatars/u1/a.png".
    std::string seg = percentDecode(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start), false);
    if (!seg.empty()) segments.push_back(seg);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (segments.size() < 2 || segments[0] != "avatars") {
    return storageError(req, 404, "Bucket not found", "Bucket not found");
  }
  for (const auto& s : segments) {
    if (!validSegment(s)) return storageError(req, 400, "InvalidKey", "Invalid key");
  }
  std::filesystem::path file = std::filesystem::path(config_.storage);
  std::string key;
  for (const auto& s : segments) {
    file /= s;
    key += (key.empty() ? "" : "/") + s;
  }
  if (isPublicRead || req.method() == http::verb::get) {
    std::error_code ec;
    // A folder is no object.
    if (!std::filesystem::is_regular_file(file, ec)) return storageError(req, 404, "not_found", "Object not found");
    std::ifstream in(file, std::ios::binary);
    if (!in) return storageError(req, 404, "not_found", "Object not found");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No type is stored beside the object, so it is worked out from the bytes at each read.
    Response res = reply(req, http::status::ok, bytes, sniffImage(bytes).value_or("application/octet-stream"));
    res.set("X-Content-Type-Options", "nosniff");
    return res;
  }
  if (req.method() != http::verb::post && req.method() != http::verb::put) {
    return storageError(req, 405, "method_not_allowed", "Method not allowed");
  }
  if (caller.role != "authenticated" || caller.sub.empty()) {
    return storageError(req, 403, "Unauthorized", "new row violates row-level security policy");
  }
  // A write needs bucket, user id and at least one name below it: "avatars/u1" alone is refused.
  if (segments.size() < 3 || segments[1] != caller.sub) {
    return storageError(req, 403, "Unauthorized", "new row violates row-level security policy");
  }
  std::string declared(req[http::field::content_type]);
  // The hosted client sends a Blob or a File as multipart/form-data: the file part holds the bytes
  // and its type.
  const auto form = formFile(declared, req.body());
  if (!form && declared.rfind("multipart/form-data", 0) == 0) {
    return storageError(req, 400, "InvalidRequest", "The form holds no file");
  }
  // This may refer into the form, which therefore has to live until the file is written.
  const std::string& bytes = form ? form->bytes : req.body();
  if (form) declared = form->contentType;
  if (bytes.size() > kMaxAvatarBytes) {
    return storageError(req, 413, "Payload too large", "The object exceeded the maximum allowed size");
  }
  // Parameters are cut off before the comparison: "image/png; x=1" becomes "image/png".
  declared = declared.substr(0, declared.find(';'));
  const auto sniffed = sniffImage(bytes);
  // A generic type is judged by the bytes; a declared image type must match them.
  if (!sniffed || (declared != "application/octet-stream" && !declared.empty() && declared != *sniffed)) {
    return storageError(req, 415, "invalid_mime_type",
                        "mime type " + (declared.empty() ? std::string("unknown") : declared) + " is not supported");
  }
  {
    // A token outlives its account: a deleted user's token stores nothing.
    auto lease = pool_.acquire();
    // Compared as text, a sub of any shape finds no row instead of failing a cast.
    const auto user = runOwner(lease->get(), "select 1 from auth.users where id::text = $1", {caller.sub});
    if (user.error) return storageError(req, 503, "DatabaseError", "The database is unavailable");
    if (user.rows.empty()) return storageError(req, 403, "Unauthorized", "The user does not exist");
  }
  const bool upsert = std::string(req["x-upsert"]) == "true";
  std::error_code ec;
  const auto userFolder = std::filesystem::path(config_.storage) / segments[0] / segments[1];
  // The object being replaced is taken off first. With 19 MiB stored, swapping a 2 MiB file for
  // one of 3 MiB gives 20 MiB, which still fits.
  if (folderBytes(userFolder) - fileSize(file) + bytes.size() > kMaxBytesPerUser) {
    return storageError(req, 413, "Payload too large", "The user's storage quota is used up");
  }
  if (!upsert && std::filesystem::exists(file, ec)) {
    return storageError(req, 409, "Duplicate", "The resource already exists");
  }
  std::filesystem::create_directories(file.parent_path(), ec);
  // The temporary file sits beside its target, so the rename stays on one filesystem and readers
  // see either the old object or the new one. The random part keeps parallel uploads of one key
  // apart.
  const auto tmp = file.string() + ".part" + randomHex(4);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return storageError(req, 500, "internal", "Could not store the object");
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) return storageError(req, 500, "internal", "Could not store the object");
  return jsonReply(req, 200, json{{"Key", key}, {"Id", randomHex(16)}});
}

}  // namespace zedevid::backend
