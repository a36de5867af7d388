/*
 * Gathers the wordings of the workspace's panels as compile-time constants, each in the order
 * English, French, Russian. The same namespace is closed and opened again for each group, so the
 * groups share one scope and a name can be defined only once, which is why similar labels carry
 * names such as kClose and kPanelClose. Fragments with a space at an edge are meant to be joined
 * with a value. localizedReportMessage is the one function: it recognises an English export
 * message by comparing it with the constants here and returns it in the window's language.
 */
#pragma once

// The broker workspace's texts in English, French and Russian.

#include <string>
#include <string_view>

#include "app/core/l10n/language.h"
#include "app/features/chart/domain/deal_ticket_texts.h"

namespace zedevid::workspace_texts {

// The deal ticket's texts are the chart's, whose ticket checks use them.
using deal_ticket_texts::kUnknown;

// The host.
inline constexpr Tr kNoActiveMarket{"No active market selected to place order.",
                                    "Aucun marché actif sélectionné pour passer un ordre.",
                                    "Не выбран активный рынок для размещения ордера."};
// A prefix; the reason follows after the colon and the space.
inline constexpr Tr kFailedToPlace{"Failed to place order: ", "Échec du placement de l'ordre : ",
                                   "Не удалось разместить ордер: "};
// Starts in lower case and so can follow kFailedToPlace: "Failed to place order: direct orders are
// not available; strategies trade through a runner."
inline constexpr Tr kNoOrderRoute{"direct orders are not available; strategies trade through a runner.",
                                  "les ordres directs ne sont pas disponibles ; les stratégies passent leurs ordres par un runner.",
                                  "прямые ордера недоступны; стратегии торгуют через раннер."};

// The guard.
inline constexpr Tr kGuardTitle{"API Connection Required", "Connexion API requise", "Требуется подключение по API"};
// The first half of a sentence around a name, with kGuardTextB as the second: "You are currently
// using ", the broker, " in Chart-Only (Read-Only) mode." and so on.
inline constexpr Tr kGuardTextA{"You are currently using ", "Vous utilisez actuellement ", "Сейчас вы используете "};
// The leading space separates the broker's name from the text, so the name needs no space of its
// own.
inline constexpr Tr kGuardTextB{
    " in Chart-Only (Read-Only) mode. To place live orders on this broker, please connect your API keys.",
    " en mode Graphique uniquement (lecture seule). Pour passer des ordres réels sur ce courtier, veuillez connecter vos clés API.",
    " в режиме «Только график» (только чтение). Чтобы размещать реальные ордера у этого брокера, подключите ключи API."};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
inline constexpr Tr kConnectAccount{"Connect Account", "Connecter le compte", "Подключить аккаунт"};

// The workspace page.
inline constexpr Tr kBuy{"Buy", "Acheter", "Купить"};
inline constexpr Tr kSell{"Sell", "Vendre", "Продать"};
inline constexpr Tr kPositionsTitle{"Open positions", "Positions ouvertes", "Открытые позиции"};
// Speaks of the whole account, while kNoWorkingOrders speaks of one market; the two empty lists
// differ in scope.
inline constexpr Tr kNoPositions{"No open positions on this account", "Aucune position ouverte sur ce compte",
                                 "На этом счёте нет открытых позиций"};
// Names the missing step instead of an error: a ticket needs a market first, as
// chooseWorkspaceLayout also requires one before it shows the ticket.
inline constexpr Tr kChooseMarketFirst{"Choose a market to open the deal ticket.",
                                       "Choisissez un marché pour ouvrir le ticket d'ordre.",
                                       "Выберите рынок, чтобы открыть тикет сделки."};

// The ticket panel.
inline constexpr Tr kTabOrder{"Order", "Ordre", "Ордер"};
// The French wording uses the same term as kNoWorkingOrders, so the tab and its empty list agree;
// change them together.
inline constexpr Tr kTabWorkingOrder{"Working Order", "Ordre en cours", "Активный ордер"};
inline constexpr Tr kTabAlert{"Alert", "Alerte", "Оповещение"};
inline constexpr Tr kTabInfo{"Info", "Info", "Инфо"};
inline constexpr Tr kCloseTicket{"Close Ticket", "Fermer le ticket", "Закрыть тикет"};
inline constexpr Tr kStop{"Stop", "Stop", "Стоп"};
inline constexpr Tr kLimit{"Limit", "Limite", "Лимит"};
// In dealing terms, netting off lets an opposite order reduce an open position, while kForceOpen
// stands for opening a new position beside it.
inline constexpr Tr kNetOff{"Net off", "Compenser", "Неттинг"};
inline constexpr Tr kForceOpen{"Force open", "Forcer l'ouverture", "Открыть принудительно"};
// kTotal, kPer and kEstimated are fragments to join with figures or units; kPer has a space on
// both sides because it stands between two values.
inline constexpr Tr kTotal{"Total: ", "Total : ", "Итого: "};
inline constexpr Tr kPer{" per ", " par ", " за "};
// The French and Russian wordings contain a colon and the English does not, so code that joins a
// value must not add one.
inline constexpr Tr kEstimated{"Estimated ", "Estimé : ", "Оценка: "};
// The short summary of the costs uses this text and the four after it up to kTotalCosts; the kFees
// texts further down word the detailed breakdown separately, with "Total opening costs" for this
// line.
inline constexpr Tr kOpeningCosts{"Indicative opening costs", "Coûts d'ouverture indicatifs",
                                  "Ориентировочные расходы на открытие"};
inline constexpr Tr kClosingCosts{"Indicative closing costs", "Coûts de clôture indicatifs",
                                  "Ориентировочные расходы на закрытие"};
// The figure beside this label has to cover one day, since the wording says so in all three
// languages.
inline constexpr Tr kFunding{"Overnight funding (1 day)", "Financement overnight (1 jour)", "Овернайт-финансирование (1 день)"};
inline constexpr Tr kTotalCosts{"Total costs", "Coûts totaux", "Итого расходы"};
inline constexpr Tr kNotional{"Notional", "Montant notionnel", "Номинал"};
inline constexpr Tr kNoWorkingOrders{"No working orders for this market", "Aucun ordre en cours pour ce marché",
                                     "Нет активных ордеров для этого рынка"};
inline constexpr Tr kFeesTitle{"Indicative fees and commissions", "Frais et commissions indicatifs",
                               "Ориентировочные сборы и комиссии"};
inline constexpr Tr kViewFees{"View details of fees and commissions", "Voir le détail des frais et commissions",
                              "Подробнее о сборах и комиссиях"};
// Adjacent literals are joined by the compiler without a separator, so each piece that continues
// on the next line ends in a space. Dropping it would run two words together.
inline constexpr Tr kFeesIntro{
    "These figures are based on your order levels and calculated according to the rules described on the Fees and "
    "commissions page. Final figures may vary due to price changes between order placement and execution.",
    "Ces chiffres reposent sur les niveaux de votre ordre et sont calculés selon les règles décrites sur la page Frais "
    "et commissions. Les montants finaux peuvent varier en raison de l'évolution des prix entre le passage de l'ordre et "
    "son exécution.",
    "Эти цифры основаны на уровнях вашего ордера и рассчитаны по правилам, описанным на странице «Сборы и комиссии». "
    "Итоговые суммы могут отличаться из-за изменения цены между размещением ордера и его исполнением."};
// Explains the sign of an amount: a cost with a minus is money returned. The quotation marks
// follow each language's habit.
inline constexpr Tr kFeesMinus{"\"-\"/Minus shows a return of costs you have paid.",
                               "« - »/Moins indique un remboursement de coûts que vous avez payés.",
                               "«-»/Минус означает возврат уплаченных вами расходов."};
// Continues the thought of kFeesMinus as a sentence of its own, so it makes little sense without
// that text before it.
inline constexpr Tr kFeesMinusReduces{"Thereby reducing your total costs.", "Ce qui réduit vos coûts totaux.",
                                      "Тем самым ваши общие расходы уменьшаются."};
inline constexpr Tr kFeesOpening{"Total opening costs", "Coûts d'ouverture totaux", "Итого расходы на открытие"};
inline constexpr Tr kFeesClosing{"Total closing costs", "Coûts de clôture totaux", "Итого расходы на закрытие"};
inline constexpr Tr kFeesFunding{"Total daily funding costs", "Coûts de financement quotidiens totaux",
                                 "Итого ежедневные расходы на финансирование"};
// The hour exists only as wording in this header; nothing here checks a position's time. A change
// of the hour has to be made in all three languages.
inline constexpr Tr kFeesFundingNote{"The following costs apply to positions held after 23h CET.",
                                     "Les coûts suivants s'appliquent aux positions conservées après 23 h CET.",
                                     "Следующие расходы применяются к позициям, удерживаемым после 23:00 CET."};
// Product costs and service costs are two headings of the breakdown, with kFeesNone as the text
// for a part that has no cost.
inline constexpr Tr kFeesProduct{"Product costs", "Coûts du produit", "Расходы на продукт"};
inline constexpr Tr kFeesService{"Service costs", "Coûts de service", "Расходы на обслуживание"};
inline constexpr Tr kFeesNone{"None", "Aucun", "Нет"};
// The spread has separate labels for opening and closing, as the conversion fee does below, so a
// cost can be listed on the side where it arises.
inline constexpr Tr kFeesOpeningSpread{"Opening spread", "Spread d'ouverture", "Спред при открытии"};
inline constexpr Tr kFeesClosingSpread{"Closing spread", "Spread de clôture", "Спред при закрытии"};
inline constexpr Tr kFeesCommission{"Commission", "Commission", "Комиссия"};
inline constexpr Tr kFeesOpeningConversion{"Opening conversion fee", "Frais de conversion à l'ouverture",
                                           "Комиссия за конвертацию при открытии"};
inline constexpr Tr kFeesClosingConversion{"Closing conversion fee", "Frais de conversion à la clôture",
                                           "Комиссия за конвертацию при закрытии"};
// Worded as a fee, while kFunding in the summary names the funding together with its period of one
// day.
inline constexpr Tr kFeesOvernight{"Overnight funding fee", "Frais de financement overnight", "Плата за овернайт-финансирование"};
inline constexpr Tr kFeesDailyConversion{"Daily conversion fee", "Frais de conversion quotidiens",
                                         "Ежедневная комиссия за конвертацию"};
inline constexpr Tr kFeesTotal{"Total", "Total", "Итого"};
// Begins with the percent sign, so the number goes directly before it without a space: "0.25% of
// notional value."
inline constexpr Tr kFeesShare{"% of notional value. The higher this is, the more impact it will have on your return",
                               "% de la valeur notionnelle. Plus il est élevé, plus il pèse sur votre rendement",
                               "% от номинальной стоимости. Чем он выше, тем сильнее влияет на вашу доходность"};
inline constexpr Tr kFeesInducements{"Inducements", "Avantages reçus", "Вознаграждения"};
// Follows a name and contains the amount itself, a fixed zero with two decimals, written with a
// comma in French. It ends in a space for the text that comes before kFeesInducementsB.
inline constexpr Tr kFeesInducementsA{" will receive 0.00 ", " recevra 0,00 ", " получит 0.00 "};
// Brings its own leading space, so whatever stands between the two halves needs none: the result
// reads "0.00 EUR from third parties" when "EUR" is put there.
inline constexpr Tr kFeesInducementsB{" from third parties for this order.", " de tiers pour cet ordre.",
                                      " от третьих лиц за этот ордер."};
// Stands in for the details until they arrive; the dots mark it as a passing state.
inline constexpr Tr kMarketDetailsLoading{"Market details loading...", "Chargement des détails du marché...",
                                          "Загрузка информации о рынке..."};

}  // namespace zedevid::workspace_texts

namespace zedevid::workspace_texts {

// The depth-of-market panel.
inline constexpr Tr kDomTitle{"DOM (Depth)", "DOM (Carnet d'ordres)", "Глубина рынка (DOM)"};
// Tells the user that the depth shown is not from a market feed. It has to stay visible wherever
// simulated volumes could be taken for real ones.
inline constexpr Tr kDomSimulated{"Simulated — no depth feed", "Simulé — pas de flux de profondeur",
                                  "Симуляция — нет потока глубины"};
// The short state label; kDomBlocked gives the consequence in a full sentence, that no order can
// be placed while the connection is down.
inline constexpr Tr kDomFrozen{"DOM FROZEN • FEED OFFLINE", "DOM GELÉ • FLUX HORS LIGNE", "DOM ЗАМОРОЖЕН • ПОТОК ОФЛАЙН"};
inline constexpr Tr kDomBlocked{"Trading blocked: Order cannot be placed while market connection is offline.",
                                "Trading bloqué : impossible de placer un ordre tant que la connexion au marché est hors ligne.",
                                "Торговля заблокирована: невозможно выставить ордер при отсутствии подключения к рынку."};
inline constexpr Tr kDomClose{"Close DOM", "Fermer le DOM", "Закрыть DOM"};
// French names this column by the side of the trade, "achat" for bid and "vente" for ask, while
// Russian keeps the English words.
inline constexpr Tr kDomBidVol{"Bid Vol", "Vol. achat", "Объём Bid"};
inline constexpr Tr kDomPrice{"Price", "Prix", "Цена"};
inline constexpr Tr kDomAskVol{"Ask Vol", "Vol. vente", "Объём Ask"};
// The spread's value follows directly after the trailing space.
inline constexpr Tr kDomSpread{"SPREAD: ", "SPREAD : ", "СПРЕД: "};
// The same in all three languages, yet still a Tr, so it can be used like the other labels.
inline constexpr Tr kDomToggle{"DOM", "DOM", "DOM"};
// Followed by the engine's own reason.
inline constexpr Tr kTradeRejected{"Trade Rejected: ", "Trade refusé : ", "Сделка отклонена: "};

}  // namespace zedevid::workspace_texts

namespace zedevid::workspace_texts {

// Price alerts.
inline constexpr Tr kAlertReachedTitle{"Price alert reached", "Alerte de cours atteinte", "Ценовое оповещение сработало"};
inline constexpr Tr kAlertNew{"New Price Alert", "Nouvelle alerte de cours", "Новое ценовое оповещение"};
// The sign agrees with the alert's rule that reaching the target is enough: a high of exactly
// 65000 meets a target of 65000.
inline constexpr Tr kAlertAbove{"Crosses Above (≥)", "Franchit à la hausse (≥)", "Пересекает вверх (≥)"};
// The counterpart for AlertTriggerCondition::crossesBelow, where a low equal to the target is
// enough.
inline constexpr Tr kAlertBelow{"Crosses Below (≤)", "Franchit à la baisse (≤)", "Пересекает вниз (≤)"};
// An example to show in an empty note field, not a default: an alert's note may stay empty.
inline constexpr Tr kAlertNoteHint{"e.g. Resistance level reached", "ex. niveau de résistance atteint",
                                   "напр. достигнут уровень сопротивления"};
inline constexpr Tr kAlertSet{"Set Price Alert", "Définir l'alerte", "Установить оповещение"};
// Fits the rule of PriceAlertItem::fromJson, which takes no target that is not above 0.
inline constexpr Tr kAlertInvalid{"Please enter a valid target price.", "Veuillez saisir un cours cible valide.",
                                  "Пожалуйста, введите корректную целевую цену."};
// Joined with the market, kAlertAt and the price: "Alert set for BTCUSDT at 65000".
inline constexpr Tr kAlertSetFor{"Alert set for ", "Alerte définie pour ", "Оповещение установлено для "};
inline constexpr Tr kAlertAt{" at ", " à ", " на "};
inline constexpr Tr kAlertRemoved{"Price alert removed", "Alerte de cours supprimée", "Ценовое оповещение удалено"};
// The parenthesis is left open for a count, and the code that adds the count must close it:
// "ACTIVE ALERTS (3)".
inline constexpr Tr kAlertActive{"ACTIVE ALERTS (", "ALERTES ACTIVES (", "АКТИВНЫЕ ОПОВЕЩЕНИЯ ("};
inline constexpr Tr kAlertNone{"No active alerts for this market", "Aucune alerte active pour ce marché",
                               "Нет активных оповещений для этого рынка"};
// For an alert that has fired; since it fires once and stays triggered, the label does not turn
// back by itself.
inline constexpr Tr kAlertTriggered{"Triggered", "Déclenchée", "Сработало"};
inline constexpr Tr kAlertDelete{"Delete Alert", "Supprimer l'alerte", "Удалить оповещение"};

}  // namespace zedevid::workspace_texts

namespace zedevid::workspace_texts {

// The panels around the chart.
inline constexpr Tr kReportTitle{"Strategy Report", "Rapport de stratégie", "Отчет по стратегии"};
inline constexpr Tr kAiPanelTitle{"AI Assistant", "Assistant IA", "ИИ-ассистент"};
// Tells the user what to do as well as what is missing, because a report has no data before the
// strategy has run.
inline constexpr Tr kNoReport{"No backtest data available. Run strategy to see results.",
                              "Aucune donnée de backtest disponible. Exécutez la stratégie pour voir les résultats.",
                              "Нет данных бэктеста. Запустите стратегию, чтобы увидеть результаты."};
inline constexpr Tr kCloseReport{"Close Strategy Report", "Fermer le rapport de stratégie", "Закрыть отчет по стратегии"};
// The entries have no names, so code can tell them apart only by position: inserting or moving one
// changes the index of those after it. The array's length follows from the list.
inline constexpr Tr kReportTabs[] = {{"Overview & KPIs", "Aperçu & KPI", "Обзор и KPI"},
                                     {"Chart & Orders", "Graphique & ordres", "График и ордера"},
                                     {"TCA & Friction", "TCA & frictions", "TCA и издержки"},
                                     {"Trade Journal", "Journal des transactions", "Журнал сделок"},
                                     {"Robustness & Monte Carlo", "Robustesse & Monte Carlo", "Надежность и Монте-Карло"}};
inline constexpr Tr kAuditExport{"Institutional Audit Export", "Export d'audit institutionnel", "Институциональный экспорт аудита"};
inline constexpr Tr kExportCsvJournal{"Export CSV Journal", "Exporter journal CSV", "Экспорт журнала CSV"};
inline constexpr Tr kExportAuditBundle{"Export Audit Bundle", "Exporter pack d'audit", "Экспорт пакета аудита"};
// The export outcomes: the controller's English sentences, shown in the window's language.
inline constexpr Tr kJournalExported{"Trade journal successfully exported", "Journal des transactions exporté avec succès",
                                     "Журнал сделок успешно экспортирован"};
// The English wording is also the key that localizedReportMessage compares with, as for
// kJournalExported. If it changes here but not where the message is made, the message is no longer
// recognised and stays in English.
inline constexpr Tr kAuditExported{"Institutional audit bundle successfully exported",
                                   "Pack d'audit institutionnel exporté avec succès",
                                   "Институциональный пакет аудита успешно экспортирован"};
// Here the English wording is a key by its beginning, including the colon and the final space;
// what comes after it is the reason, which is not translated.
inline constexpr Tr kJournalExportFailed{"Failed to export trade journal: ", "Échec de l'export du journal des transactions : ",
                                         "Не удалось экспортировать журнал сделок: "};
inline constexpr Tr kAuditExportFailed{"Failed to export audit bundle: ", "Échec de l'export du pack d'audit : ",
                                       "Не удалось экспортировать пакет аудита: "};
// An export outcome in `language`: the sentence, or the failure's prefix before its own text.
inline std::string localizedReportMessage(std::string_view text, Language language) {
  // The fixed sentences must match in full, so one with text added falls through to the prefixes
  // and then to the end.
  for (const Tr* whole : {&kJournalExported, &kAuditExported}) {
    if (text == whole->en) return std::string(whole->in(language));
  }
  for (const Tr* prefix : {&kJournalExportFailed, &kAuditExportFailed}) {
    // substr shortens the length to what is there, so a text shorter than the prefix simply
    // compares as different.
    if (text.substr(0, prefix->en.size()) == prefix->en) {
      // Cuts by the length of the English prefix and puts the translated one in its place. For
      // "Failed to export trade journal: disk full" the cut is at 32 and French gives "Échec de
      // l'export du journal des transactions : disk full".
      return std::string(prefix->in(language)) + std::string(text.substr(prefix->en.size()));
    }
  }
  // A text that is not recognised is returned unchanged, so an unknown message still reaches the
  // user.
  return std::string(text);
}
inline constexpr Tr kMinimize{"Minimize", "Réduire", "Свернуть"};
inline constexpr Tr kMaximize{"Maximize", "Agrandir", "Развернуть"};
// Restore is the way back from both kMinimize and kMaximize; kRestoreReport names the report for
// places where the panel itself is not in view.
inline constexpr Tr kRestore{"Restore", "Restaurer", "Восстановить"};
inline constexpr Tr kRestoreReport{"Restore Strategy Report", "Restaurer le rapport de stratégie", "Восстановить отчет по стратегии"};
inline constexpr Tr kPanelClose{"Close", "Fermer", "Закрыть"};
// The reason for the failure follows after the trailing space.
inline constexpr Tr kTriggerSaveFailed{"Failed to save trigger functions: ",
                                      "Échec de l'enregistrement des fonctions de déclenchement : ",
                                      "Не удалось сохранить функции триггеров: "};
// Differs from kNoStrategyTitle only in the English capitals; the French and Russian wordings are
// the same.
inline constexpr Tr kNoStrategySelected{"No strategy selected", "Aucune stratégie sélectionnée", "Стратегия не выбрана"};
inline constexpr Tr kNoStrategyTitle{"No Strategy Selected", "Aucune stratégie sélectionnée", "Стратегия не выбрана"};
// The explanation under kNoStrategyTitle; it names the toolbar menu, so it has to change if
// strategies are chosen elsewhere.
inline constexpr Tr kNoStrategyText{"Choose a strategy from the toolbar menu or create a new strategy for this market.",
                                    "Choisissez une stratégie dans le menu de la barre d'outils ou créez une nouvelle stratégie pour ce marché.",
                                    "Выберите стратегию в меню панели инструментов или создайте новую стратегию для этого рынка."};
inline constexpr Tr kCreateStrategy{"Create Strategy", "Créer une stratégie", "Создать стратегию"};

// The toolbar's strategy menu.
inline constexpr std::string_view kStrategyLabel = "Strategy";
// A plain string_view and not a Tr, so it stays English in every language, like kStrategyLabel.
// The separator at the end is for a name: "Strategy | Trend".
inline constexpr std::string_view kStrategyLabelPrefix = "Strategy | ";
inline constexpr Tr kMenuSearchStrategy{"Search Strategy", "Rechercher une stratégie", "Поиск стратегии"};
// Not interchangeable with kAiPanelTitle: the Russian wording differs, so using one for both would
// change what is shown.
inline constexpr Tr kMenuAiAssistant{"AI Assistant", "Assistant IA", "AI-ассистент"};
inline constexpr Tr kMenuStrategyBuilder{"Strategy Builder", "Générateur de stratégie", "Конструктор стратегий"};
inline constexpr Tr kMenuStrategyView{"Strategy View", "Vue de la stratégie", "Обзор стратегии"};
inline constexpr Tr kMenuStrategyReport{"Strategy Report", "Rapport de stratégie", "Отчет по стратегии"};
inline constexpr Tr kMenuCreateStrategy{"Create New Strategy", "Créer une nouvelle stratégie", "Создать новую стратегию"};
// Detaching is worded apart from deleting: kDeleteStrategy in the panel texts warns that it cannot
// be undone, this entry does not.
inline constexpr Tr kMenuDetachStrategy{"Detach Strategy", "Détacher la stratégie", "Открепить стратегию"};
inline constexpr Tr kMoreOptions{"More options", "Plus d'options", "Дополнительные параметры"};

}  // namespace zedevid::workspace_texts

namespace zedevid::workspace_texts {

// The toolbar.
inline constexpr Tr kToolbarCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kClearDateRange{"Clear Date Range", "Effacer la plage de dates", "Очистить диапазон дат"};
// From and To are a pair of labels for the two ends of a range; the Russian and French words are
// prepositions that only make sense before a date.
inline constexpr Tr kDateFrom{"From", "Du", "С"};
inline constexpr Tr kDateTo{"To", "Au", "По"};
inline constexpr Tr kDateApply{"Apply", "Appliquer", "Применить"};

}  // namespace zedevid::workspace_texts

namespace zedevid::workspace_texts {

// The phone's sheets.
inline constexpr Tr kDealTicketSheet{"Deal Ticket - ", "Ticket d'opération - ", "Торговый тикет — "};
// The name used when no market gives one: the title then reads "Deal Ticket - Order". The wordings
// equal those of kTabOrder, but the tab can be renamed without touching the title.
inline constexpr Tr kOrder{"Order", "Ordre", "Ордер"};

}  // namespace zedevid::workspace_texts
