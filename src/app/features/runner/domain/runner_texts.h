/*
 * Holds the wording as compile-time constants: Tr values that list English, French and Russian in
 * that order, and a few plain string_view texts that have one wording for all languages. A text
 * without a hole can be shown directly, while a pattern goes through fill together with its
 * values. Holes carry no name or number and are filled from left to right, so the values have to
 * mean the same thing in the same order in all three languages. The two format functions declared
 * at the end build on the same fill.
 */
#pragma once

// The texts of the runner screens in English, French and Russian. A "{}" stands for the value the
// screen puts in (a name, a count, an error text); `fill` puts it there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/l10n/language.h"
#include "domain/core/date_time.h"

namespace zedevid::runner_texts {

// Each "{}" in turn takes the next value.
std::string fill(std::string_view pattern, std::initializer_list<std::string> values);
// Picks the pattern of the language and leaves the work to the overload above. For kNodePartial in
// English, {"2", "3"} gives "2 of 3 stopped"; with only {"2"} the second hole stays visible as "2
// of {} stopped".
inline std::string fill(const Tr& text, Language l, std::initializer_list<std::string> values) { return fill(text.in(l), values); }

// Status words.
inline constexpr Tr kOnline{"24/7 Online", "En ligne 24/7", "24/7 В сети"};
inline constexpr Tr kPaused{"Paused", "En pause", "Приостановлено"};
inline constexpr Tr kOffline{"VPS Offline", "VPS hors ligne", "VPS не в сети"};
inline constexpr Tr kNodeError{"Node Error", "Erreur du nœud", "Ошибка ноды"};
inline constexpr Tr kNotInVps{"Not in VPS", "Pas sur le VPS", "Не на VPS"};
// Shown on a button, chip or card while the runner has not acknowledged the command.
inline constexpr Tr kRequested{"Requested…", "Demandé…", "Запрошено…"};
inline constexpr Tr kUnnamedStrategy{"Unnamed Strategy", "Stratégie sans nom", "Стратегия без названия"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
// A deployment whose broker key the backend did not take; {} is the reason.
inline constexpr Tr kBrokerKeyNotSaved{"Your broker keys could not be saved for the server ({}). No server was ordered.",
                                       "Vos clés de courtier n'ont pas pu être enregistrées pour le serveur ({}). Aucun serveur n'a été commandé.",
                                       "Не удалось сохранить ключи брокера для сервера ({}). Сервер не заказан."};

// The tab's title row.
inline constexpr std::string_view kTabTitle = "VPS 24/7";
inline constexpr Tr kTabSubtitle{"Real-time supervision of your autonomous VPS infrastructure and strategy execution.",
                                 "Supervision en temps réel de votre infrastructure VPS autonome et de l'exécution des stratégies.",
                                 "Мониторинг Вашей автономной VPS-инфраструктуры и исполнения стратегий в реальном времени."};
// The number leads in English and French but ends the Russian text: 3 gives "3 Active" and
// "Активно: 3". Gluing a number in front of a translated word would therefore not work here; the
// whole pattern has to go through fill.
inline constexpr Tr kActivePill{"{} Active", "{} actifs", "Активно: {}"};
inline constexpr Tr kDefaultTitle{"24/7 VPS Runner", "Runner VPS 24/7", "24/7 VPS раннер"};
// A string_view instead of a Tr, so it has no language to choose and reads the same everywhere.
// The same holds for kTabTitle and kDeployStrategyName. Translating one of them means changing its
// type and with it the code that reads it.
inline constexpr std::string_view kNoNodeName = "24/7 VPS RUNNER";
inline constexpr std::string_view kDeployStrategyName = "VPS 24/7";

// Node actions.
inline constexpr Tr kStopVpsFailed{"Failed to stop VPS: {}", "Échec de l'arrêt du VPS : {}", "Не удалось остановить VPS: {}"};
inline constexpr Tr kStopVpsDone{"VPS {} and all running strategies have been stopped.",
                                 "Le VPS {} et toutes les stratégies en cours d'exécution ont été arrêtés.",
                                 "Сервер VPS {} и все запущенные стратегии успешно остановлены."};
// A node whose sessions did not all acknowledge.
inline constexpr Tr kNodePartial{"{} of {} stopped", "{} sur {} arrêtés", "Остановлено {} из {}"};
// As in kNodePartial, the number done comes first and the total second in each language. Swapped
// values would still compile and read "3 of 2 started".
inline constexpr Tr kNodePartialStart{"{} of {} started", "{} sur {} démarrés", "Запущено {} из {}"};

// Header.
inline constexpr Tr kIdentityLine{"Autonomous non-custodial execution on your secure VPS",
                                  "Exécution autonome non-dépositaire sur votre VPS sécurisé",
                                  "Автономное некастодиальное исполнение на Вашем защищённом VPS"};
// English and French happen to be the same word, yet both are spelled out, because the position in
// the braces decides which language a text belongs to.
inline constexpr Tr kCloud{"Cloud", "Cloud", "Облако"};
inline constexpr Tr kStartVps{"Start VPS", "Démarrer le VPS", "Запустить VPS"};
inline constexpr Tr kDeployVpsNode{"Deploy VPS Node", "Déployer un nœud VPS", "Развернуть ноду VPS"};
inline constexpr Tr kDeployNewVps{"Deploy New VPS", "Déployer un nouveau VPS", "Развернуть новый VPS"};
inline constexpr Tr kAuditSafetyNet{"Audit & Safety Net", "Audit & Filet de sécurité", "Аудит и страховочная сеть"};
// Near twin of kChipEmergency further down, which spells out that everything is closed. The two
// differ in all three languages, so a change of wording in one does not reach the other.
inline constexpr Tr kEmergencyAll{"Emergency Stop (All)", "Arrêt d'urgence (Tout)", "Экстренная остановка (Все)"};
inline constexpr Tr kStopVps{"Stop VPS", "Arrêter le VPS", "Остановить VPS"};
inline constexpr Tr kLiveConnect{"Live WS Connect", "Connexion WS directe", "Live WS подключение"};
// The unit is part of the pattern and follows the hole without a space, so the value is the bare
// number: "42" gives "Live WS (42ms)". A value that already has its unit would show it twice.
inline constexpr Tr kLiveConnected{"Live WS ({}ms)", "WS direct ({}ms)", "Live WS ({}мс)"};
inline constexpr Tr kLiveConnecting{"Connecting WS...", "Connexion WS...", "Подключение WS..."};
// The value lands inside the brackets, so it needs none of its own. An empty value leaves
// "Reconnecting ()...", since fill uses up the hole but does not remove the brackets around it.
inline constexpr Tr kLiveReconnecting{"Reconnecting ({})...", "Reconnexion ({})...", "Переподключение ({})..."};
inline constexpr Tr kLiveNoAddress{"VPS IP not available for direct WebSocket link.",
                                   "IP du VPS non disponible pour la connexion WebSocket directe.",
                                   "IP-адрес VPS недоступен для прямого WebSocket-соединения."};
// Only the host is a value here, as the port is written into the text. It is the same 8080 that
// the install scripts publish, so a change of port there has to be repeated here. Being a
// string_view, it goes to the fill overload that takes no language.
inline constexpr std::string_view kLiveTooltip = "Establish real-time WebSocket connection to {}:8080";
// Two holes, unlike kLiveTooltip: the host first, then the port. {"host", "8080"} gives
// "(host:8080)", while passing the host alone would leave "(host:{})" on the screen.
inline constexpr std::string_view kLiveActiveTooltip = "Direct WebSocket link active ({}:{}). Click to disconnect.";
// The link needs the user's SSH key; without one the button says so instead of offering the port.
inline constexpr Tr kLiveNoSshKey{"Set an SSH key in the settings to open the live link (it runs through an SSH tunnel).",
                                  "Définissez une clé SSH dans les réglages pour ouvrir le lien direct (il passe par un tunnel SSH).",
                                  "Укажите SSH-ключ в настройках, чтобы открыть прямую связь (она идёт через SSH-туннель)."};
inline constexpr Tr kCpuLabel{"CPU Load", "Charge CPU", "Нагрузка CPU"};
inline constexpr Tr kRamLabel{"RAM (RSS)", "RAM (RSS)", "ОЗУ (RSS)"};
inline constexpr Tr kLatencyLabel{"Latency", "Latence", "Задержка"};
inline constexpr Tr kUptimeLabel{"Uptime", "Disponibilité", "Время работы"};
// The four labels from here on mirror the four above in the same order, with a "(WS)" or "(RTT)"
// mark as part of the text. The caller has to choose between the two sets itself, since the mark
// is not added by any function here.
inline constexpr Tr kCpuLiveLabel{"CPU Load (WS)", "Charge CPU (WS)", "Нагрузка CPU (WS)"};
// RSS stands without brackets here, unlike in kRamLabel, because the brackets are taken by the
// "(WS)" mark.
inline constexpr Tr kRamLiveLabel{"RAM RSS (WS)", "RAM RSS (WS)", "ОЗУ RSS (WS)"};
inline constexpr Tr kLatencyLiveLabel{"Latency (RTT)", "Latence (RTT)", "Задержка (RTT)"};
inline constexpr Tr kUptimeLiveLabel{"Uptime (WS)", "Disponibilité (WS)", "Время работы (WS)"};
inline constexpr Tr kNoNodesTitle{"No Active VPS Nodes", "Aucun nœud VPS actif", "Нет активных нод VPS"};
inline constexpr Tr kNoNodesText{
    "You don't have any active VPS runners. Deploy a cloud runner to start running 24/7.",
    "Vous n'avez aucun runner VPS actif. Déployez un runner cloud pour commencer à trader 24/7.",
    "У Вас нет активных раннеров на VPS. Разверните облачный раннер для круглосуточной торговли."};

// Strategy execution section.
inline constexpr Tr kExecutionTitle{"Strategy Execution Control", "Contrôle de l'exécution des stratégies",
                                    "Управление исполнением стратегий"};
inline constexpr Tr kExecutionText{"Stop or run individual strategies on your autonomous 24/7 runner.",
                                   "Arrêtez ou lancez chaque stratégie sur votre runner autonome 24/7.",
                                   "Останавливайте или запускайте отдельные стратегии на Вашем автономном 24/7 раннере."};
inline constexpr Tr kSearchHint{"Search strategies by name or symbol...", "Rechercher des stratégies par nom ou symbole...",
                                "Поиск стратегий по названию или символу..."};
inline constexpr Tr kClearSearch{"Clear search", "Effacer la recherche", "Очистить поиск"};
inline constexpr Tr kSortOptions{"Sort Options", "Options de tri", "Параметры сортировки"};
inline constexpr Tr kSortName{"Name", "Nom", "Название"};
inline constexpr Tr kSortStatus{"Status", "Statut", "Статус"};
inline constexpr Tr kLoadStrategy{"Load Strategy", "Charger une stratégie", "Загрузить стратегию"};
// The count stands in brackets after the word in all three segments, so the word does not have to
// agree with the number. "Running (1)" and "Running (5)" both read right, also in Russian, where a
// noun after a number would change its ending.
inline constexpr Tr kSegmentAll{"All ({})", "Tous ({})", "Все ({})"};
inline constexpr Tr kSegmentRunning{"Running ({})", "En cours ({})", "Запущены ({})"};
inline constexpr Tr kSegmentStopped{"Stopped ({})", "Arrêtées ({})", "Остановлены ({})"};
inline constexpr Tr kNothingMatches{"No strategies match the selected filter.",
                                    "Aucune stratégie ne correspond au filtre sélectionné.",
                                    "Нет стратегий, соответствующих выбранному фильтру."};
// The name of the server falls at the end in English and French but after the first word in
// Russian. It is put in unchanged, so the sentence around it has to read well with the name in its
// basic form.
inline constexpr Tr kNodeEmptyTitle{"No strategies assigned to {} yet.", "Aucune stratégie n'est encore assignée à {}.",
                                    "Серверу {} еще не назначено ни одной стратегии."};
inline constexpr Tr kNodeEmptyText{"Load a strategy to start autonomous 24/7 execution on this VPS server.",
                                   "Chargez une stratégie pour démarrer l'exécution autonome 24/7 sur ce serveur VPS.",
                                   "Загрузите стратегию, чтобы начать автономное круглосуточное исполнение на этом сервере VPS."};
// Differs from kLoadStrategy by its hole. Filling kLoadStrategy with a server name would drop the
// name without an error, as fill ignores values that find no hole, and showing this text unfilled
// would leave a bare "{}".
inline constexpr Tr kLoadStrategyTo{"Load Strategy to {}", "Charger la stratégie sur {}", "Загрузить стратегию на {}"};
inline constexpr Tr kNoNodeTitle{"No VPS infrastructure deployed yet.", "Aucune infrastructure VPS déployée pour le moment.",
                                 "Инфраструктура VPS еще не развернута."};
inline constexpr Tr kNoNodeText{"Zero VPS • Zero Terminal • 100% Free", "Zéro VPS • Zéro terminal • 100 % gratuit",
                                "Ноль VPS • Ноль терминалов • 100% бесплатно"};

// Strategy card.
inline constexpr Tr kMarkets{"Markets: {}", "Marchés : {}", "Рынки: {}"};
// The brackets belong to the text, so put into the hole of kMarkets it reads "Markets: (Global /
// All Markets)". It is a Tr itself and has to be turned into a string of the same language first,
// because fill takes strings as values.
inline constexpr Tr kAllMarkets{"(Global / All Markets)", "(Global / Tous les marchés)", "(Глобальные / Все рынки)"};
inline constexpr Tr kTimeframes{"Timeframes: {}", "Unités de temps : {}", "Таймфреймы: {}"};
inline constexpr Tr kMenuDeploy{"Configuration & Deployment", "Configuration et déploiement", "Конфигурация и развертывание"};
inline constexpr Tr kMenuEmergency{"Immediate Emergency Stop", "Arrêt d'urgence immédiat", "Немедленная экстренная остановка"};
inline constexpr Tr kUnload{"Unload", "Décharger", "Выгрузить"};
inline constexpr Tr kLoadToVps{"Load to VPS", "Charger sur le VPS", "Загрузить на VPS"};
// Not a duplicate of kStopConfirm: both read the same in English and French, but the Russian is
// "Стоп" here and "Остановить" there. Merging them would change one of the Russian texts.
inline constexpr Tr kStop{"Stop", "Arrêter", "Стоп"};
inline constexpr Tr kRun{"Run", "Exécuter", "Запуск"};

// Chip.
inline constexpr Tr kActivate{"Activate 24/7", "Activer 24/7", "Активировать 24/7"};
inline constexpr Tr kChipOptions{"24/7 Runner Options", "Options du Runner 24/7", "Параметры 24/7 раннера"};
// Worded differently from kAuditSafetyNet in the header, in Russian for both halves of the phrase,
// so the two are edited separately.
inline constexpr Tr kChipAudit{"Audit Trail & Safety Net", "Piste d'audit et filet de sécurité", "Журнал аудита и сеть безопасности"};
inline constexpr Tr kChipEmergency{"Emergency Stop (Close All)", "Arrêt d'urgence (Tout clôturer)", "Экстренная остановка (Закрыть всё)"};
// Speaks only of a signal that was sent, so it is true before the runner has answered.
// kStoppedOnVps below states a result and fits only once the stop has taken effect.
inline constexpr Tr kStartSignalSent{"Start signal sent to VPS.", "Signal de démarrage envoyé au VPS.", "Сигнал запуска отправлен на VPS."};
inline constexpr Tr kStoppedOnVps{"Strategy stopped on VPS.", "Stratégie arrêtée sur le VPS.", "Стратегия остановлена на VPS."};

// Run/stop and load/unload.
inline constexpr Tr kLoaded{"Strategy loaded into VPS runner.", "Stratégie chargée dans le runner VPS.",
                            "Стратегия загружена в раннер на VPS."};
inline constexpr Tr kUnloaded{"Strategy unloaded from VPS runner.", "Stratégie déchargée du runner VPS.",
                              "Стратегия выгружена из раннера на VPS."};
inline constexpr Tr kStopTitle{"Stop Strategy on VPS", "Arrêter la stratégie sur le VPS", "Остановить стратегию на VPS"};
// The quotation marks around the name are in the pattern, straight ones in English and French and
// angled ones in Russian. The value is therefore the bare name: "Alpha" gives "stop 'Alpha' on the
// VPS". A name that brings its own quotes would show two pairs.
inline constexpr Tr kStopBody{
    "Are you sure you want to stop '{}' on the VPS? The autonomous runner will cease monitoring market signals and placing orders for this strategy.",
    "Êtes-vous sûr de vouloir arrêter '{}' sur le VPS ? Le runner autonome cessera de surveiller les signaux du marché et de placer des ordres pour cette stratégie.",
    "Вы уверены, что хотите остановить «{}» на VPS? Автономный раннер прекратит отслеживать рыночные сигналы и выставлять ордера для этой стратегии."};
inline constexpr Tr kStopConfirm{"Stop", "Arrêter", "Остановить"};
inline constexpr Tr kUnloadTitle{"Unload Strategy from VPS", "Décharger la stratégie du VPS", "Выгрузить стратегию с VPS"};
// Announces two effects, the end of a running execution and the removal of the registration, where
// kStopBody announces only that monitoring and orders cease. If either action changes what it
// does, its text has to follow.
inline constexpr Tr kUnloadBody{
    "Are you sure you want to unload '{}' from the VPS? If running, execution will stop and its runner registration will be removed.",
    "Êtes-vous sûr de vouloir décharger '{}' du VPS ? Si elle est en cours d'exécution, l'exécution s'arrêtera et son enregistrement auprès du runner sera supprimé.",
    "Вы уверены, что хотите выгрузить «{}» с VPS? Если стратегия запущена, ее исполнение будет остановлено, а регистрация раннера удалена."};
inline constexpr Tr kStopAllTitle{"Stop VPS & All Strategies", "Arrêter le VPS & toutes les stratégies", "Остановить VPS и все стратегии"};
// The count comes first, then the server: {"3", "node-a"} reads "halt all 3 running strategies on
// this server (node-a)". The Russian text puts the count in brackets of its own, but keeps this
// order, which fill depends on.
inline constexpr Tr kStopAllBody{
    "Warning: Stopping this VPS will immediately halt all {} running strategies on this server ({}). Are you sure you want to proceed?",
    "Avertissement : L'arrêt de ce VPS interrompra immédiatement l'ensemble des {} stratégies en cours d'exécution sur ce serveur ({}). Êtes-vous sûr de vouloir continuer ?",
    "Внимание: остановка этого VPS немедленно остановит все запущенные стратегии ({}) на этом сервере ({}). Вы уверены, что хотите продолжить?"};

// Node selection dialog.
inline constexpr Tr kSelectTitle{"Deploy Strategy to VPS", "Déployer la stratégie sur le VPS", "Развернуть стратегию на VPS"};
// Quotes the strategy name in the pattern, as kStopBody does, so the value comes without quotes.
inline constexpr Tr kSelectPrompt{"Choose which VPS server to deploy '{}' to:", "Choisissez le serveur VPS sur lequel déployer '{}' :",
                                  "Выберите сервер VPS для развертывания «{}»:"};
inline constexpr Tr kSelectSearch{"Search VPS by name, IP, or region...", "Rechercher un VPS par nom, IP ou région...",
                                  "Поиск VPS по названию, IP или региону..."};
inline constexpr Tr kAutoStart{"Start strategy immediately after deployment",
                               "Démarrer la stratégie immédiatement après le déploiement",
                               "Запустить стратегию сразу после развертывания"};
inline constexpr Tr kDeployNewServer{"Deploy New VPS Server", "Déployer un nouveau serveur VPS", "Развернуть новый сервер VPS"};
// Three holes, of which only the last has a word that explains it: the number running. An empty
// value still takes its hole, so {"node-a", "", "2"} reads "node-a •  • 2 running" with a gap
// between the dots; a caller that lacks a value needs a substitute.
inline constexpr Tr kNodeLine{"{} • {} • {} running", "{} • {} • {} en cours", "{} • {} • {} запущено"};
inline constexpr Tr kCurrentHost{"Current Host", "Hôte actuel", "Текущий хост"};
inline constexpr Tr kVpsLoaded{"VPS Loaded", "Chargé sur le VPS", "Загружено на VPS"};
inline constexpr Tr kDeployHere{"Deploy Here", "Déployer ici", "Развернуть здесь"};

// Load strategy dialog.
inline constexpr Tr kLoadPrompt{"Choose one of your strategies to deploy and execute on {}.",
                                "Choisissez l'une de vos stratégies à déployer et à exécuter sur {}.",
                                "Выберите одну из Ваших стратегий для развертывания и исполнения на {}."};
inline constexpr Tr kAllLoaded{"All your strategies are already loaded on this VPS.",
                               "Toutes vos stratégies sont déjà chargées sur ce VPS.", "Все Ваши стратегии уже загружены на этот VPS."};

// Migration dialog.
inline constexpr Tr kMigrateTitle{"Change VPS Server", "Changer de serveur VPS", "Сменить VPS-сервер"};
inline constexpr Tr kMigrateSubtitle{"Seamless migration without configuration loss", "Migration fluide sans perte de configuration",
                                     "Бесшовная миграция без потери конфигурации"};
inline constexpr Tr kMigrateText{
    "You can migrate your trading node to another provider or more powerful machine anytime. All your strategies and indicators are preserved in your workspace.",
    "Vous pouvez migrer votre nœud de trading vers un autre fournisseur ou une machine plus puissante à tout moment. Toutes vos stratégies et tous vos indicateurs sont conservés dans votre espace de travail.",
    "Вы можете в любое время перенести свою торговую ноду к другому провайдеру или на более мощный сервер. Все Ваши стратегии и индикаторы сохраняются в Вашем рабочем пространстве."};
inline constexpr Tr kDestroyOld{"Destroy old server", "Détruire l'ancien serveur", "Удалить старый сервер"};
inline constexpr Tr kDestroyOldText{"Avoids accumulating unnecessary hosting costs on the old machine.",
                                    "Évite d'accumuler des frais d'hébergement inutiles sur l'ancienne machine.",
                                    "Позволяет избежать лишних расходов на хостинг старого сервера."};
// Label and hint are separate texts. The hint names the purpose of the token, the deletion of the
// old server, so the pair belongs with kDestroyOld and would mislead beside another action.
inline constexpr Tr kOldToken{"Current Cloud API Token", "Jeton API Cloud actuel", "Текущий токен Cloud API"};
inline constexpr Tr kOldTokenHint{"Required to authorize deletion", "Requis pour autoriser la suppression",
                                  "Требуется для авторизации удаления"};
inline constexpr Tr kConfirmMigration{"Confirm Migration", "Confirmer la migration", "Подтвердить миграцию"};
// Covers a failure while the move is being prepared. kDestroyRefused is the text for a later stage
// and takes two values, the server and then the reason, so the two are not interchangeable.
inline constexpr Tr kMigrationError{"Error preparing migration: {}", "Erreur lors de la préparation de la migration : {}",
                                    "Ошибка подготовки миграции: {}"};
// The old server could not be destroyed: the migration went ahead, the server keeps running.
inline constexpr Tr kDestroyRefused{"The old server {} could not be destroyed and is still running: {}",
                                    "L'ancien serveur {} n'a pas pu être détruit et tourne toujours : {}",
                                    "Старый сервер {} не удалось удалить, он всё ещё работает: {}"};

// Ping.
inline constexpr Tr kPong{"Pong received! Measured latency: {} ms", "Pong reçu ! Latence mesurée : {} ms",
                          "Ответ Pong получен! Измеренная задержка: {} мс"};
// Takes the reason of the failure in its one hole, after the colon, in each language.
inline constexpr Tr kPingFailed{"Ping test failed: {}", "Le test de ping a échoué : {}", "Тест связи (Ping) не удался: {}"};

// Whole milliseconds with their rating words; 0 or less is not measured.
std::string formatLatencyRating(std::int64_t latencyMs, Language language);
// How long ago the heartbeat came (a heartbeat in the future is 0 s old); none is "Never received".
std::string formatHeartbeatAge(const std::optional<DateTime>& lastHeartbeatAt, DateTime now, Language language);

}  // namespace zedevid::runner_texts
