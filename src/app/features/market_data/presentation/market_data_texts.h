#pragma once

// The texts of the symbol search dialog and of the workspace's market search, in the three
// languages.

#include "app/core/l10n/language.h"

namespace zedevid::market_data_texts {

inline constexpr Tr kSearchTitle{"Symbol search", "Recherche de symbole", "Поиск инструментов"};
inline constexpr Tr kSearchHint{"Symbol, ISIN, or CUSIP", "Symbole, ISIN ou CUSIP", "Тикер, ISIN или CUSIP"};
inline constexpr Tr kNoMatch{"No symbols match your criteria", "Aucun symbole ne correspond à vos critères",
                             "Инструменты по Вашему запросу не найдены"};
inline constexpr Tr kFooter{"Search using ISIN and CUSIP codes", "Recherche par codes ISIN et CUSIP",
                            "Поиск по кодам ISIN и CUSIP"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
inline constexpr Tr kClear{"Clear", "Effacer", "Очистить"};

// The workspace's empty state.
inline constexpr Tr kWorkspaceTitle{"Broker workspace", "Espace de travail du courtier", "Рабочее пространство брокера"};
inline constexpr Tr kWorkspaceEmpty{"Choose a market to start", "Choisissez un marché pour commencer",
                                    "Выберите рынок, чтобы начать"};
inline constexpr Tr kSearchMarkets{"Search markets", "Rechercher un marché", "Найти рынок"};
inline constexpr Tr kNoLiveData{"No live data", "Aucune donnée en direct", "Нет данных в реальном времени"};
inline constexpr Tr kWaitingForCandle{"Waiting for the first candle…", "En attente de la première bougie…",
                                      "Ожидание первой свечи…"};
// Followed by the route's broker text.
inline constexpr Tr kUnknownBroker{"Unknown broker: ", "Courtier inconnu : ", "Неизвестный брокер: "};
// No broker account can be linked yet: the help names the brokers the workspace serves.
inline constexpr Tr kUnknownBrokerHelp{"Open the workspace of a supported broker, such as binance or bybit.",
                                       "Ouvrez l'espace de travail d'un courtier pris en charge, comme binance ou bybit.",
                                       "Откройте рабочее пространство поддерживаемого брокера, например binance или bybit."};
inline constexpr Tr kOpen{"O", "O", "О"};
inline constexpr Tr kHigh{"H", "H", "М"};
inline constexpr Tr kLow{"L", "B", "Н"};
inline constexpr Tr kClosePrice{"C", "C", "З"};
inline constexpr Tr kVolume{"Vol", "Vol", "Об"};

// A chart sub-window: its title, its header's buttons and the notices of a forwarded order (the
// failure is followed by the error's text).
inline constexpr Tr kChartWindowTitle{"Zedevid - Chart Sub-Window", "Zedevid - Sous-fenêtre graphique",
                                      "Zedevid — подокно графика"};
inline constexpr Tr kWorkspaceWindowTitle{"Zedevid - Workspace", "Zedevid - Espace de travail",
                                          "Zedevid — рабочее пространство"};
inline constexpr Tr kIndicators{"Indicators", "Indicateurs", "Индикаторы"};
inline constexpr Tr kSell{"SELL", "VENTE", "ПРОДАТЬ"};
inline constexpr Tr kBuy{"BUY", "ACHAT", "КУПИТЬ"};
inline constexpr Tr kOrderForwarded{"Order request sent to main window", "Demande d'ordre envoyée à la fenêtre principale",
                                    "Запрос ордера отправлен в главное окно"};
inline constexpr Tr kOrderNotForwarded{"Failed to forward order to main window: ",
                                       "Échec du transfert de l'ordre vers la fenêtre principale : ",
                                       "Не удалось переслать ордер в главное окно: "};

}  // namespace zedevid::market_data_texts
