#pragma once

// The file of a multipart/form-data body, as the hosted storage client uploads a Blob: a
// "cacheControl" field, maybe "metadata", and one part that carries the bytes.

#include <optional>
#include <string>
#include <string_view>

namespace zedevid::backend {

struct FormFile {
  std::string contentType;  // the part's own type; empty when it names none
  std::string bytes;
};

// Absent when `contentType` is not multipart/form-data with a boundary, or the body holds no file
// part (a part with a file name, else the one without a name, as the client sends it).
std::optional<FormFile> formFile(std::string_view contentType, std::string_view body);

}  // namespace zedevid::backend
