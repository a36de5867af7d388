#pragma once

// The names a new reason and a new composite condition get, in the trader's language. Names
// already stored (French ones from earlier versions included) load as they are.

#include "app/core/l10n/language.h"

namespace zedevid {

inline constexpr Tr kNewReasonName{"New Reason", "Nouvelle raison", "Новая причина"};
inline constexpr Tr kNewCompositeName{"New Composite Condition", "Nouvelle condition composite", "Новое составное условие"};

}  // namespace zedevid
