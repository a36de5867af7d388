#pragma once

// Errors caught as a std::exception_ptr, turned into the family's pointer type.

#include <exception>
#include <memory>
#include <string>

#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

// The member of the family that error holds, as thrown: the result shares the life of the thrown object
// and points into it, so the error keeps its own type. Null when error holds no member.
inline AppExceptionPtr caughtAppException(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return AppExceptionPtr(std::make_shared<const std::exception_ptr>(error), &e);
  } catch (...) {
    return nullptr;
  }
}

// As caughtAppException; any other exception becomes a Fallback carrying its what(), and anything not an
// exception a Fallback without message.
template <class Fallback>
AppExceptionPtr appExceptionOf(const std::exception_ptr& error) {
  if (auto member = caughtAppException(error)) return member;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::make_shared<const Fallback>(std::string(e.what()));
  } catch (...) {
  }
  return std::make_shared<const Fallback>();
}

}  // namespace zedevid
