/*
 * Turns stored release notes, items and tags into the texts, colours and icon roles shown in a
 * given language. A text lookup builds a key, searches a fixed table and falls back to the stored
 * text when nothing matches: item ids are looked up as they stand, action labels and badges
 * trimmed and lower-cased, and headlines case-folded and searched for known phrases. The item
 * filter goes through the same localized functions, so a query matches the wording they return as
 * well as the stored one. The tables are built on first use and not changed afterwards, so the
 * functions can be called in any order.
 */
#include "app/features/whats_new/application/release_note_texts.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace zedevid {

namespace {

// Works byte by byte, which suits the English keys of the tables here; multi-byte letters need
// rnFold instead. The lambda takes unsigned char because std::tolower is undefined for negative
// values other than EOF, and a UTF-8 byte above 0x7F is negative where char is signed.
std::string rnLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Lower-cases the Cyrillic and accented Latin letters the translations use as well, so a French
// or Russian query finds its words whatever their case.
std::string rnFold(std::string_view text) {
  // Two passes: decode the UTF-8 to code points and fold each one, then encode again. Folding the
  // bytes directly would not do, because a lower-case letter can need another lead byte: "Р"
  // (U+0420) is D0 A0, while "р" (U+0440) is D1 80.
  std::u32string wide;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp = c;
    // One byte is the default and covers ASCII. A continuation byte (0x80 to 0xBF) met where a
    // lead byte is expected also lands here and is taken as a code point of its own, so malformed
    // text is folded rather than rejected.
    std::size_t n = 1;
    // The lead byte gives the sequence length, and the mask strips its length marker to leave the
    // top bits of the code point. The tests run from the highest value down because each checks
    // only a lower bound: 0xE2 would also pass the 0xC0 test.
    if (c >= 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else if (c >= 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if (c >= 0xC0) {
      n = 2;
      cp = c & 0x1F;
    }
    // Each continuation byte adds six bits. "É" is C3 89: 0x03 from the lead byte, shifted and
    // joined with 0x09, gives 0xC9. The second bound stops a sequence cut off at the end of the
    // text from reading past it; the step by n then ends the loop.
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    // In these ranges upper and lower case lie a fixed distance apart: 32 for ASCII, Latin-1 and
    // the Cyrillic letters А to Я, 80 for the Cyrillic row that holds Ё (0x401 becomes 0x451).
    // 0xD7 is left out because it is the multiplication sign, not a letter. Code points outside
    // the ranges pass unchanged.
    if (cp >= U'A' && cp <= U'Z') cp += 32;
    else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 32;
    else if (cp >= 0x410 && cp <= 0x42F) cp += 32;
    else if (cp >= 0x400 && cp <= 0x40F) cp += 80;
    wide.push_back(cp);
  }
  // Encodes with the shortest form for each code point, the reverse of the decoding above. The
  // folded "é" (0xE9) becomes 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
  std::string out;
  for (const char32_t cp : wide) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Makes the key for the action label and badge tables: " View VPS Cluster\n" becomes "view vps
// cluster". Only blanks at the two ends go, so a doubled space inside a label still prevents a
// match. Text made only of blanks gives an empty key.
std::string rnTrimmedLower(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return rnLower(text);
}

// Title and description sit in one entry so that a known item gets both from the table and never
// mixes a translated title with a stored description.
struct RnItemTexts {
  Tr title;
  Tr description;
};

// Keyed by the exact item id, case included. Each text lists English, French and Russian in that
// order, and the position alone tells the languages apart. Neighbouring literals without a comma
// between them join into one text, so a comma added or dropped there shifts the later languages.
// The map is a function-local static, so the returned reference stays valid between calls and its
// iterators can be compared across them.
const std::map<std::string, RnItemTexts, std::less<>>& rnItemTexts() {
  static const std::map<std::string, RnItemTexts, std::less<>> texts = {
      {"ibkr_integration",
       {{"Interactive Brokers (TWS / Gateway) Direct Link", "Lien direct Interactive Brokers (TWS / Gateway)",
         "Прямое подключение Interactive Brokers (TWS / Gateway)"},
        {"Execute orders directly on global equities and futures with institutional low latency routing and automated reconnect.",
         "Exécutez des ordres directement sur les actions et contrats à terme mondiaux avec un routage institutionnel à faible latence et reconnexion automatique.",
         "Исполнение ордеров на глобальных рынках акций и фьючерсов с институциональной маршрутизацией и автоподключением."}}},
      {"v1.1.0-ib-broker",
       {{"Broker Accounts Linked Through Their Own APIs", "Comptes de courtiers reliés par leurs propres API",
         "Брокерские счета через их собственные API"},
        {"Link real or demo accounts of the supported brokers through their REST and WebSocket interfaces, and trade "
         "them from the workspace.",
         "Liez des comptes réels ou de démonstration des courtiers pris en charge via leurs interfaces REST et "
         "WebSocket, et tradez-les depuis l'espace de travail.",
         "Подключайте реальные или демо-счета поддерживаемых брокеров через их интерфейсы REST и WebSocket и "
         "торгуйте ими из рабочей области."}}},
      {"dynamic_drawdown",
       {{"Dynamic Max Drawdown Guardrail", "Garde-fou dynamique de Drawdown Max", "Динамический контроль максимальной просадки"},
        {"Real-time equity trailing protection. Automatically halts active runners if portfolio drawdown exceeds your threshold.",
         "Protection en temps réel du capital avec suivi dynamique. Arrête automatiquement les robots actifs si le drawdown du portefeuille dépasse votre seuil.",
         "Защита капитала в реальном времени с трейлинг-просадкой. Автоматическая остановка раннеров при превышении порога потерь."}}},
      {"v1.1.0-dynamic-risk",
       {{"Dynamic Max Drawdown & Account Kill-Switch", "Drawdown maximal dynamique & Coupe-circuit de compte",
         "Динамический контроль максимальной просадки и аварийное отключение"},
        {"New safety guardrails automatically pause automated runners if daily loss or market slippage limits are breached.",
         "De nouveaux garde-fous de sécurité suspendent automatiquement les robots si les limites de perte quotidienne ou de glissement de marché sont dépassées.",
         "Новые защитные фильтры автоматически приостанавливают раннеры при превышении дневного лимита потерь или проскальзывания."}}},
      {"vps_failover",
       {{"Cloud VPS Cluster Auto-Failover", "Basculement automatique du cluster VPS Cloud", "Автоматическое переключение кластера VPS"},
        {"High-availability multi-region VPS monitoring. Zero-downtime switchover when an execution node experiences packet loss.",
         "Surveillance VPS multirégionale haute disponibilité. Basculement sans interruption lorsqu'un nœud subit des pertes de paquets.",
         "Мониторинг мультирегиональных VPS высокой доступности. Бесшовное переключение при потерях пакетов на узле."}}},
      {"v1.1.0-vps-failover",
       {{"Automated VPS Failover & Live Link", "Basculement VPS automatisé & Lien en direct",
         "Автоматическое переключение VPS и прямое подключение"},
        {"Direct peer-to-peer WebSocket telemetry connection to your deployed VPS instances with instant incident alerts.",
         "Connexion de télémétrie WebSocket directe d'égal à égal à vos instances VPS déployées avec alertes d'incident instantanées.",
         "Прямое соединение телеметрии WebSocket с развернутыми узлами VPS с мгновенными оповещениями об инцидентах."}}},
      {"live_websocket",
       {{"High-Frequency WebSocket Telemetry", "Télémétrie WebSocket haute fréquence", "Высокочастотная телеметрия WebSocket"},
        {"Sub-millisecond chart tick streaming and deal execution feedback directly inside the workspace view.",
         "Diffusion des ticks de graphiques sous la milliseconde et retours d'exécution des transactions directement dans l'espace de travail.",
         "Субмиллисекундный поток тиков и отчеты об исполнении сделок прямо в рабочей области."}}},
      {"v1.1.0-ws-telemetry",
       {{"Live WebSocket Prices and Candles", "Cours et bougies en direct par WebSocket",
         "Котировки и свечи в реальном времени через WebSocket"},
        {"Streaming prices and candles keep the charts, the workspace and the runners on the newest bar.",
         "Les cours et les bougies en continu gardent les graphiques, l'espace de travail et les robots sur la "
         "dernière bougie.",
         "Потоковые котировки и свечи держат графики, рабочую область и раннеры на последнем баре."}}},
      {"visual_builder",
       {{"Visual Strategy & Condition Builder", "Constructeur visuel de stratégies et conditions", "Визуальный конструктор стратегий и условий"},
        {"Compose complex algorithmic strategies using atomic conditions, mathematical indicators, and multi-timeframe rules.",
         "Composez des stratégies algorithmiques complexes à l'aide de conditions atomiques, d'indicateurs mathématiques et de règles multi-unités de temps.",
         "Создание сложных алгоритмических стратегий с помощью атомарных условий, индикаторов и мультитаймфреймовых правил."}}},
      {"v1.0.0-algo-engine",
       {{"Quantitative Strategy Engine & Forge", "Moteur de stratégie quantitative & Forge", "Модуль количественных стратегий и Vud Adava"},
        {"Build and simulate sophisticated trading algorithms using our modular rule builder and visual strategy composer.",
         "Créez et simulez des algorithmes de trading sophistiqués grâce à notre générateur de règles modulaires et notre compositeur visuel.",
         "Создавайте и тестируйте сложные торговые алгоритмы с помощью модульного конструктора правил и визуального редактора."}}},
      {"multi_broker",
       {{"Binance & Bybit Multi-Broker Gateway", "Passerelle multi-courtiers Binance & Bybit", "Шлюз мульти-брокеров Binance и Bybit"},
        {"Trade spot and perpetual futures simultaneously across tier-1 crypto venues with unified account margins.",
         "Négociez simultanément au comptant et sur contrats à terme perpétuels sur les principales plateformes crypto avec marges unifiées.",
         "Одновременная торговля на споте и бессрочных фьючерсах на ведущих криптобиржах с единой маржой."}}},
      {"security_vault",
       {{"Zero-Knowledge API Credential Vault", "Coffre-fort d'identifiants API Zero-Knowledge", "Хранилище учетных данных API с нулевым разглашением"},
        {"Bank-grade asymmetric encryption for all external API keys with strict role-based access control.",
         "Chiffrement asymétrique de niveau bancaire pour toutes les clés API externes avec contrôle d'accès basé sur les rôles.",
         "Банковское асимметричное шифрование для всех внешних ключей API со строгим ролевым контролем доступа."}}},
      {"v1.0.0-backtester",
       {{"Historical Multi-Asset Backtester", "Backtester historique multi-actifs", "Исторический мультиактивный бэктестер"},
        {"Validate your trading edge against historical candles with complete trade logs and Sharpe ratio metrics.",
         "Validez votre avantage de trading sur des bougies historiques avec journaux complets et ratio de Sharpe.",
         "Проверка торговой стратегии на исторических свечах с полными логами сделок и коэффициентом Шарпа."}}},
      {"v1.0.0-cloud-vps",
       {{"One-Click Cloud VPS Deployment", "Déploiement VPS Cloud en un clic", "Развертывание облачного VPS в один клик"},
        {"Deploy and manage autonomous strategy runners in tier-1 financial datacenters with round-the-clock uptime.",
         "Déployez et gérez des robots de stratégie autonomes dans des centres de données financiers de premier plan avec haute disponibilité.",
         "Развертывание и управление автономными раннерами стратегий в дата-центрах первого уровня с постоянным аптаймом."}}},
      {"v1.0.0-obsidian-hybrid",
       {{"Razodido Rezera Ergonomic Workspace", "Espace de travail ergonomique Razodido Rezera", "Эргономичная рабочая среда Razodido Rezera"},
        {"Dark slate panels with calibrated contrast for optimal visual comfort during extended trading sessions.",
         "Panneaux sombres avec contraste calibré pour un confort visuel optimal lors de longues sessions de trading.",
         "Темные панели с откалиброванным контрастом для максимального визуального комфорта во время длительных торговых сессий."}}},
  };
  return texts;
}

// Keys have to be trimmed and lower-case, since localizedActionLabel passes the label through
// rnTrimmedLower before the search. A key written as "Connect Broker" would never be found.
const std::map<std::string, Tr, std::less<>>& rnActionLabels() {
  static const std::map<std::string, Tr, std::less<>> labels = {
      {"connect broker", {"Connect Broker", "Connecter le courtier", "Подключить брокера"}},
      {"configure risk", {"Configure Risk", "Configurer le risque", "Настроить риск"}},
      {"view vps cluster", {"View VPS Cluster", "Voir le cluster VPS", "Узлы VPS"}},
      {"view vps nodes", {"View VPS Nodes", "Voir les nœuds VPS", "Просмотр узлов VPS"}},
      {"explore forge", {"Explore Forge", "Explorer Vud Adava", "Изучить Vud Adava"}},
      {"run backtester", {"Run Backtester", "Lancer le Backtester", "Запустить бэктестер"}},
      {"build strategy", {"Build Strategy", "Créer une stratégie", "Создать стратегию"}},
      {"manage brokers", {"Manage Brokers", "Gérer les courtiers", "Управление брокерами"}},
  };
  return labels;
}

// The keys follow the same rule as the action labels: a stored "Major Release" is looked up as
// "major release".
const std::map<std::string, Tr, std::less<>>& rnBadges() {
  static const std::map<std::string, Tr, std::less<>> texts = {
      {"latest", {"LATEST", "DERNIER", "ПОСЛЕДНЕЕ"}},
      {"major release", {"Major Release", "Mise à jour majeure", "Крупный релиз"}},
      {"platform launch", {"Platform Launch", "Lancement plateforme", "Запуск платформы"}},
      {"initial release", {"Initial Release", "Version initiale", "Первый релиз"}},
  };
  return texts;
}

// Serves the audience pill's fallback. Like rnLower it changes single bytes, so it is meant for
// plain ASCII words.
std::string rnUpper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

}  // namespace

// The label is shown text and also one of the texts that filterReleaseNoteItems searches, so a
// change of wording here changes which queries find an item.
Tr releaseNoteTagLabel(ReleaseNoteTag tag) {
  switch (tag) {
    case ReleaseNoteTag::feature: return {"NEW", "NOUVEAU", "НОВОЕ"};
    case ReleaseNoteTag::improvement: return {"IMPROVEMENT", "AMÉLIORATION", "УЛУЧШЕНИЕ"};
    case ReleaseNoteTag::broker: return {"BROKER", "COURTIER", "БРОКЕР"};
    case ReleaseNoteTag::risk: return {"RISK", "RISQUE", "РИСК"};
    case ReleaseNoteTag::fix: return {"FIX", "CORRECTIF", "ИСПРАВЛЕНИЕ"};
    case ReleaseNoteTag::vps: return {"VPS", "VPS", "VPS"};
  }
  // Reached only when the value matches none of the cases above. The colour and icon functions
  // below fall back to the improvement values too, so such a tag looks the same in all three
  // respects.
  return {"IMPROVEMENT", "AMÉLIORATION", "УЛУЧШЕНИЕ"};
}

// Returns a role rather than a colour value. A new tag needs a case here, in releaseNoteTagLabel
// and in releaseNoteTagIcon; otherwise it is presented as an improvement.
ReleaseNoteColor releaseNoteTagColor(ReleaseNoteTag tag) {
  switch (tag) {
    case ReleaseNoteTag::feature: return ReleaseNoteColor::primary;
    case ReleaseNoteTag::improvement: return ReleaseNoteColor::info;
    case ReleaseNoteTag::broker: return ReleaseNoteColor::success;
    case ReleaseNoteTag::risk: return ReleaseNoteColor::riskOrange;
    case ReleaseNoteTag::fix: return ReleaseNoteColor::muted;
    case ReleaseNoteTag::vps: return ReleaseNoteColor::tertiary;
  }
  return ReleaseNoteColor::info;
}

// Also the fallback of effectiveIcon, so an item without a usable override gets its icon from
// here.
ReleaseNoteIcon releaseNoteTagIcon(ReleaseNoteTag tag) {
  switch (tag) {
    case ReleaseNoteTag::feature: return ReleaseNoteIcon::sparkles;
    case ReleaseNoteTag::improvement: return ReleaseNoteIcon::zap;
    case ReleaseNoteTag::broker: return ReleaseNoteIcon::link;
    case ReleaseNoteTag::risk: return ReleaseNoteIcon::shieldCheck;
    case ReleaseNoteTag::fix: return ReleaseNoteIcon::wrench;
    case ReleaseNoteTag::vps: return ReleaseNoteIcon::server;
  }
  return ReleaseNoteIcon::zap;
}

ReleaseNoteIcon effectiveIcon(const ReleaseNoteItem& item) {
  // Each two-word icon is listed in both its camel-case and its hyphenated spelling. The search is
  // case-sensitive, so "Server" is not recognised although "server" is.
  static const std::map<std::string, ReleaseNoteIcon, std::less<>> overrides = {
      {"chartColumn", ReleaseNoteIcon::chartColumn},     {"chart-column", ReleaseNoteIcon::chartColumn},
      {"layoutDashboard", ReleaseNoteIcon::layoutDashboard}, {"layout-dashboard", ReleaseNoteIcon::layoutDashboard},
      {"shieldCheck", ReleaseNoteIcon::shieldCheck},     {"shield-check", ReleaseNoteIcon::shieldCheck},
      {"link", ReleaseNoteIcon::link},                   {"zap", ReleaseNoteIcon::zap},
      {"server", ReleaseNoteIcon::server},               {"sparkles", ReleaseNoteIcon::sparkles},
      {"wrench", ReleaseNoteIcon::wrench}};
  // An unknown override is ignored rather than reported: a broker item with the override "star"
  // still gets the link icon of its tag.
  if (item.iconOverride) {
    if (const auto found = overrides.find(*item.iconOverride); found != overrides.end()) return found->second;
  }
  return releaseNoteTagIcon(item.tag);
}

// A known id takes the table's text in English as well, so editing the stored title of such an
// item does not change what is returned here. The stored title comes back only for an id the table
// lacks, and then in every language.
std::string localizedTitle(const ReleaseNoteItem& item, Language language) {
  const auto found = rnItemTexts().find(item.id);
  return found != rnItemTexts().end() ? found->second.title.str(language) : item.title;
}

// Follows the same id rule as the title: for a known id the stored description is passed over, in
// English too.
std::string localizedDescription(const ReleaseNoteItem& item, Language language) {
  const auto found = rnItemTexts().find(item.id);
  return found != rnItemTexts().end() ? found->second.description.str(language) : item.description;
}

std::optional<std::string> localizedActionLabel(const ReleaseNoteItem& item, Language language) {
  if (!item.actionLabel) return std::nullopt;
  const auto found = rnActionLabels().find(rnTrimmedLower(*item.actionLabel));
  // The normalised text serves only as the key. An unknown label is returned as stored, with its
  // own case and blanks.
  return found != rnActionLabels().end() ? found->second.str(language) : *item.actionLabel;
}

// An absent badge stays absent, while an unknown one is shown as stored: "Latest" in French gives
// "DERNIER", and "Hotfix" stays "Hotfix" in every language.
std::optional<std::string> localizedBadge(const ReleaseNote& note, Language language) {
  if (!note.badge()) return std::nullopt;
  const auto found = rnBadges().find(rnTrimmedLower(*note.badge()));
  return found != rnBadges().end() ? found->second.str(language) : *note.badge();
}

std::string localizedTitle(const ReleaseNote& note, Language language) {
  // Folded with rnFold and not rnLower because the phrases below include accented and Cyrillic
  // letters. The phrases have to be written in lower case themselves, since only the title is
  // folded.
  const std::string title = rnFold(note.title());
  const auto has = [&title](std::initializer_list<std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) { return title.find(key) != std::string::npos; });
  };
  // A phrase in any of the three languages is enough, whichever language is asked for: a note
  // stored with the French headline is still returned in Russian when Russian is requested. The
  // phrase may stand anywhere in the title.
  if (has({"brokers direct connectivity", "connectivité directe des courtiers", "прямое подключение брокеров"})) {
    return Tr{"Brokers Direct Connectivity & Advanced Risk Controls",
              "Connectivité directe des courtiers & Contrôles avancés des risques",
              "Прямое подключение брокеров и расширенный контроль рисков"}
        .str(language);
  }
  if (has({"welcome to zedevid", "bienvenue sur la plateforme", "добро пожаловать на институциональную"})) {
    return Tr{"Welcome to Zedevid Institutional Platform", "Bienvenue sur la plateforme institutionnelle Zedevid",
              "Добро пожаловать на институциональную платформу Zedevid"}
        .str(language);
  }
  // The version is consulted only after the headline phrases, so a 1.1.0 note whose title contains
  // "Welcome to Zedevid" gets the welcome text, not this one. The comparison is exact: "1.1.1" or
  // "1.1.0+5" does not match and falls through to the stored title.
  if (note.version() == "1.1.0") {
    return Tr{"Interactive Brokers, Dynamic Drawdown & Live WebSocket", "Interactive Brokers, Drawdown Dynamique & WebSocket en Direct",
              "Interactive Brokers, динамическая просадка и live-WebSocket"}
        .str(language);
  }
  if (note.version() == "1.0.0") {
    return Tr{"Zedevid Institutional Platform Launch", "Lancement de la plateforme institutionnelle Zedevid",
              "Запуск институциональной платформы Zedevid"}
        .str(language);
  }
  return note.title();
}

std::optional<AudiencePill> audiencePill(const ReleaseNoteItem& item, Language language) {
  // Compared before any trimming or lower-casing, so only the exact text "all" suppresses the
  // pill; "All" goes on to the fallback and yields a pill reading "ALL".
  if (item.audience == "all") return std::nullopt;
  const std::string key = rnTrimmedLower(item.audience);
  if (key == "institutional") {
    return AudiencePill{Tr{"INSTITUTIONAL", "INSTITUTIONNEL", "ИНСТИТУЦИОНАЛЬНЫЙ"}.str(language), ReleaseNoteColor::info};
  }
  if (key == "beta") return AudiencePill{Tr{"BETA", "BÊTA", "БЕТА"}.str(language), ReleaseNoteColor::tertiary};
  // Any other audience still gets a pill, upper-cased from the stored text and not from the key:
  // "pro" becomes "PRO" with the secondary colour, in every language.
  return AudiencePill{rnUpper(item.audience), ReleaseNoteColor::secondary};
}

std::vector<ReleaseNoteItem> filterReleaseNoteItems(const std::vector<ReleaseNoteItem>& items, Language language,
                                                    const std::string& query, std::optional<ReleaseNoteTag> tag) {
  // Folded once before the loop; each searched text is folded in the same way below, so the case
  // on either side does not matter. The query is not trimmed, so blanks in it take part in the
  // match.
  const std::string wanted = rnFold(query);
  std::vector<ReleaseNoteItem> kept;
  for (const ReleaseNoteItem& item : items) {
    // The tag and the query both have to match. Without a tag this test passes every item, and
    // with an empty query the tag alone decides.
    if (tag && item.tag != *tag) continue;
    if (!wanted.empty()) {
      // The stored texts are searched next to the translated ones, so an English query can still
      // find an item while the screen is in Russian. With Russian chosen, "ПРОСАДК" folds to
      // "просадк" and finds the item "dynamic_drawdown" through its translated title. The texts
      // stay separate, so a match cannot begin in the title and end in the description.
      const std::string haystacks[] = {item.title,
                                       item.description,
                                       localizedTitle(item, language),
                                       localizedDescription(item, language),
                                       releaseNoteTagLabel(item.tag).str(language),
                                       std::string(releaseNoteTagName(item.tag))};
      const bool found = std::any_of(std::begin(haystacks), std::end(haystacks),
                                     [&](const std::string& text) { return rnFold(text).find(wanted) != std::string::npos; });
      if (!found) continue;
    }
    // Items are copied in their original order, and the input list stays untouched.
    kept.push_back(item);
  }
  return kept;
}

}  // namespace zedevid
