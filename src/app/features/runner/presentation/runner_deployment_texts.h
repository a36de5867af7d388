/*
 * Holds the visible texts of the runner screens as compile-time constants, each with its three
 * languages in the same fixed order. Callers pick one with str(language), as the deployment dialog
 * does for its title, and join fragments with live values such as a latency or an error message.
 * Fragments carry their own spaces, brackets and punctuation, so the parts of one sentence have to
 * be edited together. Many texts also state limits or behaviour in fixed words, and these do not
 * follow when the code they describe changes.
 */
#pragma once

// The texts of the runner deployment dialog, its install and cloud cards, the provisioning
// stepper, the management card, the health dashboard, the emergency stop dialog and the
// incidents sheet, in English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::runner_deployment_texts {

// The deployment dialog.
inline constexpr Tr kDeployNewVps{"Deploy New VPS", "Déployer un nouveau VPS", "Развернуть новый VPS"};
// The dialog picks between this title and kDeployNewVps by force_ alone, so it also stands above
// the deployers when a record has no server yet and nothing forced them.
inline constexpr Tr kNodeManagement{"24/7 Trading Node Management", "Gestion des nœuds de trading 24/7", "Управление торговой нодой 24/7"};
// Ends in an open bracket for the gateway's name, which kGatewayAfter closes. Russian says "on
// your server" in this half, while English and French say it in the second, so the halves of one
// language belong together.
inline constexpr Tr kGatewayBefore{"Gateway required: This broker requires a dedicated software gateway (",
                                   "Passerelle requise : ce courtier nécessite une passerelle logicielle dédiée (",
                                   "Требуется шлюз: для этого брокера на Вашем сервере должен быть запущен специальный программный шлюз ("};
// Opens with the closing bracket of kGatewayBefore. The brokers suggested here are fixed words, so
// they have to stay ones for which requiredGatewayOf gives no gateway.
inline constexpr Tr kGatewayAfter{") active on your server. For an autonomous 1-click cloud deployment without a gateway, choose Alpaca or Tradier.",
                                  ") active sur votre serveur. Pour un déploiement cloud autonome en 1 clic sans passerelle, choisissez Alpaca ou Tradier.",
                                  "). Для автономного развертывания в облаке в 1 клик без шлюза выберите Alpaca или Tradier."};
// Label of the segment that sets tab_ to 0, the tab the dialog starts on. The emoji is part of the
// text in all three languages.
inline constexpr Tr kSegmentCloud{"🌟 1-Click Cloud", "🌟 Cloud en 1 clic", "🌟 Облако в 1 клик"};
// Label of the segment that sets tab_ to 1; the one-click card can also lead there through its
// second callback.
inline constexpr Tr kSegmentExisting{"⚙️ Existing VPS (Docker)", "⚙️ VPS existant (Docker)", "⚙️ Существующий VPS (Docker)"};
// The runner's broker keys come from the account's encrypted key store, never from the server's start-up data.
inline constexpr Tr kFooter{"100% Non-Custodial • Your runner reads your broker keys from your account's encrypted key store",
                            "100 % non-dépositaire • Votre runner lit vos clés de courtier dans le coffre chiffré de votre compte",
                            "100% без хранения средств • Раннер читает ключи брокера из зашифрованного хранилища Вашего аккаунта"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
// The dialog appends the exception text directly, so the trailing space is needed. This prefix
// marks a failure of the live subscription.
inline constexpr Tr kRealtimeError{"Real-time error: ", "Erreur en temps réel : ", "Ошибка в реальном времени: "};
// The dialog uses this prefix when the request for the record failed, which keeps that case apart
// from kRealtimeError.
inline constexpr Tr kErrorPrefix{"Error: ", "Erreur : ", "Ошибка: "};
// Shown when there is no record and no error to report, for example when the stream delivered rows
// without a match and no request function was set.
inline constexpr Tr kNoSession{"Unable to initialize runner session.", "Impossible d'initialiser la session du Runner.",
                               "Не удалось инициализировать сессию раннера."};
// Replaces kNoSession when the strategy id is empty, since no record is requested in that case and
// the user has to create a strategy first.
inline constexpr Tr kNoStrategyToRun{"Create a strategy first: a runner runs one of your strategies.",
                                     "Créez d'abord une stratégie : un runner exécute l'une de vos stratégies.",
                                     "Сначала создайте стратегию: раннер исполняет одну из ваших стратегий."};

// Where stored keys live, as the remember boxes name it.
inline constexpr Tr kStoreKeychain{"this device's keychain", "le trousseau de cet appareil", "связке ключей этого устройства"};
// 0600 is the Unix mode that lets only the owner read and write, so the text is true only while
// the file is created with that mode.
inline constexpr Tr kStoreFile{"an owner-only file on this device (0600)", "un fichier réservé au propriétaire sur cet appareil (0600)",
                               "файле этого устройства с доступом только для владельца (0600)"};
// For the case where nothing is written to disk: the credentials have to be typed again after a
// restart.
inline constexpr Tr kStoreMemory{"this session's memory only", "la mémoire de cette session uniquement", "памяти только этого сеанса"};
// Completed by one of the three kStore texts above. The Russian ones are in the prepositional case
// because they follow the "в" at the end of this text, so they do not fit as labels of their own.
inline constexpr Tr kRememberIn{"Remember my credentials in ", "Mémoriser mes identifiants dans ", "Запомнить мои данные в "};
inline constexpr Tr kBrokerConfig{"Broker Configuration", "Configuration du courtier", "Настройка брокера"};
// This states an order as well as a place: the keys reach the account before the runner starts,
// and they never travel in the script or the start-up data. A change to that sequence makes all
// three languages wrong.
inline constexpr Tr kBrokerConfigSub{
    "Kept in this device's secret store for the emergency safety net, and saved encrypted to your account before the runner starts: it reads them there, never from the script or start-up data.",
    "Conservées dans le coffre de secrets de cet appareil pour le filet de sécurité, et enregistrées chiffrées dans votre compte avant le démarrage du runner : il les lit là, jamais dans le script ni les données de démarrage.",
    "Хранятся в защищенном хранилище этого устройства для аварийной защиты и сохраняются в зашифрованном виде в Вашем аккаунте до запуска раннера: он читает их оттуда, а не из скрипта или данных запуска."};
inline constexpr Tr kBroker{"Broker", "Courtier", "Брокер"};
inline constexpr Tr kEnvironment{"Environment", "Environnement", "Среда"};
// The bracketed word repeats the choice in trading terms, since the difference from kEnvReal is
// whether orders use real money.
inline constexpr Tr kEnvDemo{"Demo (Paper)", "Démo (Papier)", "Демо (Бумажный)"};
inline constexpr Tr kEnvReal{"Real (Live)", "Réel (Live)", "Реальный (Live)"};

// The existing-server install card.
inline constexpr Tr kAdvancedTitle{"Existing / Dedicated VPS Mode (Production-Grade)", "Mode VPS existant / dédié (niveau production)",
                                   "Режим существующего / выделенного VPS (промышленный уровень)"};
// The latency here is a fixed figure in the text. A measured value is shown through
// kConnectedLatency.
inline constexpr Tr kAdvancedLine{"Full control • owner-only permissions (0600) • Ultra-low latency (<3 ms)",
                                  "Contrôle total • permissions réservées au propriétaire (0600) • Latence ultra-faible (<3 ms)",
                                  "Полный контроль • доступ только для владельца (0600) • Сверхнизкая задержка (<3 мс)"};
// Lists what the generated script does: file mode 0600, log rotation and automatic restart.
// Dropping one of these from the script means changing this text in three places.
inline constexpr Tr kAdvancedText{
    "Recommended for advanced users and existing servers (Hetzner, DigitalOcean, OVH). The generated script sets up an environment file with owner-only permissions (0600), automatic Docker log rotation, and resilient 24/7 restart.",
    "Recommandé pour les utilisateurs avancés et les serveurs existants (Hetzner, DigitalOcean, OVH). Le script généré crée un fichier d'environnement aux permissions réservées au propriétaire (0600), la rotation automatique des journaux Docker et un redémarrage résilient 24/7.",
    "Рекомендуется для опытных пользователей и существующих серверов (Hetzner, DigitalOcean, OVH). Скрипт создает файл окружения с доступом только для владельца (0600), автоматическую ротацию логов Docker и надежный перезапуск 24/7."};
// The step's number is not in the text here or in kStep2Title, so it has to be drawn beside the
// title.
inline constexpr Tr kStep1Title{"Order your VPS (Free credits included)", "Commandez votre VPS (crédits gratuits inclus)",
                                "Закажите VPS (бесплатные кредиты включены)"};
inline constexpr Tr kStep1Sub{"Choose your partner provider to enjoy free credits or use your own VPS.",
                              "Choisissez votre fournisseur partenaire pour profiter de crédits gratuits ou utilisez votre propre VPS.",
                              "Выберите партнерского провайдера, чтобы получить бесплатные кредиты, или используйте свой VPS."};
// The amount is part of the label and follows each language's way of writing currency. The same
// offer appears again in kHetznerOffers, so a change belongs in both.
inline constexpr Tr kHetznerSegment{"Hetzner (20€ free)", "Hetzner (20 € offerts)", "Hetzner (20€ бесплатно)"};
// French puts the currency sign after the number, the other two before it. kDigitalOceanOffers
// repeats the amount and adds the period.
inline constexpr Tr kDigitalOceanSegment{"DigitalOcean ($200)", "DigitalOcean (200 $)", "DigitalOcean ($200)"};
// A verb with a trailing space, to be followed directly by the name of what is opened.
inline constexpr Tr kOpen{"Open ", "Ouvrir ", "Открыть "};
inline constexpr Tr kStep2Title{"Secure Deployment on your Server", "Déploiement sécurisé sur votre serveur", "Безопасное развертывание на Вашем сервере"};
// One-time means that a script whose code has been used cannot enrol another server; that needs a
// new code.
inline constexpr Tr kStep2Sub{
    "Paste this script into your VPS terminal. Its one-time enrolment code is saved with owner-only permissions (0600).",
    "Collez ce script dans le terminal de votre VPS. Son code d'inscription à usage unique est enregistré avec des permissions réservées au propriétaire (0600).",
    "Вставьте этот скрипт в терминал VPS. Его одноразовый код регистрации сохраняется с доступом только для владельца (0600)."};
inline constexpr Tr kTabDaemon{"🚀 Multi-Runner Host (All Strategies)", "🚀 Hôte Multi-Runner (toutes les stratégies)",
                               "🚀 Хост Multi-Runner (все стратегии)"};
inline constexpr Tr kTabSingle{"Single Strategy", "Stratégie unique", "Одна стратегия"};
// A file name, so it reads the same in all languages; the three values are still given because
// every Tr here has three.
inline constexpr Tr kTabCompose{"docker-compose.yml", "docker-compose.yml", "docker-compose.yml"};
// Each of the three tabs has its own copy label and its own confirmation: kCopyDaemon goes with
// kCopiedDaemon, and likewise for single and compose. A new tab needs the full set.
inline constexpr Tr kCopyDaemon{"Copy Multi-Runner Host Script", "Copier le script de l'hôte Multi-Runner", "Скопировать скрипт хоста Multi-Runner"};
inline constexpr Tr kCopySingle{"Copy 1-Click Secure Script", "Copier le script sécurisé en 1 clic", "Скопировать защищенный скрипт в 1 клик"};
inline constexpr Tr kCopyCompose{"Copy Docker Compose Configuration", "Copier la configuration Docker Compose",
                                 "Скопировать конфигурацию Docker Compose"};
// Says to run the script once because one host serves all strategies, as kTabDaemon states.
inline constexpr Tr kCopiedDaemon{"Multi-Runner VPS script copied! Run it once on your server.",
                                  "Script VPS Multi-Runner copié ! Exécutez-le une fois sur votre serveur.",
                                  "Скрипт VPS Multi-Runner скопирован! Запустите его один раз на Вашем сервере."};
inline constexpr Tr kCopiedSingle{"Bash script copied! Paste it into your VPS terminal.", "Script Bash copié ! Collez-le dans le terminal de votre VPS.",
                                  "Bash-скрипт скопирован! Вставьте его в терминал Вашего VPS."};
inline constexpr Tr kCopiedCompose{"docker-compose.yml file copied to clipboard!", "Fichier docker-compose.yml copié dans le presse-papiers !",
                                   "Файл docker-compose.yml скопирован в буфер обмена!"};
// Starts with a space because it continues a confirmation such as kCopiedDaemon, and ends open for
// the time. The Russian "до" calls for a genitive if the date is written in words.
inline constexpr Tr kCodeValidUntil{" Its enrolment code is valid until ", " Son code d'inscription est valable jusqu'à ",
                                    " Код регистрации действует до "};
// The install text is copied only once the runner's broker key is on the backend.
inline constexpr Tr kKeyNotSaved{"Your broker keys could not be saved for the runner, nothing was copied: ",
                                 "Vos clés de courtier n'ont pas pu être enregistrées pour le runner, rien n'a été copié : ",
                                 "Не удалось сохранить ключи брокера для раннера, ничего не скопировано: "};
// Kept apart from kKeyNotSaved so the user can tell a failure to get the code from a failure to
// store the broker keys. The reason follows the colon.
inline constexpr Tr kCodeFailed{"No enrolment code could be drawn: ", "Aucun code d'inscription n'a pu être obtenu : ",
                                "Не удалось получить код регистрации: "};
// The provider's name goes between this and kLinkCopiedB.
inline constexpr Tr kLinkCopiedA{"Partner link ", "Lien partenaire ", "Партнерская ссылка "};
// The French and Russian participles agree with the word for "link" in kLinkCopiedA and not with
// the inserted name, so any name fits between the two halves.
inline constexpr Tr kLinkCopiedB{" copied to clipboard!", " copié dans le presse-papiers !", " скопирована в буфер обмена!"};
// Opens a bracket that kMsUnit closes: with 42 the line reads "Connected successfully! (Latency:
// 42 ms)".
inline constexpr Tr kConnectedLatency{"Connected successfully! (Latency: ", "Connexion réussie ! (Latence : ", "Успешное подключение! (Задержка: "};
// Carries the closing bracket, which kMs lacks, so swapping the two leaves a bracket open or adds
// a stray one.
inline constexpr Tr kMsUnit{" ms)", " ms)", " мс)"};
inline constexpr Tr kRunnerActive{"Your runner is active and ready to execute your orders 24/7.",
                                  "Votre runner est actif et prêt à exécuter vos ordres 24/7.",
                                  "Ваш раннер активен и готов круглосуточно исполнять Ваши ордера."};
// Speaks of the first heartbeat, so it suits a server that has not reported yet. One that has gone
// silent is covered by kNoHeartbeatWarning.
inline constexpr Tr kWaitingHeartbeat{"Waiting for container's first heartbeat...", "En attente du premier heartbeat du conteneur...",
                                      "Ожидание первого сигнала heartbeat от контейнера..."};
// The 5 seconds are a promise in fixed words, so the detection interval has to stay below that
// figure.
inline constexpr Tr kWaitingHint{"Run the command on your VPS; auto-detection takes less than 5 seconds.",
                                 "Exécutez la commande sur votre VPS ; l'auto-détection prend moins de 5 secondes.",
                                 "Запустите команду на Вашем VPS; автоопределение займет менее 5 секунд."};

// The one-click cloud card.
inline constexpr Tr kClaimCredits{"Create my account & Claim free credits", "Créer mon compte et obtenir les crédits gratuits",
                                  "Создать аккаунт и получить бесплатные кредиты"};
inline constexpr Tr kSelectCloudHost{"Select your Cloud Host", "Sélectionnez votre hébergeur Cloud", "Выберите облачного провайдера"};
// The credit and its period are fixed words and have to be kept equal to the amount in
// kDigitalOceanSegment.
inline constexpr Tr kDigitalOceanOffers{"$200 free (60 days)", "200 $ offerts (60 jours)", "$200 бесплатно (60 дней)"};
inline constexpr Tr kHetznerOffers{"20€ free (~4 months)", "20 € offerts (~4 mois)", "20€ бесплатно (~4 месяца)"};
inline constexpr Tr kCustomVpsTitle{"Existing VPS (Any Host)", "Existing VPS (Any Host)", "Existing VPS (Any Host)"};
inline constexpr Tr kCustomVpsDesc{"Use your own VPS (OVH, Contabo, Infomaniak, etc.).", "Utilisez votre propre VPS (OVH, Contabo, Infomaniak, etc.).",
                                   "Используйте собственный VPS (OVH, Contabo, Infomaniak и др.)."};
inline constexpr Tr kDomiciliation{"VPS Domiciliation (Account Country)", "Domiciliation du VPS (pays du compte)", "Размещение VPS (страна аккаунта)"};
inline constexpr Tr kBrokerCompliant{"Broker Compliant", "Conforme au courtier", "Соответствует брокеру"};
// Gives the reason for tying the datacenter to the account's country: a broker may lock an account
// that is suddenly used from an address far from the holder's home.
inline constexpr Tr kDomiciliationNote{
    "The server will be provisioned in the datacenter closest to your residence to prevent broker IP security lockouts.",
    "Le serveur sera provisionné dans le datacenter le plus proche de votre résidence pour éviter les blocages de sécurité IP du courtier.",
    "Сервер будет развернут в ближайшем к Вам дата-центре, чтобы избежать блокировок брокера по IP."};
inline constexpr Tr kDeployInProgress{"Automated Deployment in Progress", "Déploiement automatisé en cours", "Выполняется автоматическое развертывание"};
// The trailing space leaves room for a further piece on the same line.
inline constexpr Tr kApiAccessToken{"API Access Token ", "Jeton d'accès API ", "API-токен доступа "};
// Both permissions are named because the deployment creates a server with this token, which read
// access alone does not allow.
inline constexpr Tr kGenerateToken{
    "Generate your token in the 'API' tab of your cloud provider (Read & Write permissions required).",
    "Générez votre jeton dans l'onglet 'API' de votre fournisseur cloud (autorisations Lecture & Écriture requises).",
    "Сгенерируйте токен на вкладке «API» Вашего облачного провайдера (требуются права на чтение и запись)."};
// A placeholder that shows only how one kind of token begins; the other kind is described in
// words.
inline constexpr Tr kTokenHint{"dop_v1_... / Hetzner API token", "dop_v1_... / jeton API Hetzner", "dop_v1_... / API-токен Hetzner"};
inline constexpr Tr kLaunch{"Launch 1-Click Invisible Deployment (Automated)", "Lancer le déploiement invisible en 1 clic (automatisé)",
                            "Запустить фоновое развертывание в 1 клик (автоматически)"};
// For a further attempt after a failed one, where kLaunch would suggest that nothing had been
// tried.
inline constexpr Tr kRetry{"Retry deployment", "Réessayer le déploiement", "Повторить развертывание"};

// The management card.
inline constexpr Tr kActiveNode{"24/7 Active Trading Node", "Nœud de trading actif 24/7", "Активная торговая нода 24/7"};
// The counterpart of kActiveNode. Title and subtitle change together: this one goes with
// kDisconnectedSub, the active one with kActiveNodeSub.
inline constexpr Tr kNodeDisconnected{"Node Disconnected", "Nœud déconnecté", "Нода отключена"};
inline constexpr Tr kActiveNodeSub{"Autonomous non-custodial execution on your secure VPS",
                                   "Exécution autonome non-dépositaire sur votre VPS sécurisé",
                                   "Автономное исполнение без хранения средств на Вашем защищенном VPS"};
inline constexpr Tr kDisconnectedSub{"The server is not responding to heartbeats", "Le serveur ne répond pas aux heartbeats",
                                     "Сервер не отвечает на сигналы heartbeat"};
// Names no cause, so it fits only an error that brings no message of its own.
inline constexpr Tr kDefaultError{"An error occurred during execution on your VPS.", "Une erreur s'est produite lors de l'exécution sur votre VPS.",
                                  "Произошла ошибка при исполнении на Вашем VPS."};
// The 90 s limit is written into each language, so it has to match the limit that triggers the
// warning. By this wording a heartbeat 91 s old is late and one of exactly 90 s is not.
inline constexpr Tr kNoHeartbeatWarning{
    "No recent heartbeat received (> 90s). Check server status or restart container.",
    "Aucun heartbeat récent reçu (> 90 s). Vérifiez l'état du serveur ou redémarrez le conteneur.",
    "Нет недавнего сигнала heartbeat (> 90 с). Проверьте сервер или перезапустите контейнер."};
// The management card's reconfigure action sets force_, which brings the deployers back and turns
// the dialog's title into kDeployNewVps.
inline constexpr Tr kReconfigure{"Reconfigure", "Reconfigurer", "Перенастроить"};
inline constexpr Tr kCloudHostProvider{"Cloud Host Provider", "Hébergeur Cloud", "Облачный провайдер"};
inline constexpr Tr kCreationDate{"Creation Date", "Date de création", "Дата создания"};
inline constexpr Tr kCpuLoad{"CPU Load", "Charge CPU", "Нагрузка CPU"};
inline constexpr Tr kMemory{"Memory (RAM)", "Mémoire (RAM)", "Память (RAM)"};
inline constexpr Tr kServerIp{"Server IP Address", "Adresse IP du serveur", "IP-адрес сервера"};
// Stands where the address would be when there is none to show. It is display text and must not
// reach the clipboard as an address.
inline constexpr Tr kHiddenPending{"Hidden / Pending", "Masquée / En attente", "Скрыт / Ожидается"};
inline constexpr Tr kCopyIp{"Copy IP address", "Copier l'adresse IP", "Скопировать IP-адрес"};
inline constexpr Tr kIpCopied{"IP address copied!", "Adresse IP copiée !", "IP-адрес скопирован!"};
inline constexpr Tr kExecutionLatency{"Execution Latency", "Latence d'exécution", "Задержка исполнения"};
inline constexpr Tr kTestPing{"Test live latency (Ping)", "Tester la latence en direct (Ping)", "Проверить задержку (Ping)"};
// Left as a technical term in all languages, so the label matches the word used in
// kNoHeartbeatWarning and kWaitingHeartbeat.
inline constexpr Tr kHeartbeat{"Heartbeat", "Heartbeat", "Heartbeat"};
inline constexpr Tr kDatacenter{"Datacenter Location", "Emplacement du datacenter", "Расположение дата-центра"};
inline constexpr Tr kConnectedBroker{"Connected Broker", "Courtier connecté", "Подключенный брокер"};
inline constexpr Tr kStartVps{"Start VPS", "Démarrer le VPS", "Запустить VPS"};
inline constexpr Tr kStopVps{"Stop VPS", "Arrêter le VPS", "Остановить VPS"};
inline constexpr Tr kSyncStrategy{"Sync Strategy", "Synchroniser la stratégie", "Синхронизировать стратегию"};
inline constexpr Tr kViewAudit{"View Audit Trail & Safety Net", "Voir la piste d'audit et le filet de sécurité",
                               "Открыть журнал аудита и сеть безопасности"};
inline constexpr Tr kOpenHealth{"Open Health Dashboard", "Ouvrir le tableau de santé", "Открыть панель состояния"};
// After a finished migration the dialog forces the deployers, because the moved record still needs
// a new server.
inline constexpr Tr kChangeVps{"Change VPS / Migrate", "Changer de VPS / Migrer", "Сменить VPS / Миграция"};
inline constexpr Tr kEmergencyStop{"Emergency Stop", "Arrêt d'urgence", "Экстренная остановка"};
// Says that the request was made, not that the server has acted on it. The messages below keep to
// the same limit and report only that a signal was sent.
inline constexpr Tr kRequested{"Requested...", "Demandé...", "Запрошено..."};
inline constexpr Tr kStartSent{"Start signal sent. VPS is synchronizing strategy...", "Signal de démarrage envoyé. Le VPS synchronise la stratégie...",
                               "Сигнал запуска отправлен. VPS синхронизирует стратегию..."};
inline constexpr Tr kStopSent{"Stop signal sent to VPS.", "Signal d'arrêt envoyé au VPS.", "Сигнал остановки отправлен на VPS."};
inline constexpr Tr kSyncSent{"Parameters and indicators synchronization sent.", "Synchronisation des paramètres et indicateurs envoyée.",
                              "Синхронизация параметров и индикаторов отправлена."};
// A prefix for the reason, unlike kSyncSent, which is a complete sentence.
inline constexpr Tr kSyncFailed{"Failed to synchronize: ", "Échec de la synchronisation : ", "Не удалось синхронизировать: "};
// Followed by the number and kMs, as in "Measured latency: 42 ms". No bracket is opened here, so
// kMsUnit does not fit.
inline constexpr Tr kPongA{"Pong received! Measured latency: ", "Pong reçu ! Latence mesurée : ", "Ответ Pong получен! Измеренная задержка: "};
inline constexpr Tr kPingFailed{"Ping test failed: ", "Le test de ping a échoué : ", "Тест связи (Ping) не удался: "};
// Ends in "#" without a space, so a short id joins it directly.
inline constexpr Tr kStrategyShort{"Strategy #", "Stratégie #", "Стратегия #"};
// Means that no heartbeat has ever come, which differs from an old one that still has a time to
// show.
inline constexpr Tr kNeverReceived{"Never received", "Jamais reçu", "Не получен"};
// Says that no latency is known; showing 0 ms instead would read as a perfect result.
inline constexpr Tr kNotMeasured{"Not measured", "Non mesurée", "Не измерено"};
// The three grades begin with a spaced bullet because they follow a latency: 2, kMs and this text
// give "2 ms • Ultra-low (Ideal for Scalping)". The bounds between the grades are not part of the
// texts.
inline constexpr Tr kUltraLow{" • Ultra-low (Ideal for Scalping)", " • Ultra-faible (Idéal pour le scalping)", " • Сверхнизкая (Идеально для скальпинга)"};
inline constexpr Tr kVeryGood{" • Very good (Intraday & Swing)", " • Très bonne (Intraday & Swing)", " • Очень хорошая (Внутридневно и свинг)"};
inline constexpr Tr kStandard{" • Standard", " • Standard", " • Стандартная"};
// The unit with its leading space and no bracket, for a number that stands in open text.
inline constexpr Tr kMs{" ms", " ms", " мс"};

// The health dashboard.
inline constexpr Tr kHealthTitle{"Runner Health & Telemetry", "Santé et télémétrie du Runner", "Состояние и телеметрия раннера"};
inline constexpr Tr kHealthLine{"Live hardware vitals, cloud hosting infrastructure, and execution diagnostic",
                                "Constantes matérielles en direct, infrastructure d'hébergement cloud et diagnostic d'exécution",
                                "Живые показатели оборудования, облачная инфраструктура и диагностика исполнения"};
// Heading for the overall state, whose values are kHealthy, kHighLoad, kCritical and kOffline.
// Offline is a state of its own because a silent server gives no current load to judge.
inline constexpr Tr kSystemHealth{"System Health", "Santé du système", "Состояние системы"};
inline constexpr Tr kHealthy{"Healthy & Optimal", "Sain & optimal", "В норме и оптимально"};
inline constexpr Tr kHighLoad{"High Resource Load", "Charge de ressources élevée", "Высокая нагрузка на ресурсы"};
inline constexpr Tr kCritical{"Critical Alert", "Alerte critique", "Критическое предупреждение"};
inline constexpr Tr kOffline{"Offline", "Hors ligne", "Офлайн"};
inline constexpr Tr kCpuSub{"Processor compute load", "Charge de calcul du processeur", "Вычислительная нагрузка процессора"};
// RSS is the physical memory held by the runner's process, so this figure can be low while the
// whole server is short of memory.
inline constexpr Tr kRamSub{"Process RSS consumption", "Consommation RSS du processus", "Потребление RSS процессом"};
inline constexpr Tr kNetworkPing{"Network Ping", "Ping réseau", "Сетевой пинг"};
inline constexpr Tr kPingSub{"Roundtrip to broker exchange", "Aller-retour vers la plateforme du courtier", "Круговая задержка до биржи брокера"};

// The emergency stop dialog.
inline constexpr Tr kEmergencyTitle{"Emergency Stop & Liquidation", "Arrêt d'urgence et liquidation", "Экстренная остановка и ликвидация"};
// Describes two stages: the runner gets 3 s to confirm, and only then does this device cancel
// orders at the broker. The 3 s have to match the wait in the code. The text ends where the
// broker's name goes.
inline constexpr Tr kEmergencyWhatA{
    "Your runner is asked to stop this strategy first. If it does not confirm within 3 s, this device cancels the open orders of the strategy's markets directly on your ",
    "Votre runner est d'abord invité à arrêter cette stratégie. S'il ne confirme pas sous 3 s, cet appareil annule directement les ordres ouverts des marchés de la stratégie sur votre compte ",
    "Сначала раннеру отправляется команда остановить стратегию. Если он не подтвердит за 3 с, это устройство напрямую отменит открытые ордера по рынкам стратегии на Вашем счете "};
// English has "account" after the broker's name, so the word opens this half. French and Russian
// place it before the name, so theirs begin with the full stop. The promise that this device
// closes no position is repeated by kPositionsOpen.
inline constexpr Tr kEmergencyWhatB{" account. Open positions are never closed by this device: close them yourself.",
                                    ". Les positions ouvertes ne sont jamais clôturées par cet appareil : clôturez-les vous-même.",
                                    ". Открытые позиции это устройство никогда не закрывает: закройте их сами."};
// For a server that can still confirm the stop itself; kVpsOfflineBox tells the user beforehand
// that the broker will be addressed directly.
inline constexpr Tr kVpsOnlineBox{"VPS Online (Realtime acknowledgment active)", "VPS en ligne (Accusé de réception en temps réel actif)",
                                  "VPS в сети (Активно подтверждение в реальном времени)"};
inline constexpr Tr kVpsOfflineBox{"VPS Offline (Direct broker safety net will trigger automatically)",
                                   "VPS hors ligne (Le filet de sécurité direct du courtier se déclenchera automatiquement)",
                                   "VPS не в сети (Прямая защита брокера сработает автоматически)"};
inline constexpr Tr kContacting{"Contacting your VPS...", "Connexion à votre VPS en cours...", "Подключение к Вашему VPS..."};
// The offline counterpart of kContacting: it announces the direct route at once, without a wait
// for the runner.
inline constexpr Tr kOfflineProgress{"VPS detected offline. Activating immediate direct broker failover...",
                                     "VPS détecté hors ligne. Activation immédiate du basculement direct vers le courtier...",
                                     "VPS не в сети. Немедленная активация прямого аварийного переключения на брокера..."};
inline constexpr Tr kInProgress{"Execution in progress...", "Exécution en cours...", "Выполнение..."};
inline constexpr Tr kValidated{"Emergency stop validated", "Arrêt d'urgence validé", "Экстренная остановка подтверждена"};
inline constexpr Tr kIncident{"Incident during position closure", "Incident lors de la clôture des positions", "Инцидент при закрытии позиций"};
// Ends in an open bracket for the elapsed time, closed by kMsClose: with 850 the English line
// reads "Executed via Direct Safety Net (850ms)".
inline constexpr Tr kViaSafetyNetA{"Executed via Direct Safety Net (", "Exécuté via le filet de sécurité direct (", "Исполнено через прямую сеть безопасности ("};
inline constexpr Tr kViaRunnerA{"Executed via VPS Runner (", "Exécuté via le Runner VPS (", "Исполнено через VPS-раннер ("};
// Differs from kMsUnit only in English, which has no space before the unit here.
inline constexpr Tr kMsClose{"ms)", " ms)", " мс)"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kCutAll{"Cut All Positions", "Couper toutes les positions", "Закрыть все позиции"};
inline constexpr Tr kUnderstood{"Understood", "Compris", "Понятно"};
// Fits only a stop that the runner confirmed, since it says that positions were closed. The safety
// net cancels orders and has its own texts from kFailoverDoneA on.
inline constexpr Tr kVpsSuccessText{"All positions have been successfully closed by your VPS runner.",
                                    "Toutes les positions ont été fermées avec succès par votre runner VPS.",
                                    "Все позиции успешно закрыты Вашим раннером на VPS."};
// First piece of a sentence in five parts: this, the broker, kFailoverDoneB, the markets and
// kPositionsOpen. In English it ends as "for: A, B. Positions were not closed."
inline constexpr Tr kFailoverDoneA{"Your runner did not confirm. This device cancelled the open orders on ",
                                   "Votre runner n'a pas confirmé. Cet appareil a annulé les ordres ouverts sur ",
                                   "Раннер не подтвердил. Это устройство отменило открытые ордера на "};
inline constexpr Tr kFailoverDoneB{" for: ", " pour : ", " по: "};
// Begins with the full stop that ends the list of markets, so that list must not bring its own.
inline constexpr Tr kPositionsOpen{". Positions were not closed.", ". Les positions n'ont pas été clôturées.", ". Позиции не закрыты."};
// For a safety net that ran but left something undone. The broker's name follows, then kManualB,
// the details and kManualC, which sends the user to the broker's platform.
inline constexpr Tr kManualA{"Your runner did not confirm and the safety net could not finish on ",
                             "Votre runner n'a pas confirmé et le filet de sécurité n'a pas pu aboutir sur ",
                             "Раннер не подтвердил, и аварийная защита не смогла завершиться на "};
// A separate text only because French puts a space before the colon.
inline constexpr Tr kManualB{": ", " : ", ": "};
inline constexpr Tr kManualC{". Act on the broker's own platform; positions were not closed.",
                             ". Agissez sur la plateforme du courtier ; les positions n'ont pas été clôturées.",
                             ". Действуйте на платформе брокера; позиции не закрыты."};
// A list follows the colon. It names what the user still has to close, because this device leaves
// positions open.
inline constexpr Tr kOpenPositions{"Open positions to close by hand: ", "Positions ouvertes à clôturer à la main : ",
                                   "Открытые позиции для ручного закрытия: "};
// For a failover that broke off with an error, whose reason follows; kManualA covers one that
// could not finish its work.
inline constexpr Tr kFailedA{"Emergency failover failed: ", "Échec du basculement d'urgence : ", "Сбой аварийного закрытия: "};

// The incidents sheet.
inline constexpr Tr kAuditTitle{"Audit Trail & Safety Net", "Piste d'audit et filet de sécurité", "Журнал аудита и сеть безопасности"};
// Right only for a list that was loaded and is empty. After a failed load it would mislead,
// because kNoIncidentsSub adds that all is running well.
inline constexpr Tr kNoIncidents{"No incidents recorded", "Aucun incident enregistré", "Инцидентов не зафиксировано"};
inline constexpr Tr kNoIncidentsSub{"Your VPS and market streams are operating optimally.",
                                    "Votre VPS et vos flux de marché fonctionnent de manière optimale.",
                                    "Ваш VPS и потоки рыночных данных работают оптимально."};
// Followed by one of the three channel names below, which tell who carried out the action.
inline constexpr Tr kChannel{"Execution channel: ", "Canal d'exécution : ", "Канал исполнения: "};
// Names the route where this device went to the broker itself because the runner did not confirm.
inline constexpr Tr kChannelDirect{"Direct Broker (Client failover)", "Courtier direct (basculement client)",
                                   "Напрямую через брокера (Аварийное переключение клиента)"};
// A runner on the user's own computer, kept apart from kChannelVps because it stops when that
// computer is switched off.
inline constexpr Tr kChannelLocal{"Local Runner (Desktop)", "Runner local (Bureau)", "Локальный раннер (Десктоп)"};
inline constexpr Tr kChannelVps{"VPS Runner", "Runner VPS", "VPS-раннер"};

}  // namespace zedevid::runner_deployment_texts
