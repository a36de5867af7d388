/*
 * Builds the texts and switches with which the connection form asks one broker for its credential.
 * A constant table holds one row per broker: three input slots, help page, note and setup steps; a
 * second table translates the English labels. configure() first fills in generic defaults, then
 * finds the broker's row, lets its values replace them and sends labels through the translation
 * table. Row hints, notes and steps are copied as the table has them, in English, whatever the
 * language. No state changes between calls, so the result depends on the arguments alone.
 */
#include "app/features/brokers/domain/broker_field_config.h"

#include <array>

namespace zedevid {
namespace {

using B = SupportedBroker;
using FieldIcon = BrokerFieldIcon;

// A field the broker shows; `label` null for a field it does not.
struct BrokerFieldRow {
  // An empty {} in the table leaves this null, and configure() then keeps the input hidden. That
  // test exists for the password and API key slots only: the identifier's label is read
  // unconditionally, so a row must give one there.
  const char* label = nullptr;
  // Copied into a std::string as soon as the field is shown, which a null pointer would break. A
  // slot with a label therefore needs a hint as well.
  const char* hint = nullptr;
  // Decides both the hidden echo and the show/hide toggle of the password and API key inputs. In
  // the identifier slot it has no effect, because configure() does not read it there.
  bool masked = false;
  // An enumerator rather than a glyph, so the table stays free of drawing details.
  FieldIcon icon = FieldIcon::key;
};

// An aggregate filled by position. The three slots share one type, so swapping two of them in a
// row still compiles and sends a value in the wrong role. The slot names are roles, not the
// brokers' own words: for OKX the identifier holds the API key, the password slot the secret key
// and the API key slot the passphrase.
struct BrokerRow {
  B broker;
  BrokerFieldRow identifier;
  BrokerFieldRow password;
  BrokerFieldRow apiKey;
  // Must not be null, since configure() turns it into a std::string. Only the first placeholder is
  // replaced, so an address can carry one at most.
  const char* url;  // "{lang}" stands for the language segment
  // Null for a broker without a note; setupNote then stays empty and the guide leaves that
  // paragraph out.
  const char* note;
  // Five is the longest guide the table can hold; a sixth step needs a larger array. Shorter
  // guides fill the rest with nullptr, which configure() skips.
  std::array<const char*, 5> steps;
};

// IG is the one broker whose fallback segment is "uk" instead of "en". With the code "fr" the
// placeholder becomes "fr"; with "ja" it becomes "uk".
constexpr const char* kIgHelpUrl = "https://www.ig.com/{lang}/myig/settings/api-keys";

// The brokers' fields, help pages and setup guides.
const std::array<BrokerRow, 21> kBrokerRows{{
    {B::interactiveBrokers, {"Username", "Enter IBKR username", false, FieldIcon::person},
     {"Password", "Enter IBKR password", true, FieldIcon::lock}, {},
     "https://www.interactivebrokers.com/en/trading/ibgateway-stable.php",
     "IBKR requires IB Gateway or TWS running locally or on your server.",
     {"Download and install IB Gateway (or TWS) from the official Interactive Brokers website.",
      "Launch IB Gateway and log in with your IBKR credentials (select Paper or Live).",
      "Open Settings ➔ API ➔ Settings: check \"Enable ActiveX and Socket Clients\".",
      "Set Socket Port to 4002 (Paper) or 4001 (Live), and add 127.0.0.1 to Trusted IP Addresses.",
      "Uncheck \"Read-Only API\" if you wish to allow automated trading."}},
    {B::binance, {"API Key", "Enter Binance API Key", false, FieldIcon::key}, {"API Secret", "Enter Binance API Secret", true, FieldIcon::lock},
     {}, "https://www.binance.com/{lang}/my/settings/api-management",
     "Binance only displays your Secret Key once upon creation. Save it immediately.",
     {"Log in to Binance and click your profile icon (top right) ➔ API Management.",
      "Click \"Create API\" ➔ choose \"System generated (HMAC)\".",
      "Name your key (e.g. \"Zedevid\") and pass the 2FA security check.",
      "Under API restrictions, check \"Enable Reading\" and \"Enable Spot & Margin Trading\". DO NOT check \"Enable Withdrawals\".",
      "Copy your API Key and Secret Key and paste them into the form below."}},
    {B::igGroup, {"IG Username", "Enter your IG Group username", false, FieldIcon::person},
     {"IG Password", "Enter your IG Group password", true, FieldIcon::lock},
     {"API Key", "Enter your application API key", false, FieldIcon::key}, kIgHelpUrl,
     "IG requires your account username and password alongside the application key for REST and Lightstreamer streaming.",
     {"Log in to your IG account at www.ig.com and open the \"My IG\" dashboard.", "Navigate to Settings ➔ API keys.",
      "Click \"Generate new key\", enter an Application Name (e.g. \"Zedevid\"), and set status to Active.",
      "Copy your generated Application Key.",
      "Enter your IG Username, IG Password, and the Application Key in the fields below."}},
    {B::coinbasePro, {"API Key", "Enter Coinbase API Key", false, FieldIcon::key},
     {"API Secret", "Enter Coinbase API Secret", true, FieldIcon::lock}, {}, "https://portal.cdp.coinbase.com/access/api", nullptr,
     {"Visit the Coinbase Developer Platform (portal.cdp.coinbase.com).", "Create a new API Key with trading permissions.",
      "Copy the API Key Name and the Private Key PEM.", "Paste them into the fields below.", nullptr}},
    {B::alpaca, {"API Key ID", "Enter Alpaca Key ID", false, FieldIcon::key}, {"Secret Key", "Enter Alpaca Secret Key", true, FieldIcon::lock},
     {}, "https://app.alpaca.markets/", "Ensure your toggle in Zedevid matches Paper vs. Live on Alpaca.",
     {"Log in to the Alpaca dashboard (app.alpaca.markets).", "Toggle to \"Paper Trading\" or \"Live Trading\" as appropriate.",
      "On the dashboard right side, look for \"API Keys\" ➔ click \"Generate API Key\".",
      "Copy the \"API Key ID\" (it starts with PK for paper keys and AK for live keys).",
      "Copy the \"Secret Key\" immediately and paste both into Zedevid."}},
    {B::tradier, {"Access Token", "Enter Tradier Access Token", false, FieldIcon::token}, {}, {}, "https://web.tradier.com/user/api",
     "Tradier only requires a single personal Access Token. No password or secret is needed.",
     {"Log in to your Tradier dashboard at web.tradier.com.",
      "Navigate to Settings (gear icon) ➔ select \"API Access\" (or click the button above).",
      "Under \"API Access Token\", copy your Personal Access Token (or click \"Generate Token\" if not created).",
      "Paste the Access Token below. Tradier uses this single unified token for both market data and automated order routing.",
      nullptr}},
    {B::oanda, {"Account ID", "Enter OANDA Account ID", false, FieldIcon::account},
     {"Access Token", "Enter OANDA Personal Access Token", true, FieldIcon::token}, {}, "https://hub.oanda.com/",
     "OANDA connects via the v20 REST API using your Account ID and personal Access Token.",
     {"Log in to the OANDA Hub (hub.oanda.com).",
      "Go to \"Manage API Access\" and click \"Generate\" to create a Personal Access Token.",
      "Copy your Account ID from your account overview (format: xxx-xxx-xxxxxxx-xxx).",
      "Paste both your Account ID and Access Token below.", nullptr}},
    {B::tradovate, {"Username", "Enter Tradovate Username", false, FieldIcon::person},
     {"Password", "Enter Tradovate Password", true, FieldIcon::lock}, {}, "https://trader.tradovate.com/", nullptr,
     {"Log in to Tradovate Trader.", "Enter your Tradovate Username and Password.", nullptr, nullptr, nullptr}},
    {B::saxoBank, {"App Key", "Enter Saxo App Key", false, FieldIcon::key}, {"App Secret", "Enter Saxo App Secret", true, FieldIcon::lock}, {},
     "https://www.developer.saxo/", nullptr,
     {"Log in to the Saxo Developer Portal (www.developer.saxo).",
      "Register an application to receive your App Key (Client ID) and App Secret.", "Paste them into the fields below.",
      nullptr, nullptr}},
    {B::ctrader, {"Account ID", "Enter cTrader Account ID", false, FieldIcon::account},
     {"Password / Token", "Enter cTrader Password or Access Token", true, FieldIcon::token}, {}, "https://openapi.ctrader.com/",
     nullptr,
     {"Visit the cTrader Open API portal (openapi.ctrader.com).", "Authorize your trading account and generate an API Token.",
      "Enter your Account ID and the generated Access Token below.", nullptr, nullptr}},
    {B::kraken, {"API Key", "Enter Kraken API Key", false, FieldIcon::key}, {"API Secret", "Enter Kraken API Secret", true, FieldIcon::lock}, {},
     "https://www.kraken.com/u/security/api", "Kraken calls the API secret \"Private Key\".",
     {"Log in to Kraken and click your profile (top right) ➔ Security ➔ API.",
      "Click \"Add key\" and set a description (e.g. \"Zedevid\").",
      "Under Key Permissions: Check \"Query Funds\", \"Query open orders & trades\", and \"Create and modify orders\". NEVER check \"Withdraw funds\".",
      "Click \"Generate key\" ➔ copy the API Key and Private Key (API Secret).", "Paste both keys into the form below."}},
    {B::bybit, {"API Key", "Enter Bybit API Key", false, FieldIcon::key}, {"API Secret", "Enter Bybit API Secret", true, FieldIcon::lock}, {},
     "https://www.bybit.com/app/user/api-management",
     "Bybit Unified Trading accounts allow spot and derivatives execution with one API pair.",
     {"Log in to Bybit and click your profile avatar ➔ select \"API Management\".",
      "Click \"Create New Key\" ➔ choose \"System-generated API Keys\".",
      "Set Key Usage to \"API Transaction\" and enter a key name (e.g. \"Zedevid\").",
      "Under Permissions, select \"Read-Write\" and check \"Unified Trading\" (Orders & Positions). NEVER check \"Withdrawals\" or \"Assets Transfer\".",
      "Copy the API Key and API Secret into the fields below."}},
    {B::okx, {"API Key", "Enter OKX API Key", false, FieldIcon::key}, {"Secret Key", "Enter OKX Secret Key", true, FieldIcon::lock},
     {"Passphrase", "Enter OKX API Passphrase", true, FieldIcon::passphrase}, "https://www.okx.com/account/my-api",
     "OKX requires three credentials: API Key, Secret Key, and the custom Passphrase you chose.",
     {"Log in to OKX ➔ click your Profile ➔ API Keys.", "Click \"Create V5 API Key\".",
      "Choose an API name and enter a custom Passphrase (keep this passphrase, you must enter it below).",
      "Under Permissions, select \"Trade\" (and \"Read\"). NEVER select \"Withdraw\".",
      "Complete 2FA, then copy your API Key, Secret Key, and enter your Passphrase."}},
    {B::deribit, {"Client ID", "Enter Deribit Client ID", false, FieldIcon::key},
     {"Client Secret", "Enter Deribit Client Secret", true, FieldIcon::lock}, {}, "https://www.deribit.com/account/BTC/api", nullptr,
     {"Log in to Deribit ➔ Account ➔ API.",
      "Click \"Add new key\" and grant \"trade:read_write\" permission. Never grant withdrawal.",
      "Copy Client ID and Client Secret into the form below.", nullptr, nullptr}},
    {B::kucoin, {"API Key", "Enter KuCoin API Key", false, FieldIcon::key}, {"API Secret", "Enter KuCoin API Secret", true, FieldIcon::lock},
     {"Passphrase", "Enter KuCoin API Passphrase", true, FieldIcon::passphrase}, "https://www.kucoin.com/{lang}/account/api",
     "KuCoin requires your API Key, API Secret, and the Passphrase you specified.",
     {"Log in to KuCoin ➔ Profile ➔ API Management.", "Click \"Create API\" ➔ select \"Spot / Futures Trading\".",
      "Enter an API Name and create an API Passphrase (save this passphrase to type below).",
      "Under Permissions, check \"General\" and \"Trade\". DO NOT check \"Transfer\" or \"Withdrawal\".",
      "Complete 2FA ➔ copy your API Key, API Secret, and enter your Passphrase below."}},
    {B::fxcm, {"Access Token", "Enter FXCM Access Token", false, FieldIcon::token}, {}, {}, "https://tradingstation.fxcm.com/",
     "FXCM uses a single personal Access Token.",
     {"Log in to FXCM Trading Station Web (tradingstation.fxcm.com).", "Go to Account Settings ➔ API Management.",
      "Generate your Trading Station Access Token and paste it below.", nullptr, nullptr}},
    {B::zerodha, {"Kite Request Token", "Enter Kite Request Token (or paste Access Token here)", false, FieldIcon::token},
     {"Kite API Secret", "Enter Kite API Secret", true, FieldIcon::lock}, {"Kite API Key", "Enter Kite API Key", false, FieldIcon::key},
     "https://developers.kite.trade/", nullptr,
     {"Log in to the Kite Connect Developer Portal (developers.kite.trade).",
      "Create a Kite Connect app to get your Kite API Key and API Secret.",
      "Complete login redirect flow to obtain your daily Request Token.", nullptr, nullptr}},
    {B::rithmic, {"Username", "Enter Rithmic Username", false, FieldIcon::person}, {"Password", "Enter Rithmic Password", true, FieldIcon::lock},
     {"Account ID | System Name", "Format: accountId | systemName", false, FieldIcon::account},
     "https://rtraderpro.rithmic.com/rtraderpro-web/", nullptr,
     {"Accept all market data agreements on the Rithmic paper-trading agreements page (rtraderpro.rithmic.com).",
      "Enter your Rithmic Username, Password, and Account ID | System Name (e.g. \"Paper Trading\").", nullptr, nullptr,
      nullptr}},
    {B::cqg, {"Username", "Enter CQG Username", false, FieldIcon::person}, {"Password", "Enter CQG Password", true, FieldIcon::lock},
     {"Client ID", "Enter CQG Client ID", false, FieldIcon::key}, "https://cqgdesktop.com/", nullptr,
     {"Log in to CQG Desktop.", "Enter your CQG Username, Password, and Client ID below.", nullptr, nullptr, nullptr}},
    {B::futuMoomoo, {"FutuOpenD Host", "e.g. 127.0.0.1", false, FieldIcon::host}, {"FutuOpenD Port", "e.g. 11111", false, FieldIcon::port},
     {"Account ID", "Enter Futu Account ID", false, FieldIcon::account}, "https://www.moomoo.com/download/OpenAPI", nullptr,
     {"Download and start FutuOpenD from the official Futu / Moomoo site.", "Log in to FutuOpenD with your broker account.",
      "Enter the FutuOpenD Host IP (default: 127.0.0.1), Port (default: 11111), and your Account ID.", nullptr, nullptr}},
    {B::tinkoff, {"T-Bank API Token (t.XXXXXXXX)", "t.XXXXXXXX...", false, FieldIcon::token},
     {"Account ID (Optional)", "Leave empty to use primary account", false, FieldIcon::account}, {},
     "https://www.tbank.ru/invest/settings/api/", "T-Bank supports full Sandbox mode without risk to real funds.",
     {"Log in to T-Bank Invest Web (www.tbank.ru/invest/settings/api/).", "Go to Settings ➔ T-Invest OpenAPI Tokens.",
      "Generate a token (Sandbox token for testing or Read/Trade token for real execution).",
      "Paste the token, which starts with \"t.\", below.", nullptr}},
}};

// The labels the program's text sets translate; the others (brand words, T-Bank's and Futu's)
// read the same in every language.
struct BrokerLabelTr {
  // Compared for exact equality, so case, spaces and punctuation count: "API Key" does not match
  // "API Key ID", and each has its own entry. A label reworded in the broker table but not here
  // silently falls back to English.
  std::string_view en;
  Tr tr;
};
// The texts stand in the order English, French, Russian. The last three entries are not field
// labels but captions of the help link, which configure() looks up through the same function. The
// size is part of the type, so adding an entry means raising 19 as well, or the initialiser does
// not compile.
constexpr std::array<BrokerLabelTr, 19> kBrokerLabels{{
    {"Username", {"Username", "Nom d'utilisateur", "Имя пользователя"}},
    {"Password", {"Password", "Mot de passe", "Пароль"}},
    {"API Key", {"API Key", "Clé API", "API-ключ"}},
    {"API Secret", {"API Secret", "Secret API", "Секрет API"}},
    {"Secret Key", {"Secret Key", "Clé secrète", "Секретный ключ"}},
    {"API Key ID", {"API Key ID", "ID de clé API", "ID API-ключа"}},
    {"Access Token", {"Access Token", "Jeton d'accès", "Токен доступа"}},
    {"Account ID", {"Account ID", "ID du compte", "ID счёта"}},
    {"Passphrase", {"Passphrase", "Phrase secrète", "Кодовая фраза"}},
    {"Client ID", {"Client ID", "ID client", "ID клиента"}},
    {"Client Secret", {"Client Secret", "Secret client", "Секрет клиента"}},
    {"App Key", {"App Key", "Clé d'application", "Ключ приложения"}},
    {"App Secret", {"App Secret", "Secret d'application", "Секрет приложения"}},
    {"IG Username", {"IG Username", "Nom d'utilisateur IG", "Имя пользователя IG"}},
    {"IG Password", {"IG Password", "Mot de passe IG", "Пароль IG"}},
    {"Password / Token", {"Password / Token", "Mot de passe / Jeton", "Пароль / Токен"}},
    {"Download IB Gateway (Stable)", {"Download IB Gateway (Stable)", "Télécharger IB Gateway (Stable)", "Скачать IB Gateway (Stable)"}},
    {"Get API Keys & Documentation", {"Get API Keys & Documentation", "Obtenir les clés API et la documentation", "Получить API-ключи и документацию"}},
    {"Sign Rithmic Agreements", {"Sign Rithmic Agreements", "Signer les accords Rithmic", "Подписать соглашения Rithmic"}},
}};

// Searches the table from the top and returns the first match in the wanted language. Two help
// captions are compared separately after it, and text found in neither place comes back unchanged.
// The argument must not be null, because it is compared as a string view and may be returned as a
// std::string.
std::string localizedBrokerLabel(const char* english, Language language) {
  for (const auto& l : kBrokerLabels) {
    if (l.en == english) return l.tr.str(language);
  }
  // This caption and the next one are handled outside the table, yet follow the same rule: the
  // literal has to equal the one configure() chooses for that broker, letter for letter, or the
  // link stays English in every language.
  if (std::string_view(english) == "Log in to CQG Desktop") {
    return Tr{"Log in to CQG Desktop", "Se connecter à CQG Desktop", "Войти в CQG Desktop"}.str(language);
  }
  // Reached for the Futu / Moomoo help link only, as no row of the broker table uses this text as
  // a label.
  if (std::string_view(english) == "Download FutuOpenD Gateway") {
    return Tr{"Download FutuOpenD Gateway", "Télécharger la passerelle FutuOpenD", "Скачать шлюз FutuOpenD"}.str(language);
  }
  // Labels without a translation end here by design of the table: "Kite API Secret" or "FutuOpenD
  // Host" reads the same in English, French and Russian.
  return english;
}

// Takes the address by value, so the constant in the table is never touched and the edited copy is
// handed back.
std::string withLanguageSegment(std::string url, std::string_view segment) {
  const auto at = url.find("{lang}");
  // 6 is the length of "{lang}". An address without the placeholder, such as Kraken's, passes
  // through unchanged, so the caller need not know which brokers have localised pages.
  if (at != std::string::npos) url.replace(at, 6, segment);
  return url;
}

}  // namespace

// Works in two passes: defaults that need no table row, then the values of the matching row. For a
// broker without a row the result still has a name, a help caption and generic password and API
// key texts, but an empty identifier label and help address, no steps, and both optional inputs
// hidden.
BrokerFieldConfig BrokerFieldConfig::configure(SupportedBroker broker, Language language, std::string_view languageCode) {
  BrokerFieldConfig c;
  // These four defaults survive only where the row leaves the slot empty, and there the matching
  // show flag is false too. Unlike the row hints, they are translated.
  c.passwordLabel = Tr{"Password", "Mot de passe", "Пароль"}.str(language);
  c.passwordHint = Tr{"Enter password", "Saisissez le mot de passe", "Введите пароль"}.str(language);
  c.apiKeyLabel = Tr{"API Key", "Clé API", "API-ключ"}.str(language);
  c.apiKeyHint = Tr{"Enter API Key", "Saisissez la clé API", "Введите API-ключ"}.str(language);
  // This broker is shown under both of its brand names; the others take the name from the shared
  // broker list.
  c.brokerName = broker == B::futuMoomoo ? "Futu / Moomoo" : std::string(displayName(broker));
  // Chosen in English because the text serves as the lookup key for the translation below. Brokers
  // whose first step is a download, an agreement or a login get a caption of their own; the rest
  // share the general one.
  const char* help = broker == B::interactiveBrokers ? "Download IB Gateway (Stable)"
                     : broker == B::rithmic          ? "Sign Rithmic Agreements"
                     : broker == B::cqg              ? "Log in to CQG Desktop"
                     : broker == B::futuMoomoo       ? "Download FutuOpenD Gateway"
                                                     : "Get API Keys & Documentation";
  c.helpLinkLabel = localizedBrokerLabel(help, language);
  // The loop does not stop at the match, so each broker must have a single row. With a second one,
  // the later labels would replace the earlier ones while its steps were appended to the first
  // guide.
  for (const BrokerRow& row : kBrokerRows) {
    if (row.broker != broker) continue;
    // No null test here: the identifier is the input that each broker has, even one that needs a
    // single token, such as Tradier or FXCM.
    c.identifierLabel = localizedBrokerLabel(row.identifier.label, language);
    c.identifierHint = row.identifier.hint;
    c.identifierIcon = row.identifier.icon;
    // Tradier leaves this slot empty, so showPassword stays false and the form builds no second
    // input. Binance fills it with the API secret.
    if (row.password.label != nullptr) {
      c.showPassword = true;
      c.passwordLabel = localizedBrokerLabel(row.password.label, language);
      c.passwordHint = row.password.hint;
      c.passwordIcon = row.password.icon;
      // One table flag sets both values, so a hidden input can always be revealed and a plain one
      // has no toggle. Futu puts its port in this slot unmasked, which gives false for both.
      c.obscurePassword = c.passwordVisibilityToggle = row.password.masked;
    }
    // The third input, handled like the second. OKX stores its passphrase here, masked and with a
    // toggle; Zerodha stores the Kite API key here, shown in plain text.
    if (row.apiKey.label != nullptr) {
      c.showApiKey = true;
      c.apiKeyLabel = localizedBrokerLabel(row.apiKey.label, language);
      c.apiKeyHint = row.apiKey.hint;
      c.apiKeyIcon = row.apiKey.icon;
      c.obscureApiKey = c.apiKeyVisibilityToggle = row.apiKey.masked;
    }
    // Only these four codes are put into an address, and the comparison is exact: "fr" matches,
    // "fr-FR" or "FR" does not. Note that this follows the system's language code, not the
    // language of the labels, so a Russian interface on a German system opens the "de" page.
    const bool segmented = languageCode == "fr" || languageCode == "de" || languageCode == "es" || languageCode == "it";
    // With the code "ru", Binance gets the "en" segment and IG gets "uk". Addresses without a
    // placeholder ignore the chosen segment.
    c.helpUrl = withLanguageSegment(row.url, segmented ? languageCode : (broker == B::igGroup ? "uk" : "en"));
    // Has to follow the general assignment, which would otherwise overwrite the Chinese page with
    // the table's address.
    if (broker == B::futuMoomoo && languageCode == "zh") c.helpUrl = "https://www.futunn.com/download/OpenAPI";
    // Dropping the empty slots here lets the guide number its steps without gaps. CQG has two
    // texts and three nulls, so setupSteps ends up with two entries.
    for (const char* step : row.steps) {
      if (step != nullptr) c.setupSteps.emplace_back(step);
    }
    // Left unset rather than set to an empty text, because the guide tests for presence. Coinbase,
    // for instance, has no note.
    if (row.note != nullptr) c.setupNote = row.note;
  }
  return c;
}

}  // namespace zedevid
