/*
 * Keeps at most one timer, cancelling the old one before scheduling the next, so the latest text
 * is the one delivered.
 */
#include "app/features/community/application/search_debounce.h"

#include "domain/core/text.h"

namespace zedevid {

void SearchDebounce::textChanged(const std::string& text) {
  cancelPending();
  timer_ = loop_.schedule(std::chrono::milliseconds(kDelayMs), [this, text] {
    // Cleared first, so pending() is already false while apply_ runs.
    timer_.reset();
    apply_(std::string(trim(text)));
  });
}

void SearchDebounce::clear() {
  cancelPending();
  apply_("");
}

void SearchDebounce::cancelPending() {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
}

}  // namespace zedevid
