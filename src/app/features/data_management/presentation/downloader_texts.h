/*
 * Supplies the downloader dialog's wording as compile-time `Tr` constants, from which the dialog
 * takes one language with `in`. The depth and period tables are matched to other arrays by
 * position, so the order of their entries is part of their meaning. The cache and progress lines
 * are joined around numbers from pieces that carry their own spaces and brackets.
 */
#pragma once

// The historical data downloader dialog's texts in the three languages. The provider labels, the
// depth guidance lines and the controller's own error texts are the same in every language and
// come from the domain.

#include "app/core/l10n/language.h"

namespace zedevid::downloader_texts {

inline constexpr Tr kTitle{"Direct Historical Data Download", "Téléchargement Direct de Données Historiques",
                           "Прямая загрузка исторических данных"};
inline constexpr Tr kSubtitle{
    "Fetch market history directly without an external browser and inject it into the backtester.",
    "Récupérez directement l'historique de marché sans navigateur et injectez-le dans le backtester.",
    "Получение рыночных данных напрямую без браузера и загрузка в тестер стратегий."};
inline constexpr Tr kProvider{"Data Provider", "Fournisseur de données", "Провайдер данных"};
inline constexpr Tr kSymbol{"Symbol / Ticker", "Symbole / Actif", "Символ / Инструмент"};
// Has two uses: the placeholder of the symbol field, and the message the dialog passes to the
// download for an empty symbol.
inline constexpr Tr kSymbolHint{"Enter a symbol or choose a suggestion", "Entrez un symbole ou choisissez une suggestion",
                                "Введите символ или выберите из списка"};
inline constexpr Tr kMtfTitle{"Multi-TimeFrame (MTF) Detected", "Multi-TimeFrame (MTF) Détecté",
                              "Обнаружен Multi-TimeFrame (MTF)"};
inline constexpr Tr kMtfLine{"Resolutions required by the selected strategy:",
                             "Résolutions requises par la stratégie sélectionnée :",
                             "Таймфреймы, необходимые для выбранной стратегии:"};
// Starts with a space because it is appended to the resolution's label: "1m (Primary)". Later
// chips get the next text in the same way.
inline constexpr Tr kPrimary{" (Primary)", " (Principal)", " (Основной)"};
inline constexpr Tr kMtfRequired{" (MTF required)", " (MTF requis)", " (Требуется MTF)"};
// Joined around the candle count, which is written without separators: "Data found in local cache:
// 5000 candles".
inline constexpr Tr kCacheFoundBefore{"Data found in local cache: ", "Données trouvées en cache local : ",
                                      "Данные найдены в локальном кэше: "};
inline constexpr Tr kCacheFoundAfter{" candles", " bougies", " свечей"};
inline constexpr Tr kContinuity{"Continuity: ", "Continuité : ", "Непрерывность: "};
inline constexpr Tr kLoadFromCache{"Load from Local Cache (0 ms)", "Charger depuis le cache local (0 ms)",
                                   "Загрузить из локального кэша (0 мс)"};
inline constexpr Tr kPurgeCache{"Purge Cache", "Purger le cache", "Очистить кэш"};
inline constexpr Tr kDepth{"Historical Depth (Candle Volume)", "Profondeur Historique (Volume de bougies)",
                           "Глубина истории (Объем свечей)"};
// Entry `i` labels `kDownloaderDepths[i]` in the dialog, from quick1k to deep25k. Reordering one
// side alone would put a wrong label on a button, and the dialog's loop runs over exactly four.
inline constexpr Tr kDepths[] = {{"1,000 candles", "1 000 bougies", "1 000 свечей"},
                                 {"5,000 candles", "5 000 bougies", "5 000 свечей"},
                                 {"10,000 candles", "10 000 bougies", "10 000 свечей"},
                                 {"25,000 candles", "25 000 bougies", "25 000 свечей"}};
inline constexpr Tr kPeriod{"Period / History", "Période / Historique", "Период / История"};
// The finance service's periods: the code sent, then its label.
inline constexpr const char* kPeriodCodes[] = {"30d", "60d", "90d", "1y"};
// Entry `i` is the label of `kPeriodCodes[i]`: "Last 60 Days" sends "60d". The code is stored
// beside the label in the picker, so rewording a label does not change what is sent.
inline constexpr Tr kPeriods[] = {{"Last 30 Days", "30 derniers jours", "Последние 30 дней"},
                                  {"Last 60 Days", "60 derniers jours", "Последние 60 дней"},
                                  {"Last 90 Days", "90 derniers jours", "Последние 90 дней"},
                                  {"1 Year", "1 an", "1 год"}};
// With 250 of 1000 candles at a progress of 0.25 the line reads "Downloading: 250 / 1000 candles
// (25%)"; the dialog adds the slash and the closing "%)".
inline constexpr Tr kDownloadingBefore{"Downloading: ", "Téléchargement : ", "Загрузка: "};
inline constexpr Tr kDownloadingMiddle{" candles (", " bougies (", " свечей ("};
// The main button shows one of three texts: this one while a download runs, otherwise "Download
// Again" when the cache holds the dataset, otherwise "Download & Inject".
inline constexpr Tr kInProgress{"Downloading in progress...", "Téléchargement en cours...", "Выполняется загрузка..."};
inline constexpr Tr kDownloadAgain{"Download Again (API)", "Télécharger à nouveau (API)", "Загрузить заново (API)"};
inline constexpr Tr kDownloadAndInject{"Download & Inject", "Télécharger et Injecter", "Загрузить и применить"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};

}  // namespace zedevid::downloader_texts
