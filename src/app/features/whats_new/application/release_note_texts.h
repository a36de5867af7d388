#pragma once

// What the release-note screens show of a note, an item and a tag in the current language: the
// known notes and items (by id, label, badge or headline) are translated, anything else is shown
// as stored in every language. Colours and icons are named by role; the screens map them onto the
// theme and the icon set.

#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/whats_new/domain/release_note.h"

namespace zedevid {

enum class ReleaseNoteColor { primary, info, success, riskOrange, muted, tertiary, secondary };
enum class ReleaseNoteIcon { sparkles, zap, link, shieldCheck, wrench, server, chartColumn, layoutDashboard };

Tr releaseNoteTagLabel(ReleaseNoteTag tag);
ReleaseNoteColor releaseNoteTagColor(ReleaseNoteTag tag);
ReleaseNoteIcon releaseNoteTagIcon(ReleaseNoteTag tag);
// The override when it names a known icon exactly ("chartColumn", "chart-column"), else the tag's.
ReleaseNoteIcon effectiveIcon(const ReleaseNoteItem& item);

std::string localizedTitle(const ReleaseNoteItem& item, Language language);
std::string localizedDescription(const ReleaseNoteItem& item, Language language);
// None without a label.
std::optional<std::string> localizedActionLabel(const ReleaseNoteItem& item, Language language);
std::optional<std::string> localizedBadge(const ReleaseNote& note, Language language);
std::string localizedTitle(const ReleaseNote& note, Language language);

struct AudiencePill {
  std::string text;
  ReleaseNoteColor color;
  bool operator==(const AudiencePill&) const = default;
};
// None for the audience "all" exactly.
std::optional<AudiencePill> audiencePill(const ReleaseNoteItem& item, Language language);

// The history's filter: the tag (when one is chosen) and the query, searched lower-cased in the
// stored English texts, the translated ones and the tag's label and name.
std::vector<ReleaseNoteItem> filterReleaseNoteItems(const std::vector<ReleaseNoteItem>& items, Language language,
                                                    const std::string& query, std::optional<ReleaseNoteTag> tag);

}  // namespace zedevid
