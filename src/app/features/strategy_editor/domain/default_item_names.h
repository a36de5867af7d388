#pragma once

// The names a new reason, a new composite condition and the strategy tour's strategy get, in the
// trader's language. Names
// already stored (French ones from earlier versions included) load as they are.

#include "app/core/l10n/language.h"

namespace zedevid {

inline constexpr Tr kNewReasonName{"New Reason", "Nouvelle raison", "Новая причина"};
inline constexpr Tr kNewCompositeName{"New Composite Condition", "Nouvelle condition composite", "Новое составное условие"};
inline constexpr Tr kTourStrategyName{"RSI 14 Strategy", "Stratégie RSI 14", "Стратегия RSI 14"};

}  // namespace zedevid
