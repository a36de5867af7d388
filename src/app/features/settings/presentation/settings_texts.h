/*
 * Holds the settings wording as compile-time triples, from which a caller picks one language
 * through str. Nearly all of it is passive data. The one piece of logic, unreadNotificationsText,
 * turns an optional count into a phrase and borrows two of the constants when the count is unknown
 * or not positive. Nothing here keeps state, so calls need no order. What must hold is the order
 * inside each triple, English, French, Russian: a swapped pair still compiles and shows the wrong
 * language.
 */
#pragma once

// The texts of the settings screens in English, French and Russian, written once.

#include <optional>
#include <string>

#include "app/core/l10n/language.h"

namespace zedevid::settings_texts {

// Inline constexpr lets several source files include the header and share one object per text,
// ready before any code runs at start-up.
inline constexpr Tr kRiskTitle{"Risk & Zaziro Vererovi", "Superviseur Risque et Sécurité", "Контроль рисков и безопасности"};
// Speaks of the risk policy alone. The general request to sign in is kPleaseLogIn, so rewording
// one leaves the other as it was.
inline constexpr Tr kRiskSignIn{"Please sign in to configure risk policy.",
                         "Veuillez vous connecter pour configurer la politique de gestion du risque.",
                         "Пожалуйста, войдите, чтобы настроить политику рисков."};
inline constexpr Tr kDrawdown{"Max Daily Drawdown", "Drawdown quotidien max", "Максимальная дневная просадка"};
inline constexpr Tr kPositions{"Max Concurrent Positions", "Positions simultanées max", "Макс. количество одновременных позиций"};
inline constexpr Tr kLeverage{"Global Leverage Cap", "Plafond d'effet de levier global", "Глобальный лимит кредитного плеча"};
inline constexpr Tr kSave{"Save Risk Parameters", "Enregistrer les paramètres de risque", "Сохранить параметры риска"};
// A complete sentence, shown as it is, unlike the failure text below, which is a prefix.
inline constexpr Tr kSaved{"Risk thresholds successfully updated!", "Seuils de risque mis à jour avec succès !",
                    "Пороги риска успешно обновлены!"};
// Ends in a colon and a space in every language because the failure's own text follows directly.
// Without that space the two would run together.
inline constexpr Tr kSaveFailed{"Failed to update risk policy: ", "Échec de la mise à jour de la politique de risque : ",
                         "Не удалось обновить политику рисков: "};
// Before the failure's text; the control shows the stored value again.
inline constexpr Tr kNotSaved{"Not saved, the previous value is kept: ", "Non enregistré, la valeur précédente est conservée : ",
                              "Не сохранено, прежнее значение оставлено: "};
inline constexpr Tr kPleaseLogIn{"Please log in to manage settings", "Veuillez vous connecter pour gérer les paramètres",
                          "Пожалуйста, войдите, чтобы управлять настройками"};
inline constexpr Tr kTheme{"Theme", "Thème", "Тема"};
// The theme modes, in the order of AppThemeMode.
inline constexpr Tr kThemeModes[] = {{"System", "Système", "Системная"}, {"Light", "Clair", "Светлая"}, {"Dark", "Sombre", "Тёмная"}};
inline constexpr Tr kPush{"Push Notifications", "Notifications push", "Push-уведомления"};
// A group heading, so it has no partner ending in Text; the same goes for kDataMaintenance,
// kSafety and kAccount.
inline constexpr Tr kTradeNotifications{"Trade Notifications", "Notifications de Trading", "Уведомления о сделках"};
inline constexpr Tr kOpened{"Trade Execution / Open", "Ouverture / Exécution d'ordre", "Открытие / Исполнение сделки"};
inline constexpr Tr kClosed{"Trade Closure & Stop-Loss", "Clôture de position & Stop-Loss", "Закрытие сделки & Stop-Loss"};
inline constexpr Tr kDuration{"Ongoing Trade Duration Alert", "Alerte position en cours prolongée", "Оповещение о длительности сделки"};
// Goes with kDuration: that one names the alert, this one the length of time it works with, so the
// two wordings must stay distinct.
inline constexpr Tr kThreshold{"Duration Threshold", "Seuil de durée du trade", "Порог длительности сделки"};
inline constexpr Tr kRunnerHealthText{"Monitor CPU, RAM, cloud host and node vitals",
                               "Surveillez le CPU, la RAM, l'hôte cloud et les constantes du nœud",
                               "Мониторинг ЦП, RAM, облачного хоста и параметров ноды"};
inline constexpr Tr kAiKeys{"AI & API Keys (BYOK)", "Clés IA et API (BYOK)", "ИИ и ключи API (BYOK)"};
inline constexpr Tr kOnboarding{"Platform Onboarding", "Onboarding & Découverte", "Онбординг платформы"};
// The ending Text marks the line under a title: kOnboarding pairs with kOnboardingText, kStatus
// with kStatusText. They are separate constants because the tab's LeadRow takes title and subtitle
// as separate fields.
inline constexpr Tr kOnboardingText{"Review core platform pillars, architecture, and principles",
                             "Découvrez les piliers fondamentaux et les fonctionnalités clés de la plateforme",
                             "Ознакомьтесь с основными принципами и функциями платформы"};
inline constexpr Tr kMainTour{"Interface Guided Tour", "Visite guidée interactive", "Интерактивный тур"};
inline constexpr Tr kMainTourText{"Step-by-step walkthrough explaining every button and feature",
                           "Explorez l'interface et le rôle de chaque bouton pas à pas",
                           "Пошаговый тур с объяснением каждой кнопки и функции"};
inline constexpr Tr kStrategyTour{"Strategy Creation Tour", "Visite guidée : Première stratégie", "Тур: Создание стратегии"};
inline constexpr Tr kStrategyTourText{"Step-by-step guide to forge and backtest your first strategy",
                               "Accompagnement pas à pas pour forger et tester votre première stratégie",
                               "Пошаговое руководство по созданию и тестированию первой стратегии"};
inline constexpr Tr kWhatsNewText{"Explore the latest features and platform updates",
                           "Découvrez les dernières fonctionnalités et mises à jour de la plateforme",
                           "Узнайте о новых функциях и обновлениях платформы"};
// The word's length varies by language, 3 letters in English, 7 in French and 5 in Russian, so a
// widget sized for the English word would cut the others.
inline constexpr Tr kNew{"NEW", "NOUVEAU", "НОВОЕ"};
inline constexpr Tr kRiskRulesText{"Set max drawdown, auto-halt, and daily loss limits",
                            "Définissez le drawdown max, l'arrêt automatique et les limites de perte quotidienne",
                            "Установите макс. просадку, автоостановку и лимиты дневных убытков"};
inline constexpr Tr kDataMaintenance{"Data & Maintenance", "Données et maintenance", "Данные и обслуживание"};
inline constexpr Tr kImportText{"Upload 1-minute historical candles", "Téléverser des chandeliers historiques 1 minute",
                         "Загрузка 1-минутных исторических свечей"};
inline constexpr Tr kStatus{"System & Service Status", "État du système & des services", "Статус системы и сервисов"};
inline constexpr Tr kStatusText{"Live uptime of execution engine, database, and broker feeds",
                         "Disponibilité en direct du moteur d'exécution, de la base de données et des flux de courtiers",
                         "Аптайм движка исполнения, базы данных и фидов брокеров в реальном времени"};
inline constexpr Tr kSafety{"Trading & Safety", "Trading et sécurité", "Торговля и безопасность"};
inline constexpr Tr kRiskRules{"Risk Management Rules", "Règles de gestion des risques", "Правила управления рисками"};
inline constexpr Tr kAccount{"Account & Session", "Compte et session", "Аккаунт и сессия"};
inline constexpr Tr kLogoutText{"Sign out of your account on this device", "Déconnectez-vous de votre compte sur cet appareil",
                         "Выйти из своего аккаунта на этом устройстве"};
inline constexpr Tr kNotificationCentre{"Notification Centre", "Centre de notifications", "Центр уведомлений"};
// Also what unreadNotificationsText returns while the count is unknown, so it must make sense
// without a number and claim nothing about unread messages.
inline constexpr Tr kNotificationsText{"Alerts and messages for your account", "Alertes et messages de votre compte",
                                       "Оповещения и сообщения вашего аккаунта"};
// Says that the count is known and there is nothing to read, which is a different statement from
// the plain subtitle.
inline constexpr Tr kNoUnread{"No unread notifications", "Aucune notification non lue", "Нет непрочитанных уведомлений"};
inline constexpr Tr kProfile{"Profile", "Profil", "Профиль"};
inline constexpr Tr kProfileText{"View your account details", "Consultez les détails de votre compte",
                                 "Просмотр данных вашего аккаунта"};

// The notification row's subtitle: the unread count in words, or the plain subtitle while unknown.
inline std::string unreadNotificationsText(std::optional<int> count, Language language) {
  // No count means not known yet, which must not be shown as zero.
  if (!count) return kNotificationsText.str(language);
  // Zero and negative counts end here, so the code below works with 1 or more. The Russian rule
  // relies on that, since a negative number has a negative remainder in C++ (-1 % 10 is -1).
  if (*count <= 0) return kNoUnread.str(language);
  // Plain digits with no thousands separator in any language: 1200 gives "1200 unread" in English.
  const std::string n = std::to_string(*count);
  switch (language) {
    // Only 1 takes the singular: "1 non lue", then "2 non lues".
    case Language::fr:
      return n + (*count == 1 ? " non lue" : " non lues");
    // The last digit decides, unless the last two are 11. For 21, 21 % 10 is 1 and 21 % 100 is 21,
    // so singular; for 111, 111 % 10 is 1 but 111 % 100 is 11, so plural; 101 is singular again.
    case Language::ru:
      // 1, 21, 31… take the singular; 11 to 14 do not.
      return n + (*count % 10 == 1 && *count % 100 != 11 ? " непрочитанное" : " непрочитанных");
    // English leaves the switch for the return below, which also gives the function a result after
    // the switch. A language added without its own case would get the English words.
    case Language::en:
      break;
  }
  // One form serves every count in English: "1 unread", "5 unread".
  return n + " unread";
}

// Which store keeps the secrets (sign-in, AI and broker keys).
inline constexpr Tr kSecretsInKeychain{"Secrets: desktop keychain", "Secrets : trousseau du bureau",
                                       "Секреты: связка ключей рабочего стола"};
// One of three alternative sentences, each complete with its own prefix, so a caller chooses a
// whole constant and joins nothing. The brackets tell the user why a file is used.
inline constexpr Tr kSecretsInFile{"Secrets: private file (no keychain found)",
                                   "Secrets : fichier privé (aucun trousseau trouvé)",
                                   "Секреты: личный файл (связка ключей не найдена)"};
// Tells the user that the secrets do not outlast the session, so they will have to be entered
// again next time.
inline constexpr Tr kSecretsInMemory{"Secrets: this session only", "Secrets : cette session uniquement",
                                     "Секреты: только на этот сеанс"};

}  // namespace zedevid::settings_texts
