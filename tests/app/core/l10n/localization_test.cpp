/*
 * Checks how the interface language is chosen, stored and shared between windows, and how counts
 * and messages read in English, French and Russian. The Language tests call plain functions with
 * tables of inputs. The LocaleProviderTest cases build provider containers that share one
 * preferences object and one manually driven event loop. In them a container first answers with
 * the system language, and a stored choice takes over only when the test runs the loop, so the
 * place of runPending() among the steps is part of what is tested.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/core/state/core_providers.h"
#include "app/core/preferences/preferences.h"
#include "app/core/l10n/app_locale.h"
#include "app/core/l10n/app_localizations.h"
#include "app/core/l10n/language.h"
#include "domain/models/community/strategy_classification.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

TEST(Language, SystemLocaleDecidesWithoutAStoredChoice) {
  struct Case {
    std::optional<std::string> system;
    Language expected;
  };
  // Only the part before "_" or "-" decides, in either letter case, so "FR-be" gives French.
  // Languages without texts here, the "C" locale, an empty name and no name at all end in English.
  const Case cases[] = {
      {"fr_FR.UTF-8", Language::fr}, {"fr_CA", Language::fr}, {"FR-be", Language::fr}, {"ru_RU.UTF-8", Language::ru},
      {"ru", Language::ru},          {"de_DE.UTF-8", Language::en}, {"uk_UA", Language::en}, {"C", Language::en},
      {std::nullopt, Language::en},  {"", Language::en},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(initialLanguage(c.system), c.expected) << c.system.value_or("(none)");
  }
  // The retired codes iw and mo come back as their modern forms. The result is a bare language
  // code and is not reduced to the supported languages, unlike that of normalizeLanguageCode()
  // below.
  EXPECT_EQ(localeLanguageCode("iw_IL"), "he");
  EXPECT_EQ(localeLanguageCode("mo"), "ro");
  // An empty text becomes "en" here, yet the locale provider ignores an empty stored text and
  // keeps the system language, so that check has to happen before this function's answer is used.
  for (const auto& [stored, normalized] : std::vector<std::pair<std::string, std::string>>{
           {"FR", "fr"}, {"ru", "ru"}, {"de", "en"}, {"pt", "en"}, {"", "en"}, {"Ru", "ru"}}) {
    EXPECT_EQ(normalizeLanguageCode(stored), normalized) << stored;
  }
}

TEST(Language, PluralFormsOfCountingMessages) {
  const AppLocalizations en(Language::en), fr(Language::fr), ru(Language::ru);
  struct Case {
    std::int64_t n;
    const char *en, *fr, *ru;
  };
  // The Russian form follows the last digits: 1 takes the singular, 2 to 4 the second form, the
  // rest the third, except that 11 to 14 always take the third. So 21 and 101 read like 1, and 104
  // like 4, but 111 ends in 11 and reads like 5.
  const Case rules[] = {
      {0, "0 rules", "0 règles", "0 правил"},     {1, "1 rule", "1 règle", "1 правило"},
      {2, "2 rules", "2 règles", "2 правила"},    {3, "3 rules", "3 règles", "3 правила"},
      {5, "5 rules", "5 règles", "5 правил"},     {11, "11 rules", "11 règles", "11 правил"},
      {12, "12 rules", "12 règles", "12 правил"}, {14, "14 rules", "14 règles", "14 правил"},
      {21, "21 rules", "21 règles", "21 правило"}, {22, "22 rules", "22 règles", "22 правила"},
      {25, "25 rules", "25 règles", "25 правил"}, {101, "101 rules", "101 règles", "101 правило"},
      {104, "104 rules", "104 règles", "104 правила"}, {111, "111 rules", "111 règles", "111 правил"},
  };
  for (const auto& c : rules) {
    EXPECT_EQ(en.rulesCount(c.n), c.en);
    EXPECT_EQ(fr.rulesCount(c.n), c.fr);
    EXPECT_EQ(ru.rulesCount(c.n), c.ru);
  }
  // In Russian the adjective changes along with the noun, so each plural form has to be a whole
  // phrase.
  EXPECT_EQ(ru.backtesterInstrumentsConfiguredCount(21), "21 настроенный инструмент");
  EXPECT_EQ(ru.backtesterInstrumentsConfiguredCount(22), "22 настроенных инструмента");
  EXPECT_EQ(ru.backtesterInstrumentsConfiguredCount(5), "5 настроенных инструментов");
  EXPECT_EQ(en.backtesterInstrumentsConfiguredCount(1), "1 Instrument Configured");
  EXPECT_EQ(fr.backtesterInstrumentsConfiguredCount(2), "2 instruments configurés");
}

TEST(Language, CompactNumbersInEachLanguage) {
  struct Case {
    std::int64_t n;
    const char *en, *fr, *ru;
  };
  // At most three significant digits are kept: 1234 becomes 1.23K and 15300 becomes 15.3K.
  // Rounding can move a number into the next unit, as 999999 gives 1M and not 1000K. French and
  // Russian use a decimal comma and a no-break space before the unit.
  const Case cases[] = {
      {0, "0", "0", "0"},
      {999, "999", "999", "999"},
      {1000, "1K", "1\u00a0k", "1\u00a0тыс."},
      {1500, "1.5K", "1,5\u00a0k", "1,5\u00a0тыс."},
      {1234, "1.23K", "1,23\u00a0k", "1,23\u00a0тыс."},
      {15300, "15.3K", "15,3\u00a0k", "15,3\u00a0тыс."},
      {999999, "1M", "1\u00a0M", "1\u00a0млн"},
      {2500000, "2.5M", "2,5\u00a0M", "2,5\u00a0млн"},
      {7000000000, "7B", "7\u00a0Md", "7\u00a0млрд"},
      {-1500, "-1.5K", "-1,5\u00a0k", "-1,5\u00a0тыс."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatCompact(Language::en, c.n), c.en) << c.n;
    EXPECT_EQ(formatCompact(Language::fr, c.n), c.fr) << c.n;
    EXPECT_EQ(formatCompact(Language::ru, c.n), c.ru) << c.n;
  }
  // The badge shortens the number, but the plural form still fits the count: 1 gives "position",
  // 1500 gives "positions".
  EXPECT_EQ(AppLocalizations(Language::en).networkUnmonitoredPositionsBadge(1500), "1.5K positions at risk");
  EXPECT_EQ(AppLocalizations(Language::en).networkUnmonitoredPositionsBadge(1), "1 position at risk");
  EXPECT_EQ(AppLocalizations(Language::ru).networkUnmonitoredPositionsBadge(1500), "1,5\u00a0тыс. позиций в зоне риска");
  EXPECT_EQ(AppLocalizations(Language::fr).networkUnmonitoredPositionsBadge(3), "3 positions à risque");
}

TEST(Language, LookupOfLocalisationObjectsAndMemberTexts) {
  EXPECT_EQ(lookupAppLocalizations("fr").localeName(), "fr");
  EXPECT_EQ(lookupAppLocalizations("ru").runnerReconfigure(), "Перенастроить");
  EXPECT_EQ(lookupAppLocalizations("en").runnerPongReceived(42), "Pong received! Measured latency: 42 ms");
  EXPECT_EQ(lookupAppLocalizations("ru").runnerPongReceived(42), "Ответ Pong получен! Измеренная задержка: 42 мс");
  EXPECT_EQ(lookupAppLocalizations("fr").runnerPingFailed("x"), "Le test de ping a échoué : x");
  // Unlike normalizeLanguageCode(), which turns "de" into "en", the lookup throws, so a caller
  // must pass a supported code. FAIL() leaves the test at once if nothing is thrown.
  try {
    lookupAppLocalizations("de");
    FAIL() << "an unsupported language was accepted";
  } catch (const std::invalid_argument& e) {
    // rfind() with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::string(e.what()).rfind("AppLocalizations.delegate failed to load unsupported locale", 0), 0u);
    EXPECT_NE(std::string(e.what()).find("de"), std::string::npos);
  }
  EXPECT_EQ(fallbackLocalizations().language(), Language::en);
  EXPECT_EQ(localizedAssetClassName(AssetClass::gold, Language::fr), "Or");
  EXPECT_EQ(localizedAssetClassName(AssetClass::crypto, Language::fr), "Crypto");
  EXPECT_EQ(localizedAssetClassName(AssetClass::crypto, Language::ru), "Криптовалюты");
}

// A window's container over a preferences file in a fresh folder.
class LocaleProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time apart. The folder is emptied
    // first because a run that was cut short may have left one of the same name.
    dir_ = std::filesystem::temp_directory_path() /
           ("zedevid-locale-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    preferences_ = std::make_shared<Preferences>(dir_ / "prefs.json");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Each call gives a new container with its own system locale over the shared preferences_. It
  // holds a pointer to loop_, so it must not outlive the fixture; the tests keep containers as
  // locals, which are gone before TearDown().
  std::unique_ptr<ProviderContainer> window(const std::optional<std::string>& system) {
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{preferencesProvider.overrideWithValue(preferences_),
                              systemLocaleProvider.overrideWithValue(system)},
        nullptr, &loop_);
  }

  std::filesystem::path dir_;
  std::shared_ptr<Preferences> preferences_;
  ManualEventLoop loop_;
};

TEST_F(LocaleProviderTest, StoredChoiceReplacesTheSystemLanguageOnceRead) {
  auto container = window("fr_FR.UTF-8");
  EXPECT_EQ(container->read(appLocaleProvider), "fr");  // French from the first frame
  loop_.runPending();
  EXPECT_EQ(container->read(appLocaleProvider), "fr");

  // Written straight to the store, past setLocale(), so the capitals survive and the provider has
  // to normalise them when it reads.
  preferences_->store().setString("selected_locale", "RU");
  auto second = window("fr_FR.UTF-8");
  EXPECT_EQ(second->read(appLocaleProvider), "fr");
  loop_.runPending();
  EXPECT_EQ(second->read(appLocaleProvider), "ru");  // normalised from "RU"
  EXPECT_EQ(second->read(appLocalizationsProvider).language(), Language::ru);

  // An unsupported stored choice still counts as a choice: it becomes English and replaces the
  // Russian of the system, where an empty text would leave Russian in place.
  preferences_->store().setString("selected_locale", "de");
  auto third = window("ru_RU");
  EXPECT_EQ(third->read(appLocaleProvider), "ru");
  loop_.runPending();
  EXPECT_EQ(third->read(appLocaleProvider), "en");

  preferences_->store().setString("selected_locale", "");
  auto fourth = window("ru_RU");
  fourth->read(appLocaleProvider);
  loop_.runPending();
  EXPECT_EQ(fourth->read(appLocaleProvider), "ru");  // an empty stored text is ignored
}

TEST_F(LocaleProviderTest, AChoiceMadeWhileTheStoredValueIsReadWinsAndIsStored) {
  preferences_->store().setString("selected_locale", "fr");
  auto container = window("en_US");
  auto& notifier = container->notifier(appLocaleProvider);
  // The choice is made while the read of "fr" is still waiting in the loop. When that read
  // completes it must notice the newer choice and drop its own value, both on screen and in the
  // store.
  notifier.setLocale("ru");
  loop_.runPending();  // the late read of "fr"
  EXPECT_EQ(container->read(appLocaleProvider), "ru");
  EXPECT_EQ(preferences_->getString("selected_locale"), "ru");
  // setLocale() normalises before it stores, so the file receives "en" and not "pt".
  notifier.setLocale("pt");
  EXPECT_EQ(container->read(appLocaleProvider), "en");
  EXPECT_EQ(preferences_->getString("selected_locale"), "en");
}

TEST_F(LocaleProviderTest, AChoiceInOneWindowReachesEveryOtherWindow) {
  auto main = window("en_US");
  auto sub = window("en_US");
  // Declared before the subscription, whose callback holds a reference to it, so that it is
  // destroyed after it.
  std::vector<std::string> heard;
  auto subscription = sub->listen(appLocaleProvider, [&](const std::string*, const std::string& v) { heard.push_back(v); });
  // Finishes the initial reads before the choice is made, so the list can only show the effect of
  // setLocale().
  loop_.runPending();
  main->notifier(appLocaleProvider).setLocale("fr");
  // No further runPending() comes before this: the other window has the new language as soon as
  // setLocale() returns, and is told of it exactly once.
  EXPECT_EQ(sub->read(appLocaleProvider), "fr");
  EXPECT_EQ(heard, std::vector<std::string>{"fr"});
}

TEST_F(LocaleProviderTest, FailuresOfTheStoreKeepTheLanguageInForce) {
  // The failed read must neither escape from runPending() nor replace the system's Russian.
  preferences_->store().setInt("selected_locale", 7);  // not a text: reading it fails
  auto container = window("ru_RU");
  container->read(appLocaleProvider);
  loop_.runPending();
  EXPECT_EQ(container->read(appLocaleProvider), "ru");

  // A store whose file cannot be written: the choice holds for this run.
  std::filesystem::create_directories(dir_ / "blocked");
  auto unwritable = std::make_shared<Preferences>(dir_ / "blocked");  // a folder in place of the file
  ProviderContainer blocked({preferencesProvider.overrideWithValue(unwritable),
                             systemLocaleProvider.overrideWithValue(std::nullopt)},
                            nullptr, &loop_);
  // An exception thrown by the failing write would end the test here, so setLocale() has to absorb
  // it and still switch the language.
  blocked.notifier(appLocaleProvider).setLocale("fr");
  EXPECT_EQ(blocked.read(appLocaleProvider), "fr");
}

}  // namespace
}  // namespace zedevid
