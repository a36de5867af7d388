/*
 * Writes and reads JSON text. One recursive template, `write`, produces the text for the encoding
 * functions; its output type decides whether the bytes are kept, handed on in parts or merely
 * counted, so the length and the text cannot disagree. `JsonTextWriter` produces the same form
 * from a sequence of calls, and `JsonIndenter` re-lays compact text piece by piece, both carrying
 * their state between calls. Reading first scans the bracket depth, then lets the library's event
 * parser drive `DomBuilder`, which stacks open maps and lists and moves each finished value into
 * its parent. Library exceptions leave the decoders as `FormatException`.
 */
#include "domain/core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <vector>

#include "domain/core/errors.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

// Characters a text writes escaped: the quotation mark, the backslash and the control characters.
constexpr bool escaped(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Where the writer's bytes go: a text, or a count of them.
struct SizeCounter {
  std::size_t size = 0;
  // These four members are all that the writing templates call on their output, so a new kind of
  // call there needs a counterpart here and in `PieceSink`.
  void push_back(char) { ++size; }
  void append(const char*, std::size_t n) { size += n; }
  void append(std::size_t n, char) { size += n; }
  SizeCounter& operator+=(std::string_view text) {
    size += text.size();
    return *this;
  }
};

// A text handed on in parts once it holds a few kilobytes.
class PieceSink {
 public:
  // Keeps a reference to `piece`, which must outlive the sink. The buffer holds less than `kPiece`
  // between calls, so double the room takes an append of up to `kPiece` bytes without growing.
  explicit PieceSink(const std::function<void(std::string_view)>& piece) : piece_(piece) { buffer_.reserve(2 * kPiece); }
  void push_back(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kPiece) flush();
  }
  // The size is tested after the whole run is in, so a part can be longer than `kPiece`: a long
  // plain string goes out in one part.
  void append(const char* data, std::size_t n) {
    buffer_.append(data, n);
    if (buffer_.size() >= kPiece) flush();
  }
  void append(std::size_t n, char c) {
    buffer_.append(n, c);
    if (buffer_.size() >= kPiece) flush();
  }
  PieceSink& operator+=(std::string_view text) {
    append(text.data(), text.size());
    return *this;
  }
  // The last part leaves only through an explicit call, as there is no flush on destruction.
  // `piece` never gets an empty text, and the view it gets is valid only during the call, because
  // the buffer is reused.
  void flush() {
    if (!buffer_.empty()) piece_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  const std::function<void(std::string_view)>& piece_;
  std::string buffer_;
};

// Copies unescaped stretches in one go and breaks them only at a character that needs escaping.
// For a, line feed, b it appends "a", then the two characters \n, then "b" as the tail after the
// loop.
template <typename Out>
void appendEscaped(Out& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;  // start of the run of characters written as they are
  for (std::size_t i = 0; i < s.size(); ++i) {
    // As an unsigned value, a byte of 0x80 or more is not below 0x20, so UTF-8 sequences pass
    // unchanged.
    const auto c = static_cast<unsigned char>(s[i]);
    if (!escaped(c)) continue;
    out.append(s.data() + plain, i - plain);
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
  out.append(s.data() + plain, s.size() - plain);
  out.push_back('"');
}

template <typename Out, typename Int>
void appendInteger(Out& out, Int value) {
  // The longest 64-bit integer takes 20 characters, sign included, so `to_chars` cannot run out of
  // room.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

template <typename Out>
void appendReal(Out& out, double d) {
  // JSON has no form for infinity or NaN, so they are refused before anything of the number is
  // written.
  if (!std::isfinite(d)) throw FormatException("Converting object to an encodable object failed: " + formatDouble(d));
  out += formatDouble(d);
}

// Called only with `indent` of 0 or more; 0 gives line breaks without blanks.
template <typename Out>
void newline(Out& out, int indent, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(indent * depth), ' ');
}

// Recurses once per nesting level. A throw part-way leaves what was already written in `out`. With
// `indent` 2 at depth 0, a list holding 1 becomes "[", a line with two blanks and 1, then "]" on
// its own line; an empty list stays "[]".
template <typename Out>
void write(Out& out, const Json& v, int indent, int depth) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: appendInteger(out, v.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: appendInteger(out, v.get<std::uint64_t>()); break;
    case Json::value_t::number_float: appendReal(out, v.get<double>()); break;
    case Json::value_t::string: appendEscaped(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out.push_back('[');
      if (!v.empty()) {
        bool first = true;
        for (const auto& e : v.get_ref<const Json::array_t&>()) {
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
        for (const auto& [key, e] : v.get_ref<const Json::object_t&>()) {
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

// If the value cannot be encoded, the text appended before the failure stays in `out`.
void appendJson(std::string& out, const Json& value) { write(out, value, -1, 0); }

// Parts may already have been handed over when a later value fails to encode, so the receiver must
// discard its result on an exception.
void encodeJsonInPieces(const Json& value, const std::function<void(std::string_view)>& piece) {
  PieceSink sink(piece);
  write(sink, value, -1, 0);
  sink.flush();
}

std::size_t encodedJsonSize(const Json& value) {
  SizeCounter counter;
  write(counter, value, -1, 0);
  return counter.size;
}

// After a key nothing is due, since `key` has already written the comma, the line break and the
// colon. The test uses `open_`, not `depth_`: a text that starts at depth 2 inside a larger one
// still gets no break before its first value.
void JsonTextWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (needComma_) out_.push_back(',');
  if (indent_ >= 0 && open_ > 0) newline(out_, indent_, depth_);
}

void JsonTextWriter::open(char c) {
  separate();
  out_.push_back(c);
  ++depth_;
  ++open_;
  // The first member inside must not be preceded by a comma; `close` also reads this flag to
  // recognise an empty map or list.
  needComma_ = false;
}

void JsonTextWriter::close(char c) {
  // Lowered before the line break, so the closing bracket is indented like the line its opening
  // bracket stands on.
  --depth_;
  --open_;
  // Something was written inside: the closing bracket goes on a line of its own.
  if (indent_ >= 0 && needComma_) newline(out_, indent_, depth_);
  out_.push_back(c);
  needComma_ = true;
}

// Must be followed by exactly one value or opening bracket, whose `separate` call clears
// `afterKey_`. With indent 2, `beginObject`, `key("a")`, `integer(1)`, `endObject` give "{", then
// "a": 1 on a line indented by two, then "}".
void JsonTextWriter::key(std::string_view name) {
  separate();
  appendEscaped(out_, name);
  out_.push_back(':');
  if (indent_ >= 0) out_.push_back(' ');
  needComma_ = false;
  afterKey_ = true;
}

void JsonTextWriter::integer(std::int64_t v) {
  separate();
  appendInteger(out_, v);
  needComma_ = true;
}

void JsonTextWriter::real(double v) {
  separate();
  appendReal(out_, v);
  needComma_ = true;
}

void JsonTextWriter::string(std::string_view v) {
  separate();
  appendEscaped(out_, v);
  needComma_ = true;
}

void JsonTextWriter::value(const Json& v) {
  separate();
  write(out_, v, indent_, depth_);
  needComma_ = true;
}

void JsonIndenter::newline() {
  out_.push_back('\n');
  out_.append(static_cast<std::size_t>(indent_ * depth_), ' ');
}

// Relies on compact input, as blanks outside strings are not skipped. With indent 2, {"a":[]}
// holds back "{" until the quotation mark shows the map is not empty, breaks the line, writes "a":
// and a blank, joins "[" and "]" on one line, and ends with a break and "}".
void JsonIndenter::add(std::string_view compact) {
  const char* p = compact.data();
  const char* const end = p + compact.size();
  while (p < end) {
    if (inString_) {
      // The run up to the next quotation mark or backslash goes over as it is.
      const char* q = p;
      // The character after a backslash is passed over unexamined, so an escaped quotation mark
      // does not end the string. The flag is a field because a piece may end right after the
      // backslash.
      if (escapeNext_) {
        escapeNext_ = false;
        ++q;
      }
      while (q < end && *q != '"' && *q != '\\') ++q;
      if (q < end) {
        if (*q == '\\') {
          escapeNext_ = true;
        } else {
          inString_ = false;
        }
        ++q;
      }
      out_.append(p, static_cast<std::size_t>(q - p));
      p = q;
      continue;
    }
    const char c = *p++;
    // Whether a bracket opens an empty pair is known only from the next character, which may come
    // with the next piece. An empty pair leaves `depth_` alone; otherwise `c` is still handled by
    // the switch below.
    if (pendingOpen_ != 0) {
      const char open = pendingOpen_;
      pendingOpen_ = 0;
      out_.push_back(open);
      if ((open == '{' && c == '}') || (open == '[' && c == ']')) {
        out_.push_back(c);
        continue;
      }
      ++depth_;
      newline();
    }
    switch (c) {
      case '{':
      case '[': pendingOpen_ = c; break;
      case '}':
      case ']':
        --depth_;
        newline();
        out_.push_back(c);
        break;
      case ',':
        out_.push_back(',');
        newline();
        break;
      case ':': out_.append(": "); break;
      case '"':
        inString_ = true;
        out_.push_back(c);
        break;
      default: {
        // A number or a literal: up to the next structural character.
        const char* q = p;
        while (q < end && *q != ',' && *q != '}' && *q != ']' && *q != ':') ++q;
        // A number cut between pieces needs no state: "12" and then "34," both land here and join
        // up as 1234.
        out_.push_back(c);
        out_.append(p, static_cast<std::size_t>(q - p));
        p = q;
      }
    }
  }
}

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
        // Skips the escaped character, so a quotation mark after a backslash does not end the
        // string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Depth 512 passes and the 513th open bracket throws. Bracket kinds are not matched here;
      // the parser rejects a mismatch afterwards.
      if (++depth > kMaxJsonDepth) {
        throw FormatException("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

// Builds the value as the library's own reader does (a repeated key keeps its first place and its
// last value), but collects each map's members and each list's elements first and gives the value
// its exact room at the end: a member list that grows copies every member written so far.
class DomBuilder {
 public:
  DomBuilder() = default;
  // Elements of a list under the top-level map's member `key` go to `element` instead.
  DomBuilder(std::string_view key, const std::function<void(Json&&)>* element) : streamKey_(key), element_(element) {}

  // Moves the root out, so it is to be called once, after the parse has ended.
  Json take() { return std::move(root_); }
  int streamedLists() const { return streamedLists_; }

  // Returning true from an event tells the parser to go on.
  bool null() { return add(Json(nullptr)); }
  bool boolean(bool v) { return add(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return add(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return add(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return add(Json(v)); }
  bool string(Json::string_t& v) { return add(Json(std::move(v))); }
  // JSON text holds no binary values.
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) {
    if (depth_ == 0) rootIsMap_ = true;
    return open(true);
  }
  bool key(Json::string_t& k) {
    frames_[depth_ - 1].keys.push_back(std::move(k));
    return true;
  }
  bool end_object() {
    // The frame is closed first, so that `add` stores the finished map in its parent. The
    // reference stays valid because `add` never grows `frames_`.
    Frame& f = frames_[--depth_];
    Json value(Json::value_t::object);
    auto& members = value.get_ref<Json::object_t&>();
    members.reserve(f.values.size());
    for (std::size_t i = 0; i < f.values.size(); ++i) {
      // Each key is sought among the members placed so far: a=1, b=2, a=3 gives a=3, b=2. The
      // search makes the cost grow with the square of the member count.
      auto same = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == f.keys[i]; });
      if (same != members.end()) {
        same->second = std::move(f.values[i]);
      } else {
        members.emplace_back(std::move(f.keys[i]), std::move(f.values[i]));
      }
    }
    f.keys.clear();
    f.values.clear();
    return add(std::move(value));
  }
  bool start_array(std::size_t) {
    // Decided before `open` changes the depth: the list must be a direct member of the root map,
    // and the last key read must be the wanted one. A list under the same key deeper down is built
    // as usual.
    const bool streamed = element_ != nullptr && depth_ == 1 && rootIsMap_ && !frames_[0].keys.empty() &&
                          frames_[0].keys.back() == streamKey_;
    open(false);
    frames_[depth_ - 1].streamed = streamed;
    if (streamed) ++streamedLists_;
    return true;
  }
  bool end_array() {
    Frame& f = frames_[--depth_];
    // Frames are reused, and `start_object` does not set this flag; left on, it would send a later
    // map's values at this depth to `element_`.
    f.streamed = false;
    Json value(Json::value_t::array);
    auto& elements = value.get_ref<Json::array_t&>();
    elements.reserve(f.values.size());
    std::move(f.values.begin(), f.values.end(), std::back_inserter(elements));
    f.values.clear();
    return add(std::move(value));
  }

  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    throw ex;
  }

 private:
  // One open map or list; the frames stay for the next value at their depth, with their room.
  struct Frame {
    std::vector<std::string> keys;
    std::vector<Json> values;
    bool streamed = false;
  };

  bool open(bool) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    ++depth_;
    return true;
  }
  // A finished value has one of three destinations: the root, the callback of a streamed list, or
  // the innermost open frame.
  bool add(Json value) {
    if (depth_ == 0) {
      root_ = std::move(value);
    } else if (frames_[depth_ - 1].streamed) {
      (*element_)(std::move(value));
    } else {
      frames_[depth_ - 1].values.push_back(std::move(value));
    }
    return true;
  }

  std::vector<Frame> frames_;
  // Counts the open frames; `frames_` may hold more, kept for reuse.
  std::size_t depth_ = 0;
  Json root_;
  std::string_view streamKey_;
  const std::function<void(Json&&)>* element_ = nullptr;
  bool rootIsMap_ = false;
  int streamedLists_ = 0;
};

}  // namespace

Json decodeJson(std::string_view text) {
  checkNesting(text);
  try {
    DomBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder);
    return builder.take();
  } catch (const nlohmann::json::exception& e) {
    // Parse errors, and numbers out of range ("1e999").
    throw FormatException(e.what());
  }
}

// `lists` is set only when the whole text parses. Elements read before a syntax error have already
// been handed over, so the caller must be ready to undo them.
Json decodeJsonStreamingMember(std::string_view text, std::string_view key, const std::function<void(Json&&)>& element,
                               int& lists) {
  checkNesting(text);
  try {
    DomBuilder builder(key, &element);
    Json::sax_parse(text.begin(), text.end(), &builder);
    lists = builder.streamedLists();
    return builder.take();
  } catch (const nlohmann::json::exception& e) {
    throw FormatException(e.what());
  }
}

// Signed and unsigned integers share one name, since the split is only the library's storage.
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
