#pragma once

// The portfolio desk's texts in English, French and Russian. The audit ledger's content stays
// English in every language.

#include "app/core/l10n/language.h"

namespace zedevid::portfolio_texts {

inline constexpr Tr kTitle{"ZEDEVID // Portfolio Cockpit", "ZEDEVID // Cockpit du portefeuille", "ZEDEVID // Кокпит портфеля"};
inline constexpr Tr kReread{"Re-read figures", "Relire les chiffres", "Перечитать данные"};
inline constexpr Tr kRebalance{"Rebalance", "Rééquilibrer", "Ребалансировка"};
inline constexpr Tr kStress{"Stress Test", "Test de stress", "Стресс-тест"};
inline constexpr Tr kExportAudit{"Export Audit", "Exporter l'audit", "Экспорт аудита"};
inline constexpr Tr kConsolidated{"Consolidated NAV", "VL consolidée", "Консолидированная СЧА"};
inline constexpr Tr kNotRead{"Figures not read yet", "Chiffres pas encore lus", "Данные ещё не прочитаны"};
inline constexpr Tr kNotSynchronised{"Not synchronised", "Non synchronisé", "Не синхронизировано"};
inline constexpr Tr kAsOf{"Runner figures as of ", "Chiffres du runner au ", "Данные раннера на "};
inline constexpr Tr kKpiNav{"Net Liquidity Value", "Valeur liquidative nette", "Чистая ликвидационная стоимость"};
inline constexpr Tr kKpiExposure{"Gross Exposure", "Exposition brute", "Валовая экспозиция"};
inline constexpr Tr kKpiFloating{"Floating Unrealized PnL", "P&L latent flottant", "Плавающий нереализованный PnL"};
inline constexpr Tr kKpiRealized{"Realized PnL", "P&L réalisé", "Реализованный PnL"};
inline constexpr Tr kKpiVar{"1-Day VaR (99%)", "VaR 1 jour (99%)", "VaR за 1 день (99%)"};
inline constexpr Tr kKpiMargin{"Margin Utilization", "Utilisation de la marge", "Использование маржи"};
inline constexpr Tr kKpiSharpe{"Sharpe / Sortino", "Sharpe / Sortino", "Шарп / Сортино"};
inline constexpr Tr kKpiDrawdown{"Drawdown", "Drawdown", "Просадка"};
inline constexpr Tr kNotAvailable{"not available", "non disponible", "нет данных"};
inline constexpr Tr kLowestFloating{"Lowest floating P/L ", "P/L flottant le plus bas ", "Минимальный плавающий P/L "};
inline constexpr Tr kWin{"% Win", "% gagnants", "% прибыльных"};
inline constexpr Tr kPositionsTab{"Live Positions (", "Positions ouvertes (", "Открытые позиции ("};
inline constexpr Tr kTradesTab{"Last Trades (", "Dernières transactions (", "Последние сделки ("};
inline constexpr Tr kFilterSymbol{"Filter symbol...", "Filtrer le symbole...", "Фильтр по символу..."};
inline constexpr Tr kAllSides{"All Sides", "Tous Sens", "Все стороны"};
inline constexpr Tr kBuyOnly{"BUY Only", "ACHAT Seul", "Только BUY"};
inline constexpr Tr kSellOnly{"SELL Only", "VENTE Seule", "Только SELL"};
inline constexpr Tr kAllPnl{"All P&L", "Tous P&L", "Все P&L"};
inline constexpr Tr kProfit{"Profit (+)", "Gains (+)", "Прибыль (+)"};
inline constexpr Tr kLoss{"Loss (-)", "Pertes (-)", "Убыток (-)"};
inline constexpr Tr kNoPositions{"No Open Positions. You currently have no open positions in your portfolio.",
                                 "Aucune position ouverte. Votre portefeuille ne contient actuellement aucune position ouverte.",
                                 "Нет открытых позиций. Сейчас в вашем портфеле нет открытых позиций."};
inline constexpr Tr kAllocationEmpty{
    "Allocation: no open positions are known (no broker position source), so there is nothing to allocate yet.",
    "Répartition : aucune position ouverte n'est connue (pas de source de positions du courtier), rien à répartir pour l'instant.",
    "Распределение: открытые позиции неизвестны (нет источника позиций брокера), распределять пока нечего."};
inline constexpr Tr kCurveUnavailable{"Growth curve unavailable", "Courbe de croissance indisponible", "Кривая роста недоступна"};
inline constexpr Tr kGrowth{"Growth", "Croissance", "Рост"};
inline constexpr Tr kNoBroker{"No Broker Connected: link an account; its figures appear once the runner has written them.",
                              "Aucun courtier connecté : liez un compte ; ses chiffres apparaissent dès que le runner les a écrits.",
                              "Брокер не подключён: привяжите счёт; его данные появятся, когда раннер их запишет."};
inline constexpr Tr kRefused{"Refused entry: ", "Entrée refusée : ", "Вход отклонён: "};

}  // namespace zedevid::portfolio_texts
