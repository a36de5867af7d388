#pragma once

// Immutable text that is cheap to copy. Plot titles and labels are copied into every candle's plot
// list, so a literal is referenced in place (the consteval constructor accepts only constant text,
// whose storage lives for the whole program) and any other text is shared, never copied per candle.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zedevid {

class SharedText {
 public:
  constexpr SharedText() = default;
  // Only constant expressions reach this constructor, so the text outlives every copy.
  consteval SharedText(const char* literal) : view_(literal) {}
  explicit SharedText(std::string text)
      : owner_(std::make_shared<const std::string>(std::move(text))), view_(*owner_) {}
  explicit SharedText(std::string_view text) : SharedText(std::string(text)) {}

  std::string_view view() const { return view_; }
  operator std::string_view() const { return view_; }
  std::string str() const { return std::string(view_); }
  bool empty() const { return view_.empty(); }
  std::size_t size() const { return view_.size(); }

  // Same storage first: titles that come from one literal or one shared text compare in O(1).
  bool operator==(const SharedText& o) const {
    return (view_.data() == o.view_.data() && view_.size() == o.view_.size()) || view_ == o.view_;
  }
  bool operator==(std::string_view s) const { return view_ == s; }
  bool operator==(const char* s) const { return view_ == std::string_view(s); }

 private:
  std::shared_ptr<const std::string> owner_;
  std::string_view view_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::SharedText> {
  std::size_t operator()(const zedevid::SharedText& t) const noexcept {
    return std::hash<std::string_view>{}(t.view());
  }
};
