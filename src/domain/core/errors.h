#pragma once

// Programming and data errors of the domain library: the kinds of failure the domain code raises for
// bad input that is not a user-facing operation failure (those are `AppException` members).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zedevid {

// A value of the wrong kind where a record or codec expects another (a number given as text, say).
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that cannot be read in the expected format.
class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value outside its allowed range.
class RangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An index outside 0 .. length - 1; carries the offending index and the length.
class IndexError : public RangeError {
 public:
  IndexError(const std::string& message, std::string name, std::int64_t index, std::int64_t length)
      : RangeError(message), name_(std::move(name)), index_(index), length_(length) {}
  const std::string& name() const { return name_; }
  std::int64_t index() const { return index_; }
  std::int64_t length() const { return length_; }

 private:
  std::string name_;
  std::int64_t index_;
  std::int64_t length_;
};

// An operation called in a state that does not allow it.
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operation that the type never supports.
class UnsupportedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An argument that is invalid for reasons other than its range.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace zedevid
