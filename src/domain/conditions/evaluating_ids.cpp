#include "domain/conditions/evaluating_ids.h"

#include <algorithm>
#include <new>

namespace zedevid {

EvaluatingIds::EvaluatingIds(const EvaluatingIds& other) : count_(other.count_), overflow_(other.overflow_) {
  const std::size_t n = std::min(count_, kInline);
  for (std::size_t i = 0; i < n; ++i) new (&inline_[i]) EvaluationKey(other.inline_[i]);
}

EvaluatingIds& EvaluatingIds::operator=(const EvaluatingIds& other) {
  if (this == &other) return *this;
  const std::size_t n = std::min(other.count_, kInline);
  for (std::size_t i = 0; i < n; ++i) new (&inline_[i]) EvaluationKey(other.inline_[i]);
  count_ = other.count_;
  overflow_ = other.overflow_;
  return *this;
}

bool EvaluatingIds::containsSpilled(const EvaluationKey& key) const {
  return std::find(overflow_.begin(), overflow_.end(), key) != overflow_.end();
}

void EvaluatingIds::insertSpilled(const EvaluationKey& key) {
  overflow_.push_back(key);
  ++count_;
}

void EvaluatingIds::eraseSlow(const EvaluationKey& key) {
  if (!overflow_.empty()) {
    for (auto it = overflow_.rbegin(); it != overflow_.rend(); ++it) {
      if (*it == key) {
        overflow_.erase(std::next(it).base());
        --count_;
        return;
      }
    }
  }
  const std::size_t n = std::min(count_, kInline);
  for (std::size_t i = n; i-- > 0;) {
    if (inline_[i] == key) {
      // Keep the inline part packed: the keys after it move down, and one spilled key comes back.
      for (std::size_t j = i + 1; j < n; ++j) inline_[j - 1] = inline_[j];
      if (!overflow_.empty()) {
        inline_[n - 1] = overflow_.front();
        overflow_.erase(overflow_.begin());
      }
      --count_;
      return;
    }
  }
}

}  // namespace zedevid
