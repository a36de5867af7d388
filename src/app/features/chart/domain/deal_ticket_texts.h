/*
 * Keeps the fixed wording of the order checks in three languages, one constant for a message or
 * part of one, with its cells in the order English, French, Russian. Some constants are whole
 * sentences. Those whose text ends in a space are the front half of a message and expect a number
 * straight after, and a suffix constant begins with its own space, so the halves join without
 * extra spacing.
 */
#pragma once

// The deal ticket's texts in English, French and Russian: its checks' refusals.

#include "app/core/l10n/language.h"

namespace zedevid::deal_ticket_texts {

inline constexpr Tr kUnknown{"unknown", "inconnu", "неизвестно"};

// The ticket's checks.
inline constexpr Tr kReconnecting{"Network connection interrupted — Reconnecting...",
                                  "Connexion réseau interrompue — Reconnexion en cours...",
                                  "Сетевое соединение разорвано — Переподключение..."};
// Ends in a space because the number closes the sentence in all three languages, as in "Quantity
// cannot be less than 0.5".
inline constexpr Tr kQuantityBelow{"Quantity cannot be less than ", "La quantité ne peut pas être inférieure à ",
                                   "Количество не может быть меньше "};
inline constexpr Tr kStopDistanceMinA{"Stop distance must be at least ", "La distance du stop doit être d'au moins ",
                                      "Расстояние стопа должно быть не менее "};
inline constexpr Tr kPointsSuffix{" points", " points", " пт"};
// Pairs with kAwaySuffix, not kPointsSuffix. The English and French halves leave the entry price
// to the suffix, while the Russian half already names it: 6.0 gives "at least 6.0 points away from
// the entry price" in English and "минимум на 6.0 пт" in Russian.
inline constexpr Tr kStopLevelMinA{"Stop level must be at least ", "Le niveau de stop doit être éloigné d'au moins ",
                                   "Уровень стопа должен быть удален от цены входа минимум на "};
inline constexpr Tr kAwaySuffix{" points away from the entry price", " points du cours d'entrée", " пт"};
inline constexpr Tr kBuyStopBelowAsk{"Buy Stop level must be below the Ask price",
                                     "Le niveau du Buy Stop doit être inférieur au cours Ask",
                                     "Уровень Buy Stop должен быть ниже цены Ask"};
inline constexpr Tr kSellStopAboveBid{"Sell Stop level must be above the Bid price",
                                      "Le niveau du Sell Stop doit être supérieur au cours Bid",
                                      "Уровень Sell Stop должен быть выше цены Bid"};
inline constexpr Tr kStopLevelPositive{"Stop level must be above 0", "Le niveau de stop doit être supérieur à 0",
                                       "Уровень стопа должен быть больше 0"};
inline constexpr Tr kLimitDistanceMinA{"Limit distance must be at least ", "La distance de la limite doit être d'au moins ",
                                       "Расстояние лимита должно быть не менее "};
// Split at the same place as the stop level text, so it takes the same suffix.
inline constexpr Tr kLimitLevelMinA{"Limit level must be at least ", "Le niveau de limite doit être éloigné d'au moins ",
                                    "Уровень лимита должен быть удален от цены входа минимум на "};
inline constexpr Tr kBuyLimitAboveAsk{"Buy Limit level must be above the Ask price",
                                      "Le niveau du Buy Limit doit être supérieur au cours Ask",
                                      "Уровень Buy Limit должен быть выше цены Ask"};
inline constexpr Tr kSellLimitBelowBid{"Sell Limit level must be below the Bid price",
                                       "Le niveau du Sell Limit doit être inférieur au cours Bid",
                                       "Уровень Sell Limit должен быть ниже цены Bid"};

}  // namespace zedevid::deal_ticket_texts
