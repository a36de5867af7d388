#pragma once

#include <exception>
#include <optional>
#include <string>

namespace zedevid {

// (ok, refusal text or error): a refusal of the checks is a text, a failure of the service an error.
struct OtcOrderResult {
  bool ok = false;
  std::optional<std::string> message;
  std::exception_ptr error;
};

}  // namespace zedevid
