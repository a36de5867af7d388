// What the release-note screens show: the known ids, labels, badges and headlines translated,
// anything else as stored; the icons, the audience pill and the history's filter.

#include <gtest/gtest.h>

#include "app/features/whats_new/application/release_note_texts.h"
#include "app/features/whats_new/application/whats_new_history.h"

namespace zedevid {
namespace {

// Checks the functions that turn a release note or item into what the screens show, and the
// history controller that filters the items. The text checks run on hand-built items and notes
// where one field at a time differs, so a failing row points at one lookup rule. The built-in
// notes then serve as real data, both for the completeness of the translations and for the
// history's search. The rule running through the file is that a known value is replaced by its
// table entry, while an unknown one comes back as stored instead of empty.
ReleaseNoteItem itemWith(std::string id, std::string title = "Stored title", std::string description = "Stored text") {
  ReleaseNoteItem item;
  item.id = std::move(id);
  item.title = std::move(title);
  item.description = std::move(description);
  return item;
}

TEST(ReleaseNoteTexts, KnownItemsAreTranslatedAndOthersShowAsStored) {
  // The id alone picks the translation: the title given here, "Anything at all", appears in
  // neither language's result.
  const ReleaseNoteItem known = itemWith("multi_broker", "Anything at all");
  EXPECT_EQ(localizedTitle(known, Language::en), "Binance & Bybit Multi-Broker Gateway");
  EXPECT_EQ(localizedTitle(known, Language::fr), "Passerelle multi-courtiers Binance & Bybit");
  const ReleaseNoteItem unknown = itemWith("not-in-the-tables");
  for (const Language l : {Language::en, Language::fr, Language::ru}) {
    EXPECT_EQ(localizedTitle(unknown, l), "Stored title");
    EXPECT_EQ(localizedDescription(unknown, l), "Stored text");
  }
  // Every built-in item has its three languages.
  for (const ReleaseNote& note : ReleaseNotesRegistry::getAll()) {
    for (const ReleaseNoteItem& item : note.items()) {
      // The English table must repeat the built-in text word for word, so an edit to a built-in
      // title or description needs the same edit in the table. The Russian title must differ,
      // because an item missing from the table would fall back to its stored English and go
      // unnoticed.
      EXPECT_EQ(localizedTitle(item, Language::en), item.title) << item.id;
      EXPECT_EQ(localizedDescription(item, Language::en), item.description) << item.id;
      EXPECT_NE(localizedTitle(item, Language::ru), item.title) << item.id;
    }
  }
}

TEST(ReleaseNoteTexts, LabelsBadgesAndHeadlines) {
  struct LabelCase {
    std::optional<std::string> stored;
    Language language;
    std::optional<std::string> shown;
  };
  // Labels are matched with outer spaces and letter case ignored: "  CONNECT broker " finds the
  // entry and shows as "Connect Broker", not as typed. "Open Docs" has no entry and stays English
  // even in Russian, and an item without a label gets none, not an empty one.
  const LabelCase labels[] = {{"  CONNECT broker ", Language::en, "Connect Broker"},
                              {"  CONNECT broker ", Language::fr, "Connecter le courtier"},
                              {"Open Docs", Language::ru, "Open Docs"},
                              {std::nullopt, Language::en, std::nullopt}};
  for (const LabelCase& c : labels) {
    ReleaseNoteItem item = itemWith("x");
    item.actionLabel = c.stored;
    EXPECT_EQ(localizedActionLabel(item, c.language), c.shown) << c.stored.value_or("none");
  }
  // Only version, title and badge vary between the cases; the date, the fourth text and the empty
  // item list stay fixed.
  const auto noteWith = [](const char* version, const char* title, std::optional<std::string> badge) {
    return ReleaseNote(version, DateTime::local(2026, 1, 1), title, "", std::move(badge), {});
  };
  // A known badge goes through the table in English too, so "Latest" becomes "LATEST", while the
  // unknown "Hotfix" keeps its own case.
  EXPECT_EQ(localizedBadge(noteWith("1.0.0", "", "Latest"), Language::en), "LATEST");
  EXPECT_EQ(localizedBadge(noteWith("1.0.0", "", "Latest"), Language::fr), "DERNIER");
  EXPECT_EQ(localizedBadge(noteWith("1.0.0", "", "Hotfix"), Language::fr), "Hotfix");
  EXPECT_EQ(localizedBadge(noteWith("1.0.0", "", std::nullopt), Language::en), std::nullopt);
  struct TitleCase {
    const char* version;
    const char* stored;
    Language language;
    const char* shown;
  };
  // The stored words decide before the version does. "Spring update" is unknown, so 1.1.0 supplies
  // its own headline, yet the same version with a known title shows that title's translation. At
  // 1.2.0 neither is known and the stored text stays. The 2.0.0 row matches on its wording alone,
  // in capitals and with a word added at the end.
  const TitleCase titles[] = {
      {"1.1.0", "Spring update", Language::en, "Interactive Brokers, Dynamic Drawdown & Live WebSocket"},
      {"1.2.0", "Spring update", Language::en, "Spring update"},
      {"1.0.0", "Something else", Language::ru, "Запуск институциональной платформы Zedevid"},
      {"2.0.0", "WELCOME TO ZEDEVID again", Language::fr, "Bienvenue sur la plateforme institutionnelle Zedevid"},
      {"1.1.0", "Brokers Direct Connectivity & Advanced Risk Controls", Language::ru,
       "Прямое подключение брокеров и расширенный контроль рисков"},
  };
  for (const TitleCase& c : titles) {
    EXPECT_EQ(localizedTitle(noteWith(c.version, c.stored, std::nullopt), c.language), c.shown) << c.stored;
  }
}

TEST(ReleaseNoteTexts, IconsAndTheAudiencePill) {
  struct IconCase {
    std::optional<std::string> override;
    ReleaseNoteTag tag;
    ReleaseNoteIcon icon;
  };
  // An override may be written with hyphens or in camel case, but its case counts: "ChartColumn"
  // is not recognised and the item gets the wrench of its fix tag, as if no override were set.
  const IconCase icons[] = {{"chart-column", ReleaseNoteTag::fix, ReleaseNoteIcon::chartColumn},
                            {"chartColumn", ReleaseNoteTag::fix, ReleaseNoteIcon::chartColumn},
                            {"ChartColumn", ReleaseNoteTag::fix, ReleaseNoteIcon::wrench},
                            {"shield-check", ReleaseNoteTag::feature, ReleaseNoteIcon::shieldCheck},
                            {std::nullopt, ReleaseNoteTag::vps, ReleaseNoteIcon::server}};
  for (const IconCase& c : icons) {
    ReleaseNoteItem item = itemWith("x");
    item.iconOverride = c.override;
    item.tag = c.tag;
    EXPECT_EQ(effectiveIcon(item), c.icon) << c.override.value_or("none");
  }
  struct PillCase {
    const char* audience;
    Language language;
    std::optional<AudiencePill> pill;
  };
  // Only the exact text "all" hides the pill; "All" shows one. Other audiences are trimmed and
  // matched in any case, so "Beta " gives BETA in the tertiary colour. The whole text has to
  // match: "beta testers" is unknown and shows its stored words in capitals, untranslated, in the
  // secondary colour.
  const PillCase pills[] = {{"all", Language::en, std::nullopt},
                            {"All", Language::en, AudiencePill{"ALL", ReleaseNoteColor::secondary}},
                            {"Beta ", Language::en, AudiencePill{"BETA", ReleaseNoteColor::tertiary}},
                            {"beta", Language::fr, AudiencePill{"BÊTA", ReleaseNoteColor::tertiary}},
                            {"beta testers", Language::ru, AudiencePill{"BETA TESTERS", ReleaseNoteColor::secondary}},
                            {"institutional", Language::ru, AudiencePill{"ИНСТИТУЦИОНАЛЬНЫЙ", ReleaseNoteColor::info}}};
  for (const PillCase& c : pills) {
    ReleaseNoteItem item = itemWith("x");
    item.audience = c.audience;
    EXPECT_EQ(audiencePill(item, c.language), c.pill) << c.audience;
  }
  EXPECT_EQ(releaseNoteTagLabel(ReleaseNoteTag::broker).fr, "COURTIER");
  EXPECT_EQ(releaseNoteTagColor(ReleaseNoteTag::risk), ReleaseNoteColor::riskOrange);
}

TEST(WhatsNewHistory, TheSearchAndTheTagFilterTheShownNote) {
  struct Case {
    const char* what;
    Language language;
    const char* query;
    std::optional<ReleaseNoteTag> tag;
    std::vector<std::string> ids;
  };
  // With no index chosen the newest note, 1.1.0, is shown, so the ids come from its four items.
  // Query and tag must both hold: "vps" under the broker tag finds nothing although the failover
  // item exists. The search covers the translated text, the tag's label and the stored English,
  // and it ignores case in Cyrillic as well.
  const Case cases[] = {
      {"no filter", Language::en, "", std::nullopt,
       {"v1.1.0-ib-broker", "v1.1.0-dynamic-risk", "v1.1.0-ws-telemetry", "v1.1.0-vps-failover"}},
      {"drawdown", Language::en, "drawdown", std::nullopt, {"v1.1.0-dynamic-risk"}},
      {"risk, through its tag", Language::en, "risk", std::nullopt, {"v1.1.0-dynamic-risk"}},
      {"vps within the broker tag", Language::en, "vps", ReleaseNoteTag::broker, {}},
      {"the broker tag alone", Language::en, "", ReleaseNoteTag::broker, {"v1.1.0-ib-broker"}},
      {"French tag label", Language::fr, "courtier", std::nullopt, {"v1.1.0-ib-broker"}},
      {"English stored text in French", Language::fr, "Link real", std::nullopt, {"v1.1.0-ib-broker"}},
      {"Russian in any case", Language::ru, "ПРОСАДК", std::nullopt, {"v1.1.0-dynamic-risk"}},
  };
  for (const Case& c : cases) {
    // A new controller for each row keeps filters from carrying over; selecting a tag that is
    // already selected would switch it off.
    WhatsNewHistoryController history(ReleaseNotesRegistry::getAll());
    history.setSearchQuery(c.query);
    history.selectTag(c.tag);
    std::vector<std::string> ids;
    for (const ReleaseNoteItem& item : history.shownItems(c.language)) ids.push_back(item.id);
    EXPECT_EQ(ids, c.ids) << c.what;
  }
  WhatsNewHistoryController history(ReleaseNotesRegistry::getAll());
  history.setSearchQuery("  broker  ");
  EXPECT_EQ(history.state().searchQuery, "broker");
  history.selectTag(ReleaseNoteTag::vps);
  history.selectTag(ReleaseNoteTag::vps);
  EXPECT_EQ(history.state().selectedTag, std::nullopt) << "the selected chip again selects none";
  // The list holds two notes, so index 7 is brought down to 1, the older note.
  history.selectIndex(7);
  ASSERT_NE(history.shownNote(), nullptr);
  EXPECT_EQ(history.shownNote()->version(), "1.0.0") << "the index stays inside the list";
  // With no notes there is nothing to show, so callers have to test the pointer before using it.
  EXPECT_EQ(WhatsNewHistoryController({}).shownNote(), nullptr);
}

}  // namespace
}  // namespace zedevid
