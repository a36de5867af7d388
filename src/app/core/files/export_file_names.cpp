#include "app/core/files/export_file_names.h"

namespace zedevid {

std::string safeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // One "_" per character: the continuation bytes of a UTF-8 sequence add nothing.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out += keep ? c : '_';
  }
  return out;
}

std::string exportTimeStamp(DateTime localTime) {
  std::string iso = localTime.toIso8601String();
  if (const auto dot = iso.find('.'); dot != std::string::npos) iso.resize(dot);
  for (char& c : iso) {
    if (c == ':') c = '-';
  }
  return iso;
}

}  // namespace zedevid
