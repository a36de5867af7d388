#include "domain/core/json.h"

#include <cmath>

#include "domain/core/errors.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

void appendEscaped(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;  // start of the run of characters written as they are
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  out.append(s, plain, s.size() - plain);
  out.push_back('"');
}

void newline(std::string& out, int indent, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(indent * depth), ' ');
}

void write(std::string& out, const Json& v, int indent, int depth) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      if (!std::isfinite(d)) throw FormatException("Converting object to an encodable object failed: " + formatDouble(d));
      out += formatDouble(d);
      break;
    }
    case Json::value_t::string: appendEscaped(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out.push_back('[');
      if (!v.empty()) {
        bool first = true;
        for (const auto& e : v) {
          if (!first) out.push_back(',');
          first = false;
          if (indent >= 0) newline(out, indent, depth + 1);
          write(out, e, indent, depth + 1);
        }
        if (indent >= 0) newline(out, indent, depth);
      }
      out.push_back(']');
      break;
    }
    case Json::value_t::object: {
      out.push_back('{');
      if (!v.empty()) {
        bool first = true;
        for (const auto& [key, e] : v.items()) {
          if (!first) out.push_back(',');
          first = false;
          if (indent >= 0) newline(out, indent, depth + 1);
          appendEscaped(out, key);
          out.push_back(':');
          if (indent >= 0) out.push_back(' ');
          write(out, e, indent, depth + 1);
        }
        if (indent >= 0) newline(out, indent, depth);
      }
      out.push_back('}');
      break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: throw FormatException("Converting object to an encodable object failed");
  }
}

}  // namespace

std::string encodeJson(const Json& value, int indent) {
  std::string out;
  write(out, value, indent, 0);
  return out;
}

namespace {

// Fails when brackets outside strings nest deeper than the limit, before the reader builds anything:
// writing and destroying such a value would recurse once per level.
void checkNesting(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        throw FormatException("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

}  // namespace

Json decodeJson(std::string_view text) {
  checkNesting(text);
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // Parse errors, and numbers out of range ("1e999").
    throw FormatException(e.what());
  }
}

std::string jsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "real";
    case Json::value_t::string: return "text";
    case Json::value_t::array: return "list";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace zedevid
