/*
 * Compile-time label table in which each entry holds one phrase in English, French and Russian,
 * and callers pick one with in(language) when they draw. The entries are inline constexpr, so the
 * header can be included in many translation units while each entry stays one object with one
 * address. The home shell relies on that: its tables keep pointers to these entries and read the
 * text again on each render, so a language change needs no new widgets.
 */
#pragma once

// The texts of the navigation: first the names of the shell's branches and of the routes of their
// own, as the sidebar, the tab bar, the "More" sheet, the settings rows and the page titles show
// them (written once here, so a menu and the page it opens never disagree); then the texts of the
// shell's own screens (the gate screens, the shell, the "More" sheet, the support dialog).

#include "app/core/l10n/language.h"

namespace zedevid::navigation_texts {

// The position alone decides the language: English, then French, then Russian. Two swapped strings
// would still compile and would show up only as the wrong language on screen.
inline constexpr Tr kDashboard{"Dashboard", "Tableau de bord", "Панель управления"};
inline constexpr Tr kStrategyHub{"Strategy Hub", "Hub de stratégies", "Центр стратегий"};
inline constexpr Tr kBacktester{"Backtester", "Backtester", "Тестер стратегий"};
inline constexpr Tr kPortfolio{"Portfolio", "Portefeuille", "Портфель"};
// The same in all three languages, yet still a full Tr, so the sidebar's table can treat it like
// its neighbours.
inline constexpr Tr kVps{"VPS 24/7", "VPS 24/7", "VPS 24/7"};
inline constexpr Tr kSettings{"Settings", "Paramètres", "Настройки"};
inline constexpr Tr kSupport{"Support", "Support", "Поддержка"};
// Labels the fifth entry of the bottom bar, which opens a sheet instead of switching to a branch.
inline constexpr Tr kMore{"More", "Plus", "Еще"};
inline constexpr Tr kConnectBroker{"Connect Broker", "Connecter un courtier", "Подключить брокера"};
// The ampersand is plain text here. On a QPushButton a single one marks a shortcut key, which is
// why the sidebar passes this label through buttonText before setting it.
inline constexpr Tr kWhatsNew{"What's New & Release Notes", "Nouveautés & Notes de version",
                              "Что нового и примечания к релизу"};
inline constexpr Tr kGuidedTour{"Guided Tour", "Visite guidée", "Интерактивный тур"};
inline constexpr Tr kStrategyEditor{"Strategy Editor", "Éditeur de stratégie", "Редактор стратегий"};
inline constexpr Tr kBrokerWorkspace{"Broker Workspace", "Espace courtier", "Рабочее пространство брокера"};
inline constexpr Tr kWorkspaceWindow{"Workspace", "Espace de travail", "Рабочее пространство"};
inline constexpr Tr kRunnerHealth{"Runner VPS Health & Telemetry", "Santé & télémétrie du runner VPS",
                                  "Состояние и телеметрия раннера на VPS"};
inline constexpr Tr kImportMarketData{"Import Market Data", "Importer des données de marché", "Импорт рыночных данных"};

// The shell's own screens.
inline constexpr Tr kUpdateTitle{"Critical Update Required", "Mise à jour critique requise", "Требуется критическое обновление"};
// Shown when the version state brings no message of its own or an empty one. Commas separate the
// languages while neighbouring literals join into one string, so each broken line must keep its
// trailing space, and a lost comma would merge two languages.
inline constexpr Tr kUpdateBody{
    "A critical update is required to continue using Zedevid safely. Your current version is no longer compatible with "
    "platform security and risk management protocols.",
    "Une mise à jour critique est nécessaire pour continuer à utiliser Zedevid en toute sécurité. Votre version actuelle "
    "n'est plus compatible avec les protocoles de sécurité et de gestion des risques de la plateforme.",
    "Для безопасной работы с Zedevid требуется критическое обновление. Ваша текущая версия больше не совместима с "
    "протоколами безопасности платформы и управления рисками."};
// The force-update page appends a space, the letter v and the number, so this label ends without a
// colon or space: "Current Version" becomes "Current Version v1.2.0".
inline constexpr Tr kCurrentVersion{"Current Version", "Version actuelle", "Текущая версия"};
inline constexpr Tr kRequiredVersion{"Required Version", "Version requise", "Требуемая версия"};
inline constexpr Tr kUpdateNow{"Update Now", "Mettre à jour maintenant", "Обновить сейчас"};
inline constexpr Tr kSuspendedTitle{"Account Suspended", "Compte suspendu", "Аккаунт заблокирован"};
inline constexpr Tr kSuspendedText{
    "Your account has been deactivated by an administrator. Please contact support for assistance.",
    "Votre compte a été désactivé par un administrateur. Veuillez contacter le support pour obtenir de l'aide.",
    "Ваш аккаунт был деактивирован администратором. Пожалуйста, обратитесь в службу поддержки."};
inline constexpr Tr kMaintenanceTitle{"System Under Maintenance", "Système en maintenance", "Техническое обслуживание системы"};
inline constexpr Tr kMaintenanceText{
    "Zedevid is currently undergoing scheduled upgrades. We will be back online shortly.",
    "Zedevid fait actuellement l'objet d'une maintenance programmée. Nous serons de retour en ligne très prochainement.",
    "В Zedevid проводятся плановые работы. Мы вернемся онлайн в ближайшее время."};
// Sits under the sidebar's wordmark in a column 168 pixels wide; a translation too long for one
// line wraps there, and the header grows to fit it.
inline constexpr Tr kTagline{"INSTITUTIONAL GRADE", "QUALITÉ INSTITUTIONNELLE", "ИНСТИТУЦИОНАЛЬНЫЙ УРОВЕНЬ"};
inline constexpr Tr kMoreOptions{"More Options", "Plus d'options", "Дополнительные параметры"};
inline constexpr Tr kSupportDialogTitle{"Help & Support", "Aide & Support", "Помощь и поддержка"};
inline constexpr Tr kLead{"Check system availability or get support for Zedevid",
                   "Vérifiez la disponibilité du système ou obtenez de l'aide pour Zedevid",
                   "Проверьте доступность системы или обратитесь в службу поддержки Zedevid"};
inline constexpr Tr kStatusHeading{"Live Service Status", "État des services en direct", "Текущий статус сервисов"};
inline constexpr Tr kStatusText{"Real-time health of execution engine, Binance, Supabase, and brokers",
                         "Santé en temps réel du moteur d'exécution, de Binance, Supabase et des courtiers",
                         "Работоспособность движка исполнения, Binance, Supabase и брокеров в реальном времени"};
inline constexpr Tr kCheckStatus{"Check Status", "Vérifier l'état", "Проверить статус"};
inline constexpr Tr kWalkthrough{"Interactive Walkthrough", "Visite Interactive", "Интерактивный тур"};
inline constexpr Tr kWalkthroughText{"Learn how to build, backtest, and automate strategies",
                              "Apprenez à construire, tester et automatiser vos stratégies",
                              "Узнайте, как создавать, тестировать и автоматизировать стратегии"};
inline constexpr Tr kSupportChannel{"Quant Support Channel", "Canal Support Quant", "Канал поддержки Quant"};

}  // namespace zedevid::navigation_texts
