#pragma once

// The return value of service and controller operations: a value or an `AppException`.

#include <concepts>
#include <memory>
#include <utility>
#include <variant>

#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

struct Unit {
  bool operator==(const Unit&) const = default;
};

template <typename T>
class Result {
 public:
  static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result failure(AppExceptionPtr error) { return Result(std::in_place_index<1>, std::move(error)); }
  template <std::derived_from<AppException> E>
  static Result failure(E error) {
    return failure(AppExceptionPtr(std::make_shared<const E>(std::move(error))));
  }

  bool isSuccess() const { return state_.index() == 0; }
  bool isFailure() const { return state_.index() == 1; }
  explicit operator bool() const { return isSuccess(); }

  // The value; throws the error when this is a failure.
  const T& value() const& {
    if (isFailure()) std::get<1>(state_)->raise();
    return std::get<0>(state_);
  }
  T&& value() && {
    if (isFailure()) std::get<1>(state_)->raise();
    return std::get<0>(std::move(state_));
  }
  const AppExceptionPtr& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, typename V>
  Result(std::in_place_index_t<I> tag, V&& v) : state_(tag, std::forward<V>(v)) {}

  std::variant<T, AppExceptionPtr> state_;
};

}  // namespace zedevid
