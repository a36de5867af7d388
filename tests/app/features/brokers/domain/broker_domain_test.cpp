// The brokers' field table, the account rows as the backend sends them, and the order of the
// linked accounts.

#include <gtest/gtest.h>

#include "app/features/brokers/domain/broker_field_config.h"
#include "app/features/brokers/domain/linked_broker_account.h"
#include "domain/core/enum_traits.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

using B = SupportedBroker;

// Exercises the brokers' value-level code by calling it directly, with no widgets and no event
// loop. configure() is given a broker, a label language and a separate language code for help
// pages, and the tests check the resulting form description. fromRow() turns decoded JSON into an
// account, and linkedKeysOf() reduces accounts to an ordered list of broker and demo-flag pairs.
// The last test covers credential trimming. The tests share no state, so they can run in any
// order.
TEST(BrokerFieldConfig, EachBrokerShowsItsFieldsWithTheirMasking) {
  // broker, password shown, password masked, API key shown, API key masked, password label
  struct Case {
    // Rows are filled by position, so the flags must stay in this order: password shown, password
    // masked, API key shown, API key masked.
    B broker;
    bool password, passwordMasked, apiKey, apiKeyMasked;
    // A null label means the row makes no claim about it: tradier shows no password field, so its
    // password label is nullptr.
    const char* identifierLabel;
    const char* passwordLabel;
  };
  const Case cases[] = {
      {B::futuMoomoo, true, false, true, false, "FutuOpenD Host", "FutuOpenD Port"},
      {B::tradier, false, false, false, false, "Access Token", nullptr},
      {B::fxcm, false, false, false, false, "Access Token", nullptr},
      {B::tinkoff, true, false, false, false, nullptr, "Account ID (Optional)"},
      {B::igGroup, true, true, true, false, "IG Username", "IG Password"},
      {B::okx, true, true, true, true, "API Key", "Secret Key"},
      {B::kucoin, true, true, true, true, "API Key", "API Secret"},
      {B::binance, true, true, false, false, "API Key", "API Secret"},
      {B::zerodha, true, true, true, false, "Kite Request Token", "Kite API Secret"},
  };
  for (const auto& c : cases) {
    // The expectations sit in one shared loop, so the trace is what tells which broker failed.
    SCOPED_TRACE(std::string(enumName(c.broker)));
    const auto config = BrokerFieldConfig::configure(c.broker, Language::en, "en");
    EXPECT_EQ(config.showPassword, c.password);
    EXPECT_EQ(config.obscurePassword, c.passwordMasked);
    EXPECT_EQ(config.showApiKey, c.apiKey);
    EXPECT_EQ(config.obscureApiKey, c.apiKeyMasked);
    // Skipping null matters, because comparing a string with a null char pointer is undefined
    // behaviour.
    if (c.identifierLabel) {
      EXPECT_EQ(config.identifierLabel, c.identifierLabel);
    }
    if (c.passwordLabel) {
      EXPECT_EQ(config.passwordLabel, c.passwordLabel);
    }
  }
  // The form's name and the general display name are separate texts, so changing one does not
  // change the other.
  EXPECT_EQ(BrokerFieldConfig::configure(B::futuMoomoo, Language::en, "en").brokerName, "Futu / Moomoo");
  EXPECT_EQ(displayName(B::futuMoomoo), "Futu Moomoo");
  EXPECT_EQ(BrokerFieldConfig::configure(B::rithmic, Language::en, "en").apiKeyLabel, "Account ID | System Name");
  // Every broker has a guide, and a field is masked exactly when it has the show/hide button.
  for (int i = 0; i < 21; ++i) {
    // The index is cast to the enum, so values 0 to 20 are visited; the bound is a literal and has
    // to be raised when a broker is appended.
    const auto config = BrokerFieldConfig::configure(static_cast<B>(i), Language::en, "en");
    EXPECT_FALSE(config.setupSteps.empty()) << i;
    EXPECT_FALSE(config.identifierLabel.empty()) << i;
    EXPECT_EQ(config.obscurePassword, config.passwordVisibilityToggle) << i;
    EXPECT_EQ(config.obscureApiKey, config.apiKeyVisibilityToggle) << i;
    // The placeholder must be replaced for every broker, as the address is opened as it stands.
    EXPECT_EQ(config.helpUrl.find("{lang}"), std::string::npos) << i;
    // rfind with position 0 can match only at the start, so a result of 0 is a prefix test; any
    // other scheme gives npos.
    EXPECT_EQ(config.helpUrl.rfind("https://", 0), 0u) << i;
  }
}

TEST(BrokerFieldConfig, HelpPagesFollowTheSystemLanguageAndLabelsTheProgramsLanguage) {
  // German system, French program: the address says "de", the labels are French.
  const auto binance = BrokerFieldConfig::configure(B::binance, Language::fr, "de");
  // The slashes make this match a whole path segment and not the letters "de" inside another word.
  EXPECT_NE(binance.helpUrl.find("/de/"), std::string::npos) << binance.helpUrl;
  EXPECT_EQ(binance.identifierLabel, "Clé API");
  // Portuguese: Binance and KuCoin fall back to "en", IG to "uk".
  EXPECT_NE(BrokerFieldConfig::configure(B::binance, Language::en, "pt").helpUrl.find("/en/"), std::string::npos);
  EXPECT_NE(BrokerFieldConfig::configure(B::kucoin, Language::en, "pt").helpUrl.find("/en/"), std::string::npos);
  EXPECT_NE(BrokerFieldConfig::configure(B::igGroup, Language::en, "pt").helpUrl.find("/uk/"), std::string::npos);
  // Only the difference between the two addresses is required here, so either may change without
  // touching this test.
  EXPECT_NE(BrokerFieldConfig::configure(B::futuMoomoo, Language::en, "zh").helpUrl,
            BrokerFieldConfig::configure(B::futuMoomoo, Language::en, "en").helpUrl);
  EXPECT_EQ(BrokerFieldConfig::configure(B::interactiveBrokers, Language::ru, "ru").passwordLabel, "Пароль");
}

TEST(LinkedBrokerAccount, RowsKeepMissingFiguresMissingAndReadTheirAccess) {
  // The raw string needs the j delimiter: the name "OKX (LIVE)" holds a closing bracket followed
  // by a quote, which would end a plain raw string early.
  const auto fresh = LinkedBrokerAccount::fromRow(decodeJson(
      R"j({"id":"a1","broker":"okx","is_demo":false,"name":"OKX (LIVE)","access_mode":"trade",
          "balance":null,"equity":null,"available":null,"profit_loss":null,"currency":null,"synced_at":null})j"));
  // A JSON null becomes an empty optional and not 0, so an account without figures differs from
  // one whose balance is zero.
  EXPECT_FALSE(fresh.balance);
  EXPECT_FALSE(fresh.currency);
  EXPECT_FALSE(fresh.synchronised());
  EXPECT_FALSE(fresh.readOnly());
  const auto synced = LinkedBrokerAccount::fromRow(decodeJson(
      R"({"id":"a2","broker":"binance","is_demo":true,"access_mode":"trade","balance":1250.5,"equity":1200,
          "available":900,"profit_loss":-50.5,"currency":"USDT","synced_at":"2026-12-17T10:00:00Z"})"));
  EXPECT_TRUE(synced.synchronised());
  // Comparing the optional with a number checks both that it is set and what it holds; an empty
  // one would be unequal.
  EXPECT_EQ(synced.balance, 1250.5);
  EXPECT_EQ(synced.currency, "USDT");
  // Chart-only, unknown and the old keyless ids trade nothing.
  for (const char* row : {R"({"id":"x","broker":"bybit","access_mode":"market_data"})",
                          R"({"id":"x","broker":"bybit","access_mode":"admin"})", R"({"id":"x","broker":"bybit"})",
                          R"({"id":"u_bybit_sandbox","broker":"bybit","access_mode":"trade"})"}) {
    // Trading needs an explicit "trade": another mode or a missing one gives read-only. The last
    // row does say "trade", and its id still makes it read-only.
    EXPECT_TRUE(LinkedBrokerAccount::fromRow(decodeJson(row)).readOnly()) << row;
  }
  // Broker names are case-sensitive. The absent access_mode is not the cause, since a bybit row
  // without one is read above.
  EXPECT_THROW(LinkedBrokerAccount::fromRow(decodeJson(R"({"id":"x","broker":"Binance"})")), FormatException);
}

TEST(LinkedBrokerAccount, TheLinkedListIsInCatalogueOrderLiveFirstWithThePublicDemosWithoutRows) {
  const auto row = [](B broker, bool demo) {
    LinkedBrokerAccount a;
    a.broker = broker;
    a.isDemo = demo;
    return a;
  };
  // Four rows give three keys: the repeated Binance demo collapses, Binance's live account
  // precedes its demo, and Bybit comes last although it was passed first.
  EXPECT_EQ(linkedKeysOf({row(B::bybit, true), row(B::binance, true), row(B::binance, false), row(B::binance, true)}),
            (std::vector<BrokerEnvKey>{{B::binance, false}, {B::binance, true}, {B::bybit, true}}));
  EXPECT_EQ(linkedKeysOf({}), (std::vector<BrokerEnvKey>{{B::binance, true}, {B::bybit, true}}));
  EXPECT_EQ(linkedKeysOf({row(B::igGroup, true)}), (std::vector<BrokerEnvKey>{{B::igGroup, true}}));
  // Catalogue order outranks live-first: the Interactive Brokers demo precedes the live Tinkoff
  // account.
  EXPECT_EQ(linkedKeysOf({row(B::tinkoff, false), row(B::interactiveBrokers, true)}),
            (std::vector<BrokerEnvKey>{{B::interactiveBrokers, true}, {B::tinkoff, false}}));
  EXPECT_TRUE(isPublicDemo({B::bybit, true}));
  EXPECT_FALSE(isPublicDemo({B::bybit, false}));
  EXPECT_FALSE(isPublicDemo({B::kraken, true}));
}

TEST(BrokerCredential, RolesAreTrimmedAndAllBlankIsEmpty) {
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((BrokerCredential{" k ", "\ts\n", "  "}.trimmed()), (BrokerCredential{"k", "s", ""}));
  EXPECT_TRUE((BrokerCredential{" ", "\t", "\r\n"}.trimmed().empty()));
  EXPECT_FALSE((BrokerCredential{"", "", "x"}.trimmed().empty()));
}

}  // namespace
}  // namespace zedevid
