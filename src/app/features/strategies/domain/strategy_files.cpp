/*
 * Writes strategies into backup and single-strategy files, reads such files back into an import
 * preview, and turns previewed strategies into ones ready to save. Writing hashes the compact text
 * of the strategies while the indented text goes to the file, then puts the checksum into the
 * head. Reading hashes the decoded strategies in the same compact form, so indentation does not
 * affect the result, and compares that with the stated checksum. Each payload passes through the
 * validator before it becomes a model, and problems collect in the preview's errors. The import
 * functions then apply shared rules on top of a full copy of the source's fields.
 */
#include "app/features/strategies/domain/strategy_files.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "domain/core/case_folding.h"
#include "domain/core/crypto.h"
#include "domain/core/memory_hint.h"
#include "domain/core/text.h"
#include "domain/validation/strategy_validator.h"

namespace zedevid {

std::string toString(StrategyIntegrityStatus status) {
  switch (status) {
    case StrategyIntegrityStatus::verified: return "StrategyIntegrityStatus.verified";
    case StrategyIntegrityStatus::tampered: return "StrategyIntegrityStatus.tampered";
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case StrategyIntegrityStatus::legacyUnsigned: break;
  }
  return "StrategyIntegrityStatus.legacyUnsigned";
}

std::string toString(StrategyImportConflictMode mode) {
  return mode == StrategyImportConflictMode::overwrite ? "StrategyImportConflictMode.overwrite"
                                                       : "StrategyImportConflictMode.createAsNew";
}

namespace strategy_files {
namespace {

Json integrityBlock(const std::string& sha256) {
  Json block = Json::object();
  block["algorithm"] = "sha256";
  block["hash"] = "sha256:" + sha256;
  block["canonicalVersion"] = 1;
  return block;
}

// The file object's members before the strategies, which come last.
Json backupHead(std::size_t count, const std::string& sha256, DateTime now) {
  Json payload = Json::object();
  payload["$schema"] = std::string(kSiteAddress) + "/schemas/backup-v1.json";
  payload["version"] = 1;
  payload["exportedAt"] = now.toUtc().toIso8601String();
  payload["clientVersion"] = kClientVersion;
  payload["type"] = "strategy_backup";
  payload["count"] = count;
  payload["integrity"] = integrityBlock(sha256);
  return payload;
}

Json singleHead(const std::string& sha256, DateTime now) {
  Json payload = Json::object();
  payload["$schema"] = std::string(kSiteAddress) + "/schemas/strategy-v1.json";
  payload["version"] = 1;
  payload["exportedAt"] = now.toUtc().toIso8601String();
  payload["clientVersion"] = kClientVersion;
  payload["type"] = "single_strategy";
  payload["integrity"] = integrityBlock(sha256);
  return payload;
}

// Stands in the head for the checksum until the strategies have been written: the same length.
const std::string& hashPlaceholder() {
  // SHA-256 gives 32 bytes, written as 64 hexadecimal digits. The equal length lets the real
  // checksum replace the zeros without moving any text after them.
  static const std::string placeholder(64, '0');
  return placeholder;
}

// `fileText` of `head` with `key` and the value `write` gives added last. The models are written
// once, in their canonical text a strategy at a time: each piece is hashed and then indented into
// the file, and the checksum goes into the head at the end.
template <typename Write>
std::string withLastMember(const Json& head, std::string_view key, std::size_t count, Write write) {
  std::string out = encodeJson(head, 2);
  // Found while `out` holds the head alone, so text inside a strategy cannot be matched. The
  // position is that of the opening quotation mark.
  const std::size_t hashAt = out.find("\"sha256:" + hashPlaceholder() + "\"");
  out.resize(out.size() - 2);  // the closing "\n}"
  out += ",\n  ";
  appendJson(out, Json(key));
  out += ": ";
  const std::size_t start = out.size();
  // The new member sits one level inside the file object, so its lines are indented from depth 1
  // in steps of two spaces.
  JsonIndenter indenter(out, 2, 1);
  Sha256 digest;
  std::string piece;
  JsonTextWriter writer(piece);
  // The callback runs after each strategy and passes on what the writer has put into `piece` since
  // the last call. The digest takes the compact text and the indenter the same text for the file,
  // so both come from one writing. Clearing `piece` keeps only one strategy's compact text in
  // memory at a time.
  write(writer, [&, first = true]() mutable {
    digest.update(piece);
    indenter.add(piece);
    piece.clear();
    // Room for the rest at the first one's size, so the text is not copied as it grows.
    if (first && count > 1) {
      // The estimate uses the indented size. With a first strategy of 8000 bytes and a count of
      // 100, it reserves 800000 bytes plus 1000 of slack and 16 more beyond `start`. Larger
      // strategies later on only make the string grow again.
      const std::size_t each = out.size() - start;
      out.reserve(start + each * count + each / 8 + 16);
      adviseHugePages(out.data(), out.capacity());
    }
    first = false;
  });
  // Takes what was written after the last callback: the closing bracket of a list, or the whole
  // "[]" when there are no strategies and the callback never ran. For a single strategy the piece
  // is already empty.
  digest.update(piece);
  indenter.add(piece);
  out += "\n}";
  const std::string hash = digest.finishHex();
  // Skips eight characters, the quotation mark and the seven of "sha256:". With `hashAt` at 200
  // the digits start at 208.
  out.replace(hashAt + 8, hash.size(), hash);
  return out;
}

// Writes the list of the strategies' full maps, calling `done` after each.
auto listOf(const std::vector<StrategyByMarket>& strategies) {
  // The returned function refers to the caller's vector and does not copy it, so it must be used
  // while that vector lives. The callers here run it within the same expression.
  return [&strategies](JsonTextWriter& writer, auto done) {
    writer.beginArray();
    for (const auto& strategy : strategies) {
      strategy.writeFullJson(writer);
      done();
    }
    writer.endArray();
  };
}

auto oneOf(const StrategyByMarket& strategy) {
  return [&strategy](JsonTextWriter& writer, auto done) {
    strategy.writeFullJson(writer);
    done();
  };
}

std::string stamp(DateTime now, bool withSeconds) {
  const CalendarFields f = now.toLocal().fields();
  // The longer form, such as "20250131_235959", takes 15 characters and the terminator.
  char buffer[32];
  if (withSeconds) {
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d", f.year, f.month, f.day, f.hour, f.minute);
  }
  return buffer;
}

// Length in bytes of the UTF-8 sequence that starts with `lead`, and whether its code point lies
// outside the Basic Multilingual Plane (two UTF-16 code units).
std::size_t sequenceLength(unsigned char lead, bool& astral) {
  // The high bits of the lead byte give the length: 0xC3, the first byte of "é", masked with 0xE0
  // leaves 0xC0, so the sequence has two bytes. `astral` is reset first because the caller reads
  // it whatever the length.
  astral = false;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) {
    astral = true;
    return 4;
  }
  // A continuation byte or an invalid lead counts as one byte, so a caller stepping by the length
  // still moves forward on malformed text.
  return 1;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDroppedControl(unsigned char c) {
  // Tab (0x09), line feed (0x0A) and carriage return (0x0D) fall in the gaps between the ranges.
  // Bytes from 0x80 up are kept, so multi-byte UTF-8 sequences stay whole.
  return (c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

std::string stripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '<' && i + 1 < text.size() && (isAsciiLetter(text[i + 1]) || text[i + 1] == '/' || text[i + 1] == '!')) {
      // Without a closing ">" the "<" is kept as ordinary text, so "a <b" stays as it is, while
      // "a<b>c</b>" becomes "ac".
      const std::size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

// Both import functions start from this copy and change only what an import must change. A member
// added to `Fields` has to be copied here too, or imported strategies would carry its default
// instead of the file's value.
StrategyByMarket::Fields fieldsOf(const StrategyByMarket& s) {
  StrategyByMarket::Fields f;
  f.id = s.id();
  f.recommendedMarkets = s.recommendedMarkets();
  f.resolutions = s.resolutions();
  f.strategyReasonStringAndCompositeList = s.strategyReasonStringAndCompositeList();
  f.indicatorSettings = s.indicatorSettings();
  // The trade subscription, market detail and AI manager come as pointers that may be null; a null
  // one leaves the field at its default.
  if (const auto* t = s.tradeSubscription()) f.tradeSubscription = *t;
  if (const auto* m = s.marketDetail()) f.marketDetail = *m;
  f.maxConsecutiveLoss = s.maxConsecutiveLoss();
  f.contractSize = s.contractSize();
  f.userId = s.userId();
  f.triggerFunctions = s.triggerFunctions();
  f.status = s.status();
  f.priceDomain = s.priceDomain();
  f.name = s.name();
  f.properties = s.properties();
  f.rating = s.rating();
  f.followersCount = s.followersCount();
  f.usingCount = s.usingCount();
  f.totalPnl = s.totalPnl();
  if (const auto* a = s.aiManager()) f.aiManager = *a;
  f.isVerified = s.isVerified();
  f.parentId = s.parentId();
  f.broker = s.broker();
  f.structuralHash = s.structuralHash();
  return f;
}

// What every import writes alike: the user, stopped, the clamped values, and none of the
// community figures, which only the backend sets.
void applyImportRules(StrategyByMarket::Fields& f, const std::string& userId) {
  f.userId = userId;
  f.status = StrategyStatus::stopped;
  // The negated comparison catches a value that is not a number as well as zero and negatives: -2
  // becomes 1.0, while 0.5 stays.
  if (!(f.contractSize.toDouble() > 0)) f.contractSize = NumberValue::real(1.0);
  if (f.maxConsecutiveLoss < 0) f.maxConsecutiveLoss = 0;
  f.rating = 0.0;
  f.followersCount = 0;
  f.usingCount = 0;
  f.totalPnl = 0.0;
  f.isVerified = false;
}

// Names a payload in error messages before it has been validated, so any type of name is accepted:
// a missing or null one gives "Strategy #3" for position 3, and the number 42 gives "42". The
// payload must be an object, which the callers check.
std::string labelOf(const Json& payload, std::size_t position) {
  std::string label;
  const auto found = payload.find("name");
  if (found == payload.end() || found->is_null()) {
    label = "Strategy #" + std::to_string(position);
  } else if (found->is_string()) {
    label = found->get<std::string>();
  } else {
    label = encodeJson(*found);
  }
  return sanitizeText(label, kNameLength);
}

// One payload checked, corrected and read, or its failure named; the map is moved into the validator.
void readPayload(StrategyImportPreview& preview, Json&& payload, std::size_t position) {
  // Taken before the payload is moved into the validator, because the failure message still needs
  // the name afterwards.
  std::string label = labelOf(payload, position);
  try {
    const StrategyValidationResult checked = StrategyValidator::validate(std::move(payload));
    preview.strategies.push_back(StrategyByMarket::fromMap(checked.correctedStrategy));
  } catch (const std::exception& e) {
    // A failure costs only this strategy and the reading goes on with the next. The entry still
    // makes the preview invalid as a whole.
    preview.errors.push_back("Failed to parse strategy \"" + label + "\": " + e.what());
  }
}

// Closes every reading that got past the JSON syntax. The general message is added only if no
// earlier error explains why nothing was found.
StrategyImportPreview conclude(StrategyImportPreview preview, bool anyPayload) {
  if (!anyPayload && preview.errors.empty()) preview.errors.push_back("No strategy data found in the selected file.");
  // One failed payload is enough to make this false: with two strategies read and one failed,
  // `strategies` holds two and `isValid` is false.
  preview.isValid = preview.errors.empty() && !preview.strategies.empty();
  return preview;
}

// The pointers lead into the caller's root value, which must stay alive and unchanged in structure
// until this returns. The payloads are moved from, so the root is not usable for hashing
// afterwards.
StrategyImportPreview finish(StrategyImportPreview preview, const std::vector<Json*>& payloads) {
  std::size_t position = 0;
  // Positions start at 1 and count only the objects collected, not other elements of the list.
  for (Json* payload : payloads) readPayload(preview, std::move(*payload), ++position);
  return conclude(std::move(preview), !payloads.empty());
}

void readClientVersion(StrategyImportPreview& preview, const Json& root) {
  if (const auto version = root.find("clientVersion"); version != root.end() && !version->is_null()) {
    preview.clientVersion = version->is_string() ? version->get<std::string>() : encodeJson(*version);
  }
}

// The checksum the file's head names, without its "sha256:".
std::optional<std::string> expectedHash(const Json& root) {
  // Without an integrity object, or with a hash that is not a string starting with "sha256:",
  // there is nothing to compare and the status stays `legacyUnsigned`.
  const auto integrity = root.find("integrity");
  if (integrity == root.end() || !integrity->is_object()) return std::nullopt;
  const auto hash = integrity->find("hash");
  if (hash == integrity->end() || !hash->is_string() || !startsWith(hash->get_ref<const std::string&>(), "sha256:")) {
    return std::nullopt;
  }
  return hash->get<std::string>().substr(7);
}

// A mismatch keeps both checksums so that the user can be told which one the file states.
void markIntegrity(StrategyImportPreview& preview, const std::string& stated, const std::string& actual) {
  // Only the status and checksums are set. A mismatch adds no entry to `errors` and so does not
  // change `isValid`; whoever uses the preview has to look at the status separately.
  if (stated == actual) {
    preview.integrityStatus = StrategyIntegrityStatus::verified;
    return;
  }
  preview.integrityStatus = StrategyIntegrityStatus::tampered;
  preview.statedChecksum = stated;
  preview.actualChecksum = actual;
}

// The whole file read as one value: every layout the reader accepts.
StrategyImportPreview readWhole(StrategyImportPreview preview, Json root) {
  std::vector<Json*> payloads;
  if (root.is_array()) {
    for (auto& element : root) {
      // A bare list has no head, so neither a client version nor a checksum is read for it.
      // Elements that are not objects are passed over without an error.
      if (element.is_object()) payloads.push_back(&element);
    }
    return finish(std::move(preview), payloads);
  }
  if (!root.is_object()) {
    preview.errors.push_back("Invalid JSON format: Expected a JSON object or array.");
    return finish(std::move(preview), payloads);
  }
  readClientVersion(preview, root);
  // The hash has to be taken before `finish`, which moves the payloads out of `root`.
  if (const auto expected = expectedHash(root)) {
    const Json* hashed = nullptr;
    if (const auto one = root.find("strategy"); one != root.end() && !one->is_null()) {
      hashed = &*one;
    } else if (const auto all = root.find("strategies"); all != root.end() && !all->is_null()) {
      hashed = &*all;
    }
    if (hashed != nullptr) {
      // Hashed as it is written, never held whole.
      Sha256 digest;
      encodeJsonInPieces(*hashed, [&digest](std::string_view piece) { digest.update(piece); });
      markIntegrity(preview, *expected, digest.finishHex());
    }
  }

  const auto all = root.find("strategies");
  const auto one = root.find("strategy");
  if (all != root.end() && all->is_array()) {
    // This entry also keeps `conclude` from adding its general message about missing data.
    if (all->empty()) preview.errors.push_back("Backup file contains no strategies.");
    for (auto& element : *all) {
      if (element.is_object()) payloads.push_back(&element);
    }
  } else if (one != root.end() && one->is_object()) {
    payloads.push_back(&*one);
  } else if (root.contains("name") || root.contains("indicators") || root.contains("indicator_settings")) {
    // A strategy map without a surrounding file object: one of these three keys is enough for the
    // root itself to be the payload.
    payloads.push_back(&root);
  } else {
    preview.errors.push_back("Unrecognized JSON structure: Missing strategy payload.");
  }
  return finish(std::move(preview), payloads);
}

// Builds a new preview, so strategies read before the syntax error was reached are not offered for
// import.
StrategyImportPreview malformed(const std::string& fileName, const std::exception& e) {
  StrategyImportPreview preview;
  preview.fileName = fileName;
  preview.errors.push_back(std::string("Malformed JSON syntax: ") + e.what());
  return preview;
}

}  // namespace

std::string calculateSha256(std::string_view text) { return sha256Hex(text); }

std::string canonicalText(const Json& value) { return encodeJson(value); }

std::string strategiesCanonicalText(const std::vector<StrategyByMarket>& strategies) {
  std::string out;
  JsonTextWriter writer(out);
  // The callback does nothing because the whole text is wanted in `out`; the file writers use it
  // to empty their buffer.
  listOf(strategies)(writer, [] {});
  return out;
}

std::string strategyCanonicalText(const StrategyByMarket& strategy) {
  std::string out;
  JsonTextWriter writer(out);
  oneOf(strategy)(writer, [] {});
  return out;
}

Json buildBackupPayload(std::vector<Json> fullMaps, DateTime now) {
  // A backup's maps are large: moved in, never copied.
  Json strategies = Json::array();
  strategies.get_ref<Json::array_t&>().reserve(fullMaps.size());
  for (auto& map : fullMaps) strategies.push_back(std::move(map));
  // The count and the hash are taken here, before the next statement moves the list into the
  // payload and leaves `strategies` empty of its content.
  Json payload = backupHead(strategies.size(), calculateSha256(canonicalText(strategies)), now);
  payload["strategies"] = std::move(strategies);
  return payload;
}

Json buildSinglePayload(const Json& fullMap, DateTime now) {
  Json payload = singleHead(calculateSha256(canonicalText(fullMap)), now);
  payload["strategy"] = fullMap;
  return payload;
}

std::string fileText(const Json& payload) { return encodeJson(payload, 2); }

std::string backupFileText(const std::vector<StrategyByMarket>& strategies, DateTime now) {
  return withLastMember(backupHead(strategies.size(), hashPlaceholder(), now), "strategies", strategies.size(),
                        listOf(strategies));
}

std::string singleFileText(const StrategyByMarket& strategy, DateTime now) {
  return withLastMember(singleHead(hashPlaceholder(), now), "strategy", 1, oneOf(strategy));
}

std::string backupFileName(DateTime now) { return "zedevid_backup_" + stamp(now, true) + ".json"; }

// "My RSI+" at 14:05 on 31 January 2025 gives "strategy_my_rsi__20250131_1405.json".
std::string singleFileName(std::string_view strategyName, DateTime now) {
  return "strategy_" + safeName(strategyName) + "_" + stamp(now, false) + ".json";
}

// Works on UTF-8 but writes one underscore per UTF-16 code unit: "Gold é😀" becomes "gold____", one
// for the space, one for "é" and two for the emoji.
std::string safeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const auto c = static_cast<unsigned char>(name[i]);
    bool astral = false;
    const std::size_t length = sequenceLength(c, astral);
    if (length == 1 && (isAsciiLetter(name[i]) || (c >= '0' && c <= '9') || c == '_' || c == '-')) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    } else {
      out.append(astral ? 2 : 1, '_');
    }
    // Steps over the whole sequence, so its continuation bytes add no underscores. A sequence cut
    // off at the end takes `i` past the size, which ends the loop.
    i += length;
  }
  return out.empty() ? "unnamed" : out;
}

// The order matters: tags and control characters go first, then the outer white space, and only
// then is the length measured, so dropped characters do not use up the limit.
std::string sanitizeText(std::string_view text, std::size_t maxLength) {
  std::string stripped = stripTags(text);
  std::string clean;
  clean.reserve(stripped.size());
  for (char c : stripped) {
    if (!isDroppedControl(static_cast<unsigned char>(c))) clean.push_back(c);
  }
  std::string_view trimmed = trim(clean);
  // The cut can leave white space at the new end: "Gold trend" limited to 5 units gives "Gold ",
  // which the second trim turns into "Gold".
  if (utf16Length(trimmed) > maxLength) trimmed = trim(utf16Prefix(trimmed, maxLength));
  return std::string(trimmed);
}

// A backup's strategies are hashed, checked and read one at a time as the reader reaches them, and
// each is dropped once read: the file is never held whole as a value. Layouts other than one list of
// strategies (a single strategy, a repeated "strategies") are read whole.
StrategyImportPreview parseAndValidateJson(std::string_view bytes, const std::string& fileName) {
  StrategyImportPreview preview;
  preview.fileName = fileName;
  Sha256 digest;
  // The brackets and commas are fed by hand around the elements, so three elements are hashed as
  // "[a,b,c]", the same text that the writing side hashes for the list.
  digest.update("[");
  std::size_t elements = 0;
  std::size_t position = 0;
  Json root;
  int lists = 0;
  try {
    root = decodeJsonStreamingMember(
        bytes, "strategies",
        [&](Json&& element) {
          // `elements` counts everything in the list, because elements that are not objects belong
          // to the hashed text too. `position` counts only the objects that are read as
          // strategies.
          if (elements++ > 0) digest.update(",");
          // Must come before `readPayload`, which moves the element away.
          encodeJsonInPieces(element, [&digest](std::string_view piece) { digest.update(piece); });
          if (element.is_object()) readPayload(preview, std::move(element), ++position);
        },
        lists);
  } catch (const std::exception& e) {
    return malformed(fileName, e);
  }
  const auto one = root.is_object() ? root.find("strategy") : root.end();
  // No list was streamed, so the digest and counters are unused and the decoded root is read as
  // one value.
  if (lists == 0) return readWhole(std::move(preview), std::move(root));
  const auto all = root.find("strategies");
  if (lists > 1 || all == root.end() || !all->is_array() || (one != root.end() && !one->is_null())) {
    // The bytes are decoded again and a new preview is started, because the streamed elements are
    // no longer in `root` and the first preview may already hold strategies that would otherwise
    // appear twice.
    StrategyImportPreview whole;
    whole.fileName = fileName;
    try {
      return readWhole(std::move(whole), decodeJson(bytes));
    } catch (const std::exception& e) {
      return malformed(fileName, e);
    }
  }
  digest.update("]");
  readClientVersion(preview, root);
  if (const auto expected = expectedHash(root)) {
    // Compared only now because the digest is complete only after the last element and the closing
    // bracket.
    markIntegrity(preview, *expected, digest.finishHex());
  }
  if (elements == 0) preview.errors.insert(preview.errors.begin(), "Backup file contains no strategies.");
  // A list with elements but no object among them leaves `position` at 0 and gets the general
  // message about missing data.
  return conclude(std::move(preview), position > 0);
}

std::string nameKey(std::string_view name) { return foldCase(name); }

// The fallback also covers a name that cleaning empties, such as "<b></b>".
std::string importedName(const StrategyByMarket& source) {
  std::string name = sanitizeText(source.name(), kNameLength);
  return name.empty() ? "Imported Strategy" : name;
}

// Calls `newId` for the strategy first, then for each reason followed by that reason's composites,
// so each call has to give a different id.
StrategyByMarket importAsNew(const StrategyByMarket& source, const std::string& userId,
                             const std::set<std::string>& takenNames, const std::function<std::string()>& newId) {
  StrategyByMarket::Fields f = fieldsOf(source);
  applyImportRules(f, userId);
  f.id = newId();
  f.name = importedName(source);
  // The comparison uses the folded key, so "GOLD" counts as taken when "gold" is in the set. The
  // suffix is added after the cut to 80 units, so the name can reach 91.
  if (takenNames.count(nameKey(f.name)) > 0) f.name += " (Imported)";
  ReasonCompositeMap reasons;
  // The reasons are the keys of this map and get new ids and texts, so a new map is built from the
  // source and replaces the copied one below.
  for (const auto& [reason, composites] : source.strategyReasonStringAndCompositeList()) {
    std::string text = sanitizeText(reason.reason(), kReasonLength);
    ReasonStringChanges reasonChanges;
    reasonChanges.id = newId();
    reasonChanges.reason = text.empty() ? std::string("Rule") : text;
    ReasonString copy = reason.copyWith(reasonChanges);
    ReasonCompositeMap::Composites copies;
    copies.reserve(composites.size());
    // Each composite stays under the copy of its own reason and in its old order; a name that
    // cleaning empties becomes "Condition".
    for (const auto& composite : composites) {
      std::string name = sanitizeText(composite.name(), kNameLength);
      CompositeConditionStringChanges changes;
      changes.id = newId();
      changes.name = name.empty() ? std::string("Condition") : name;
      copies.push_back(composite.copyWith(changes));
    }
    reasons.set(std::move(copy), std::move(copies));
  }
  f.strategyReasonStringAndCompositeList = std::move(reasons);
  return StrategyByMarket(std::move(f));
}

// The id is deliberately left as `fieldsOf` copied it, since it decides which strategy is
// overwritten. The reasons and composites keep their ids for the same copy.
StrategyByMarket importOverwrite(const StrategyByMarket& source, const std::string& userId) {
  StrategyByMarket::Fields f = fieldsOf(source);
  applyImportRules(f, userId);
  f.name = importedName(source);
  return StrategyByMarket(std::move(f));
}

}  // namespace strategy_files
}  // namespace zedevid
