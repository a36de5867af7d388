// The profile and legal-document codecs, the avatar check and the credential preference keys.

#include <gtest/gtest.h>

#include "app/features/authentication/data/app_user_repository.h"
#include "app/features/authentication/application/auth_service.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

// Feeds hand-built JSON rows, byte strings and key names straight to the codecs and checks, with
// no backend or loop. minimalRow holds the least that a profile row needs, an id and a creation
// time, and the profile tests change a fresh copy of it so that a failure points to one column.
// Reading is strict throughout: a value of the wrong kind throws FormatException and is not
// converted, while a missing optional column takes its default.
Json minimalRow() { return Json{{"id", "u1"}, {"created_at", "2026-03-01T10:00:00"}}; }

TEST(AppUserModel, ReadsDefaultsAndWritesTheTimeZoneOnlyWhenTheRowHasTheColumn) {
  const AppUserModel bare = AppUserModel::fromJson(minimalRow());
  EXPECT_EQ(bare.loginCount, 0);
  EXPECT_EQ(bare.averageTimeSpendingSeconds, 0.0);
  EXPECT_TRUE(bare.favoriteIndicators.empty());
  EXPECT_FALSE(bare.isSuspended);
  EXPECT_FALSE(bare.hasTimezoneColumn);

  // Setting the field is not enough: hasTimezoneColumn was fixed as false when the row was read,
  // and toJson goes by it.
  AppUserModel zoned = bare;
  zoned.timezone = "CET";
  EXPECT_FALSE(zoned.toJson().contains("timezone")) << "a row read without the column never gets it";

  Json withNull = minimalRow();
  // A null still shows that the column exists. The flag turns true, but the key is written only
  // once the field holds a value.
  withNull["timezone"] = nullptr;
  withNull["average_time_spending_seconds"] = 42;
  AppUserModel m = AppUserModel::fromJson(withNull);
  EXPECT_TRUE(m.hasTimezoneColumn);
  EXPECT_EQ(m.averageTimeSpendingSeconds, 42.0);
  EXPECT_FALSE(m.toJson().contains("timezone"));
  m.timezone = "CET";
  EXPECT_EQ(m.toJson()["timezone"], "CET");
  // Keys in the order of the row's columns.
  std::vector<std::string> keys;
  // Kept in a named variable because items() only refers to the JSON; calling it on the temporary
  // from toJson would leave the loop reading a destroyed object.
  const Json written = m.toJson();
  for (const auto& [k, v] : written.items()) keys.push_back(k);
  EXPECT_EQ(keys.front(), "id");
  EXPECT_EQ(keys.back(), "timezone");
  EXPECT_EQ(keys.size(), 20u);
}

TEST(AppUserModel, RowsWithValuesOfTheWrongKindFailToRead) {
  // Text that looks right is still refused: "3" is not a count and "true" is not a flag. One wrong
  // element, the 3 beside "RSI", fails the whole row.
  const std::vector<std::pair<const char*, Json>> bad{
      {"id", nullptr},           {"created_at", nullptr},       {"first_name", 5},
      {"login_count", "3"},      {"favorite_indicators", Json::array({"RSI", 3})},
      {"is_suspended", "true"},  {"created_at", "yesterday"},   {"average_time_spending_seconds", "1.5"},
  };
  for (const auto& [key, value] : bad) {
    Json row = minimalRow();
    row[key] = value;
    EXPECT_THROW(AppUserModel::fromJson(row), FormatException) << key << " = " << value.dump();
  }
}

TEST(LegalDocumentModel, SectionsAndTheRowChecks) {
  const auto doc = LegalDocumentModel::fromJson(
      Json{{"id", "terms"}, {"title", "Terms"}, {"version", 2},
           {"content", Json::array({Json{{"title", "One"}, {"body", "Text"}}, Json{{"title", "Two"}}})}});
  // A section without a body reads as one with an empty body, and a document without content reads
  // as having no sections.
  EXPECT_EQ(doc.content, (std::vector<LegalSection>{{"One", "Text"}, {"Two", ""}}));
  EXPECT_TRUE(LegalDocumentModel::fromJson(Json{{"id", "x"}, {"title", "T"}}).content.empty());
  for (const Json& row : {Json{{"id", "x"}, {"title", nullptr}}, Json{{"id", "x"}, {"title", "T"}, {"version", "2"}},
                          Json{{"id", "x"}, {"title", "T"}, {"content", Json::array({"text"})}}}) {
    EXPECT_THROW(LegalDocumentModel::fromJson(row), FormatException) << row.dump();
  }
}

TEST(AvatarCheck, AcceptsPicturesByTheirFirstBytesUpToTheLimit) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "rest";
  // Explicit lengths keep the zero bytes inside the RIFF header, where a plain literal would end
  // at the first one. The last two rows set the limit: three bytes plus kMaxAvatarBytes is too
  // long, while three plus kMaxAvatarBytes - 3 is exactly the limit and passes.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {std::string("\xFF\xD8\xFF\xE0", 4) + "jfif", "image/jpeg"},
      {png, "image/png"},
      {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"GIF89a....", std::nullopt},
      {"<svg></svg>", std::nullopt},
      {"", std::nullopt},
      {std::string("\xFF\xD8\xFF", 3) + std::string(kMaxAvatarBytes, 'x'), std::nullopt},
      {std::string("\xFF\xD8\xFF", 3) + std::string(kMaxAvatarBytes - 3, 'x'), "image/jpeg"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(avatarContentType(cases[i].first), cases[i].second) << i;
}

TEST(CredentialPreferences, PrefixesAndNamesOfThePurge) {
  for (const char* key : {"ai_key_openai", "ov_broker_binance_live", "ov_cloud_token_x", "ov_active_ai_provider",
                          "gemini_api_key_cache", "gemini_api_key", "fcm_token"}) {
    EXPECT_TRUE(isCredentialPreferenceKey(key)) << key;
  }
  // Near misses: "ai_keys" lacks the underscore of the prefix, "my_ai_key_x" has it in the wrong
  // place, and "fcm_token" counts only as a whole name, unlike "gemini_api_key", which also
  // matches with a suffix.
  for (const char* key : {"ov_visitor_id", "selected_locale", "selected_theme_style", "last_route", "ai_keys",
                          "my_ai_key_x", "fcm_token_old"}) {
    EXPECT_FALSE(isCredentialPreferenceKey(key)) << key;
  }
}

}  // namespace
}  // namespace zedevid
