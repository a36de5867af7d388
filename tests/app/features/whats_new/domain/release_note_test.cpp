// Release notes: reading the backend's list (defaults, wrong types, dropped notes), writing it back,
// the built-in notes and their lookups.

#include <gtest/gtest.h>

#include "app/features/whats_new/domain/release_note.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

// Reads release notes from JSON, writes them back and looks up the built-in ones. Two kinds of bad
// input are kept apart throughout: an absent or unknown value takes a default, while a value of
// the wrong type makes the note or item unreadable. The list reader drops such a note and keeps
// its neighbours. The time of reading is passed in, so a note without a usable date gets exactly
// this fixed moment and the tests do not depend on the clock.
const DateTime kReadAt = DateTime::local(2026, 12, 30, 9, 15);

TEST(ReleaseNote, TheRemoteListKeepsTheNotesThatReadAndDropsTheOthers) {
  struct Case {
    const char* what;
    Json value;
    std::vector<std::string> versions;
  };
  // Text is accepted in place of a list and parsed as JSON first. One unreadable note costs only
  // itself: of 1.2.0, the number 2 and 1.4.0, the outer two remain in order. A fault inside an
  // item, such as a highlight given as text, takes its whole note along and not just the item.
  const Case cases[] = {
      {"an empty list", Json::array(), {}},
      {"an empty list stored as text", Json("[]"), {}},
      {"an object instead of a list", Json{{"version", "1.2.0"}}, {}},
      {"a list stored as text", Json(R"([{"version": "1.2.0"}, {"version": "1.3.0"}])"), {"1.2.0", "1.3.0"}},
      {"a version that is a number drops its note only",
       Json::array({Json{{"version", "1.2.0"}}, Json{{"version", 2}}, Json{{"version", "1.4.0"}}}),
       {"1.2.0", "1.4.0"}},
      {"elements that are not objects are skipped", Json::array({1, "x", Json{{"version", "1.5.0"}}}), {"1.5.0"}},
      {"a highlight given as text drops its note",
       Json::array({Json{{"version", "1.6.0"}, {"items", Json::array({Json{{"isHighlight", "true"}}})}}}),
       {}},
      {"items that are not a list drop the note", Json::array({Json{{"version", "1.7.0"}, {"items", "none"}}}), {}},
      {"a badge that is a number drops the note", Json::array({Json{{"version", "1.8.0"}, {"badge", 3}}}), {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> versions;
    for (const ReleaseNote& note : readRemoteReleaseNotes(c.value, kReadAt)) versions.push_back(note.version());
    EXPECT_EQ(versions, c.versions) << c.what;
  }
  // Broken JSON text throws, whereas a well-formed object in place of a list simply gives no
  // notes. Callers therefore need to catch.
  EXPECT_ANY_THROW(readRemoteReleaseNotes(Json("[not json"), kReadAt)) << "the source logs it and gives no notes";
}

TEST(ReleaseNote, AbsentValuesTakeTheirDefaults) {
  // An empty object is still a valid note. Its version becomes 1.0.0, which is also the version of
  // a built-in note.
  const ReleaseNote bare = ReleaseNote::fromJson(Json::object(), kReadAt);
  EXPECT_EQ(bare.version(), "1.0.0");
  EXPECT_EQ(bare.releaseDate(), kReadAt);
  EXPECT_EQ(bare.title(), "");
  EXPECT_FALSE(bare.badge());
  EXPECT_TRUE(bare.items().empty());

  struct DateCase {
    Json value;
    DateTime expected;
  };
  // A date without a time is read as local midnight. Unreadable text and null both fall back to
  // the moment of reading and do not drop the note.
  const DateCase dates[] = {{Json("2026-12-01"), DateTime::local(2026, 12, 1)},
                            {Json("soon"), kReadAt},
                            {Json(nullptr), kReadAt}};
  for (const DateCase& d : dates) {
    EXPECT_EQ(ReleaseNote::fromJson(Json{{"releaseDate", d.value}}, kReadAt).releaseDate(), d.expected) << d.value.dump();
  }

  const ReleaseNoteItem item = ReleaseNoteItem::fromJson(Json::object());
  EXPECT_EQ(item, (ReleaseNoteItem{"", ReleaseNoteTag::improvement, "", "", std::nullopt, std::nullopt, std::nullopt, "all", false}));
  struct TagCase {
    const char* text;
    ReleaseNoteTag tag;
  };
  // Tags are read in any case, and unknown words become improvement. That includes "bugfix", which
  // is not taken for the fix tag.
  for (const TagCase& t : {TagCase{"VPS", ReleaseNoteTag::vps}, TagCase{"Risk", ReleaseNoteTag::risk},
                           TagCase{"broker", ReleaseNoteTag::broker}, TagCase{"new", ReleaseNoteTag::improvement},
                           TagCase{"bugfix", ReleaseNoteTag::improvement}}) {
    EXPECT_EQ(ReleaseNoteItem::fromJson(Json{{"tag", t.text}}).tag, t.tag) << t.text;
  }
  // Only unknown text gets the default; a tag of another type throws.
  EXPECT_ANY_THROW(ReleaseNoteItem::fromJson(Json{{"tag", 4}}));
}

TEST(ReleaseNote, WhatIsWrittenReadsBackEqual) {
  for (const ReleaseNote& note : ReleaseNotesRegistry::getAll()) {
    const Json written = note.toJson();
    // Dates are written as local time with milliseconds and no zone. The expression knows just the
    // two built-in notes, so a third one needs its own expected date here.
    EXPECT_EQ(written["releaseDate"], note.version() == "1.1.0" ? "2026-09-20T00:00:00.000" : "2026-09-01T00:00:00.000");
    const ReleaseNote read = ReleaseNote::fromJson(written, kReadAt);
    EXPECT_EQ(read, note);
    // Compared separately because the equality of notes leaves the items out; without this line,
    // items lost in writing would pass.
    EXPECT_EQ(read.items(), note.items());
  }
  // The third item of 1.1.0, the telemetry one, has no action and so shows how unset fields are
  // written.
  const Json item = ReleaseNotesRegistry::getLatest().items()[2].toJson();
  EXPECT_FALSE(item.contains("actionRoute")) << "unset values are left out";
  EXPECT_EQ(item["tag"], "improvement");
}

TEST(ReleaseNote, VersionsAreShownWithOneVAndOrderedEvenWhenTheyDoNotParse) {
  const auto note = [](const char* version) { return ReleaseNote(version, kReadAt, "", "", std::nullopt, {}); };
  EXPECT_EQ(note("1.1.0").formattedVersion(), "v1.1.0");
  EXPECT_EQ(note("v1.2").formattedVersion(), "v1.2");
  // Text that does not parse gets a fixed version in place of an error, so sorting a list with
  // such a note still works.
  EXPECT_EQ(note("next").parsedVersion().compareTo(SemanticVersion(1, 0, 0, 1)), 0);
  // The items take no part in equality.
  ReleaseNote a("1.3.0", kReadAt, "T", "S", std::nullopt, {});
  // Four items against none, and the notes are still equal. Code that looks for changed notes by
  // comparing them will not see a change in the items.
  ReleaseNote b("1.3.0", kReadAt, "T", "S", std::nullopt, ReleaseNotesRegistry::getLatest().items());
  EXPECT_EQ(a, b);
}

TEST(ReleaseNotesRegistry, TheBuiltInNotesAndTheirLookups) {
  const auto& all = ReleaseNotesRegistry::getAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].version(), "1.1.0");
  EXPECT_EQ(all[1].version(), "1.0.0");
  EXPECT_EQ(ReleaseNotesRegistry::getLatest().version(), "1.1.0");
  struct Case {
    const char* asked;
    std::optional<std::string> found;
  };
  // The lookup trims spaces and drops a leading v in either case, then compares the whole text.
  // "1.1" is not filled up to 1.1.0, and a build number has to be removed by the caller.
  const Case cases[] = {{"1.1.0", "1.1.0"}, {"v1.1.0", "1.1.0"}, {"V1.1.0", "1.1.0"}, {" 1.1.0 ", "1.1.0"},
                        {"1.0.0", "1.0.0"}, {"1.1", std::nullopt},  {"1.1.0+7", std::nullopt}};
  for (const Case& c : cases) {
    const auto note = ReleaseNotesRegistry::getByVersion(c.asked);
    EXPECT_EQ(note ? std::optional<std::string>(note->version()) : std::nullopt, c.found) << c.asked;
  }
  // An unknown version gets the newest note instead of nothing, unlike getByVersion.
  EXPECT_EQ(ReleaseNotesRegistry::getLatestOrForVersion("9.9.9").version(), "1.1.0");
  EXPECT_EQ(ReleaseNotesRegistry::getLatestOrForVersion("1.0.0").version(), "1.0.0");

  // The items keep their ids, routes and labels; none announces what the program lacks.
  std::vector<std::string> ids;
  for (const ReleaseNote& note : all) {
    for (const ReleaseNoteItem& item : note.items()) {
      ids.push_back(item.id);
      for (const char* lacking : {"order book", "tick", "TWS", "Gateway", "zero latency"}) {
        // The search respects case and finds parts of words, so "tick" would also reject a text
        // with "ticket". The space between title and description keeps a match from forming across
        // the two.
        EXPECT_EQ((item.title + " " + item.description).find(lacking), std::string::npos) << item.id << ": " << lacking;
      }
    }
  }
  // Pins order as well as names. The translations are found by these ids, so renaming one cuts the
  // item off from its texts.
  EXPECT_EQ(ids, (std::vector<std::string>{"v1.1.0-ib-broker", "v1.1.0-dynamic-risk", "v1.1.0-ws-telemetry",
                                           "v1.1.0-vps-failover", "v1.0.0-algo-engine", "v1.0.0-backtester",
                                           "v1.0.0-cloud-vps", "v1.0.0-obsidian-hybrid"}));
  const ReleaseNoteItem& broker = all[0].items()[0];
  EXPECT_EQ(broker.actionRoute, "/broker-integration");
  EXPECT_EQ(broker.actionLabel, "Connect Broker");
  EXPECT_EQ(broker.audience, "institutional");
  EXPECT_TRUE(broker.isHighlight);
}

}  // namespace
}  // namespace zedevid
