#pragma once

// The completion value of an asynchronous gateway operation: the result, or the failure exactly as
// it was raised (a `BackendException` from the transport or the backend, the row mapper's own
// error, a `StateError` without a client), so that callers decide how to translate it.

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zedevid {

template <typename T>
class Outcome {
 public:
  static Outcome success(T value) { return Outcome(std::in_place_index<0>, std::move(value)); }
  static Outcome failure(std::exception_ptr error) { return Outcome(std::in_place_index<1>, std::move(error)); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; rethrows the failure.
  const T& value() const& {
    if (!ok()) std::rethrow_exception(std::get<1>(state_));
    return std::get<0>(state_);
  }
  T&& value() && {
    if (!ok()) std::rethrow_exception(std::get<1>(state_));
    return std::get<0>(std::move(state_));
  }
  // The failure; null for a success.
  std::exception_ptr error() const { return ok() ? nullptr : std::get<1>(state_); }

 private:
  template <std::size_t I, typename V>
  Outcome(std::in_place_index_t<I> tag, V&& v) : state_(tag, std::forward<V>(v)) {}

  std::variant<T, std::exception_ptr> state_;
};

// The text form of an error as log lines and analytics rows show it: `AppException::toString` for
// members of the family, else `what()`.
std::string errorText(const std::exception& error);
std::string errorText(const std::exception_ptr& error);
// The name of the error's type without its namespaces: `AppException::typeName` for members of the
// family, else the demangled dynamic type ("StateError", "bad_optional_access").
std::string errorTypeName(const std::exception& error);
std::string errorTypeName(const std::exception_ptr& error);

}  // namespace zedevid
