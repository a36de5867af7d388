/*
 * Keeps the wording of the broker screens as compile-time constants, with the three strings of a
 * Tr in the fixed order English, French, Russian. The order is purely positional: two strings
 * swapped by mistake still compile and show up in the wrong language. Sentences built around a
 * broker's name or an error reason are cut into pieces that carry their own spaces and
 * punctuation, so callers join them without adding any. Two tables close the namespace: the
 * numbered sections of the risk disclosure, and the broker descriptions, which are looked up by
 * broker and hold French and Russian only.
 */
#pragma once

// The texts of the broker connection screens in English, French and Russian.

#include "app/core/l10n/language.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid::brokers_texts {

// The integration screen.
inline constexpr Tr kTopBar{"Broker Connections", "Connexions courtiers", "Подключения брокеров"};
// Heading of the linked accounts, with kConnectedText as the sentence under it; kNewTitle and
// kNewText are the same pair for the catalogue. Keep the two pairs apart when rewording, since one
// speaks of accounts already linked and the other of brokers still to choose.
inline constexpr Tr kConnectedTitle{"Connected Brokerages", "Courtiers connectés", "Подключённые брокеры"};
inline constexpr Tr kConnectedText{"Manage your linked accounts and live trading sessions.",
                                   "Gérez vos comptes liés et vos sessions de trading réel.",
                                   "Управляйте привязанными счетами и сессиями реальной торговли."};
inline constexpr Tr kNewTitle{"Connect a New Broker", "Connecter un nouveau courtier", "Подключить нового брокера"};
inline constexpr Tr kNewText{"Choose from our supported integration partners to connect your portfolio.",
                             "Choisissez parmi nos partenaires d'intégration pour connecter votre portefeuille.",
                             "Выберите одного из поддерживаемых партнёров, чтобы подключить портфель."};
inline constexpr Tr kEmptyTitle{"No Brokerages Connected", "Aucun courtier connecté", "Нет подключённых брокеров"};
// The sentence points to "the options below" in the three languages, so it reads correctly only
// while the catalogue stands underneath it. Moving the catalogue means rewording this text too.
inline constexpr Tr kEmptyText{
    "Link a brokerage account from the options below to import accounts, view balances, and activate algorithmic trading.",
    "Liez un compte de courtage parmi les options ci-dessous pour importer vos comptes, voir vos soldes et activer le trading algorithmique.",
    "Привяжите брокерский счёт из вариантов ниже, чтобы импортировать счета, видеть балансы и включить алгоритмическую торговлю."};
// Tells the user that a program must run beside the broker's API. The descriptions of
// interactiveBrokers and futuMoomoo at the end of kBrokerDescriptions name such programs: IB
// Gateway or TWS, and FutuOpenD.
inline constexpr Tr kGatewayRequired{"Gateway required", "Passerelle requise", "Нужен шлюз"};
inline constexpr Tr kBack{"Back", "Retour", "Назад"};

// The dashboard's section of linked accounts.
inline constexpr Tr kLinkedTitle{"Linked Broker Accounts", "Comptes courtiers liés", "Привязанные брокерские счета"};
// Close in meaning to kConnectBroker, yet a separate constant: this one speaks of adding a further
// broker, while kConnectBroker goes with the invitation in kConnectCardText. Merging them would
// lose that difference in the translations as well.
inline constexpr Tr kLinkNew{"Link New Broker", "Lier un nouveau courtier", "Привязать нового брокера"};
inline constexpr Tr kConnectCardText{"Link your broker account to view live data.",
                                     "Liez votre compte de courtage pour voir les données en direct.",
                                     "Привяжите брокерский счёт, чтобы видеть данные в реальном времени."};
inline constexpr Tr kConnectBroker{"Connect Broker", "Connecter un courtier", "Подключить брокера"};

// The account cards.
inline constexpr Tr kDemo{"DEMO", "DÉMO", "ДЕМО"};
// The capitals are typed into the strings, accents included ("DÉMO", "RÉEL"), so no upper-casing
// is needed at display time. A byte-wise upper-casing would leave é and the Cyrillic letters
// unchanged.
inline constexpr Tr kLive{"LIVE", "RÉEL", "РЕАЛЬНЫЙ"};
inline constexpr Tr kMarketData{"MARKET DATA", "DONNÉES MARCHÉ", "ДАННЫЕ РЫНКА"};
// Describes what works without a key, so it suits an account linked through kChartOnly. It
// promises analysis and backtests but no trading, which agrees with kChartOnlyText; change the two
// together.
inline constexpr Tr kReadOnlyNote{"24/7 Live Feed (BTC, ETH...) • Analysis & Backtest without key required",
                                  "Flux en direct 24/7 (BTC, ETH...) • Analyse et backtest sans clé",
                                  "Поток 24/7 (BTC, ETH...) • Анализ и бэктест без ключа"};
inline constexpr Tr kMarket{"MARKET", "MARCHÉ", "РЫНОК"};
// Not to be confused with kAvailable: this is the heading for when a service can be used, whereas
// kAvailable names an amount of money beside balance and equity.
inline constexpr Tr kAvailability{"AVAILABILITY", "DISPONIBILITÉ", "ДОСТУПНОСТЬ"};
inline constexpr Tr kExecution{"EXECUTION", "EXÉCUTION", "ИСПОЛНЕНИЕ"};
inline constexpr Tr kHistory{"HISTORY", "HISTORIQUE", "ИСТОРИЯ"};
// "Live" here means a running stream, hence "EN DIRECT" and "ОНЛАЙН". In kLive it means trading
// with real money, hence "RÉEL" and "РЕАЛЬНЫЙ". The English word is the same, but the translations
// can't be exchanged.
inline constexpr Tr kLive247{"24/7 LIVE", "24/7 EN DIRECT", "24/7 ОНЛАЙН"};
inline constexpr Tr kFree{"FREE", "GRATUIT", "БЕСПЛАТНО"};
// Balance, equity and available funds are three different amounts, since open positions move
// equity away from the balance and tie up part of the funds. Where a figure is still unknown,
// kNotSynchronised takes its place, so that it isn't mistaken for a real zero.
inline constexpr Tr kBalance{"BALANCE", "SOLDE", "БАЛАНС"};
inline constexpr Tr kEquity{"EQUITY", "CAPITAUX", "КАПИТАЛ"};
inline constexpr Tr kAvailable{"AVAILABLE", "DISPONIBLE", "ДОСТУПНО"};
// A figure no broker has reported yet.
inline constexpr Tr kNotSynchronised{"Not synchronised", "Non synchronisé", "Не синхронизировано"};
inline constexpr Tr kSameWindow{"Same Window", "Même fenêtre", "В этом окне"};
// A new window can be refused by the host: BrokersNavigation::openWindow reports that through its
// failed callback, and kOpenWindowFailed is the opening for such a reason.
inline constexpr Tr kNewWindow{"New Window", "Nouvelle fenêtre", "Новое окно"};
inline constexpr Tr kConnectionLost{"Connection Lost", "Connexion perdue", "Соединение потеряно"};
// The broker's name goes between this piece and kLostB. With "Kraken" the English reads "We lost
// connection to your Kraken account. This usually happens...", and the French "...la connexion à
// votre compte Kraken. Cela se produit...". French and Russian put the word for account before the
// name, so it sits in this piece there and in kLostB in English.
inline constexpr Tr kLostA{"We lost connection to your ", "Nous avons perdu la connexion à votre compte ",
                           "Потеряно соединение с аккаунтом "};
// Only the English starts with a space, because a word follows the name there; in French and
// Russian the full stop must touch the name. A space added by the caller would give "Kraken ." in
// those two languages.
inline constexpr Tr kLostB{" account. This usually happens when the API session expires or credentials are invalidated.",
                           ". Cela se produit généralement lorsque la session API expire ou que les identifiants sont invalidés.",
                           ". Обычно это происходит при истечении срока сессии API или аннулировании учетных данных."};
inline constexpr Tr kReconnectAccount{"Reconnect Account", "Reconnecter le compte", "Переподключить аккаунт"};
inline constexpr Tr kUnlinkBroker{"Unlink Broker", "Dissocier le courtier", "Отвязать брокера"};
// The trailing space is part of the text, as a broker's name follows: "Unlink Kraken".
// kUnlinkBroker and kUnlink are complete by themselves and have no such space.
inline constexpr Tr kUnlinkTitle{"Unlink ", "Dissocier ", "Отвязать "};
// Joined as kUnlinkAsk1, name, kUnlinkAsk2: "Are you sure you want to unlink your Kraken account?
// This will delete your stored credentials." As with kLostA, French and Russian already contain
// the word for account in this first piece.
inline constexpr Tr kUnlinkAsk1{"Are you sure you want to unlink your ", "Êtes-vous sûr de vouloir dissocier votre compte ",
                                "Вы уверены, что хотите отвязать аккаунт "};
// The French starts with a space because French typography sets one before a question mark; the
// Russian has none. The text also makes a promise: unlinking has to delete the stored credentials
// for it to stay true.
inline constexpr Tr kUnlinkAsk2{" account? This will delete your stored credentials.",
                                " ? Cela supprimera vos identifiants enregistrés.",
                                "? Сохраненные учетные данные будут удалены."};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kUnlink{"Unlink", "Dissocier", "Отвязать"};
// English announces the result before the name, French and Russian after it: "Successfully
// unlinked Kraken account.", but "Compte Kraken dissocié avec succès." Showing this piece without
// kUnlinked2 would therefore drop the outcome itself in two of the languages.
inline constexpr Tr kUnlinked1{"Successfully unlinked ", "Compte ", "Аккаунт "};
inline constexpr Tr kUnlinked2{" account.", " dissocié avec succès.", " успешно отвязан."};
// Unlike the success message, this one has no second piece here: the name comes last in the three
// languages, as in "Failed to unlink Kraken".
inline constexpr Tr kUnlinkFailed1{"Failed to unlink ", "Échec de la dissociation de ", "Не удалось отвязать "};
// Ends in a colon and a space, ready for the reason to be appended. The French also has a space
// before the colon, as its typography asks, so the colon belongs in the translations and not in
// the calling code.
inline constexpr Tr kOpenWindowFailed{"Failed to open workspace window: ",
                                      "Échec de l'ouverture de la fenêtre de l'espace de travail : ",
                                      "Не удалось открыть окно рабочего пространства: "};

// The connection form.
inline constexpr Tr kLink{"Link ", "Associer ", "Привязать "};
inline constexpr Tr kSubtitle{"Fill credentials to establish a secure connection.",
                              "Renseignez vos identifiants pour établir une connexion sécurisée.",
                              "Введите учетные данные для безопасного подключения."};
// The long names of the two modes, where kDemo and kLive are the short ones. Both pairs describe
// the same flag: isDemo true is "Demo / Paper" and "DEMO", false is "Live Trading" and "LIVE".
inline constexpr Tr kModeDemo{"Demo / Paper", "Démo / Papier", "Демо / Бумажный"};
inline constexpr Tr kModeLive{"Live Trading", "Trading réel", "Реальная торговля"};
inline constexpr Tr kSecurityTitle{"Security Best Practice", "Bonne pratique de sécurité", "Рекомендация по безопасности"};
// Gives the same advice as kSafetyText, in other words: reading and trading yes, withdrawals no. A
// change to the advised permissions has to be made in both, or the two texts will contradict each
// other.
inline constexpr Tr kSecurityText{
    "Enable only Read and Trading permissions. NEVER enable Withdrawal permissions on your API keys.",
    "N'activez que les permissions de lecture et de trading. N'activez JAMAIS les retraits sur vos clés API.",
    "Включайте только права чтения и торговли. НИКОГДА не включайте вывод средств для API-ключей."};
// The complete label for reaching the guide, with no broker in it; the heading that does take the
// broker's name is kGuideTitle.
inline constexpr Tr kGuide{"Step-by-Step API Guide", "Guide API pas à pas", "Пошаговое руководство по API"};
inline constexpr Tr kRequired{" is required", " est requis", ""};
// Names a way of linking that asks for no credentials. Its success has a message of its own,
// kConnectedChartOnly, so that the user isn't led to expect trading after a plain kConnected.
inline constexpr Tr kChartOnly{"Use Read-Only / Chart-Only Mode (No API Keys)",
                               "Utiliser le mode lecture seule / graphique uniquement (sans clés API)",
                               "Режим «Только чтение / график» (без API-ключей)"};
// States what is lost without keys: trading and the strategy builder. Other screens have to keep
// these two off for such an account, or this sentence becomes untrue.
inline constexpr Tr kChartOnlyText{
    "No API keys required. You will be able to view live streams and history candles, but trading and strategy builder will be disabled.",
    "Aucune clé API requise. Vous verrez les flux en direct et l'historique des bougies, mais le trading et le constructeur de stratégies seront désactivés.",
    "API-ключи не нужны. Вы сможете смотреть потоки и историю свечей, но торговля и конструктор стратегий будут отключены."};
// Where the key really goes: encrypted in the backend for the runner, and the desktop's copy in the
// store this machine has.
inline constexpr Tr kEncryptionKeychain{
    "Keys are encrypted at rest (AES-256) in the backend for your runner; this computer keeps its copy in the system keychain.",
    "Les clés sont chiffrées au repos (AES-256) dans le backend pour votre runner ; cet ordinateur garde sa copie dans le trousseau du système.",
    "Ключи хранятся зашифрованными (AES-256) в бэкенде для вашего раннера; копия на этом компьютере — в системной связке ключей."};
// The three kEncryption texts share their first half, about the backend, and differ only in where
// this computer keeps its copy, so the one shown must follow the kind of store in use;
// brokers_pages.cpp passes that kind to the form as secretStore. The mode 0600 is octal: 6 is 4 +
// 2, read and write for the owner, and the two zeros give the group and others no access.
inline constexpr Tr kEncryptionFile{
    "Keys are encrypted at rest (AES-256) in the backend for your runner; this computer keeps its copy in a file with owner-only permissions (0600).",
    "Les clés sont chiffrées au repos (AES-256) dans le backend pour votre runner ; cet ordinateur garde sa copie dans un fichier aux permissions réservées au propriétaire (0600).",
    "Ключи хранятся зашифрованными (AES-256) в бэкенде для вашего раннера; копия на этом компьютере — в файле с правами только для владельца (0600)."};
// For a store that doesn't outlive the process. Only this computer's copy ends with the program;
// the sentence still places the encrypted one in the backend. Showing this text for a file or
// keychain store would wrongly tell the user that nothing remains on the machine.
inline constexpr Tr kEncryptionMemory{
    "Keys are encrypted at rest (AES-256) in the backend for your runner; this computer keeps its copy in memory only, until the program ends.",
    "Les clés sont chiffrées au repos (AES-256) dans le backend pour votre runner ; cet ordinateur ne garde sa copie qu'en mémoire, jusqu'à la fermeture du programme.",
    "Ключи хранятся зашифрованными (AES-256) в бэкенде для вашего раннера; копия на этом компьютере — только в памяти, до закрытия программы."};
inline constexpr Tr kConnectAccount{"Connect Account", "Connecter le compte", "Подключить аккаунт"};
// Explains why a live connection stopped before it was made: the terms in kSections weren't
// acknowledged. It calls this a cancellation, not a failure, because neither the broker nor the
// credentials are at fault.
inline constexpr Tr kLiveCancelled{
    "Live connection cancelled: Risk disclosure terms must be acknowledged.",
    "Connexion en direct annulée : les conditions de divulgation des risques doivent être acceptées.",
    "Подключение к реальной торговле отменено: необходимо подтвердить согласие с условиями уведомления о рисках."};
inline constexpr Tr kConnected{"Connected successfully!", "Connecté avec succès !", "Успешно подключено!"};
inline constexpr Tr kConnectedChartOnly{"Connected in Chart-Only Mode successfully!",
                                        "Connecté avec succès en mode Graphique uniquement !",
                                        "Успешно подключено в режиме «Только график»!"};
// This pair names what the next press will do, not the present state: while the secret is hidden
// the control reads "Show secret", and once it is visible "Hide secret". Swapping them would make
// the control say the opposite of its effect.
inline constexpr Tr kShowSecret{"Show secret", "Afficher le secret", "Показать секрет"};
inline constexpr Tr kHideSecret{"Hide secret", "Masquer le secret", "Скрыть секрет"};
// The place of the space shows where the broker's name goes, and it differs by language: English
// starts with one and follows the name, "Kraken API Setup Guide", while French and Russian end
// with one and come before it, "Guide de configuration de l'API Kraken". The caller has to choose
// the order by language; with the name first throughout, the French would read "KrakenGuide de
// configuration de l'API ".
inline constexpr Tr kGuideTitle{" API Setup Guide", "Guide de configuration de l'API ", "Руководство по настройке API "};
inline constexpr Tr kSafetyTitle{"Safety First", "La sécurité d'abord", "Безопасность прежде всего"};
// Counterpart of kSecurityText in the guide. It also rules out transfers, which the other text
// doesn't mention, because a key that can transfer may move funds out of an account much as a
// withdrawal does.
inline constexpr Tr kSafetyText{"Only enable Read and Trade permissions. Never enable Withdrawals or Transfer access.",
                                "N'activez que la lecture et le trading. N'activez jamais les retraits ni les transferts.",
                                "Включайте только чтение и торговлю. Никогда не включайте вывод и переводы."};
// Says where the button leads, back to the connection, so closing the guide should return the user
// there and not leave the whole form.
inline constexpr Tr kGotIt{"Got it, return to connection", "Compris, retourner à la connexion", "Понятно, вернуться к подключению"};

// The live trading disclosure.
inline constexpr Tr kDisclaimerTitle{"Live Trading Risk Disclosure & Terms of Use",
                                     "Divulgation des risques du trading réel et conditions d'utilisation",
                                     "Уведомление о рисках реальной торговли и условия использования"};
// Ends with a colon because the sections of kSections are meant to follow it directly; anything
// placed between them would break the sentence.
inline constexpr Tr kDisclaimerIntro{
    "Please read the following terms and risk disclosures carefully before connecting your live brokerage account:",
    "Veuillez lire attentivement les conditions et divulgations de risques suivantes avant de connecter votre compte réel :",
    "Пожалуйста, внимательно прочитайте следующие условия и уведомления о рисках перед подключением реального счёта:"};
// The user declares having read "all the terms", so the statement holds only if the complete
// kSections table was on display, not a selection from it. A section added there is covered by
// this sentence without any change here.
inline constexpr Tr kDisclaimerAccept{
    "I have read, understood, and accept all the terms, conditions, and risk disclosures of live trading.",
    "J'ai lu, compris et accepté l'ensemble des termes, conditions et divulgations de risques du trading réel.",
    "Я прочитал(а), понял(а) и принимаю все условия, положения и уведомления о рисках реальной торговли."};
inline constexpr Tr kAcknowledge{"Acknowledge & Proceed", "Accepter et continuer", "Подтвердить и продолжить"};
// About fetching the terms, not about accepting them, for which kAcceptFailed is the text. This
// message is a finished sentence with no room for a reason, while kAcceptFailed expects one after
// its colon.
inline constexpr Tr kLoadFailed{"Failed to load disclosure terms.", "Échec du chargement des conditions de divulgation.",
                                "Не удалось загрузить условия уведомления о рисках."};
// An acknowledgement belongs to a user, so without a login there is nobody to record it for; this
// text tells that case apart from a failed attempt.
inline constexpr Tr kNotLoggedIn{"Error: User not logged in.", "Erreur : utilisateur non connecté.",
                                 "Ошибка: пользователь не авторизован."};
inline constexpr Tr kAcknowledged{"Live trading terms acknowledged.", "Conditions du trading réel acceptées.",
                                  "Условия реальной торговли приняты."};
// The reason is appended after the closing space. Without one the message would end in a bare
// colon, so an empty reason needs some other wording.
inline constexpr Tr kAcceptFailed{"Failed to accept disclaimer: ", "Échec de l'acceptation de la clause de non-responsabilité : ",
                                  "Не удалось принять отказ от ответственности: "};

// One numbered part of the live trading disclosure. Being an aggregate of two Tr values, it lets
// the table below be written with nested braces: the outer pair is the section, and inside it come
// the title's three languages and then the body's three.
struct DisclaimerSection {
  // Contains its own number ("1. ...") in the three languages, so a display that numbers the
  // sections itself would show the number twice.
  Tr title;
  // One running paragraph per language without line breaks, so wrapping is left to whatever shows
  // it.
  Tr body;
};
// Kept in the order in which it is to be read, since the numbers are typed into the titles:
// kSections[0] is "1." and kSections[8] is "9.". Inserting or removing a section in the middle
// means renumbering the later titles in three languages. The array's length follows from its
// entries, so a range-based loop picks up a new section by itself.
inline constexpr DisclaimerSection kSections[] = {
    {{"1. High Investment Risk & Leverage", "1. Risque d'investissement élevé et effet de levier",
      "1. Высокий инвестиционный риск и кредитное плечо"},
     {"Trading leveraged instruments (forex, CFDs, commodities, indices, cryptocurrencies) carries a very high risk. Leverage magnifies gains and losses; you can lose more than your deposit. Only trade with money you can afford to lose.",
      "Le trading d'instruments à effet de levier (forex, CFD, matières premières, indices, cryptomonnaies) comporte un risque très élevé. L'effet de levier amplifie gains et pertes ; vous pouvez perdre plus que votre dépôt. N'utilisez que des fonds que vous pouvez vous permettre de perdre.",
      "Торговля инструментами с плечом (форекс, CFD, сырьё, индексы, криптовалюты) связана с очень высоким риском. Плечо увеличивает прибыль и убытки; можно потерять больше депозита. Используйте только средства, потерю которых можете себе позволить."}},
    {{"2. Software Provided 'As Is' & No Warranty", "2. Logiciel fourni « En l'état » (As Is) sans garantie",
      "2. Программное обеспечение предоставляется «Как есть» (As Is) без гарантий"},
     {"The platform, its algorithms, strategies, automated execution and controls are provided as is and as available, without any warranty of functionality, accuracy, reliability, security, availability or fitness for live trading.",
      "La plateforme, ses algorithmes, stratégies, l'exécution automatisée et ses contrôles sont fournis en l'état et selon disponibilité, sans garantie de fonctionnement, d'exactitude, de fiabilité, de sécurité, de disponibilité ou d'adéquation au trading réel.",
      "Платформа, её алгоритмы, стратегии, автоматическое исполнение и средства контроля предоставляются как есть и по мере доступности, без гарантий работоспособности, точности, надёжности, безопасности, доступности или пригодности для реальной торговли."}},
    {{"3. No Financial, Investment, or Trading Advice", "3. Aucun conseil financier, d'investissement ou de trading",
      "3. Отсутствие финансовых, инвестиционных или торговых рекомендаций"},
     {"Zedevid is a technology provider. Its tools, indicators, AI-assisted strategies, backtests and suggestions serve education, research and information only and are no financial, investment, legal or tax advice. You alone decide.",
      "Zedevid est un fournisseur de technologie. Ses outils, indicateurs, stratégies assistées par IA, backtests et suggestions servent uniquement à l'éducation, la recherche et l'information et ne constituent pas un conseil financier, d'investissement, juridique ou fiscal. Vous seul décidez.",
      "Zedevid — поставщик технологий. Его инструменты, индикаторы, стратегии с ИИ, бэктесты и подсказки служат только обучению, исследованиям и информации и не являются финансовой, инвестиционной, юридической или налоговой консультацией. Решаете только вы."}},
    {{"4. Automated Execution, Latency & Brokerage API Risks", "4. Exécution automatisée, latence et risques d'API des courtiers",
      "4. Риски автоматического исполнения, задержек и API брокеров"},
     {"Connecting a live brokerage account (for example IG Markets) exposes you to the technical risks of automated execution: connection drops, latency, downtime, slippage, wrong routing, broker rejections and discrepancies. Watch your orders, positions and margin; the platform is not liable for failures to execute, modify or close trades.",
      "Connecter un compte réel (par exemple IG Markets) vous expose aux risques techniques de l'exécution automatisée : coupures, latence, indisponibilité, glissement, mauvais routage, rejets du courtier et écarts. Surveillez vos ordres, positions et marges ; la plateforme n'est pas responsable des échecs d'exécution, de modification ou de clôture.",
      "Подключение реального счёта (например, IG Markets) несёт технические риски автоматического исполнения: обрывы связи, задержки, простои, проскальзывание, ошибочную маршрутизацию, отказы брокера и расхождения. Следите за ордерами, позициями и маржой; платформа не отвечает за неисполнение, изменение или закрытие сделок."}},
    {{"5. API Key Security & Unauthorized Access", "5. Sécurité des clés API et accès non autorisé",
      "5. Безопасность API-ключей и несанкционированный доступ"},
     {"You alone keep your brokerage API keys, passwords and credentials safe. Zedevid is not liable for losses from their compromise, theft or misuse.",
      "Vous seul protégez vos clés API, mots de passe et identifiants de courtage. Zedevid n'est pas responsable des pertes dues à leur compromission, vol ou usage abusif.",
      "Только вы отвечаете за сохранность API-ключей, паролей и учётных данных брокера. Zedevid не отвечает за убытки от их компрометации, кражи или злоупотребления."}},
    {{"6. Third-Party Data & Feed Interruptions", "6. Données de tiers et interruptions de flux",
      "6. Прерывания сторонних данных и рыночных фидов"},
     {"Market data comes from outside feeds and streaming services. Speed, accuracy and continuity are not guaranteed, and Zedevid is not responsible for losses from delays, outages, gaps or errors.",
      "Les données de marché proviennent de flux externes. Leur rapidité, exactitude et continuité ne sont pas garanties, et Zedevid n'est pas responsable des pertes dues aux retards, pannes, lacunes ou erreurs.",
      "Рыночные данные поступают из внешних источников. Скорость, точность и непрерывность не гарантируются, и Zedevid не отвечает за убытки от задержек, сбоев, пропусков или ошибок."}},
    {{"7. AI & Quant Model Limitations", "7. Limites des modèles IA et modèles quantitatifs",
      "7. Ограничения моделей ИИ и количественных алгоритмов"},
     {"AI models and quantitative indicators give probabilistic suggestions from historical data. Past or simulated performance does not predict future results, and AI output can be inaccurate, late or incomplete.",
      "Les modèles d'IA et les indicateurs quantitatifs donnent des suggestions probabilistes à partir de données historiques. Les performances passées ou simulées ne préjugent pas des résultats futurs, et les réponses de l'IA peuvent être inexactes, tardives ou incomplètes.",
      "Модели ИИ и количественные индикаторы дают вероятностные подсказки на исторических данных. Прошлые или смоделированные результаты не предсказывают будущие, а ответы ИИ могут быть неточными, запоздалыми или неполными."}},
    {{"8. Regulatory Compliance & Licensing", "8. Conformité réglementaire et licences",
      "8. Соответствие нормативным требованиям и лицензирование"},
     {"Zedevid is no registered broker-dealer, financial adviser or commodity trading adviser. You alone ensure that your trading, leverage and use of the software comply with the law of your jurisdiction.",
      "Zedevid n'est ni un courtier enregistré, ni un conseiller financier, ni un conseiller en matières premières. Vous seul veillez à ce que votre trading, votre effet de levier et votre usage du logiciel respectent le droit de votre juridiction.",
      "Zedevid не является зарегистрированным брокером, финансовым или товарным консультантом. Только вы обеспечиваете соответствие вашей торговли, плеча и использования программы законам вашей юрисдикции."}},
    {{"9. Indemnification & Limitation of Liability", "9. Indemnisation et limitation de responsabilité",
      "9. Возмещение ущерба и ограничение ответственности"},
     {"To the extent the law allows, you indemnify and hold harmless Zedevid, its creators, developers, contributors and service providers against claims, losses and costs (trading losses, margin calls and legal fees included) arising from your use of the software.",
      "Dans la mesure permise par la loi, vous indemnisez et dégagez de toute responsabilité Zedevid, ses créateurs, développeurs, contributeurs et prestataires contre toute réclamation, perte et coût (pertes de trading, appels de marge et frais juridiques compris) liés à votre usage du logiciel.",
      "В пределах, допускаемых законом, вы освобождаете Zedevid, его создателей, разработчиков, участников и поставщиков услуг от претензий, убытков и расходов (включая торговые убытки, маржин-коллы и судебные издержки), возникших из использования программы."}},
};

// The catalogue cards' descriptions in French and Russian, by broker; English is the listing's own.
struct BrokerDescriptionText {
  // The key of the entry. An entry is found by comparing this value and not by its position, so
  // the table needn't follow the order of the enumeration.
  SupportedBroker broker;
  // Only two languages, unlike a Tr, because repeating the English here would create a second copy
  // to keep in step with the listing. If the English changes there, nothing forces these
  // translations to follow; they have to be checked by hand.
  std::string_view fr;
  // A view of a string literal, which lives as long as the program, so copying an entry is cheap
  // and can't leave it dangling. size() counts bytes and not letters: a Cyrillic letter takes two
  // bytes in UTF-8, so shortening the text at an arbitrary byte could split one.
  std::string_view ru;
};
// Holds one entry for each of twenty brokers, from alpaca to futuMoomoo. The compiler doesn't tie
// it to SupportedBroker: a broker added to the enumeration but not here still compiles, so a
// lookup must allow for finding nothing, and a broker entered twice would go unnoticed too. For
// example, igGroup in French yields "Trading de contrats sur différence (CFD) et de forex.", while
// for English this table has no answer and the listing's text is used.
inline constexpr BrokerDescriptionText kBrokerDescriptions[] = {
    {SupportedBroker::alpaca,
     "Trading algorithmique pensé pour les développeurs, actions et crypto (100 % Cloud Direct).",
     "Алгоритмическая торговля акциями и криптовалютой для разработчиков (100% Cloud Direct)."},
    {SupportedBroker::tradier,
     "Trading d'options et d'actions via une API REST directe pour développeurs.",
     "Торговля опционами и акциями через прямой REST API для разработчиков."},
    {SupportedBroker::binance,
     "Intégration de la bourse crypto, au comptant et à terme.",
     "Интеграция с криптобиржей: спот и фьючерсы."},
    {SupportedBroker::bybit,
     "Plateforme unifiée V5 de trading de dérivés crypto.",
     "Единая платформа V5 для торговли криптодеривативами."},
    {SupportedBroker::igGroup,
     "Trading de contrats sur différence (CFD) et de forex.",
     "Торговля контрактами на разницу (CFD) и форексом."},
    {SupportedBroker::coinbasePro,
     "API Advanced Trade v3 pour le trading de cryptomonnaies.",
     "Advanced Trade API v3 для торговли криптовалютой."},
    {SupportedBroker::kraken,
     "Bourse sécurisée d'actifs numériques et de cryptomonnaies.",
     "Надёжная биржа цифровых активов и криптовалют."},
    {SupportedBroker::okx,
     "Plateforme majeure de trading crypto à terme et au comptant.",
     "Ведущая платформа криптофьючерсов и спотовой торговли."},
    {SupportedBroker::oanda,
     "Courtier forex et CFD pour particuliers aux spreads serrés.",
     "Розничный брокер форекс и CFD с узкими спредами."},
    {SupportedBroker::tradovate,
     "Plateforme et outils de trading de contrats à terme dans le cloud.",
     "Облачная платформа и инструменты для торговли фьючерсами."},
    {SupportedBroker::saxoBank,
     "Services de trading et d'investissement multi-actifs.",
     "Мультиактивная торговля и инвестиционные услуги."},
    {SupportedBroker::ctrader,
     "Graphiques avancés et trading manuel ou algorithmique.",
     "Продвинутые графики, ручная и алгоритмическая торговля."},
    {SupportedBroker::deribit,
     "Options et contrats à terme sur Bitcoin et Ethereum.",
     "Опционы и фьючерсы на биткоин и эфир."},
    {SupportedBroker::kucoin,
     "Bourse crypto mondiale : options, comptant et marge.",
     "Глобальная криптобиржа: опционы, спот и маржинальная торговля."},
    {SupportedBroker::fxcm,
     "Courtier forex et CFD pour particuliers avec API de trading automatisé.",
     "Розничный брокер форекс и CFD с API для автоматической торговли."},
    {SupportedBroker::zerodha,
     "Premier courtier en actions d'Inde, avec l'API Kite.",
     "Ведущий фондовый брокер Индии с Kite API."},
    {SupportedBroker::rithmic,
     "API haute performance de trading de contrats à terme.",
     "Высокопроизводительный API для торговли фьючерсами."},
    {SupportedBroker::cqg,
     "API Web professionnelle pour contrats à terme et options.",
     "Профессиональный Web API для фьючерсов и опционов."},
    {SupportedBroker::interactiveBrokers,
     "Nécessite IB Gateway ou TWS en marche sur le serveur. Pour les actions américaines, préférez Alpaca.",
     "Нужен запущенный на сервере IB Gateway или TWS. Для акций США лучше Alpaca."},
    {SupportedBroker::futuMoomoo,
     "Nécessite le service FutuOpenD en marche sur le serveur (utilisateurs avancés).",
     "Нужен запущенный на сервере демон FutuOpenD (для опытных пользователей)."},
};

}  // namespace zedevid::brokers_texts
