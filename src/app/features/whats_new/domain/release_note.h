#pragma once

// Release notes: one version's headline and its short list of items, each with a category and
// optionally a screen of the program it opens. The program ships two notes of its own; more come
// from the backend as a JSON list (the format `ReleaseNote::fromJson` reads). Notes and items are
// stored in English; the screens translate the known ones.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/utils/semantic_version.h"

namespace zedevid {

// The order is the order of the history's filter chips and of the tags' labels and colours.
enum class ReleaseNoteTag { feature, improvement, broker, risk, fix, vps };
inline constexpr ReleaseNoteTag kReleaseNoteTags[] = {ReleaseNoteTag::feature, ReleaseNoteTag::improvement,
                                                      ReleaseNoteTag::broker,  ReleaseNoteTag::risk,
                                                      ReleaseNoteTag::fix,     ReleaseNoteTag::vps};

// "broker".
std::string_view releaseNoteTagName(ReleaseNoteTag tag);
// The tag whose name equals `text` ignoring case; none or no match is `improvement`.
ReleaseNoteTag releaseNoteTagFromIdentifier(const std::optional<std::string>& text);

struct ReleaseNoteItem {
  std::string id;
  ReleaseNoteTag tag = ReleaseNoteTag::improvement;
  std::string title;
  std::string description;
  std::optional<std::string> iconOverride;
  // A route path of the program ("/broker-integration").
  std::optional<std::string> actionRoute;
  std::optional<std::string> actionLabel;
  // "all", or whom the item is for ("institutional", "beta").
  std::string audience = "all";
  bool isHighlight = false;

  // Throws std::invalid_argument on a value of the wrong type.
  static ReleaseNoteItem fromJson(const Json& object);
  Json toJson() const;
  bool operator==(const ReleaseNoteItem&) const = default;
};

class ReleaseNote {
 public:
  ReleaseNote(std::string version, DateTime releaseDate, std::string title, std::string subtitle,
              std::optional<std::string> badge, std::vector<ReleaseNoteItem> items);

  // A note object of the remote list; a "releaseDate" that is absent or does not parse is
  // `readAt`. Throws std::invalid_argument on a value of the wrong type, also in an item.
  static ReleaseNote fromJson(const Json& object, DateTime readAt);
  Json toJson() const;

  const std::string& version() const { return version_; }
  // For ordering only: the version parsed, or 1.0.0+1 when it does not parse.
  const SemanticVersion& parsedVersion() const { return parsed_; }
  const DateTime& releaseDate() const { return releaseDate_; }
  const std::string& title() const { return title_; }
  const std::string& subtitle() const { return subtitle_; }
  const std::optional<std::string>& badge() const { return badge_; }
  const std::vector<ReleaseNoteItem>& items() const { return items_; }
  // "v1.1.0" for "1.1.0"; a version already starting with "v" is kept.
  std::string formattedVersion() const;

  // The items take no part: two notes of one version, date and headline are the same note.
  bool operator==(const ReleaseNote& other) const;

 private:
  std::string version_;
  SemanticVersion parsed_;
  DateTime releaseDate_;
  std::string title_;
  std::string subtitle_;
  std::optional<std::string> badge_;
  std::vector<ReleaseNoteItem> items_;
};

// The notes the program ships, newest first.
class ReleaseNotesRegistry {
 public:
  static const std::vector<ReleaseNote>& getAll();
  static const ReleaseNote& getLatest();
  // "1.1.0", "v1.1.0", "V1.1.0" and " 1.1.0 " find note "1.1.0"; "1.1" finds nothing.
  static std::optional<ReleaseNote> getByVersion(std::string_view version);
  static const ReleaseNote& getLatestOrForVersion(std::string_view version);
};

// The remote list: a JSON array of notes, or a text holding one. Elements that are not objects
// and notes that do not read are dropped (the latter logged); a value that is no list gives no
// notes. A text that is not JSON throws.
std::vector<ReleaseNote> readRemoteReleaseNotes(const Json& value, DateTime readAt);

}  // namespace zedevid
