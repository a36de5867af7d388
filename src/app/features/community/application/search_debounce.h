#pragma once

// The explorer's search field hands its text to the leaderboard filter 300 ms after the last key,
// trimmed, so a burst of typing reloads the list once; clearing hands "" at once and drops the
// pending text. Whatever is pending when the field goes away is dropped too.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/event_loop.h"

namespace zedevid {

class SearchDebounce {
 public:
  static constexpr std::int64_t kDelayMs = 300;

  SearchDebounce(EventLoop& loop, std::function<void(const std::string&)> apply)
      : loop_(loop), apply_(std::move(apply)) {}
  ~SearchDebounce() { cancelPending(); }
  SearchDebounce(const SearchDebounce&) = delete;
  SearchDebounce& operator=(const SearchDebounce&) = delete;

  void textChanged(const std::string& text);
  void clear();
  bool pending() const { return timer_.has_value(); }

 private:
  void cancelPending();

  EventLoop& loop_;
  std::function<void(const std::string&)> apply_;
  std::optional<TimerId> timer_;
};

}  // namespace zedevid
