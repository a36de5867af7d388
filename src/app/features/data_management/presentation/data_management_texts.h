/*
 * Holds the import screen's wording as compile-time constants, each a `Tr` with its languages in
 * one fixed order. Longer lines are assembled at run time from a piece before a value and a piece
 * after it; the pieces carry their own spaces and punctuation, so word order may differ by
 * language. The table at the end pairs the import's field keys with their labels.
 */
#pragma once

// The texts of the market-data import screen in English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::data_management_texts {

inline constexpr Tr kTitle{"Import Historical Data", "Importer des données historiques", "Импорт исторических данных"};
inline constexpr Tr kHeading{"Import CSV Market Data", "Importer des données de marché CSV", "Импорт рыночных данных из CSV"};
// The 1-minute limit named here is the one that the spacing texts below report when a file breaks
// it.
inline constexpr Tr kIntro{
    "Upload 1-minute historical OHLC data to backtest strategies on any custom asset or crypto pair.",
    "Téléversez des données historiques OHLC 1 minute pour tester des stratégies sur n'importe quel actif personnalisé ou "
    "paire crypto.",
    "Загрузите 1-минутные исторические данные OHLC для тестирования стратегий на любых активах или криптовалютных парах."};
inline constexpr Tr kNameLabel{"Asset Name / Symbol", "Nom de l'actif / Symbole", "Название актива / Тикер"};
inline constexpr Tr kNameHint{"e.g. BTCUSDT, AAPL, EURUSD", "ex. BTCUSDT, AAPL, EURUSD", "например, BTCUSDT, AAPL, EURUSD"};
// Has to agree with the import itself, which stores the picked file as "CUSTOM.<NAME>": BTCUSDT
// becomes "CUSTOM.BTCUSDT".
inline constexpr Tr kPrefix{"A unique prefix \"CUSTOM.\" will be automatically added.",
                            "Un préfixe unique « CUSTOM. » sera automatiquement ajouté.",
                            "Уникальный префикс «CUSTOM.» будет добавлен автоматически."};
inline constexpr Tr kPickFile{"Click to select CSV File", "Cliquez pour sélectionner un fichier CSV",
                              "Нажмите, чтобы выбрать файл CSV"};
inline constexpr Tr kSeparators{"Supports comma, semicolon, or tab separated values",
                                "Prend en charge les valeurs séparées par des virgules, points-virgules ou tabulations",
                                "Поддерживаются значения, разделенные запятой, точкой с запятой или табуляцией"};
inline constexpr Tr kMapColumns{"Map CSV Columns", "Associer les colonnes CSV", "Сопоставление столбцов CSV"};
// Labels the `useBidForOffer` flag, which starts out true. The flag goes into the check of the
// mapping as well as into the import.
inline constexpr Tr kBidForOffer{"Use Bid Prices for Ask Prices", "Utiliser les prix Bid pour les prix Ask",
                                 "Использовать цены Bid вместо Ask"};
inline constexpr Tr kBidForOfferLine{
    "Enable this if your CSV only has one set of prices (Open/High/Low/Close).",
    "Activez cette option si votre CSV ne comporte qu'une seule série de cours (Open/High/Low/Close).",
    "Включите, если в вашем CSV-файле только один набор цен (Open/High/Low/Close)."};
inline constexpr Tr kSelectColumn{"Select Column", "Sélectionner une colonne", "Выберите столбец"};
// The number stands between this piece and the next one: 42 reads "Загружено: 42%" in Russian.
// French sets a space before the percent sign, English and Russian do not.
inline constexpr Tr kUploadedBefore{"", "", "Загружено: "};
inline constexpr Tr kUploadedAfter{"% Uploaded", " % téléversé", "%"};
inline constexpr Tr kImport{"Import Data", "Importer les données", "Импортировать данные"};
inline constexpr Tr kMapAll{"Please map all required CSV columns.", "Veuillez associer toutes les colonnes CSV obligatoires.",
                            "Пожалуйста, сопоставьте все обязательные столбцы CSV."};
inline constexpr Tr kNeedName{"Please enter a Market Name (Epic).", "Veuillez saisir un nom de marché (Epic).",
                              "Пожалуйста, введите название рынка (Epic)."};
// With the name BTCUSDT the English line reads "Successfully imported BTCUSDT!"; the space before
// the name belongs to this piece.
inline constexpr Tr kSuccessBefore{"Successfully imported ", "", ""};
inline constexpr Tr kSuccessAfter{"!", " importé avec succès !", " успешно импортирован!"};
inline constexpr Tr kFailed{"Import failed: ", "Échec de l'importation : ", "Ошибка импорта: "};
// A file of another spacing than one minute: "the candles of this file are 1 day apart; only ...".
inline constexpr Tr kSpacingBefore{"the candles of this file are ", "les bougies de ce fichier sont espacées de ",
                                   "свечи этого файла идут с шагом "};
// Each language brings its own joint after the unit: English goes on with " apart;", French sets a
// space before the semicolon and Russian none. Nothing needs to be put between the unit and this
// piece.
inline constexpr Tr kSpacingAfter{" apart; only one-minute candles are imported, nothing was stored.",
                                  " ; seules les bougies d'une minute sont importées, rien n'a été enregistré.",
                                  "; импортируются только минутные свечи, ничего не сохранено."};
// Units of a spacing: one, several.
inline constexpr Tr kSpacingDay{"day", "jour", "дн."};
// Russian uses the abbreviation "дн." for one and for several, which spares its three forms (1
// день, 2 дня, 5 дней); English and French need the pair.
inline constexpr Tr kSpacingDays{"days", "jours", "дн."};
inline constexpr Tr kSpacingHour{"hour", "heure", "ч"};
inline constexpr Tr kSpacingHours{"hours", "heures", "ч"};
inline constexpr Tr kSpacingMinute{"minute", "minute", "мин."};
inline constexpr Tr kSpacingMinutes{"minutes", "minutes", "мин."};
inline constexpr Tr kSpacingSecond{"second", "seconde", "с"};
inline constexpr Tr kSpacingSeconds{"seconds", "secondes", "с"};
// The report of an import that skipped rows (the screen then stays open).
inline constexpr Tr kStored{"Candles stored: ", "Bougies enregistrées : ", "Сохранено свечей: "};
inline constexpr Tr kSkippedTime{"Rows without a readable time: ", "Lignes sans heure lisible : ", "Строк без читаемого времени: "};
inline constexpr Tr kSkippedPrice{"Rows with a missing or bad price: ", "Lignes avec un prix manquant ou invalide : ",
                                  "Строк с отсутствующей или неверной ценой: "};
// Unlike the two texts above, this one speaks of rows that were kept, in line with the volume
// being the optional field.
inline constexpr Tr kNoVolume{"Rows stored with volume 0: ", "Lignes enregistrées avec un volume 0 : ",
                              "Строк сохранено с нулевым объёмом: "};
inline constexpr Tr kFirstSkipped{"First skipped rows: ", "Premières lignes ignorées : ", "Первые пропущенные строки: "};

// Field labels by key.
struct FieldLabel {
  // Points at a string literal; compare its text, not the pointer.
  const char* key;
  Tr label;
};
// Ten fields: the time, four bid prices, four offer prices and the volume. The English and Russian
// bid labels name no side, so they also suit a file with a single set of prices, while the offer
// labels name theirs. The keys are identifiers and stay the same in every language; only the
// labels are translated.
inline constexpr FieldLabel kFieldLabels[] = {
    {"update_time", {"Date / Time", "Date / Heure", "Дата / Время"}},
    {"bid_open", {"Open Price", "Prix d'ouverture Bid", "Цена открытия"}},
    {"bid_high", {"High Price", "Prix le plus haut Bid", "Максимальная цена"}},
    {"bid_low", {"Low Price", "Prix le plus bas Bid", "Минимальная цена"}},
    {"bid_close", {"Close Price", "Prix de clôture Bid", "Цена закрытия"}},
    {"offer_open", {"Offer Open Price", "Prix d'ouverture Ask/Offer", "Цена открытия Offer (Ask)"}},
    {"offer_high", {"Offer High Price", "Prix le plus haut Ask/Offer", "Максимальная цена Offer (Ask)"}},
    {"offer_low", {"Offer Low Price", "Prix le plus bas Ask/Offer", "Минимальная цена Offer (Ask)"}},
    {"offer_close", {"Offer Close Price", "Prix de clôture Ask/Offer", "Цена закрытия Offer (Ask)"}},
    {"volume", {"Volume (Optional)", "Volume (facultatif)", "Объем (необязательно)"}},
};

}  // namespace zedevid::data_management_texts
