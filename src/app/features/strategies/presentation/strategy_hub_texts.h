/*
 * Supplies a fixed set of wordings as compile-time constants, each entry holding its languages in
 * the order English, French, Russian. Some entries are whole labels or sentences; others are
 * fragments whose edge spaces and punctuation are part of the text, because a name, number,
 * checksum or reason is joined to them. Since `inline constexpr` lets any number of source files
 * include the header without clashing definitions, nothing needs initialising and no state is
 * shared. The accented and Cyrillic letters stand directly in the literals, so the file has to
 * stay in UTF-8.
 */
#pragma once

// The texts of the strategy hub's list, import step and messages in English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::strategy_hub_texts {

inline constexpr Tr kTitle{"My Strategies", "Mes stratégies", "Мои стратегии"};
// A request to act, unlike the empty-state texts below: signed out, the list is unknown rather
// than empty.
inline constexpr Tr kSignIn{"Sign in to see your strategies.", "Connectez-vous pour voir vos stratégies.",
                            "Войдите, чтобы увидеть свои стратегии."};
inline constexpr Tr kLoading{"Loading strategies…", "Chargement des stratégies…", "Загрузка стратегий…"};
inline constexpr Tr kSubtitle{"Manage, customize, and fine-tune all your custom and copied trading strategies.",
                              "Gérez, personnalisez et affinez toutes vos stratégies de trading, créées ou copiées.",
                              "Управляйте, настраивайте и совершенствуйте все свои и скопированные торговые стратегии."};
// Title and text of the empty state go together: the title says that there is nothing yet, the
// text names the next step, and the button label after them starts it.
inline constexpr Tr kEmptyTitle{"No Custom Strategies Yet", "Aucune stratégie personnalisée pour l'instant",
                                "Пользовательских стратегий пока нет"};
inline constexpr Tr kEmptyText{"Create your first custom strategy with rule-based conditions and indicator settings.",
                               "Créez votre première stratégie personnalisée avec des conditions à base de règles et des réglages d'indicateurs.",
                               "Создайте свою первую стратегию с условиями на основе правил и настройками индикаторов."};
inline constexpr Tr kGetStarted{"Get Started", "Commencer", "Начать"};
// The name of a created strategy: there is no name prompt, and two creations give two of them.
inline constexpr Tr kNewStrategy{"New Strategy", "Nouvelle stratégie", "Новая стратегия"};
inline constexpr Tr kCreate{"Create Strategy", "Créer une stratégie", "Создать стратегию"};
inline constexpr Tr kCreateWithAi{"Create with AI", "Créer avec l'IA", "Создать с помощью ИИ"};
inline constexpr Tr kImport{"Import JSON", "Importer JSON", "Импорт JSON"};
// The French wording says "everything", which matches the saved message further down: a backup
// covers all strategies, while the export action below concerns one.
inline constexpr Tr kBackup{"Backup (JSON)", "Sauvegarder tout (JSON)", "Резервная копия (JSON)"};
inline constexpr Tr kOpen{"Open", "Ouvrir", "Открыть"};
inline constexpr Tr kExport{"Export", "Exporter", "Экспорт"};
inline constexpr Tr kDuplicate{"Duplicate", "Dupliquer", "Дублировать"};
inline constexpr Tr kDelete{"Delete", "Supprimer", "Удалить"};
inline constexpr Tr kPublish{"Publish to community", "Publier dans la communauté", "Опубликовать в сообществе"};
// The position in the array selects the status: 0 is running, 1 paused, 2 stopped. Reordering the
// entries would relabel strategies without any compile error. The French and Russian forms are
// feminine where they inflect, to agree with "stratégie" and "стратегия".
inline constexpr Tr kStatuses[] = {{"Running", "En cours", "Работает"}, {"Paused", "En pause", "Приостановлена"},
                                   {"Stopped", "Arrêtée", "Остановлена"}};
inline constexpr Tr kDismiss{"Dismiss", "Fermer", "Закрыть"};

// Ends in a colon and a space so that the strategy's name can follow directly. French puts a space
// before its question mark and colon, which is intended and should survive edits.
inline constexpr Tr kDeleteQuestion{"Delete this strategy? This cannot be undone: ",
                                    "Supprimer cette stratégie ? Cette action est irréversible : ",
                                    "Удалить эту стратегию? Это действие нельзя отменить: "};
// Worded like the card's delete action but kept apart from it, so the confirming button can be
// reworded without changing the action that leads to it.
inline constexpr Tr kConfirmDelete{"Delete", "Supprimer", "Удалить"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};

inline constexpr Tr kImportTitle{"Import Strategy Backup", "Importer une sauvegarde de stratégies",
                                 "Импорт резервной копии стратегий"};
inline constexpr Tr kImportSubtitle{"Review and validate strategies before adding them to your workspace.",
                                    "Vérifiez et validez les stratégies avant de les intégrer à votre espace.",
                                    "Проверьте и подтвердите стратегии перед добавлением в рабочее пространство."};
inline constexpr Tr kInvalidFormat{"Invalid format", "Format invalide", "Неверный формат"};
// The three checksum outcomes are this one, the mismatch and the unsigned backup. They are not
// degrees of one warning: an unsigned backup has no checksum to compare, whereas a mismatch has
// one that disagrees with the content.
inline constexpr Tr kVerified{"Cryptographic SHA-256 Checksum Verified", "Somme de contrôle cryptographique SHA-256 vérifiée",
                              "Криптографическая контрольная сумма SHA-256 подтверждена"};
inline constexpr Tr kTampered{"Integrity Warning: SHA-256 Checksum Mismatch",
                              "Avertissement d'intégrité : non-concordance de la somme de contrôle SHA-256",
                              "Предупреждение о целостности: несовпадение контрольной суммы SHA-256"};
inline constexpr Tr kUnsigned{"Legacy Unsigned Backup", "Sauvegarde héritée non signée",
                              "Устаревшая неподписанная резервная копия"};
// "The file states the SHA-256 checksum " stated "… but its content gives " actual "…. Import it anyway".
inline constexpr Tr kMismatchStated{"The file states the SHA-256 checksum ", "Le fichier annonce la somme SHA-256 ",
                                    "Файл указывает контрольную сумму SHA-256 "};
// Begins with a comma and ends with a space because it sits between two checksums; dropping either
// would run the sentence into the digits.
inline constexpr Tr kMismatchActual{", but its content gives ", ", mais son contenu donne ", ", но его содержимое даёт "};
// Opens with the full stop that closes the mismatch sentence, so the actual checksum must be
// joined to it without a space.
inline constexpr Tr kMismatchConfirm{". Import it anyway", ". L'importer quand même", ". Всё равно импортировать"};
inline constexpr Tr kStrategiesToImport{"Strategies to Import", "Stratégies à importer", "Стратегии для импорта"};
// Stands where a strategy's name would be, so it reads as a name and not as an error; the market
// text after it does the same for a market.
inline constexpr Tr kUnnamed{"Unnamed Strategy", "Stratégie sans nom", "Стратегия без названия"};
inline constexpr Tr kAnyMarket{"Any Market", "N'importe quel marché", "Любой рынок"};
// The English and French singulars contain their "1", while the other forms start with a space and
// need the number in front. Russian needs three forms and no built-in number, since its first form
// also serves 21: "21 индикатор", "2 индикатора", "5 индикаторов".
inline constexpr CountingTr kIndicatorCount{"1 indicator", " indicators", "1 indicateur", " indicateurs",
                                            " индикатор", " индикатора", " индикаторов"};
inline constexpr CountingTr kStrategyCount{"1 strategy", " strategies", "1 stratégie", " stratégies",
                                           " стратегия", " стратегии", " стратегий"};
inline constexpr Tr kConflict{"Import Strategy Action", "Action d'import de stratégie", "Действие при импорте стратегии"};
// The two conflict choices differ in what happens to an ID that already exists: this one adds
// separate strategies, the other replaces the stored ones.
inline constexpr Tr kCreateAsNew{"Create as new strategies (Recommended)", "Créer comme nouvelles stratégies (Recommandé)",
                                 "Создать как новые стратегии (Рекомендуется)"};
inline constexpr Tr kOverwrite{"Overwrite existing strategies with same ID", "Écraser les stratégies existantes de même ID",
                               "Перезаписать существующие стратегии с тем же ID"};
inline constexpr Tr kRunImport{"Import to Workspace", "Importer dans mon espace", "Импортировать в пространство"};
inline constexpr Tr kImporting{"Importing…", "Importation…", "Импорт…"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
// The number comes after the colon, so one wording fits every count. The Russian forms here and in
// the failed count are impersonal or genitive plural for the same reason and need no counting
// forms.
inline constexpr Tr kImportedCount{"Imported: ", "Importées : ", "Импортировано: "};
inline constexpr Tr kFailedCount{"Failed: ", "Échecs : ", "Ошибок: "};
// Takes the reason after the colon and speaks of the import as a whole, unlike the failed count
// above, which is a tally.
inline constexpr Tr kImportFailed{"The import failed: ", "L'importation a échoué : ", "Импорт не удался: "};

// Takes the strategy's name after the colon. The French and Russian participles here and in the
// similar messages below are feminine to agree with the word for strategy, so they can't be reused
// for a masculine noun.
inline constexpr Tr kCreated{"Strategy created: ", "Stratégie créée : ", "Стратегия создана: "};
inline constexpr Tr kExported{"Strategy exported: ", "Stratégie exportée : ", "Стратегия экспортирована: "};
// A complete sentence with no name to append, as are the backup and import successes that follow.
inline constexpr Tr kNotExported{"Nothing was saved.", "Rien n'a été enregistré.", "Ничего не сохранено."};
inline constexpr Tr kBackupSaved{"All strategies exported successfully!", "Toutes les stratégies ont été sauvegardées avec succès !",
                                 "Все стратегии успешно экспортированы!"};
inline constexpr Tr kImported{"Strategies imported successfully!", "Stratégies importées avec succès !",
                              "Стратегии успешно импортированы!"};
// "Import completed with " n " errors".
inline constexpr Tr kImportErrorsBefore{"Import completed with ", "Importation terminée avec ", "Импорт завершен с "};
// The Russian word is in the instrumental case demanded by the "с" that ends the fragment before
// the number, so the two fragments have to be changed together.
inline constexpr Tr kImportErrorsAfter{" errors", " erreurs", " ошибками"};
inline constexpr Tr kCreateFailed{"Failed to create strategy: ", "Échec de la création de la stratégie : ",
                                  "Не удалось создать стратегию: "};
inline constexpr Tr kRun{"Run", "Exécuter", "Запустить"};
inline constexpr Tr kStop{"Stop", "Arrêter", "Остановить"};
inline constexpr Tr kRequested{"Requested…", "Demandé…", "Запрошено…"};
inline constexpr Tr kStarted{"Started on its runner: ", "Démarrée sur son runner : ", "Запущена на раннере: "};
inline constexpr Tr kStopped{"Stopped on its runner: ", "Arrêtée sur son runner : ", "Остановлена на раннере: "};
// Names two steps in order, stopping and then unloading: a strategy that is stopped but still
// loaded on its runner is not yet what the text asks for.
inline constexpr Tr kDeleteBlocked{"Stop and unload it from its runner first: ", "Arrêtez-la et retirez-la d'abord de son runner : ",
                                   "Сначала остановите и выгрузите её с раннера: "};
inline constexpr Tr kForkBadge{"Fork", "Fork", "Форк"};
inline constexpr Tr kOriginalBadge{"Original", "Originale", "Оригинал"};
inline constexpr Tr kLockedBadge{"Immutable & Protected", "Immuable & Protégée", "Неизменяемая и защищенная"};
// Gives the reason behind the locked badge: use by other traders is what takes editing and
// deletion away from the author.
inline constexpr Tr kLockedTip{"Adopted by active traders: the author can no longer alter or delete this strategy.",
                               "Stratégie adoptée par des traders tiers : l'auteur ne peut plus la modifier ni la supprimer.",
                               "Стратегия используется сообществом: автор не может изменить или удалить её."};
inline constexpr Tr kCannotDeleteLocked{"Cannot delete locked strategy", "Impossible de supprimer une stratégie verrouillée",
                                        "Невозможно удалить заблокированную стратегию"};
// The badge is short enough for a card, and the tip after it carries the full statement; a change
// of meaning has to reach both.
inline constexpr Tr kAiBadge{"Autonomous AI", "IA autonome", "Автономный ИИ"};
inline constexpr Tr kAiTip{"The autonomous AI manages this strategy.", "L'IA autonome gère cette stratégie.",
                           "Этой стратегией управляет автономный ИИ."};
inline constexpr Tr kDuplicated{"Strategy duplicated: ", "Stratégie dupliquée : ", "Стратегия продублирована: "};
inline constexpr Tr kDeleted{"Strategy deleted: ", "Stratégie supprimée : ", "Стратегия удалена: "};
// This message and the next are opposites, and each ends with room for the strategy's name.
inline constexpr Tr kPublished{"Published to the community: ", "Publiée dans la communauté : ", "Опубликована в сообществе: "};
inline constexpr Tr kUnpublished{"Withdrawn from the community: ", "Retirée de la communauté : ", "Скрыта от сообщества: "};

}  // namespace zedevid::strategy_hub_texts
