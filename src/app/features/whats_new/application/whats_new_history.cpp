/*
 * Choices are stored as given and applied only when the note or its items are asked for, so
 * changing one of them never has to update the others.
 */
#include "app/features/whats_new/application/whats_new_history.h"

#include <algorithm>

namespace zedevid {

void WhatsNewHistoryController::setSearchQuery(const std::string& query) {
  const auto first = query.find_first_not_of(" \t\r\n");
  state_.searchQuery = first == std::string::npos ? std::string() : query.substr(first, query.find_last_not_of(" \t\r\n") - first + 1);
}

void WhatsNewHistoryController::selectTag(std::optional<ReleaseNoteTag> tag) {
  // With `broker` selected, `broker` gives none and `risk` gives `risk`.
  state_.selectedTag = tag && tag == state_.selectedTag ? std::nullopt : tag;
}

const ReleaseNote* WhatsNewHistoryController::shownNote() const {
  if (notes_.empty()) return nullptr;
  const int last = static_cast<int>(notes_.size()) - 1;
  // Clamped on reading: with two notes, -1 shows note 0 and 7 shows note 1.
  return &notes_[static_cast<std::size_t>(std::clamp(state_.selectedIndex, 0, last))];
}

std::vector<ReleaseNoteItem> WhatsNewHistoryController::shownItems(Language language) const {
  const ReleaseNote* note = shownNote();
  if (note == nullptr) return {};
  return filterReleaseNoteItems(note->items(), language, state_.searchQuery, state_.selectedTag);
}

}  // namespace zedevid
