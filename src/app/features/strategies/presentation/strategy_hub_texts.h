#pragma once

// The texts of the strategy hub's list, import step and messages in English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::strategy_hub_texts {

inline constexpr Tr kTitle{"My Strategies", "Mes stratégies", "Мои стратегии"};
inline constexpr Tr kSignIn{"Sign in to see your strategies.", "Connectez-vous pour voir vos stratégies.",
                            "Войдите, чтобы увидеть свои стратегии."};
inline constexpr Tr kLoading{"Loading strategies…", "Chargement des stratégies…", "Загрузка стратегий…"};
inline constexpr Tr kSubtitle{"Manage, customize, and fine-tune all your custom and copied trading strategies.",
                              "Gérez, personnalisez et affinez toutes vos stratégies de trading, créées ou copiées.",
                              "Управляйте, настраивайте и совершенствуйте все свои и скопированные торговые стратегии."};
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
inline constexpr Tr kBackup{"Backup (JSON)", "Sauvegarder tout (JSON)", "Резервная копия (JSON)"};
inline constexpr Tr kOpen{"Open", "Ouvrir", "Открыть"};
inline constexpr Tr kExport{"Export", "Exporter", "Экспорт"};
inline constexpr Tr kDuplicate{"Duplicate", "Dupliquer", "Дублировать"};
inline constexpr Tr kDelete{"Delete", "Supprimer", "Удалить"};
inline constexpr Tr kPublish{"Publish to community", "Publier dans la communauté", "Опубликовать в сообществе"};
inline constexpr Tr kStatuses[] = {{"Running", "En cours", "Работает"}, {"Paused", "En pause", "Приостановлена"},
                                   {"Stopped", "Arrêtée", "Остановлена"}};
inline constexpr Tr kDismiss{"Dismiss", "Fermer", "Закрыть"};

inline constexpr Tr kDeleteQuestion{"Delete this strategy? This cannot be undone: ",
                                    "Supprimer cette stratégie ? Cette action est irréversible : ",
                                    "Удалить эту стратегию? Это действие нельзя отменить: "};
inline constexpr Tr kConfirmDelete{"Delete", "Supprimer", "Удалить"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};

inline constexpr Tr kImportTitle{"Import strategies", "Importer des stratégies", "Импорт стратегий"};
inline constexpr Tr kFile{"File: ", "Fichier : ", "Файл: "};
inline constexpr Tr kStrategiesFound{"Strategies in the file: ", "Stratégies dans le fichier : ", "Стратегий в файле: "};
inline constexpr Tr kVerified{"Integrity verified: the file is unchanged since its export.",
                              "Intégrité vérifiée : le fichier n'a pas changé depuis son export.",
                              "Целостность подтверждена: файл не изменялся после экспорта."};
inline constexpr Tr kTampered{"Integrity check failed: the file was changed after its export.",
                              "Échec du contrôle d'intégrité : le fichier a été modifié après son export.",
                              "Проверка целостности не пройдена: файл изменён после экспорта."};
inline constexpr Tr kUnsigned{"No integrity checksum: the file cannot be verified.",
                              "Aucune somme de contrôle : le fichier ne peut pas être vérifié.",
                              "Нет контрольной суммы: файл нельзя проверить."};
inline constexpr Tr kConfirmTampered{"Import the changed file anyway", "Importer quand même le fichier modifié",
                                     "Всё равно импортировать изменённый файл"};
inline constexpr Tr kConflict{"When a strategy is already yours:", "Quand une stratégie vous appartient déjà :",
                              "Если стратегия уже ваша:"};
inline constexpr Tr kCreateAsNew{"Import as new strategies", "Importer comme nouvelles stratégies", "Импортировать как новые"};
inline constexpr Tr kOverwrite{"Overwrite my strategy with the same id", "Remplacer ma stratégie de même identifiant",
                               "Заменить мою стратегию с тем же id"};
inline constexpr Tr kRunImport{"Import", "Importer", "Импортировать"};
inline constexpr Tr kImporting{"Importing…", "Importation…", "Импорт…"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
inline constexpr Tr kImportedCount{"Imported: ", "Importées : ", "Импортировано: "};
inline constexpr Tr kFailedCount{"Failed: ", "Échecs : ", "Ошибок: "};
inline constexpr Tr kImportFailed{"The import failed: ", "L'importation a échoué : ", "Импорт не удался: "};

inline constexpr Tr kCreated{"Strategy created: ", "Stratégie créée : ", "Стратегия создана: "};
inline constexpr Tr kExported{"Strategy exported: ", "Stratégie exportée : ", "Стратегия экспортирована: "};
inline constexpr Tr kNotExported{"Nothing was saved.", "Rien n'a été enregistré.", "Ничего не сохранено."};
inline constexpr Tr kBackupSaved{"All strategies exported successfully!", "Toutes les stratégies ont été sauvegardées avec succès !",
                                 "Все стратегии успешно экспортированы!"};
inline constexpr Tr kImported{"Strategies imported successfully!", "Stratégies importées avec succès !",
                              "Стратегии успешно импортированы!"};
// "Import completed with " n " errors".
inline constexpr Tr kImportErrorsBefore{"Import completed with ", "Importation terminée avec ", "Импорт завершен с "};
inline constexpr Tr kImportErrorsAfter{" errors", " erreurs", " ошибками"};
inline constexpr Tr kCreateFailed{"Failed to create strategy: ", "Échec de la création de la stratégie : ",
                                  "Не удалось создать стратегию: "};
inline constexpr Tr kRun{"Run", "Exécuter", "Запустить"};
inline constexpr Tr kStop{"Stop", "Arrêter", "Остановить"};
inline constexpr Tr kRequested{"Requested…", "Demandé…", "Запрошено…"};
inline constexpr Tr kStarted{"Started on its runner: ", "Démarrée sur son runner : ", "Запущена на раннере: "};
inline constexpr Tr kStopped{"Stopped on its runner: ", "Arrêtée sur son runner : ", "Остановлена на раннере: "};
inline constexpr Tr kDeleteBlocked{"Stop and unload it from its runner first: ", "Arrêtez-la et retirez-la d'abord de son runner : ",
                                   "Сначала остановите и выгрузите её с раннера: "};
inline constexpr Tr kForkBadge{"Fork", "Fork", "Форк"};
inline constexpr Tr kOriginalBadge{"Original", "Originale", "Оригинал"};
inline constexpr Tr kDuplicated{"Strategy duplicated: ", "Stratégie dupliquée : ", "Стратегия продублирована: "};
inline constexpr Tr kDeleted{"Strategy deleted: ", "Stratégie supprimée : ", "Стратегия удалена: "};
inline constexpr Tr kPublished{"Published to the community: ", "Publiée dans la communauté : ", "Опубликована в сообществе: "};
inline constexpr Tr kUnpublished{"Withdrawn from the community: ", "Retirée de la communauté : ", "Скрыта от сообщества: "};

}  // namespace zedevid::strategy_hub_texts
