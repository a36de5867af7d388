#pragma once

// The value of an entry that loads asynchronously: loading, data or error. A reload or a failure
// may still carry the data of before, so a screen keeps its content while it refreshes.

#include <exception>
#include <optional>
#include <utility>

namespace zedevid {

template <typename T>
class AsyncValue {
 public:
  static AsyncValue loading() { return AsyncValue(Kind::loading, std::nullopt, nullptr); }
  static AsyncValue data(T value) { return AsyncValue(Kind::data, std::move(value), nullptr); }
  static AsyncValue error(std::exception_ptr error) { return AsyncValue(Kind::error, std::nullopt, std::move(error)); }

  bool isLoading() const { return kind_ == Kind::loading; }
  bool hasError() const { return kind_ == Kind::error; }
  // Data is present in the data state, and in a loading or error state that kept the earlier data.
  bool hasValue() const { return value_.has_value(); }
  bool isRefreshing() const { return kind_ == Kind::loading && value_.has_value(); }

  const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  const std::exception_ptr& errorOrNull() const { return error_; }

  // This loading or error state, carrying the data of `previous` when it has some.
  AsyncValue copyWithPrevious(const AsyncValue& previous) const {
    if (kind_ == Kind::data || !previous.value_) return *this;
    return AsyncValue(kind_, previous.value_, error_);
  }

  bool operator==(const AsyncValue& other) const
    requires requires(const T& a, const T& b) { a == b; }
  {
    return kind_ == other.kind_ && value_ == other.value_ && error_ == other.error_;
  }

 private:
  enum class Kind { loading, data, error };
  AsyncValue(Kind kind, std::optional<T> value, std::exception_ptr error)
      : kind_(kind), value_(std::move(value)), error_(std::move(error)) {}

  Kind kind_;
  std::optional<T> value_;
  std::exception_ptr error_;
};

}  // namespace zedevid
