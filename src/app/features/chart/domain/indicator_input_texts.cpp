/*
 * Turns the stored English titles, option values and names of indicators into what the user reads
 * in English, French or Russian. Titles are looked up whole in a sorted table first; a title
 * without a row is put into words, split into a subject and a style property, and translated word
 * by word, with unknown words left as they are. In the title and word tables the English cell is
 * empty, so functions that use them must deal with English before they look anything up. Option
 * values are told apart by the type they hold, and descriptions come either from a hand-written
 * set or from a general sentence built around the indicator's name. Nothing here changes state:
 * the tables are constant, and the results are new strings or pointers into those tables.
 */
#include "app/features/chart/domain/indicator_input_texts.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/features/chart/domain/indicator_settings_form.h"
#include "domain/core/enum_traits.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {

// Each table is sorted by its key (the stored text) for a binary search.
// clang-format off

// Input titles as the defaults spell them; English shows the title in words.
constexpr std::pair<std::string_view, Tr> kInputTitles[] = {
    {"ADX Smoothing", {"", "Lissage ADX", "Сглаживание ADX"}},
    {"ATR Multiplier", {"", "Multiplicateur ATR", "Множитель ATR"}},
    {"ATR Period", {"", "Période ATR", "Период ATR"}},
    {"ATR Smoothing", {"", "Lissage ATR", "Сглаживание ATR"}},
    {"Alert Pattern Lookback", {"", "Historique des figures d'alerte", "Глубина поиска фигур для оповещений"}},
    {"Alpha Multiplier", {"", "Multiplicateur alpha", "Множитель альфа"}},
    {"Alpha Period", {"", "Période alpha", "Период альфа"}},
    {"Amplitude", {"", "Amplitude", "Амплитуда"}},
    {"Average Length", {"", "Longueur de la moyenne", "Длина средней"}},
    {"BB Channel Length", {"", "Longueur du canal BB", "Длина канала BB"}},
    {"BB Length", {"", "Longueur BB", "Длина BB"}},
    {"BB MultFactor", {"", "Multiplicateur BB", "Множитель BB"}},
    {"BB Stdev Multiplier", {"", "Multiplicateur d'écart type BB", "Множитель стандартного отклонения BB"}},
    {"Band Transparency", {"", "Transparence des bandes", "Прозрачность полос"}},
    {"Bar Width Ratio", {"", "Largeur relative des barres", "Относительная ширина баров"}},
    {"Baseline Length", {"", "Longueur de la ligne de base", "Длина базовой линии"}},
    {"Baseline Type", {"", "Type de ligne de base", "Тип базовой линии"}},
    {"Beta", {"", "Bêta", "Бета"}},
    {"Change ATR Calculation Method ?", {"", "Changer la méthode de calcul de l'ATR ?", "Изменить метод расчёта ATR?"}},
    {"Change calculation (no volume data)?", {"", "Changer le calcul (sans données de volume) ?", "Изменить расчёт (без данных объёма)?"}},
    {"Channel Deviation", {"", "Écart du canal", "Отклонение канала"}},
    {"Channel Length", {"", "Longueur du canal", "Длина канала"}},
    {"Channel Multiplier", {"", "Multiplicateur du canal", "Множитель канала"}},
    {"Color Bars", {"", "Colorer les barres", "Раскрашивать бары"}},
    {"Color Hull according to trend?", {"", "Colorer la Hull selon la tendance ?", "Раскрашивать Hull по тренду?"}},
    {"Color candles based on Hull's Trend?", {"", "Colorer les bougies selon la tendance de la Hull ?", "Раскрашивать свечи по тренду Hull?"}},
    {"Common Period", {"", "Période commune", "Общий период"}},
    {"Continuation ATR Criteria", {"", "Critère ATR de continuation", "Критерий ATR продолжения"}},
    {"Cycle Length", {"", "Longueur du cycle", "Длина цикла"}},
    {"DI Length", {"", "Longueur DI", "Длина DI"}},
    {"Display Mode", {"", "Mode d'affichage", "Режим отображения"}},
    {"EMA Settings", {"", "Réglages EMA", "Настройки EMA"}},
    {"Enable Alerts", {"", "Activer les alertes", "Включить оповещения"}},
    {"Enable Risk Gradient", {"", "Activer le dégradé de risque", "Включить градиент риска"}},
    {"Exit Length", {"", "Longueur de sortie", "Длина выхода"}},
    {"Exit Type", {"", "Type de sortie", "Тип выхода"}},
    {"Fast Length", {"", "Longueur rapide", "Быстрая длина"}},
    {"FastEMA Length", {"", "Longueur de l'EMA rapide", "Длина быстрой EMA"}},
    {"Feedback", {"", "Rétroaction", "Обратная связь"}},
    {"Feedback Weighting", {"", "Pondération de la rétroaction", "Вес обратной связи"}},
    {"Fib Factor", {"", "Facteur de Fibonacci", "Коэффициент Фибоначчи"}},
    {"Higher timeframe", {"", "Unité de temps supérieure", "Старший таймфрейм"}},
    {"Hull Variation", {"", "Variante de la Hull", "Вариант Hull"}},
    {"KC Length", {"", "Longueur KC", "Длина KC"}},
    {"KC MultFactor", {"", "Multiplicateur KC", "Множитель KC"}},
    {"Key Value", {"", "Valeur clé", "Ключевое значение"}},
    {"Kijun MOD Divider", {"", "Diviseur Kijun MOD", "Делитель Kijun MOD"}},
    {"Length", {"", "Longueur", "Длина"}},
    {"Length multiplier (Used to view higher timeframes with straight band)", {"", "Multiplicateur de longueur (pour voir une unité de temps supérieure en bande droite)", "Множитель длины (для старшего таймфрейма прямой полосой)"}},
    {"Length(180-200 for floating S/R , 55 for swing entry)", {"", "Longueur (180-200 pour S/R flottants, 55 pour une entrée swing)", "Длина (180-200 для плавающих S/R, 55 для свинг-входа)"}},
    {"Line Thickness", {"", "Épaisseur de ligne", "Толщина линии"}},
    {"MA Settings", {"", "Réglages de la moyenne", "Настройки средней"}},
    {"Magic Multiplier", {"", "Multiplicateur magique", "Магический множитель"}},
    {"Magic Period", {"", "Période magique", "Магический период"}},
    {"Max Breakout Length", {"", "Longueur maximale de cassure", "Наибольшая длина пробоя"}},
    {"Minimum Number of Tests", {"", "Nombre minimal de tests", "Наименьшее число касаний"}},
    {"Multiplier", {"", "Multiplicateur", "Множитель"}},
    {"New Low Sensitivity", {"", "Sensibilité aux nouveaux creux", "Чувствительность к новым минимумам"}},
    {"Over Bought Level 1", {"", "Niveau de surachat 1", "Уровень перекупленности 1"}},
    {"Over Bought Level 2", {"", "Niveau de surachat 2", "Уровень перекупленности 2"}},
    {"Over Sold Level 1", {"", "Niveau de survente 1", "Уровень перепроданности 1"}},
    {"Over Sold Level 2", {"", "Niveau de survente 2", "Уровень перепроданности 2"}},
    {"Period", {"", "Période", "Период"}},
    {"Phase", {"", "Phase", "Фаза"}},
    {"Power", {"", "Puissance", "Степень"}},
    {"QQE Factor", {"", "Facteur QQE", "Коэффициент QQE"}},
    {"REX MA type", {"", "Type de moyenne REX", "Тип средней REX"}},
    {"RSI Length", {"", "Longueur RSI", "Длина RSI"}},
    {"RSI Smoothing", {"", "Lissage RSI", "Сглаживание RSI"}},
    {"RSI Source", {"", "Source du RSI", "Источник RSI"}},
    {"RSI filter enable", {"", "Activer le filtre RSI", "Включить фильтр RSI"}},
    {"RSI filter for bottom", {"", "Filtre RSI pour les creux", "Фильтр RSI для минимумов"}},
    {"RSI filter for top", {"", "Filtre RSI pour les sommets", "Фильтр RSI для максимумов"}},
    {"RSI length", {"", "Longueur RSI", "Длина RSI"}},
    {"RSI lookback for bottom", {"", "Historique RSI pour les creux", "Глубина RSI для минимумов"}},
    {"RSI lookback for top", {"", "Historique RSI pour les sommets", "Глубина RSI для максимумов"}},
    {"Range Multiplier", {"", "Multiplicateur de l'étendue", "Множитель диапазона"}},
    {"Risk Lookback Period", {"", "Période d'historique du risque", "Период оценки риска"}},
    {"Risk Sensitivity", {"", "Sensibilité au risque", "Чувствительность к риску"}},
    {"SSL2 Length", {"", "Longueur SSL2", "Длина SSL2"}},
    {"SSL2 Type", {"", "Type SSL2", "Тип SSL2"}},
    {"Sampling Period", {"", "Période d'échantillonnage", "Период выборки"}},
    {"Sensitivity", {"", "Sensibilité", "Чувствительность"}},
    {"Show ATR Bands", {"", "Afficher les bandes ATR", "Показывать полосы ATR"}},
    {"Show Arrows", {"", "Afficher les flèches", "Показывать стрелки"}},
    {"Show Baseline Channel", {"", "Afficher le canal de la ligne de base", "Показывать канал базовой линии"}},
    {"Show Buy/Sell Labels", {"", "Afficher les étiquettes achat/vente", "Показывать метки покупки и продажи"}},
    {"Show Channels", {"", "Afficher les canaux", "Показывать каналы"}},
    {"Show Dead Zone Line", {"", "Afficher la ligne de zone morte", "Показывать линию мёртвой зоны"}},
    {"Show Explosion Line", {"", "Afficher la ligne d'explosion", "Показывать линию взрыва"}},
    {"Show Hull MA from X timeframe? (good for scalping)", {"", "Afficher la Hull d'une autre unité de temps ? (utile en scalping)", "Показывать Hull со старшего таймфрейма? (удобно для скальпинга)"}},
    {"Show Risk Table", {"", "Afficher le tableau de risque", "Показывать таблицу риска"}},
    {"Show Signal Diamonds", {"", "Afficher les losanges de signal", "Показывать ромбы сигналов"}},
    {"Show Signals?", {"", "Afficher les signaux ?", "Показывать сигналы?"}},
    {"Show Zigzag", {"", "Afficher le zigzag", "Показывать зигзаг"}},
    {"Show as a Band?", {"", "Afficher en bande ?", "Показывать полосой?"}},
    {"Signal MA type", {"", "Type de moyenne du signal", "Тип средней сигнала"}},
    {"Signal smoothing length", {"", "Longueur de lissage du signal", "Длина сглаживания сигнала"}},
    {"Slow Length", {"", "Longueur lente", "Медленная длина"}},
    {"SlowEMA Length", {"", "Longueur de l'EMA lente", "Длина медленной EMA"}},
    {"Smoothing", {"", "Lissage", "Сглаживание"}},
    {"Smoothing length", {"", "Longueur de lissage", "Длина сглаживания"}},
    {"Source", {"", "Source", "Источник"}},
    {"Super Smoother Filter Length", {"", "Longueur du filtre super lisseur", "Длина фильтра суперсглаживания"}},
    {"Super Smoother Filter Poles", {"", "Pôles du filtre super lisseur", "Полюсы фильтра суперсглаживания"}},
    {"Threshold", {"", "Seuil", "Порог"}},
    {"Threshold Rate %", {"", "Taux de seuil %", "Пороговая доля, %"}},
    {"Use True Range for Channel", {"", "Utiliser le vrai intervalle pour le canal", "Истинный диапазон для канала"}},
    {"Use TrueRange (KC)", {"", "Utiliser le vrai intervalle (KC)", "Истинный диапазон (KC)"}},
    {"Volatility Lookback Length", {"", "Historique de la volatilité", "Глубина оценки волатильности"}},
    {"ZigZag Length", {"", "Longueur du zigzag", "Длина зигзага"}},
    {"adxSmoothing", {"", "Lissage ADX", "Сглаживание ADX"}},
    {"atrLength", {"", "Longueur ATR", "Длина ATR"}},
    {"atrMultiplier", {"", "Multiplicateur ATR", "Множитель ATR"}},
    {"bandsStyle", {"", "Style des bandes", "Стиль полос"}},
    {"basePeriod", {"", "Période de base", "Базовый период"}},
    {"bbMult", {"", "Multiplicateur BB", "Множитель BB"}},
    {"bpMr", {"", "Pression d'achat en retour à la moyenne", "Давление покупок при возврате к среднему"}},
    {"bpRev", {"", "Pression d'achat en retournement", "Давление покупок при развороте"}},
    {"calculateDivergence", {"", "Calculer les divergences", "Рассчитывать дивергенции"}},
    {"candleSource", {"", "Source de la bougie", "Источник свечи"}},
    {"changeATR", {"", "Changer le calcul de l'ATR", "Изменить расчёт ATR"}},
    {"changeAtrCalculationMethod", {"", "Changer la méthode de calcul de l'ATR", "Изменить метод расчёта ATR"}},
    {"coefficient", {"", "Coefficient", "Коэффициент"}},
    {"convergenceFactor", {"", "Facteur de convergence", "Коэффициент сходимости"}},
    {"conversionPeriod", {"", "Période de conversion", "Период линии конверсии"}},
    {"dSmoothing", {"", "Lissage %D", "Сглаживание %D"}},
    {"diLength", {"", "Longueur DI", "Длина DI"}},
    {"dlen", {"", "Longueur du signal", "Длина сигнальной линии"}},
    {"entryLength", {"", "Longueur d'entrée", "Длина входа"}},
    {"exitLength", {"", "Longueur de sortie", "Длина выхода"}},
    {"fastLength", {"", "Longueur rapide", "Быстрая длина"}},
    {"highlightThresholdCrossovers", {"", "Mettre en évidence les franchissements de seuil", "Выделять пересечения порога"}},
    {"highlighting", {"", "Mise en évidence", "Выделение"}},
    {"increment", {"", "Incrément", "Шаг"}},
    {"kLength", {"", "Longueur %K", "Длина %K"}},
    {"kSmoothing", {"", "Lissage %K", "Сглаживание %K"}},
    {"laggingSpanPeriod", {"", "Période de la lagging span", "Период запаздывающей линии"}},
    {"leadingSpanBPeriod", {"", "Période de la leading span B", "Период опережающей линии B"}},
    {"leftBarsHigh", {"", "Barres à gauche (sommets)", "Баров слева (максимумы)"}},
    {"leftBarsLow", {"", "Barres à gauche (creux)", "Баров слева (минимумы)"}},
    {"length", {"", "Longueur", "Длина"}},
    {"lengthSpreadMA", {"", "Longueur de la moyenne de l'étendue", "Длина средней размаха"}},
    {"lengthVolumeMA", {"", "Longueur de la moyenne du volume", "Длина средней объёма"}},
    {"longLength", {"", "Longueur longue", "Длинный период"}},
    {"lookBackPeriod", {"", "Période d'historique", "Период анализа"}},
    {"lookbackLeft", {"", "Historique à gauche", "Глубина слева"}},
    {"lookbackRight", {"", "Historique à droite", "Глубина справа"}},
    {"lowerBandLevel", {"", "Niveau de la bande basse", "Уровень нижней полосы"}},
    {"maLength", {"", "Longueur de la moyenne", "Длина средней"}},
    {"maType", {"", "Type de moyenne", "Тип средней"}},
    {"maxVolumeCutOff", {"", "Plafond du volume", "Предел объёма"}},
    {"maximum", {"", "Maximum", "Максимум"}},
    {"meanLb", {"", "Historique de la moyenne", "Глубина средней"}},
    {"middleBandLevel", {"", "Niveau de la bande médiane", "Уровень средней полосы"}},
    {"movingAverageLength", {"", "Longueur de la moyenne mobile", "Длина скользящей средней"}},
    {"multiplier", {"", "Multiplicateur", "Множитель"}},
    {"normalizeAtr", {"", "Normaliser l'ATR", "Нормировать ATR"}},
    {"offset", {"", "Décalage", "Смещение"}},
    {"oscScale", {"", "Échelle de l'oscillateur", "Масштаб осциллятора"}},
    {"oscSmoothLen", {"", "Lissage de l'oscillateur", "Сглаживание осциллятора"}},
    {"oscType", {"", "Type d'oscillateur", "Тип осциллятора"}},
    {"overboughtLevel", {"", "Niveau de surachat", "Уровень перекупленности"}},
    {"oversoldLevel", {"", "Niveau de survente", "Уровень перепроданности"}},
    {"period", {"", "Période", "Период"}},
    {"periods", {"", "Périodes", "Периоды"}},
    {"plotMa", {"", "Tracer la moyenne", "Строить среднюю"}},
    {"rangeLower", {"", "Plage basse", "Нижняя граница диапазона"}},
    {"rangeMultiplier", {"", "Multiplicateur de l'étendue", "Множитель диапазона"}},
    {"rangeThreshold", {"", "Seuil de l'étendue", "Порог диапазона"}},
    {"rangeUpper", {"", "Plage haute", "Верхняя граница диапазона"}},
    {"ratioHighSpread", {"", "Ratio d'étendue élevée", "Доля высокого размаха"}},
    {"ratioHighVolume", {"", "Ratio de volume élevé", "Доля высокого объёма"}},
    {"ratioLowSpread", {"", "Ratio d'étendue faible", "Доля низкого размаха"}},
    {"ratioLowVolume", {"", "Ratio de volume faible", "Доля низкого объёма"}},
    {"ratioNormalSpread", {"", "Ratio d'étendue normale", "Доля обычного размаха"}},
    {"ratioNormalVolume", {"", "Ratio de volume normal", "Доля обычного объёма"}},
    {"ratioUltraHighSpread", {"", "Ratio d'étendue ultra élevée", "Доля сверхвысокого размаха"}},
    {"ratioUltraVolume", {"", "Ratio de volume ultra élevé", "Доля сверхвысокого объёма"}},
    {"ratioVeryHighSpread", {"", "Ratio d'étendue très élevée", "Доля очень высокого размаха"}},
    {"ratioVeryHighVolume", {"", "Ratio de volume très élevé", "Доля очень высокого объёма"}},
    {"ratioVeryLowSpread", {"", "Ratio d'étendue très faible", "Доля очень низкого размаха"}},
    {"ratioVeryLowVolume", {"", "Ratio de volume très faible", "Доля очень низкого объёма"}},
    {"rightBarsHigh", {"", "Barres à droite (sommets)", "Баров справа (максимумы)"}},
    {"rightBarsLow", {"", "Barres à droite (creux)", "Баров справа (минимумы)"}},
    {"rocLength", {"", "Longueur ROC", "Длина ROC"}},
    {"rsiLength", {"", "Longueur RSI", "Длина RSI"}},
    {"rsiLowerBandLevel", {"", "Niveau de la bande basse du RSI", "Уровень нижней полосы RSI"}},
    {"rsiMiddleBandLevel", {"", "Niveau de la bande médiane du RSI", "Уровень средней полосы RSI"}},
    {"rsiUpperBandLevel", {"", "Niveau de la bande haute du RSI", "Уровень верхней полосы RSI"}},
    {"rvwapLength", {"", "Longueur RVWAP", "Длина RVWAP"}},
    {"shortLength", {"", "Longueur courte", "Короткий период"}},
    {"showsignals", {"", "Afficher les signaux", "Показывать сигналы"}},
    {"sigType", {"", "Type de signal", "Тип сигнала"}},
    {"sigma", {"", "Sigma", "Сигма"}},
    {"signalLength", {"", "Longueur du signal", "Длина сигнальной линии"}},
    {"signalSmoothing", {"", "Lissage du signal", "Сглаживание сигнала"}},
    {"slope", {"", "Pente", "Наклон"}},
    {"slowLength", {"", "Longueur lente", "Медленная длина"}},
    {"smaLength", {"", "Longueur de la SMA", "Длина SMA"}},
    {"smaPeriod", {"", "Période de la SMA", "Период SMA"}},
    {"smoothLen", {"", "Longueur de lissage", "Длина сглаживания"}},
    {"smoothLength", {"", "Longueur de lissage", "Длина сглаживания"}},
    {"smoothType", {"", "Type de lissage", "Тип сглаживания"}},
    {"smoothVFI", {"", "Lisser le VFI", "Сглаживать VFI"}},
    {"source", {"", "Source", "Источник"}},
    {"start", {"", "Départ", "Начало"}},
    {"stdDev", {"", "Écart type", "Стандартное отклонение"}},
    {"stiffnessLength", {"", "Longueur de la rigidité", "Длина жёсткости"}},
    {"stiffnessSmoothingLength", {"", "Lissage de la rigidité", "Сглаживание жёсткости"}},
    {"stochLength", {"", "Longueur du stochastique", "Длина стохастика"}},
    {"threshold", {"", "Seuil", "Порог"}},
    {"upperBandLevel", {"", "Niveau de la bande haute", "Уровень верхней полосы"}},
    {"useEma", {"", "Utiliser une EMA", "Использовать EMA"}},
    {"useWicks", {"", "Utiliser les mèches", "Учитывать тени"}},
    {"vwmaLength", {"", "Longueur de la VWMA", "Длина VWMA"}},
    {"zeroLineLevel", {"", "Niveau de la ligne zéro", "Уровень нулевой линии"}},
};

// Words among the options of a choice; abbreviations and names read the same everywhere.
constexpr std::pair<std::string_view, Tr> kOptionWords[] = {
    {"Average True Range", {"Average True Range", "Intervalle vrai moyen", "Средний истинный диапазон"}},
    {"Baseline + SSL", {"Baseline + SSL", "Ligne de base + SSL", "Базовая линия + SSL"}},
    {"Baseline Only", {"Baseline Only", "Ligne de base seule", "Только базовая линия"}},
    {"Entry/Exit Only", {"Entry/Exit Only", "Entrées et sorties seules", "Только входы и выходы"}},
    {"Full Display", {"Full Display", "Affichage complet", "Полное отображение"}},
    {"None", {"None", "Aucune", "Нет"}},
    {"Range", {"Range", "Étendue", "Диапазон"}},
    {"SMA + Bollinger Bands", {"SMA + Bollinger Bands", "SMA + bandes de Bollinger", "SMA + полосы Боллинджера"}},
    {"SSL Only", {"SSL Only", "SSL seule", "Только SSL"}},
    {"True Range", {"True Range", "Intervalle vrai", "Истинный диапазон"}},
    {"digital", {"digital", "Numérique", "Цифровое"}},
    {"ema", {"ema", "EMA", "EMA"}},
    {"none", {"none", "Aucun", "Нет"}},
    {"sigmoid", {"sigmoid", "Sigmoïde", "Сигмоида"}},
};

// clang-format on

template <std::size_t N>
const Tr* indicatorTextRow(const std::pair<std::string_view, Tr> (&table)[N], std::string_view key) {
  // Binary search, so a row placed out of order can make itself or its neighbours impossible to
  // find, with no error. The order is by byte: capitals come before small letters ("ZigZag Length"
  // before "adxSmoothing") and a space before a bracket ("Length multiplier" before
  // "Length(180-200"). The pointer returned leads into a constant table and stays valid for the
  // whole run.
  const auto* end = std::end(table);
  // Compares the key alone, so the translations in a row have no bearing on its place in the
  // table.
  const auto* at = std::lower_bound(std::begin(table), end, key, [](const auto& row, std::string_view k) { return row.first < k; });
  // lower_bound gives the first row that is not below the key, which need not be the key itself.
  // For "Foo" in the input titles it stops at "Higher timeframe", the row after "Fib Factor"; the
  // equality test turns that into null. The test against the end must come first, since a key past
  // the last row has no row to read.
  return at != end && at->first == key ? &at->second : nullptr;
}

// The view handed back has to point at the literals themselves, because the Tr it is taken from is
// a temporary that is gone when the function returns. Texts built at run time would therefore need
// a std::string result, as in smoothTypeLabel.
std::string_view candleSourceLabel(CandleSource source, Language language) {
  switch (source) {
    case CandleSource::open: return Tr{"Open", "Ouverture", "Открытие"}.in(language);
    case CandleSource::high: return Tr{"High", "Plus haut", "Максимум"}.in(language);
    case CandleSource::low: return Tr{"Low", "Plus bas", "Минимум"}.in(language);
    case CandleSource::close: return Tr{"Close", "Clôture", "Закрытие"}.in(language);
    // The formula letters follow the language as well: French writes B for "bas" where English has
    // L for low, and Russian uses shortened words because single letters would not be understood.
    case CandleSource::hl2: return Tr{"(H+L)/2", "(H+B)/2", "(Макс+Мин)/2"}.in(language);
    case CandleSource::hlc3: return Tr{"(H+L+C)/3", "(H+B+C)/3", "(Макс+Мин+Закр)/3"}.in(language);
    case CandleSource::ohlc4: return Tr{"(O+H+L+C)/4", "(O+H+B+C)/4", "(Откр+Макс+Мин+Закр)/4"}.in(language);
    // The close counts twice, which is why the divisor is 4 with three different prices. With a
    // high of 12, a low of 8 and a close of 11 the formula reads (12 + 8 + 22) / 4 = 10.5, against
    // 31 / 3 = 10.33 for the plain three-price average.
    case CandleSource::hlcc4: return Tr{"(H+L+2C)/4", "(H+B+2C)/4", "(Макс+Мин+2×Закр)/4"}.in(language);
  }
  // Reached only by a value that has no case above; the label is then empty. The switch has no
  // default, so a compiler that warns about unhandled enumerators can point out a new source that
  // lacks its label.
  return {};
}

// Returns an owned string, unlike candleSourceLabel, because the fallback at the end makes a new
// text instead of pointing at a literal. Only the types whose upper-cased enumerator would read
// badly or needs translating have a case of their own.
std::string smoothTypeLabel(SmoothType type, Language language) {
  switch (type) {
    case SmoothType::none: return std::string(Tr{"None", "Aucun", "Нет"}.in(language));
    case SmoothType::sum: return std::string(Tr{"Sum", "Somme", "Сумма"}.in(language));
    case SmoothType::tenkan: return "Tenkan";
    // SMMA and RMA are two common names of the same average, so both are shown; the upper-cased
    // enumerator would give the first one alone.
    case SmoothType::smma: return "SMMA (RMA)";
    default: break;
  }
  // The remaining types are read as abbreviations, the same in all three languages: an enumerator
  // spelled ema is shown as EMA. A new type whose name is an ordinary word needs its own case
  // above, or it appears in English capitals.
  return toUpperAscii(enumName(type));
}

// Lower case for ASCII and the Cyrillic capitals, the letters typed in a search.
std::string foldSearchCase(std::string_view text) {
  // Works on UTF-8 bytes, not on characters. A Russian capital takes two bytes and so does its
  // small letter, so the output has exactly as many bytes as the input and the reserved size is
  // enough. Both the query and the name must pass through here before they are compared.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast matters: where plain char is signed, the byte 0xD0 would be a negative number and
    // the comparisons with 0xD0 below would not hold.
    const auto c = static_cast<unsigned char>(text[i]);
    // At the last byte there is no follower, and 0 stands in for it. As 0 lies in none of the
    // ranges below, a lone 0xD0 at the end is copied as it is and nothing is read past the text.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // Testing single bytes is enough for the Latin letters, since UTF-8 does not use values below
    // 0x80 inside a longer character.
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xD0 && next >= 0x90 && next <= 0x9F) {
      // The capitals А to П are D0 90 to D0 9F and their small letters D0 B0 to D0 BF, so the
      // first byte stays and the second moves up by 0x20: П, D0 9F, becomes п, D0 BF.
      out += static_cast<char>(0xD0);
      out += static_cast<char>(next + 0x20);
      // The second byte has been written already. Without this step the loop would meet it again
      // as a byte of its own and copy the old value after the new letter.
      ++i;
    } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) {
      // From Р on, the small letters lie in the next block, so the first byte changes to D1 and
      // the second goes down by 0x20: Р, D0 A0, becomes р, D1 80, and Я, D0 AF, becomes я, D1 8F.
      // Adding 0x20 here as for the first half would leave the range of second bytes that UTF-8
      // allows.
      out += static_cast<char>(0xD1);
      out += static_cast<char>(next - 0x20);
      ++i;
    } else if (c == 0xD0 && next == 0x81) {
      // Ё stands outside the alphabetical run of capitals, at D0 81, and its small letter is D1
      // 91, so neither of the two shifts fits it. It stays distinct from е: a query with one does
      // not match a name with the other.
      out += "\xD1\x91";
      ++i;
    } else {
      // Small letters, digits, signs and accented Latin letters pass through byte by byte. Bytes
      // of longer characters keep their order, so they come out whole.
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// Tells whether the query occurs anywhere in the French or the Russian name, whatever language is
// on screen. The English name is not asked for, so a search that should find it as well has to
// test it separately.
bool translatedNameMatches(IndicatorName name, std::string_view query) {
  // Trimmed before folding, so blanks typed around a word do not spoil the match; blanks inside
  // the query still count.
  const std::string q = foldSearchCase(trim(query));
  // An empty or blank query matches any name, which leaves a list unfiltered while nothing has
  // been typed.
  if (q.empty()) return true;
  for (Language l : {Language::fr, Language::ru}) {
    // The name is folded in the same way as the query, or a capital in either would prevent a
    // match. Searching by bytes is sound in UTF-8, because the first byte of a character cannot be
    // mistaken for a later one, so a query of whole characters cannot match from the middle of a
    // letter.
    if (foldSearchCase(indicatorFullName(name, l)).find(q) != std::string::npos) return true;
  }
  return false;
}

std::string indicatorInputTitle(std::string_view title, Language language) {
  // Has to come before the lookup: the English cells of the table are empty, and a title found
  // there would be shown as a blank.
  if (language == Language::en) return formatIndicatorTitle(title);
  // Looks up the title exactly as stored, before any formatting. That is why spellings such as
  // "RSI Length", "RSI length" and "rsiLength" each have a row although they read the same.
  const Tr* text = indicatorTextRow(kInputTitles, title);
  // A title without a row is not an error. It goes to indicatorCurveTitle, which translates the
  // words it knows, so a new input shows at least a partly translated title until it gets a row.
  return text != nullptr ? std::string(text->in(language)) : indicatorCurveTitle(title, language);
}

namespace {

// clang-format off
// Words of curve names and style titles, sorted by the English word.
constexpr std::pair<std::string_view, Tr> kCurveWords[] = {
    {"Average", {"", "Moyenne", "Средняя"}},
    {"Background", {"", "Fond", "Фон"}},
    {"Band", {"", "Bande", "Полоса"}},
    {"Bands", {"", "Bandes", "Полосы"}},
    {"Bar", {"", "Barre", "Бар"}},
    {"Basis", {"", "Base", "Базовая"}},
    {"Bear", {"", "Baissier", "Медвежий"}},
    {"Bearish", {"", "Baissier", "Медвежий"}},
    {"Bull", {"", "Haussier", "Бычий"}},
    {"Bullish", {"", "Haussier", "Бычий"}},
    {"Buy", {"", "Achat", "Покупка"}},
    {"Candle", {"", "Bougie", "Свеча"}},
    {"Cloud", {"", "Nuage", "Облако"}},
    {"Down", {"", "Bas", "Вниз"}},
    {"Fast", {"", "Rapide", "Быстрая"}},
    {"Fill", {"", "Remplissage", "Заливка"}},
    {"High", {"", "Haut", "Максимум"}},
    {"Histogram", {"", "Histogramme", "Гистограмма"}},
    {"Level", {"", "Niveau", "Уровень"}},
    {"Line", {"", "Ligne", "Линия"}},
    {"Long", {"", "Long", "Лонг"}},
    {"Low", {"", "Bas", "Минимум"}},
    {"Lower", {"", "Inférieure", "Нижняя"}},
    {"Middle", {"", "Milieu", "Средняя"}},
    {"Overbought", {"", "Surachat", "Перекупленность"}},
    {"Oversold", {"", "Survente", "Перепроданность"}},
    {"Plot", {"", "Tracé", "График"}},
    {"Resistance", {"", "Résistance", "Сопротивление"}},
    {"Sell", {"", "Vente", "Продажа"}},
    {"Short", {"", "Short", "Шорт"}},
    {"Signal", {"", "Signal", "Сигнал"}},
    {"Slow", {"", "Lente", "Медленная"}},
    {"Support", {"", "Support", "Поддержка"}},
    {"Trend", {"", "Tendance", "Тренд"}},
    {"Up", {"", "Haut", "Вверх"}},
    {"Upper", {"", "Supérieure", "Верхняя"}},
    {"Zero", {"", "Zéro", "Ноль"}},
};
// clang-format on

struct CurveProperty {
  // Compared by bytes, capitals included, with the end of the title, and the first entry that fits
  // wins. A suffix that is itself the end of another one must therefore stand after it: with
  // "Visible" ahead of "Is Visible", the word "Is" would be left over as part of the curve's name.
  std::string_view suffix;  // as the formatted title ends
  Tr name;
};
// The longer suffix first: "Line Width" before "Width".
constexpr CurveProperty kCurveProperties[] = {
    {"Stroke Width", {"", "Épaisseur", "Толщина"}}, {"Line Width", {"", "Épaisseur", "Толщина"}},
    {"Is Visible", {"", "Visible", "Видимость"}},   {"Visible", {"", "Visible", "Видимость"}},
    {"Color", {"", "Couleur", "Цвет"}},             {"Colour", {"", "Couleur", "Цвет"}},
    {"Opacity", {"", "Opacité", "Непрозрачность"}}, {"Width", {"", "Épaisseur", "Толщина"}},
    {"Style", {"", "Style", "Стиль"}},
};

// Translates each word by itself and keeps the English word order: "Upper Band" gives "Верхняя
// Полоса" in Russian. Words without a row, such as abbreviations and numbers, are copied
// unchanged. The caller must not pass English, for which the cells of the table are empty.
std::string translatedWords(std::string_view words, Language language) {
  std::string out;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    // The last word has no space after it, so it runs to the end of the text. The step below then
    // sets start one past the size, which ends the loop.
    if (end == std::string_view::npos) end = words.size();
    const std::string_view word = words.substr(start, end - start);
    // The lookup tells capitals from small letters, so it relies on the title having been
    // formatted first: "Band" is found and "band" is not.
    const Tr* text = indicatorTextRow(kCurveWords, word);
    // The separator goes before a word, and only once something has been written, so the result
    // does not begin with a space. Two spaces in a row inside the text give an empty word, which
    // finds no row and leaves both spaces in place.
    if (!out.empty()) out += ' ';
    out += text != nullptr ? std::string(text->in(language)) : std::string(word);
    start = end + 1;
  }
  return out;
}

}  // namespace

// Splits a title into what is styled and which property of it, and puts the property first. "Upper
// Band Line Width" becomes "Толщина · Верхняя Полоса" in Russian, provided formatting leaves it as
// it stands. A title that ends in no known property is just translated word by word.
std::string indicatorCurveTitle(std::string_view title, Language language) {
  // Kept in a local string because the views below point into it; a view taken straight from the
  // call would be left pointing at a string that no longer exists.
  const std::string formatted = formatIndicatorTitle(title);
  if (language == Language::en) return formatted;
  const std::string_view text(formatted);
  for (const CurveProperty& property : kCurveProperties) {
    // The size test must come first. Sizes are unsigned, so for a title shorter than the suffix
    // the subtraction would wrap to a huge number and substr would throw. The subtraction on the
    // next line relies on the same test.
    if (text.size() < property.suffix.size() || text.substr(text.size() - property.suffix.size()) != property.suffix) continue;
    const std::size_t cut = text.size() - property.suffix.size();
    // The suffix has to begin a word. In "LineWidth" the text ends in "Width" but the character
    // before it is "e", so the entry is passed over and the search goes on with the rest.
    if (cut > 0 && text[cut - 1] != ' ') continue;
    // Drops the space between subject and property: "Upper Band Line Width" has 21 characters and
    // the suffix 10, so the cut is at 11 and the first 10 characters remain. With a cut of 0 the
    // title is the property alone; cut - 1 would then wrap round and substr would return the whole
    // title as its own subject.
    const std::string_view rest = cut == 0 ? std::string_view() : text.substr(0, cut - 1);
    const std::string name(property.name.in(language));
    // The dot joins two parts that are translated independently, which avoids having to make the
    // property agree with the subject in gender or case.
    return rest.empty() ? name : name + " · " + translatedWords(rest, language);
  }
  // Covers the titles that are plain curve names, for example "Signal Line", which gives "Сигнал
  // Линия" in Russian.
  return translatedWords(text, language);
}

// Asks the variant for one type after another; get_if returns null for a type it does not hold, so
// at most one branch applies. A value that none of the branches returns for ends in the general
// text form at the bottom.
std::string indicatorOptionLabel(const InputValue& value, Language language) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    // This table differs from the title tables in having its English cells filled, so no early
    // return for English is needed. "ema" stays "ema" in English and reads "EMA" in French and
    // Russian.
    const Tr* word = indicatorTextRow(kOptionWords, *text);
    // A text without a row, such as the name of a moving average, is shown as it is stored. Only
    // the label is translated here; the value itself is left as it was.
    return word != nullptr ? std::string(word->in(language)) : *text;
  }
  if (const auto* source = std::get_if<CandleSource>(&value)) return std::string(candleSourceLabel(*source, language));
  if (const auto* smooth = std::get_if<SmoothType>(&value)) return smoothTypeLabel(*smooth, language);
  if (const auto* style = std::get_if<PlotStyle>(&value)) {
    // There is no default in this switch or in the ones below. A value without a case leaves the
    // switch, fails the later type tests and still gets a label from the general form at the end.
    switch (*style) {
      case PlotStyle::line: return std::string(Tr{"Line", "Ligne", "Линия"}.in(language));
      case PlotStyle::histogram: return std::string(Tr{"Histogram", "Histogramme", "Гистограмма"}.in(language));
      case PlotStyle::cross: return std::string(Tr{"Crosses", "Croix", "Кресты"}.in(language));
      case PlotStyle::scatter: return std::string(Tr{"Dots", "Points", "Точки"}.in(language));
    }
  }
  if (const auto* line = std::get_if<HLineStyle>(&value)) {
    switch (*line) {
      case HLineStyle::solid: return std::string(Tr{"Solid", "Continue", "Сплошная"}.in(language));
      case HLineStyle::dotted: return std::string(Tr{"Dotted", "Pointillée", "Точечная"}.in(language));
      case HLineStyle::dashed: return std::string(Tr{"Dashed", "Tirets", "Штриховая"}.in(language));
    }
  }
  // These texts name the side of a position, and the third one stands for having none, so it is
  // worded as a state and not as an action.
  if (const auto* direction = std::get_if<DealDirection>(&value)) {
    switch (*direction) {
      case DealDirection::BUY: return std::string(Tr{"Buy", "Achat", "Покупка"}.in(language));
      case DealDirection::SELL: return std::string(Tr{"Sell", "Vente", "Продажа"}.in(language));
      case DealDirection::NO_DEAL: return std::string(Tr{"No position", "Aucune position", "Нет позиции"}.in(language));
    }
  }
  if (const auto* op = std::get_if<CompareOperator>(&value)) {
    // Plain comparisons use signs that read the same in all the languages. Crossings and tests for
    // a missing value have no common sign and are spelled out.
    switch (*op) {
      case CompareOperator::greaterThan: return ">";
      case CompareOperator::lessThan: return "<";
      case CompareOperator::greaterThanOrEqual: return "≥";
      case CompareOperator::lessThanOrEqual: return "≤";
      case CompareOperator::equal: return "=";
      case CompareOperator::crossover: return std::string(Tr{"Crosses above", "Croise à la hausse", "Пересекает вверх"}.in(language));
      case CompareOperator::crossunder: return std::string(Tr{"Crosses below", "Croise à la baisse", "Пересекает вниз"}.in(language));
      // Worded so that it reads as a statement about the operand before it; the two tests for a
      // value need no second operand to make sense.
      case CompareOperator::isNull: return std::string(Tr{"Has no value", "Sans valeur", "Нет значения"}.in(language));
      case CompareOperator::isNotNull: return std::string(Tr{"Has a value", "A une valeur", "Есть значение"}.in(language));
    }
  }
  if (const auto* category = std::get_if<ReasonCategory>(&value)) {
    // The buy and sell texts are the same as for a deal direction, but they are separate literals:
    // a change of wording has to be made in both places.
    switch (*category) {
      case ReasonCategory::buy: return std::string(Tr{"Buy", "Achat", "Покупка"}.in(language));
      case ReasonCategory::sell: return std::string(Tr{"Sell", "Vente", "Продажа"}.in(language));
      case ReasonCategory::close: return std::string(Tr{"Close", "Clôture", "Закрытие"}.in(language));
      case ReasonCategory::trigger_function: return std::string(Tr{"Trigger", "Déclencheur", "Триггер"}.in(language));
    }
  }
  // Other stored values read without their quotes and type prefix.
  std::string text = inputValueText(value);
  // Removes one pair of quotes, and only when both are there. The size test comes first because
  // front and back must not be called on an empty text, and because a text made of a single quote
  // mark would count that one character as both the opening and the closing quote.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  const auto dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

namespace {

// Filled by position, so the order of the fields has to match the order of the texts below:
// swapping two fields would still compile and show the paragraphs under the wrong headings. The
// English cells are empty because English descriptions are taken from description().
struct DescriptionTexts {
  Tr whatItIs, howItWorks, whyItsGreat;
};

// Gives the hand-written texts of an indicator, or null when it has none. The objects are static,
// so the pointer stays valid after the return, and the caller neither owns nor frees them.
const DescriptionTexts* writtenDescription(IndicatorName name) {
  using N = IndicatorName;
  // The bands described here are symmetrical around the average. With an average of 100, a
  // deviation of 2 and a multiplier of 2, for example, they lie at 104 and 96, and they move apart
  // when the deviation grows.
  static const DescriptionTexts bollinger{
      {"", "Les bandes de Bollinger forment un canal de volatilité : une moyenne mobile simple au centre et deux bandes d'écart type de part et d'autre.",
       "Полосы Боллинджера — канал волатильности: простая скользящая средняя в центре и две полосы стандартного отклонения по краям."},
      {"", "Les bandes s'écartent d'elles-mêmes quand la volatilité est forte et se resserrent (squeeze) quand elle est faible, encadrant le prix.",
       "Полосы сами расширяются при высокой волатильности и сужаются (сжатие) при низкой, обрамляя движение цены."},
      {"", "Idéales pour repérer les prix trop étendus (retour à la moyenne) et anticiper les cassures de volatilité explosives.",
       "Отлично выявляют перерастянутые цены (возврат к среднему) и помогают предвидеть резкие пробои волатильности."}};
  // The levels 70 and 30 are part of the wording and are given as defaults; they do not follow the
  // levels set for an indicator on the chart. The scale is bounded because the value depends on
  // the ratio of average gain to average loss: gains twice the losses give 100 - 100 / 3 = 66.7,
  // still below 70.
  static const DescriptionTexts rsi{
      {"", "L'indice de force relative (RSI) est un oscillateur de momentum très utilisé qui mesure la vitesse et l'ampleur des mouvements de prix.",
       "Индекс относительной силы (RSI) — популярный осциллятор импульса, измеряющий скорость и величину изменения цены."},
      {"", "Il oscille entre 0 et 100. Par défaut, au-dessus de 70 le marché est suracheté, au-dessous de 30 il est survendu.",
       "Он колеблется от 0 до 100. По умолчанию значения выше 70 означают перекупленность, ниже 30 — перепроданность."},
      {"", "Excellent pour repérer l'essoufflement d'une tendance, les retournements et les divergences haussières ou baissières.",
       "Прекрасно выявляет истощение тренда, развороты рынка и бычьи или медвежьи дивергенции."}};
  // The periods 12, 26 and 9 are written out as the customary ones and stay the same when the user
  // picks others. As an example, averages of 105 and 102 put the MACD line at 3; with a signal
  // line at 2 the histogram shows 1.
  static const DescriptionTexts macd{
      {"", "La MACD (convergence-divergence des moyennes mobiles) est un indicateur de momentum de suivi de tendance qui montre l'écart entre deux moyennes mobiles.",
       "MACD (схождение-расхождение скользящих средних) — трендовый индикатор импульса, показывающий соотношение двух скользящих средних."},
      {"", "Elle se compose de la ligne MACD (EMA 12 - EMA 26), de la ligne de signal (EMA 9 de la MACD) et d'un histogramme de leur différence.",
       "Он состоит из линии MACD (EMA 12 - EMA 26), сигнальной линии (EMA 9 от MACD) и гистограммы их разницы."},
      {"", "Elle indique bien le sens, la durée et les changements de momentum d'une tendance, avec des signaux d'entrée et de sortie nets aux croisements.",
       "Он хорошо показывает направление, длительность и смену импульса тренда, давая чёткие сигналы входа и выхода на пересечениях."}};
  // The scale runs against what one may expect: a high value means a sideways market and a low one
  // a trend, in either direction. The limits are written with a decimal comma, as French and
  // Russian do, so they must not be copied from an English text unchanged.
  static const DescriptionTexts chop{
      {"", "L'indice de choppiness (CHOP) est un indicateur de volatilité qui dit si le marché est hésitant (latéral) ou en tendance, dans un sens ou dans l'autre.",
       "Индекс хаотичности (CHOP) — индикатор волатильности, показывающий, движется ли рынок боковиком или в тренде в любую сторону."},
      {"", "Il varie entre 0 et 100. Les valeurs hautes (au-dessus de 61,8) signalent une consolidation latérale, les basses (au-dessous de 38,2) une tendance forte et directionnelle.",
       "Он меняется от 0 до 100. Высокие значения (выше 61,8) указывают на боковую консолидацию, низкие (ниже 38,2) — на сильный направленный тренд."},
      {"", "Il évite d'engager des stratégies de suivi de tendance dans les marchés hachés et fait patienter jusqu'à une cassure nette.",
       "Он помогает не запускать трендовые стратегии в хаотичном диапазоне и дождаться явного пробоя."}};
  static const DescriptionTexts vortex{
      {"", "L'indicateur Vortex (VI) est un oscillateur de suivi de tendance formé de deux lignes\u2014une ligne de tendance positive (VI+) et une négative (VI-)\u2014qui repère les retournements et confirme les tendances.",
       "Индикатор Vortex (VI) — трендовый осциллятор из двух линий\u2014положительной (VI+) и отрицательной (VI-)\u2014для поиска разворотов и подтверждения трендов."},
      {"", "Il mesure la distance entre les plus hauts actuels et les plus bas précédents (mouvement vortex haussier), et entre les plus bas actuels et les plus hauts précédents (baissier).",
       "Он измеряет расстояние между текущими максимумами и прошлыми минимумами (бычье движение) и между текущими минимумами и прошлыми максимумами (медвежье)."},
      {"", "Il repère tôt le début d'une tendance. Les croisements de VI+ et VI- donnent des signaux d'achat et de vente nets, sans repainting.",
       "Он рано замечает начало тренда. Пересечения VI+ и VI- дают чёткие сигналы покупки и продажи без перерисовки."}};
  // The indicator's name is left untranslated in both languages, and SMA and EMA appear only as
  // the averages it is compared with.
  static const DescriptionTexts mcginley{
      {"", "Le McGinley Dynamic est un indicateur technique qui améliore les moyennes mobiles classiques en adaptant sa vitesse au marché.",
       "McGinley Dynamic — технический индикатор, улучшающий обычные скользящие средние за счёт подстройки скорости под рынок."},
      {"", "Contrairement aux SMA et EMA, sa formule s'ajuste d'elle-même à l'accélération du marché : il suit le prix de près lors des cassures et ralentit dans les marchés hachés.",
       "В отличие от SMA и EMA, его формула сама учитывает ускорение рынка: на пробоях он идёт близко к цене, а в хаотичном диапазоне замедляется."},
      {"", "Il réduit fortement le retard et les faux signaux, ce qui en fait un excellent support/résistance dynamique ou filtre de tendance.",
       "Он сильно уменьшает запаздывание и ложные сигналы, становясь отличной динамической поддержкой/сопротивлением или фильтром тренда."}};
  // Links a name to its texts. A new set of texts needs a case here as well; without one it is
  // unreachable and the indicator keeps the general description.
  switch (name) {
    case N::bollingerBands: return &bollinger;
    case N::relativeStrengthIndex: return &rsi;
    case N::macd: return &macd;
    case N::choppinessIndex: return &chop;
    case N::vortexIndicator: return &vortex;
    case N::mcginleyDynamic: return &mcginley;
    // Null is an ordinary answer and not a failure: it tells indicatorDescriptionIn to build the
    // general sentences.
    default: return nullptr;
  }
}

}  // namespace

// Starts from the English description and replaces its three paragraphs for the other languages,
// so anything else the description holds is carried over unchanged. Hand-written texts take
// precedence over the general ones, and the two are not mixed within one description.
IndicatorDescription indicatorDescriptionIn(IndicatorName name, Language language) {
  IndicatorDescription d = description(name);
  // The early return is needed and not just a shortcut: the tables and the sentences below have
  // empty English cells, which would wipe out the English paragraphs.
  if (language == Language::en) return d;
  // Null skips the block, so an indicator without its own texts goes on to the general sentences.
  if (const DescriptionTexts* texts = writtenDescription(name)) {
    d.whatItIs = texts->whatItIs.str(language);
    d.howItWorks = texts->howItWorks.str(language);
    d.whyItsGreat = texts->whyItsGreat.str(language);
    return d;
  }
  // A string and not a view, because it is joined with literals below, and + needs a std::string
  // on one side.
  const std::string shown(indicatorFullName(name, language));
  // Tests for French alone, so whatever language is left gets the Russian sentence. A further
  // language would need its own branch here, in addition to its cells in the tables. The Russian
  // text sets the name in quotation marks, which lets it stand undeclined after the noun.
  d.whatItIs = language == Language::fr
                   ? "L'indicateur " + shown + " est un outil d'analyse technique qui aide à évaluer la tendance, le momentum ou la volatilité du marché."
                   : "Индикатор «" + shown + "» — инструмент технического анализа, помогающий оценивать тренды, импульс или волатильность рынка.";
  // These two paragraphs do not contain the name, so they can be written as one Tr each. str gives
  // the description its own copy, which matters because the Tr is a temporary that ends with the
  // statement.
  d.howItWorks = Tr{"", "Il calcule ses valeurs à partir de l'historique des prix et les trace sur le graphique en courbes ou en signaux.",
                    "Он рассчитывает значения по истории цен и рисует их на графике в виде кривых или сигналов."}
                     .str(language);
  // Kept general on purpose of fitting any indicator that reaches this point: it makes no mention
  // of levels, periods or signals that a particular one might lack.
  d.whyItsGreat = Tr{"", "Il aide à affiner le moment des entrées et sorties, à filtrer le bruit du marché et à rendre l'exécution de la stratégie plus régulière.",
                     "Он помогает точнее выбирать момент входа и выхода, отсеивать рыночный шум и делать исполнение стратегии стабильнее."}
                      .str(language);
  return d;
}

}  // namespace zedevid
