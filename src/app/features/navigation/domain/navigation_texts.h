#pragma once

// The names of the shell's branches and of the routes of their own, as the sidebar, the tab bar,
// the "More" sheet, the settings rows and the page titles show them: written once here, so a
// menu and the page it opens never disagree.

#include "app/core/l10n/language.h"

namespace zedevid::navigation_texts {

inline constexpr Tr kDashboard{"Dashboard", "Tableau de bord", "Панель управления"};
inline constexpr Tr kStrategyHub{"Strategy Hub", "Hub de stratégies", "Центр стратегий"};
inline constexpr Tr kBacktester{"Backtester", "Backtester", "Тестер стратегий"};
inline constexpr Tr kPortfolio{"Portfolio", "Portefeuille", "Портфель"};
inline constexpr Tr kVps{"VPS 24/7", "VPS 24/7", "VPS 24/7"};
inline constexpr Tr kSettings{"Settings", "Paramètres", "Настройки"};
inline constexpr Tr kSupport{"Support", "Support", "Поддержка"};
inline constexpr Tr kMore{"More", "Plus", "Еще"};
inline constexpr Tr kConnectBroker{"Connect Broker", "Connecter un courtier", "Подключить брокера"};
inline constexpr Tr kWhatsNew{"What's New & Release Notes", "Nouveautés & Notes de version",
                              "Что нового и примечания к релизу"};
inline constexpr Tr kGuidedTour{"Guided Tour", "Visite guidée", "Интерактивный тур"};
inline constexpr Tr kStrategyEditor{"Strategy Editor", "Éditeur de stratégie", "Редактор стратегий"};
inline constexpr Tr kBrokerWorkspace{"Broker Workspace", "Espace courtier", "Рабочее пространство брокера"};
inline constexpr Tr kWorkspaceWindow{"Workspace", "Espace de travail", "Рабочее пространство"};
inline constexpr Tr kRunnerHealth{"Runner VPS Health & Telemetry", "Santé & télémétrie du runner VPS",
                                  "Состояние и телеметрия раннера на VPS"};
inline constexpr Tr kImportMarketData{"Import Market Data", "Importer des données de marché", "Импорт рыночных данных"};

}  // namespace zedevid::navigation_texts
