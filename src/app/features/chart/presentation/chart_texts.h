#pragma once

// The chart canvas's texts in the three languages.

#include "app/core/l10n/language.h"

namespace zedevid::chart_texts {

inline constexpr Tr kLoading{"Loading chart…", "Chargement du graphique…", "Загрузка графика…"};
inline constexpr Tr kNoData{"No data", "Aucune donnée", "Нет данных"};
inline constexpr Tr kNoLiveData{"No live data", "Aucune donnée en direct", "Нет данных в реальном времени"};

}  // namespace zedevid::chart_texts
