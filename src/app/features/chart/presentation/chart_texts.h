/*
 * Gives the chart views their words as compile-time constants, each a triple in the order English,
 * French, Russian, from which the caller picks one by language.
 */
#pragma once

// The chart canvas's texts in the three languages.

#include "app/core/l10n/language.h"

namespace zedevid::chart_texts {

inline constexpr Tr kLoading{"Loading chart…", "Chargement du graphique…", "Загрузка графика…"};
inline constexpr Tr kNoData{"No data", "Aucune donnée", "Нет данных"};
inline constexpr Tr kNoLiveData{"No live data", "Aucune donnée en direct", "Нет данных в реальном времени"};

inline constexpr Tr kReplaySelectBar{"Select bar", "Sélectionner la barre", "Выбрать бар"};
inline constexpr Tr kReplayPlay{"Play", "Lecture", "Воспроизвести"};
inline constexpr Tr kReplayPause{"Pause", "Pause", "Пауза"};
inline constexpr Tr kReplayStep{"Step forward (+1 bar)", "Avancer (+1 barre)", "Шаг вперед (+1 бар)"};
inline constexpr Tr kReplaySpeed{"Playback Speed", "Vitesse de lecture", "Скорость воспроизведения"};
inline constexpr Tr kReplayToRealTime{"To real-time", "Vers le temps réel", "К реальному времени"};
inline constexpr Tr kReplayExit{"Exit Replay Mode", "Quitter le mode Replay", "Выйти из режима воспроизведения"};
// The Russian word is much longer than the other two, which is why the watermark's painter also
// fits the font to the width.
inline constexpr Tr kReplayWatermark{"Replay", "Replay", "Воспроизведение"};

}  // namespace zedevid::chart_texts
