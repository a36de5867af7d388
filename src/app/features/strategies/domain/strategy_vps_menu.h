#pragma once

// The runner menu of a strategy card, shown while the strategy has a runner session: its entries in
// order, each named by the value the runner side acts on, with its text, its tone and whether it
// can be chosen. The AI entry offers the opposite of the AI's current state and is closed on a
// strategy traders use.

#include <string>
#include <vector>

#include "app/core/l10n/language.h"

namespace zedevid {

inline constexpr Tr kVpsMenuTooltip{"24/7 Runner Options", "Options du Runner 24/7", "Параметры 24/7 раннера"};

enum class VpsMenuTone { plain, warning, success, primary, error };

struct VpsMenuEntry {
  std::string value;  // "switch_vps", "toggle_ai", "ai_thoughts", "config", "incidents", "unload", "emergency"
  Tr text;
  VpsMenuTone tone = VpsMenuTone::plain;
  bool enabled = true;
};

std::vector<VpsMenuEntry> vpsMenuEntries(bool aiEnabled, bool locked);

}  // namespace zedevid
