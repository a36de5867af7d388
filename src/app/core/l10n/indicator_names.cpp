#include "app/core/l10n/indicator_names.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "domain/core/text.h"

namespace zedevid {
namespace {

// Keyed by the English name and sorted by it, for a binary search.
// clang-format off
constexpr std::pair<std::string_view, Tr> kIndicatorNames[] = {
    {"AURA Trend", {"AURA Trend", "Tendance AURA", "Тренд AURA"}},
    {"Alpha Trend", {"Alpha Trend", "Tendance alpha", "Альфа-тренд"}},
    {"Arnaud Legoux Moving Average (ALMA)", {"Arnaud Legoux Moving Average (ALMA)", "Moyenne mobile d'Arnaud Legoux (ALMA)", "Скользящая средняя Арно Легу (ALMA)"}},
    {"Aroon", {"Aroon", "Aroon", "Арун"}},
    {"Average Directional Index (ADX)", {"Average Directional Index (ADX)", "Indice directionnel moyen (ADX)", "Индекс среднего направленного движения (ADX)"}},
    {"Average True Range (ATR)", {"Average True Range (ATR)", "Intervalle vrai moyen (ATR)", "Средний истинный диапазон (ATR)"}},
    {"Average True Range Bands (ATR)", {"Average True Range Bands (ATR)", "Bandes de l'ATR (ATR)", "Полосы среднего истинного диапазона (ATR)"}},
    {"Awesome Oscillator", {"Awesome Oscillator", "Oscillateur Awesome", "Чудесный осциллятор"}},
    {"Bollinger Bands", {"Bollinger Bands", "Bandes de Bollinger", "Полосы Боллинджера"}},
    {"Breakout Finder", {"Breakout Finder", "Détecteur de cassures", "Поиск пробоев"}},
    {"Candles Ratios", {"Candles Ratios", "Ratios des bougies", "Пропорции свечей"}},
    {"Chaikin Money Flow (CMF)", {"Chaikin Money Flow (CMF)", "Flux monétaire de Chaikin (CMF)", "Денежный поток Чайкина (CMF)"}},
    {"Chaikin Oscillator", {"Chaikin Oscillator", "Oscillateur de Chaikin", "Осциллятор Чайкина"}},
    {"Chaikin Volatility", {"Chaikin Volatility", "Volatilité de Chaikin", "Волатильность Чайкина"}},
    {"Chande Momentum Oscillator", {"Chande Momentum Oscillator", "Oscillateur de momentum de Chande", "Осциллятор импульса Чанде"}},
    {"Chandelier Exit", {"Chandelier Exit", "Sortie Chandelier", "Выход по Chandelier"}},
    {"Choppiness Index", {"Choppiness Index", "Indice de choppiness", "Индекс хаотичности"}},
    {"Commodity Channel Index (CCI)", {"Commodity Channel Index (CCI)", "Indice du canal des matières premières (CCI)", "Индекс товарного канала (CCI)"}},
    {"Directional Logistic Oscillator (DLO)", {"Directional Logistic Oscillator (DLO)", "Oscillateur logistique directionnel (DLO)", "Направленный логистический осциллятор (DLO)"}},
    {"Directional Movement Index (DMI)", {"Directional Movement Index (DMI)", "Indice de mouvement directionnel (DMI)", "Индекс направленного движения (DMI)"}},
    {"Donchian Channels", {"Donchian Channels", "Canaux de Donchian", "Каналы Дончиана"}},
    {"Donchian Trend Ribbon", {"Donchian Trend Ribbon", "Ruban de tendance de Donchian", "Лента тренда Дончиана"}},
    {"Exponential Moving Average (EMA)", {"Exponential Moving Average (EMA)", "Moyenne mobile exponentielle (EMA)", "Экспоненциальная скользящая средняя (EMA)"}},
    {"Fisher Transform", {"Fisher Transform", "Transformée de Fisher", "Преобразование Фишера"}},
    {"Half Trend", {"Half Trend", "Demi-tendance", "Полутренд"}},
    {"Hull Suite", {"Hull Suite", "Suite Hull", "Набор Hull"}},
    {"Ichimoku Cloud", {"Ichimoku Cloud", "Nuage d'Ichimoku", "Облако Ишимоку"}},
    {"Keltner Channels", {"Keltner Channels", "Canaux de Keltner", "Каналы Кельтнера"}},
    {"Key Levels Indicator", {"Key Levels Indicator", "Niveaux clés", "Ключевые уровни"}},
    {"Least Squares Moving Average (LSMA)", {"Least Squares Moving Average (LSMA)", "Moyenne mobile des moindres carrés (LSMA)", "Скользящая средняя наименьших квадратов (LSMA)"}},
    {"Market Facilitation Index (MFI)", {"Market Facilitation Index (MFI)", "Indice de facilitation du marché (MFI)", "Индекс облегчения рынка (MFI)"}},
    {"Market Structure Shift / Order Block (MSB OB)", {"Market Structure Shift / Order Block (MSB OB)", "Rupture de structure / order block (MSB OB)", "Слом структуры / ордер-блок (MSB OB)"}},
    {"McGinley Dynamic", {"McGinley Dynamic", "Dynamique de McGinley", "Динамическая средняя Мак-Гинли"}},
    {"Money Flow Index (MFI)", {"Money Flow Index (MFI)", "Indice de flux monétaire (MFI)", "Индекс денежного потока (MFI)"}},
    {"Moving Average Convergence Divergence (MACD)", {"Moving Average Convergence Divergence (MACD)", "Convergence-divergence des moyennes mobiles (MACD)", "Схождение-расхождение скользящих средних (MACD)"}},
    {"On Balance Volume (OBV)", {"On Balance Volume (OBV)", "Volume cumulé (OBV)", "Балансовый объём (OBV)"}},
    {"Order Block Finder", {"Order Block Finder", "Détecteur d'order blocks", "Поиск ордер-блоков"}},
    {"Parabolic SAR", {"Parabolic SAR", "SAR parabolique", "Параболический SAR"}},
    {"Percentage Volume Oscillator (PVO)", {"Percentage Volume Oscillator (PVO)", "Oscillateur de volume en pourcentage (PVO)", "Процентный осциллятор объёма (PVO)"}},
    {"Pin Bar Indicator", {"Pin Bar Indicator", "Pin bars", "Пин-бары"}},
    {"Pivot Point High/Low", {"Pivot Point High/Low", "Pivots hauts/bas", "Пивоты максимумов и минимумов"}},
    {"Profit Maximizer (PMax)", {"Profit Maximizer (PMax)", "Maximiseur de profit (PMax)", "Максимизатор прибыли (PMax)"}},
    {"QQE Mod", {"QQE Mod", "QQE Mod", "QQE Mod"}},
    {"Range Filter", {"Range Filter", "Filtre d'étendue", "Фильтр диапазона"}},
    {"Rate of Change (ROC)", {"Rate of Change (ROC)", "Taux de variation (ROC)", "Скорость изменения (ROC)"}},
    {"Relative Strength Index (RSI)", {"Relative Strength Index (RSI)", "Indice de force relative (RSI)", "Индекс относительной силы (RSI)"}},
    {"Reversal Finder", {"Reversal Finder", "Détecteur de retournements", "Поиск разворотов"}},
    {"Reversal Points", {"Reversal Points", "Points de retournement", "Точки разворота"}},
    {"Rex Oscillator", {"Rex Oscillator", "Oscillateur Rex", "Осциллятор Rex"}},
    {"Rolling Volume Weighted Average Price (VWAP)", {"Rolling Volume Weighted Average Price (VWAP)", "Prix moyen pondéré par le volume glissant (VWAP)", "Скользящая средневзвешенная по объёму цена (VWAP)"}},
    {"SSL Hybrid", {"SSL Hybrid", "SSL hybride", "Гибрид SSL"}},
    {"Schaff Trend Cycle (STC)", {"Schaff Trend Cycle (STC)", "Cycle de tendance de Schaff (STC)", "Цикл тренда Шаффа (STC)"}},
    {"Simple Moving Average (SMA)", {"Simple Moving Average (SMA)", "Moyenne mobile simple (SMA)", "Простая скользящая средняя (SMA)"}},
    {"Spread ATR Indicator", {"Spread ATR Indicator", "Étendue par l'ATR", "Размах относительно ATR"}},
    {"Squeeze Index", {"Squeeze Index", "Indice de compression", "Индекс сжатия"}},
    {"Squeeze Momentum Indicator [Quillmoth]", {"Squeeze Momentum Indicator [Quillmoth]", "Momentum de compression [Quillmoth]", "Импульс сжатия [Quillmoth]"}},
    {"Stiffness Indicator", {"Stiffness Indicator", "Indicateur de rigidité", "Индикатор жёсткости"}},
    {"Stochastic Oscillator", {"Stochastic Oscillator", "Oscillateur stochastique", "Стохастический осциллятор"}},
    {"Stochastic RSI", {"Stochastic RSI", "RSI stochastique", "Стохастический RSI"}},
    {"SuperTrend", {"SuperTrend", "SuperTrend", "Супертренд"}},
    {"Trend Regularity Adaptive Moving Average (TRAMA)", {"Trend Regularity Adaptive Moving Average (TRAMA)", "Moyenne mobile adaptative à la régularité de tendance (TRAMA)", "Адаптивная к регулярности тренда средняя (TRAMA)"}},
    {"Triple Exponential Moving Average (TEMA)", {"Triple Exponential Moving Average (TEMA)", "Moyenne mobile exponentielle triple (TEMA)", "Тройная экспоненциальная средняя (TEMA)"}},
    {"True Strength Index (TSI)", {"True Strength Index (TSI)", "Indice de force vraie (TSI)", "Индекс истинной силы (TSI)"}},
    {"Turtle Trade Channels", {"Turtle Trade Channels", "Canaux des tortues", "Каналы «черепах»"}},
    {"Two Pole Oscillator", {"Two Pole Oscillator", "Oscillateur à deux pôles", "Двухполюсный осциллятор"}},
    {"UT Bot Alerts", {"UT Bot Alerts", "Alertes UT Bot", "Оповещения UT Bot"}},
    {"Volume Flow Indicator (VFI)", {"Volume Flow Indicator (VFI)", "Indicateur de flux de volume (VFI)", "Индикатор потока объёма (VFI)"}},
    {"Volume Oscillator", {"Volume Oscillator", "Oscillateur de volume", "Осциллятор объёма"}},
    {"Volume Spread Analysis (VSA)", {"Volume Spread Analysis (VSA)", "Analyse volume-étendue (VSA)", "Анализ объёма и размаха (VSA)"}},
    {"Volume Weighted Trend", {"Volume Weighted Trend", "Tendance pondérée par le volume", "Тренд, взвешенный по объёму"}},
    {"Vortex Indicator", {"Vortex Indicator", "Indicateur Vortex", "Индикатор вихря"}},
    {"Waddah Attar Explosion", {"Waddah Attar Explosion", "Explosion de Waddah Attar", "Взрыв Ваддаха Аттара"}},
    {"Wave Trend", {"Wave Trend", "Tendance des vagues", "Волновой тренд"}},
    {"Weighted Moving Average (WMA)", {"Weighted Moving Average (WMA)", "Moyenne mobile pondérée (WMA)", "Взвешенная скользящая средняя (WMA)"}},
    {"Williams Percent Range (Williams %R)", {"Williams Percent Range (Williams %R)", "Pourcentage de Williams (Williams %R)", "Процентный диапазон Уильямса (Williams %R)"}},
    {"Wyckoff Volume Indicator", {"Wyckoff Volume Indicator", "Volume de Wyckoff", "Объём Вайкоффа"}},
    {"Zero Lag Exponential Moving Average (ZEMA)", {"Zero Lag Exponential Moving Average (ZEMA)", "Moyenne mobile exponentielle sans retard (ZEMA)", "Экспоненциальная средняя без запаздывания (ZEMA)"}},
    {"Zero Lag Least Squares Moving Average (ZLSMA)", {"Zero Lag Least Squares Moving Average (ZLSMA)", "Moyenne mobile des moindres carrés sans retard (ZLSMA)", "Средняя наименьших квадратов без запаздывания (ZLSMA)"}},
};
// clang-format on

}  // namespace

std::string_view indicatorFullName(IndicatorName name, Language language) {
  const std::string_view english = displayName(name);
  const auto* end = std::end(kIndicatorNames);
  const auto* at = std::lower_bound(std::begin(kIndicatorNames), end, english,
                                    [](const auto& row, std::string_view k) { return row.first < k; });
  return at != end && at->first == english ? at->second.in(language) : english;
}

}  // namespace zedevid
