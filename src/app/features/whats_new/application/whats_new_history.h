#pragma once

// The history dialog's choices: which note is shown, the search text and the tag filter. Every
// opening of the history starts again at the newest note, with no query and no tag.

#include <optional>
#include <string>
#include <vector>

#include "app/features/whats_new/application/release_note_texts.h"

namespace zedevid {

struct WhatsNewHistoryState {
  int selectedIndex = 0;
  std::string searchQuery;
  std::optional<ReleaseNoteTag> selectedTag;
  bool operator==(const WhatsNewHistoryState&) const = default;
};

class WhatsNewHistoryController {
 public:
  explicit WhatsNewHistoryController(std::vector<ReleaseNote> notes) : notes_(std::move(notes)) {}
  const WhatsNewHistoryState& state() const { return state_; }
  const std::vector<ReleaseNote>& notes() const { return notes_; }

  void selectIndex(int index) { state_.selectedIndex = index; }
  // Stores the text without the blanks around it.
  void setSearchQuery(const std::string& query);
  // The chosen tag; choosing the selected tag again, or none, clears the filter.
  void selectTag(std::optional<ReleaseNoteTag> tag);
  // The items of the chosen note (the index kept inside the list) that pass the filter.
  std::vector<ReleaseNoteItem> shownItems(Language language) const;
  // The note shown, none when there are no notes.
  const ReleaseNote* shownNote() const;

 private:
  std::vector<ReleaseNote> notes_;
  WhatsNewHistoryState state_;
};

}  // namespace zedevid
