#pragma once

#include <nlohmann/json.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "domain/core/json_fwd.h"

namespace zedevid {

// Writes JSON with the system's number texts ("70.0", "1e-7"); `indent` < 0 gives the compact form,
// otherwise nested lines indented by that many blanks per level. Non-ASCII text is written as is;
// control characters are escaped. Non-finite numbers cannot be written: `FormatException`.
std::string encodeJson(const Json& value, int indent = -1);

// Appends the compact text of `value` exactly as `encodeJson` writes it.
void appendJson(std::string& out, const Json& value);
// The length of `encodeJson(value)`, failing as it fails, without writing the text.
std::size_t encodedJsonSize(const Json& value);
// Hands the compact text of `value` to `piece` in consecutive parts of a few kilobytes, so a large
// text need not be held whole (say, to hash it).
void encodeJsonInPieces(const Json& value, const std::function<void(std::string_view)>& piece);

// Writes JSON text member by member, the same bytes `encodeJson(value, indent)` gives for the value
// those calls describe, without building the value first; `depth` is how deep the first value
// stands when the text goes inside a larger one. Members are written in the order given; the
// caller names each key once (a map value would keep only the last of two equal keys).
class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& out, int indent = -1, int depth = 0)
      : out_(out), indent_(indent), depth_(depth) {}

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  // The next value is the member `name` of the open map.
  void key(std::string_view name);

  void null() { scalar("null"); }
  void boolean(bool v) { scalar(v ? "true" : "false"); }
  void integer(std::int64_t v);
  // Whole reals keep their ".0"; non-finite values fail as `encodeJson` fails.
  void real(double v);
  void string(std::string_view v);
  void value(const Json& v);

 private:
  void open(char c);
  void close(char c);
  // The comma and line break before a value, unless it follows its key.
  void separate();
  void scalar(std::string_view text) {
    separate();
    out_.append(text);
    needComma_ = true;
  }

  std::string& out_;
  int indent_;
  int depth_;
  int open_ = 0;  // maps and lists begun and not yet ended
  bool needComma_ = false;
  bool afterKey_ = false;
};

// Turns compact text as `encodeJson(value)` writes it, handed over in consecutive pieces cut
// anywhere, into the indented text `encodeJson(value, indent)` gives; `depth` as for
// `JsonTextWriter`. Cheaper than writing the value a second time.
class JsonIndenter {
 public:
  JsonIndenter(std::string& out, int indent, int depth = 0) : out_(out), indent_(indent), depth_(depth) {}
  void add(std::string_view compact);

 private:
  void newline();

  std::string& out_;
  int indent_;
  int depth_;
  bool inString_ = false;
  bool escapeNext_ = false;
  char pendingOpen_ = 0;  // an opening bracket not yet written: "{}" and "[]" stay on one line
};

// The deepest nesting of lists and maps that `decodeJson` reads.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Reads JSON text; integers and reals stay apart (1 is an integer, 1.0 a real).
// Malformed text, a number beyond the range of a real ("1e999") and nesting deeper than
// `kMaxJsonDepth`: `FormatException` with the reader's message.
Json decodeJson(std::string_view text);

// Reads JSON text as `decodeJson` does, with one difference: when the text is a map, the elements
// of each list that is the value of its member `key` are handed to `element` one at a time, as
// they are read, and are not kept (the list stays, empty). A large file's elements are then never
// held together. The count of lists so handed over goes to `lists` (a repeated key gives two).
Json decodeJsonStreamingMember(std::string_view text, std::string_view key, const std::function<void(Json&&)>& element,
                               int& lists);

// Room for `count` members or elements in a map or list about to be filled: a member list that
// grows copies every member written so far, values and all.
inline void reserveJson(Json& value, std::size_t count) {
  if (value.is_object()) {
    value.get_ref<Json::object_t&>().reserve(count);
  } else if (value.is_array()) {
    value.get_ref<Json::array_t&>().reserve(count);
  }
}

// The kind of a JSON value as a message would name it ("integer", "real", "text", ...).
std::string jsonKindName(const Json& value);

}  // namespace zedevid
