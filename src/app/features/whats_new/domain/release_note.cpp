/*
 * Reads release notes from JSON, writes them back and holds the notes built into the program. A
 * text or flag of the wrong type throws inside a note, and readRemoteReleaseNotes catches that
 * note by note, so a bad one does not cost the others. Absent and null fields count the same and
 * take defaults. The built-in list is made once and shared; lookups by version compare text, while
 * the parsed version in each note serves ordering.
 */
#include "app/features/whats_new/domain/release_note.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// Works byte by byte, enough for the ASCII tag names it is compared with. The lambda takes
// unsigned char because std::tolower is undefined for the negative values a plain char may hold.
std::string noteLower(std::string_view noteText) {
  std::string out(noteText);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view noteTrimmed(std::string_view noteText) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!noteText.empty() && blank(noteText.front())) noteText.remove_prefix(1);
  while (!noteText.empty() && blank(noteText.back())) noteText.remove_suffix(1);
  return noteText;
}

// The value under `key`, none when absent or null.
const Json* noteField(const Json& object, const char* key) {
  // The pointer handed back leads into `object` and holds only while that lives unchanged.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// Another type is refused, not converted: `"badge": 5` throws, while a missing or null badge gives
// none. `what` names the kind of object in the message.
std::optional<std::string> noteOptionalText(const Json& object, const char* key, const char* what) {
  const Json* value = noteField(object, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) throw std::invalid_argument(std::string(what) + " \"" + key + "\" is not a noteText");
  return value->get<std::string>();
}

// The fallback replaces only an absent or null value; an empty string in the JSON is kept.
std::string noteText(const Json& object, const char* key, const char* what, const char* fallback) {
  return noteOptionalText(object, key, what).value_or(fallback);
}

// A version that cannot be parsed does not stop the note from being built. It gets a low version
// to sort by, and the text itself stays as written.
SemanticVersion orderingVersion(const std::string& version) {
  if (auto parsed = SemanticVersion::tryParse(version)) return *parsed;
  return SemanticVersion(1, 0, 0, 1);
}

}  // namespace

// The spelling used in JSON: toJson writes it and releaseNoteTagFromIdentifier looks it up. The
// names must stay lower case, since only the text read is lowered before the comparison.
std::string_view releaseNoteTagName(ReleaseNoteTag tag) {
  switch (tag) {
    case ReleaseNoteTag::feature: return "feature";
    case ReleaseNoteTag::improvement: return "improvement";
    case ReleaseNoteTag::broker: return "broker";
    case ReleaseNoteTag::risk: return "risk";
    case ReleaseNoteTag::fix: return "fix";
    case ReleaseNoteTag::vps: return "vps";
  }
  return "improvement";
}

// "VPS" is lowered and matches `vps`; "hotfix" matches nothing, so an unknown category does not
// cost the item. The search runs over kReleaseNoteTags, so a new tag belongs in that array as well
// as in the enum.
ReleaseNoteTag releaseNoteTagFromIdentifier(const std::optional<std::string>& noteText) {
  if (!noteText) return ReleaseNoteTag::improvement;
  const std::string wanted = noteLower(*noteText);
  for (const ReleaseNoteTag tag : kReleaseNoteTags) {
    if (releaseNoteTagName(tag) == wanted) return tag;
  }
  return ReleaseNoteTag::improvement;
}

// An empty object is accepted: it gives empty texts, the tag `improvement`, the audience "all" and
// no highlight.
ReleaseNoteItem ReleaseNoteItem::fromJson(const Json& object) {
  if (!object.is_object()) throw std::invalid_argument("release note item is not an object");
  ReleaseNoteItem item;
  item.id = noteText(object, "id", "item", "");
  item.tag = releaseNoteTagFromIdentifier(noteOptionalText(object, "tag", "item"));
  item.title = noteText(object, "title", "item", "");
  item.description = noteText(object, "description", "item", "");
  item.iconOverride = noteOptionalText(object, "iconOverride", "item");
  item.actionRoute = noteOptionalText(object, "actionRoute", "item");
  item.actionLabel = noteOptionalText(object, "actionLabel", "item");
  item.audience = noteText(object, "audience", "item", "all");
  if (const Json* highlight = noteField(object, "isHighlight")) {
    if (!highlight->is_boolean()) throw std::invalid_argument("item \"isHighlight\" is not a boolean");
    item.isHighlight = highlight->get<bool>();
  }
  return item;
}

// Unset optionals are left out, not written as null, and fromJson reads the result back to an
// equal item.
Json ReleaseNoteItem::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["tag"] = std::string(releaseNoteTagName(tag));
  out["title"] = title;
  out["description"] = description;
  if (iconOverride) out["iconOverride"] = *iconOverride;
  if (actionRoute) out["actionRoute"] = *actionRoute;
  if (actionLabel) out["actionLabel"] = *actionLabel;
  out["audience"] = audience;
  out["isHighlight"] = isHighlight;
  return out;
}

// parsed_ is read from the member version_, not from the parameter, which has been moved from by
// then. This relies on version_ being declared before parsed_ in the class.
ReleaseNote::ReleaseNote(std::string version, DateTime releaseDate, std::string title, std::string subtitle,
                         std::optional<std::string> badge, std::vector<ReleaseNoteItem> items)
    : version_(std::move(version)),
      parsed_(orderingVersion(version_)),
      releaseDate_(releaseDate),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      badge_(std::move(badge)),
      items_(std::move(items)) {}

// One item that does not read makes the whole note throw, but an element of "items" that is not an
// object is passed over.
ReleaseNote ReleaseNote::fromJson(const Json& object, DateTime readAt) {
  if (!object.is_object()) throw std::invalid_argument("release note is not an object");
  std::string version = noteText(object, "version", "note", "1.0.0");
  DateTime date = readAt;
  if (const Json* value = noteField(object, "releaseDate")) {
    // A date that is not a text is tried through its JSON form, so a number here does not throw as
    // it would for the title.
    const std::string written = value->is_string() ? value->get<std::string>() : value->dump();
    if (auto parsed = DateTime::tryParse(written)) date = *parsed;
  }
  std::string title = noteText(object, "title", "note", "");
  std::string subtitle = noteText(object, "subtitle", "note", "");
  std::optional<std::string> badge = noteOptionalText(object, "badge", "note");
  std::vector<ReleaseNoteItem> items;
  if (const Json* list = noteField(object, "items")) {
    if (!list->is_array()) throw std::invalid_argument("note \"items\" is not a list");
    for (const Json& element : *list) {
      if (element.is_object()) items.push_back(ReleaseNoteItem::fromJson(element));
    }
  }
  return ReleaseNote(std::move(version), date, std::move(title), std::move(subtitle), std::move(badge), std::move(items));
}

Json ReleaseNote::toJson() const {
  Json out = Json::object();
  out["version"] = version_;
  // A local date is written without a zone, as the remote list holds it.
  std::string date = releaseDate_.toString();
  // The first space becomes the "T" that ISO 8601 puts between date and time; a text without a
  // space stays as it is.
  if (const auto space = date.find(' '); space != std::string::npos) date[space] = 'T';
  out["releaseDate"] = date;
  out["title"] = title_;
  out["subtitle"] = subtitle_;
  if (badge_) out["badge"] = *badge_;
  Json items = Json::array();
  for (const ReleaseNoteItem& item : items_) items.push_back(item.toJson());
  out["items"] = std::move(items);
  return out;
}

// The check for an empty version guards front(); such a version gives just "v".
std::string ReleaseNote::formattedVersion() const {
  return !version_.empty() && version_.front() == 'v' ? version_ : "v" + version_;
}

// The build is compared beside compareTo, so two builds of one version are different notes. Code
// that must notice changed items has to compare items() too.
bool ReleaseNote::operator==(const ReleaseNote& other) const {
  return version_ == other.version_ && parsed_.compareTo(other.parsed_) == 0 && parsed_.build() == other.parsed_.build() &&
         releaseDate_ == other.releaseDate_ && title_ == other.title_ && subtitle_ == other.subtitle_ &&
         badge_ == other.badge_;
}

namespace {

ReleaseNoteItem builtInItem(const char* id, ReleaseNoteTag tag, const char* title, const char* description,
                            const char* icon, std::optional<std::string> route, std::optional<std::string> label,
                            const char* audience, bool highlight) {
  // The values fill ReleaseNoteItem in the order of its fields, so a change of that order has to
  // be followed here.
  return ReleaseNoteItem{id, tag, title, description, std::string(icon), std::move(route), std::move(label), audience, highlight};
}

std::vector<ReleaseNote> builtInNotes() {
  using T = ReleaseNoteTag;
  // The newest note must come first and the list must not be empty, since getLatest takes its
  // front.
  std::vector<ReleaseNote> notes;
  // Each item says what this build does; none announces a gateway, order book or tick history it lacks.
  notes.emplace_back(
      "1.1.0", DateTime::local(2026, 9, 20), "Brokers Direct Connectivity & Advanced Risk Controls",
      "Institutional direct bridges, dynamic drawdown safeguards, and instant VPS telemetry.", "Major Release",
      std::vector<ReleaseNoteItem>{
          builtInItem("v1.1.0-ib-broker", T::broker, "Broker Accounts Linked Through Their Own APIs",
                      "Link real or demo accounts of the supported brokers through their REST and WebSocket "
                      "interfaces, and trade them from the workspace.",
                      "link", "/broker-integration", "Connect Broker", "institutional", true),
          builtInItem("v1.1.0-dynamic-risk", T::risk, "Dynamic Max Drawdown & Account Kill-Switch",
                      "New safety guardrails automatically pause automated runners if daily loss or market slippage "
                      "limits are breached.",
                      "shieldCheck", "/settings/risk", "Configure Risk", "all", false),
          builtInItem("v1.1.0-ws-telemetry", T::improvement, "Live WebSocket Prices and Candles",
                      "Streaming prices and candles keep the charts, the workspace and the runners on the newest bar.",
                      "zap", std::nullopt, std::nullopt, "all", false),
          builtInItem("v1.1.0-vps-failover", T::vps, "Automated VPS Failover & Live Link",
                      "Direct peer-to-peer WebSocket telemetry connection to your deployed VPS instances with instant "
                      "incident alerts.",
                      "server", "/vps", "View VPS Nodes", "all", false),
      });
  notes.emplace_back(
      "1.0.0", DateTime::local(2026, 9, 1), "Welcome to Zedevid Institutional Platform",
      "High-performance algorithmic strategy execution, backtesting engine, and cloud runner infrastructure.",
      "Platform Launch",
      std::vector<ReleaseNoteItem>{
          builtInItem("v1.0.0-algo-engine", T::feature, "Quantitative Strategy Engine & Forge",
                      "Build and simulate sophisticated trading algorithms using our modular rule builder and visual "
                      "strategy composer.",
                      "sparkles", "/strategy-hub", "Explore Forge", "all", true),
          builtInItem("v1.0.0-backtester", T::feature, "Historical Multi-Asset Backtester",
                      "Validate your trading edge against historical candles with complete trade logs and Sharpe ratio "
                      "metrics.",
                      "chartColumn", "/backtester", "Run Backtester", "all", false),
          builtInItem("v1.0.0-cloud-vps", T::vps, "One-Click Cloud VPS Deployment",
                      "Deploy and manage autonomous strategy runners in tier-1 financial datacenters with "
                      "round-the-clock uptime.",
                      "server", std::nullopt, std::nullopt, "all", false),
          builtInItem("v1.0.0-obsidian-hybrid", T::improvement, "Razodido Rezera Ergonomic Workspace",
                      "Dark slate panels with calibrated contrast for optimal visual comfort during extended trading "
                      "sessions.",
                      "layoutDashboard", std::nullopt, std::nullopt, "all", false),
      });
  return notes;
}

}  // namespace

// Built on the first call and kept until the program ends, so the references and pointers taken
// from it stay valid.
const std::vector<ReleaseNote>& ReleaseNotesRegistry::getAll() {
  static const std::vector<ReleaseNote> notes = builtInNotes();
  return notes;
}

const ReleaseNote& ReleaseNotesRegistry::getLatest() { return getAll().front(); }

namespace {
// "V1.1.0" loses its letter and equals version "1.1.0". The second comparison serves a note whose
// own version starts with "v": "v2" is cut to "2", which differs, but its formatted version still
// equals "v2". A build suffix is not removed, so "1.1.0+5" finds nothing.
const ReleaseNote* builtInFor(std::string_view version) {
  std::string_view key = version;
  if (!key.empty() && (key.front() == 'v' || key.front() == 'V')) key.remove_prefix(1);
  key = noteTrimmed(key);
  for (const ReleaseNote& note : ReleaseNotesRegistry::getAll()) {
    if (note.version() == key || note.formattedVersion() == version) return &note;
  }
  return nullptr;
}
}  // namespace

std::optional<ReleaseNote> ReleaseNotesRegistry::getByVersion(std::string_view version) {
  if (const ReleaseNote* note = builtInFor(version)) return *note;
  return std::nullopt;
}

// A version without a note of its own, such as "9.9.9", gets the newest built-in one.
const ReleaseNote& ReleaseNotesRegistry::getLatestOrForVersion(std::string_view version) {
  const ReleaseNote* note = builtInFor(version);
  return note != nullptr ? *note : getLatest();
}

// The parse of a text stands outside the try, so broken JSON reaches the caller, while a note that
// does not read is dropped alone. `[5, {"version": "2.0.0"}, {"title": 7}]` gives one note: 5 is
// no object, the second is dated `readAt`, and the third throws on its title. Order and duplicates
// are kept.
std::vector<ReleaseNote> readRemoteReleaseNotes(const Json& stored, DateTime readAt) {
  Json value = stored;
  if (value.is_string()) value = Json::parse(value.get<std::string>());
  std::vector<ReleaseNote> notes;
  if (!value.is_array()) return notes;
  for (const Json& element : value) {
    if (!element.is_object()) continue;
    try {
      notes.push_back(ReleaseNote::fromJson(element, readAt));
    } catch (const std::exception& error) {
      AppLog::d(std::string("Skipping invalid remote release note: ") + error.what(), "WhatsNewRemote");
    }
  }
  return notes;
}

}  // namespace zedevid
